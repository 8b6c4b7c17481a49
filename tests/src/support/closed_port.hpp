// A loopback port where connections are refused, for tests of what happens
// when the server is not there.
#pragma once

#include <cstdint>
#include <string>

namespace mw::test {

// Holds a TCP socket bound to a system-chosen port on 127.0.0.1 without
// listening on it: a connection attempt gets a reset at once, and no other
// program (nor a test running beside this one) can take the port while the
// object lives. A port that is closed and handed out instead may be reused
// by anything in the meantime.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>", without a trailing slash.
    std::string url() const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace mw::test
