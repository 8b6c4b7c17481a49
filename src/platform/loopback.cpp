#include "loopback.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "thread.hpp"

namespace mw::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Idle workers kept for the next connections when every connection gets one.
constexpr std::size_t KEEP_IDLE_WORKERS = 8;

// The bytes of one connection, read through a buffer of its own (so bytes of
// a pipelined request are kept from one request to the next), with its
// overall deadline and its cap. Every wait is bounded by both the read
// time-out and what is left until the deadline.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, const LoopbackOptions& options)
        : fd_(fd),
          read_timeout_(options.read_timeout),
          max_bytes_(options.max_request_bytes),
          deadline_(options.connection_deadline.count() > 0 ? Clock::now() + options.connection_deadline
                                                              : Clock::time_point::max()) {}

    bool is_readable() const override { return pos_ < len_ || wait(POLLIN, read_timeout_); }
    bool is_writable() const override { return !muted_ && wait(POLLOUT, read_timeout_); }

    ssize_t read(char* ptr, size_t size) override {
        if (muted_ || failed_) return -1;
        if (pos_ == len_ && !fill()) return ended_ ? 0 : -1;
        const std::size_t n = std::min(size, len_ - pos_);
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (muted_ || !wait(POLLOUT, read_timeout_)) return -1;
        while (true) {
            const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno != EINTR) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(false, ip, port); }
    int socket() const override { return fd_; }

    // Waits for the first byte of the next request.
    bool wait_for_request(std::chrono::milliseconds limit) const {
        return pos_ < len_ || (!failed_ && wait(POLLIN, limit));
    }
    // From now on nothing is written (and nothing more read).
    void mute() { muted_ = true; }
    // The connection can no longer give a whole request: a time-out, the
    // deadline, the cap, a socket error or the client's end of stream.
    bool failed() const { return failed_; }

private:
    bool wait(short events, std::chrono::milliseconds limit) const {
        const auto now = Clock::now();
        const auto end = deadline_ - now < limit ? deadline_ : now + limit;
        while (true) {
            const auto left = end - Clock::now();
            if (left <= Clock::duration::zero()) return false;
            // Rounded up, so that a wait never ends just short of its end and spins.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            pollfd p{fd_, events, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(ms, 1 << 30)));
            if (n > 0) return true;  // ready, or hung up / in error: the next call says which
            if (n < 0 && errno != EINTR) return false;
        }
    }

    bool fill() {
        if (max_bytes_ != 0 && total_ >= max_bytes_) return fail();
        while (true) {
            if (!wait(POLLIN, read_timeout_)) return fail();
            std::size_t want = sizeof buffer_;
            if (max_bytes_ != 0) want = std::min(want, max_bytes_ - total_);
            const ssize_t n = ::recv(fd_, buffer_, want, 0);
            if (n > 0) {
                pos_ = 0;
                len_ = static_cast<std::size_t>(n);
                total_ += len_;
                return true;
            }
            if (n == 0) {
                ended_ = true;
                return fail();
            }
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return fail();
        }
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    void address_of(bool peer, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int rc = peer ? ::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len)
                            : ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        if (rc != 0 || addr.ss_family != AF_INET) return;
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        char text[INET_ADDRSTRLEN] = {0};
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(in->sin_port);
    }

    int fd_;
    std::chrono::milliseconds read_timeout_;
    std::size_t max_bytes_;
    Clock::time_point deadline_;
    char buffer_[4096];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::size_t total_ = 0;
    bool failed_ = false;
    bool ended_ = false;
    bool muted_ = false;
};

// What the library's callbacks need to know of the connection whose request
// they handle; they run on that connection's worker thread.
struct Connection {
    ConnectionStream* stream = nullptr;
    bool routed = false;      // the route has had this request
    bool error_path = false;  // the library could not parse it; the connection ends after the answer
    bool closing = false;     // the library answers this request with "Connection: close"
    std::function<void()> on_done;
};
thread_local Connection* current_connection = nullptr;

