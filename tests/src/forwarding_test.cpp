// Forwarding of the page's game-server paths against a real game server on
// 127.0.0.1: the headers passed each way, the bearer token, the session
// rules, the game-file cache and its revalidation, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "auth.hpp"
#include "handler.hpp"
#include "support/files.hpp"
#include "support/handler_fixture.hpp"
#include "support/test_server.hpp"

namespace mw {
namespace {

using namespace std::chrono_literals;
using test::pairs;
using test::Request;
using test::Response;

// Drives a Handler against a scripted HTTP server and compares what reached the server with what
// came back to the page. A test sets the server's answer with script, sends a request through
// forward, then reads last_request, the session, the counters or the cache. The server and the
// handler live for one test, so the counters and the cache start empty. Tests that look into the
// cache hold its lock and must release it before forwarding again. The tests of game_cache_fill,
// the map functions and the path functions need no server and call them directly.
const bool NO_KEYRING = test::handler_test_environment("forwarding-test");

// A template: sign_in_as copies it and fills in the token and the server, whose address is known
// only once the test server exists.
const Token SIGNED_IN{"tok-1", 4102444800000, "Ada", ""};

class ForwardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        handler_ = Handler::create(test::handler_config(server_.url(), root_.path()), nullptr,
                                   [](const std::string&) -> Status { return ok(); });
    }
    // Stops the server while the fixture's members still exist.
    void TearDown() override { server_.stop(); }

    // What the game server answers; set by each test.
    void script(std::function<Response(const Request&)> fn) { server_.script(std::move(fn)); }

    // Calls forward_request directly, without route_request in front of it. The dot-segment test
    // goes through route_request instead, because the refusal is checked at that entry.
    HandlerResponse forward(const std::string& method, const std::string& path, const std::string& query = "",
                            HeaderPairs headers = {}, std::string body = "") {
        HandlerRequest request{method, path, query, std::move(headers), std::move(body)};
        return forward_request(*handler_, request);
    }

    // Swaps in a whole new session tied to this fixture's server. Scripts may call it too, which
    // lets a test change the session while a request is under way.
    void sign_in_as(const std::string& token) {
        Token t = SIGNED_IN;
        t.token = token;
        t.server = server_.url();
        handler_->replace_session(t);
    }

    // Returns a copy of the newest request. EXPECT is used because ASSERT needs a function
    // returning void; the test then carries on, so the empty case must not reach back().
    Request last_request() const {
        auto seen = server_.requests();
        EXPECT_FALSE(seen.empty());
        return seen.empty() ? Request{} : seen.back();
    }

    // Declared before handler_, so the server and the folder are destroyed after the fixture lets
    // go of the handler that was set up with them.
    test::ScriptedServer server_{[](const Request&) { return Response::text(200, "ok"); }};
    test::TempDir root_{"mw-forwarding"};
    std::shared_ptr<Handler> handler_;
};

// The headers of interest as the server received them, in order.
HeaderPairs passed_headers(const Request& r) {
    // Besides the headers that should pass, the list names some that should not, such as cookie,
    // x-other and origin, so that a leak shows up in the comparison. Headers outside the list,
    // such as those the HTTP client adds by itself, are left out.
    static const std::vector<std::string> names = {"content-type", "accept",        "range",
                                                   "if-none-match", "if-modified-since", "authorization",
                                                   "cookie",        "x-other",       "origin"};
    HeaderPairs out;
    for (const auto& [name, value] : r.headers) {
        std::string lower = name;
        // tolower is undefined for negative values other than EOF, hence the cast through unsigned
        // char.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::find(names.begin(), names.end(), lower) != names.end()) out.emplace_back(lower, value);
    }
    return out;
}

