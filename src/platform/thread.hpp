// Threads with a chosen name and stack size, and the fatal error report.
//
// Offers: start_thread (detached or joinable, named, sized stack), join, a pool
// of long-lived workers that grows whenever every worker is busy, the fatal
// report of an unrecoverable error (thread name, message; exit 101).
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

// Long-lived worker threads. Each task goes to a parked (idle) worker, or to a
// new thread when every worker is busy: a task never waits behind another
// (some take minutes, such as a sign-in waiting for the browser), and no
// thread is started while one is idle. Up to `keep_idle` workers stay parked
// for the next tasks; a worker that finds that many already parked ends.
// Tasks may be handed in from any thread.
class WorkerPool {
public:
    // `options.detached` is ignored: the pool waits for its workers itself.
    WorkerPool(ThreadOptions options, std::size_t keep_idle);
    // Wakes the parked workers and waits until every worker has finished its
    // task and ended.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a worker. Fails only when a new thread was needed and
    // could not be started; the task is then dropped. An exception that
    // escapes a task is reported on standard error and the worker goes on.
    Status run(std::function<void()> task);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// The standard report of an unrecoverable error: the current thread's name and
// the message on standard error, then the process ends with exit code 101.
[[noreturn]] void fatal(std::string_view message);

// The name of the calling thread ("main" on the main thread).
std::string current_thread_name();

}  // namespace mw::platform
