#include "app_record.hpp"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "semver.hpp"
#include "table_builder.hpp"

namespace mw::embed {
namespace {

using nlohmann::json;

std::optional<std::string> base64_decode(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(len);
    return out;
}

// The value at `path` ("a.b.c") as text; an error naming the key otherwise.
Result<std::string> text_at(const json& j, std::initializer_list<const char*> path) {
    const json* node = &j;
    std::string name;
    for (const char* key : path) {
        name += name.empty() ? key : std::string(".") + key;
        if (!node->is_object() || !node->contains(key)) return error("the configuration lacks " + name);
        node = &(*node)[key];
    }
    if (!node->is_string() || node->get<std::string>().empty()) return error(name + " must be non-empty text");
    return node->get<std::string>();
}

Result<std::vector<std::string>> texts_at(const json& j, std::initializer_list<const char*> path, bool allow_empty) {
    const json* node = &j;
    std::string name;
    for (const char* key : path) {
        name += name.empty() ? key : std::string(".") + key;
        if (!node->is_object() || !node->contains(key)) return error("the configuration lacks " + name);
        node = &(*node)[key];
    }
    if (!node->is_array() || (!allow_empty && node->empty())) return error(name + " must be a list of texts");
    std::vector<std::string> out;
    for (const auto& item : *node) {
        if (!item.is_string() || item.get<std::string>().empty()) return error(name + " must be a list of texts");
        out.push_back(item.get<std::string>());
    }
    return out;
}

bool reverse_domain(std::string_view id) {
    int labels = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = id.find('.', start);
        std::string_view label = id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty()) return false;
        for (char c : label) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok) return false;
        }
        ++labels;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return labels >= 2;
}

std::string list_literal(const char* name, const std::vector<std::string>& items) {
    std::string out = "inline constexpr std::array<std::string_view, " + std::to_string(items.size()) + "> " + name + "{{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + cpp_literal(items[i]);
    return out + "}};\n";
}

}  // namespace

