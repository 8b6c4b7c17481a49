// The pure parts of game-server access and sign-in: the records read from the
// server, the stored token form, PKCE, the loopback request and answer.
#include "auth.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <set>
#include <string>

namespace mw {
namespace {

// Checks functions that turn text into records and records into text, without a network or a
// browser. Most tests walk a table of inputs, and a field is read once ok() or has_value() has
// held, because a refused input has no record behind it. The stored token is written by token_json
// and read back by parse_token and session_from_stored, so writer and readers are held to one
// format. The later tests follow a sign-in: a PKCE pair is made, the query is taken from the
// loopback request, a page answers it, and the code goes into the exchange body.
struct RecordCase {
    std::string text;
    bool ok;
};

// A body may be an object or an array holding the fields in order. Unknown keys are skipped
// whatever they hold and may repeat, as "n" does in the third case, while a second "ticket"
// refuses the body. Blanks around the JSON pass, but a byte order mark before it or text after it
// does not.
TEST(ParseWsTicket, AcceptedAndRefusedBodies) {
    const RecordCase cases[] = {
        {R"({"ticket":"abc"})", true},
        {" \t\r\n{\"ticket\":\"abc\"}\n\r\t ", true},
        {R"({"n":1,"z":null,"o":{"ticket":2},"a":[1,[2]],"ticket":"abc","n":true})", true},
        {R"(["abc"])", true},
        {R"({"ticket":"a","ticket":"b"})", false},
        {R"({"ticket":null})", false},
        {R"({"ticket":5})", false},
        {R"({})", false},
        {R"({"Ticket":"abc"})", false},
        {R"([])", false},
        {R"(["a","b"])", false},
        {R"({"ticket":"abc"} x)", false},
        {"\xEF\xBB\xBF{\"ticket\":\"abc\"}", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto got = parse_ws_ticket(c.text);
        EXPECT_EQ(got.ok(), c.ok) << c.text;
        // The accepted bodies above all carry the same ticket, so one expected value serves them.
        if (got.ok()) EXPECT_EQ(got->ticket, "abc") << c.text;
    }
}

TEST(ParseWsTicket, TicketIsTakenExactlyAsWritten) {
    auto got = parse_ws_ticket(R"({"ticket":"a b&c=d\u00e9"})");
    // An ASSERT, because reading the ticket of a failed result on the next line would make no
    // sense.
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(got->ticket, "a b&c=d\xC3\xA9");
}

// The three fields are required, in any order as an object or in exactly this order as an array.
// The form of expiresAt counts and not just its value: -0, 5.0 and 5e0 are whole numbers but are
// refused, since plain digits are wanted. 18446744073709551616 is 2^64, one more than a 64-bit
// unsigned integer holds, and is refused rather than wrapped to 0.
TEST(ParseReply, AcceptedAndRefusedBodies) {
    const RecordCase cases[] = {
        {R"({"token":"t","expiresAt":5,"name":"Ann"})", true},
        {R"({"name":"Ann","expiresAt":5,"token":"t"})", true},
        {R"({"token":"t","expiresAt":5,"name":"Ann","extra":[{}]})", true},
        {R"(["t",5,"Ann"])", true},
        {R"(["t",5])", false},
        {R"(["t",5,"Ann",1])", false},
        {R"({"token":"t","expiresAt":5})", false},
        {R"({"token":"t","expiresAt":-5,"name":"Ann"})", false},
        {R"({"token":"t","expiresAt":-0,"name":"Ann"})", false},
        {R"({"token":"t","expiresAt":5.0,"name":"Ann"})", false},
        {R"({"token":"t","expiresAt":5e0,"name":"Ann"})", false},
        {R"({"token":"t","expiresAt":"5","name":"Ann"})", false},
        {R"({"token":"t","expiresAt":null,"name":"Ann"})", false},
        {R"({"token":"t","expiresAt":18446744073709551616,"name":"Ann"})", false},
        {R"({"token":"t","token":"t","expiresAt":5,"name":"Ann"})", false},
    };
    for (const auto& c : cases) {
        auto got = parse_reply(c.text);
        EXPECT_EQ(got.ok(), c.ok) << c.text;
        if (!got.ok()) continue;
        EXPECT_EQ(got->token, "t");
        EXPECT_EQ(got->expires_at, 5u);
        EXPECT_EQ(got->name, "Ann");
    }
}

// Empty texts and an expiry of 0 are values like others here; a missing field is what gets a reply
// refused. Whether an expiry has passed is decided later, by session_from_stored.
TEST(ParseReply, ExtremesOfExpiresAtAndEmptyTexts) {
    auto zero = parse_reply(R"({"token":"","expiresAt":0,"name":""})");
    ASSERT_TRUE(zero.ok()) << zero.message();
    EXPECT_EQ(zero->expires_at, 0u);
    EXPECT_EQ(zero->token, "");
    // 2^64 - 1 has no exact double, so this fails if the number is ever read through floating
    // point.
    auto top = parse_reply(R"({"token":"x","expiresAt":18446744073709551615,"name":"y"})");
    ASSERT_TRUE(top.ok()) << top.message();
    EXPECT_EQ(top->expires_at, UINT64_MAX);
}

TEST(TokenJson, StoredFormIsCompactInFieldOrder) {
    // The quote, the backslash and the newline need JSON escapes; the two UTF-8 bytes C3 A4 must
    // go through unescaped.
    const Token t{"to\"k\\en", 1700000000123, "N\xC3\xA4me\n", "https://play.example"};
    // Comparing the whole text pins spacing, field order and escaping together, which comparing
    // parsed values would miss.
    EXPECT_EQ(token_json(t),
              "{\"token\":\"to\\\"k\\\\en\",\"expiresAt\":1700000000123,\"name\":\"N\xC3\xA4me\\n\","
              "\"server\":\"https://play.example\"}");
    auto back = parse_token(token_json(t));
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(back->token, t.token);
    EXPECT_EQ(back->expires_at, t.expires_at);
    EXPECT_EQ(back->name, t.name);
    EXPECT_EQ(back->server, t.server);
}

// The stored form follows the same reading rules as the server's reply, with a fourth required
// field, the server. Three or five array entries are refused, as are 9e0, 9.5, "9" and -9 for the
// expiry.
TEST(ParseToken, AcceptedAndRefusedStoredTexts) {
    struct Case {
        std::string text;
        bool ok;
        Token want{};  // the record read, for an accepted text
    };
    // Used again with blanks around it and with a trailing x, so those cases differ from an
    // accepted text in that one respect.
    const std::string good = R"({"token":"t","expiresAt":9,"name":"n","server":"s"})";
    const Token t_9_n_s{"t", 9, "n", "s"};
    const Case cases[] = {
        {good, true, t_9_n_s},
        {" \n" + good + "\t\r ", true, t_9_n_s},
        {R"({"server":"s","extra":{"a":[1]},"name":"n","expiresAt":9,"token":"t"})", true, t_9_n_s},
        {R"(["t",9,"n","s"])", true, t_9_n_s},
        {R"(["t",9,"n"])", false},
        {R"(["t",9,"n","s","x"])", false},
        {R"({"token":"t","expiresAt":9,"server":"s"})", false},
        {R"({"token":"t","token":"t","expiresAt":9,"name":"n","server":"s"})", false},
        {R"({"token":"t","expiresAt":9e0,"name":"n","server":"s"})", false},
        {R"({"token":"t","expiresAt":9.5,"name":"n","server":"s"})", false},
        {R"({"token":"t","expiresAt":"9","name":"n","server":"s"})", false},
        {R"({"token":"t","expiresAt":-9,"name":"n","server":"s"})", false},
        {R"({"token":null,"expiresAt":9,"name":"n","server":"s"})", false},
        {good + "x", false},
    };
    for (const auto& c : cases) {
        auto got = parse_token(c.text);
        EXPECT_EQ(got.ok(), c.ok) << c.text;
        // A text accepted by mistake has already failed above, and its want is an empty Token, so
        // comparing fields would add nothing but noise.
        if (!got.ok() || !c.ok) continue;
        EXPECT_EQ(got->token, c.want.token) << c.text;
        EXPECT_EQ(got->expires_at, c.want.expires_at) << c.text;
        EXPECT_EQ(got->name, c.want.name) << c.text;
        EXPECT_EQ(got->server, c.want.server) << c.text;
    }
}

// A stored session is used if its server is the same text as the current one and its expiry is
// greater than now. With expiry 1000, a clock at 999 loads it and a clock at 1000 does not.
TEST(SessionFromStored, ServerMustMatchAndExpiryMustBeLater) {
    const std::string server = "https://play.example";
    const std::string stored = token_json({"tok", 1000, "Ann", server});
    EXPECT_TRUE(session_from_stored(stored, server, 999).has_value());
    EXPECT_FALSE(session_from_stored(stored, server, 1000).has_value()) << "expiring this millisecond";
    EXPECT_FALSE(session_from_stored(stored, server, 5000).has_value());
    // The clock is 0 in the next three checks, so the server text alone can cause the refusal: a
    // trailing slash, a capital letter and another scheme each count as a different server.
    EXPECT_FALSE(session_from_stored(stored, server + "/", 0).has_value());
    EXPECT_FALSE(session_from_stored(stored, "https://Play.example", 0).has_value());
    EXPECT_FALSE(session_from_stored(stored, "http://play.example", 0).has_value());
    // A text that cannot be read gives no session rather than an error for the caller to handle.
    EXPECT_FALSE(session_from_stored("not json", server, 0).has_value());
    // A clock before 1970 counts as 0: any expiry above 0 is in the future.
    EXPECT_TRUE(session_from_stored(token_json({"tok", 1, "Ann", server}), server, 0).has_value());
    // An expiry of 0 is not greater than a clock of 0, so the comparison stays strict at the
    // lowest value too.
    EXPECT_FALSE(session_from_stored(token_json({"tok", 0, "Ann", server}), server, 0).has_value());
    auto loaded = session_from_stored(stored, server, 0);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->token, "tok");
    EXPECT_EQ(loaded->name, "Ann");
}

TEST(SessionFilePath, IsSessionJsonInTheDataFolder) {
    // Comparing paths rather than strings keeps the platform's separator out of the expectation.
    EXPECT_EQ(session_file_path("/data/app"), std::filesystem::path("/data/app/session.json"));
}

// Without padding, one leftover byte takes two characters and two leftover bytes take three:
// "foob" is "Zm9v" for the first three bytes and "Yg" for the last.
TEST(Base64Url, KnownVectorsWithoutPadding) {
    EXPECT_EQ(base64url(""), "");
    EXPECT_EQ(base64url("f"), "Zg");
    EXPECT_EQ(base64url("fo"), "Zm8");
    EXPECT_EQ(base64url("foo"), "Zm9v");
    EXPECT_EQ(base64url("foob"), "Zm9vYg");
    // The bits of FB FF FE fall into the six-bit groups 62, 63, 63, 62, so both characters that
    // differ from plain base64 appear: 62 is - here instead of +, and 63 is _ instead of /.
    EXPECT_EQ(base64url(std::string("\xfb\xff\xfe", 3)), "-__-");
}

TEST(Pkce, ChallengeOfTheRfcExample) {
    // The verifier and challenge of the S256 example in the PKCE standard.
    EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

// A SHA-256 digest has 256 bits; at six bits a character that takes 43 characters without padding.
// The verifier has the same length.
TEST(Pkce, FreshPairsOfFortyThreeUrlSafeCharacters) {
    std::set<std::string> verifiers;
    for (int i = 0; i < 20; ++i) {
        const Pkce p = make_pkce();
        EXPECT_EQ(p.verifier.size(), 43u);
        EXPECT_EQ(p.challenge.size(), 43u);
        for (const std::string* s : {&p.verifier, &p.challenge}) {
            for (char c : *s) {
                // std::isalnum is undefined for negative values, which a plain char can hold,
                // hence the cast.
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << *s;
            }
        }
        EXPECT_EQ(p.challenge, pkce_challenge(p.verifier));
        verifiers.insert(p.verifier);
    }
    // A set drops duplicates, so it reaches 20 entries if no verifier was repeated.
    EXPECT_EQ(verifiers.size(), 20u);
}

// Names match whole and in exact letter case. The value starts after the first = of its parameter
// and runs to the next &, so "code=a%20b+c=d" gives "a%20b+c=d" with nothing decoded. "code=" is
// present and empty, while a bare "code" counts as absent.
TEST(QueryValue, FirstParameterOfThatNameAsWritten) {
    struct Case {
        const char* query;
        const char* name;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"code=abc&state=1", "code", "abc"},
        {"state=1&code=abc", "code", "abc"},
        {"code=first&code=second", "code", "first"},
        {"code=", "code", ""},
        {"code", "code", std::nullopt},
        {"codex=1&Code=2", "code", std::nullopt},
        {"", "code", std::nullopt},
        {"code=a%20b+c=d", "code", "a%20b+c=d"},
        {"&&code=x&", "code", "x"},
        {"error=cancelled&code=abc", "error", "cancelled"},
    };
    for (const auto& c : cases) EXPECT_EQ(query_value(c.query, c.name), c.want) << c.query << " / " << c.name;
}

// The path must be exactly /captured, up to the first ?, and the method exactly GET. An empty
// string and nullopt differ: "/captured" without a query is still the awaited request, while
// nullopt means the request was some other one, such as a browser asking for its icon.
TEST(CapturedQuery, OnlyGetOfCapturedEndsTheWait) {
    struct Case {
        const char* method;
        const char* target;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"GET", "/captured?code=abc", "code=abc"},
        {"GET", "/captured", ""},
        {"GET", "/captured?", ""},
        {"GET", "/captured?a?b", "a?b"},
        {"get", "/captured?code=abc", std::nullopt},
        {"POST", "/captured?code=abc", std::nullopt},
        {"HEAD", "/captured?code=abc", std::nullopt},
        {"GET", "/captured/", std::nullopt},
        {"GET", "/Captured", std::nullopt},
        {"GET", "/%63aptured?code=abc", std::nullopt},  // the path as written, not decoded
        {"GET", "/favicon.ico", std::nullopt},
        {"GET", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(captured_query(c.method, c.target), c.want) << c.method << " " << c.target;
}

TEST(LoopbackPage, StatusHeadersAndTheBodyExactly) {
    // Both statuses carry these headers. The request's query holds the sign-in code, so no-store
    // keeps the answer out of caches and no-referrer keeps that address from being sent on.
    const HeaderPairs headers = {{"Content-Type", "text/html; charset=utf-8"},
                                 {"Cache-Control", "no-store"},
                                 {"Referrer-Policy", "no-referrer"}};
    const auto not_found = loopback_page(404, "");
    EXPECT_EQ(not_found.status, 404);
    EXPECT_EQ(not_found.headers, headers);
    EXPECT_EQ(not_found.body, "");
    const auto page = loopback_page(200, SIGNED_IN_PAGE);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers, headers);
    EXPECT_EQ(page.body, SIGNED_IN_PAGE);
}

TEST(LoopbackPage, TheTwoPagesDifferOnlyInHeadingAndSentence) {
    EXPECT_NE(SIGNED_IN_PAGE.find("<h1>Signed in</h1><p>You can close this tab and go back to Menhirwarden.</p>"),
              std::string::npos);
    // Turns one page into the other by replacing the heading and the sentence, so a difference
    // anywhere else in the markup fails the comparison.
    std::string swapped = SIGNED_IN_PAGE;
    swapped.replace(swapped.find("Signed in"), 9, "Sign-in not finished");
    // 51 is the length of the sentence being replaced and 9, above, that of the heading; both must
    // change along with the page's wording.
    swapped.replace(swapped.find("You can close this tab and go back to Menhirwarden."), 51,
                    "Close this tab and try again from Menhirwarden.");
    EXPECT_EQ(swapped, NOT_FINISHED_PAGE);
    for (const std::string* page : {&SIGNED_IN_PAGE, &NOT_FINISHED_PAGE}) {
        EXPECT_EQ(page->find('\n'), std::string::npos);
        EXPECT_EQ(page->find("<script"), std::string::npos);
        // rfind with position 0 tries a match at the very start and nowhere else, which makes it a
        // test for a prefix.
        EXPECT_EQ(page->rfind("<!doctype html><meta charset=utf-8><title>Menhirwarden</title>", 0), 0u);
        EXPECT_NE(page->find("background:#121923;color:#e6f4ff"), std::string::npos);
    }
}

// The code goes in as query_value returned it: %2B stays three characters and only the quote gains
// a JSON escape. An empty code still yields the field.
TEST(TokenExchangeBody, CompactCodeThenVerifierWithJsonEscapingOnly) {
    EXPECT_EQ(token_exchange_body("abc", "v"), R"({"code":"abc","verifier":"v"})");
    EXPECT_EQ(token_exchange_body("a%2B+\"b", "v"), R"({"code":"a%2B+\"b","verifier":"v"})");
    EXPECT_EQ(token_exchange_body("", "v"), R"({"code":"","verifier":"v"})");
}

}  // namespace
}  // namespace mw
