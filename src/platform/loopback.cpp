#include "loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include "../text.hpp"
#include "thread.hpp"

namespace mw::platform {

namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

// Bytes taken from a socket at a time, and reads per readiness, so that one
// busy connection cannot keep the loop from the others.
constexpr std::size_t READ_PIECE = 16 * 1024;
constexpr int READS_PER_WAKE = 8;
// Once a connection has sent this much of a body, the rest of its declared
// length is reserved at once; before, a client's claim alone reserves little.
constexpr std::size_t EARLY_BODY_RESERVE = 64 * 1024;
// After an answer that ends its connection, what the client still sends is
// read and thrown away for a short while, so that closing does not turn into
// a reset that could cost the client the answer.
constexpr auto LINGER = std::chrono::milliseconds(1'000);
constexpr std::size_t LINGER_BYTES = 1024 * 1024;
// Room beyond the target's limit for the method and the version, before an
// unfinished request line is judged too long.
constexpr std::size_t REQUEST_LINE_SLACK = 64;
// The longest extension list a chunk line may carry; nothing here reads them.
constexpr std::size_t MAX_CHUNK_EXTENSION_BYTES = 256;
// The refusal of a request that ends its connection without a byte.
constexpr int DROP = -1;
// The methods HTTP defines; any other is refused before a route sees it.
constexpr std::string_view KNOWN_METHODS[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};
// Out of descriptors, the listener rests this long before it tries again (or
// until a connection ends), rather than wake the loop for the same waiting
// connection again and again.
constexpr auto ACCEPT_REST = std::chrono::milliseconds(100);

// Runs an answer's on_done; what it throws ends neither the loop nor the server.
void run_done(const std::function<void()>& on_done) {
    if (!on_done) return;
    try {
        on_done();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[mw-desktop] loopback: after an answer: %s\n", e.what());
    }
}

bool is_token_char(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* reason_of(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 422: return "Unprocessable Content";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        default: return "";
    }
}

// Statuses whose answers carry no body and no length.
bool bodiless(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

// Whether an answer header can be written as one line of its own.
bool writable_header(const std::string& name, const std::string& value) {
    if (!is_token(name)) return false;
    return std::none_of(value.begin(), value.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == '\r' || c == '\n' || c == '\0';
    });
}

enum class Phase {
    Idle,       // a kept-alive connection between requests
    Head,       // reading a request's line and headers
    Body,       // reading its body
    Routing,    // a worker has the request; the connection is not watched
    Writing,    // sending the answer
    Lingering,  // the answer and its end are sent; the client's rest is thrown away
};

enum class BodyFraming { None, Length, Chunked };

// Whether `s` holds a line break followed by a blank: a folded line, which
// is refused rather than unfolded.
bool has_folded_line(std::string_view s) {
    return s.find("\r\n ") != std::string_view::npos || s.find("\r\n\t") != std::string_view::npos;
}

// Reads one request with the parser, adding the checks the parser leaves to
// its user: the target's form and length, a known method, one Host, the
// transfer codings we can remove, no folded lines, bounded chunk extensions.
// A check that fails stops the parser with `refusal` set to the status.
class RequestReader final : public http::basic_parser<true> {
public:
    RequestReader(const LoopbackOptions& options, std::uint16_t port) : options_(options), port_(port) {
        header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(options.max_head_bytes, UINT32_MAX)));
        // Without bodies read, a declared length is the route's to judge.
        body_limit(options.read_bodies ? std::uint64_t{options.max_body_bytes} : UINT64_MAX);
    }

    LoopbackRequest request;
    int refusal = 0;
    bool http10 = false;
    bool chunked = false;
    // The bytes last handed to put(), for the checks that need them as written.
    std::string_view fed;

private:
    void refuse(int status, boost::system::error_code& ec) {
        refusal = status;
        ec = http::error::bad_value;
    }