Status check_minisign_pubkey(std::string_view pubkey) {
    if (sodium_init() < 0) return error("libsodium failed to start");
    // minisign writes the key id without leading zeros: a key whose id starts
    // with a zero byte makes a shorter file, and has to be made again.
    if (pubkey.size() != 152) {
        return error("the updater public key must be 152 characters of base64 (a minisign key whose id starts "
                     "with two zero digits makes a shorter file: make another key)");
    }
    auto file = base64_decode(pubkey);
    if (!file) return error("the updater public key is not valid base64");
    // "untrusted comment: ...\n" then the base64 of "Ed", the key id and the key.
    auto newline = file->find('\n');
    if (file->rfind("untrusted comment:", 0) != 0 || newline == std::string::npos) {
        return error("the updater public key is not a minisign public-key file");
    }
    std::string line = file->substr(newline + 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    auto key = base64_decode(line);
    if (!key || key->size() != 42 || key->rfind("Ed", 0) != 0) {
        return error("the updater public key does not hold an Ed25519 minisign key");
    }
    return ok();
}

Result<std::string> emit_app_record(std::string_view config_json, const std::filesystem::path& config_dir,
                                    const std::optional<std::string>& pubkey_override,
                                    const std::optional<std::string>& version_override) {
    json cfg = json::parse(config_json, nullptr, false);
    if (cfg.is_discarded() || !cfg.is_object()) return error("the configuration is not a JSON object");

    auto product = text_at(cfg, {"productName"});
    Result<std::string> version = text_at(cfg, {"version"});
    if (version && version_override && !version_override->empty()) version = *version_override;
    auto identifier = text_at(cfg, {"identifier"});
    auto dist = text_at(cfg, {"build", "frontendDist"});
    auto icons = texts_at(cfg, {"bundle", "icon"}, true);
    auto endpoints = texts_at(cfg, {"plugins", "updater", "endpoints"}, false);
    auto pubkey = text_at(cfg, {"plugins", "updater", "pubkey"});
    auto install_mode = text_at(cfg, {"plugins", "updater", "windows", "installMode"});
    auto package_name = text_at(cfg, {"package", "name"});
    auto package_id = text_at(cfg, {"package", "packageName"});
    auto authors = texts_at(cfg, {"package", "authors"}, false);
    auto description = text_at(cfg, {"package", "description"});
    for (const std::string* message :
         {product ? nullptr : &product.message(), version ? nullptr : &version.message(),
          identifier ? nullptr : &identifier.message(), dist ? nullptr : &dist.message(),
          icons ? nullptr : &icons.message(), endpoints ? nullptr : &endpoints.message(),
          pubkey ? nullptr : &pubkey.message(), install_mode ? nullptr : &install_mode.message(),
          package_name ? nullptr : &package_name.message(), package_id ? nullptr : &package_id.message(),
          authors ? nullptr : &authors.message(), description ? nullptr : &description.message()}) {
        if (message) return error(*message);
    }
    const json& updater = cfg["plugins"]["updater"];
    if (!updater.contains("requireSignedVersion") || !updater["requireSignedVersion"].is_boolean()) {
        return error("plugins.updater.requireSignedVersion must be true or false");
    }
    if (auto v = SemVer::parse(*version); !v) return error(v.message());
    if (!reverse_domain(*identifier)) return error("identifier must be a reverse-domain name");
    for (const auto& url : *endpoints) {
        if (url.rfind("https://", 0) != 0) return error("updater endpoints must be https addresses: " + url);
    }
    std::string key = pubkey_override && !pubkey_override->empty() ? *pubkey_override : *pubkey;
    if (auto checked = check_minisign_pubkey(key); !checked) return error(checked.message());

    // The window icon: the first bundle icon, which must be a PNG image.
    std::string png;
    if (!icons->empty()) {
        std::ifstream in(config_dir / icons->front(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        png = bytes.str();
        if (!in || png.rfind("\x89PNG\r\n\x1a\n", 0) != 0) return error("the icon " + icons->front() + " is not a PNG file");
    }

    std::ostringstream o;
    o << "// Generated by embed-assets from the application's configuration; do not edit.\n"
         "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <string_view>\n\n"
         "namespace mw::generated {\n\n";
    o << "inline constexpr std::string_view PRODUCT_NAME = " << cpp_literal(*product) << ";\n";
    o << "inline constexpr std::string_view VERSION = " << cpp_literal(*version) << ";\n";
    o << "inline constexpr std::string_view IDENTIFIER = " << cpp_literal(*identifier) << ";\n";
    o << "inline constexpr std::string_view FRONTEND_DIST = " << cpp_literal(*dist) << ";\n";
    o << list_literal("BUNDLE_ICONS", *icons);
    o << list_literal("UPDATER_ENDPOINTS", *endpoints);
    o << "inline constexpr std::string_view UPDATER_PUBKEY = " << cpp_literal(key) << ";\n";
    o << "inline constexpr bool UPDATER_REQUIRE_SIGNED_VERSION = "
      << (updater["requireSignedVersion"].get<bool>() ? "true" : "false") << ";\n";
    o << "inline constexpr std::string_view UPDATER_WINDOWS_INSTALL_MODE = " << cpp_literal(*install_mode) << ";\n";
    o << "inline constexpr std::string_view PACKAGE_NAME = " << cpp_literal(*package_name) << ";\n";
    o << "inline constexpr std::string_view PACKAGE_ID = " << cpp_literal(*package_id) << ";\n";
    o << list_literal("PACKAGE_AUTHORS", *authors);
    o << "inline constexpr std::string_view PACKAGE_DESCRIPTION = " << cpp_literal(*description) << ";\n\n";
    // The icon is a few hundred bytes: a plain array is fine here.
    o << "inline constexpr std::size_t ICON_PNG_SIZE = " << png.size() << ";\n";
    o << "inline constexpr unsigned char ICON_PNG[] = {";
    for (std::size_t i = 0; i < png.size(); ++i) {
        if (i % 16 == 0) o << "\n   ";
        o << " " << static_cast<unsigned>(static_cast<unsigned char>(png[i])) << ",";
    }
    if (png.empty()) o << "0";
    o << "\n};\n\n}  // namespace mw::generated\n";
    return o.str();
}

}  // namespace mw::embed
