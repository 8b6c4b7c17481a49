/*
 * Reads one flat JSON record, given as an object or as an array in field order, into values
 * ordered like the caller's field list, and quotes strings for output. A Reader moves a single
 * cursor forward over the text and keeps the first fault it meets; read_record drives it, decoding
 * the wanted fields and checking but discarding values under unknown keys. Whitespace is skipped
 * by the callers, since the string, integer and punctuation reads expect their token right at the
 * cursor. Everything after the record except whitespace is an error.
 */
#include "strict_json.hpp"

#include <optional>

#include "text.hpp"

namespace mw::json {

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes one code point in one to four bytes: U+20AC becomes E2 82 AC. It does no checking of its
// own; the caller passes no surrogates, and a decoded pair cannot exceed U+10FFFF.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A cursor over the text. Every read_* either consumes one well-formed token
// and returns true, or returns false with `fault` set.
class Reader {
public:
    // Holds only a view, so the text must outlive the reader.
    explicit Reader(std::string_view text) : s_(text) {}

    std::string fault;

    bool at_end() const { return pos_ >= s_.size(); }
    // Gives '\0' at the end, which a real zero byte in the text gives as well; at_end() is what
    // tells the two apart.
    char peek() const { return at_end() ? '\0' : s_[pos_]; }
    void skip_ws() {
        while (!at_end() && is_ws(s_[pos_])) ++pos_;
    }
    bool fail(std::string why) {
        // The first fault wins, and its position is where the cursor stands at the time of the
        // call, so callers must not move the cursor before failing.
        if (fault.empty()) fault = std::move(why) + " at byte " + std::to_string(pos_);
        return false;
    }
    bool expect(char c) {
        if (peek() != c || at_end()) return fail(std::string("expected '") + c + "'");
        ++pos_;
        return true;
    }

    // A string literal, escapes decoded into `out` (when given).
    bool read_string(std::string* out) {
        if (peek() != '"' || at_end()) return fail("expected a string");
        ++pos_;
        // Marks the start of the raw literal, which is checked as UTF-8 as a whole once the
        // closing quote is found.
        const std::size_t start = pos_;
        std::string value;
        while (true) {
            if (at_end()) return fail("unterminated string");
            const char c = s_[pos_];
            if (c == '"') break;
            // The cast matters where char is signed: bytes of 0x80 and above would otherwise be
            // negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\') {
                value += c;
                ++pos_;
                continue;
            }
            ++pos_;
            if (at_end()) return fail("unterminated escape");
            // The cursor is already past the escape letter here, so an "unknown escape" fault
            // names the byte after it.
            const char e = s_[pos_++];
            switch (e) {
                case '"': value += '"'; break;
                case '\\': value += '\\'; break;
                case '/': value += '/'; break;
                case 'b': value += '\b'; break;
                case 'f': value += '\f'; break;
                case 'n': value += '\n'; break;
                case 'r': value += '\r'; break;
                case 't': value += '\t'; break;
                case 'u': {
                    char32_t unit = 0;
                    if (!read_hex4(unit)) return false;
                    // A low half is valid only straight after a high one. Refusing lone halves
                    // keeps the decoded value valid UTF-8.
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone low surrogate");
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (s_.substr(pos_, 2) != "\\u") return fail("lone high surrogate");
                        pos_ += 2;
                        char32_t low = 0;
                        if (!read_hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(value, unit);
                    break;
                }
                default:
                    return fail("unknown escape");
            }
        }
        // Escapes are ASCII, so checking the raw literal checks every raw byte.
        if (!is_valid_utf8(s_.substr(start, pos_ - start))) return fail("string is not valid UTF-8");
        ++pos_;  // closing quote
        // `out` is written only when the whole literal was good; on failure it keeps its old
        // value.
        if (out) *out = std::move(value);
        return true;
    }