    // The target as a path (and query): origin-form as it is, absolute-form
    // only when it names this server; nothing for any other form.
    std::optional<std::string_view> path_of(std::string_view target) const {
        if (target.starts_with('/')) return target;
        constexpr std::string_view scheme = "http://";
        if (target.size() < scheme.size() || !iequals(target.substr(0, scheme.size()), scheme)) return std::nullopt;
        std::string_view rest = target.substr(scheme.size());
        const auto end = std::min(rest.find('/'), rest.find('?'));
        const std::string_view authority = rest.substr(0, end);
        rest.remove_prefix(std::min(end, rest.size()));
        const auto colon = authority.rfind(':');
        if (colon == std::string_view::npos || authority.substr(colon + 1) != std::to_string(port_)) return std::nullopt;
        const std::string_view host = authority.substr(0, colon);
        if (std::none_of(options_.own_hosts.begin(), options_.own_hosts.end(),
                         [&](const std::string& own) { return iequals(own, host); }))
            return std::nullopt;
        if (!rest.starts_with('/')) return std::nullopt;
        return rest;
    }

    void on_request_impl(http::verb, boost::beast::string_view method, boost::beast::string_view target, int version,
                         boost::system::error_code& ec) override {
        http10 = version == 10;
        if (target.size() > options_.max_target_bytes) return refuse(414, ec);
        const std::string_view name(method.data(), method.size());
        if (std::find(std::begin(KNOWN_METHODS), std::end(KNOWN_METHODS), name) == std::end(KNOWN_METHODS)) {
            return refuse(501, ec);
        }
        const std::string_view text(target.data(), target.size());
        // Bytes above 0x7F have no place in a target; a line that is not
        // even UTF-8 is not HTTP at all, and gets no answer.
        if (std::any_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
            return refuse(is_valid_utf8(text) ? 400 : DROP, ec);
        }
        const auto path = path_of(text);
        if (!path) return refuse(400, ec);
        request.method = std::string(name);
        request.target = std::string(*path);
    }

    void on_response_impl(int, boost::beast::string_view, int, boost::system::error_code&) override {}

    void on_field_impl(http::field, boost::beast::string_view name, boost::beast::string_view value,
                       boost::system::error_code& ec) override {
        if (name.size() + 1 + value.size() > options_.max_header_line_bytes) return refuse(431, ec);
        // Trailer fields are read and dropped: the route gets the fields of the head only.
        if (in_trailers_) return;
        const std::string_view n(name.data(), name.size());
        const std::string_view v(value.data(), value.size());
        if (iequals(n, "host")) ++hosts_;
        // One length, in digits: a repeated one or a list is refused even
        // when its values agree, as most parsers on the way here refuse it.
        if (iequals(n, "content-length") && (++lengths_ > 1 || v.find(',') != std::string_view::npos)) {
            return refuse(400, ec);
        }
        if (iequals(n, "transfer-encoding")) {
            // Repeated fields read as one list; an empty one is a coding no one knows.
            if (coding_fields_++ > 0) codings_ += ',';
            codings_ += v;
        }
        request.headers.emplace_back(std::string(n), std::string(v));
    }

    void on_header_impl(boost::system::error_code& ec) override {
        if (has_folded_line(fed.substr(0, fed.find("\r\n\r\n")))) return refuse(400, ec);
        if (hosts_ > 1 || (!http10 && hosts_ == 0)) return refuse(400, ec);
        if (coding_fields_ > 0) {
            // A message of 1.0 has no transfer codings: its framing cannot be trusted.
            if (http10) return refuse(400, ec);
            std::vector<std::string_view> list;
            std::string_view rest = codings_;
            while (true) {
                const auto comma = rest.find(',');
                list.push_back(trim_blanks(rest.substr(0, comma)));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            const auto is_chunked = [](std::string_view coding) { return iequals(coding, "chunked"); };
            const auto times = std::count_if(list.begin(), list.end(), is_chunked);
            // Chunked must come once and last; a coding before it is one we cannot remove.
            if (times == 0) return refuse(501, ec);
            if (times > 1 || !is_chunked(list.back())) return refuse(400, ec);
            if (list.size() > 1) return refuse(501, ec);
            chunked = true;
        }
    }

    void on_body_init_impl(const boost::optional<std::uint64_t>&, boost::system::error_code&) override {}

    std::size_t on_body_impl(boost::beast::string_view body, boost::system::error_code&) override {
        request.body.append(body.data(), body.size());
        return body.size();
    }

    void on_chunk_header_impl(std::uint64_t size, boost::beast::string_view extensions,
                              boost::system::error_code& ec) override {
        if (extensions.size() > MAX_CHUNK_EXTENSION_BYTES) return refuse(400, ec);
        if (size != 0) return;
        // The last chunk: its trailer section follows its line, whole by now.
        in_trailers_ = true;
        const std::size_t at = static_cast<std::size_t>(extensions.data() + extensions.size() - fed.data());
        const std::string_view trailers = fed.substr(std::min(at, fed.size()));
        if (has_folded_line(trailers.substr(0, trailers.find("\r\n\r\n")))) return refuse(400, ec);
    }

    std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body, boost::system::error_code&) override {
        request.body.append(body.data(), body.size());
        return body.size();
    }