TEST_F(ForwardingTest, PassesOnlyTheChosenRequestHeaders) {
    // The page's order differs from the expected order and RANGE is in capitals. The forwarded
    // order must therefore come from the forwarder's own list, and names must match without regard
    // to case.
    const HeaderPairs page = pairs({{"cookie", "a=1"},
                                    {"if-modified-since", "Tue, 01 Jan 2030 00:00:00 GMT"},
                                    {"x-other", "1"},
                                    {"RANGE", "bytes=0-9"},
                                    {"if-none-match", "\"page\""},
                                    {"accept", "application/json"},
                                    {"authorization", "Bearer from-the-page"},
                                    {"origin", "mwapp://localhost"},
                                    {"content-type", "text/plain"}});
    struct Case {
        std::string path;
        HeaderPairs expected;
    };
    const Case cases[] = {
        {"/api/hall", pairs({{"content-type", "text/plain"},
                             {"accept", "application/json"},
                             {"range", "bytes=0-9"},
                             {"if-none-match", "\"page\""},
                             {"if-modified-since", "Tue, 01 Jan 2030 00:00:00 GMT"}})},
        {"/auth/session", pairs({{"content-type", "text/plain"},
                                 {"accept", "application/json"},
                                 {"range", "bytes=0-9"},
                                 {"if-none-match", "\"page\""},
                                 {"if-modified-since", "Tue, 01 Jan 2030 00:00:00 GMT"}})},
        // Game paths revalidate through the cache, never with the page's own tags.
        {"/game/X.DAT",
         pairs({{"content-type", "text/plain"}, {"accept", "application/json"}, {"range", "bytes=0-9"}})},
        {"/game-derived/files.json",
         pairs({{"content-type", "text/plain"}, {"accept", "application/json"}, {"range", "bytes=0-9"}})},
        // Forwarded, but not a game path.
        {"/game", pairs({{"content-type", "text/plain"},
                         {"accept", "application/json"},
                         {"range", "bytes=0-9"},
                         {"if-none-match", "\"page\""},
                         {"if-modified-since", "Tue, 01 Jan 2030 00:00:00 GMT"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Nobody is signed in here, so the page's own authorization header has to vanish, not
        // merely be replaced by the session's.
        HandlerResponse r = forward("GET", c.path, "", page);
        EXPECT_EQ(r.status, 200);
        Request seen = last_request();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.target, c.path);
        EXPECT_EQ(passed_headers(seen), c.expected);
        // The page did not send this header; the forwarder adds it. It is checked apart because
        // passed_headers filters it out.
        EXPECT_EQ(seen.header("x-mw-desktop"), "0.1.12");
    }
}

TEST_F(ForwardingTest, BearerTokenOnlyWhenSignedIn) {
    forward("GET", "/api/hall");
    EXPECT_EQ(last_request().header("authorization"), std::nullopt);

    sign_in_as("tok-7");
    forward("GET", "/api/hall", "", pairs({{"accept", "*/*"}}));
    // The bearer token comes after the headers taken from the page.
    EXPECT_EQ(passed_headers(last_request()), pairs({{"accept", "*/*"}, {"authorization", "Bearer tok-7"}}));
}

TEST_F(ForwardingTest, UrlQueryAndBody) {
    struct Case {
        std::string method, path, query, body;
        std::string target;
        std::optional<std::string> sent_length;  // Content-Length the server saw
        std::string sent_body;
    };
    // The query is joined with '?' when it is not empty, and percent escapes in path and query go
    // out unchanged. GET and HEAD lose their body and send no Content-Length, while POST and
    // DELETE with an empty body send 0. The JSON body {"id":7} is 8 bytes long.
    const Case cases[] = {
        {"POST", "/api/guild/join", "", R"({"id":7})", "/api/guild/join", "8", R"({"id":7})"},
        {"POST", "/api/empty", "", "", "/api/empty", "0", ""},
        {"PUT", "/api/x", "a=%20b&c", "raw", "/api/x?a=%20b&c", "3", "raw"},
        {"GET", "/api/x", "q=1", "ignored", "/api/x?q=1", std::nullopt, ""},
        {"HEAD", "/api/x", "", "ignored", "/api/x", std::nullopt, ""},
        {"DELETE", "/api/%7Ex", "", "", "/api/%7Ex", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        forward(c.method, c.path, c.query, pairs({{"content-type", "application/json"}}), c.body);
        Request seen = last_request();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.target);
        EXPECT_EQ(seen.header("content-length"), c.sent_length);
        EXPECT_EQ(seen.body, c.sent_body);
        // The content type goes along even where the body was dropped.
        EXPECT_EQ(seen.header("content-type"), "application/json");
    }
}

TEST_F(ForwardingTest, AnswerHeadersInTheirOrder) {
    script([](const Request&) {
        Response r;
        r.status = 206;
        // Sent out of order and mixed with headers the page must not get, so the expected list
        // below shows both the choice and the order.
        r.headers = pairs({{"Set-Cookie", "s=1"},
                           {"Accept-Ranges", "bytes"},
                           {"X-Secret", "1"},
                           {"Content-Range", "bytes 0-3/10"},
                           {"Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT"},
                           {"ETag", "\"e1\""},
                           {"Cache-Control", "max-age=60"},
                           {"Content-Type", "application/x-thing"},
                           {"Location", "/elsewhere"}});
        r.body = "abcd";
        return r;
    });
    HandlerResponse r = forward("GET", "/api/thing");
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.body, "abcd");
    // nosniff comes first, then the passed headers under lower-case names in a fixed order, and
    // Location last. Set-Cookie and X-Secret are gone.
    EXPECT_EQ(r.headers, pairs({{"X-Content-Type-Options", "nosniff"},
                                {"content-type", "application/x-thing"},
                                {"cache-control", "max-age=60"},
                                {"etag", "\"e1\""},
                                {"last-modified", "Wed, 21 Oct 2015 07:28:00 GMT"},
                                {"content-range", "bytes 0-3/10"},
                                {"accept-ranges", "bytes"},
                                {"Location", "/elsewhere"}}));
}

TEST_F(ForwardingTest, StatusesPassThroughWithoutADefaultContentType) {
    for (int status : {204, 404, 418, 500, 503}) {
        script([status](const Request&) {
            Response r;
            r.status = status;
            // A 204 has no body by definition; the others carry text without naming its type.
            r.body = status == 204 ? "" : "down";
            return r;
        });
        HandlerResponse r = forward("GET", "/api/lockdown");
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, status == 204 ? "" : "down");
        // A type made up here would label a body the server left unlabelled, so nosniff stands
        // alone.
        EXPECT_EQ(r.headers, pairs({{"X-Content-Type-Options", "nosniff"}})) << status;
    }
}

TEST_F(ForwardingTest, LocationLosesTheServerOrigin) {
    const std::string base = server_.url();
    struct Case {
        std::string location, expected;
    };
    const Case cases[] = {
        {base + "/x", "/x"},
        {base + "/hall?week=2", "/hall?week=2"},
        {"https://other.example/x", "https://other.example/x"},
        {"/already/relative", "/already/relative"},
        {"http://127.0.0.2:1/x", "http://127.0.0.2:1/x"},
    };
    for (const auto& c : cases) {
        script([&c](const Request&) { return Response::redirect(302, c.location); });
        HandlerResponse r = forward("GET", "/auth/somewhere");
        EXPECT_EQ(r.status, 302);
        // nosniff and Location should be the two headers. ASSERT stops here on a wrong count,
        // since index 1 below might not exist.
        ASSERT_EQ(r.headers.size(), 2u) << c.location;
        EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"Location", c.expected}));
    }
}

