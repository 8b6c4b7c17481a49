// The request router over a real Handler: art from an installed art folder,
// embedded pages, fixed routes, the origin check and the desktop API's info.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <filesystem>

#include "art.hpp"
#include "auth.hpp"
#include "handler.hpp"
#include "support/files.hpp"
#include "support/handler_fixture.hpp"
#include "support/test_server.hpp"
#include "updates.hpp"

namespace mw {
namespace {

namespace fs = std::filesystem;

using test::JSON_HEADERS;
using test::pairs;
using test::write_file;

// Calling the helper from a namespace-scope initialiser runs it during start-up, before gtest runs
// a test and before a fixture builds its Handler.
const bool NO_KEYRING = test::handler_test_environment("router-test");

// Every request to the fake game server is answered 404 and recorded.
test::Response not_found(const test::Request&) { return test::Response::text(404, "missing"); }

// Gives the lowercase hex digest, 64 characters. SetUp uses the result both as the blob's file
// name and as the index's "sha256" value, so the two must come from the same bytes.
std::string sha256_of(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        // High half first: byte 0x3F gives '3' from 0x3F >> 4 and 'f' from 0x3F & 0xF. The
        // unsigned type keeps both indexes within 0 to 15.
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

// Art paths whose file names carry a content stamp, so serving them never
// waits for the first index refresh (no art-index thread runs in these tests).
const std::string ART_PNG = "/art/tex.0123456789ab.png";
// Listed in the installed index with zero bytes. The .bin ending is what the test expects to see
// served as application/octet-stream.
const std::string ART_EMPTY = "/art/empty.0123456789ab.bin";
// Left out of the installed index on purpose, so a request for it has to go on to the fake server,
// which answers 404.
const std::string ART_UNKNOWN = "/art/gone.0123456789ab.webp";

// The three bodies differ, so a test can tell from the body alone which asset was served.
const std::string INDEX_PAGE = "<!doctype html><title>index</title>";
const std::string HOW_TO_PAGE = "<!doctype html><title>how</title>";
const std::string STYLE = "body{}";

// Builds a Handler over a fake server, a temporary folder with two installed art files, and an
// asset getter that records what it is asked for. gtest makes a new fixture object for each test,
// so sessions, recorded requests and asset calls do not carry over from one test to the next.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path root = root_.path();
        art_bytes_.resize(1000);
        // The pattern repeats after 251 bytes, not after a round number, so a slice taken at the
        // wrong offset shows up. Byte 0 holds 0, while byte 900 holds 900 - 3 * 251 = 147.
        for (std::size_t i = 0; i < art_bytes_.size(); ++i) art_bytes_[i] = static_cast<char>(i % 251);
        const std::string art_sha = sha256_of(art_bytes_);
        const std::string empty_sha = sha256_of("");
        // Blobs are stored under their digest, and the index written below maps each art path to
        // one of them. Both must be on disk before Handler::create runs at the end of SetUp.
        write_file(root / "installed" / "blobs" / art_sha, art_bytes_);
        write_file(root / "installed" / "blobs" / empty_sha, "");
        // The same path twice counts once.
        write_file(root / "installed" / "index.json",
                   R"({"version":1,"id":"inst-7","entries":[)"
                   R"({"path":")" + ART_PNG + R"(","sha256":")" + art_sha + R"(","bytes":1000},)"
                   R"({"path":")" + ART_EMPTY + R"(","sha256":")" + empty_sha + R"(","bytes":0},)"
                   R"({"path":")" + ART_PNG + R"(","sha256":")" + art_sha + R"(","bytes":1000}]})");

        // The data folder is kept apart from the installed art, and the fake server's URL is the
        // one that tokens in these tests must name.
        HandlerConfig config = test::handler_config(server_.url(), root / "data");
        config.installed_art_dir = root / "installed";
        // The getter keeps a pointer to the fixture, so it must not be called once the fixture is
        // gone. It records the path before looking at no_assets_, so a lookup that finds nothing
        // is still counted.
        AssetGetter assets = [this](std::string_view path) -> std::optional<Asset> {
            asset_calls_.push_back(std::string(path));
            if (no_assets_) return std::nullopt;
            // The embedded table's own fall-back: ".html", "/index.html", then the index page.
            std::string p(path);
            if (p == "/index.html") return Asset{INDEX_PAGE, "text/html; charset=utf-8"};
            // Both spellings give the same page, so the body cannot show which one the router
            // asked for. The tests read asset_calls_ for that.
            if (p == "/how-to-play.html" || p == "/how-to-play") return Asset{HOW_TO_PAGE, "text/html; charset=utf-8"};
            if (p == "/style.css") return Asset{STYLE, "text/css; charset=utf-8"};
            return Asset{INDEX_PAGE, "text/html; charset=utf-8"};
        };
        // Reports success without opening anything, so no test can start a browser.
        Opener opener = [](const std::string&) -> Status { return ok(); };
        handler_ = Handler::create(std::move(config), std::move(assets), std::move(opener));
    }

