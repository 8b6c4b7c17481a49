// A tiny real HTTP/1.1 server on 127.0.0.1 for tests, answering on threads of
// its own. Each test scripts it with a handler that turns a request into a
// response: status, headers written exactly as given, body (or a generated
// body of any size), gzip coding, chunked coding, delays, hang-ups and
// answers cut short.
// Requests are recorded, in order, for the test to inspect. Each connection
// is served on its own thread (keep-alive included), so the handler may be
// called from several threads at once and must guard what it shares.
// Request bodies are read by Content-Length only.
//
//   mw::test::TestServer server([](const mw::test::Request& r) {
//       return r.path == "/old" ? mw::test::Response::redirect(302, "/new")
//                               : mw::test::Response::text(200, "hello");
//   });
//   call_server("GET", server.url() + "/old", ...);
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace mw::test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target;  // as written in the request line
    std::string path;    // the target up to "?"
    std::string query;   // after the first "?", empty when there is none
    std::string version;
    Pairs headers;       // names as the client wrote them, in order
    std::string head;    // request line and header lines exactly as received
    std::string body;    // read by Content-Length
    std::size_t connection = 0;  // 1 for the first connection, and so on

    // The first header of that name (ASCII case ignored).
    std::optional<std::string> header(std::string_view name) const;
    // How many header lines carry that name.
    std::size_t header_count(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string reason;  // empty: a standard phrase
    Pairs headers;       // written as given, in order, before the ones the server adds
    std::string body;
    // When set, the body is this many copies of `fill_byte`, written in
    // pieces without holding it in memory.
    std::optional<std::size_t> fill_size;
    char fill_byte = 'x';
    bool gzip = false;       // gzip-code the body and add Content-Encoding: gzip
    bool chunked = false;    // Transfer-Encoding: chunked instead of Content-Length
    bool no_length = false;  // no length at all: the body ends when the connection closes
    std::chrono::milliseconds delay_head{0};  // silence before the status line
    std::chrono::milliseconds delay_body{0};  // silence between the head and the body
    bool close = false;    // close the connection after this answer
    bool hang_up = false;  // close the connection without answering
    // The body as sent (after gzip coding) is cut to this many bytes before
    // it is framed: the Content-Length or the chunks match the cut, so only
    // the content coding can tell that the answer is incomplete.
    std::optional<std::size_t> truncate;
    // The framing announces the whole body, but the connection is closed
    // after this many of its bytes.
    std::optional<std::size_t> close_after;

    static Response text(int status, std::string body, std::string content_type = "text/plain");
    static Response json(int status, std::string body);
    static Response redirect(int status, std::string location);
};

class TestServer {
public:
    using Handler = std::function<Response(const Request&)>;

    // Listens on 127.0.0.1 at a port the system picks; aborts the test
    // program if it cannot.
    explicit TestServer(Handler handler);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>", without a trailing slash.
    std::string url() const;

    std::vector<Request> requests() const;
    std::size_t request_count() const;
    std::size_t connection_count() const;

    // Stops listening, cuts every open connection and joins the threads.
    // Called by the destructor; safe to call twice.
    void stop();

private:
    void accept_loop();
    void serve(int fd, std::size_t connection);
    bool pause(std::chrono::milliseconds duration);  // false when stopping

    Handler handler_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Request> requests_;
    std::vector<std::thread> workers_;
    std::vector<int> open_fds_;
    std::size_t connections_ = 0;
};

// gzip coding of `data` (stored deflate blocks: valid, not compressed).
std::string gzip_stored(std::string_view data);

}  // namespace mw::test
