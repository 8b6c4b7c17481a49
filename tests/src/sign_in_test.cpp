// Sign-in through the browser, end to end: a fake game server on 127.0.0.1
// and a test "browser" (started by the opener, as the system browser would
// be) that opens the start page, follows its redirect to the loopback
// listener and reads the page it is answered with.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "auth.hpp"
#include "support/test_server.hpp"

namespace mw {
namespace {

using namespace std::chrono_literals;
using test::Request;
using test::Response;
using test::TestServer;

const bool agent_version_set = (init_agent("0.1.12"), true);

const SignInTimes kQuick{5s, 1s};

// base64url(SHA-256(text)) computed apart from the code under test.
std::string s256(const std::string& text) {
    unsigned char digest[32];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    unsigned char b64[64] = {0};
    const int n = EVP_EncodeBlock(b64, digest, 32);
    std::string out(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}

std::string query_param(const std::string& query, const std::string& name) {
    return query_value(query, name).value_or("");
}

// The game server's side: the start page redirects the browser to the
// loopback listener with `captured` as the query; the token endpoint checks
// the verifier against the challenge of the start page.
class FakeGameServer {
public:
    explicit FakeGameServer(std::string captured) : captured_(std::move(captured)), server_([this](const Request& r) {
        return answer(r);
    }) {}

    std::string url() const { return server_.url(); }
    std::vector<Request> requests() const { return server_.requests(); }
    std::vector<Request> token_requests() const {
        std::vector<Request> out;
        for (auto& r : server_.requests()) {
            if (r.path == "/auth/desktop/token") out.push_back(r);
        }
        return out;
    }

    std::string expected_code = "abc";
    int refuse_with = 0;     // answer the exchange with this status instead
    std::string reply_body;  // answer the exchange with this body instead

private:
    Response answer(const Request& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (r.path == "/auth/desktop/start") {
            challenge_ = query_param(r.query, "challenge");
            std::string target = "http://127.0.0.1:" + query_param(r.query, "port") + "/captured";
            if (!captured_.empty()) target += "?" + captured_;
            return Response::redirect(302, target);
        }
        if (r.path == "/auth/desktop/token" && r.method == "POST") {
            if (refuse_with) return Response::json(refuse_with, R"({"error":"no"})");
            if (!reply_body.empty()) return Response::json(200, reply_body);
            const auto body = nlohmann::json::parse(r.body, nullptr, false);
            if (body.is_discarded() || !body.contains("code") || !body.contains("verifier")) {
                return Response::json(400, "{}");
            }
            const std::string verifier = body["verifier"].get<std::string>();
            if (s256(verifier) != challenge_ || body["code"].get<std::string>() != expected_code) {
                return Response::json(400, R"({"error":"pkce"})");
            }
            return Response::json(200, R"({"token":"tok-1","expiresAt":4102444800000,"name":"Ann"})");
        }
        return Response::text(404, "no");
    }

    std::mutex mutex_;
    std::string captured_;
    std::string challenge_;
    TestServer server_;
};

// What the test browser saw.
struct BrowserLog {
    std::mutex mutex;
    std::string start_url;
    std::vector<ServerReply> loopback_answers;
    std::vector<std::string> failures;
};

std::uint16_t port_of(const std::string& start_url) {
    const std::string q = start_url.substr(start_url.find('?') + 1);
    return static_cast<std::uint16_t>(std::stoi(query_param(q, "port")));
}

// Raw bytes to the listener; gives what came back before it closed.
std::string raw_exchange(std::uint16_t port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "<connect failed>";
    }
    if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string got;
    char buffer[4096];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got;
}

bool port_accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// What a hostile local client achieved against the listener.
struct Flood {
    std::size_t sent = 0;      // bytes after the head
    bool cut_off = false;      // the listener closed (or reset) the connection
    std::string answer;        // what the listener wrote back
};

// Sends `head`, then `unit` again and again until the listener closes the
// connection or `limit` bytes have gone. With a `pace`, each unit waits that
// long for the close first (a slow trickle); without, units go as fast as the
// listener takes them (a flood), and a listener that stops taking them for
// ten seconds ends the flood.
Flood flood(std::uint16_t port, const std::string& head, const std::string& unit, std::chrono::milliseconds pace,
            std::size_t limit) {
    Flood out;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    pollfd connected{fd, POLLOUT, 0};
    if (::poll(&connected, 1, 10000) != 1) {
        ::close(fd);
        return out;
    }
    std::size_t head_sent = 0;
    while (out.sent < limit) {
        const bool paced = pace.count() > 0 && head_sent == head.size();
        pollfd p{fd, static_cast<short>(POLLIN | (paced ? 0 : POLLOUT)), 0};
        const int ready = ::poll(&p, 1, paced ? static_cast<int>(pace.count()) : 10000);
        if (ready < 0) break;
        if (ready == 0 && !paced) break;  // the listener neither reads nor closes
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                out.answer.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EAGAIN) continue;
            out.cut_off = true;
            break;
        }
        const std::string_view next = head_sent < head.size() ? std::string_view(head).substr(head_sent) : unit;
        const ssize_t n = ::send(fd, next.data(), next.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN) continue;
            out.cut_off = true;
            break;
        }
        if (head_sent < head.size()) {
            head_sent += static_cast<std::size_t>(n);
        } else {
            out.sent += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return out;
}

// Plays the system browser: `before` runs first against the listener's port
// (stray requests), then the start page is opened and its redirect followed.
class TestBrowser {
public:
    using Before = std::function<void(std::uint16_t port, BrowserLog& log)>;
    explicit TestBrowser(Before before = {}, bool follow = true) : before_(std::move(before)), follow_(follow) {}
    ~TestBrowser() {
        for (auto& t : threads_) t.join();
    }