TEST_F(ForwardingTest, HtmlAnswersCarryThePagePolicy) {
    struct Case {
        std::string content_type;
        bool policy;
    };
    // The media type is compared without regard to case and without its parameters. "text/htm"
    // shows that a mere beginning of the name is not enough.
    const Case cases[] = {
        {"text/html; charset=utf-8", true},
        {"text/html", true},
        {"Text/HTML", true},
        {"text/htm", false},
        {"application/json", false},
        {"text/plain", false},
    };
    for (const auto& c : cases) {
        script([&c](const Request&) { return Response::text(200, "<p>hall</p>", c.content_type); });
        HandlerResponse r = forward("GET", "/hall");
        HeaderPairs expected = pairs({{"X-Content-Type-Options", "nosniff"}, {"content-type", c.content_type}});
        // The policy is built from the server's address and comes after the other headers.
        if (c.policy) expected.emplace_back("Content-Security-Policy", content_security_policy(server_.url()));
        EXPECT_EQ(r.headers, expected) << c.content_type;
    }
}

TEST_F(ForwardingTest, UnreachableServerIs502Text) {
    std::string url;
    {
        // This server lives just long enough to be given an address. After the block nothing
        // listens there, so the connection fails.
        test::TestServer gone([](const Request&) { return Response::text(200, "x"); });
        url = gone.url();
    }
    // The fixture's handler points at a live server, so this test needs one of its own, with a
    // session, to show that the session survives.
    auto handler = Handler::create(test::handler_config(url, root_.path()), nullptr, nullptr);
    Token t = SIGNED_IN;
    t.server = url;
    handler->replace_session(t);

    HandlerResponse r = forward_request(*handler, HandlerRequest{"GET", "/api/hall", "", {}, ""});
    EXPECT_EQ(r.status, 502);
    EXPECT_EQ(r.headers,
              pairs({{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
    const std::string prefix = "game server unavailable: ";
    EXPECT_EQ(r.body.substr(0, prefix.size()), prefix);
    // The text after the prefix is the cause reported by the network layer and differs between
    // systems, so it only has to be there.
    EXPECT_GT(r.body.size(), prefix.size());
    EXPECT_EQ(handler->proxied_bytes.load(), 0u);
    EXPECT_EQ(session_token(*handler), "tok-1");  // a failed call says nothing about the session
}

TEST_F(ForwardingTest, HangUpIs502) {
    script([](const Request&) {
        Response r;
        // The connection closes without an answer, unlike the test above, where no connection is
        // made at all.
        r.hang_up = true;
        return r;
    });
    HandlerResponse r = forward("GET", "/api/hall");
    EXPECT_EQ(r.status, 502);
    EXPECT_EQ(r.body.rfind("game server unavailable: ", 0), 0u) << r.body;
}

TEST_F(ForwardingTest, AnswerCutShortIs502AndNeverCached) {
    const std::string data = "grid data, " + std::string(5000, 'g');
    bool cut = true;
    // The script runs while the server handles a request, so the flag is read and changed under
    // this lock.
    std::mutex mutex;
    script([&](const Request&) {
        Response r = Response::text(200, data, "application/octet-stream");
        r.headers.emplace_back("ETag", "\"v1\"");
        r.gzip = true;
        std::lock_guard<std::mutex> lock(mutex);
        // Half the compressed bytes go out under a length that agrees with them. The HTTP message
        // looks complete, and the loss shows only when the gzip stream ends too early.
        if (cut) r.truncate = test::gzip_stored(data).size() / 2;  // a length that matches the cut
        return r;
    });
    HandlerResponse broken = forward("GET", "/game/X.DAT");
    EXPECT_EQ(broken.status, 502);
    EXPECT_EQ(broken.body.rfind("game server unavailable: ", 0), 0u) << broken.body;
    // The answer had status 200 and an ETag, so it would have been cached had it been whole. Kept,
    // half a file could be confirmed by a later 304 and served again.
    EXPECT_EQ(handler_->lock_game_cache()->entries.size(), 0u);
    EXPECT_EQ(handler_->proxied_bytes.load(), 0u);

    {
        std::lock_guard<std::mutex> lock(mutex);
        cut = false;
    }
    HandlerResponse whole = forward("GET", "/game/X.DAT");
    EXPECT_EQ(last_request().header("if-none-match"), std::nullopt) << "nothing was cached to revalidate";
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, data);
}

// A "." or ".." segment would let the server resolve the path outside the
// prefix the page asked for, with the session's token on it.
TEST_F(ForwardingTest, DotSegmentsAreRefusedAndNeverSent) {
    sign_in_as("tok-1");
    // The list mixes plain dots, %2e in both cases, an encoded slash and a backslash.
    // "/game/x%2F..%2Fauth" has no ".." segment as written; it appears once %2F is read as a
    // separator.
    for (const char* path : {"/game/x/../../auth/desktop/revoke", "/api/..", "/api/./hall", "/api/.",
                             "/game/%2e%2e/%2E%2E/auth/session", "/game/.%2e/auth", "/game/%2E./auth",
                             "/api/x/%2e", "/game/x%2f..%2f..%2fauth", "/game/x%2F..%2Fauth", "/api/x\\..\\auth",
                             "/hall/../auth/session"}) {
        HandlerResponse r = route_request(*handler_, HandlerRequest{"GET", path, "", {}, ""});
        EXPECT_EQ(r.status, 400) << path;
        EXPECT_EQ(r.body, "bad request: the path has a dot segment") << path;
    }
    // A 400 alone would not show where the refusal happened; an empty request list shows that the
    // paths were stopped before sending.
    EXPECT_EQ(server_.requests().size(), 0u);

    // Dots that are not whole segments are the server's own business.
    for (const char* path : {"/api/a..b", "/game/X.DAT", "/api/.well-known", "/game/...", "/api/%2e%2ex", "/hall.css"}) {
        HandlerResponse r = route_request(*handler_, HandlerRequest{"GET", path, "", {}, ""});
        EXPECT_EQ(r.status, 200) << path;
        // The check decodes only to decide: "/api/%2e%2ex" stands for "..x", which is an ordinary
        // name, and it still reaches the server with its escapes as written.
        EXPECT_EQ(last_request().target, path);
    }
}

TEST_F(ForwardingTest, RefusedTokenEndsTheSession) {
    sign_in_as("tok-1");
    script([](const Request&) { return Response::json(401, R"({"error":"expired"})"); });
    HandlerResponse r = forward("GET", "/api/me");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body, R"({"error":"expired"})");
    // A 401 to a request that carried the session's token ends that session, while the page still
    // gets the server's status and body.
    EXPECT_EQ(session_token(*handler_), std::nullopt);

    // Signed out now: the next request goes without the token, and its 401
    // changes nothing.
    forward("GET", "/api/me");
    EXPECT_EQ(last_request().header("authorization"), std::nullopt);
    EXPECT_EQ(handler_->session(), std::nullopt);
}

TEST_F(ForwardingTest, RefusalOfAnOlderTokenKeepsANewerSignIn) {
    sign_in_as("tok-old");
    // The player signs in again while the old token's request is on its way.
    script([this](const Request&) {
        // Runs after the request left with tok-old and before its 401 returns. The forwarder must
        // compare the refused token with the current one; clearing the session on any 401 would
        // sign the player out again at once.
        sign_in_as("tok-new");
        return Response::json(401, "{}");
    });
    HandlerResponse r = forward("GET", "/api/me");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(last_request().header("authorization"), "Bearer tok-old");
    EXPECT_EQ(session_token(*handler_), "tok-new");
}

TEST_F(ForwardingTest, SessionAnswerWithoutAUserSignsOut) {
    struct Case {
        std::string path;
        std::string body;
        bool signed_out;
    };
    // The sign-out depends on the exact path and on the bytes "user":null in the body. With a
    // space after the colon nothing happens, and neither does it under /auth/sessions or
    // /api/session.
    const Case cases[] = {
        {"/auth/session", R"({"user":null})", true},
        {"/auth/session", R"({"ok":true,"user":null,"x":1})", true},
        {"/auth/session", R"({"user": null})", false},
        {"/auth/session", R"({"user":{"name":"Ada"}})", false},
        {"/auth/sessions", R"({"user":null})", false},
        {"/api/session", R"({"user":null})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.body);
        // An earlier case may have ended the session, so each one signs in anew.
        sign_in_as("tok-1");
        script([&c](const Request&) { return Response::json(200, c.body); });
        HandlerResponse r = forward("GET", c.path);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(handler_->session().has_value(), !c.signed_out);
    }
}

TEST_F(ForwardingTest, ProxiedBytesCountEveryForwardedBody) {
    script([](const Request& r) {
        if (r.path == "/api/big") return Response::text(200, std::string(5000, 'b'));
        return Response::text(404, "nope");
    });
    forward("GET", "/api/big");
    forward("GET", "/api/missing");
    // 5000 bytes from the first answer and 4 from "nope": an error body counts as well.
    EXPECT_EQ(handler_->proxied_bytes.load(), 5004u);
    EXPECT_EQ(handler_->game_revalidated.load(), 0u);
}

// The game server's side of ETag revalidation: the current body and tag of
// each file; a matching If-None-Match gets 304.
struct GameFiles {
    // Held while answering and by tests that change a file between requests, so an answer never
    // mixes an old tag with a new body.
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::string>> files;  // path -> (etag, body)
    // When false, the server sends no tag and ignores If-None-Match, so the file comes whole even
    // if the tag would match.
    bool send_etag = true;

    Response answer(const Request& r) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = files.find(r.path);
        if (it == files.end()) return Response::text(404, "no such file");
        const auto& [etag, body] = it->second;
        // The header is optional, and an absent one is unequal to any tag, so a plain request
        // falls through to the full body.
        if (send_etag && r.header("if-none-match") == etag) {
            Response not_modified;
            not_modified.status = 304;
            // No Content-Type here, so the type the page sees after a 304 has to come from the
            // cache.
            not_modified.headers = pairs({{"ETag", etag}, {"Cache-Control", "no-cache"}});
            return not_modified;
        }
        Response full = Response::text(200, body, "application/octet-stream; x=dat");
        if (send_etag) full.headers.emplace_back("ETag", etag);
        return full;
    }
};

TEST_F(ForwardingTest, GameFilesAreRevalidatedFromTheCache) {
    GameFiles game;
    game.files["/game/X.DAT"] = {"\"v1\"", "grid data"};
    script([&game](const Request& r) { return game.answer(r); });

    // The page offers a tag of its own, which must not reach the server. A 304 to it would leave
    // the forwarder without a body, as nothing is cached yet.
    HandlerResponse first = forward("GET", "/game/X.DAT", "", pairs({{"if-none-match", "\"page\""}}));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "grid data");
    EXPECT_EQ(last_request().header("if-none-match"), std::nullopt);
    {
        // The block frees the cache lock before the next request, which needs the cache itself.
        auto cache = handler_->lock_game_cache();
        ASSERT_EQ(cache->entries.size(), 1u);
        const auto& entry = cache->entries.at("/game/X.DAT?");
        EXPECT_EQ(entry.etag, "\"v1\"");
        EXPECT_EQ(entry.content_type, "application/octet-stream; x=dat");
        EXPECT_EQ(entry.body, "grid data");
        // The 9 bytes of "grid data"; the tag and the content type are not counted.
        EXPECT_EQ(cache->total_bytes, 9u);
        EXPECT_EQ(cache->order, std::deque<std::string>{"/game/X.DAT?"});
    }
    EXPECT_EQ(handler_->proxied_bytes.load(), 9u);

    // The same page request as before, but now the stored tag goes out in place of the page's.
    HandlerResponse second = forward("GET", "/game/X.DAT", "", pairs({{"if-none-match", "\"page\""}}));
    EXPECT_EQ(last_request().header("if-none-match"), "\"v1\"");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "grid data");
    // The server said 304, yet the page gets a 200 built from the entry. The 304's own ETag and
    // Cache-Control are not passed on.
    EXPECT_EQ(second.headers, pairs({{"Content-Type", "application/octet-stream; x=dat"},
                                     {"X-Content-Type-Options", "nosniff"}}));
    EXPECT_EQ(handler_->game_revalidated.load(), 1u);
    // Still 9: a body served from the cache did not come over the network and is not counted.
    EXPECT_EQ(handler_->proxied_bytes.load(), 9u);

    // A changed file comes whole and replaces the entry in its old place.
    {
        std::lock_guard<std::mutex> lock(game.mutex);
        game.files["/game/X.DAT"] = {"\"v2\"", "new grid"};
    }
    HandlerResponse third = forward("GET", "/game/X.DAT");
    EXPECT_EQ(third.body, "new grid");
    auto cache = handler_->lock_game_cache();
    EXPECT_EQ(cache->entries.at("/game/X.DAT?").etag, "\"v2\"");
    // The old 9 bytes are taken off before the new 8 are added, and the key is not listed a second
    // time.
    EXPECT_EQ(cache->total_bytes, 8u);
    EXPECT_EQ(cache->order.size(), 1u);
}

