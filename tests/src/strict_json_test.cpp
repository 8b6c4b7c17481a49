/*
 * Checks a strict JSON record reader, a string quoter and a UTF-8 validator against fixed inputs.
 * Most of the reader's rules sit in a table: each row pairs a text with a verdict and, if
 * accepted, the values it must give, and one parameterised test body runs every row. Separate
 * tests then pin down how escapes are decoded and what the quoter leaves alone. One of them feeds
 * the quoter's output back through the reader, so the two have to agree on escaping. All reads
 * share one two-field layout, which fixes the position and type of each result.
 */
#include "strict_json.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace mw::json {
namespace {

// The order here matters twice: results come back in it whatever order the object's members had,
// and the array form must list its values in it. Changing it means changing the indexes 0 and 1
// used in the tests below.
const std::vector<FieldSpec> kRecord = {{"s", FieldKind::String}, {"n", FieldKind::UInt64}};

// The values of an accepted record, in the order of kRecord.
struct Want {
    std::string s;
    std::uint64_t n = 0;
};

// Rows that are refused leave out the last member, whose default is then not compared with
// anything.
struct Case {
    const char* name;
    std::string text;
    bool ok;
    Want want{};  // what an accepted text reads as
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A test name from the case's description.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest takes only letters, digits and underscores here, so "2^64" becomes "2_64". Names
    // must also be unique, so two descriptions may not differ in punctuation alone. The cast is
    // needed because isalnum is undefined for negative char values.
    std::string out;
    for (const char* p = info.param.name; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

class ReadRecord : public ::testing::TestWithParam<Case> {};

TEST_P(ReadRecord, AcceptsOrRefuses) {
    const Case& c = GetParam();
    auto got = read_record(c.text, kRecord);
    EXPECT_EQ(got.ok(), c.ok) << c.name << ": " << c.text << (got.ok() ? "" : " -> " + got.message());
    // Values are compared only when the text was accepted and should have been; a wrong verdict
    // has already been reported above.
    if (!got.ok() || !c.ok) return;
    // The size and type checks are fatal because the lines after them index the result and call
    // std::get, which throws on the wrong alternative.
    ASSERT_EQ(got->size(), 2u);
    ASSERT_TRUE(std::holds_alternative<std::string>((*got)[0]));
    ASSERT_TRUE(std::holds_alternative<std::uint64_t>((*got)[1]));
    EXPECT_EQ(std::get<std::string>((*got)[0]), c.want.s);
    EXPECT_EQ(std::get<std::uint64_t>((*got)[1]), c.want.n);
}

// Whitespace, forms, keys, integers, strings and skipped values.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRecord,
    ::testing::Values(
        Case{"object", R"({"s":"a","n":1})", true, {"a", 1}},
        Case{"members in another order", R"({"n":1,"s":"a"})", true, {"a", 1}},
        Case{"all four whitespace bytes around and inside", " \t\r\n{ \"s\" :\t\"a\" ,\n\"n\"\r: 1 }\n\t \r", true, {"a", 1}},
        Case{"array form", R"(["a",1])", true, {"a", 1}},
        Case{"array form with whitespace", "[ \"a\" , 1 ]", true, {"a", 1}},
        Case{"empty text", "", false},
        Case{"whitespace only", " \t\r\n", false},
        Case{"byte-order mark", "\xEF\xBB\xBF{\"s\":\"a\",\"n\":1}", false},
        Case{"form feed is not whitespace", "\f{\"s\":\"a\",\"n\":1}", false},
        Case{"a bare string", R"("a")", false},
        Case{"null", "null", false},
        Case{"missing field", R"({"s":"a"})", false},
        Case{"empty object", "{}", false},
        Case{"duplicate known key", R"({"s":"a","n":1,"s":"b"})", false},
        Case{"duplicate known key written with an escape", R"({"s":"a","n":1,"\u0073":"b"})", false},
        Case{"key differing in case only is unknown", R"({"S":"a","n":1})", false},
        Case{"unknown keys of every kind skipped, repeated", R"({"x":null,"s":"a","x":[1,{"y":[true,false]},"z"],"n":2,"x":-1.5e+3,"x":{}})", true, {"a", 2}},
        Case{"deeply nested unknown value", R"({"s":"a","n":1,"deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}", true, {"a", 1}},
        Case{"unbalanced unknown value", R"({"s":"a","n":1,"x":[1,2})", false},
        Case{"bad number in unknown value", R"({"s":"a","n":1,"x":01})", false},
        Case{"trailing comma", R"({"s":"a","n":1,})", false},
        Case{"trailing garbage", R"({"s":"a","n":1}x)", false},
        Case{"second value", R"({"s":"a","n":1}{})", false},
        Case{"array too short", R"(["a"])", false},
        Case{"array too long", R"(["a",1,2])", false},
        Case{"array in wrong order", R"([1,"a"])", false},
        Case{"zero", R"({"s":"a","n":0})", true, {"a", 0}},
        Case{"largest 64-bit value", R"({"s":"a","n":18446744073709551615})", true, {"a", 18446744073709551615u}},
        Case{"2^64", R"({"s":"a","n":18446744073709551616})", false},
        Case{"far beyond 64 bits", R"({"s":"a","n":99999999999999999999999})", false},
        Case{"minus one", R"({"s":"a","n":-1})", false},
        Case{"minus zero", R"({"s":"a","n":-0})", false},
        Case{"fraction", R"({"s":"a","n":1.0})", false},
        Case{"exponent", R"({"s":"a","n":1e3})", false},
        Case{"capital exponent", R"({"s":"a","n":1E3})", false},
        Case{"leading zero", R"({"s":"a","n":01})", false},
        Case{"number in quotes", R"({"s":"a","n":"1"})", false},
        Case{"null number", R"({"s":"a","n":null})", false},
        Case{"null string", R"({"s":null,"n":1})", false},
        Case{"number for string", R"({"s":1,"n":1})", false},
        Case{"raw tab in string", "{\"s\":\"a\tb\",\"n\":1}", false},
        Case{"invalid UTF-8 in string", "{\"s\":\"\xC3\x28\",\"n\":1}", false},
        Case{"overlong UTF-8 in string", "{\"s\":\"\xC0\xAF\",\"n\":1}", false},
        Case{"invalid UTF-8 in skipped string", "{\"s\":\"a\",\"n\":1,\"x\":\"\xFF\"}", false},
        Case{"lone high surrogate", R"({"s":"\ud800","n":1})", false},
        Case{"lone low surrogate", R"({"s":"\udc00","n":1})", false},
        Case{"high surrogate then non-surrogate", R"({"s":"\ud800\u0041","n":1})", false},
        Case{"surrogate pair", R"({"s":"\ud83d\ude00","n":1})", true, {"\xF0\x9F\x98\x80", 1}},
        Case{"unknown escape", R"({"s":"\x","n":1})", false}),
    case_name);

// The number comes first in the text, yet the string is still read at index 0. The pair d83d, de00
// gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8.
TEST(ReadRecordValues, DecodesEscapesAndKeepsFieldOrder) {
    auto got = read_record(R"({"n":42,"s":"q\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})", kRecord);
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(std::get<std::string>((*got)[0]), "q\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(std::get<std::uint64_t>((*got)[1]), 42u);
}

TEST(ReadRecordValues, KeysAreComparedAfterEscapesAreDecoded) {
    auto got = read_record(R"({"\u0073":"x","n":18446744073709551615})", kRecord);
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(std::get<std::string>((*got)[0]), "x");
    EXPECT_EQ(std::get<std::uint64_t>((*got)[1]), 18446744073709551615u);
}

TEST(Quote, EscapesQuotesBackslashesAndControlsOnly) {
    EXPECT_EQ(quote(""), "\"\"");
    EXPECT_EQ(quote("a\"b\\c/d"), R"("a\"b\\c/d")");
    EXPECT_EQ(quote("\b\f\n\r\t"), R"("\b\f\n\r\t")");
    EXPECT_EQ(quote(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\x7f\"");
    EXPECT_EQ(quote("caf\xC3\xA9 %2B+&"), "\"caf\xC3\xA9 %2B+&\"");
}

TEST(Quote, RoundTripsThroughTheReader) {
    const std::string text = std::string("odd \" \\ \x02 \n text \xE2\x82\xAC");
    // The array form puts the quoted text straight into the string field, with 7 filling the
    // number field.
    auto got = read_record("[" + quote(text) + ",7]", kRecord);
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(std::get<std::string>((*got)[0]), text);
}

TEST(Utf8, ValidAndInvalidSequences) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("plain"));
    EXPECT_TRUE(is_valid_utf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));              // cut short
    // These three bytes would decode to U+002F, a slash, which fits in one byte.
    EXPECT_FALSE(is_valid_utf8("\xE0\x80\xAF"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
    // Decodes to 0x110000, one past the last code point.
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(is_valid_utf8("\x80"));              // lone continuation
}

}  // namespace
}  // namespace mw::json
