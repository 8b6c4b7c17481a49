#include "loopback.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <unistd.h>

namespace mw::platform {

namespace {

Error system_error_text(int code) { return Error{std::system_category().message(code)}; }

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

LoopbackConnection& LoopbackConnection::operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
        close_fd(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

LoopbackConnection::~LoopbackConnection() { close_fd(fd_); }

Status LoopbackConnection::set_blocking_with_read_timeout(std::chrono::milliseconds timeout) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) return system_error_text(errno);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) < 0) return system_error_text(errno);
    return ok();
}

Result<std::string> LoopbackConnection::read_line() {
    std::string line;
    char buffer[8192];
    while (true) {
        // Peek first so that nothing past the line is taken off the socket.
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_PEEK);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return error("timed out reading the request");
            return system_error_text(errno);
        }
        if (n == 0) return line;
        std::size_t take = static_cast<std::size_t>(n);
        bool found = false;
        for (std::size_t i = 0; i < take; ++i) {
            if (buffer[i] == '\n') {
                take = i + 1;
                found = true;
                break;
            }
        }
        ssize_t got;
        do {
            got = ::recv(fd_, buffer, take, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return system_error_text(errno);
        line.append(buffer, static_cast<std::size_t>(got));
        if (found) return line;
    }
}

Status LoopbackConnection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return system_error_text(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

void LoopbackConnection::finish() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_WR);
    char buffer[8192];
    while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    close_fd(fd_);
}

Result<LoopbackListener> LoopbackListener::bind() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return system_error_text(errno);
    LoopbackListener listener(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) return system_error_text(errno);
    if (::listen(fd, 128) < 0) return system_error_text(errno);
    return listener;
}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
    if (this != &other) {
        close_fd(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

LoopbackListener::~LoopbackListener() { close_fd(fd_); }

Result<std::uint16_t> LoopbackListener::port() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) < 0) return system_error_text(errno);
    return static_cast<std::uint16_t>(ntohs(addr.sin_port));
}

Status LoopbackListener::set_nonblocking() {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) return system_error_text(errno);
    return ok();
}

Result<std::optional<LoopbackConnection>> LoopbackListener::accept() {
    while (true) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return std::optional<LoopbackConnection>(LoopbackConnection(fd));
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::optional<LoopbackConnection>();
        // A connection that was reset while queued is the browser's affair,
        // not a reason to give up the sign-in.
        if (errno == ECONNABORTED) continue;
        return system_error_text(errno);
    }
}

}  // namespace mw::platform
