// mw-test-origin as the browser suites use it: the built program, started as
// the browser harness starts it, reached over raw connections.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "support/raw_http.hpp"
#include "support/test_server.hpp"

namespace {

using namespace std::chrono_literals;
using mw::test::RawConnection;

class TestOrigin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char folder[] = "/tmp/mw-origin-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        game_ = new mw::test::TestServer([](const mw::test::Request& r) {
            std::lock_guard<std::mutex> lock(forwarded_mutex_);
            forwarded_.push_back({r.method + " " + r.target, r.header("Content-Type").value_or("-"), r.body.size()});
            return mw::test::Response::json(200, "{}");
        });

        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        std::vector<std::string> env = {path,
                                        "HOME=" + folder_,
                                        "XDG_DATA_HOME=" + folder_,
                                        "MW_DESKTOP_UPDATES=0",
                                        "MW_DESKTOP_PREFETCH=0",
                                        "MW_DESKTOP_SERVER=" + game_->url(),
                                        "MW_DESKTOP_OPEN_FILE=" + folder_ + "/opened.txt",
                                        "MW_TEST_GL_RENDERER=llvmpipe (LLVM 15.0.6, 256 bits)"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char program[] = MW_TEST_ORIGIN;
        char* argv[] = {program, nullptr};
        const int spawned = posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ASSERT_EQ(spawned, 0) << "cannot start " << MW_TEST_ORIGIN;

        // Its one line on standard output says where it listens.
        std::string text;
        std::smatch m;
        const std::regex line("listening on http://127\\.0\\.0\\.1:(\\d+)\n");
        while (!std::regex_search(text, m, line)) {
            pollfd p{out[0], POLLIN, 0};
            char buffer[256];
            ssize_t n = 0;
            if (::poll(&p, 1, 30000) <= 0 || (n = ::read(out[0], buffer, sizeof buffer)) <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        ASSERT_FALSE(m.empty()) << "mw-test-origin did not say where it listens: " << text;
        port_ = static_cast<std::uint16_t>(std::stoi(m[1].str()));
    }

    static void TearDownTestSuite() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        delete game_;
        game_ = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    static std::uint16_t port_;
    static pid_t pid_;
    static std::string folder_;
    static mw::test::TestServer* game_;

    // What reached the game server: the request line's method and target,
    // its Content-Type, the length of its body.
    struct Forwarded {
        std::string request;
        std::string content_type;
        std::size_t body_bytes;
    };
    static std::vector<Forwarded> forwarded() {
        std::lock_guard<std::mutex> lock(forwarded_mutex_);
        return forwarded_;
    }

    // A field of the origin's /proc status ("Threads", "VmHWM", ...), as a number.
    static std::uint64_t status_field(const std::string& name) {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1));
        }
        ADD_FAILURE() << "no " << name << " in the origin's status";
        return 0;
    }

    static std::mutex forwarded_mutex_;
    static std::vector<Forwarded> forwarded_;
};

std::uint16_t TestOrigin::port_ = 0;
pid_t TestOrigin::pid_ = -1;
std::string TestOrigin::folder_;
mw::test::TestServer* TestOrigin::game_ = nullptr;
std::mutex TestOrigin::forwarded_mutex_;
std::vector<TestOrigin::Forwarded> TestOrigin::forwarded_;

TEST_F(TestOrigin, KeepsConnectionsAlive) {
    RawConnection c(port_);
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nHost: mwapp.localhost\r\n\r\n"));
    auto page = c.read_answer();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->header("connection"), "close");
    EXPECT_EQ(page->header("content-type").value_or("").rfind("text/html", 0), 0u);
    EXPECT_TRUE(page->header("content-security-policy"));

    // The same connection: HEAD (length, no body), then two requests sent together.
    ASSERT_TRUE(c.send("HEAD / HTTP/1.1\r\nHost: mwapp.localhost\r\n\r\n"));
    auto head = c.read_answer(true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->header("content-length"), std::to_string(page->body.size()));
    ASSERT_TRUE(c.send("GET /index.html HTTP/1.1\r\nHost: mwapp.localhost\r\n\r\n"
                       "POST /index.html HTTP/1.1\r\nHost: mwapp.localhost\r\nContent-Length: 2\r\n\r\n{}"));
    auto again = c.read_answer();
    auto refused = c.read_answer();
    ASSERT_TRUE(again && refused);
    EXPECT_EQ(again->body, page->body);
    EXPECT_EQ(refused->status, 405);  // the router's own answer to a page POST
}

