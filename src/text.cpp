/*
 * Works on raw bytes, without the locale. next_code_point is the one decoder: is_valid_utf8 and
 * trim_unicode walk a text with it from offset 0 and stop at the first malformed sequence. The
 * case-folding comparisons and percent_decode go byte by byte and accept bytes that are not UTF-8.
 */
#include "text.hpp"

namespace mw {

bool next_code_point(std::string_view s, std::size_t& i, char32_t& cp) {
    // The caller must ensure i < s.size(). On failure i stays where it was, though cp may already
    // have been overwritten.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three. A stray continuation byte
    // such as 0x80 gives 0 and is refused.
    const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 0x2) return false;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Indexed by length. C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is
    // refused as overlong.
    static constexpr char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size()) {
        if (!next_code_point(bytes, i, cp)) return false;
    }
    return true;
}

bool is_unicode_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::optional<std::string> trim_unicode(std::string_view s) {
    std::size_t i = 0, first = std::string_view::npos, last_end = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        char32_t cp = 0;
        if (!next_code_point(s, i, cp)) return std::nullopt;
        if (!is_unicode_space(cp)) {
            if (first == std::string_view::npos) first = start;
            // Moves on with each non-space character, so inner spaces survive and trailing ones
            // fall away.
            last_end = i;
        }
    }
    if (first == std::string_view::npos) return std::string();
    return std::string(s.substr(first, last_end - first));
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && istarts_with_ascii(a, b);
}

bool istarts_with_ascii(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ascii_lower(s[i]) != ascii_lower(prefix[i])) return false;
    }
    return true;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Needs two more characters, so a "%4" at the end is copied unchanged. For "%2F", 2 * 16 +
        // 15 gives 47, a slash.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace mw
