// A raw HTTP/1.1 client connection to 127.0.0.1, for tests of our own
// servers: bytes are written exactly as given (several requests at once, half
// a request, garbage), and answers are read one at a time by their
// Content-Length.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mw::test {

struct RawAnswer {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
    std::string body;

    // The first header of that name (lower case), if any.
    std::optional<std::string> header(std::string_view name) const;
    std::size_t header_count(std::string_view name) const;
};

class RawConnection {
public:
    // Connects at once; connected() is false when the port refuses.
    explicit RawConnection(std::uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(std::string_view bytes);
    // The next answer; nothing when the server closes the connection, or
    // sends nothing for `wait`, before a whole answer has come. An answer to
    // HEAD has no body whatever its Content-Length says.
    std::optional<RawAnswer> read_answer(bool head = false, std::chrono::milliseconds wait = std::chrono::seconds(30));
    // Waits up to `wait` for the server to close the connection; gives the
    // bytes that came meanwhile, and whether it closed (or reset) it.
    std::pair<std::string, bool> read_until_closed(std::chrono::milliseconds wait = std::chrono::seconds(30));

private:
    // More bytes into the buffer; false on the end of stream, a reset or `wait` without a byte.
    bool fill(std::chrono::milliseconds wait);

    int fd_ = -1;
    std::string buffer_;
};

}  // namespace mw::test
