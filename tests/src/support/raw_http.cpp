/*
 * Speaks HTTP/1.1 over a plain loopback socket. send() writes the caller's bytes as they are;
 * received bytes gather in buffer_, from which read_answer() cuts one answer at a time, calling
 * fill() when it needs more. What follows that answer stays in buffer_ for the next call, and
 * read_until_closed() hands over whatever is left together with newly received bytes.
 */
#include "support/raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace mw::test {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::optional<std::string> RawAnswer::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        // The comparison is exact and read_answer() stores names in lower case, so the name asked
        // for must be in lower case too.
        if (n == name) return v;
    }
    return std::nullopt;
}

std::size_t RawAnswer::header_count(std::string_view name) const {
    std::size_t count = 0;
    for (const auto& [n, v] : headers) count += n == name;
    return count;
}

RawConnection::RawConnection(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a
        // SIGPIPE that could end the test process. After a partial write the loop goes on from the
        // first unsent byte.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool RawConnection::fill(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    // The wait starts anew with each fill, so an answer that arrives in pieces may take longer
    // than this in all.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawAnswer> RawConnection::read_answer(bool head, std::chrono::milliseconds wait) {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(wait)) return std::nullopt;
    }
    RawAnswer answer;
    // Keeps the last header's line end but not the blank line, so each search for a line end below
    // finds one.
    const std::string head_text = buffer_.substr(0, end + 2);
    std::size_t line_end = head_text.find("\r\n");
    const std::string status_line = head_text.substr(0, line_end);
    if (status_line.rfind("HTTP/1.", 0) != 0 || status_line.size() < 12) return std::nullopt;
    // In "HTTP/1.1 200 OK" the code starts at offset 9 and ends before offset 12, hence the
    // minimum size above.
    answer.status = std::atoi(status_line.c_str() + 9);
    for (std::size_t pos = line_end + 2; pos < head_text.size(); pos = line_end + 2) {
        line_end = head_text.find("\r\n", pos);
        const std::string line = head_text.substr(pos, line_end - pos);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        answer.headers.emplace_back(lower(line.substr(0, colon)), trim(std::string_view(line).substr(colon + 1)));
    }
    const std::size_t length = head ? 0 : std::strtoull(answer.header("content-length").value_or("0").c_str(), nullptr, 10);
    // Nothing is erased until the body is whole, so after a timeout another call can parse the
    // same answer from its start.
    while (buffer_.size() < end + 4 + length) {
        if (!fill(wait)) return std::nullopt;
    }
    answer.body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return answer;
}

std::pair<std::string, bool> RawConnection::read_until_closed(std::chrono::milliseconds wait) {
    while (true) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return {std::move(buffer_), false};
        char chunk[16384];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // An error such as a reset counts as closed, just like an orderly end of stream.
        if (n <= 0) return {std::move(buffer_), true};
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace mw::test