    // A plain non-negative integer that fits in 64 bits.
    bool read_u64(std::uint64_t& out) {
        if (peek() == '-' && !at_end()) return fail("negative integer");
        if (!is_digit(peek()) || at_end()) return fail("expected an integer");
        std::uint64_t value = 0;
        if (s_[pos_] == '0') {
            ++pos_;
            // A zero must stand alone: "0" is read as 0, "01" is refused.
            if (is_digit(peek()) && !at_end()) return fail("leading zero");
        } else {
            while (!at_end() && is_digit(s_[pos_])) {
                const std::uint64_t digit = static_cast<std::uint64_t>(s_[pos_] - '0');
                // Checks before multiplying, so `value` cannot wrap: 18446744073709551615 is
                // accepted and 18446744073709551616 is not.
                if (value > (UINT64_MAX - digit) / 10) return fail("integer beyond 64 bits");
                value = value * 10 + digit;
                ++pos_;
            }
        }
        const char next = peek();
        // Without this, "1.5" or "1e3" would be read as 1 and the fault would surface later as a
        // misplaced character.
        if (!at_end() && (next == '.' || next == 'e' || next == 'E')) return fail("not a plain integer");
        out = value;
        return true;
    }

    // Any JSON value, not kept. Nesting is tracked on the heap, so depth
    // cannot exhaust the stack.
    bool skip_value() {
        // The containers entered and not yet closed, innermost last. For [1,{"a":2}] it grows to
        // '[' '{', the brace pops one, the bracket pops the other, and the empty stack ends the
        // value.
        std::vector<char> open;  // '{' or '['
        while (true) {
            skip_ws();
            // A value starts here.
            const char c = peek();
            if (at_end()) return fail("expected a value");
            // Stays true for scalars and empty containers, which are complete at once; a container
            // with content clears it, so the loop goes on to its first element.
            bool done_value = true;
            if (c == '{') {
                ++pos_;
                skip_ws();
                if (peek() == '}' && !at_end()) {
                    ++pos_;
                } else {
                    open.push_back('{');
                    // In an object the key and colon are consumed here, so the next round of the
                    // loop starts at the member's value, just as in an array.
                    if (!read_member_head()) return false;
                    done_value = false;
                }
            } else if (c == '[') {
                ++pos_;
                skip_ws();
                if (peek() == ']' && !at_end()) {
                    ++pos_;
                } else {
                    open.push_back('[');
                    done_value = false;
                }
            } else if (c == '"') {
                if (!read_string(nullptr)) return false;
            } else if (c == '-' || is_digit(c)) {
                if (!skip_number()) return false;
            } else if (!skip_literal()) {
                return false;
            }
            if (!done_value) continue;
            // After a value: close containers or move to the next element.
            while (true) {
                // The outermost value is complete; what follows it is left for the caller to
                // judge.
                if (open.empty()) return true;
                skip_ws();
                if (at_end()) return fail("unterminated container");
                const char d = s_[pos_++];
                if (d == ',') {
                    if (open.back() == '{') {
                        skip_ws();
                        if (!read_member_head()) return false;
                    }
                    // Back to the outer loop, which demands a value, so the trailing comma in
                    // "[1,]" is refused there. In an object the missing key already fails in
                    // read_member_head.
                    break;
                }
                if (d == (open.back() == '{' ? '}' : ']')) {
                    open.pop_back();
                    // The closed container is itself a finished value of its parent, so the same
                    // checks run again one level up.
                    continue;
                }
                // Steps back so that the fault names the unexpected byte itself.
                --pos_;
                return fail("expected ',' or the end of a container");
            }
        }
    }

    // `"key" :` of an object member (the key itself is not kept).
    bool read_member_head() {
        if (!read_string(nullptr)) return false;
        skip_ws();
        return expect(':');
    }

    std::size_t pos() const { return pos_; }

private:
    bool read_hex4(char32_t& out) {
        // The cursor never passes the end, so the subtraction cannot wrap.
        if (s_.size() - pos_ < 4) return fail("short \\u escape");
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex_value(s_[pos_ + i]);
            if (h < 0) return fail("bad \\u escape");
            v = (v << 4) | static_cast<char32_t>(h);
        }
        pos_ += 4;
        out = v;
        return true;
    }

