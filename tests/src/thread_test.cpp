// The worker pool behind the request threads: a task never waits behind
// another, idle workers are used again, a failing task does not take its
// worker's next tasks down, and the pool waits for its workers when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread.hpp"

namespace mw::platform {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, ATaskNeverWaitsBehindABusyOne) {
    // Every task waits inside until all of them have started: with fewer
    // threads than tasks this could never finish.
    constexpr int kTasks = 24;
    WorkerPool pool({"", 0, true}, 2);
    std::mutex mutex;
    std::condition_variable all_in;
    int inside = 0;
    std::vector<std::promise<bool>> met(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(pool.run([&, i] {
            std::unique_lock<std::mutex> lock(mutex);
            ++inside;
            all_in.notify_all();
            met[i].set_value(all_in.wait_for(lock, 30s, [&] { return inside == kTasks; }));
        }));
    }
    for (auto& m : met) EXPECT_TRUE(m.get_future().get());
}

TEST(WorkerPool, IdleWorkersTakeTheNextTasks) {
    // One task after another: a worker that is used again shows it in its own
    // count (a new thread starts from zero, whatever its id).
    WorkerPool pool({"", 0, true}, 2);
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        std::promise<int> count;
        ASSERT_TRUE(pool.run([&count] {
            thread_local int tasks_on_this_thread = 0;
            count.set_value(++tasks_on_this_thread);
        }));
        most = std::max(most, count.get_future().get());
    }
    EXPECT_GT(most, 1);
}

TEST(WorkerPool, AFailingTaskLeavesThePoolWorking) {
    WorkerPool pool({"", 0, true}, 1);
    std::promise<void> thrown;
    ASSERT_TRUE(pool.run([&thrown] {
        thrown.set_value();
        throw std::runtime_error("task failure");
    }));
    thrown.get_future().get();
    std::promise<int> next;
    ASSERT_TRUE(pool.run([&next] { next.set_value(7); }));
    EXPECT_EQ(next.get_future().get(), 7);
}

TEST(WorkerPool, GoingAwayWaitsForTheTasksAtWork) {
    std::atomic<int> finished{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::thread releaser;
    {
        WorkerPool pool({"", 0, true}, 1);
        ASSERT_TRUE(pool.run([&] {
            started.set_value();
            released.wait();
            ++finished;
        }));
        ASSERT_TRUE(pool.run([&] { ++finished; }));
        started.get_future().get();
        // Released from another thread while the pool's destructor waits.
        releaser = std::thread([&release] { release.set_value(); });
    }
    releaser.join();
    EXPECT_EQ(finished.load(), 2);
}

}  // namespace
}  // namespace mw::platform
