// The loopback HTTP server: what it adds to the HTTP library underneath
// (requests and answers passed through unchanged, withheld answers, kept-alive
// connections with pipelined requests, a worker for every connection, a stop
// that does not wait for idle clients). Deadlines and caps are shown through
// the sign-in, in sign_in_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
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
         "GET /s.js HTTP/1.1\r\nRange: bytes=0-1\r\nAccept-Encoding: br, gzip\r\n\r\n", "GET"},
        {"a range the library cannot read", "GET /s.js HTTP/1.1\r\nRange: bytes=a-b\r\n\r\n", "GET"},
        {"a method in lower case", "get /s.js HTTP/1.1\r\n\r\n", "get"},
        {"a method the library does not know", "PROPFIND /s.js HTTP/1.1\r\n\r\n", "PROPFIND"},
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
    EXPECT_EQ(headers.size(), 2u) << "the library's own additions are not the client's headers";
}

TEST(LoopbackServer, WithheldAnswerClosesTheConnectionWithoutAByte) {
    auto server = serve(LoopbackOptions{}, [](const LoopbackRequest&) { return std::optional<LoopbackAnswer>(); });
    ASSERT_TRUE(server);
    RawConnection c(server->port());
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\n\r\n"));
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
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\n\r\n"));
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

TEST(LoopbackServer, EveryConnectionIsServedAtOnce) {
    // Each request waits inside the route until all of them are there; a
    // server that let a connection wait for another's worker would stall.
    constexpr int kConnections = 40;
    std::mutex mutex;
    std::condition_variable all_in;
    int inside = 0;
    LoopbackOptions options;
    options.workers = 0;
    auto server = serve(options, [&](const LoopbackRequest&) {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        all_in.notify_all();
        const bool met = all_in.wait_for(lock, 30s, [&] { return inside >= kConnections; });
        return std::optional<LoopbackAnswer>(LoopbackAnswer{met ? 200 : 503, {}, "", {}});
    });
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(connections.back()->send("GET / HTTP/1.1\r\n\r\n"));
    }
    for (auto& c : connections) {
        auto answer = c->read_answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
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
    ASSERT_TRUE(idle.send("GET /a HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(idle.read_answer());
    RawConnection unfinished(port);
    ASSERT_TRUE(unfinished.send("GET /b HTTP/1.1\r\nX-Half: "));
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
