// The loopback HTTP server: requests passed to the route as received or
// refused before it, answers as given, withheld answers, kept-alive
// connections with pipelined requests, routes side by side on a bounded set
// of workers that waiting connections never hold, a stop that does not wait
// for idle clients. The head deadline is shown through the sign-in, in
// sign_in_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/loopback.hpp"
#include "support/raw_http.hpp"

namespace mw::platform {
namespace {

using namespace std::chrono_literals;
using test::RawConnection;

std::unique_ptr<LoopbackServer> serve(LoopbackOptions options, LoopbackRoute route) {
    auto server = LoopbackServer::start(options, std::move(route));
    if (!server) ADD_FAILURE() << server.message();
    return server ? std::move(*server) : nullptr;
}

LoopbackOptions kept_alive() {
    LoopbackOptions options;
    options.read_bodies = true;
    options.max_requests_per_connection = 3;
    return options;
}

// Answers with the request as the route saw it.
std::optional<LoopbackAnswer> echo(const LoopbackRequest& r) {
    return LoopbackAnswer{200, {{"Content-Type", "text/plain"}}, r.method + " " + r.target + " " + r.body, {}};
}

// Sends `request` on a connection of its own and expects it refused with
// `status`, an empty body and the connection's end.
void expect_refused(std::uint16_t port, const std::string& request, int status, const char* what) {
    RawConnection connection(port);
    ASSERT_TRUE(connection.send(request)) << what;
    auto answer = connection.read_answer();
    ASSERT_TRUE(answer) << what;
    EXPECT_EQ(answer->status, status) << what;
    EXPECT_EQ(answer->header("connection"), "close") << what;
    EXPECT_EQ(answer->body, "") << what;
    EXPECT_TRUE(connection.read_until_closed().second) << what;
}

TEST(LoopbackServer, KeptAliveConnectionServesPipelinedRequestsInOrder) {
    auto server = serve(kept_alive(), echo);
    ASSERT_TRUE(server);
    RawConnection c(server->port());
    ASSERT_TRUE(c.connected());
    // Two requests in one write: the second must not be lost with the first's buffer.
    ASSERT_TRUE(c.send("GET /a?x=%41+b HTTP/1.1\r\nHost: t\r\n\r\n"
                       "POST /b HTTP/1.1\r\nHost: t\r\nContent-Length: 3\r\n\r\nxyz"));
    auto first = c.read_answer();
    auto second = c.read_answer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, "GET /a?x=%41+b ");
    EXPECT_EQ(second->body, "POST /b xyz");
    EXPECT_NE(first->header("connection"), "close");

    // The last request the connection may carry is answered with its close.
    ASSERT_TRUE(c.send("DELETE /c HTTP/1.1\r\nHost: t\r\n\r\n"));
    auto third = c.read_answer();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->body, "DELETE /c ");
    EXPECT_EQ(third->header("connection"), "close");
    EXPECT_TRUE(c.read_until_closed().second);
}

