// Small HTTP/1.1 servers on 127.0.0.1: the browser's way back into the app at
// sign-in, and local test servers.
//
// Offers: a server bound to 127.0.0.1 on a chosen or a free port that reads
// requests with Boost.Beast's parser and hands each one to the route exactly
// as received (the method, the target, every header field with its name and
// value byte for byte, repeated and empty fields kept, the body), or refuses
// it before the route sees it, splitting the stream only where HTTP/1.1
// splits it: 400 for a request line or header it cannot read (a line not
// ended by CRLF, a folded line, a target neither a path nor this server's
// own address, no Host or two in HTTP/1.1, a chunk line or trailer that is
// not one), 414 for a target over the limit, 431 for headers over the limit,
// 413 for a body over the limit, 501 for a method HTTP does not define or a
// transfer coding other than chunked, 505 for an HTTP version other than 1.0
// and 1.1; a target that is not even UTF-8 ends the connection without an
// answer. All reading and writing happens on one
// thread that waits on every connection at once; a bounded number of workers
// run the route, and only for requests whose head (and body) has come whole,
// so a silent or slow client never holds a worker. Also: one deadline for a
// request's head, kept-alive connections with pipelined requests, answers
// that may be withheld (the connection is then closed without a byte), and a
// stop that ends the connections in progress at once.
// Leaves out: IPv6 and any other address; TLS; HTTP/2.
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
    // As the client wrote them: the method and the target (path and query,
    // percent-encoding untouched; a target of absolute form is given as its
    // path and query).
    std::string method;
    std::string target;
    // Every header field in the order received: the name as written, the
    // value without the blanks around it, otherwise byte for byte (an empty
    // value is kept as empty text).
    std::vector<std::pair<std::string, std::string>> headers;
    // Read once, by Content-Length or chunked coding (the coding removed).
    std::string body;
};

struct LoopbackAnswer {
    int status = 200;
    // Sent as given; Content-Length and Connection are the server's (a route's
    // own are dropped). A name or value that would break the answer's framing
    // turns the answer into a 500.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Runs once the answer has been written (or writing it failed); when the
    // connection ends with the answer, after its end has been sent too.
    std::function<void()> on_done;
};

// Gives the answer to a request, or nothing to close the connection without
// an answer. Called on the server's workers, several at once; the request is
// the route's to keep (its body may be moved on).
using LoopbackRoute = std::function<std::optional<LoopbackAnswer>(LoopbackRequest)>;

struct LoopbackOptions {
    std::uint16_t port = 0;  // 0: a free port the system picks
    // A request's line and headers must have come whole this long after its
    // first byte (for a new connection: after it was accepted); otherwise the
    // connection is closed without an answer.
    std::chrono::milliseconds head_deadline{2'000};
    // The longest wait for the next bytes of a body, and for the client to
    // take the next bytes of an answer.
    std::chrono::milliseconds read_timeout{5'000};
    // How long an idle kept-alive connection waits for its next request.
    std::chrono::milliseconds keep_alive_idle{5'000};
    // The longest request target (414), header line (431), request line and
    // headers together (431) and body (413).
    std::size_t max_target_bytes = 8 * 1024;
    std::size_t max_header_line_bytes = 8 * 1024;
    std::size_t max_head_bytes = 64 * 1024;
    std::size_t max_body_bytes = 1024 * 1024;
    // The names this server answers to (with its port) in a request target
    // of absolute form; a target naming any other is refused.
    std::vector<std::string> own_hosts{"127.0.0.1", "localhost"};
    // Requests served on one connection; 1 answers with "Connection: close".
    std::size_t max_requests_per_connection = 1;
    // Request bodies are read and handed to the route; otherwise the route
    // answers as soon as the head is read, and the connection ends with it.
    bool read_bodies = false;
    // Routes run at once (at least one).
    std::size_t workers = 4;
    std::size_t worker_stack = 0;  // 0: the system's default
    // The listen backlog (the system caps it at its own maximum).
    int backlog = 4096;
};

class LoopbackServer {
public:
    // Binds 127.0.0.1 and starts serving on threads of its own.
    static Result<std::unique_ptr<LoopbackServer>> start(LoopbackOptions options, LoopbackRoute route);
    // Stops: see stop().
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const;
    // Closes the listener, ends every connection at once and waits for the
    // routes that are running. The port is free when it returns. Further
    // calls do nothing.
    void stop();

    struct Impl;

private:
    explicit LoopbackServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace mw::platform