TEST_F(ForwardingTest, PageTagsStillWorkOutsideTheGamePaths) {
    script([](const Request& r) {
        // Here the page keeps its own copy, so its tag passes through and the 304 goes back as it
        // is, with no part for the game cache.
        if (r.header("if-none-match") == "\"p1\"") {
            Response not_modified;
            not_modified.status = 304;
            not_modified.headers = pairs({{"ETag", "\"p1\""}});
            return not_modified;
        }
        Response full = Response::json(200, "[]");
        full.headers.emplace_back("ETag", "\"p1\"");
        return full;
    });
    HandlerResponse r = forward("GET", "/api/banners", "", pairs({{"if-none-match", "\"p1\""}}));
    EXPECT_EQ(r.status, 304);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.headers, pairs({{"X-Content-Type-Options", "nosniff"}, {"etag", "\"p1\""}}));
    EXPECT_EQ(handler_->game_revalidated.load(), 0u);
    EXPECT_TRUE(handler_->lock_game_cache()->entries.empty());
}

TEST_F(ForwardingTest, CacheKeysAndWhatIsNotCached) {
    GameFiles game;
    game.files["/game/A.DAT"] = {"\"a\"", "aaaa"};
    game.files["/game-derived/files.json"] = {"\"f\"", "{}"};
    script([&game](const Request& r) {
        if (r.method == "POST") {
            Response posted = Response::json(200, "{}");
            // The POST answer has status 200 and a tag, so the method is the one thing that keeps
            // it out of the cache.
            posted.headers.emplace_back("ETag", "\"post\"");
            return posted;
        }
        return game.answer(r);
    });

    // The query is part of the key: v=1, v=2 and no query make three entries, although the server
    // sends the same file for each.
    forward("GET", "/game/A.DAT", "v=1");
    forward("GET", "/game/A.DAT", "v=2");
    forward("GET", "/game/A.DAT");
    forward("GET", "/game-derived/files.json");
    forward("GET", "/game/missing.DAT");                      // 404: not cached
    forward("POST", "/game/A.DAT", "", {}, "x");              // not a GET
    HandlerResponse head = forward("HEAD", "/game/B.DAT");    // 404, and HEAD is never cached
    EXPECT_EQ(head.body, "");
    {
        auto cache = handler_->lock_game_cache();
        EXPECT_EQ(cache->order, (std::deque<std::string>{"/game/A.DAT?v=1", "/game/A.DAT?v=2", "/game/A.DAT?",
                                                         "/game-derived/files.json?"}));
        EXPECT_EQ(cache->entries.size(), 4u);
        // Three copies of the 4-byte "aaaa" and the 2-byte "{}": 3 * 4 + 2 = 14.
        EXPECT_EQ(cache->total_bytes, 14u);
    }

    // HEAD of a cached file neither sends its tag nor fills the cache.
    HandlerResponse cached_head = forward("HEAD", "/game/A.DAT");
    EXPECT_EQ(cached_head.status, 200);
    EXPECT_EQ(cached_head.body, "");
    EXPECT_EQ(last_request().method, "HEAD");
    // A HEAD that sent the stored tag could get a 304, which would have to be turned back into an
    // answer. It goes out as a plain request instead.
    EXPECT_EQ(last_request().header("if-none-match"), std::nullopt);
    EXPECT_EQ(handler_->game_revalidated.load(), 0u);
}

