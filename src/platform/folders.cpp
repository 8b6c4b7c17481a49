/*
 * Finds the user's data folder and the running program's place from the environment and /proc,
 * reading both afresh on each call.
 */
#include "folders.hpp"

#include <cstdlib>
#include <system_error>

namespace mw::platform {

// A variable set to an empty string comes back as an empty string, not as absent, so callers must
// test for both.
std::optional<std::string> env_var(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

Result<std::filesystem::path> local_data_folder_from(const std::optional<std::string>& xdg_data_home,
                                                     const std::optional<std::string>& home) {
    // A relative XDG_DATA_HOME is invalid and must be ignored; the same goes
    // for HOME, so the data never lands relative to the working folder.
    if (xdg_data_home && !xdg_data_home->empty() && std::filesystem::path(*xdg_data_home).is_absolute())
        return std::filesystem::path(*xdg_data_home);
    // With HOME=/home/ann and no usable XDG_DATA_HOME this gives /home/ann/.local/share, whether
    // or not the folder exists.
    if (home && !home->empty() && std::filesystem::path(*home).is_absolute())
        return std::filesystem::path(*home) / ".local" / "share";
    return error("the local application-data folder is unknown: neither XDG_DATA_HOME nor HOME is set");
}

Result<std::filesystem::path> local_data_folder() {
    return local_data_folder_from(env_var("XDG_DATA_HOME"), env_var("HOME"));
}

Result<std::filesystem::path> executable_path() {
    std::error_code ec;
    // The kernel keeps this link on the running binary, whatever argv[0] says.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return error("cannot find the executable: " + ec.message());
    return p;
}

Result<std::filesystem::path> executable_folder() {
    auto exe = executable_path();
    if (!exe) return Error{exe.message()};
    return exe->parent_path();
}

}  // namespace mw::platform
