/*
 * Binds a loopback TCP socket to a port the kernel picks, reads that port back and keeps the
 * socket bound, without listening, until the destructor closes it.
 */
#include "support/closed_port.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mw::test {

ClosedPort::ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // sin_port is still zero here, which asks for any free port; getsockname then writes the
    // chosen one into addr.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Saved first, as close may change errno.
        const int code = errno;
        ::close(fd_);
        throw std::runtime_error(std::string("cannot bind a loopback port: ") + std::strerror(code));
    }
    port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() { ::close(fd_); }

std::string ClosedPort::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace mw::test