TEST_F(ForwardingTest, AnswerWithoutATagKeepsTheCachedEntry) {
    GameFiles game;
    game.files["/game/A.DAT"] = {"\"a\"", "first"};
    script([&game](const Request& r) { return game.answer(r); });
    forward("GET", "/game/A.DAT");
    {
        std::lock_guard<std::mutex> lock(game.mutex);
        game.send_etag = false;
        game.files["/game/A.DAT"] = {"\"a\"", "second body"};
    }
    // The stored tag is offered, but a full untagged body comes back. The page gets that body; the
    // cache keeps the old one, because an entry without a tag could not be revalidated.
    HandlerResponse r = forward("GET", "/game/A.DAT");
    EXPECT_EQ(r.body, "second body");
    auto cache = handler_->lock_game_cache();
    EXPECT_EQ(cache->entries.at("/game/A.DAT?").body, "first");
    EXPECT_EQ(cache->total_bytes, 5u);
}

TEST_F(ForwardingTest, RevalidationMakesNoSessionCheck) {
    GameFiles game;
    game.files["/game/A.DAT"] = {"\"a\"", "data"};
    script([&game](const Request& r) { return game.answer(r); });
    sign_in_as("tok-1");
    forward("GET", "/game/A.DAT");
    HandlerResponse r = forward("GET", "/game/A.DAT");
    EXPECT_EQ(r.status, 200);
    // The token goes with the revalidation too. The 304 turned into a 200 must leave the session
    // as it was.
    EXPECT_EQ(last_request().header("authorization"), "Bearer tok-1");
    EXPECT_EQ(handler_->game_revalidated.load(), 1u);
    EXPECT_EQ(session_token(*handler_), "tok-1");
}

