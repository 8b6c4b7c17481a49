/*
 * Runs a small HTTP/1.1 server on a loopback port, with one accepting thread and one worker thread
 * per connection. A worker reads a request, records it, asks the handler for a Response and sends
 * that with the delays, cuts, chunking or compression it calls for, then goes on to the next
 * request on the same connection. mutex_ guards the recorded requests, the connection count, the
 * open sockets and the worker list. stop() ends the acceptor before the workers, and the
 * destructor calls it.
 */
#include "support/test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mw::test {

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

bool has_header(const Pairs& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

std::string_view standard_reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Table-driven CRC-32 with the reflected polynomial, as the gzip trailer needs it. The register
// starts with all bits set and is inverted at the end, so empty data gives 0.
std::uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight shifts, one for each bit of the table index; the polynomial is mixed in
            // whenever a 1 bit drops out.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void put_le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// Wraps the data in a gzip stream without compressing it, so no compression library is needed. The
// result is 10 header bytes, 5 bytes before each block, the data and 8 trailer bytes: 70000 bytes
// make blocks of 65535 and 4465, 70028 bytes in all.
std::string gzip_stored(std::string_view data) {
    // The explicit length is needed because the header contains zero bytes, at which a plain C
    // string would end.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    std::size_t offset = 0;
    // The body runs at least once, since even empty data needs one final block.
    do {
        // A stored block gives its length in 16 bits, hence the limit of 65535.
        const std::size_t len = std::min<std::size_t>(65535, data.size() - offset);
        const bool last = offset + len == data.size();
        out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        // The length is repeated with its bits inverted, as the format demands; a decoder checks
        // the two against each other.
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(data.substr(offset, len));
        offset += len;
    } while (offset < data.size());
    put_le32(out, crc32(data));
    // The trailer holds the uncompressed size modulo 2^32, which is what the cast gives.
    put_le32(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (iequals(n, name)) return v;
    }
    return std::nullopt;
}

std::size_t Request::header_count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); }));
}

Response Response::text(int status, std::string body, std::string content_type) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Content-Type", std::move(content_type));
    r.body = std::move(body);
    return r;
}

Response Response::json(int status, std::string body) { return text(status, std::move(body), "application/json"); }

Response Response::redirect(int status, std::string location) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// Binds to port 0 so that the kernel picks a free port, then reads it back. The thread starts
// last, as accept_loop() needs the listening socket. A failed setup aborts the test program.
TestServer::TestServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
        ::listen(listen_fd_, 64) < 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
        std::perror("test server");
        std::abort();
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() { stop(); }

std::string TestServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<Request> TestServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t TestServer::request_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

std::size_t TestServer::connection_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

// Must not be called from the handler, because it joins the worker thread that the handler runs
// on. Only the first call does the work; a later one returns at once, even if the first is still
// joining.
void TestServer::stop() {
    if (stopping_.exchange(true)) return;
    wake_.notify_all();
    // With the acceptor gone, no worker or socket can be added behind the steps below.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutting the sockets down wakes workers blocked in recv or send; each worker still
        // closes its own descriptor.
        for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out so they can be joined without the lock. Joining under it would
        // deadlock, as a worker takes mutex_ to finish.
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listen_fd_);
}

// True when the time has passed, false when the server is stopping, which tells the caller to give
// up the answer.
bool TestServer::pause(std::chrono::milliseconds duration) {
    if (duration.count() <= 0) return !stopping_;
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns the predicate's value, hence the negation. The mutex is released during the
    // wait, so other connections go on.
    return !wake_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void TestServer::accept_loop() {
    while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // The 20 ms limit lets the loop look at stopping_ again even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // A connection accepted while stop() was beginning is closed here instead of getting a
        // worker.
        if (stopping_) {
            ::close(fd);
            break;
        }
        open_fds_.push_back(fd);
        // Connections are numbered from 1 in the order they are accepted.
        const std::size_t number = ++connections_;
        workers_.emplace_back([this, fd, number] { serve(fd, number); });
    }
}

