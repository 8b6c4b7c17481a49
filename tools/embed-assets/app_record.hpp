// Turns the application's configuration file into the header of literals from
// which the program builds its application record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace mw::embed {

// Checks that `pubkey` is the base64 text (152 characters) of a two-line
// minisign public-key file holding an Ed25519 key.
Status check_minisign_pubkey(std::string_view pubkey);

// The generated header. Icon paths are read relative to `config_dir`; a
// non-empty `pubkey_override` replaces the configured updater key, and a
// non-empty `version_override` the configured version.
Result<std::string> emit_app_record(std::string_view config_json, const std::filesystem::path& config_dir,
                                    const std::optional<std::string>& pubkey_override,
                                    const std::optional<std::string>& version_override = std::nullopt);

}  // namespace mw::embed