    void on_finish_impl(boost::system::error_code&) override {}

    const LoopbackOptions& options_;
    std::uint16_t port_;
    int hosts_ = 0;
    int lengths_ = 0;
    int coding_fields_ = 0;
    std::string codings_;
    bool in_trailers_ = false;
};

struct Connection {
    std::uint64_t id = 0;
    int fd = -1;
    Phase phase = Phase::Head;
    Clock::time_point deadline;
    std::uint32_t watched = 0;  // the events the loop waits for
    std::size_t served = 0;

    // Bytes read and not yet used (the start of the current request, or of
    // the next one after a pipelined request).
    std::string in;
    std::size_t scanned = 0;     // bytes of an unfinished head already checked
    std::size_t line_start = 0;  // where its last unfinished line begins
    bool have_line = false;      // its request line has ended
    bool blank_skipped = false;  // the one empty line allowed before it is past
    std::unique_ptr<RequestReader> reader;
    bool http10 = false;
    bool head_method = false;  // a HEAD request: its answer's body is left out
    bool client_closes = false;

    BodyFraming framing = BodyFraming::None;
    std::size_t body_left = 0;  // declared bytes still to come

    std::string out_head;
    std::string out_body;
    std::size_t out_done = 0;  // bytes of head and body already written
    bool close_after = false;
    std::function<void()> on_done;
    std::size_t lingered = 0;
};

struct Job {
    std::uint64_t id;
    LoopbackRequest request;
};

struct Finished {
    std::uint64_t id;
    std::optional<LoopbackAnswer> answer;
};

// Keys of the loop's own descriptors in the wait set; connections count from 2.
constexpr std::uint64_t LISTENER_KEY = 0;
constexpr std::uint64_t WAKE_KEY = 1;

}  // namespace

struct LoopbackServer::Impl {
    Impl(LoopbackOptions o, LoopbackRoute r) : options(o), route(std::move(r)) {
        options.workers = std::max<std::size_t>(1, options.workers);
        options.max_requests_per_connection = std::max<std::size_t>(1, options.max_requests_per_connection);
    }

    ~Impl() {
        for (int fd : {listener, wake, poller}) {
            if (fd >= 0) ::close(fd);
        }
    }

    LoopbackOptions options;
    LoopbackRoute route;
    int listener = -1;
    int wake = -1;
    int poller = -1;
    std::uint16_t port = 0;
    bool stopped = false;
    std::thread loop_thread;
    std::vector<JoinHandle> workers;

    // Handed from the loop to the workers.
    std::mutex jobs_mutex;
    std::condition_variable jobs_ready;
    std::deque<Job> jobs;
    bool closing = false;

    // Handed from the workers back to the loop.
    std::mutex finished_mutex;
    std::deque<Finished> finished;
    bool stop_asked = false;

    // The loop's own.
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t next_id = 2;
    bool listener_paused = false;
    Clock::time_point listener_rests_until;

