#include "process.hpp"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace mw::platform {

namespace {

// How a child ended, for a caller that waits for it a while.
struct ChildEnd {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<int> status;
};

// Waits for one child on a detached thread so that it never lingers as a
// zombie, and tells `end` (when given) how it ended. A signal-wide SIGCHLD
// setting would steal the exit status from other code of the process that
// waits for its own children. False when no thread could be started.
bool reap_in_background(pid_t pid, std::shared_ptr<ChildEnd> end = nullptr) {
    try {
        std::thread([pid, end = std::move(end)]() {
            int status = 0;
            pid_t reaped = -1;
            while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (!end || reaped != pid) return;
            {
                std::lock_guard<std::mutex> lock(end->mutex);
                end->status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            }
            end->ended.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // No thread to spare: the child is left to be reaped when this
        // process ends, which is harmless for the few programs we start.
        return false;
    }
}

Result<pid_t> spawn_child(const std::vector<std::string>& argv) {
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
    return pid;
}

}  // namespace

Result<int> start_process(const std::vector<std::string>& argv) {
    auto pid = spawn_child(argv);
    if (!pid) return Error{pid.message()};
    (void)reap_in_background(*pid);
    return static_cast<int>(*pid);
}

Result<std::optional<int>> run_process_within(const std::vector<std::string>& argv, std::chrono::milliseconds wait) {
    auto pid = spawn_child(argv);
    if (!pid) return Error{pid.message()};
    auto end = std::make_shared<ChildEnd>();
    if (!reap_in_background(*pid, end)) return std::optional<int>{};
    std::unique_lock<std::mutex> lock(end->mutex);
    end->ended.wait_for(lock, wait, [&end] { return end->status.has_value(); });
    return end->status;
}

}  // namespace mw::platform