// Every connection gets a worker at once: a worker from the pool, or a new
// thread when all are busy. Used when no fixed number of workers is asked for.
class GrowingQueue final : public httplib::TaskQueue {
public:
    explicit GrowingQueue(std::size_t stack) : pool_({"", stack, true}, KEEP_IDLE_WORKERS) {}
    void enqueue(std::function<void()> fn) override {
        // Without a thread to serve it, the connection is served on the
        // accepting thread rather than left unanswered.
        if (!pool_.run(fn)) fn();
    }
    void shutdown() override {}  // the pool waits for its workers when it goes

private:
    WorkerPool pool_;
};

// The headers the library adds to every request it parses; not the client's.
bool added_by_library(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

void finish_connection(int fd) {
    // The end of stream first, then what the client already sent is thrown
    // away, so that closing does not turn into a reset that could cost the
    // client our answer; only so much, so that a client that keeps sending
    // cannot hold the worker here.
    ::shutdown(fd, SHUT_WR);
    char buffer[8192];
    for (int i = 0; i < 32 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++i) {
    }
}

class HttpServer final : public httplib::Server {
public:
    HttpServer(LoopbackOptions options, LoopbackRoute route) : options_(options), route_(std::move(route)) {
        // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT,
        // with which another program of the same user could bind the same
        // port and take some of the connections.
        set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        set_read_timeout(options_.read_timeout);
        set_write_timeout(options_.read_timeout);
        set_keep_alive_max_count(std::max<std::size_t>(1, options_.max_requests_per_connection));
        set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>((options_.keep_alive_idle.count() + 999) / 1000)));
        if (options_.max_request_bytes != 0) set_payload_max_length(options_.max_request_bytes);
        new_task_queue = [this]() -> httplib::TaskQueue* {
            if (options_.workers != 0) return new httplib::ThreadPool(options_.workers);
            return new GrowingQueue(options_.worker_stack);
        };

        const Handler serve = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
        if (options_.read_bodies) {
            Get(".*", serve);
            Post(".*", serve);
            Put(".*", serve);
            Delete(".*", serve);
            Options(".*", serve);
            Patch(".*", serve);
        } else {
            set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
                answer(req, res);
                return HandlerResponse::Handled;
            });
        }
        // Requests the library refuses (a method it does not know, a bad
        // line, a byte range it cannot read) still go to the route, as far as
        // they were read; our own answers pass unchanged.
        set_error_handler(HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
            Connection* connection = current_connection;
            if (connection == nullptr || connection->routed) return HandlerResponse::Unhandled;
            connection->error_path = true;
            if (connection->stream->failed()) {
                connection->routed = true;
                connection->stream->mute();
                return HandlerResponse::Unhandled;
            }
            // The library may have begun to read a Range header; the answer
            // is the route's, whole.
            const_cast<httplib::Request&>(req).ranges.clear();
            res = httplib::Response();
            res.version = "HTTP/1.1";
            answer(req, res);
            if (!connection->closing && req.get_header_value("Connection") != "close") {
                res.set_header("Connection", "close");
            }
            return HandlerResponse::Handled;
        }));
    }

    // Raises the backlog that the library set at bind time.
    void set_backlog(int backlog) {
        const socket_t sock = svr_sock_;
        if (sock != INVALID_SOCKET) ::listen(sock, backlog);
    }

    // Ends every connection in progress; later ones are closed at once.
    void end_connections() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }

    // Takes the listening socket away from the accept loop and wakes it; the
    // caller closes the socket once the loop has ended.
    socket_t take_listener() {
        const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
        if (sock != INVALID_SOCKET) ::shutdown(sock, SHUT_RDWR);
        return sock;
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                ::close(sock);
                return false;
            }
            open_.insert(sock);
        }
        // The library's accept does not ask for close-on-exec.
        ::fcntl(sock, F_SETFD, FD_CLOEXEC);

        ConnectionStream stream(sock, options_);
        Connection connection;
        connection.stream = &stream;
        current_connection = &connection;
        const std::size_t most = options_.read_bodies ? std::max<std::size_t>(1, options_.max_requests_per_connection) : 1;
        std::function<void()> after_close;
        for (std::size_t served = 0; served < most; ++served) {
            if (!stream.wait_for_request(served == 0 ? options_.read_timeout : options_.keep_alive_idle)) break;
            connection.routed = false;
            connection.error_path = false;
            bool closed = false;
            const bool last = served + 1 == most;
            connection.closing = last;
            const bool written = process_request(stream, last, closed, [](httplib::Request& req) {
                // Byte ranges are the route's to answer.
                req.ranges.clear();
            });
            const bool more = written && !last && !closed && !connection.error_path && !stream.failed();
            if (connection.on_done) {
                if (more) {
                    connection.on_done();
                } else {
                    after_close = std::move(connection.on_done);
                }
                connection.on_done = nullptr;
            }
            if (!more) break;
        }
        current_connection = nullptr;

        finish_connection(sock);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.erase(sock);
            ::close(sock);
        }
        if (after_close) after_close();
        return true;
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        Connection& connection = *current_connection;
        connection.routed = true;
        LoopbackRequest request;
        request.method = req.method;
        request.target = req.target;
        for (const auto& [name, value] : req.headers) {
            if (!added_by_library(name)) request.headers.emplace_back(name, value);
        }
        request.body = req.body;

        std::optional<LoopbackAnswer> given;
        try {
            given = route_(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[mw-desktop] loopback: request failed: %s\n", e.what());
            given = LoopbackAnswer{500, {}, {}, {}};
        }
        if (!given) {
            connection.stream->mute();
            res.status = 500;
            return;
        }
        res.status = given->status;
        for (const auto& [name, value] : given->headers) res.set_header(name, value);
        if (!given->body.empty()) {
            // Given as a provider of known length, the body is sent as it is:
            // the library neither compresses it nor cuts ranges from it.
            auto body = std::make_shared<std::string>(std::move(given->body));
            res.content_length_ = body->size();
            res.content_provider_ = [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(body->data() + offset, length);
            };
        }
        connection.on_done = std::move(given->on_done);
    }

    LoopbackOptions options_;
    LoopbackRoute route_;
    std::mutex mutex_;
    std::set<int> open_;
    bool stopping_ = false;
};

}  // namespace