    void wake_loop() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }

    // ---- Workers ------------------------------------------------------------

    void work() {
        while (true) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(jobs_mutex);
                jobs_ready.wait(lock, [this] { return closing || !jobs.empty(); });
                if (closing) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            std::optional<LoopbackAnswer> answer;
            try {
                answer = route(std::move(job.request));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "[mw-desktop] loopback: request failed: %s\n", e.what());
                answer = LoopbackAnswer{500, {}, {}, {}};
            }
            {
                std::lock_guard<std::mutex> lock(finished_mutex);
                finished.push_back(Finished{job.id, std::move(answer)});
            }
            wake_loop();
        }
    }

    // ---- The loop -----------------------------------------------------------

    void watch(Connection& c, std::uint32_t events) {
        if (c.watched == events) return;
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id;
        if (events == 0) {
            ::epoll_ctl(poller, EPOLL_CTL_DEL, c.fd, &ev);
        } else {
            ::epoll_ctl(poller, c.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &ev);
        }
        c.watched = events;
    }

    void watch_listener(bool on) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = LISTENER_KEY;
        ::epoll_ctl(poller, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listener, &ev);
        listener_paused = !on;
    }

    void close_connection(std::uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        watch(c, 0);
        ::close(c.fd);
        std::function<void()> on_done = std::move(c.on_done);
        connections.erase(it);
        if (listener_paused) watch_listener(true);
        run_done(on_done);
    }

    void accept_all() {
        for (int i = 0; i < 64; ++i) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    watch_listener(false);
                    listener_rests_until = Clock::now() + ACCEPT_REST;
                }
                return;
            }
            const std::uint64_t id = next_id++;
            Connection& c = connections[id];
            c.id = id;
            c.fd = fd;
            begin_request(c);
        }
    }

    // Gets the connection ready for its next request: a new connection must
    // send its head within the head deadline, a kept-alive one begins its next
    // request within the idle time (unless that request is here already).
    void begin_request(Connection& c) {
        c.reader = std::make_unique<RequestReader>(options, port);
        c.scanned = 0;
        c.line_start = 0;
        c.have_line = false;
        c.blank_skipped = false;
        c.http10 = false;
        c.head_method = false;
        c.client_closes = false;
        c.framing = BodyFraming::None;
        c.body_left = 0;
        c.out_done = 0;
        c.close_after = false;
        const bool waiting = c.served > 0 && c.in.empty();
        c.phase = waiting ? Phase::Idle : Phase::Head;
        c.deadline = Clock::now() + (waiting ? options.keep_alive_idle : options.head_deadline);
        watch(c, EPOLLIN);
        // A pipelined request may be here already.
        if (!c.in.empty()) read_head(c);
    }

    // Reads what the socket has into `in`; false when the connection is
    // over (end of stream or an error). `most` bounds what is read in all.
    bool take(Connection& c, std::size_t most) {
        for (int i = 0; i < READS_PER_WAKE && most > 0; ++i) {
            const std::size_t want = std::min(READ_PIECE, most);
            const std::size_t had = c.in.size();
            c.in.resize(had + want);
            const ssize_t n = ::recv(c.fd, c.in.data() + had, want, 0);
            c.in.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            if (n > 0) {
                most -= static_cast<std::size_t>(n);
                if (static_cast<std::size_t>(n) < want) return true;
                continue;
            }
            if (n == 0) return false;
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        return true;
    }

    void on_event(std::uint64_t id, std::uint32_t events) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        switch (c.phase) {
            case Phase::Idle:
            case Phase::Head: {
                if (c.phase == Phase::Idle) {
                    c.phase = Phase::Head;
                    c.deadline = Clock::now() + options.head_deadline;
                }
                // Never more than the head may hold, and a little: the rest waits for the body.
                const std::size_t room = options.max_head_bytes + 1 > c.in.size() ? options.max_head_bytes + 1 - c.in.size() : 1;
                const bool open = take(c, room);
                // What came before the client's end is still read: a request
                // may be followed at once by the end of its stream.
                read_head(c);
                if (!open) close_unless_answering(id);
                return;
            }
            case Phase::Body:
                read_body(c);
                return;
            case Phase::Writing:
                if (events & (EPOLLERR | EPOLLHUP) && !(events & EPOLLOUT)) {
                    close_connection(id);
                    return;
                }
                write_answer(c);
                return;
            case Phase::Lingering:
                linger(c);
                return;
            case Phase::Routing:
                return;
        }
    }

    // Refuses the request with `status` and ends the connection after it.
    void refuse(Connection& c, int status) {
        c.in.clear();
        c.close_after = true;
        start_answer(c, LoopbackAnswer{status, {}, {}, {}});
    }

    // The head's bytes as they came, checked while the rest is awaited: a
    // line must end in CRLF, and no line may outgrow its limit while it is
    // still unfinished. 0, or the refusing status.
    int check_unfinished_head(Connection& c) {
        const std::string& in = c.in;
        for (std::size_t i = c.scanned; i < in.size(); ++i) {
            if (in[i] == '\n') {
                if (i == 0 || in[i - 1] != '\r') return 400;
                c.line_start = i + 1;
                c.have_line = true;
            } else if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] != '\n') {
                return 400;
            }
        }
        c.scanned = in.size();
        const std::size_t partial = in.size() - c.line_start;
        if (!c.have_line && partial > options.max_target_bytes + REQUEST_LINE_SLACK) {
            // A method and a blank: it is the target that is too long.
            const std::string_view start(in.data(), partial);
            const auto blank = start.find(' ');
            return blank != std::string_view::npos && is_token(start.substr(0, blank)) ? 414 : 400;
        }
        if (c.have_line && partial > options.max_header_line_bytes) return 431;
        if (in.size() > options.max_head_bytes) return c.have_line ? 431 : 414;
        return 0;
    }

    // The status for a head the parser gave up on.
    int head_refusal(const Connection& c, boost::system::error_code ec) const {
        if (c.reader->refusal != 0) return c.reader->refusal;
        if (ec == http::error::header_limit) return c.in.find("\r\n") == std::string::npos ? 414 : 431;
        if (ec == http::error::body_limit) return 413;
        if (ec == http::error::bad_version) {
            // The parser reads only 1.0 and 1.1; another well-formed version is one we do not speak.
            std::string_view line(c.in.data(), std::min(c.in.find("\r\n"), c.in.size()));
            if (line.size() > 9 && line[line.size() - 9] == ' ') {
                const std::string_view v = line.substr(line.size() - 8);
                const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
                if (v.starts_with("HTTP/") && digit(v[5]) && v[6] == '.' && digit(v[7])) return 505;
            }
        }
        return 400;
    }

    void read_head(Connection& c) {
        // One empty line before a request is allowed (a client may end a body with one too many).
        if (!c.blank_skipped && !c.in.empty()) {
            if (c.in.size() < 2 && c.in[0] == '\r') return;
            if (c.in.starts_with("\r\n")) c.in.erase(0, 2);
            c.blank_skipped = true;
        }
        if (c.in.empty()) return;
        // The parser is given the head only once it has come whole, so that
        // it reads it in one piece, from its first byte.
        if (c.in.find("\r\n\r\n", c.scanned >= 3 ? c.scanned - 3 : 0) == std::string::npos) {
            if (const int status = check_unfinished_head(c); status != 0) refuse(c, status);
            return;
        }
        RequestReader& reader = *c.reader;
        reader.fed = c.in;
        boost::system::error_code ec;
        const std::size_t used = reader.put(boost::asio::const_buffer(c.in.data(), c.in.size()), ec);
        if (ec || !reader.is_header_done()) {
            const int status = head_refusal(c, ec);
            return status == DROP ? close_connection(c.id) : refuse(c, status);
        }
        c.in.erase(0, used);
        c.scanned = 0;
        head_done(c);
    }

    void head_done(Connection& c) {
        RequestReader& reader = *c.reader;
        c.http10 = reader.http10;
        c.head_method = reader.request.method == "HEAD";
        c.client_closes = !reader.keep_alive();
        if (!options.read_bodies || reader.is_done()) return hand_to_route(c);
        if (reader.chunked) {
            c.framing = BodyFraming::Chunked;
            reader.eager(true);
        } else {
            c.framing = BodyFraming::Length;
            c.body_left = static_cast<std::size_t>(reader.content_length().value_or(0));
            reader.request.body.reserve(std::min(c.body_left, EARLY_BODY_RESERVE));
        }
        // A client that waits to be told to send its body is told at once.
        for (const auto& [name, value] : reader.request.headers) {
            if (iequals(name, "expect") && iequals(value, "100-continue") && !c.http10 && c.in.empty()) {
                static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] const ssize_t n = ::send(c.fd, go_on.data(), go_on.size(), MSG_NOSIGNAL);
            }
        }
        c.phase = Phase::Body;
        c.deadline = Clock::now() + options.read_timeout;
        read_body(c);
    }

    void read_body(Connection& c) {
        const std::uint64_t id = c.id;
        bool open = true;
        if (c.framing == BodyFraming::Length) {
            // By its length the body needs no parsing: it goes straight from
            // the socket into the request, never past it.
            std::string& body = c.reader->request.body;
            if (!c.in.empty()) {
                const std::size_t n = std::min(c.body_left, c.in.size());
                body.append(c.in, 0, n);
                c.in.erase(0, n);
                c.body_left -= n;
            }
            for (int i = 0; i < READS_PER_WAKE && c.body_left > 0; ++i) {
                if (body.size() >= EARLY_BODY_RESERVE && body.capacity() < body.size() + c.body_left) {
                    body.reserve(body.size() + c.body_left);
                }
                const std::size_t want = std::min(c.body_left, std::max(READ_PIECE, body.capacity() - body.size()));
                const std::size_t had = body.size();
                body.resize(had + want);
                const ssize_t n = ::recv(c.fd, body.data() + had, want, 0);
                body.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
                if (n > 0) {
                    c.body_left -= static_cast<std::size_t>(n);
                    c.deadline = Clock::now() + options.read_timeout;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                break;
            }
            if (c.body_left == 0) return hand_to_route(c);
        } else {
            const std::size_t before = c.in.size();
            open = take(c, READ_PIECE * READS_PER_WAKE);
            if (c.in.size() > before) c.deadline = Clock::now() + options.read_timeout;
            switch (read_chunks(c)) {
                case 1: return hand_to_route(c);
                case 0: break;
                default: return;  // refused
            }
        }
        if (!open) close_unless_answering(id);
    }

    // Ends a connection whose client has ended its stream or failed, unless
    // its request is whole and will be answered still.
    void close_unless_answering(std::uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        const Phase phase = it->second.phase;
        if (phase == Phase::Idle || phase == Phase::Head || phase == Phase::Body) close_connection(id);
    }

    // 1: the body is whole; 0: more is needed; -1: the request was refused.
    int read_chunks(Connection& c) {
        RequestReader& reader = *c.reader;
        reader.fed = c.in;
        boost::system::error_code ec;
        const std::size_t used = reader.put(boost::asio::const_buffer(c.in.data(), c.in.size()), ec);
        if (ec && ec != http::error::need_more) {
            return refuse(c, reader.refusal ? reader.refusal : ec == http::error::body_limit ? 413 : 400), -1;
        }
        c.in.erase(0, used);
        if (reader.is_done()) return 1;
        // What is left is a chunk line or the trailers, unfinished. The
        // parser would wait for a line end that a bare LF never gives.
        std::string_view rest = c.in;
        if (rest.starts_with("\r\n")) rest.remove_prefix(2);  // the end of the chunk before
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\n' && (i == 0 || rest[i - 1] != '\r')) return refuse(c, 400), -1;
            if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] != '\n') return refuse(c, 400), -1;
        }
        if (rest.size() > options.max_head_bytes) return refuse(c, 431), -1;
        if (rest.substr(0, options.max_header_line_bytes + 2).find("\r\n") == std::string_view::npos &&
            rest.size() > options.max_header_line_bytes)
            return refuse(c, 400), -1;
        return 0;
    }

    void hand_to_route(Connection& c) {
        c.phase = Phase::Routing;
        watch(c, 0);
        c.close_after = !options.read_bodies || c.http10 || c.client_closes ||
                        c.served + 1 >= options.max_requests_per_connection;
        {
            std::lock_guard<std::mutex> lock(jobs_mutex);
            jobs.push_back(Job{c.id, std::move(c.reader->request)});
        }
        jobs_ready.notify_one();
    }

    void start_answer(Connection& c, LoopbackAnswer answer) {
        for (const auto& [name, value] : answer.headers) {
            if (!writable_header(name, value)) {
                std::fprintf(stderr, "[mw-desktop] loopback: an answer header cannot be sent: %s\n", name.c_str());
                std::function<void()> on_done = std::move(answer.on_done);
                answer = LoopbackAnswer{500, {}, {}, std::move(on_done)};
                break;
            }
        }
        const bool no_body = bodiless(answer.status);
        std::string& head = c.out_head;
        head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason_of(answer.status) + "\r\n";
        for (const auto& [name, value] : answer.headers) {
            if (iequals(name, "content-length") || iequals(name, "connection") || iequals(name, "transfer-encoding"))
                continue;
            head += name;
            head += ": ";
            head += value;
            head += "\r\n";
        }
        if (!no_body) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        if (c.close_after) head += "Connection: close\r\n";
        head += "\r\n";
        // A HEAD answer tells the length of the body it leaves out.
        if (!no_body && !c.head_method) c.out_body = std::move(answer.body);
        c.on_done = std::move(answer.on_done);
        c.out_done = 0;
        c.phase = Phase::Writing;
        c.deadline = Clock::now() + options.read_timeout;
        watch(c, EPOLLOUT);
        write_answer(c);
    }

    void write_answer(Connection& c) {
        const std::uint64_t id = c.id;
        while (true) {
            const std::size_t total = c.out_head.size() + c.out_body.size();
            if (c.out_done == total) return answer_sent(c);
            iovec parts[2];
            int count = 0;
            if (c.out_done < c.out_head.size()) {
                parts[count++] = {c.out_head.data() + c.out_done, c.out_head.size() - c.out_done};
                if (!c.out_body.empty()) parts[count++] = {c.out_body.data(), c.out_body.size()};
            } else {
                const std::size_t at = c.out_done - c.out_head.size();
                parts[count++] = {c.out_body.data() + at, c.out_body.size() - at};
            }
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = static_cast<std::size_t>(count);
            const ssize_t n = ::sendmsg(c.fd, &message, MSG_NOSIGNAL);
            if (n > 0) {
                c.out_done += static_cast<std::size_t>(n);
                c.deadline = Clock::now() + options.read_timeout;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close_connection(id);
        }
    }

    void answer_sent(Connection& c) {
        c.out_head.clear();
        c.out_head.shrink_to_fit();
        c.out_body.clear();
        c.out_body.shrink_to_fit();
        ++c.served;
        std::function<void()> on_done = std::move(c.on_done);
        c.on_done = nullptr;
        if (c.close_after) {
            ::shutdown(c.fd, SHUT_WR);
            c.phase = Phase::Lingering;
            c.deadline = Clock::now() + LINGER;
            c.lingered = 0;
            watch(c, EPOLLIN);
            run_done(on_done);
            return;
        }
        run_done(on_done);
        begin_request(c);
    }

    void linger(Connection& c) {
        char buffer[16 * 1024];
        while (true) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.lingered += static_cast<std::size_t>(n);
                if (c.lingered > LINGER_BYTES) return close_connection(c.id);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close_connection(c.id);
        }
    }

    void take_finished() {
        std::deque<Finished> done;
        {
            std::lock_guard<std::mutex> lock(finished_mutex);
            done.swap(finished);
        }
        for (auto& f : done) {
            auto it = connections.find(f.id);
            if (it == connections.end()) {
                if (f.answer) run_done(f.answer->on_done);
                continue;
            }
            Connection& c = it->second;
            if (!f.answer) {
                // Withheld: the connection ends without a byte.
                close_connection(f.id);
                continue;
            }
            try {
                start_answer(c, std::move(*f.answer));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "[mw-desktop] loopback: answer failed: %s\n", e.what());
                close_connection(f.id);
            }
        }
    }

    // A connection past its deadline that is waiting for its client's bytes
    // may have them already: the loop can be kept from running (a busy
    // machine, more ready connections than one wake takes in, a slow
    // on_done) while they come. What came is read, as its wake would have
    // read it, before the deadline is judged. Gives whether the connection is
    // still over its deadline `now`.
    bool read_what_came(std::uint64_t id, Clock::time_point now) {
        auto it = connections.find(id);
        if (it == connections.end()) return false;
        Connection& c = it->second;
        const bool reading = c.phase == Phase::Idle || c.phase == Phase::Head || c.phase == Phase::Body;
        char byte = 0;
        if (!reading || ::recv(c.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return true;
        try {
            on_event(id, EPOLLIN);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[mw-desktop] loopback: connection failed: %s\n", e.what());
            return true;
        }
        it = connections.find(id);
        return it != connections.end() && it->second.phase != Phase::Routing && it->second.deadline <= now;
    }

    // Closes the connections whose time is up; gives how long the loop may
    // wait for the next one's (-1: no deadline).
    int expire() {
        auto now = Clock::now();
        std::vector<std::uint64_t> over;
        for (const auto& [id, c] : connections) {
            if (c.phase != Phase::Routing && c.deadline <= now) over.push_back(id);
        }
        for (std::uint64_t id : over) {
            if (read_what_came(id, now)) close_connection(id);
        }
        // What was read may have set new deadlines.
        now = Clock::now();
        auto next = Clock::time_point::max();
        for (const auto& [id, c] : connections) {
            if (c.phase != Phase::Routing) next = std::min(next, c.deadline);
        }
        if (listener_paused && listener != -1) {
            if (listener_rests_until <= now) {
                watch_listener(true);
            } else {
                next = std::min(next, listener_rests_until);
            }
        }
        if (next == Clock::time_point::max()) return -1;
        // Rounded up, so that a wait never ends just short of its end and spins.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30));
    }

    void run() {
        std::vector<epoll_event> events(256);
        int wait = -1;
        while (true) {
            const int n = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), wait);
            if (n < 0 && errno != EINTR) {
                std::fprintf(stderr, "[mw-desktop] loopback: waiting failed: %s\n", std::strerror(errno));
                break;
            }
            // Every byte that has come is read before any deadline is judged,
            // so a loop that was kept from running does not cut off clients
            // whose requests are already here.
            for (int i = 0; i < n; ++i) {
                const std::uint64_t key = events[i].data.u64;
                if (key == LISTENER_KEY) {
                    accept_all();
                } else if (key == WAKE_KEY) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const ssize_t r = ::read(wake, &count, sizeof count);
                } else {
                    // A connection whose handling fails (out of memory for
                    // its body, say) ends alone.
                    try {
                        on_event(key, events[i].events);
                    } catch (const std::exception& e) {
                        std::fprintf(stderr, "[mw-desktop] loopback: connection failed: %s\n", e.what());
                        close_connection(key);
                    }
                }
            }
            {
                std::lock_guard<std::mutex> lock(finished_mutex);
                if (stop_asked) break;
            }
            take_finished();
            wait = expire();
        }
        // Stopping: every connection ends at once.
        std::vector<std::uint64_t> ids;
        for (const auto& [id, c] : connections) ids.push_back(id);
        for (std::uint64_t id : ids) {
            ::shutdown(connections[id].fd, SHUT_RDWR);
            close_connection(id);
        }
        if (!listener_paused) watch_listener(false);
        ::close(listener);
        listener = -1;
    }
};

