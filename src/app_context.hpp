// The read-only application record, built once at start-up from literals that
// the build generates from the application's configuration file and from the
// front end's build output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets.hpp"
#include "commands.hpp"
#include "handler.hpp"
#include "platform/icon.hpp"
#include "semver.hpp"

namespace mw {

// The self-update plug-in's settings; `to_json` writes them under the keys the
// plug-in reads, in the order endpoints, pubkey, requireSignedVersion, windows.
struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of a two-line minisign public-key file
    bool require_signed_version = true;
    std::string windows_install_mode;
    nlohmann::ordered_json to_json() const;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;  // names the data folder inside the local data folder
    std::string frontend_dist;  // used only by the build, to make the asset table
    std::vector<std::string> bundle_icons;
    nlohmann::ordered_json plugin_settings;  // {"updater": UpdaterSettings}
};

struct AppPackage {
    std::string name;
    SemVer version;
    std::vector<std::string> authors;
    std::string description;
    std::string package_name;
};

struct AppContext {
    AppConfig config;
    EmbeddedAssetTable assets;
    std::optional<platform::RgbaImage> default_window_icon;
    AppPackage package;
    CommandAuthority authority;
};

// Moves the table into a new record. Never fails: the only fallible step,
// parsing the built-in version text, is checked by the build.
AppContext build_app_context(EmbeddedAssetTable table);

// The generated table of the front end's files.
EmbeddedAssetTable embedded_asset_table();

// The embedded PNG icon as RGBA; nothing (after a warning) when it does not decode.
std::optional<platform::RgbaImage> load_default_window_icon();

// The table key a request path names: percent-decoded (invalid UTF-8 as
// U+FFFD), "" as "index.html", split at "/" and "\", empty and "." segments
// dropped, ".." kept (it matches no key), joined under "/".
std::string asset_key_for_path(std::string_view path);

// Looks a request path up: the path, then path + ".html", then
// path + "/index.html", then "/index.html"; gives the bytes and their type.
std::optional<Asset> resolve_asset(const EmbeddedAssetTable& table, std::string_view path);
std::optional<Asset> resolve_asset(const AppContext& context, std::string_view path);

// Replaces every ill-formed UTF-8 sequence by U+FFFD (one per maximal subpart).
std::string utf8_lossy(std::string_view bytes);

}  // namespace mw
