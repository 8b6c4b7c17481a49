/*
 * Checks how SemVer parses, prints and orders versions. Text goes in through parse, which yields
 * either a version or a message; the tests then print the version back or compare two of them. The
 * ordering tests call value() without a check, so their inputs must be valid.
 */
#include "semver.hpp"

#include <gtest/gtest.h>

namespace mw {
namespace {

TEST(SemVer, ParsesAndPrintsBackTheSameText) {
    for (const char* text : {"0.1.12", "0.0.0", "1.2.3-alpha.1", "1.2.3+build.7", "1.0.0-rc.1+sha.5114f85",
                             "10.20.30-x-y-z.--", "18446744073709551615.0.0"}) {
        auto v = SemVer::parse(text);
        ASSERT_TRUE(v) << text << ": " << v.message();
        EXPECT_EQ(v->to_string(), text);
    }
    auto v = SemVer::parse("0.1.12").value();
    EXPECT_EQ(v.major, 0u);
    EXPECT_EQ(v.minor, 1u);
    EXPECT_EQ(v.patch, 12u);
    EXPECT_TRUE(v.pre.empty());
}

TEST(SemVer, RefusesMalformedVersions) {
    // Leading zeros are refused in numeric parts, and 18446744073709551616 is one more than an
    // unsigned 64-bit number holds; the largest that fits is accepted above.
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "v1.2.3", " 1.2.3", "1.2.3 ", "01.2.3", "1.02.3",
                             "1.2.03", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3+a..b", "1.2.3-a_b",
                             "1.2.x", "-1.2.3", "18446744073709551616.0.0", "1.2.3-+b"}) {
        auto v = SemVer::parse(text);
        EXPECT_FALSE(v) << "accepted \"" << text << "\"";
        if (!v) EXPECT_NE(v.message().find("invalid version"), std::string::npos);
    }
}

TEST(SemVer, PrecedenceFollowsTheStandardChain) {
    // Each version ranks strictly below the next one.
    const char* chain[] = {"0.9.9", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.2.0",
                           "1.10.0", "2.0.0", "10.0.0"};
    // Compares neighbours only, so the 14 entries give 13 pairs.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        auto a = SemVer::parse(chain[i]).value();
        auto b = SemVer::parse(chain[i + 1]).value();
        EXPECT_LT(a, b) << chain[i] << " < " << chain[i + 1];
        EXPECT_GT(b, a) << chain[i + 1] << " > " << chain[i];
        EXPECT_NE(a, b);
    }
}

TEST(SemVer, BuildMetadataTakesNoPartInPrecedence) {
    auto a = SemVer::parse("1.0.0+1").value();
    auto b = SemVer::parse("1.0.0+2").value();
    // Ordering ignores the build part while == includes it, so neither version is smaller and yet
    // they differ.
    EXPECT_TRUE((a <=> b) == 0);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);  // equivalent, not equal
    EXPECT_EQ(SemVer::parse("1.0.0").value(), SemVer::parse("1.0.0").value());
}

TEST(SemVer, NumericIdentifiersCompareAsNumbers) {
    // Compared as text, "10" would come before "2".
    EXPECT_LT(SemVer::parse("1.0.0-2").value(), SemVer::parse("1.0.0-10").value());
    EXPECT_LT(SemVer::parse("1.0.0-99").value(), SemVer::parse("1.0.0-a").value());  // numeric below alphanumeric
    EXPECT_LT(SemVer::parse("1.0.0-B").value(), SemVer::parse("1.0.0-a").value());   // ASCII order
    EXPECT_LT(SemVer::parse("0.1.9").value(), SemVer::parse("0.1.12").value());
}

}  // namespace
}  // namespace mw