// Tag and type are the same for each size, since the fill tests look at body bytes and order
// alone.
CachedGameResponse entry_of(std::size_t size) { return CachedGameResponse{"\"t\"", "x/y", std::string(size, 'z')}; }

TEST(GameCacheFill, EvictsOldestFirstUntilWithinTheCap) {
    struct Step {
        std::string key;
        std::size_t size;
        std::deque<std::string> order;  // afterwards
        std::uint64_t total;
    };
    // Cap 100 bytes.
    const Step steps[] = {
        {"a", 40, {"a"}, 40},
        {"b", 40, {"a", "b"}, 80},
        {"c", 20, {"a", "b", "c"}, 100},                   // exactly the cap: kept
        {"d", 1, {"b", "c", "d"}, 61},                     // one over: the oldest goes
        {"b", 10, {"b", "c", "d"}, 31},                    // replaced in its place
        {"e", 90, {"d", "e"}, 91},                         // as many oldest keys as it takes
        {"big", 101, {"d", "e"}, 91},                      // larger than the cap: not stored
        {"f", 100, {"f"}, 100},                            // pushes out every older key
    };
    GameCache cache;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key + " " + std::to_string(s.size));
        game_cache_fill(cache, s.key, entry_of(s.size), 100);
        EXPECT_EQ(cache.order, s.order);
        EXPECT_EQ(cache.total_bytes, s.total);
        EXPECT_EQ(cache.entries.size(), cache.order.size());
        // Recounts the bodies from the entries, so a running total that drifts during replacement
        // or eviction is caught at the step that caused it.
        std::uint64_t sum = 0;
        for (const auto& key : cache.order) sum += cache.entries.at(key).body.size();
        EXPECT_EQ(sum, cache.total_bytes);
    }
}

