// Loopback TCP listener for the browser's way back into the app.
//
// Offers: a listener bound to 127.0.0.1 on a port the system picks (the
// socket is close-on-exec, so programs the host starts do not inherit it),
// non-blocking accept, and accepted connections with a read time-out, a
// line reader and a writer.
// Leaves out: IPv6 and any other address; TLS.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../result.hpp"

namespace mw::platform {

class LoopbackConnection {
public:
    explicit LoopbackConnection(int fd) : fd_(fd) {}
    LoopbackConnection(LoopbackConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LoopbackConnection& operator=(LoopbackConnection&& other) noexcept;
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;
    ~LoopbackConnection();

    // Blocking mode with a time-out on every read.
    Status set_blocking_with_read_timeout(std::chrono::milliseconds timeout);
    // Bytes up to and including the first line feed, or up to the end of the
    // stream; a read error or time-out is an error.
    Result<std::string> read_line();
    Status write_all(std::string_view bytes);
    // Ends the connection after an answer: sends the end of stream, throws
    // away what the peer already sent (so the close does not turn into a
    // reset that could cost the peer our answer), then closes.
    void finish();

private:
    int fd_ = -1;
};

class LoopbackListener {
public:
    // Binds 127.0.0.1, port 0, and listens.
    static Result<LoopbackListener> bind();

    LoopbackListener(LoopbackListener&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LoopbackListener& operator=(LoopbackListener&& other) noexcept;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    Result<std::uint16_t> port() const;
    Status set_nonblocking();
    // One waiting connection, nothing when none waits (non-blocking mode), or
    // the system's error.
    Result<std::optional<LoopbackConnection>> accept();

private:
    explicit LoopbackListener(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace mw::platform