TEST(LoopbackServer, RequestsReachTheRouteAndAnswersLeaveAsGiven) {
    std::mutex mutex;
    std::vector<LoopbackRequest> seen;
    auto server = serve(kept_alive(), [&](const LoopbackRequest& r) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(r);
        // A part of a script, as a route that does its own ranges answers it.
        return std::optional<LoopbackAnswer>(LoopbackAnswer{
            206, {{"Content-Type", "text/javascript"}, {"Content-Range", "bytes 0-3/10"}}, "abcd", {}});
    });
    ASSERT_TRUE(server);
    struct Case {
        const char* what;
        std::string request;
        const char* method;
    };
    const Case cases[] = {
        {"a range and codings the library would apply itself",
         "GET /s.js HTTP/1.1\r\nHost: t\r\nRange: bytes=0-1\r\nAccept-Encoding: br, gzip\r\n\r\n", "GET"},
        {"a range the library cannot read", "GET /s.js HTTP/1.1\r\nHost: t\r\nRange: bytes=a-b\r\n\r\n", "GET"},
        {"a method the route may not take", "PATCH /s.js HTTP/1.1\r\nHost: t\r\n\r\n", "PATCH"},
        {"a target naming this server", "OPTIONS http://127.0.0.1:" + std::to_string(server->port()) + "/s.js HTTP/1.1\r\nHost: t\r\n\r\n", "OPTIONS"},
    };
    for (const auto& c : cases) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(c.request)) << c.what;
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 206) << c.what;
        EXPECT_EQ(answer->body, "abcd") << c.what;
        EXPECT_EQ(answer->header("content-length"), "4") << c.what;
        EXPECT_EQ(answer->header_count("content-range"), 1u) << c.what;
        EXPECT_EQ(answer->header("content-range"), "bytes 0-3/10") << c.what;
        EXPECT_FALSE(answer->header("content-encoding")) << c.what;
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(seen.empty()) << c.what;
        EXPECT_EQ(seen.back().method, c.method) << c.what;
        EXPECT_EQ(seen.back().target, "/s.js") << c.what;
    }
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seen.size(), 4u);
    const auto& headers = seen[0].headers;
    auto has = [&](const char* name, const char* value) {
        return std::find(headers.begin(), headers.end(), std::pair<std::string, std::string>{name, value}) != headers.end();
    };
    EXPECT_TRUE(has("Range", "bytes=0-1"));
    EXPECT_TRUE(has("Accept-Encoding", "br, gzip"));
    EXPECT_TRUE(has("Host", "t"));
    EXPECT_EQ(headers.size(), 3u) << "the library's own additions are not the client's headers";
}

TEST(LoopbackServer, WithheldAnswerClosesTheConnectionWithoutAByte) {
    auto server = serve(LoopbackOptions{}, [](const LoopbackRequest&) { return std::optional<LoopbackAnswer>(); });
    ASSERT_TRUE(server);
    RawConnection c(server->port());
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nHost: t\r\n\r\n"));
    const auto [bytes, closed] = c.read_until_closed();
    EXPECT_TRUE(closed);
    EXPECT_EQ(bytes, "");
}