TEST(GameCacheFill, ReplacedKeyAtTheFrontIsTheFirstToGo) {
    GameCache cache;
    game_cache_fill(cache, "a", entry_of(10), 100);
    game_cache_fill(cache, "b", entry_of(50), 100);
    // Replacing does not make a key newer. 50 + 60 = 110 is over the cap, so the front key goes,
    // which is the one just stored, and "b" stays with its 50 bytes.
    game_cache_fill(cache, "a", entry_of(60), 100);  // 110: "a" is still the oldest key
    EXPECT_EQ(cache.order, std::deque<std::string>{"b"});
    EXPECT_EQ(cache.total_bytes, 50u);
}

TEST(GameCacheFill, OversizedAnswerLeavesTheCacheAlone) {
    GameCache cache;
    game_cache_fill(cache, "a", entry_of(10), 100);
    // The size has to be checked before the old entry is touched. Removing "a" first would lose a
    // good copy for an answer that cannot be stored.
    game_cache_fill(cache, "a", entry_of(101), 100);
    EXPECT_EQ(cache.order, std::deque<std::string>{"a"});
    EXPECT_EQ(cache.entries.at("a").body.size(), 10u);
    EXPECT_EQ(cache.total_bytes, 10u);
}

TEST(GameCacheMap, InsertAndRemoveGiveBackWhatTheyReplace) {
    GameCacheMap map;
    EXPECT_EQ(game_cache_insert(map, "k", {"\"1\"", "a/b", "one"}), std::nullopt);
    // The old value is handed back, which lets a caller take its size off a running total.
    auto replaced = game_cache_insert(map, "k", {"\"2\"", "a/b", "two"});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->body, "one");
    auto removed = game_cache_remove(map, "k");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->etag, "\"2\"");
    EXPECT_EQ(game_cache_remove(map, "k"), std::nullopt);
    EXPECT_TRUE(map.empty());
}

