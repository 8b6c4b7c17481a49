// Content codings of HTTP answers (gzip, deflate, br), decoded as the bytes
// arrive. The HTTP client decodes them itself rather than leaving it to
// libcurl, because libcurl takes a coded stream that stops short (a gzip
// answer cut off, with a Content-Length that matches the cut) as a complete
// answer; here a stream that has not reached its end is an error.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace mw {

enum class ContentCoding { Identity, Gzip, Deflate, Brotli };

// The coding named by an answer's Content-Encoding lines (their values, in
// order; none for an answer without the header). "identity" is no coding;
// an unknown coding, or more than one, is an error.
Result<ContentCoding> content_coding_of(const std::vector<std::string>& values);

class ContentDecoder {
public:
    explicit ContentDecoder(ContentCoding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes the next bytes of the coded stream and hands the decoded bytes
    // to `out` piece by piece; `out` answers false to stop (the result is
    // then an error too). An error when the bytes are not valid in the
    // coding, or come after the end of the stream.
    Status push(std::string_view coded, const std::function<bool(std::string_view)>& out);

    // Whether the coded stream has reached its proper end (always, for no
    // coding; never, for a coded stream that has had no bytes). An answer
    // with a body whose stream has not is cut short.
    bool finished() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace mw