TEST(LoopbackServer, OnDoneRunsOnceTheAnswerIsOutAndTheConnectionClosed) {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    auto server = serve(LoopbackOptions{}, [&](const LoopbackRequest&) {
        LoopbackAnswer answer{200, {{"Content-Type", "text/plain"}}, std::string(10'000, 'p'), {}};
        answer.on_done = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            done_cv.notify_all();
        };
        return std::optional<LoopbackAnswer>(std::move(answer));
    });
    ASSERT_TRUE(server);
    RawConnection c(server->port());
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nHost: t\r\n\r\n"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(done_cv.wait_for(lock, 30s, [&] { return done; }));
    }
    // Everything, and the end of the stream, is already here: no wait needed.
    auto answer = c.read_answer(false, 0ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body.size(), 10'000u);
    EXPECT_EQ(answer->header("connection"), "close");
    EXPECT_TRUE(c.read_until_closed(0ms).second);
}

TEST(LoopbackServer, RoutesRunSideBySideOnEveryWorker) {
    // Each request waits inside the route until all of them are there; a
    // server that let a request wait for another's worker would stall.
    constexpr int kWorkers = 6;
    std::mutex mutex;
    std::condition_variable all_in;
    int inside = 0;
    LoopbackOptions options;
    options.workers = kWorkers;
    auto server = serve(options, [&](const LoopbackRequest&) {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        all_in.notify_all();
        const bool met = all_in.wait_for(lock, 30s, [&] { return inside >= kWorkers; });
        return std::optional<LoopbackAnswer>(LoopbackAnswer{met ? 200 : 503, {}, "", {}});
    });
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < kWorkers; ++i) {
        connections.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(connections.back()->send("GET / HTTP/1.1\r\nHost: t\r\n\r\n"));
    }
    for (auto& c : connections) {
        auto answer = c->read_answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

// The route sees each field as the client wrote it: nothing decoded, nothing
// dropped, nothing merged.
TEST(LoopbackServer, HeaderFieldsAndBodiesReachTheRouteAsReceived) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    std::mutex mutex;
    std::optional<LoopbackRequest> seen;
    auto server = serve(kept_alive(), [&](LoopbackRequest r) {
        std::lock_guard<std::mutex> lock(mutex);
        seen = std::move(r);
        return std::optional<LoopbackAnswer>(LoopbackAnswer{200, {}, "ok", {}});
    });
    ASSERT_TRUE(server);
    struct Case {
        const char* what;
        std::string request;
        Fields headers;
        std::string body;
    };
    const Case cases[] = {
        {"an empty Origin", "POST /api/x HTTP/1.1\r\nHost: t\r\nOrigin:\r\nContent-Length: 0\r\n\r\n",
         {{"Host", "t"}, {"Origin", ""}, {"Content-Length", "0"}}, ""},
        {"an Origin of blanks", "GET /__desktop/x HTTP/1.1\r\nHost: t\r\nOrigin:   \t \r\n\r\n", {{"Host", "t"}, {"Origin", ""}}, ""},
        {"percent escapes in values", "GET /a HTTP/1.1\r\nHost: t\r\nOrigin: mwapp%3A%2F%2Flocalhost\r\nContent-Type: text%2Fplain\r\n\r\n",
         {{"Host", "t"}, {"Origin", "mwapp%3A%2F%2Flocalhost"}, {"Content-Type", "text%2Fplain"}}, ""},
        {"repeated fields, names as written, blanks around values only",
         "GET /a HTTP/1.1\r\nHost: t\r\nAccept: a/b\r\nX-MiXeD:  one  two \r\naccept: c/d\r\n\r\n",
         {{"Host", "t"}, {"Accept", "a/b"}, {"X-MiXeD", "one  two"}, {"accept", "c/d"}}, ""},
        {"bytes above 0x7F", "GET /a HTTP/1.1\r\nHost: t\r\nX-Name: caf\xC3\xA9\r\n\r\n",
         {{"Host", "t"}, {"X-Name", "caf\xC3\xA9"}}, ""},
        {"a body by its length", "PUT /a HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n\r\n" + std::string("ab\0cd", 5),
         {{"Host", "t"}, {"Content-Length", "5"}}, std::string("ab\0cd", 5)},
        {"a chunked body", "POST /a HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-Trailer: t\r\n\r\n",
         {{"Host", "t"}, {"Transfer-Encoding", "chunked"}}, "abc0123456789"},
    };
    for (const auto& c : cases) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(c.request)) << c.what;
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 200) << c.what;
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_TRUE(seen) << c.what;
        EXPECT_EQ(seen->headers, c.headers) << c.what;
        EXPECT_EQ(seen->body, c.body) << c.what;
        seen.reset();
    }
}

// A route's header that would break the answer's framing is never written:
// the answer becomes a 500 without it.
TEST(LoopbackServer, AnAnswerHeaderThatWouldSplitTheAnswerTurnsItIntoA500) {
    struct Case {
        const char* what;
        std::pair<std::string, std::string> header;
    };
    const Case cases[] = {
        {"a line break in a value", {"X-Note", "a\r\nSet-Cookie: s=1"}},
        {"a NUL in a value", {"X-Note", std::string("a\0b", 3)}},
        {"a blank in a name", {"X Note", "a"}},
    };
    for (const auto& c : cases) {
        auto server = serve(LoopbackOptions{}, [&](const LoopbackRequest&) {
            return std::optional<LoopbackAnswer>(LoopbackAnswer{200, {c.header}, "secret", {}});
        });
        ASSERT_TRUE(server) << c.what;
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send("GET / HTTP/1.1\r\nHost: t\r\n\r\n")) << c.what;
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 500) << c.what;
        EXPECT_EQ(answer->body, "") << c.what;
        EXPECT_FALSE(answer->header("set-cookie")) << c.what;
        EXPECT_FALSE(answer->header("x-note")) << c.what;
    }
}

// A client that waits to be told before it sends its body is told, and its
// body then reaches the route.
TEST(LoopbackServer, AClientThatExpectsToContinueIsToldTo) {
    auto server = serve(kept_alive(), echo);
    ASSERT_TRUE(server);
    RawConnection c(server->port());
    ASSERT_TRUE(c.send("PUT /up HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n"));
    auto go_on = c.read_answer();
    ASSERT_TRUE(go_on);
    EXPECT_EQ(go_on->status, 100);
    ASSERT_TRUE(c.send("data"));
    auto answer = c.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "PUT /up data");
}