struct LoopbackServer::Impl {
    Impl(LoopbackOptions options, LoopbackRoute route) : server(options, std::move(route)) {}
    HttpServer server;
    std::thread thread;
    std::uint16_t port = 0;
    bool stopped = false;
};

LoopbackServer::LoopbackServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LoopbackServer::~LoopbackServer() { stop(); }

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(LoopbackOptions options, LoopbackRoute route) {
    auto impl = std::make_unique<Impl>(options, std::move(route));
    errno = 0;
    int port = -1;
    if (options.port == 0) {
        port = impl->server.bind_to_any_port("127.0.0.1", AI_NUMERICHOST);
    } else if (impl->server.bind_to_port("127.0.0.1", options.port, AI_NUMERICHOST)) {
        port = options.port;
    }
    if (port <= 0) {
        const int code = errno;
        return error(code != 0 ? std::system_category().message(code) : "cannot listen on 127.0.0.1");
    }
    impl->server.set_backlog(options.backlog);
    impl->port = static_cast<std::uint16_t>(port);
    HttpServer* server = &impl->server;
    impl->thread = std::thread([server] { server->listen_after_bind(); });
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(impl)));
}

std::uint16_t LoopbackServer::port() const { return impl_->port; }

void LoopbackServer::stop() {
    if (!impl_ || impl_->stopped) return;
    impl_->stopped = true;
    impl_->server.end_connections();
    const socket_t listener = impl_->server.take_listener();
    // The accept loop ends, then waits for the connections' workers.
    if (impl_->thread.joinable()) impl_->thread.join();
    if (listener != INVALID_SOCKET) ::close(listener);
}

}  // namespace mw::platform
