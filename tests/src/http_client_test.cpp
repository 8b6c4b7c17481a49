/*
 * Checks call_server end to end against a TestServer on this machine, whose handler shapes the
 * answer and which records the requests that reach it. A test builds the server with its handler,
 * calls through get or call_server, then looks at the Result and, where the sent bytes matter, at
 * server.requests(). A finished exchange gives an ok Result whatever its status, while a broken
 * transport, framing or coding gives an error with a text. The tests share one agent, prepared
 * once before they run, so none may rely on a fresh client. The last two tests need no server and
 * check the header lookup and the texts shown to users.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "auth.hpp"
#include "support/closed_port.hpp"
#include "support/test_server.hpp"

namespace mw {
namespace {

using namespace std::chrono_literals;
using test::Request;
using test::Response;
using test::TestServer;

// The comma expression lets a call run as the initialiser of a namespace-scope variable, ahead of
// the tests. The version passed here is the one the header test expects in X-MW-Desktop and
// User-Agent, so change them together.
const bool agent_version_set = (init_agent("0.1.12"), true);

// Sends no body at all (nullopt), which differs from an empty one. The 10 s default keeps a stuck
// exchange from hanging the run.
Result<ServerReply> get(const std::string& url, const HeaderPairs& headers = {}, std::chrono::milliseconds t = 10s) {
    return call_server("GET", url, headers, std::nullopt, t);
}

// The position of the first header line with that name in the raw head.
std::size_t line_index(const Request& r, std::string_view name) {
    // Names are compared byte for byte, so a header sent in another letter case counts as missing
    // and gives npos.
    for (std::size_t i = 0; i < r.headers.size(); ++i) {
        if (r.headers[i].first == name) return i;
    }
    return std::string::npos;
}

TEST(CallServer, EveryStatusIsAReplyWithTheServersBody) {
    // ok() says that an answer arrived, not that the server agreed: 404 and 503 must come through
    // with status, body and headers just as 200 does.
    for (int status : {200, 201, 400, 401, 404, 418, 500, 503}) {
        TestServer server([status](const Request&) { return Response::text(status, "body " + std::to_string(status)); });
        auto reply = get(server.url() + "/api/x");
        ASSERT_TRUE(reply.ok()) << status << ": " << reply.message();
        EXPECT_EQ(reply->status, status);
        EXPECT_EQ(reply->body, "body " + std::to_string(status));
        EXPECT_EQ(reply_header(*reply, "content-type"), "text/plain");
    }
}

TEST(CallServer, NotModifiedAndHeadComeBackWithoutBody) {
    TestServer server([](const Request& r) {
        // The handler supplies text for both requests, yet the client must report an empty body,
        // because HTTP gives neither a 304 nor the answer to a HEAD any content.
        Response res = Response::text(r.path == "/cached" ? 304 : 200, "ignored for HEAD");
        res.headers.emplace_back("ETag", "\"v1\"");
        return res;
    });
    auto not_modified = get(server.url() + "/cached", {{"If-None-Match", "\"v1\""}});
    ASSERT_TRUE(not_modified.ok()) << not_modified.message();
    EXPECT_EQ(not_modified->status, 304);
    EXPECT_EQ(not_modified->body, "");

    auto head = call_server("HEAD", server.url() + "/file", {}, std::nullopt, 10s);
    ASSERT_TRUE(head.ok()) << head.message();
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(reply_header(*head, "etag"), "\"v1\"");
    // Index 1, since the conditional GET was recorded first.
    EXPECT_EQ(server.requests().at(1).method, "HEAD");
}

TEST(CallServer, RedirectIsHandedBackNotFollowed) {
    TestServer server([](const Request& r) {
        if (r.path == "/old") return Response::redirect(302, "/new?x=1");
        return Response::text(200, "followed");
    });
    auto reply = get(server.url() + "/old");
    ASSERT_TRUE(reply.ok()) << reply.message();
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(reply_header(*reply, "location"), "/new?x=1");
    // One request in all proves that /new was not fetched; the Location value comes back as sent,
    // still relative, for the caller to resolve.
    EXPECT_EQ(server.request_count(), 1u);
}

TEST(CallServer, BodyOfExactlyTheLimitIsReturnedWhole) {
    TestServer server([](const Request&) {
        Response res;
        // The limit is inclusive: a body of MAX_REPLY_BODY bytes passes, and one more byte fails
        // in the next test. The long time-out leaves room for the sheer amount of data.
        res.fill_size = MAX_REPLY_BODY;
        res.fill_byte = 'a';
        return res;
    });
    auto reply = call_server("GET", server.url() + "/big", {}, std::nullopt, 120s);
    ASSERT_TRUE(reply.ok()) << reply.message();
    ASSERT_EQ(reply->body.size(), MAX_REPLY_BODY);
    EXPECT_EQ(reply->body.front(), 'a');
    EXPECT_EQ(reply->body.back(), 'a');
}

TEST(CallServer, OneByteOverTheLimitIsResponseTooLarge) {
    // With a length announced, chunked, and ended only by the close.
    for (int framing = 0; framing < 3; ++framing) {
        // Framing 0 announces a length, 1 sends chunks, 2 sends neither and ends with the close.
        // Only the first tells the size in the head; for the other two the client has to count
        // bytes as they arrive.
        TestServer server([framing](const Request&) {
            Response res;
            res.fill_size = MAX_REPLY_BODY + 1;
            res.chunked = framing == 1;
            res.no_length = framing == 2;
            return res;
        });
        auto reply = call_server("GET", server.url() + "/big", {}, std::nullopt, 120s);
        ASSERT_FALSE(reply.ok()) << "framing " << framing;
        EXPECT_EQ(reply.message(), "response too large") << "framing " << framing;
    }
}

TEST(CallServer, SilentServerEndsTheCallAtItsOwnTimeOut) {
    TestServer server([](const Request& r) {
        Response res = Response::text(200, "late");
        // One path stalls before the head and the other between head and body, so the time-out has
        // to cover the whole exchange and not just the wait for the first bytes.
        if (r.path == "/head") res.delay_head = 20s;
        if (r.path == "/body") res.delay_body = 20s;
        return res;
    });
    for (const char* path : {"/head", "/body"}) {
        const auto start = std::chrono::steady_clock::now();
        auto reply = get(server.url() + path, {}, 700ms);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(reply.ok()) << path;
        EXPECT_FALSE(reply.message().empty());
        // The bound sits between the 700 ms time-out and the 20 s delay: a slow machine still
        // passes, but a call that waits for the server does not.
        EXPECT_LT(elapsed, 10s) << path << ": the call must end at its own time-out, not the server's pace";
    }
}

TEST(CallServer, TransportFailuresAreErrorsWithTheClientsText) {
    const test::ClosedPort closed;
    auto refused = get(closed.url() + "/x", {}, 5s);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.message().empty());

    // The bracket that opens the IPv6 address is not closed, so the URL cannot be parsed and the
    // call has to fail with a text instead of crashing.
    auto malformed = get("http://[::1", {}, 5s);
    ASSERT_FALSE(malformed.ok());
    EXPECT_FALSE(malformed.message().empty());

    // Only web addresses are fetched.
    auto file = get("file:///etc/hostname", {}, 5s);
    ASSERT_FALSE(file.ok());

    TestServer server([](const Request&) {
        Response res;
        res.hang_up = true;
        return res;
    });
    auto hung_up = get(server.url() + "/x", {}, 5s);
    ASSERT_FALSE(hung_up.ok());
    EXPECT_FALSE(hung_up.message().empty());
}

TEST(CallServer, FailedCallLeavesTheAgentUsable) {
    TestServer server([](const Request& r) {
        if (r.path == "/big") {
            Response res;
            res.fill_size = MAX_REPLY_BODY + 1;
            return res;
        }
        return Response::text(200, "fine");
    });
    // The refused answer may leave unread bytes on its connection. The next call to the same
    // server must not take them for its own reply, so it checks the body as well as the success.
    ASSERT_FALSE(call_server("GET", server.url() + "/big", {}, std::nullopt, 120s).ok());
    auto after = get(server.url() + "/small");
    ASSERT_TRUE(after.ok()) << after.message();
    EXPECT_EQ(after->body, "fine");
}

TEST(CallServer, IdentifyingHeaderComesFirstThenTheCallersInOrder) {
    TestServer server([](const Request&) { return Response::text(200, "ok"); });
    auto reply = get(server.url() + "/api/hall",
                     {{"Accept", "application/json"}, {"Authorization", "Bearer t0k"}, {"X-Extra", "1"}, {"X-Extra", "2"}});
    ASSERT_TRUE(reply.ok()) << reply.message();
    const Request r = server.requests().at(0);
    EXPECT_EQ(r.header("X-MW-Desktop"), "0.1.12");
    EXPECT_EQ(r.header("User-Agent"), "Menhirwarden-Desktop/0.1.12");
    EXPECT_TRUE(r.header("Host").has_value());
    const auto desktop = line_index(r, "X-MW-Desktop");
    const auto accept = line_index(r, "Accept");
    const auto auth = line_index(r, "Authorization");
    const auto extra = line_index(r, "X-Extra");
    // npos is the largest size_t, so a missing header passes as the right side of EXPECT_LT.
    // Desktop is therefore checked here; a missing Accept or Authorization fails as the left side
    // of the next comparison, and a missing X-Extra fails the count of 2 below.
    ASSERT_NE(desktop, std::string::npos);
    EXPECT_LT(desktop, accept);
    EXPECT_LT(accept, auth);
    EXPECT_LT(auth, extra);
    EXPECT_EQ(r.header_count("Accept"), 1u);
    EXPECT_EQ(r.header("Accept"), "application/json");
    ASSERT_EQ(r.header_count("X-Extra"), 2u);
    // A repeated name goes out as two neighbouring lines in the caller's order, neither merged
    // into one nor reduced to the last value.
    EXPECT_EQ(r.headers[extra + 1], (std::pair<std::string, std::string>("X-Extra", "2")));
    EXPECT_EQ(r.version, "HTTP/1.1");
}

TEST(CallServer, OnlyTheListedHeadersAreAddedByTheClient) {
    TestServer server([](const Request&) { return Response::text(200, "ok"); });
    // A large POST without a content type is where HTTP libraries tend to add lines of their own,
    // such as Expect: 100-continue or a default Content-Type. Either would fail the loop below.
    ASSERT_TRUE(call_server("POST", server.url() + "/x", {}, std::string(2 * 1024 * 1024, 'b'), 10s).ok());
    const Request r = server.requests().at(0);
    for (const auto& [name, value] : r.headers) {
        const bool listed = name == "Host" || name == "User-Agent" || name == "X-MW-Desktop" ||
                            name == "Content-Length" || name == "Accept-Encoding";
        EXPECT_TRUE(listed) << "unexpected header " << name << ": " << value;
    }
    EXPECT_EQ(r.body.size(), 2u * 1024 * 1024);
}

TEST(CallServer, AbsentBodySendsNoLengthAndEmptyBodySendsZero) {
    TestServer server([](const Request&) { return Response::text(200, "ok"); });
    // nullopt and an empty string are different requests: the first sends no Content-Length, the
    // second sends Content-Length: 0. Turning one into the other breaks the checks on requests[0]
    // and requests[1].
    ASSERT_TRUE(call_server("POST", server.url() + "/none", {}, std::nullopt, 10s).ok());
    ASSERT_TRUE(call_server("POST", server.url() + "/empty", {}, std::string(), 10s).ok());
    ASSERT_TRUE(call_server("PATCH", server.url() + "/some", {{"Content-Type", "application/json"}},
                            std::string("{\"a\":1}"), 10s).ok());
    ASSERT_TRUE(call_server("DELETE", server.url() + "/gone", {}, std::nullopt, 10s).ok());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_FALSE(requests[0].header("Content-Length").has_value());
    EXPECT_FALSE(requests[0].header("Transfer-Encoding").has_value());
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
    EXPECT_EQ(requests[2].method, "PATCH");
    EXPECT_EQ(requests[2].body, "{\"a\":1}");
    EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
    // The body {"a":1} is seven bytes long.
    EXPECT_EQ(requests[2].header("Content-Length"), "7");
    EXPECT_EQ(requests[3].method, "DELETE");
    EXPECT_FALSE(requests[3].header("Content-Length").has_value());
}

TEST(CallServer, GzipIsAskedForAndDecodedUnlessARangeIsAsked) {
    const std::string text = "the decoded body, repeated; " + std::string(100000, 'z');
    TestServer server([&text](const Request& r) {
        Response res = Response::text(200, text);
        res.gzip = true;
        if (r.header("Range")) res.status = 206;
        return res;
    });
    // The caller sets no coding here, so the client asks for gzip itself and hands back the
    // decoded text.
    auto plain = get(server.url() + "/game/file");
    ASSERT_TRUE(plain.ok()) << plain.message();
    EXPECT_EQ(plain->body, text);
    EXPECT_EQ(server.requests().at(0).header("Accept-Encoding"), "gzip");

    // Byte ranges count within the coded form of a file, so asking for gzip would change which
    // bytes a range means. The client leaves its Accept-Encoding out when the caller sends Range.
    auto ranged = get(server.url() + "/game/file", {{"Range", "bytes=0-"}});
    ASSERT_TRUE(ranged.ok()) << ranged.message();
    EXPECT_EQ(server.requests().at(1).header_count("Accept-Encoding"), 0u);
    EXPECT_EQ(ranged->body, text) << "a gzip answer is decoded whoever asked";

    // The caller's own Accept-Encoding replaces the client's; a count of 1 shows that the two are
    // not both sent.
    auto own = get(server.url() + "/game/file", {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(own.ok()) << own.message();
    EXPECT_EQ(server.requests().at(2).header_count("Accept-Encoding"), 1u);
    EXPECT_EQ(server.requests().at(2).header("Accept-Encoding"), "identity");
}

// An answer is whole only when its framing and its coding both end: one cut
// short either way is an error, never a short body.
TEST(CallServer, AnswersCutShortAreErrors) {
    const std::string text = "the whole file; " + std::string(100000, 'w');
    // Length of the gzip form, used to place the cuts. A gzip stream ends in an 8-byte trailer, so
    // coded - 3 delivers all of the file's data and loses just the end of the trailer, which must
    // still be an error.
    const std::size_t coded = test::gzip_stored(text).size();
    // Each shape alters a 200 answer already marked gzip. Setting truncate shortens the coded body
    // while the framing still ends properly, so only the decoder can notice; close_after breaks
    // the connection inside the framing. The case "gzip, to the close" shows that a plain close is
    // a valid end when the coding is complete.
    struct Case {
        const char* name;
        std::function<void(Response&)> shape;
        bool whole;
    } cases[] = {
        {"gzip, by length", [](Response&) {}, true},
        {"gzip, chunked", [](Response& r) { r.chunked = true; }, true},
        {"gzip, to the close", [](Response& r) { r.no_length = true; }, true},
        {"gzip cut, with a length that matches the cut", [&](Response& r) { r.truncate = coded / 2; }, false},
        {"gzip cut in its trailer, length matching", [&](Response& r) { r.truncate = coded - 3; }, false},
        {"gzip cut, chunks ended properly", [&](Response& r) { r.truncate = coded / 2, r.chunked = true; }, false},
        {"gzip cut, then closed", [&](Response& r) { r.truncate = coded / 2, r.no_length = true; }, false},
        {"gzip announced, no body at all", [](Response& r) { r.truncate = 0; }, false},
        {"closed mid-body, by length", [&](Response& r) { r.close_after = coded / 2; }, false},
        {"closed mid-body, chunked", [&](Response& r) { r.close_after = coded / 2, r.chunked = true; }, false},
        {"closed mid-body, not coded", [&](Response& r) { r.gzip = false, r.close_after = 1000; }, false},
    };
    for (const auto& c : cases) {
        TestServer server([&](const Request&) {
            Response res = Response::text(200, text);
            res.gzip = true;
            c.shape(res);
            return res;
        });
        auto reply = get(server.url() + "/game/file");
        if (c.whole) {
            ASSERT_TRUE(reply.ok()) << c.name << ": " << reply.message();
            EXPECT_EQ(reply->body, text) << c.name;
        } else {
            // The streamed message is evaluated only when the assertion fails, that is when reply
            // is ok, so reading reply->body here is sound.
            ASSERT_FALSE(reply.ok()) << c.name << ": a body of " << reply->body.size() << " bytes came back";
            EXPECT_FALSE(reply.message().empty()) << c.name;
        }
    }
}

TEST(CallServer, CodedAnswersThatCannotBeDecodedAreErrors) {
    // The coding header is written by hand and the body sent as given, so the two can disagree. A
    // finished gzip stream followed by more bytes is refused, and so is a list of codings, even
    // though gzip is one of them.
    struct Case {
        const char* name;
        std::string encoding;
        std::string body;
    } cases[] = {
        {"junk after the gzip stream", "gzip", test::gzip_stored("file") + "junk"},
        {"not gzip at all", "gzip", "plain text"},
        {"a coding this client does not know", "zstd", "whatever"},
        {"two codings", "gzip, br", test::gzip_stored("file")},
    };
    for (const auto& c : cases) {
        TestServer server([&](const Request&) {
            Response res = Response::text(200, c.body);
            res.headers.emplace_back("Content-Encoding", c.encoding);
            return res;
        });
        auto reply = get(server.url() + "/x");
        EXPECT_FALSE(reply.ok()) << c.name;
    }
    // Answers without a body carry their coding harmlessly.
    TestServer empty([](const Request& r) {
        // Gives 304 for /same and 204 for /none, the HEAD included. None of these has content, so
        // an announced gzip with zero bytes is fine here, while the same on a 200 with a missing
        // body is an error in the test above.
        Response res = Response::text(r.path == "/same" ? 304 : 204, "");
        res.headers.emplace_back("Content-Encoding", "gzip");
        return res;
    });
    for (const char* path : {"/same", "/none"}) {
        auto reply = get(empty.url() + path);
        ASSERT_TRUE(reply.ok()) << path << ": " << reply.message();
        EXPECT_EQ(reply->body, "") << path;
    }
    auto head = call_server("HEAD", empty.url() + "/none", {}, std::nullopt, 10s);
    EXPECT_TRUE(head.ok()) << head.message();
}

TEST(CallServer, ChunkedBodyIsJoined) {
    TestServer server([](const Request&) {
        Response res = Response::text(200, std::string(300000, 'c'));
        res.chunked = true;
        return res;
    });
    auto reply = get(server.url() + "/x");
    ASSERT_TRUE(reply.ok()) << reply.message();
    // The sizes and line ends that frame the chunks must not show up in the body.
    EXPECT_EQ(reply->body, std::string(300000, 'c'));
}

TEST(CallServer, ReplyHeadersAreLowerCasedTrimmedAndTakeTheFirstValue) {
    TestServer server([](const Request&) {
        Response res;
        res.headers = {
            {"ETag", "\"abc\""},
            {"Cache-Control", "no-cache"},
            {"Cache-Control", "max-age=60"},
            {"X-Padded", " \t padded value \t "},
            {"X-Utf8", "caf\xC3\xA9"},
            {"X-Later-Utf8", "plain"},
            {"X-Later-Utf8", "caf\xC3\xA9"},
            {"X-First-Utf8", "\xC3\xA9"},
            {"X-First-Utf8", "plain"},
            {"X-Control", std::string("a\x01z")},
        };
        res.body = "ok";
        return res;
    });
    auto reply = get(server.url() + "/x");
    ASSERT_TRUE(reply.ok()) << reply.message();

    EXPECT_EQ(reply_header(*reply, "etag"), "\"abc\"");
    // The lookup ignores the case of the name asked for, while the stored names are already
    // lower-case, as the loop below checks.
    EXPECT_EQ(reply_header(*reply, "ETag"), "\"abc\"");
    EXPECT_EQ(reply_header(*reply, "x-padded"), "padded value");
    // A value holding bytes outside ASCII, or a control character as in x-control, is reported as
    // absent.
    EXPECT_EQ(reply_header(*reply, "x-utf8"), std::nullopt);
    // The first line decides alone: its value is unusable, so the result is nullopt and does not
    // fall back to the readable "plain" on the second line.
    EXPECT_EQ(reply_header(*reply, "x-first-utf8"), std::nullopt);
    EXPECT_EQ(reply_header(*reply, "x-control"), std::nullopt);
    EXPECT_EQ(reply_header(*reply, "x-missing"), std::nullopt);

    std::vector<std::pair<std::string, std::string>> cache, later, etag;
    for (const auto& h : reply->headers) {
        if (h.first == "cache-control") cache.push_back(h);
        if (h.first == "x-later-utf8") later.push_back(h);
        if (h.first == "etag") etag.push_back(h);
        for (char c : h.first) EXPECT_FALSE(c >= 'A' && c <= 'Z') << h.first;
    }
    EXPECT_EQ(etag.size(), 1u);
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[0].second, "no-cache");
    // Repeated lines stay separate entries, but each carries the first line's value: the second
    // was sent as max-age=60 and reads no-cache. Code that walks the headers thus sees the same
    // value as reply_header.
    EXPECT_EQ(cache[1].second, "no-cache");
    ASSERT_EQ(later.size(), 2u);
    // Sent with non-ASCII bytes, yet reported as "plain" for the same reason: the first value
    // stands in for the later one.
    EXPECT_EQ(later[1].second, "plain");
    // The order of the lines is kept.
    ASSERT_GE(reply->headers.size(), 3u);
    EXPECT_EQ(reply->headers[0].first, "etag");
    EXPECT_EQ(reply->headers[1].first, "cache-control");
}

TEST(CallServer, HeadersThatCouldSplitTheRequestAreNeverSent) {
    TestServer server([](const Request&) { return Response::text(200, "ok"); });
    // One bad pair refuses the whole call, even after a good one, as in the last entry. The
    // explicit length 14 keeps the NUL inside the value; without it the string would end at
    // "Bearer abc" and be a valid header.
    const HeaderPairs bad[] = {
        {{"Authorization", "Bearer abc\r\nX-Injected: 1"}},
        {{"Authorization", "Bearer abc\ndef"}},
        {{"Authorization", std::string("Bearer abc\0def", 14)}},
        {{"Bad Name", "x"}},
        {{"", "x"}},
        {{"X-Ok", "fine"}, {"X-Bad:", "x"}},
    };
    for (const auto& headers : bad) {
        auto reply = get(server.url() + "/x", headers);
        EXPECT_FALSE(reply.ok()) << headers.back().first;
    }
    // The calls must fail before anything is sent, not merely be answered with an error.
    EXPECT_EQ(server.request_count(), 0u);

    // An empty value is legal and has to go out as a line of its own; dropping the header would be
    // wrong.
    auto empty_value = get(server.url() + "/x", {{"X-Empty", ""}});
    ASSERT_TRUE(empty_value.ok()) << empty_value.message();
    const Request r = server.requests().at(0);
    EXPECT_EQ(r.header_count("X-Empty"), 1u);
    EXPECT_EQ(r.header("X-Empty"), "");
}

TEST(CallServer, ProxyEnvironmentIsIgnored) {
    TestServer server([](const Request&) { return Response::text(200, "direct"); });
    const test::ClosedPort closed;
    const std::string proxy = closed.url();
    // The proxy address is a closed port, so a client that honoured one of these variables would
    // fail to connect. They are removed before the assertions, because a failed ASSERT leaves the
    // test at once and would pass them on to later tests.
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) setenv(name, proxy.c_str(), 1);
    auto reply = get(server.url() + "/x");
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    ASSERT_TRUE(reply.ok()) << reply.message();
    EXPECT_EQ(reply->body, "direct");
}

TEST(CallServer, ConnectionsAreReusedBetweenCalls) {
    TestServer server([](const Request&) { return Response::text(200, "ok"); });
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(get(server.url() + "/x").ok());
    EXPECT_EQ(server.request_count(), 4u);
    // The four calls run one after another, so a single kept connection is enough for all of them.
    EXPECT_EQ(server.connection_count(), 1u);
}

// The page asks the server many things at once; every connection of such a
// burst is kept, so the next burst opens none.
TEST(CallServer, ConnectionsOfABurstAreAllKept) {
    constexpr int kBurst = 8;
    // Declared before the server, and so destroyed after it, because its handler uses these
    // variables by reference.
    std::mutex mutex;
    std::condition_variable all_in;
    int arrived = 0;
    TestServer server([&](const Request&) {
        // Each answer waits until the whole burst is in, so the calls overlap.
        std::unique_lock<std::mutex> lock(mutex);
        // Arrivals 0 to 7 fall in round 0 and wait until 8 are in; arrivals 8 to 15 fall in round
        // 1 and wait for 16. The count is never reset, so a late waker from one round is not held
        // up by the next.
        const int round = arrived++ / kBurst;
        all_in.notify_all();
        // The wait is bounded so that a burst that never fills up ends in a failed test and not in
        // a hang; the callers' own 10 s time-out comes first.
        all_in.wait_for(lock, 20s, [&] { return arrived >= (round + 1) * kBurst; });
        return Response::text(200, "ok");
    });
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> callers;
        std::atomic<int> good{0};
        for (int i = 0; i < kBurst; ++i) {
            callers.emplace_back([&] {
                if (auto reply = get(server.url() + "/api/x"); reply.ok() && reply->status == 200) ++good;
            });
        }
        // Joining ends one burst before the next begins, which leaves all eight connections idle
        // and free for reuse.
        for (auto& t : callers) t.join();
        ASSERT_EQ(good.load(), kBurst) << "round " << round;
    }
    EXPECT_EQ(server.request_count(), 3u * kBurst);
    // Eight overlapping calls need eight connections, and 24 requests over three rounds must open
    // no more. A client that kept fewer idle ones would have to open new ones in the second round.
    EXPECT_EQ(server.connection_count(), std::size_t{kBurst});
}

TEST(CallServer, ManyThreadsCallAtOnce) {
    TestServer server([](const Request& r) {
        Response res = Response::text(200, r.path);
        // The delay makes the calls of different threads overlap.
        res.delay_head = 20ms;
        return res;
    });
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run. With it each
        // path is unique, such as /t3/4, and the server echoes it, so a reply handed to the wrong
        // thread is noticed.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i);
                auto reply = get(server.url() + path);
                if (reply.ok() && reply->status == 200 && reply->body == path) ++good;
            }
        });
    }
    for (auto& t : threads) t.join();
    // Eight threads with five calls each make 40.
    EXPECT_EQ(good.load(), 40);
}

TEST(ReplyHeader, MatchesNamesIgnoringAsciiCaseOnly) {
    ServerReply reply;
    reply.headers = {{"content-type", "text/html"}, {"x-a", "1"}, {"x-a", "1"}};
    EXPECT_EQ(reply_header(reply, "Content-Type"), "text/html");
    EXPECT_EQ(reply_header(reply, "CONTENT-TYPE"), "text/html");
    // A name that is merely the beginning of a stored one must not match.
    EXPECT_EQ(reply_header(reply, "content-typ"), std::nullopt);
    EXPECT_EQ(reply_header(reply, "X-A"), "1");
}

TEST(UserTexts, NotReachableAndNotUnderstood) {
    // The exact wording counts: the given text stands in parentheses before the full stop, so it
    // should not bring a full stop of its own.
    EXPECT_EQ(not_reachable_text("Could not connect"), "The game server is not reachable (Could not connect).");
    EXPECT_EQ(not_understood_text(), "The server's answer was not understood.");
}

}  // namespace
}  // namespace mw
