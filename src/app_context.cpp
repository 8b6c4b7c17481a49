/*
 * Turns the build's generated constants into one owned record and answers request paths from the
 * embedded asset table. A request path is first normalised, then turned into a table key, and the
 * look-up tries a few variants of that key before it settles for the front end's index page.
 * Decoded paths and HTML bodies both pass through the same UTF-8 repair, so later code sees
 * well-formed text. The icon is optional: when it is absent or cannot be decoded, the record is
 * still built without it.
 */
#include "app_context.hpp"

#include <cstdio>

#include "asset_mime.hpp"
#include "generated/app_record.hpp"
#include "text.hpp"

namespace mw {

nlohmann::ordered_json UpdaterSettings::to_json() const {
    // An ordered object writes its keys in insertion order, so the order of these assignments is
    // the order of the output.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["endpoints"] = endpoints;
    j["pubkey"] = pubkey;
    j["requireSignedVersion"] = require_signed_version;
    j["windows"] = nlohmann::ordered_json::object();
    j["windows"]["installMode"] = windows_install_mode;
    return j;
}

namespace {

// Copies the views into strings that own their text, as the configuration structs hold them.
std::vector<std::string> texts(std::span<const std::string_view> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

AppConfig generated_config() {
    AppConfig config;
    config.product_name = generated::PRODUCT_NAME;
    config.version = generated::VERSION;
    config.identifier = generated::IDENTIFIER;
    config.frontend_dist = generated::FRONTEND_DIST;
    config.bundle_icons = texts(generated::BUNDLE_ICONS);

    UpdaterSettings updater;
    updater.endpoints = texts(generated::UPDATER_ENDPOINTS);
    updater.pubkey = generated::UPDATER_PUBKEY;
    updater.require_signed_version = generated::UPDATER_REQUIRE_SIGNED_VERSION;
    updater.windows_install_mode = generated::UPDATER_WINDOWS_INSTALL_MODE;
    config.plugin_settings = nlohmann::ordered_json::object();
    config.plugin_settings["updater"] = updater.to_json();
    return config;
}

AppPackage generated_package() {
    AppPackage package;
    package.name = generated::PACKAGE_NAME;
    // The build refuses a configuration whose version does not parse.
    package.version = SemVer::parse(generated::VERSION).value();
    package.authors = texts(generated::PACKAGE_AUTHORS);
    package.description = generated::PACKAGE_DESCRIPTION;
    package.package_name = generated::PACKAGE_ID;
    return package;
}

// Length of the well-formed UTF-8 sequence at `i`, or of its maximal
// ill-formed subpart (as a negative number, at least 1 byte).
int utf8_sequence(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    int len;
    // `lo` and `hi` bound only the second byte. The narrower ranges shut out overlong forms (after
    // E0 and F0), surrogates (after ED) and values above U+10FFFF (after F4); later bytes take the
    // full 80 to BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) { len = 3; lo = 0xA0; }
    else if (c == 0xED) { len = 3; hi = 0x9F; }
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) { len = 4; lo = 0x90; }
    else if (c == 0xF4) { len = 4; hi = 0x8F; }
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else return -1;
    for (int k = 1; k < len; ++k) {
        // The first `k` bytes were fine and the next is absent or wrong, so they form one
        // ill-formed part. For E2 82 41 the result is -2: one replacement for two bytes, and the
        // 41 is read again as "A".
        if (i + k >= s.size()) return -k;
        unsigned char d = byte(i + k);
        unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (d < min || d > max) return -k;
    }
    return len;
}

bool is_sep(char c) { return c == '/' || c == '\\'; }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A Windows drive ("C:") or share ("\\server\share") prefix at the start.
std::size_t windows_prefix_length(std::string_view p) {
    if (p.size() >= 2 && is_alpha(p[0]) && p[1] == ':') return 2;
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        // \\server\share: the prefix runs to the end of the share name.
        std::size_t seps = 0, i = 2;
        for (; i < p.size(); ++i) {
            if (is_sep(p[i]) && ++seps == 2) break;
        }
        // For "\\server\share\x" the second separator after the opening pair is at index 14, so
        // the prefix is "\\server\share". With fewer separators the whole text is the prefix.
        return i;
    }
    return 0;
}

// The path after the trailing "/", percent-decoding and the leading "/" are
// dealt with: the text whose suffix decides the content type.
std::string normalised_request_path(std::string_view path) {
    // Only one trailing slash goes, and it goes before decoding, so an encoded "%2F" at the end is
    // not taken for it. "/" becomes empty here and therefore "index.html" below.
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = utf8_lossy(percent_decode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

// Rebuilds the path with "/" before every kept segment: "a//b/./c" gives "/a/b/c", "C:\x" gives
// "C:/x" and "./a" gives "/./a". An empty path gives an empty key.
std::string key_of(std::string_view p) {
    std::string key;
    std::size_t prefix = windows_prefix_length(p);
    key.append(p.substr(0, prefix));
    std::string_view rest = p.substr(prefix);
    bool first = true;
    std::size_t i = 0;
    // The bound includes the end itself, where the segment is empty and dropped; `i` then steps
    // past the end and stops the loop.
    while (i <= rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !is_sep(rest[j])) ++j;
        std::string_view seg = rest.substr(i, j - i);
        // A "." only counts at the very start of a relative path.
        bool keep = !seg.empty() && (seg != "." || (first && i == 0 && prefix == 0));
        if (keep) {
            key += '/';
            key.append(seg);
        }
        first = false;
        i = j + 1;
    }
    return key;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // The length is never 0, so each round moves forward by at least one byte.
        int n = utf8_sequence(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out += "\xEF\xBF\xBD";
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::string asset_key_for_path(std::string_view path) { return key_of(normalised_request_path(path)); }

std::optional<Asset> resolve_asset(const EmbeddedAssetTable& table, std::string_view path) {
    const std::string p = normalised_request_path(path);
    // The order matters, as the first key present wins. "about" tries "/about", "/about.html",
    // "/about/index.html" and at last "/index.html", which lets an unknown path open the front
    // end's main page.
    const std::string candidates[] = {key_of(p), key_of(p + ".html"), key_of(p + "/index.html"), "/index.html"};
    for (const std::string& key : candidates) {
        std::optional<std::string> bytes = table.get(key);
        if (!bytes) continue;
        if (key.ends_with(".html")) *bytes = utf8_lossy(*bytes);
        // The type is worked out from the requested path and the bytes, not from the key that
        // matched. It has to be done before the bytes are moved into the result.
        std::string mime(asset_content_type(*bytes, p));
        return Asset{std::move(*bytes), std::move(mime)};
    }
    return std::nullopt;
}

std::optional<Asset> resolve_asset(const AppContext& context, std::string_view path) {
    return resolve_asset(context.assets, path);
}

std::optional<platform::RgbaImage> load_default_window_icon() {
    if (generated::ICON_PNG_SIZE == 0) return std::nullopt;  // no icon configured
    std::string_view png(reinterpret_cast<const char*>(generated::ICON_PNG), generated::ICON_PNG_SIZE);
    auto image = platform::decode_png_icon(png);
    if (!image) {
        std::fprintf(stderr, "[mw-desktop] app: failed to load the default window icon: %s\n", image.message().c_str());
        return std::nullopt;
    }
    return std::move(image).value();
}

AppContext build_app_context(EmbeddedAssetTable table) {
    AppConfig config = generated_config();
    std::optional<platform::RgbaImage> icon = load_default_window_icon();
    AppPackage package = generated_package();
    // The authority starts from the full catalogue and an empty set of grants.
    CommandAuthority authority(build_command_catalogue(), CommandGrants{});
    return AppContext{std::move(config), std::move(table), std::move(icon), std::move(package), std::move(authority)};
}

}  // namespace mw
