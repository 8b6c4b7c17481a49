// The content type of an embedded front-end file: known byte signatures
// first, then the path's suffix, with "text/html" when neither decides.
#pragma once

#include <span>
#include <string_view>

namespace mw {

// One row of the byte-signature table; `matches` looks at the leading bytes.
struct MimeSignature {
    std::string_view mime;
    bool (*matches)(std::string_view bytes);
};

// Rows in the order they are tried: machine formats, e-books, images, video,
// audio, fonts, office documents, archives, text.
std::span<const MimeSignature> mime_signatures();

// The type by signature (skipped for ".svg" paths, whose text would look like
// markup), else by suffix; "text/html" as the fallback.
std::string_view asset_content_type(std::string_view bytes, std::string_view path);

// The type by the text after the path's last "." (the whole path when none).
std::string_view content_type_for_suffix(std::string_view path);

}  // namespace mw
