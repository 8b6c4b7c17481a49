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

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/closed_port.hpp"
#include "support/raw_http.hpp"

namespace {

using namespace std::chrono_literals;
using mw::test::RawConnection;

class TestOrigin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char folder[] = "/tmp/mw-origin-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        game_ = new mw::test::ClosedPort();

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
    static mw::test::ClosedPort* game_;
};

std::uint16_t TestOrigin::port_ = 0;
pid_t TestOrigin::pid_ = -1;
std::string TestOrigin::folder_;
mw::test::ClosedPort* TestOrigin::game_ = nullptr;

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

}  // namespace