LoopbackServer::LoopbackServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LoopbackServer::~LoopbackServer() { stop(); }

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(LoopbackOptions options, LoopbackRoute route) {
    auto impl = std::make_unique<Impl>(options, std::move(route));
    auto failed = [](const char* what) {
        return error(std::string(what) + ": " + std::system_category().message(errno));
    };
    impl->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (impl->listener < 0) return failed("cannot listen on 127.0.0.1");
    // Only SO_REUSEADDR: with SO_REUSEPORT another program of the same user
    // could bind the same port and take some of the connections.
    int yes = 1;
    ::setsockopt(impl->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(options.port);
    if (::bind(impl->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        return error(std::system_category().message(errno));
    }
    if (::listen(impl->listener, options.backlog) != 0) return error(std::system_category().message(errno));
    socklen_t len = sizeof addr;
    if (::getsockname(impl->listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return error(std::system_category().message(errno));
    }
    impl->port = ntohs(addr.sin_port);

    impl->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    impl->poller = ::epoll_create1(EPOLL_CLOEXEC);
    if (impl->wake < 0 || impl->poller < 0) return failed("cannot wait on connections");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = WAKE_KEY;
    ::epoll_ctl(impl->poller, EPOLL_CTL_ADD, impl->wake, &ev);
    impl->watch_listener(true);

    Impl* self = impl.get();
    for (std::size_t i = 0; i < impl->options.workers; ++i) {
        auto worker = start_thread({"", impl->options.worker_stack, false}, [self] { self->work(); });
        if (!worker) {
            {
                std::lock_guard<std::mutex> lock(impl->jobs_mutex);
                impl->closing = true;
            }
            impl->jobs_ready.notify_all();
            for (auto& w : impl->workers) w.join();
            return error("cannot start the loopback server's workers: " + worker.message());
        }
        impl->workers.push_back(std::move(*worker));
    }
    impl->loop_thread = std::thread([self] { self->run(); });
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(impl)));
}

std::uint16_t LoopbackServer::port() const { return impl_->port; }

void LoopbackServer::stop() {
    if (!impl_ || impl_->stopped) return;
    impl_->stopped = true;
    {
        std::lock_guard<std::mutex> lock(impl_->finished_mutex);
        impl_->stop_asked = true;
    }
    impl_->wake_loop();
    if (impl_->loop_thread.joinable()) impl_->loop_thread.join();
    {
        std::lock_guard<std::mutex> lock(impl_->jobs_mutex);
        impl_->closing = true;
        impl_->jobs.clear();
    }
    impl_->jobs_ready.notify_all();
    for (auto& w : impl_->workers) w.join();
    impl_->workers.clear();
    // Answers that came too late for their connections: their writing failed.
    for (auto& f : impl_->finished) {
        if (f.answer) run_done(f.answer->on_done);
    }
    impl_->finished.clear();
}

}  // namespace mw::platform