    Opener opener() {
        return [this](const std::string& url) -> Status {
            {
                std::lock_guard<std::mutex> lock(log.mutex);
                log.start_url = url;
            }
            threads_.emplace_back([this, url] { run(url); });
            return ok();
        };
    }

    // Waits for the browser to finish.
    void join() {
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

    BrowserLog log;

private:
    void run(const std::string& url) {
        if (before_) before_(port_of(url), log);
        if (!follow_) return;
        auto start = call_server("GET", url, {}, std::nullopt, 10s);
        if (!start.ok() || !reply_header(*start, "location")) {
            std::lock_guard<std::mutex> lock(log.mutex);
            log.failures.push_back("start page: " + (start.ok() ? std::to_string(start->status) : start.message()));
            return;
        }
        auto page = call_server("GET", *reply_header(*start, "location"), {}, std::nullopt, 10s);
        std::lock_guard<std::mutex> lock(log.mutex);
        if (page.ok()) {
            log.loopback_answers.push_back(*page);
        } else {
            log.failures.push_back("loopback: " + page.message());
        }
    }

    Before before_;
    bool follow_;
    std::vector<std::thread> threads_;
};

void expect_page(const ServerReply& page, const std::string& body) {
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, body);
    // These five headers and no others (their order is the server library's).
    HeaderPairs want = {{"content-type", "text/html; charset=utf-8"},
                        {"content-length", std::to_string(body.size())},
                        {"cache-control", "no-store"},
                        {"referrer-policy", "no-referrer"},
                        {"connection", "close"}};
    HeaderPairs got = page.headers;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

TEST(SignIn, CodeIsTradedWithTheVerifierOfTheChallenge) {
    FakeGameServer game("code=abc&state=xyz");
    TestBrowser browser;
    auto token = sign_in(game.url(), browser.opener(), kQuick);
    browser.join();

    ASSERT_TRUE(token.ok()) << token.message();
    EXPECT_EQ(token->token, "tok-1");
    EXPECT_EQ(token->expires_at, 4102444800000u);
    EXPECT_EQ(token->name, "Ann");
    EXPECT_EQ(token->server, game.url());

    // The start URL: the base URL, the listener's port, the challenge, nothing more.
    const std::regex shape(R"(^http://127\.0\.0\.1:\d+/auth/desktop/start\?port=(\d+)&challenge=([A-Za-z0-9_-]{43})$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(browser.log.start_url, m, shape)) << browser.log.start_url;
    EXPECT_EQ(browser.log.start_url.rfind(game.url(), 0), 0u);

    ASSERT_EQ(browser.log.loopback_answers.size(), 1u);
    expect_page(browser.log.loopback_answers[0], SIGNED_IN_PAGE);

    const auto exchanges = game.token_requests();
    ASSERT_EQ(exchanges.size(), 1u);
    const Request& x = exchanges[0];
    EXPECT_EQ(x.header("Content-Type"), "application/json");
    EXPECT_EQ(x.header("X-MW-Desktop"), "0.1.12");
    const std::regex body(R"re(^\{"code":"abc","verifier":"([A-Za-z0-9_-]{43})"\}$)re");
    std::smatch bm;
    ASSERT_TRUE(std::regex_match(x.body, bm, body)) << x.body;
    EXPECT_EQ(s256(bm[1].str()), m[2].str());

    // The listener is gone once the call returns.
    EXPECT_FALSE(port_accepts(static_cast<std::uint16_t>(std::stoi(m[1].str()))));
}

TEST(SignIn, EveryCallUsesAFreshChallenge) {
    std::vector<std::string> challenges;
    for (int i = 0; i < 2; ++i) {
        FakeGameServer game("code=abc");
        TestBrowser browser;
        ASSERT_TRUE(sign_in(game.url(), browser.opener(), kQuick).ok());
        browser.join();
        challenges.push_back(browser.log.start_url.substr(browser.log.start_url.find("challenge=")));
    }
    EXPECT_NE(challenges[0], challenges[1]);
}

TEST(SignIn, CodesAreSentExactlyAsWritten) {
    struct Case {
        std::string captured;
        std::string code;
    };
    const Case cases[] = {
        {"code=a%2Fb+c&x=1", "a%2Fb+c"},
        {"code=", ""},
        {"code=first&code=second", "first"},
        {"state=1&code=q\"z", "q\"z"},
    };
    for (const auto& c : cases) {
        FakeGameServer game(c.captured);
        game.expected_code = c.code;
        TestBrowser browser;
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        ASSERT_TRUE(token.ok()) << c.captured << ": " << token.message();
        ASSERT_EQ(browser.log.loopback_answers.size(), 1u) << c.captured;
        expect_page(browser.log.loopback_answers[0], SIGNED_IN_PAGE);
        const auto body = nlohmann::json::parse(game.token_requests().at(0).body);
        EXPECT_EQ(body["code"], c.code) << c.captured;
    }
}

TEST(SignIn, BrowserComingBackWithoutACode) {
    struct Case {
        std::string captured;
        std::string page;
        std::string message;
    };
    const Case cases[] = {
        {"error=cancelled", NOT_FINISHED_PAGE, "Discord sign-in was cancelled."},
        {"error=access_denied", NOT_FINISHED_PAGE, "Discord sign-in did not complete."},
        {"error=", NOT_FINISHED_PAGE, "Discord sign-in did not complete."},
        {"", NOT_FINISHED_PAGE, "Discord sign-in did not complete."},
        {"state=1", NOT_FINISHED_PAGE, "Discord sign-in did not complete."},
        // The error wins over a code, though the browser was told it worked.
        {"code=abc&error=cancelled", SIGNED_IN_PAGE, "Discord sign-in was cancelled."},
    };
    for (const auto& c : cases) {
        FakeGameServer game(c.captured);
        TestBrowser browser;
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        ASSERT_FALSE(token.ok()) << c.captured;
        EXPECT_EQ(token.message(), c.message) << c.captured;
        ASSERT_EQ(browser.log.loopback_answers.size(), 1u) << c.captured;
        expect_page(browser.log.loopback_answers[0], c.page);
        EXPECT_TRUE(game.token_requests().empty()) << c.captured;
    }
}

TEST(SignIn, StrayRequestsGetNotFoundAndTheWaitGoesOn) {
    std::vector<ServerReply> strays;
    FakeGameServer game("code=abc");
    TestBrowser browser([&strays](std::uint16_t port, BrowserLog&) {
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        const std::pair<const char*, std::string> requests[] = {
            {"GET", base + "/favicon.ico"}, {"POST", base + "/captured?code=abc"}, {"DELETE", base + "/captured?code=abc"},
            {"GET", base + "/captured/"},   {"GET", base + "/Captured?code=abc"},
        };
        for (const auto& [method, url] : requests) {
            auto reply = call_server(method, url, {}, std::nullopt, 10s);
            if (reply.ok()) strays.push_back(*reply);
        }
    });
    auto token = sign_in(game.url(), browser.opener(), kQuick);
    browser.join();
    ASSERT_TRUE(token.ok()) << token.message();
    ASSERT_EQ(strays.size(), 5u);
    for (const auto& reply : strays) {
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body, "");
        EXPECT_EQ(reply_header(reply, "content-length"), "0");
        EXPECT_EQ(reply_header(reply, "content-type"), "text/html; charset=utf-8");
        EXPECT_EQ(reply_header(reply, "cache-control"), "no-store");
        EXPECT_EQ(reply_header(reply, "referrer-policy"), "no-referrer");
        EXPECT_EQ(reply_header(reply, "connection"), "close");
    }
    ASSERT_EQ(browser.log.loopback_answers.size(), 1u);
    expect_page(browser.log.loopback_answers[0], SIGNED_IN_PAGE);
}

TEST(SignIn, SilentAndGarbledConnectionsAreDroppedWithoutAnAnswer) {
    std::string silent, garbled;
    FakeGameServer game("code=abc");
    TestBrowser browser([&](std::uint16_t port, BrowserLog&) {
        silent = raw_exchange(port, "");  // sends nothing; dropped after the read time-out
        garbled = raw_exchange(port, "GET /captured?code=\xFF\xFE HTTP/1.1\r\n\r\n");
    });
    auto token = sign_in(game.url(), browser.opener(), kQuick);
    browser.join();
    ASSERT_TRUE(token.ok()) << token.message();
    EXPECT_EQ(silent, "");
    EXPECT_EQ(garbled, "");
    ASSERT_EQ(browser.log.loopback_answers.size(), 1u);
}

TEST(SignIn, HostileConnectionsAreCutOffAndTheBrowserIsStillServed) {
    const std::string line_start = "GET /captured?code=";
    const std::string header_lines = [] {
        std::string lines;
        while (lines.size() < 64 * 1024) lines += "X-Filler: " + std::string(90, 'b') + "\r\n";
        return lines;
    }();
    struct Case {
        const char* what;
        std::string head;
        std::string unit;
        std::chrono::milliseconds pace;
        std::size_t limit;
        std::string answer;  // the refusal, or nothing when the deadline ends it
    };
    const Case cases[] = {
        // Each byte comes well within any read time-out; only the one deadline
        // for the request's head ends it.
        {"a slow trickle", "GET /captured?code=trickle", "b", 20ms, 1000, ""},
        {"an endless request line", line_start, std::string(64 * 1024, 'a'), 0ms, 64u << 20,
         "HTTP/1.1 414 URI Too Long\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {"endless headers", "GET /captured?code=flood HTTP/1.1\r\n", header_lines, 0ms, 64u << 20,
         "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases) {
        Flood hostile;
        FakeGameServer game("code=abc");
        TestBrowser browser([&](std::uint16_t port, BrowserLog&) { hostile = flood(port, c.head, c.unit, c.pace, c.limit); });
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        EXPECT_TRUE(hostile.cut_off) << c.what << ": " << hostile.sent << " bytes taken";
        EXPECT_LT(hostile.sent, c.limit) << c.what;
        EXPECT_EQ(hostile.answer, c.answer) << c.what;
        if (!token.ok()) {
            ADD_FAILURE() << c.what << ": " << token.message();
            continue;
        }
        ASSERT_EQ(browser.log.loopback_answers.size(), 1u) << c.what;
        expect_page(browser.log.loopback_answers[0], SIGNED_IN_PAGE);
        ASSERT_EQ(game.token_requests().size(), 1u) << c.what;
        EXPECT_EQ(nlohmann::json::parse(game.token_requests()[0].body)["code"], "abc") << c.what;
    }
}

// Connections that wait: each sends `bytes` (nothing, or the start of a
// request that never ends) and then holds still.
std::vector<int> waiting_connections(std::uint16_t port, std::size_t count, const std::string& bytes) {
    std::vector<int> fds;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    for (std::size_t i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    return fds;
}

// How many of the connections the listener has answered or closed by now.
std::size_t ended_connections(const std::vector<int>& fds) {
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    ::poll(polls.data(), polls.size(), 0);
    return static_cast<std::size_t>(std::count_if(polls.begin(), polls.end(), [](const pollfd& p) { return p.revents != 0; }));
}

// A worker takes only a request that has come whole: connections that send
// nothing, or a head that never ends, hold none, and the browser is answered
// at once. Their deadline is set far beyond the test (and beyond the
// browser's patience), so an answer that arrives at all cannot have waited
// for any of them to end.
TEST(SignIn, TheBrowserIsAnsweredWhileTwoHundredSlowAndTwoHundredSilentConnectionsWait) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<int> slow, silent;
    std::size_t ended_before_browser = 0;
    std::optional<ServerReply> page;
    std::string failure;
    TestBrowser browser(
        [&](std::uint16_t port, BrowserLog& log) {
            slow = waiting_connections(port, 200, "GET /captured?code=slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
            silent = waiting_connections(port, 200, "");
            ended_before_browser = ended_connections(slow) + ended_connections(silent);
            auto start = call_server("GET", log.start_url, {}, std::nullopt, 60s);
            if (!start.ok() || !reply_header(*start, "location")) {
                failure = "start page: " + (start.ok() ? std::to_string(start->status) : start.message());
                return;
            }
            auto reply = call_server("GET", *reply_header(*start, "location"), {}, std::nullopt, 60s);
            if (reply.ok()) {
                page = *reply;
            } else {
                failure = reply.message();
            }
        },
        false);
    FakeGameServer game("code=abc");
    auto token = sign_in(game.url(), browser.opener(), SignInTimes{90s, 24h});
    browser.join();
    ASSERT_EQ(slow.size(), 200u);
    ASSERT_EQ(silent.size(), 200u);
    ASSERT_TRUE(page) << failure;
    expect_page(*page, SIGNED_IN_PAGE);
    EXPECT_EQ(ended_before_browser, 0u);
    ASSERT_TRUE(token.ok()) << token.message();
    // The listener is gone with the sign-in, and the waiting connections with it.
    EXPECT_EQ(ended_connections(slow) + ended_connections(silent), 400u);
    for (int fd : slow) ::close(fd);
    for (int fd : silent) ::close(fd);
}

// The listener ends a connection whose head has not come whole within the
// sign-in's own time for it, not a default of the server's: with that time
// far shorter than any default, a silent and an unfinished connection are
// both ended long before a default could end them.
TEST(SignIn, TheListenerEndsHeadsThatDoNotComeWithinTheSignInsOwnTime) {
    std::vector<int> waiting;
    std::size_t ended = 0;
    FakeGameServer game("code=abc");
    TestBrowser browser([&](std::uint16_t port, BrowserLog&) {
        waiting = waiting_connections(port, 1, "");
        for (int fd : waiting_connections(port, 1, "GET /captured?code=slow HTTP/1.1\r\nHost: 127.0.0.1\r\n")) {
            waiting.push_back(fd);
        }
        // Ended well within a second; a default of two seconds would not be.
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        while (ended < waiting.size() && std::chrono::steady_clock::now() < until) {
            std::vector<pollfd> polls;
            for (int fd : waiting) polls.push_back({fd, POLLIN, 0});
            ::poll(polls.data(), polls.size(), 50);
            ended = ended_connections(waiting);
        }
    });
    auto token = sign_in(game.url(), browser.opener(), SignInTimes{5s, 100ms});
    browser.join();
    ASSERT_TRUE(token.ok()) << token.message();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(ended, 2u);
    for (int fd : waiting) ::close(fd);
}

TEST(SignIn, NoBrowserTimesOutAndReleasesThePort) {
    TestBrowser browser({}, false);
    const SignInTimes times{400ms, 300ms};
    auto token = sign_in("http://127.0.0.1:9", browser.opener(), times);
    browser.join();
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.message(), "Sign-in timed out. Try again.");
    EXPECT_FALSE(port_accepts(port_of(browser.log.start_url)));
}

TEST(SignIn, OpenerFailureEndsAtOnceWithItsText) {
    std::string opened;
    const Opener failing = [&opened](const std::string& url) -> Status {
        opened = url;
        return error("Could not open the browser: no browser here");
    };
    auto token = sign_in("http://127.0.0.1:9", failing, kQuick);
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.message(), "Could not open the browser: no browser here");
    EXPECT_FALSE(port_accepts(port_of(opened)));
}

TEST(SignIn, OpenerThatThrowsStillEndsWithAMessage) {
    const Opener throwing = [](const std::string&) -> Status { throw std::runtime_error("boom"); };
    auto token = sign_in("http://127.0.0.1:9", throwing, kQuick);
    ASSERT_FALSE(token.ok());
    EXPECT_FALSE(token.message().empty());
}

TEST(SignIn, ExchangeFailures) {
    {
        FakeGameServer game("code=abc");
        game.refuse_with = 401;
        TestBrowser browser;
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        ASSERT_FALSE(token.ok());
        EXPECT_EQ(token.message(), "Sign-in refused by the server (401).");
        expect_page(browser.log.loopback_answers.at(0), SIGNED_IN_PAGE);
    }
    {
        FakeGameServer game("code=wrong");  // the server's own check fails: 400
        TestBrowser browser;
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        ASSERT_FALSE(token.ok());
        EXPECT_EQ(token.message(), "Sign-in refused by the server (400).");
    }
    for (const std::string body : {R"({"token":"t","name":"Ann"})", "not json", R"({"token":"t","expiresAt":1.5,"name":"A"})"}) {
        FakeGameServer game("code=abc");
        game.reply_body = body;
        TestBrowser browser;
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        ASSERT_FALSE(token.ok()) << body;
        EXPECT_EQ(token.message(), "The server's answer was not understood.") << body;
    }
}

// The token goes out as a header on every later call: one holding control
// bytes could never be sent (or would split the request), so it is refused.
TEST(SignIn, TokenWithControlBytesIsRefused) {
    // JSON escapes that the reader decodes to CR LF, LF, NUL, TAB, ESC and DEL.
    for (const std::string escaped : {R"(tok\r\nX-Evil: 1)", R"(tok\n)", R"(tok\u0000)", R"(\ttok)", R"(tok\u001b)",
                                      R"(tok\u007f)"}) {
        FakeGameServer game("code=abc");
        game.reply_body = R"({"token":")" + escaped + R"(","expiresAt":4102444800000,"name":"Ann"})";
        TestBrowser browser;
        auto token = sign_in(game.url(), browser.opener(), kQuick);
        browser.join();
        ASSERT_FALSE(token.ok()) << escaped;
        EXPECT_EQ(token.message(),
                  "Sign-in failed: the server sent a token with control characters, which cannot be used.")
            << escaped;
    }
    // Any other text is the server's own choice of token.
    FakeGameServer game("code=abc");
    game.reply_body = R"({"token":"t\u00f6k-~!= /+","expiresAt":4102444800000,"name":"Ann"})";
    TestBrowser browser;
    auto token = sign_in(game.url(), browser.opener(), kQuick);
    browser.join();
    ASSERT_TRUE(token.ok()) << token.message();
    EXPECT_EQ(token->token, "t\xc3\xb6k-~!= /+");
}

TEST(SignIn, UnreachableServerAtTheExchange) {
    // The browser goes straight to the listener; the game server is gone.
    TestBrowser browser(
        [](std::uint16_t port, BrowserLog& log) {
            auto page = call_server("GET", "http://127.0.0.1:" + std::to_string(port) + "/captured?code=abc", {},
                                    std::nullopt, 10s);
            std::lock_guard<std::mutex> lock(log.mutex);
            if (page.ok()) log.loopback_answers.push_back(*page);
        },
        false);
    std::string server;
    {
        TestServer gone([](const Request&) { return Response::text(200, ""); });
        server = gone.url();
    }
    auto token = sign_in(server, browser.opener(), kQuick);
    browser.join();
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.message().rfind("The game server is not reachable (", 0), 0u) << token.message();
    EXPECT_EQ(token.message().substr(token.message().size() - 2), ").");
    ASSERT_EQ(browser.log.loopback_answers.size(), 1u);
    expect_page(browser.log.loopback_answers[0], SIGNED_IN_PAGE);
}

}  // namespace
}  // namespace mw