TEST_F(TestOrigin, ReportsTheGlRendererItIsToldOf) {
    RawConnection c(port_);
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send("GET /__desktop/graphics HTTP/1.1\r\nHost: mwapp.localhost\r\n\r\n"));
    auto answer = c.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"j({"kind":"software","reason":"","renderer":"llvmpipe (LLVM 15.0.6, 256 bits)"})j");
}

TEST_F(TestOrigin, TakesAThousandConnectionsAtOnceWithoutWaitingOnItsBacklog) {
    constexpr std::size_t kConnections = 1000;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < kConnections + 100 && files.rlim_max >= kConnections + 100) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    struct Client {
        int fd = -1;
        bool sent = false;
        std::string got;
        bool done = false;
    };
    std::vector<Client> clients(kConnections);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    // Every connection at once, none closed until all are answered: the
    // origin holds a thousand kept-alive connections side by side.
    for (auto& c : clients) {
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(c.fd, 0) << "out of sockets";
        const int rc = ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ASSERT_TRUE(rc == 0 || errno == EINPROGRESS) << std::strerror(errno);
    }
    const std::string request = "GET /build.json HTTP/1.1\r\nHost: mwapp.localhost\r\n\r\n";
    std::size_t done = 0;
    while (done < kConnections) {
        std::vector<pollfd> waits;
        std::vector<Client*> whose;
        for (auto& c : clients) {
            if (c.done) continue;
            waits.push_back({c.fd, static_cast<short>(c.sent ? POLLIN : POLLOUT), 0});
            whose.push_back(&c);
        }
        // A minute without any progress means the burst is stuck.
        const int ready = ::poll(waits.data(), waits.size(), 60000);
        ASSERT_GT(ready, 0) << done << " of " << kConnections << " answered, then nothing";
        for (std::size_t i = 0; i < waits.size(); ++i) {
            if (waits[i].revents == 0) continue;
            Client& c = *whose[i];
            if (!c.sent) {
                ASSERT_EQ(::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
                c.sent = true;
                continue;
            }
            char buffer[16384];
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0) << "a connection closed before its answer";
            c.got.append(buffer, static_cast<std::size_t>(n));
            const auto end = c.got.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const std::regex length("\r\n[Cc]ontent-[Ll]ength: *(\\d+)\r\n");
            std::smatch m;
            const std::string head = c.got.substr(0, end + 2);
            ASSERT_TRUE(std::regex_search(head, m, length)) << head;
            if (c.got.size() >= end + 4 + std::stoul(m[1].str())) {
                EXPECT_EQ(c.got.rfind("HTTP/1.1 200 ", 0), 0u) << head;
                c.done = true;
                ++done;
            }
        }
    }
    // A connection that had to wait for room in the listen backlog shows it
    // as a retransmission (of its opening or of its request).
    std::uint64_t retransmissions = 0;
    for (auto& c : clients) {
        tcp_info info{};
        socklen_t len = sizeof info;
        ASSERT_EQ(getsockopt(c.fd, IPPROTO_TCP, TCP_INFO, &info, &len), 0);
        retransmissions += info.tcpi_total_retrans;
        ::close(c.fd);
    }
    EXPECT_EQ(retransmissions, 0u);
}