    // Calls route_request directly, with no listening socket in between. Query and body stay
    // empty; a test that needs a query builds its own HandlerRequest. Header names go in exactly
    // as the test spells them.
    HandlerResponse route(const std::string& method, const std::string& path, HeaderPairs headers = {}) {
        HandlerRequest request;
        request.method = method;
        request.path = path;
        request.headers = std::move(headers);
        return route_request(*handler_, std::move(request));
    }

    // Members are destroyed in reverse order. With handler_ declared last, the fixture lets go of
    // the Handler first, while the server, the folder and the fields its asset getter uses still
    // exist.
    test::TestServer server_{not_found};
    test::TempDir root_{"mw-router"};
    std::string art_bytes_;
    // Paths in the order the router asked for them. Tests that make several requests clear it in
    // between when they compare the whole list.
    std::vector<std::string> asset_calls_;
    // Read at each asset call and not at creation, so a test can switch it on after SetUp has
    // built the Handler.
    bool no_assets_ = false;
    std::shared_ptr<Handler> handler_;
};

// Runs one table of methods and ranges over the 1000-byte art file and compares status, body and
// the full header list.
TEST_F(RouterTest, ArtAnswersWithRangesAndSource) {
    struct Case {
        std::string method;
        // Without a value no range header is sent at all.
        std::optional<std::string> range;
        std::uint16_t status;
        // The slice of art_bytes_ expected as the body; not looked at when empty_body is set.
        std::size_t first, size;
        std::optional<std::string> content_range;
        bool empty_body;
    };
    // With 1000 bytes the last offset is 999. "bytes=-100" means the last 100, so it starts at
    // 900; "bytes=1000-" starts one past the end and gets 416 with the size alone. Blanks around
    // the value are accepted, but "Bytes" with a capital is not taken as a range, so the whole
    // file comes back. HEAD keeps the status and Content-Range of the matching GET and drops the
    // body.
    const Case cases[] = {
        {"GET", std::nullopt, 200, 0, 1000, std::nullopt, false},
        {"GET", " bytes=0-99 ", 206, 0, 100, "bytes 0-99/1000", false},
        {"GET", "bytes=-100", 206, 900, 100, "bytes 900-999/1000", false},
        {"GET", "bytes=1000-", 416, 0, 0, "bytes */1000", true},
        {"GET", "Bytes=0-1", 200, 0, 1000, std::nullopt, false},
        {"HEAD", "bytes=0-99", 206, 0, 0, "bytes 0-99/1000", true},
        {"HEAD", std::nullopt, 200, 0, 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.range.value_or("(no range)"));
        HeaderPairs headers;
        if (c.range) headers.emplace_back("range", *c.range);
        HandlerResponse r = route(c.method, ART_PNG, headers);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.empty_body ? std::string() : art_bytes_.substr(c.first, c.size));
        // The lists are compared as a whole, so order counts: Content-Range, when present, sits
        // between the nosniff header and Accept-Ranges.
        HeaderPairs expected = pairs({{"Content-Type", "image/png"}, {"X-Content-Type-Options", "nosniff"}});
        if (c.content_range) expected.emplace_back("Content-Range", *c.content_range);
        expected.emplace_back("Accept-Ranges", "bytes");
        expected.emplace_back("X-MW-Art-Source", "Installed");
        EXPECT_EQ(r.headers, expected);
    }
    // All the answers came from the installed folder; the server was not asked once.
    EXPECT_TRUE(server_.requests().empty());
}

