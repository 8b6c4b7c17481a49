#include "thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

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
    auto* start = new Start{std::move(options.name), options.detached, std::move(body), state};
    int rc = pthread_create(&state->thread, &attr, thread_main, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return error(std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")");
    }
    if (options.detached) state->joined = true;
    return JoinHandle(state);
}

bool JoinHandle::join() {
    if (!state_ || state_->joined) return state_ && !state_->failed;
    pthread_join(state_->thread, nullptr);
    state_->joined = true;
    return !state_->failed;
}

std::string current_thread_name() {
    if (getpid() == static_cast<pid_t>(gettid())) return "main";
    char name[32] = {0};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "<unnamed>";
    return name;
}

void fatal(std::string_view message) {
    std::string line = "thread '" + current_thread_name() + "' failed: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::_Exit(101);
}

}  // namespace mw::platform
