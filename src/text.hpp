// Small text helpers shared by the host: UTF-8 checks, Unicode white space,
// ASCII digits and case folding, and percent-decoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mw {

// Decodes one UTF-8 code point at `i` and moves past it; false for a malformed
// sequence (overlong forms, surrogates and values past U+10FFFF included).
bool next_code_point(std::string_view s, std::size_t& i, char32_t& cp);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Unicode's White_Space property.
bool is_unicode_space(char32_t cp);

// The text without Unicode white space at either end; nothing when it is not
// valid UTF-8.
std::optional<std::string> trim_unicode(std::string_view s);

// An ASCII digit, whatever the locale says.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_lower(std::string_view s);

// Comparisons with ASCII letters folded to lower case, other bytes exact.
bool iequals_ascii(std::string_view a, std::string_view b);
bool istarts_with_ascii(std::string_view s, std::string_view prefix);

// "%XY" with two hex digits becomes that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view s);

}  // namespace mw
