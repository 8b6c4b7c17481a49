// Known folders.
//
// Offers: the user's local application-data folder ($XDG_DATA_HOME, else
// $HOME/.local/share) and the folder that holds the running executable.
// Leaves out: roaming and system-wide folders, which the host never uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "../result.hpp"

namespace mw::platform {

// Pure form for tests: the values of XDG_DATA_HOME and HOME (absent = unset).
Result<std::filesystem::path> local_data_folder_from(const std::optional<std::string>& xdg_data_home,
                                                     const std::optional<std::string>& home);
Result<std::filesystem::path> local_data_folder();

Result<std::filesystem::path> executable_path();
Result<std::filesystem::path> executable_folder();

// The value of an environment variable; absent when unset.
std::optional<std::string> env_var(const char* name);

}  // namespace mw::platform