// A request the server cannot read whole, or that is over a limit, never
// reaches the route: it is refused with its status and the connection ends.
TEST(LoopbackServer, RequestsItCannotReadAreRefusedBeforeTheRoute) {
    std::atomic<int> routed{0};
    LoopbackOptions options = kept_alive();
    options.max_target_bytes = 1024;
    options.max_header_line_bytes = 1024;
    options.max_head_bytes = 4096;
    options.max_body_bytes = 100;
    auto server = serve(options, [&](const LoopbackRequest&) {
        ++routed;
        return std::optional<LoopbackAnswer>(LoopbackAnswer{200, {}, "routed", {}});
    });
    ASSERT_TRUE(server);
    const std::string long_line = "X-Long: " + std::string(1100, 'a') + "\r\n";
    std::string many_lines;
    for (int i = 0; i < 60; ++i) many_lines += "X-Line-" + std::to_string(i) + ": " + std::string(80, 'b') + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"a header line over its limit before the Origin",
         "POST /api/x HTTP/1.1\r\nHost: t\r\n" + long_line + "Origin: http://evil.example\r\nContent-Length: 0\r\n\r\n", 431},
        {"headers over their limit together", "GET / HTTP/1.1\r\nHost: t\r\n" + many_lines + "\r\n", 431},
        {"a target over its limit", "GET /" + std::string(1100, 'u') + " HTTP/1.1\r\nHost: t\r\n\r\n", 414},
        {"a target over its limit, line unfinished", "GET /" + std::string(1200, 'u'), 414},
        {"a NUL in the request line", std::string("GET /a\0b HTTP/1.1\r\nHost: t\r\n\r\n", 32), 400},
        {"a NUL in a header value", std::string("GET / HTTP/1.1\r\nHost: t\r\nX-A: a\0b\r\n\r\n", 40), 400},
        {"a CR inside a header value", "GET / HTTP/1.1\r\nHost: t\r\nX-A: a\rb\r\n\r\n", 400},
        {"a header line without a colon", "GET / HTTP/1.1\r\nHost: t\r\nX-A a\r\n\r\n", 400},
        {"a blank before the colon", "GET / HTTP/1.1\r\nHost: t\r\nOrigin : mwapp://localhost\r\n\r\n", 400},
        {"a folded header line", "GET / HTTP/1.1\r\nHost: t\r\nX-A: a\r\n b\r\n\r\n", 400},
        {"a header line folded with a tab", "GET / HTTP/1.1\r\nHost: t\r\nX-A: a\r\n\tb\r\n\r\n", 400},
        {"a request line of two words", "GET /\r\n\r\n", 400},
        {"two blanks in the request line", "GET  / HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a version it does not speak", "GET / HTTP/2.0\r\n\r\n", 505},
        {"a version that is not one", "GET / HTTP/one\r\n\r\n", 400},
        {"a length that is not a number", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 1x\r\n\r\nab", 400},
        {"two different lengths", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"two equal lengths", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab", 400},
        {"a list of equal lengths", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 2, 2\r\n\r\nab", 400},
        {"a length and a chunked coding",
         "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"a coding other than chunked", "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"a body over its limit by its length", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 101\r\n\r\n", 413},
        {"a chunked body over its limit",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'c') + "\r\n40\r\n", 413},
        {"a chunk size that is not hex", "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", 400},
        {"a target over its limit within the request line's room",
         "GET /" + std::string(1030, 'u') + " HTTP/1.1\r\nHost: t\r\n\r\n", 414},
        {"an empty length", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length:\r\n\r\n", 400},
        {"a length of blanks", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length:  \r\n\r\nab", 400},
        {"a second coding field naming chunked after another coding",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"a second coding field after chunked",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n0\r\n\r\n", 400},
        {"a coding before chunked", "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501},
        {"chunked before another coding",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n", 400},
        {"an empty coding", "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding:\r\n\r\n", 501},
        {"an empty coding field, then chunked",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding:\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"chunked twice", "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", 400},
        {"a chunked body in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"a control byte in a header value", "GET / HTTP/1.1\r\nHost: t\r\nX-A: a\x01b\r\n\r\n", 400},
        {"a DEL in a header value", "GET / HTTP/1.1\r\nHost: t\r\nX-A: a\x7F\r\n\r\n", 400},
        {"an escape in a header value", "GET / HTTP/1.1\r\nHost: t\r\nX-A: \x1B[2J\r\n\r\n", 400},
        {"two empty lines before the request", "\r\n\r\nGET / HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"lines ended by LF alone", "GET /a HTTP/1.1\nHost: t\n\n", 400},
        {"a header line ended by LF alone", "GET /a HTTP/1.1\r\nHost: t\nX-A: a\r\n\r\n", 400},
        {"a CR alone ending a line", "GET /a HTTP/1.1\rHost: t\r\n\r\n", 400},
        {"HTTP/1.1 without a Host", "GET / HTTP/1.1\r\nX-A: a\r\n\r\n", 400},
        {"two Host fields", "GET / HTTP/1.1\r\nHost: t\r\nHost: u\r\n\r\n", 400},
        {"two Host fields in HTTP/1.0", "GET / HTTP/1.0\r\nHost: t\r\nHost: u\r\n\r\n", 400},
        {"a method HTTP does not define", "PROPFIND / HTTP/1.1\r\nHost: t\r\n\r\n", 501},
        {"a method in lower case", "get / HTTP/1.1\r\nHost: t\r\n\r\n", 501},
        {"a target that starts with an at sign", "GET @evil.example/__desktop/info HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a target of authority form", "GET evil.example:443 HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a target of a query alone", "GET ?x HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a relative target", "GET __desktop/info HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a target of asterisk form", "OPTIONS * HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a target with bytes above 0x7F", "GET /caf\xC3\xA9 HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"an absolute target naming another server", "GET http://evil.example/a HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"an absolute target naming this host without its port", "GET http://127.0.0.1/a HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"an absolute target naming another server on this port",
         "GET http://evil.example:" + std::to_string(server->port()) + "/a HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"an absolute target of another scheme",
         "GET https://127.0.0.1:" + std::to_string(server->port()) + "/a HTTP/1.1\r\nHost: t\r\n\r\n", 400},
    };
    for (const auto& c : cases) expect_refused(server->port(), c.request, c.status, c.what);
    // A target that is not even UTF-8 ends its connection without a byte.
    RawConnection garbled(server->port());
    ASSERT_TRUE(garbled.send("GET /a\xFF\xFE HTTP/1.1\r\nHost: t\r\n\r\n"));
    EXPECT_EQ(garbled.read_until_closed(), std::make_pair(std::string(), true));
    EXPECT_EQ(routed.load(), 0);
}

// A request may come in any number of pieces: each piece is sent only once
// the server has surely read the one before (a whole request on another
// connection is answered in between, and the loop reads every connection
// that has bytes before it answers), and the request is read as if whole.
TEST(LoopbackServer, RequestsThatComeInPiecesAreReadAsIfWhole) {
    auto server = serve(kept_alive(), echo);
    ASSERT_TRUE(server);
    const std::string whole =
        "POST /pieces HTTP/1.1\r\nHost: t\r\nX-A: 1\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3;e=1\r\nabc\r\n2\r\nde\r\n0\r\nX-T: t\r\n\r\n";
    // Where the request is cut: within the method, after the request line,
    // within a field, between a CR and its LF, before the empty line, within
    // a chunk line, within chunk data, before a chunk's CRLF, within the trailers.
    for (const std::string_view at : {"PO", "HTTP/1.1\r\n", "X-", "t\r", "chunked\r\n", "3;", "ab", "de", "X-T"}) {
        const std::size_t cut = whole.find(at) + at.size();
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(std::string_view(whole).substr(0, cut))) << at;
        RawConnection other(server->port());
        ASSERT_TRUE(other.send("GET /other HTTP/1.1\r\nHost: t\r\n\r\n")) << at;
        ASSERT_TRUE(other.read_answer()) << at;
        ASSERT_TRUE(connection.send(std::string_view(whole).substr(cut))) << at;
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << at;
        EXPECT_EQ(answer->status, 200) << at;
        EXPECT_EQ(answer->body, "POST /pieces abcde") << at;
    }
}

// The body's chunk framing and trailers are read as the standard writes
// them: anything else ends the connection with a 400, so what follows on the
// connection is never taken for another request, nor swallowed into this one.
TEST(LoopbackServer, ChunkFramingAndTrailersOtherThanTheStandardsAreRefused) {
    std::atomic<int> routed{0};
    auto server = serve(kept_alive(), [&](const LoopbackRequest&) {
        ++routed;
        return std::optional<LoopbackAnswer>(LoopbackAnswer{200, {}, "routed", {}});
    });
    ASSERT_TRUE(server);
    const std::string head = "POST /a HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string next = "GET /next HTTP/1.1\r\nHost: t\r\n\r\n";
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"a LF alone after the size", "5\nhello\r\n0\r\n\r\n"},
        {"a LF alone after the data", "5\r\nhello\n0\r\n\r\n"},
        {"a LF alone ending the trailers", "5\r\nhello\r\n0\r\n\n"},
        {"a LF alone after the last chunk", "0\n\r\n"},
        {"a CR alone in an extension", "5;a\rb\r\nhello\r\n0\r\n\r\n"},
        {"a NUL in an extension", std::string("5;a\0b\r\nhello\r\n0\r\n\r\n", 18)},
        {"a DEL in an extension", "5;a\x7F\r\nhello\r\n0\r\n\r\n"},
        {"a byte above 0x7F in an extension", "5;a\xFF\r\nhello\r\n0\r\n\r\n"},
        {"an extension of 20 KB", "5;a=" + std::string(20'000, 'x') + "\r\nhello\r\n0\r\n\r\n"},
        {"an extension of 60,000 bytes in one write", "5;" + std::string(60'000, 'x') + "\r\nhello\r\n0\r\n\r\n"},
        {"an extension over its limit on the last chunk", "0;" + std::string(300, 'x') + "\r\n\r\n"},
        {"a trailer without a colon", "0\r\nnot a field\r\n\r\n"},
        {"a folded trailer", "0\r\nX-T: a\r\n b\r\n\r\n"},
        {"a NUL in a trailer", std::string("0\r\nX-T: a\0b\r\n\r\n", 16)},
        {"a request line among the trailers", "0\r\nGET /smuggled HTTP/1.1\r\nHost: t\r\n\r\n"},
        {"a last chunk without its closing line, then a request", "5\r\nhello\r\n0\r\n" + next},
    };
    for (const auto& c : cases) expect_refused(server->port(), head + c.body + next, 400, c.what);
    // With nothing after it, a bare LF is refused at once, not waited past
    // for a line end that never comes.
    for (const char* body : {"5\nhello", "5\r\nhello\n", "5\r\nhello\r\n0\n", "5\r\nhello\r\n0\r\n\n"}) {
        expect_refused(server->port(), head + body, 400, body);
    }
    EXPECT_EQ(routed.load(), 0);

    // The same body with its framing whole is read, and the request after it too.
    RawConnection whole(server->port());
    ASSERT_TRUE(whole.send(head + "5;a=b;c=\"d e\"\r\nhello\r\n0\r\nX-T: t\r\n\r\n" + next));
    auto first = whole.read_answer();
    auto second = whole.read_answer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(routed.load(), 2);
}

// A coding field is read whatever the case of its name: a body framed by
// chunks is read as a body, never as the next request on the connection.
TEST(LoopbackServer, ACodingFieldInAnyCaseFramesTheBody) {
    auto server = serve(kept_alive(), echo);
    ASSERT_TRUE(server);
    for (const char* name : {"transfer-encoding", "TRANSFER-ENCODING", "Transfer-encoding"}) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(std::string("POST /a HTTP/1.1\r\nHost: t\r\n") + name +
                                    ": chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\nGET /next HTTP/1.1\r\nHost: t\r\n\r\n"));
        auto first = connection.read_answer();
        auto second = connection.read_answer();
        ASSERT_TRUE(first && second) << name;
        EXPECT_EQ(first->status, 200) << name;
        EXPECT_EQ(first->body, "POST /a hello") << name;
        EXPECT_EQ(second->status, 200) << name;
        EXPECT_EQ(second->body, "GET /next ") << name;
    }
}

// The route is given a target it can read as a path; the client's own end of
// a kept-alive connection is kept.
TEST(LoopbackServer, TargetsReachTheRouteAsPathsAndAClientsCloseIsKept) {
    LoopbackOptions options = kept_alive();
    options.own_hosts.push_back("app.localhost");
    auto server = serve(options, echo);
    ASSERT_TRUE(server);
    const std::string port = std::to_string(server->port());
    struct Case {
        const char* what;
        std::string request;
        std::string seen;
    };
    const Case cases[] = {
        {"a path and a query", "GET /a/b?c=%20d HTTP/1.1\r\nHost: t\r\n\r\n", "GET /a/b?c=%20d "},
        {"an absolute target naming this server", "GET http://127.0.0.1:" + port + "/a?b HTTP/1.1\r\nHost: t\r\n\r\n",
         "GET /a?b "},
        {"an absolute target naming another of its names, in capitals",
         "GET HTTP://APP.localhost:" + port + "/x HTTP/1.1\r\nHost: t\r\n\r\n", "GET /x "},
        {"one empty line before the request", "\r\nGET /after HTTP/1.1\r\nHost: t\r\n\r\n", "GET /after "},
        {"HTTP/1.0 without a Host", "GET /old HTTP/1.0\r\n\r\n", "GET /old "},
    };
    for (const auto& c : cases) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(c.request)) << c.what;
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 200) << c.what;
        EXPECT_EQ(answer->body, c.seen) << c.what;
    }

    for (const char* field : {"close", "keep-alive, Close"}) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(std::string("GET /a HTTP/1.1\r\nHost: t\r\nConnection: ") + field + "\r\n\r\n"));
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << field;
        EXPECT_EQ(answer->header("connection"), "close") << field;
        EXPECT_TRUE(connection.read_until_closed().second) << field;
    }
}

// Silent connections and heads that never end are read by the one loop and
// hold no worker: with a single worker and their deadline far beyond the
// test, a whole request is still answered, while every one of them waits on.
TEST(LoopbackServer, SilentAndUnfinishedConnectionsHoldNoWorker) {
    LoopbackOptions options = kept_alive();
    options.workers = 1;
    options.head_deadline = 24h;
    options.read_timeout = 24h;
    options.keep_alive_idle = 24h;
    auto server = serve(options, echo);
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int i = 0; i < 50; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(server->port()));
        waiting.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(waiting.back()->send("GET /slow HTTP/1.1\r\nHost: t\r\nX-Half: "));
        waiting.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(waiting.back()->send("POST /slow HTTP/1.1\r\nHost: t\r\nContent-Length: 10\r\n\r\nabc"));
    }
    RawConnection whole(server->port());
    ASSERT_TRUE(whole.send("GET /whole HTTP/1.1\r\nHost: t\r\n\r\n"));
    auto answer = whole.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "GET /whole ");
    for (auto& c : waiting) EXPECT_EQ(c->read_until_closed(0ms), std::make_pair(std::string(), false));
}

