// Starting a downloaded installer and ending the app for it.
//
// Offers: writing the installer's bytes to a new private file (mode 0700,
// created exclusively, so nothing else can have placed or opened it) and
// starting it in a session of its own, so that it outlives the app; ending the
// process at once with a chosen exit code.
// Leaves out: elevation and installer formats; the installer is any program
// the system can execute (a script with its #! line or an ELF binary).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../result.hpp"

namespace mw::platform {

// Writes `bytes` to a new file in `folder` (created when missing) and starts
// it with `args`, not waiting for it. Gives the file's path.
Result<std::filesystem::path> start_installer(const std::filesystem::path& folder, std::string_view bytes,
                                              const std::vector<std::string>& args);

// Removes the installer files start_installer wrote in `folder` whose last
// change is more than `age` ago: each was started once and has long been read
// by then, and an installer is tens of megabytes that nothing else removes.
void remove_old_installers(const std::filesystem::path& folder, std::chrono::seconds age);

// Flushes the standard streams and ends the process with `code` at once,
// without running destructors that other threads might still be using.
[[noreturn]] void end_process(int code);

}  // namespace mw::platform