// Only the app's own page may act with the session, and only a sender the
// origin has read whole is proven: a header it cannot read refuses the
// request before the router, and every value reaches the router as sent.
TEST_F(TestOrigin, SendersAreJudgedByTheHeadersAsSent) {
    struct Case {
        const char* what;
        std::string headers;
        int status;
        bool forwarded;
    };
    const Case cases[] = {
        {"an empty Origin", "Origin:\r\n", 403, false},
        {"an Origin of blanks", "Origin:  \r\n", 403, false},
        {"the app's origin percent-encoded", "Origin: mwapp%3A%2F%2Flocalhost\r\n", 403, false},
        {"a header line over its limit before the Origin",
         "X-Filler: " + std::string(9000, 'f') + "\r\nOrigin: http://mwapp.localhost\r\n", 431, false},
        {"the app's own origin", "Origin: http://mwapp.localhost\r\n", 200, true},
    };
    // The origin asks the game server things of its own (the art index):
    // only this test's requests are counted.
    auto notes = [] {
        std::vector<Forwarded> out;
        for (auto& f : forwarded()) {
            if (f.request == "POST /api/notes") out.push_back(f);
        }
        return out;
    };
    for (const auto& c : cases) {
        const std::size_t before = notes().size();
        RawConnection connection(port_);
        ASSERT_TRUE(connection.send("POST /api/notes HTTP/1.1\r\nHost: mwapp.localhost\r\n" + c.headers +
                                    "Content-Type: text%2Fplain\r\nContent-Length: 2\r\n\r\nhi"))
            << c.what;
        auto answer = connection.read_answer();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        const auto after = notes();
        ASSERT_EQ(after.size(), before + (c.forwarded ? 1 : 0)) << c.what;
        if (c.forwarded) {
            EXPECT_EQ(after.back().content_type, "text%2Fplain") << c.what;
            EXPECT_EQ(after.back().body_bytes, 2u) << c.what;
        }
    }
}

// Slow clients are read by the one loop; they start no threads. A whole
// request on a new connection is answered while they wait, and the thread
// count is then read: a thread per connection would show a thousand.
TEST_F(TestOrigin, AThousandSlowConnectionsStartNoThreads) {
    constexpr std::size_t kConnections = 1000;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < kConnections + 100 && files.rlim_max >= kConnections + 100) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const std::uint64_t threads_before = status_field("Threads");
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (std::size_t i = 0; i < kConnections; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        slow.back()->send("GET /build.json HTTP/1.1\r\nHost: mwapp.localhost\r\nX-Slow: ");
    }
    // Accepted in order: once this one is answered, every slow one was taken.
    RawConnection whole(port_);
    ASSERT_TRUE(whole.send("GET /build.json HTTP/1.1\r\nHost: mwapp.localhost\r\n\r\n"));
    auto answer = whole.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const std::uint64_t threads = status_field("Threads");
    EXPECT_LE(threads, threads_before + 4) << "threads grew with the slow connections";
    EXPECT_LT(threads, 64u);
}

// An over-long request line is refused after its limit, not read whole.
TEST_F(TestOrigin, AnEndlessRequestLineIsRefusedAtItsLimit) {
    RawConnection c(port_);
    ASSERT_TRUE(c.send("GET /" + std::string(64 * 1024, 'a')));
    auto answer = c.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 414);
    EXPECT_TRUE(c.read_until_closed().second);
}

// A large body goes to the game server held once by the origin: read into
// one buffer and moved through every layer. Copies along the way would each
// add the whole body to the origin's peak memory.
TEST_F(TestOrigin, ABodyIsHeldOnceOnItsWayToTheGameServer) {
    constexpr std::size_t kBody = 100 * 1000 * 1000;
    const std::uint64_t resident_kib = status_field("VmRSS");
    std::string request = "PUT /api/upload HTTP/1.1\r\nHost: mwapp.localhost\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Length: " + std::to_string(kBody) + "\r\n\r\n";
    request.append(kBody, 'u');
    // Connected once the request is made: the origin wants a request's head
    // within two seconds of taking the connection, and filling a hundred
    // megabytes on a starved processor took longer.
    RawConnection c(port_);
    ASSERT_TRUE(c.send(request));
    request.clear();
    request.shrink_to_fit();
    auto answer = c.read_answer(false, std::chrono::seconds(120));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const auto got = forwarded();
    const auto upload = std::find_if(got.begin(), got.end(), [](const Forwarded& f) { return f.request == "PUT /api/upload"; });
    ASSERT_NE(upload, got.end());
    EXPECT_EQ(upload->body_bytes, kBody);
    const std::uint64_t peak_kib = status_field("VmHWM");
    EXPECT_LT((peak_kib - std::min(peak_kib, resident_kib)) * 1024, kBody * 3 / 2)
        << "the origin's peak memory grew by more than the body and a half";
}

}  // namespace