    bool skip_number() {
        if (peek() == '-') ++pos_;
        if (at_end() || !is_digit(s_[pos_])) return fail("bad number");
        // Stops after a leading zero; in "01" the 1 is left over, and the caller refuses it where
        // it expects a comma or a closing bracket.
        if (s_[pos_] == '0') {
            ++pos_;
        } else {
            while (!at_end() && is_digit(s_[pos_])) ++pos_;
        }
        if (!at_end() && s_[pos_] == '.') {
            ++pos_;
            if (at_end() || !is_digit(s_[pos_])) return fail("bad fraction");
            while (!at_end() && is_digit(s_[pos_])) ++pos_;
        }
        if (!at_end() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (!at_end() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (at_end() || !is_digit(s_[pos_])) return fail("bad exponent");
            while (!at_end() && is_digit(s_[pos_])) ++pos_;
        }
        return true;
    }

    bool skip_literal() {
        for (std::string_view word : {"true", "false", "null"}) {
            // Matches the word only: in "truex" the x stays behind and fails as the next token.
            if (s_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                return true;
            }
        }
        return fail("unexpected character");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Reads the one token that `kind` asks for, with no conversion: a quoted number does not pass as
// an integer, and null passes as neither kind.
bool read_field(Reader& r, FieldKind kind, FieldValue& out) {
    if (kind == FieldKind::String) {
        std::string s;
        if (!r.read_string(&s)) return false;
        out = std::move(s);
    } else {
        std::uint64_t n = 0;
        if (!r.read_u64(n)) return false;
        out = n;
    }
    return true;
}

}  // namespace

Result<std::vector<FieldValue>> read_record(std::string_view text, const std::vector<FieldSpec>& fields) {
    Reader r(text);
    // One slot per wanted field, in the caller's order. A filled slot reveals a duplicate key, an
    // empty one a missing field.
    std::vector<std::optional<FieldValue>> seen(fields.size());
    r.skip_ws();
    if (r.at_end()) return error("empty text");

    if (r.peek() == '{') {
        r.expect('{');
        r.skip_ws();
        if (r.peek() == '}' && !r.at_end()) {
            r.expect('}');
        } else {
            while (true) {
                std::string key;
                if (!r.read_string(&key)) return error(r.fault);
                r.skip_ws();
                if (!r.expect(':')) return error(r.fault);
                r.skip_ws();
                std::size_t index = fields.size();
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (fields[i].key == key) index = i;
                }
                if (index == fields.size()) {
                    // Unknown members must still be well-formed JSON, but repeating one is not an
                    // error.
                    if (!r.skip_value()) return error(r.fault);
                } else {
                    if (seen[index]) return error("duplicate field `" + key + "`");
                    FieldValue value;
                    if (!read_field(r, fields[index].kind, value)) return error(r.fault);
                    seen[index] = std::move(value);
                }
                r.skip_ws();
                if (r.peek() == ',' && !r.at_end()) {
                    r.expect(',');
                    r.skip_ws();
                    // Goes back to reading a key, so a comma right before the closing brace fails.
                    continue;
                }
                if (!r.expect('}')) return error(r.fault);
                break;
            }
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!seen[i]) return error("missing field `" + std::string(fields[i].key) + "`");
        }
    } else if (r.peek() == '[') {
        r.expect('[');
        // The array form is purely positional and must hold exactly one value per field: too few
        // fail at the comma, too many at the closing bracket.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            r.skip_ws();
            if (i > 0) {
                if (!r.expect(',')) return error(r.fault);
                r.skip_ws();
            }
            FieldValue value;
            if (!read_field(r, fields[i].kind, value)) return error(r.fault);
            seen[i] = std::move(value);
        }
        r.skip_ws();
        if (!r.expect(']')) return error(r.fault);
    } else {
        return error("expected an object or an array at byte " + std::to_string(r.pos()));
    }

    r.skip_ws();
    if (!r.at_end()) return error("trailing characters at byte " + std::to_string(r.pos()));
    std::vector<FieldValue> values;
    values.reserve(fields.size());
    // Both forms have filled every slot by now or returned an error, so the dereference always
    // finds a value.
    for (auto& v : seen) values.push_back(std::move(*v));
    return values;
}

// Escapes the quote, the backslash and control characters below 0x20; all other bytes pass through
// unchanged and are not checked as UTF-8.
std::string quote(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        // Unsigned, so that bytes of multi-byte characters do not turn negative and fall under the
        // 0x20 test below.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace mw::json
