// A small strict JSON reader for the few flat records the host reads from the
// game server and from its own credential entry, and the writer for the texts
// it produces.
//
// A record is a fixed list of fields, each a string or an unsigned 64-bit
// integer. It reads either as an object (keys in any order, unknown keys
// skipped whatever they hold, a known key twice refused, every field required)
// or as an array holding exactly the field values in declared order. Only
// space, tab, line feed and carriage return count as whitespace, so a body
// that starts with a byte-order mark is refused. Integers are plain digits:
// no sign, fraction or exponent, and nothing beyond 2^64 - 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "result.hpp"
#include "text.hpp"

namespace mw::json {

enum class FieldKind { String, UInt64 };

struct FieldSpec {
    std::string_view key;
    FieldKind kind;
};

using FieldValue = std::variant<std::string, std::uint64_t>;

// Reads the whole text as one record of `fields`; the values come back in the
// order of `fields`. The error text names the fault for debugging only.
Result<std::vector<FieldValue>> read_record(std::string_view text, const std::vector<FieldSpec>& fields);

using mw::is_valid_utf8;

// A JSON string literal with the quotes: `"` and `\` escaped, control
// characters as \b \f \n \r \t or \u00XX, everything else as it is.
std::string quote(std::string_view text);

}  // namespace mw::json
