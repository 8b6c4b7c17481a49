#include "process.hpp"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace mw::platform {

namespace {

// Waits for one child on a detached thread so that it never lingers as a
// zombie. A signal-wide SIGCHLD setting would steal the exit status from other
// code of the process that waits for its own children.
void reap_in_background(pid_t pid) {
    try {
        std::thread([pid]() {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is left to be reaped when this
        // process ends, which is harmless for the few programs we start.
    }
}

}  // namespace

Result<int> start_process(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return error(std::strerror(ENOENT));

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // glibc's posix_spawnp reports a failed exec (a missing program, no
    // permission) as its own result, so the caller learns of it at once.
    // Only the standard streams go to the child: our sockets (libcurl's are
    // not close-on-exec) and open files must not outlive us in a browser.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return error(std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")");
    reap_in_background(pid);
    return static_cast<int>(pid);
}

}  // namespace mw::platform
