// Threads with a chosen name and stack size, and the fatal error report.
//
// Offers: start_thread (detached or joinable, named, sized stack), join, the
// fatal report of an unrecoverable error (thread name, message; exit 101).
// Leaves out: thread priorities and affinity, which the host never sets.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "../result.hpp"

namespace mw::platform {

struct ThreadOptions {
    std::string name;          // empty: unnamed; at most 15 bytes are kept
    std::size_t stack_size = 0;  // 0: the system's default
    bool detached = true;
};

class JoinHandle {
public:
    struct State;
    explicit JoinHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // Waits for the thread; gives false when its body ended by an uncaught exception.
    bool join();

private:
    std::shared_ptr<State> state_;
};

// Starts `body` on a new thread. An exception that escapes the body ends that
// thread alone, with a line on standard error; join() reports it as false.
Result<JoinHandle> start_thread(ThreadOptions options, std::function<void()> body);

// The standard report of an unrecoverable error: the current thread's name and
// the message on standard error, then the process ends with exit code 101.
[[noreturn]] void fatal(std::string_view message);

// The name of the calling thread ("main" on the main thread).
std::string current_thread_name();

}  // namespace mw::platform
