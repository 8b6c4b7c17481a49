// The handler's pure answer builders: constructors, header look-up, MIME
// table, byte ranges, WebSocket origin, page policy and the origin test.
#include <gtest/gtest.h>

#include <string>

#include "handler.hpp"

namespace mw {
namespace {

// Appends in the order written and keeps repeated names, so a comparison with the result pins
// header order too, and a request can be given two accept headers.
HeaderPairs pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    HeaderPairs out;
    for (const auto& [k, v] : list) out.emplace_back(k, v);
    return out;
}

TEST(Answers, MakeResponseSetsTypeThenNosniff) {
    HandlerResponse r = make_response(418, "text/plain; charset=utf-8", "teapot");
    EXPECT_EQ(r.status, 418);
    EXPECT_EQ(r.headers, pairs({{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
    EXPECT_EQ(r.body, "teapot");
}

TEST(Answers, JsonResponseSortsKeysBytewiseAndIsCompact) {
    nlohmann::json value = nlohmann::json::object();
    value["version"] = "0.1.12";
    value["server"] = "https://s";
    value["signedIn"] = false;
    value["Zeta"] = nullptr;  // capitals sort before lower case, byte-wise
    // nlohmann::json makes a braced list an object when each element is a pair starting with a
    // string, so nested is an object, while {1, 2} stays an array.
    value["nested"] = {{"b", 1}, {"a", {1, 2}}};
    HandlerResponse r = json_response(200, value);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body,
              R"({"Zeta":null,"nested":{"a":[1,2],"b":1},"server":"https://s","signedIn":false,"version":"0.1.12"})");
    EXPECT_EQ(r.headers, pairs({{"Content-Type", "application/json"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Cache-Control", "no-store"}}));
}

TEST(Answers, JsonResponseSurvivesInvalidUtf8) {
    // The byte 0xFF cannot occur in UTF-8 and nlohmann's default dump throws on it, so the builder
    // has to substitute U+FFFD. The b is added separately because it is a hex digit and would be
    // read as part of the \xff escape.
    HandlerResponse r = json_response(200, nlohmann::json{{"name", std::string("a\xff") + "b"}});
    EXPECT_EQ(r.status, 200);
    // EF BF BD is U+FFFD in UTF-8; the literal is split after it to end that escape before the b.
    EXPECT_EQ(r.body, "{\"name\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST(Answers, ErrorJsonHasOnlyTheErrorMember) {
    HandlerResponse r = error_json(404, "not found");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, R"({"error":"not found"})");
    EXPECT_EQ(r.headers, pairs({{"Content-Type", "application/json"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Cache-Control", "no-store"}}));
}

TEST(Answers, HeaderValueFoldsAsciiCaseAndTakesTheFirst) {
    HandlerRequest request;
    // 0xC4 and 0xE4 differ by 0x20, just as an ASCII capital and its small letter do, so a fold
    // that sets that bit without checking for A to Z would match the two.
    request.headers = pairs({{"accept", "a/1"}, {"content-type", "text/css"}, {"accept", "a/2"}, {"x-\xC4", "v"}});
    EXPECT_EQ(header_value(request, "Content-Type"), "text/css");
    EXPECT_EQ(header_value(request, "ACCEPT"), "a/1");
    EXPECT_EQ(header_value(request, "range"), std::nullopt);
    EXPECT_EQ(header_value(request, "x-\xC4"), "v");
    EXPECT_EQ(header_value(request, "x-\xE4"), std::nullopt);  // only ASCII letters fold
}

TEST(Answers, MimeForPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.js", "text/javascript; charset=utf-8"},
        {"/m.MJS", "text/javascript; charset=utf-8"},
        {"/s.css", "text/css; charset=utf-8"},
        {"/i.html", "text/html; charset=utf-8"},
        {"/t.txt", "text/plain; charset=utf-8"},
        {"/d.json", "application/json"},
        {"/art/x.PNG", "image/png"},
        {"/p.jpg", "image/jpeg"},
        {"/p.jpeg", "image/jpeg"},
        {"/p.webp", "image/webp"},
        {"/p.svg", "image/svg+xml"},
        {"/favicon.ico", "image/x-icon"},
        {"/f.ttf", "font/ttf"},
        {"/f.woff2", "font/woff2"},
        {"/s.ogg", "audio/ogg"},
        {"/s.mp3", "audio/mpeg"},
        {"/w.wasm", "application/wasm"},
        {"/app.webmanifest", "application/manifest+json"},
        {"/art/pack.json.gz", "application/octet-stream"},
        {"/art/noextension", "application/octet-stream"},
        {"/dir.png/file", "application/octet-stream"},
        {"/trailing.", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    // An extension is the text after the last dot of the last path segment, in either case:
    // pack.json.gz goes by gz and not json, and the dot in /dir.png/file does not count. An
    // unknown, empty or absent extension gives application/octet-stream.
    for (const auto& [path, mime] : cases) EXPECT_EQ(mime_for_path(path), mime) << path;
}

struct RangeCase {
    std::optional<std::string> header;
    std::uint16_t status;
    std::size_t first;  // first byte of the body sent (206 only)
    std::size_t size;   // body length sent
    std::optional<std::string> content_range;
};

TEST(Answers, ApplyRangeOverAThousandBytes) {
    std::string file(1000, '\0');
    // Steps of 7 modulo 256 repeat only after 256 bytes, so a slice that starts one byte off
    // differs from the expected one and fails.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + 3);
    // A range that reaches the file gives 206 with its ends cut to fit: 990-5000 becomes 990-999,
    // 10 bytes, and a suffix of 5000 starts at 0. A well-formed range that selects nothing, such
    // as 1000-, -0 or 10-5, gives 416. Other forms, such as several ranges or a space after the
    // equals sign, are ignored and give 200. Numbers are limited to 64 bits: 2^64-1 is accepted as
    // an end and clamped, while 2^64 makes the whole header ignored.
    const RangeCase cases[] = {
        {std::nullopt, 200, 0, 1000, std::nullopt},
        {"  bytes=0-99 \t", 206, 0, 100, "bytes 0-99/1000"},
        {"bytes=500-", 206, 500, 500, "bytes 500-999/1000"},
        {"bytes=-100", 206, 900, 100, "bytes 900-999/1000"},
        {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
        {"bytes=-1000", 206, 0, 1000, "bytes 0-999/1000"},
        {"bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=999-999", 206, 999, 1, "bytes 999-999/1000"},
        {"bytes=+5-+9", 206, 5, 5, "bytes 5-9/1000"},
        {"bytes=0-18446744073709551615", 206, 0, 1000, "bytes 0-999/1000"},
        {"bytes=-0", 416, 0, 0, "bytes */1000"},
        {"bytes=1000-", 416, 0, 0, "bytes */1000"},
        {"bytes=10-5", 416, 0, 0, "bytes */1000"},
        {"bytes=0-1,5-6", 200, 0, 1000, std::nullopt},
        {"bytes=0-1,", 200, 0, 1000, std::nullopt},
        {"Bytes=0-1", 200, 0, 1000, std::nullopt},
        {"bytes =0-1", 200, 0, 1000, std::nullopt},
        {"bytes= 0-1", 200, 0, 1000, std::nullopt},
        {"bytes=a-b", 200, 0, 1000, std::nullopt},
        {"bytes=1-b", 200, 0, 1000, std::nullopt},
        {"bytes=+-5", 200, 0, 1000, std::nullopt},
        {"bytes=-", 200, 0, 1000, std::nullopt},
        {"bytes=5", 200, 0, 1000, std::nullopt},
        {"bytes=-1-2", 200, 0, 1000, std::nullopt},
        {"bytes=18446744073709551616-", 200, 0, 1000, std::nullopt},
        {"items=0-1", 200, 0, 1000, std::nullopt},
        {"", 200, 0, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.value_or("(no header)"));
        RangeAnswer a = apply_range(c.header, file);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.body, file.substr(c.first, c.size));
        EXPECT_EQ(a.content_range, c.content_range);
    }
}

TEST(Answers, ApplyRangeOnAnEmptyFile) {
    // Even bytes=-0, a 416 on the longer file, gives a plain 200 here. An empty file has no last
    // byte to clamp to, and size - 1 would wrap round in unsigned arithmetic.
    for (const char* header : {"bytes=0-", "bytes=-5", "bytes=0-0", "bytes=-0"}) {
        RangeAnswer a = apply_range(std::string(header), std::string());
        EXPECT_EQ(a.status, 200) << header;
        EXPECT_EQ(a.body, "");
        EXPECT_EQ(a.content_range, std::nullopt);
    }
}

TEST(Answers, WsOrigin) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://play.example.net", "wss://play.example.net"},
        {"http://127.0.0.1:8080/base", "ws://127.0.0.1:8080/base"},
        {"HTTPS://upper.example", "HTTPS://upper.example"},
        {"ftp://x", "ftp://x"},
        {"", ""},
    };
    // Only the lower-case http and https prefixes are exchanged; port and path stay, and other
    // input, HTTPS in capitals included, comes back unchanged.
    for (const auto& [in, out] : cases) EXPECT_EQ(ws_origin(in), out) << in;
}

TEST(Answers, ContentSecurityPolicyText) {
    EXPECT_EQ(content_security_policy("https://play.example.net"),
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob:; connect-src 'self' wss://play.example.net ipc:; font-src 'self'; "
              "media-src 'self' blob:; worker-src 'self'; object-src 'none'; base-uri 'none'; "
              "form-action 'self'; frame-ancestors 'none'");
    // The semicolon in the searched text shows that ipc: ends the directive.
    EXPECT_NE(content_security_policy("http://127.0.0.1:9000").find("connect-src 'self' ws://127.0.0.1:9000 ipc:; "),
              std::string::npos);
}

TEST(Answers, LocalOrigins) {
    const std::pair<const char*, bool> cases[] = {
        {"mwapp://localhost", true},
        {"http://mwapp.localhost", true},
        {"http://mwapp.localhost:5173", true},
        {"http://mwapp.localhost:1", true},
        {"http://mwapp.localhost:", false},
        {"http://mwapp.localhost:123456", false},
        {"http://mwapp.localhost.evil.example", false},
        {"http://mwapp.localhost:80@evil.example", false},
        {"https://mwapp.localhost", false},
        {"mwapp://localhost:1", false},
        {"mwapp://localhost/", false},
        {"https://play.example.net", false},
        {"null", false},
        {"", false},
    };
    for (const auto& [origin, local] : cases) EXPECT_EQ(is_local_origin(origin), local) << origin;
}

}  // namespace
}  // namespace mw