// A busy machine can keep the server's loop from running past a client's
// deadline while the client's request is already here. Here the loop is
// held on purpose, by an answer whose on_done waits, while hundreds of
// accepted connections (more than one wake of the loop takes in) and
// kept-alive ones send their requests; the deadlines pass meanwhile. Each
// request came in time, and each is answered.
TEST(LoopbackServer, RequestsThatCameWhileTheLoopWasHeldUpAreAnsweredPastTheirDeadlines) {
    constexpr int kFresh = 300;
    constexpr int kKept = 60;
    LoopbackOptions options = kept_alive();
    // Far longer than setting the connections up takes, even on a busy
    // machine (checked below).
    options.head_deadline = 1s;
    options.keep_alive_idle = 1s;
    std::mutex m;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    auto server = serve(options, [&](const LoopbackRequest& r) {
        auto answer = echo(r);
        if (r.target == "/hold") {
            answer->on_done = [&] {
                std::unique_lock<std::mutex> lock(m);
                holding = true;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            };
        }
        return answer;
    });
    ASSERT_TRUE(server);
    // Kept-alive connections, each answered once: idle, waiting for their next request.
    std::vector<std::unique_ptr<RawConnection>> kept;
    for (int i = 0; i < kKept; ++i) {
        kept.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(kept.back()->send("GET /first HTTP/1.1\r\nHost: t\r\n\r\n"));
    }
    // New connections that have sent nothing yet; the held answer's
    // connection comes after them, so by its answer they are all accepted.
    std::vector<std::unique_ptr<RawConnection>> fresh;
    for (int i = 0; i < kFresh; ++i) fresh.push_back(std::make_unique<RawConnection>(server->port()));
    for (auto& c : kept) ASSERT_TRUE(c->read_answer());
    RawConnection hold(server->port());
    ASSERT_TRUE(hold.send("GET /hold HTTP/1.1\r\nHost: t\r\n\r\n"));
    {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return holding; });
    }
    // None has been closed yet: their deadlines are still ahead.
    for (auto* group : {&fresh, &kept}) {
        for (auto& c : *group) ASSERT_EQ(c->read_until_closed(0ms), std::make_pair(std::string(), false)) << "setting up outlasted the deadlines";
    }
    for (auto& c : fresh) ASSERT_TRUE(c->send("GET /fresh HTTP/1.1\r\nHost: t\r\n\r\n"));
    for (auto& c : kept) ASSERT_TRUE(c->send("GET /again HTTP/1.1\r\nHost: t\r\n\r\n"));
    // Every deadline passes while the loop is still held: the server keeps
    // no clock the test could move, so this is real time going by.
    std::this_thread::sleep_for(std::max(options.head_deadline, options.keep_alive_idle) + 100ms);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    changed.notify_all();
    for (auto& c : fresh) {
        auto answer = c->read_answer();
        ASSERT_TRUE(answer) << "a request that came while the loop was held went unanswered";
        EXPECT_EQ(answer->body, "GET /fresh ");
    }
    for (auto& c : kept) {
        auto answer = c->read_answer();
        ASSERT_TRUE(answer) << "a kept-alive connection's request that came while the loop was held went unanswered";
        EXPECT_EQ(answer->body, "GET /again ");
    }
    // An idle connection whose client sent nothing still ends at its deadline.
    EXPECT_EQ(hold.read_answer()->body, "GET /hold ");
    EXPECT_EQ(hold.read_until_closed(), std::make_pair(std::string(), true));
}

TEST(LoopbackServer, StopEndsIdleAndUnfinishedConnectionsAtOnceAndFreesThePort) {
    LoopbackOptions options = kept_alive();
    // Far longer than the test may take: stop must not wait for any of it.
    options.read_timeout = 24h;
    options.keep_alive_idle = 24h;
    auto server = serve(options, echo);
    ASSERT_TRUE(server);
    const std::uint16_t port = server->port();
    RawConnection idle(port);
    ASSERT_TRUE(idle.send("GET /a HTTP/1.1\r\nHost: t\r\n\r\n"));
    ASSERT_TRUE(idle.read_answer());
    RawConnection unfinished(port);
    ASSERT_TRUE(unfinished.send("GET /b HTTP/1.1\r\nHost: t\r\nX-Half: "));
    RawConnection silent(port);

    server->stop();
    EXPECT_TRUE(idle.read_until_closed().second);
    EXPECT_EQ(unfinished.read_until_closed(), std::make_pair(std::string(), true));
    EXPECT_EQ(silent.read_until_closed(), std::make_pair(std::string(), true));
    EXPECT_FALSE(RawConnection(port).connected());
    server->stop();  // again: nothing
}

}  // namespace
}  // namespace mw::platform