// Serves one connection until the client goes, an answer calls for closing or the server stops.
// Each way out runs finish() once.
void TestServer::serve(int fd, std::size_t connection) {
    // Bytes received but not yet used. They outlive a request, so several requests sent at once
    // are answered in turn.
    std::string pending;
    auto finish = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        // Removed and closed under one lock; otherwise stop() could shut down a descriptor number
        // that has already been reused for something else.
        open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
        ::close(fd);
    };
    auto read_more = [&]() {
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(n));
        return true;
    };

    while (!stopping_) {
        // The head.
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            if (!read_more()) return finish();
        }
        Request req;
        req.connection = connection;
        // The line end of the last header is kept and only the blank line is dropped; pending
        // loses both.
        req.head = pending.substr(0, end + 2);
        pending.erase(0, end + 4);

        std::string_view head = req.head;
        const auto first_eol = head.find("\r\n");
        const std::string_view line = head.substr(0, first_eol);
        const auto s1 = line.find(' ');
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4, which split into path "/a" and query "b=1".
        const auto s2 = line.find(' ', s1 + 1);
        req.method = std::string(line.substr(0, s1));
        req.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
        req.version = s2 == std::string_view::npos ? std::string() : std::string(line.substr(s2 + 1));
        const auto q = req.target.find('?');
        req.path = req.target.substr(0, q);
        req.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        std::string_view rest = head.substr(first_eol + 2);
        while (!rest.empty()) {
            const auto eol = rest.find("\r\n");
            const std::string_view h = rest.substr(0, eol);
            rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 2);
            const auto colon = h.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view value = h.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            req.headers.emplace_back(std::string(h.substr(0, colon)), std::string(value));
        }

        // The body, by Content-Length only.
        std::size_t length = 0;
        // Without the header the body is empty, and whatever follows the head is read as the next
        // request.
        if (auto cl = req.header("Content-Length")) length = std::strtoull(cl->c_str(), nullptr, 10);
        while (pending.size() < length) {
            if (!read_more()) return finish();
        }
        req.body = pending.substr(0, length);
        pending.erase(0, length);

        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the handler runs, so requests that are hung up on or never fully
            // answered count too.
            requests_.push_back(req);
        }
        // Called without the lock, so a handler may run on several connections at the same time
        // and must guard its own shared state.
        Response res = handler_(req);
        if (res.hang_up) return finish();
        if (!pause(res.delay_head)) return finish();

        std::string body = res.fill_size ? std::string() : res.body;
        // Compression needs the whole body in memory, so a fill body is built in full here;
        // without gzip it is left to be sent in blocks.
        if (res.gzip) body = gzip_stored(res.fill_size ? std::string(*res.fill_size, res.fill_byte) : body);
        // Cuts after compression, which can leave a broken gzip stream, and before the length is
        // taken, so Content-Length matches the cut body. A streamed fill body is not affected.
        if (res.truncate && *res.truncate < body.size()) body.resize(*res.truncate);
        const bool streamed = res.fill_size && !res.gzip;
        const std::size_t body_size = streamed ? *res.fill_size : body.size();

        std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " +
                          (res.reason.empty() ? std::string(standard_reason(res.status)) : res.reason) + "\r\n";
        for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
        if (res.gzip) out += "Content-Encoding: gzip\r\n";
        if (res.chunked) {
            out += "Transfer-Encoding: chunked\r\n";
        } else if (!res.no_length && !has_header(res.headers, "Content-Length")) {
            out += "Content-Length: " + std::to_string(body_size) + "\r\n";
        }
        if (res.close || res.no_length) out += "Connection: close\r\n";
        out += "\r\n";
        if (!send_all(fd, out)) return finish();
        if (!pause(res.delay_body)) return finish();

        // These answers carry no body by the rules of HTTP, though the head above may still
        // announce a length.
        const bool no_body = req.method == "HEAD" || res.status == 204 || res.status == 304;
        if (!no_body) {
            auto write_piece = [&](std::string_view piece) {
                // An empty chunk would read as "0", the mark that ends a chunked body.
                if (piece.empty()) return true;
                if (!res.chunked) return send_all(fd, piece);
                char size_line[32];
                // Chunk sizes are written in hexadecimal: 255 bytes are announced as "ff".
                std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
                return send_all(fd, size_line) && send_all(fd, piece) && send_all(fd, "\r\n");
            };
            bool sent = true;
            if (res.close_after) {
                // Part of the body, then the connection goes: no end of the
                // chunks, fewer bytes than announced.
                const std::string whole = streamed ? std::string(*res.fill_size, res.fill_byte) : body;
                sent = write_piece(std::string_view(whole).substr(0, std::min(*res.close_after, whole.size())));
                // Ends the sending side after the bytes already written, so the client sees the
                // stream end early.
                if (sent) ::shutdown(fd, SHUT_WR);
                return finish();
            }
            if (streamed) {
                // One block of at most 1 MiB is sent again and again, so a huge body takes little
                // memory: 2.5 MiB goes out as two full blocks and a half.
                const std::string block(std::min<std::size_t>(1 << 20, body_size), res.fill_byte);
                for (std::size_t left = body_size; sent && left > 0 && !stopping_;) {
                    const std::size_t n = std::min(left, block.size());
                    sent = write_piece(std::string_view(block).substr(0, n));
                    left -= n;
                }
            } else {
                sent = write_piece(body);
            }
            if (sent && res.chunked) sent = send_all(fd, "0\r\n\r\n");
            if (!sent) return finish();
        }
        // With no_length and no chunks, closing the connection is the only sign of where the body
        // ends.
        if (res.close || res.no_length) {
            ::shutdown(fd, SHUT_WR);
            return finish();
        }
    }
    finish();
}

}  // namespace mw::test
