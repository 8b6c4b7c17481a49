/*
 * Runs callables on named POSIX threads and keeps a pool of reusable workers on top of them.
 * start_thread passes a heap-allocated Start to thread_main, which names the thread, runs the body
 * and records an escaped exception in the state that join() reads. WorkerPool::run gives a task to
 * a parked worker or starts a detached thread in worker_loop. One mutex guards the parked list,
 * the live count and the stop flag, and the pool's destructor waits until the live count is zero.
 */
#include "thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace mw::platform {

struct JoinHandle::State {
    pthread_t thread{};
    bool failed = false;
    bool joined = false;
};

namespace {

struct Start {
    std::string name;
    bool detached;
    std::function<void()> body;
    std::shared_ptr<JoinHandle::State> state;
};

void* thread_main(void* arg) {
    std::unique_ptr<Start> start(static_cast<Start*>(arg));
    if (!start->name.empty()) {
        // Linux allows 16 bytes with the terminating zero and refuses a longer name outright, so a
        // 20-byte name is cut to its first 15.
        std::string name = start->name.substr(0, 15);
        pthread_setname_np(pthread_self(), name.c_str());
    }
    // A failure ends only the thread that meets it; the report says which.
    try {
        start->body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[mw-desktop] thread '%s' ended: %s\n", current_thread_name().c_str(), e.what());
        start->state->failed = true;
    } catch (...) {
        std::fprintf(stderr, "[mw-desktop] thread '%s' ended: unknown failure\n", current_thread_name().c_str());
        start->state->failed = true;
    }
    return nullptr;
}

}  // namespace

Result<JoinHandle> start_thread(ThreadOptions options, std::function<void()> body) {
    auto state = std::make_shared<JoinHandle::State>();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (options.stack_size != 0) {
        int rc = pthread_attr_setstacksize(&attr, options.stack_size);
        if (rc != 0) {
            pthread_attr_destroy(&attr);
            return error(std::strerror(rc));
        }
    }
    if (options.detached) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The new thread owns this object and frees it in thread_main; only when pthread_create fails
    // is it deleted here.
    auto* start = new Start{std::move(options.name), options.detached, std::move(body), state};
    int rc = pthread_create(&state->thread, &attr, thread_main, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return error(std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")");
    }
    // A detached thread must not be passed to pthread_join, so it counts as joined from the start
    // and join() returns without waiting.
    if (options.detached) state->joined = true;
    return JoinHandle(state);
}

bool JoinHandle::join() {
    // An empty handle gives false; a repeated call gives the stored result, since a thread may be
    // joined only once.
    if (!state_ || state_->joined) return state_ && !state_->failed;
    pthread_join(state_->thread, nullptr);
    state_->joined = true;
    return !state_->failed;
}

// A worker waiting for its next task. Shared, so that whoever hands it a task
// can wake it after letting go of the pool's lock (a worker woken under the
// lock would only wake to wait for it).
struct ParkedWorker {
    std::condition_variable wake;
    std::function<void()> task;
    bool has_task = false;
    bool stop = false;
};

struct WorkerPool::Shared {
    ThreadOptions options;
    std::size_t keep_idle = 0;
    std::mutex mutex;
    // Most recently parked last: it is the one handed the next task, while
    // its stack and caches are still warm.
    std::vector<std::shared_ptr<ParkedWorker>> parked;
    // Workers not yet ended, parked ones and those still being started included.
    std::size_t live = 0;
    bool stopping = false;
    std::condition_variable all_ended;
};

namespace {

void run_task(std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[mw-desktop] task on thread '%s' failed: %s\n", current_thread_name().c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "[mw-desktop] task on thread '%s' failed\n", current_thread_name().c_str());
    }
    // The task's captures go now, not when the next task comes.
    task = nullptr;
}

void worker_loop(const std::shared_ptr<WorkerPool::Shared>& shared, std::function<void()> task) {
    const auto self = std::make_shared<ParkedWorker>();
    std::unique_lock<std::mutex> lock(shared->mutex, std::defer_lock);
    while (true) {
        run_task(task);
        lock.lock();
        // Both breaks leave with the lock held, which the count below needs. With keep_idle 2 and
        // two workers parked, a third that finishes ends here.
        if (shared->stopping || shared->parked.size() >= shared->keep_idle) break;
        shared->parked.push_back(self);
        // The condition guards against spurious wakeups; whoever sets a flag has already taken
        // this worker off the parked list.
        self->wake.wait(lock, [&] { return self->has_task || self->stop; });
        if (!self->has_task) break;  // the pool is going away; it has unparked us
        task = std::move(self->task);
        self->task = nullptr;
        self->has_task = false;
        lock.unlock();
    }
    // The destructor may return once this reaches zero; the worker's own shared pointer keeps the
    // mutex alive until it is unlocked.
    if (--shared->live == 0) shared->all_ended.notify_all();
}

}  // namespace

WorkerPool::WorkerPool(ThreadOptions options, std::size_t keep_idle) : shared_(std::make_shared<Shared>()) {
    shared_->options = std::move(options);
    shared_->options.detached = true;
    shared_->keep_idle = keep_idle;
}

WorkerPool::~WorkerPool() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    for (const auto& worker : shared_->parked) {
        worker->stop = true;
        worker->wake.notify_one();
    }
    shared_->parked.clear();
    // Waiting releases the mutex, so busy workers can take it, see the stop flag and count
    // themselves out.
    shared_->all_ended.wait(lock, [&] { return shared_->live == 0; });
}

Status WorkerPool::run(std::function<void()> task) {
    std::shared_ptr<ParkedWorker> worker;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->parked.empty()) {
            worker = std::move(shared_->parked.back());
            shared_->parked.pop_back();
            worker->task = std::move(task);
            worker->has_task = true;
        } else {
            // Counted before the thread exists, so the destructor cannot miss a worker that is
            // still starting; a failed start takes it back below.
            ++shared_->live;
        }
    }
    if (worker) {
        worker->wake.notify_one();
        return ok();
    }
    auto started = start_thread(shared_->options, [shared = shared_, task = std::move(task)]() mutable {
        worker_loop(shared, std::move(task));
    });
    if (!started) {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (--shared_->live == 0) shared_->all_ended.notify_all();
        return Error{started.message()};
    }
    return ok();
}

std::string current_thread_name() {
    // On Linux the main thread's id equals the process id.
    if (getpid() == static_cast<pid_t>(gettid())) return "main";
    char name[32] = {0};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "<unnamed>";
    return name;
}

void fatal(std::string_view message) {
    std::string line = "thread '" + current_thread_name() + "' failed: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Ends at once without running destructors or exit handlers, hence the explicit flush before
    // it.
    std::_Exit(101);
}

}  // namespace mw::platform
