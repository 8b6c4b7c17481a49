// Small HTTP/1.1 servers on 127.0.0.1: the browser's way back into the app at
// sign-in, and local test servers.
//
// Offers: a server over cpp-httplib (request parsing, keep-alive, workers,
// time-outs) bound to 127.0.0.1 on a chosen or a free port, plus what that
// library lacks: one overall deadline per connection (not per read), a cap on
// the bytes a connection may send, a listen backlog that takes a burst of
// connections at once, requests handed to the route unchanged (byte ranges
// and content codings are the route's affair, never redone by the library),
// answers that may be withheld (the connection is then closed without a
// byte), and a stop that ends the connections in progress at once.
// Leaves out: IPv6 and any other address; TLS.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../result.hpp"

namespace mw::platform {

struct LoopbackRequest {
    // As the client wrote them: the method (its case kept) and the target
    // (path and query, percent-encoding untouched). A request the library
    // could not parse past its request line carries what was read of it.
    std::string method;
    std::string target;
    // Header fields as received (the library groups them by name).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct LoopbackAnswer {
    int status = 200;
    // Sent as given; Content-Length and Connection are the server's.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Runs once the answer has been written (or writing it failed) and, when
    // the connection ends with it, after the connection is closed.
    std::function<void()> on_done;
};

// Gives the answer to a request, or nothing to close the connection without
// an answer. Called on the server's worker threads, several at once.
using LoopbackRoute = std::function<std::optional<LoopbackAnswer>(const LoopbackRequest&)>;

struct LoopbackOptions {
    std::uint16_t port = 0;  // 0: a free port the system picks
    // From the start of its service, a connection that has not finished is
    // closed without an answer after this long, however steadily it sends
    // (zero: no overall deadline).
    std::chrono::milliseconds connection_deadline{0};
    // The longest wait for the client's next bytes (and for room to write).
    std::chrono::milliseconds read_timeout{5'000};
    // A connection that sends more than this many bytes is closed without an
    // answer (zero: no cap beyond the library's own line limits).
    std::size_t max_request_bytes = 0;
    // Requests served on one connection; 1 answers with "Connection: close".
    std::size_t max_requests_per_connection = 1;
    // How long an idle kept-alive connection waits for its next request.
    std::chrono::milliseconds keep_alive_idle{5'000};
    // Request bodies are read and handed to the route; otherwise the route
    // answers as soon as the head is read, and the connection ends with it.
    bool read_bodies = false;
    // Connections served at once; zero: every connection at once, a worker
    // started whenever all are busy (a few idle workers are kept).
    std::size_t workers = 0;
    std::size_t worker_stack = 0;  // 0: the system's default
    // The listen backlog (the system caps it at its own maximum).
    int backlog = 4096;
};

class LoopbackServer {
public:
    // Binds 127.0.0.1 and starts serving on a thread of its own.
    static Result<std::unique_ptr<LoopbackServer>> start(LoopbackOptions options, LoopbackRoute route);
    // Stops: see stop().
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const;
    // Closes the listener, ends every connection in progress (those that wait
    // for their client's bytes at once) and waits for the workers. The port is
    // free when it returns. Further calls do nothing.
    void stop();

    struct Impl;

private:
    explicit LoopbackServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace mw::platform
