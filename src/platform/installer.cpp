#include "installer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace mw::platform {

namespace {

constexpr std::string_view INSTALLER_PREFIX = "update-installer-";

std::string errno_text(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return error(errno_text(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

}  // namespace

Result<std::filesystem::path> start_installer(const std::filesystem::path& folder, std::string_view bytes,
                                              const std::vector<std::string>& args) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return error("cannot create " + folder.string() + ": " + ec.message());

    std::string name = (folder / (std::string(INSTALLER_PREFIX) + "XXXXXX")).string();
    // O_CLOEXEC: a program started meanwhile by another thread must not keep
    // the file open for writing, or starting it fails with "text file busy".
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return error("cannot create the installer file in " + folder.string() + ": " + errno_text(errno));
    Status written = write_all(fd, bytes);
    if (written && ::fchmod(fd, S_IRWXU) != 0) written = error(errno_text(errno));
    if (written && ::fsync(fd) != 0) written = error(errno_text(errno));
    if (::close(fd) != 0 && written) written = error(errno_text(errno));
    if (!written) {
        ::unlink(name.c_str());
        return error("cannot write the installer file " + name + ": " + written.message());
    }

    std::vector<char*> argv;
    argv.push_back(name.data());
    std::vector<std::string> owned(args);
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the standard streams go along: the installer must not hold on to
    // the app's sockets and pipes after the app has gone.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the installer is not ended with the app's
    // terminal or process group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    int rc = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        pid_t pid = 0;
        rc = ::posix_spawn(&pid, name.c_str(), &actions, &attr, argv.data(), environ);
        if (rc != ETXTBSY) break;
        // A child forked elsewhere may hold the descriptor until its exec.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ::unlink(name.c_str());
        return error("cannot start the installer: " + errno_text(rc));
    }
    return std::filesystem::path(name);
}

void remove_old_installers(const std::filesystem::path& folder, std::chrono::seconds age) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        if (!entry.path().filename().string().starts_with(INSTALLER_PREFIX)) continue;
        std::error_code entry_ec;
        if (!entry.is_regular_file(entry_ec) || entry_ec) continue;
        const auto changed = entry.last_write_time(entry_ec);
        if (entry_ec || now - changed < age) continue;
        std::filesystem::remove(entry.path(), entry_ec);
    }
}

void end_process(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace mw::platform