// An empty file has no first byte, so "bytes=0-" could not be satisfied. The router answers 200
// with an empty body instead of 416.
TEST_F(RouterTest, EmptyArtFileIgnoresTheRange) {
    HandlerResponse r = route("GET", ART_EMPTY, pairs({{"range", "bytes=0-"}}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/octet-stream"}));
}

// Methods are matched by exact case, so "get" is refused just like PUT.
TEST_F(RouterTest, ArtOtherMethodsAre405) {
    for (const char* method : {"PUT", "POST", "DELETE", "get"}) {
        HandlerResponse r = route(method, ART_PNG);
        EXPECT_EQ(r.status, 405) << method;
        EXPECT_EQ(r.body, R"({"error":"method not allowed"})");
        EXPECT_EQ(r.headers, JSON_HEADERS);
    }
}

// The server's status is kept, but its body is not: the fake server says "missing" and the caller
// reads "not found". No art source header is added to a failure.
TEST_F(RouterTest, ArtFailureCarriesTheServersStatusAsText) {
    HandlerResponse r = route("GET", ART_UNKNOWN);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "not found");
    EXPECT_EQ(r.headers,
              pairs({{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
    auto seen = server_.requests();
    // One request and no retry, with the art path passed on unchanged.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, ART_UNKNOWN);
}

// Near misses of the special prefixes: a ".." segment, a percent escape, a prefix without its
// slash, and longer words that merely begin with "/api", "/auth" or "/game". They are treated as
// pages.
TEST_F(RouterTest, PathsThatAreNotArtFallToThePages) {
    for (const char* path : {"/art/a/../x.png", "/art/%41.png", "/art", "/__desktop", "/apix", "/authx", "/gamex"}) {
        asset_calls_.clear();
        HandlerResponse r = route("GET", path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.body, INDEX_PAGE) << path;
        // The getter receives the path as written: the ".." is not resolved and "%41" is not
        // turned into "A".
        EXPECT_EQ(asset_calls_, std::vector<std::string>{path});
    }
    EXPECT_TRUE(server_.requests().empty());
}

// Checks the rewriting of page names and the headers that go with them. HTML carries the security
// policy and no-cache; the stylesheet gets neither.
TEST_F(RouterTest, PagesCarryThePolicyAndNoCache) {
    HandlerResponse alias = route("GET", "/how-to-play");
    HandlerResponse direct = route("GET", "/how-to-play.html");
    // The router adds ".html" to the alias before the lookup, so both requests ask for the same
    // asset.
    EXPECT_EQ(asset_calls_, (std::vector<std::string>{"/how-to-play.html", "/how-to-play.html"}));
    EXPECT_EQ(alias.body, HOW_TO_PAGE);
    EXPECT_EQ(alias.body, direct.body);
    const HeaderPairs html = pairs({{"Content-Type", "text/html; charset=utf-8"},
                                    {"X-Content-Type-Options", "nosniff"},
                                    {"Content-Security-Policy", content_security_policy(server_.url())},
                                    {"Cache-Control", "no-cache"}});
    EXPECT_EQ(alias.headers, html);
    EXPECT_EQ(direct.headers, html);
    // The expected policy above comes from the same function the router may use, so this fixed
    // text checks separately that the page may open web sockets to the loopback address.
    EXPECT_NE(html[2].second.find("connect-src 'self' ws://127.0.0.1:"), std::string::npos);

    asset_calls_.clear();
    HandlerResponse root = route("GET", "/");
    // "/" is turned into "/index.html" before the lookup, not left to the getter's fall-back.
    EXPECT_EQ(asset_calls_, std::vector<std::string>{"/index.html"});
    EXPECT_EQ(root.body, INDEX_PAGE);
    EXPECT_EQ(root.headers, html);

    HandlerResponse head = route("HEAD", "/");
    EXPECT_EQ(head.status, 200);
    // A page keeps its body for HEAD at this level, unlike art, whose HEAD body is empty.
    EXPECT_EQ(head.body, INDEX_PAGE);

    HandlerResponse css = route("GET", "/style.css");
    EXPECT_EQ(css.body, STYLE);
    EXPECT_EQ(css.headers,
              pairs({{"Content-Type", "text/css; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
}

TEST_F(RouterTest, PagesRefuseOtherMethodsAndAnswer404WithoutAnyPage) {
    HandlerResponse post = route("POST", "/");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.body, R"({"error":"method not allowed"})");
    // The method is checked before the lookup, so a refused request never touches the assets.
    EXPECT_TRUE(asset_calls_.empty());

    // The getter normally falls back to the index page, so a 404 can be reached only by making it
    // return nothing.
    no_assets_ = true;
    HandlerResponse none = route("GET", "/missing");
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(none.body, "not found");
    EXPECT_EQ(none.headers,
              pairs({{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
}

// Answered by the router itself for both methods: the browser is sent home and the server hears
// nothing.
TEST_F(RouterTest, DiscordLinkRedirectsHome) {
    for (const char* method : {"GET", "POST"}) {
        HandlerResponse r = route(method, "/auth/discord");
        EXPECT_EQ(r.status, 302);
        EXPECT_EQ(r.headers, pairs({{"Location", "/"}}));
        EXPECT_EQ(r.body, "");
    }
    EXPECT_TRUE(server_.requests().empty());
}

// "/hall" matches as a bare prefix, so "/hallway" and "/hall.css" are forwarded too, whereas
// "/apix" or "/gamex" go to the pages. The call list is not cleared inside the loop, so one stray
// lookup fails the later paths as well.
TEST_F(RouterTest, ForwardedPrefixesNeverReachThePages) {
    for (const char* path : {"/auth", "/auth/session", "/api", "/api/hall", "/game", "/game/X.DAT", "/game-derived",
                             "/game-derived/natives/a", "/hall", "/hall.css", "/hallway"}) {
        HandlerResponse r = route("GET", path);
        EXPECT_TRUE(asset_calls_.empty()) << path;
        EXPECT_NE(r.body, INDEX_PAGE) << path;
    }
}

// Path and query must arrive byte for byte, escapes included: "/api/hall" with "week=2&x=%20"
// becomes the target "/api/hall?week=2&x=%20".
TEST_F(RouterTest, ForwardedPathsReachTheServerAsWritten) {
    for (auto [path, query] : {std::pair{"/api/hall", "week=2&x=%20"}, std::pair{"/hall.css", ""},
                               std::pair{"/game-derived/files/3.json", "v=1"}, std::pair{"/auth", ""}}) {
        HandlerRequest request{"GET", path, query, pairs({{"origin", "mwapp://localhost"}}), ""};
        HandlerResponse r = route_request(*handler_, std::move(request));
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body, "missing");
        // The server's own content type passes through with its lowercase name, after the nosniff
        // header the router puts first.
        EXPECT_EQ(r.headers, pairs({{"X-Content-Type-Options", "nosniff"}, {"content-type", "text/plain"}}));
        ASSERT_FALSE(server_.requests().empty());
        // *query is the terminating zero for an empty query, in which case no "?" may be added.
        EXPECT_EQ(server_.requests().back().target, std::string(path) + (*query ? "?" : "") + query);
    }
}

// Signs out twice, first with no session and then with one, to show that the server is contacted
// only when there is a token to revoke.
TEST_F(RouterTest, LogoutSignsOutAndRevokesOnTheServer) {
    HandlerResponse out = route("POST", "/auth/logout");
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.body, R"({"ok":true})");
    EXPECT_EQ(out.headers, JSON_HEADERS);
    EXPECT_TRUE(server_.requests().empty());  // signed out: nothing to revoke

    // The second field is the expiry in milliseconds, set far ahead so that the token counts as
    // live.
    handler_->replace_session(Token{"tok-1", 4102444800000, "Ada", server_.url()});
    EXPECT_EQ(session_token(*handler_), "tok-1");
    out = route("POST", "/auth/logout", pairs({{"origin", "mwapp://localhost"}}));
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.body, R"({"ok":true})");
    EXPECT_EQ(session_token(*handler_), std::nullopt);
    // Read without waiting, so the test relies on the revoke call being finished when route
    // returns.
    auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/auth/desktop/revoke");
    // The revoke request still carries the old token although the session is already empty, so the
    // token has to be taken before the session is cleared.
    EXPECT_EQ(seen[0].header("authorization"), "Bearer tok-1");
}

// Only POST signs out. A GET on the same path goes the way of the other "/auth/" paths and leaves
// the token in place.
TEST_F(RouterTest, GetLogoutIsForwardedNotASignOut) {
    handler_->replace_session(Token{"tok-2", 4102444800000, "Ada", server_.url()});
    HandlerResponse r = route("GET", "/auth/logout");
    EXPECT_NE(r.body, R"({"ok":true})");
    EXPECT_TRUE(asset_calls_.empty());
    EXPECT_EQ(session_token(*handler_), "tok-2");
}

// Sends refused origins to local and forwarded routes alike and then checks that nothing changed.
// Origins must match in full: a host that only begins with the allowed name, an escaped spelling,
// "null" and an empty value are all refused. A request with no Origin field is let through, as the
// other tests show.
TEST_F(RouterTest, ForeignOriginsCannotUseTheSession) {
    handler_->replace_session(Token{"tok-3", 4102444800000, "Ada", server_.url()});
    for (const char* origin : {"https://evil.example", "null", "http://mwapp.localhost.evil.example", "",
                               "mwapp%3A%2F%2Flocalhost"}) {
        for (auto [method, path] : {std::pair{"POST", "/auth/logout"}, std::pair{"GET", "/__desktop/info"},
                                    std::pair{"GET", "/api/hall"}, std::pair{"POST", "/__desktop/sign-out"}}) {
            HandlerResponse r = route(method, path, pairs({{"origin", origin}}));
            EXPECT_EQ(r.status, 403) << origin << " " << path;
            EXPECT_EQ(r.body, R"({"error":"forbidden origin"})");
            EXPECT_EQ(r.headers, JSON_HEADERS);
        }
    }
    // Two Origin fields, whichever comes first: which one the sender meant cannot be told.
    for (auto [first, second] : {std::pair{"mwapp://localhost", "https://evil.example"},
                                 std::pair{"https://evil.example", "mwapp://localhost"},
                                 std::pair{"mwapp://localhost", "mwapp://localhost"}}) {
        // The two fields differ in case, so names have to be compared without regard to case for
        // both to be seen. Even two equal, allowed values are refused.
        HandlerResponse r = route("POST", "/__desktop/sign-out", pairs({{"Origin", first}, {"origin", second}}));
        EXPECT_EQ(r.status, 403) << first << " then " << second;
    }
    // Sign-out and logout were among the refused requests, so a token that is still here proves
    // they stopped before acting.
    EXPECT_EQ(session_token(*handler_), "tok-3");
    EXPECT_TRUE(server_.requests().empty());

    // Pages and art stay open to any origin: they carry nothing of the session.
    EXPECT_EQ(route("GET", "/", pairs({{"origin", "https://evil.example"}})).status, 200);
    EXPECT_EQ(route("GET", ART_PNG, pairs({{"origin", "https://evil.example"}})).status, 200);
    // Both accepted forms of the app's own origin; the http one may carry a port.
    for (const char* origin : {"mwapp://localhost", "http://mwapp.localhost:4173"}) {
        EXPECT_EQ(route("GET", "/__desktop/info", pairs({{"Origin", origin}})).status, 200) << origin;
    }
}

// The body is compared as text, so the alphabetical key order matters. "bundled" is 2 because the
// index's three entries name two different paths, and "artIndex" is that index's id.
TEST_F(RouterTest, DesktopInfo) {
    HandlerResponse r = route("GET", "/__desktop/info");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, JSON_HEADERS);
    EXPECT_EQ(r.body, R"({"artIndex":"inst-7","bundled":2,"name":null,"server":")" + server_.url() +
                          R"(","signedIn":false,"version":"0.1.12"})");

    // Quotes in the name check that it is escaped when written into the JSON.
    handler_->replace_session(Token{"tok-4", 4102444800000, "Ada \"the\" mage", server_.url()});
    r = route("GET", "/__desktop/info");
    EXPECT_EQ(r.body, R"({"artIndex":"inst-7","bundled":2,"name":"Ada \"the\" mage","server":")" + server_.url() +
                          R"(","signedIn":true,"version":"0.1.12"})");
}

// Names are exact: capitals or a trailing slash do not match. A wrong method on a known name also
// gives 404, not 405, and the request does not fall through to the pages.
TEST_F(RouterTest, DesktopApiUnknownNamesAndMethodsAre404) {
    for (auto [method, path] : {std::pair{"POST", "/__desktop/info"}, std::pair{"GET", "/__desktop/"},
                                std::pair{"GET", "/__desktop/INFO"}, std::pair{"GET", "/__desktop/info/"},
                                std::pair{"PUT", "/__desktop/info"}}) {
        HandlerResponse r = route(method, path);
        EXPECT_EQ(r.status, 404) << method << " " << path;
        EXPECT_EQ(r.body, R"({"error":"not found"})");
        EXPECT_EQ(r.headers, JSON_HEADERS);
    }
    EXPECT_TRUE(asset_calls_.empty());
}

TEST_F(RouterTest, ForgetSessionClearsMemoryEvenWithoutAStore) {
    handler_->replace_session(Token{"tok-5", 4102444800000, "Ada", server_.url()});
    forget_session(*handler_);
    EXPECT_EQ(session_token(*handler_), std::nullopt);
    EXPECT_EQ(handler_->session(), std::nullopt);
}

// Pins the state of a new Handler: no session, zero counters and an empty game cache. The session
// file path lies under the data folder even though no such session was stored.
TEST_F(RouterTest, StartsSignedOutWithoutAStoredSession) {
    EXPECT_EQ(session_token(*handler_), std::nullopt);
    EXPECT_EQ(handler_->session_file(), root_.path() / "data" / "session.json");
    EXPECT_EQ(handler_->proxied_bytes.load(), 0u);
    EXPECT_EQ(handler_->game_revalidated.load(), 0u);
    EXPECT_FALSE(handler_->sign_in_busy.load());
    auto cache = handler_->lock_game_cache();
    EXPECT_TRUE(cache->entries.empty());
    EXPECT_TRUE(cache->order.empty());
    EXPECT_EQ(cache->total_bytes, 0u);
}

// An UpdateControl with a fixed state that counts calls to later(), so the test can see which
// object a callback reached.
class FixedControl : public UpdateControl {
public:
    explicit FixedControl(std::string state) : state_(std::move(state)) {}
    // The double braces make a JSON object with one key, such as {"state":"idle"}, not an array.
    nlohmann::json status() override { return {{"state", state_}}; }
    Status install() override { return ok(); }
    void later() override { ++later_calls; }
    int later_calls = 0;

private:
    std::string state_;
};

TEST_F(RouterTest, UpdateControlIsStoredAndReplaced) {
    EXPECT_EQ(handler_->update_control(), nullptr);
    // With no control set the callback must not run at all and the result is false; the FAIL
    // inside reports it if it does run.
    EXPECT_FALSE(handler_->with_update_control([](UpdateControl&) { FAIL() << "no control yet"; }));
    auto first = std::make_shared<FixedControl>("idle");
    auto second = std::make_shared<FixedControl>("ready");
    set_update_control(*handler_, first);
    set_update_control(*handler_, second);
    EXPECT_EQ(handler_->update_control(), second);
    // Only the local variable still owns the first control, so the Handler dropped its share when
    // the second was set.
    EXPECT_EQ(first.use_count(), 1);  // the earlier control was released
    EXPECT_TRUE(handler_->with_update_control([](UpdateControl& c) { c.later(); }));
    EXPECT_EQ(second->later_calls, 1);
}

}  // namespace
}  // namespace mw
