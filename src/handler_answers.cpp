// The handler's pure answer builders: response constructors, header look-up,
// the MIME table, byte ranges, the page security policy and the origin test.
// Kept apart from handler.cpp so that they carry no dependency on the art
// cache or the session store.
#include <array>
#include <charconv>
#include <utility>

#include "handler.hpp"
#include "text.hpp"

namespace mw {

namespace {

// Extensions are stored without the dot and in lower case, because only the path's side is folded
// before the comparison.
struct MimeRow {
    std::string_view extension;
    std::string_view mime;
};

// Extensions compared after folding ASCII letters to lower case.
constexpr std::array<MimeRow, 18> MIME_TABLE{{
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"ttf", "font/ttf"},
    {"woff2", "font/woff2"},
    {"ogg", "audio/ogg"},
    {"mp3", "audio/mpeg"},
    {"wasm", "application/wasm"},
    {"webmanifest", "application/manifest+json"},
}};

constexpr std::string_view OCTET_STREAM = "application/octet-stream";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Gives a view into the caller's text, so the result lives no longer than that text; blank text
// gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}


// An optional "+" and one or more ASCII digits whose value fits 64 bits.
std::optional<std::uint64_t> parse_range_number(std::string_view s) {
    // std::from_chars takes no plus sign, so it is dropped here: "+5" reads as 5, while a lone "+"
    // leaves nothing and is refused next.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t value = 0;
    // A value past 64 bits, such as 18446744073709551616, comes back as an error code instead of
    // wrapping round.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

HandlerResponse make_response(std::uint16_t status, std::string_view content_type, std::string body) {
    HandlerResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::string(content_type));
    // Tells the browser to keep to the stated Content-Type and not guess one from the body.
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.body = std::move(body);
    return response;
}

HandlerResponse json_response(std::uint16_t status, const nlohmann::json& value) {
    // nlohmann's object type is a std::map over std::string, so members come
    // out in byte-wise key order. Invalid UTF-8 is replaced rather than thrown:
    // an answer must always be built.
    std::string body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    HandlerResponse response = make_response(status, "application/json", std::move(body));
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

HandlerResponse error_json(std::uint16_t status, std::string_view message) {
    // The nested braces make nlohmann build an object from one key and value, so the message
    // "busy" becomes {"error":"busy"}.
    return json_response(status, nlohmann::json{{"error", std::string(message)}});
}

// Gives a copy of the first match in list order, so later repeats of a name are not seen. A header
// that is present but empty gives an empty string, which differs from no value.
std::optional<std::string> header_value(const HandlerRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        if (iequals_ascii(key, name)) return value;
    }
    return std::nullopt;
}

std::string mime_for_path(std::string_view path) {
    // The last dot decides: "app.min.JS" is looked up as "js". Without a dot the whole path is the
    // key, and a dot in a folder name, as in "v1.2/readme", gives "2/readme", which matches no row
    // and falls through to the octet stream type.
    auto dot = path.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    std::string folded(extension);
    for (char& c : folded) c = ascii_lower(c);
    for (const auto& row : MIME_TABLE) {
        if (row.extension == folded) return std::string(row.mime);
    }
    return std::string(OCTET_STREAM);
}

RangeAnswer apply_range(const std::optional<std::string>& range, std::string body) {
    // Taken before the body can be moved away, since the lambdas and the checks below rely on it.
    const std::uint64_t length = body.size();
    // Moves the body out through a reference, so it may run once only, and its result must be
    // returned at once.
    auto whole = [&body]() { return RangeAnswer{200, std::move(body), std::nullopt}; };
    auto unsatisfiable = [length]() {
        return RangeAnswer{416, std::string(), "bytes */" + std::to_string(length)};
    };

    if (!range) return whole();
    std::string_view value = trim(*range);
    if (!value.starts_with("bytes=")) return whole();
    std::string_view spec = value.substr(6);
    // The first dash splits the range; a further one lands in the second half and fails the digit
    // check, so "1-2-3" gets the whole body.
    auto dash = spec.find('-');
    if (dash == std::string_view::npos) return whole();
    // A list of ranges would need a multipart answer, so it gets the whole body instead.
    if (spec.find(',') != std::string_view::npos) return whole();
    std::string_view first = spec.substr(0, dash);
    std::string_view last = spec.substr(dash + 1);

    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (!first.empty()) {
        // An empty body must leave here, because length - 1 below would wrap round to the largest
        // 64-bit value.
        if (length == 0) return whole();
        auto from = parse_range_number(first);
        if (!from) return whole();
        start = *from;
        if (last.empty()) {
            end = length - 1;
        } else {
            auto to = parse_range_number(last);
            if (!to) return whole();
            // An end past the body is cut to the last byte: "5-100" on 10 bytes ends at 9.
            end = std::min(*to, length - 1);
        }
    } else {
        // With nothing before the dash, the number counts bytes from the end; a bare "-" gives
        // neither number and gets the whole body.
        if (length == 0 || last.empty()) return whole();
        auto suffix = parse_range_number(last);
        if (!suffix) return whole();
        if (*suffix == 0) return unsatisfiable();
        // A suffix longer than the body selects all of it; subtracting without the test would wrap
        // below zero.
        start = *suffix <= length ? length - *suffix : 0;
        end = length - 1;
    }

    // Catches a start past the end and reversed ranges such as "5-2". After it, start <= end <
    // length holds, so the slice below lies inside the body.
    if (start >= length || end < start) return unsatisfiable();
    // Both ends are inclusive, hence the + 1.
    std::string slice = body.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start + 1));
    return RangeAnswer{206, std::move(slice),
                       "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(length)};
}

// Swaps only the scheme and keeps the rest of the URL as it stands; text with neither scheme is
// returned unchanged.
std::string ws_origin(std::string_view base_url) {
    if (base_url.starts_with("https://")) return "wss://" + std::string(base_url.substr(8));
    if (base_url.starts_with("http://")) return "ws://" + std::string(base_url.substr(7));
    return std::string(base_url);
}

std::string content_security_policy(std::string_view server_url) {
    // The web view layer carries no native message channel of its own over an
    // origin, so connect-src names only the page, the game socket and "ipc:".
    const std::array<std::pair<std::string_view, std::string>, 12> directives{{
        {"default-src", "'self'"},
        {"script-src", "'self'"},
        {"style-src", "'self' 'unsafe-inline'"},
        {"img-src", "'self' data: blob:"},
        {"connect-src", "'self' " + ws_origin(server_url) + " ipc:"},
        {"font-src", "'self'"},
        {"media-src", "'self' blob:"},
        {"worker-src", "'self'"},
        {"object-src", "'none'"},
        {"base-uri", "'none'"},
        {"form-action", "'self'"},
        {"frame-ancestors", "'none'"},
    }};
    std::string policy;
    for (const auto& [name, sources] : directives) {
        // The separator goes before each directive but the first, so the policy has no trailing
        // one.
        if (!policy.empty()) policy += "; ";
        policy += name;
        policy += ' ';
        policy += sources;
    }
    return policy;
}

std::string content_security_policy(const Handler& handler) {
    return content_security_policy(handler.config().server_url);
}

bool is_local_origin(std::string_view origin) {
    if (origin == "mwapp://localhost") return true;
    constexpr std::string_view test_origin = "http://mwapp.localhost";
    if (!origin.starts_with(test_origin)) return false;
    std::string_view rest = origin.substr(test_origin.size());
    if (rest.empty()) return true;
    // The prefix test alone would also accept a longer host name, so whatever follows must be a
    // colon and one to five digits: 2 to 6 characters, as in ":8080".
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace mw