TEST(GamePaths, KeysAndKinds) {
    // The '?' stays even with an empty query, so a path without one has a single spelling in the
    // cache.
    EXPECT_EQ(game_cache_key("/game/X.DAT", ""), "/game/X.DAT?");
    EXPECT_EQ(game_cache_key("/game/X.DAT", "list"), "/game/X.DAT?list");
    for (const char* path : {"/game/X.DAT", "/game/", "/game-derived/files.json", "/game-derived/"}) {
        EXPECT_TRUE(is_game_path(path)) << path;
    }
    // The slash belongs to the prefix, so "/game" and "/games/x" fall outside it. Case counts, and
    // the prefix must stand at the start of the path.
    for (const char* path : {"/game", "/game-derived", "/games/x", "/api/game/x", "/GAME/x"}) {
        EXPECT_FALSE(is_game_path(path)) << path;
    }
}

// A call that waits on the server holds no lock the next request needs: the
// second request is answered while the first is still held by the server.
TEST_F(ForwardingTest, SlowCallDoesNotHoldUpOtherRequests) {
    GameFiles game;
    game.files["/game/slow.DAT"] = {"\"s\"", "slow"};
    game.files["/game/fast.DAT"] = {"\"f\"", "fast"};
    std::mutex gate_mutex;
    std::condition_variable gate;
    bool slow_arrived = false;
    bool release_slow = false;
    script([&](const Request& r) {
        // Only a request with a tag is held. The first, untagged one has to pass freely, as it
        // fills the cache on the test's own thread, with nobody there to open the gate.
        if (r.path == "/game/slow.DAT" && r.header("if-none-match")) {
            std::unique_lock<std::mutex> lock(gate_mutex);
            slow_arrived = true;
            gate.notify_all();
            // Bounded, so that a lock held across the call fails the test
            // instead of hanging it.
            gate.wait_for(lock, 20s, [&] { return release_slow; });
        }
        return game.answer(r);
    });
    sign_in_as("tok-1");
    forward("GET", "/game/slow.DAT");  // cached, so the slow call also looks up the cache

    // launch::async gives the call its own thread. The future is declared after the gate and the
    // files, so on an early exit its destructor waits for that thread while they still exist.
    auto slow = std::async(std::launch::async, [&] { return forward("GET", "/game/slow.DAT"); });
    {
        std::unique_lock<std::mutex> lock(gate_mutex);
        // Wait until the server really holds the slow request; otherwise the fast one might finish
        // before the slow one had started, and the test would show nothing.
        ASSERT_TRUE(gate.wait_for(lock, 20s, [&] { return slow_arrived; }));
    }
    HandlerResponse fast = forward("GET", "/game/fast.DAT");
    // Had the fast request waited for the slow one, the server's gate would
    // have run out and the slow answer would be in by now.
    EXPECT_EQ(slow.wait_for(0ms), std::future_status::timeout);
    {
        std::lock_guard<std::mutex> lock(gate_mutex);
        // Set under the lock, so the server's thread cannot miss the change between testing the
        // flag and going to sleep.
        release_slow = true;
    }
    gate.notify_all();
    EXPECT_EQ(fast.body, "fast");
    // With the gate open, little work is left, so a second is a generous limit.
    EXPECT_EQ(slow.wait_for(1s), std::future_status::ready);
    HandlerResponse slow_answer = slow.get();
    EXPECT_EQ(slow_answer.body, "slow");
    // The slow call was answered by 304 and served from the cache; the fast file was new and did
    // not count.
    EXPECT_EQ(handler_->game_revalidated.load(), 1u);
}

}  // namespace
}  // namespace mw
