// A process-wide cell that can be set once and is never cleared. Readers take
// no lock: they either see nothing or the published value.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace mw {

template <class T>
class OnceCell {
public:
    // Stores the value unless the cell is already set; a later value is dropped.
    // Returns whether this call set the cell.
    bool set(std::shared_ptr<T> value) {
        std::lock_guard<std::mutex> lock(write_);
        if (ptr_.load(std::memory_order_acquire) != nullptr) return false;
        held_ = std::move(value);
        ptr_.store(held_.get(), std::memory_order_release);
        return true;
    }

    // A new reference to the value, or null while the cell is empty.
    std::shared_ptr<T> get() const {
        if (ptr_.load(std::memory_order_acquire) == nullptr) return nullptr;
        return held_;  // written once before ptr_ was published, never again
    }

    bool is_set() const { return ptr_.load(std::memory_order_acquire) != nullptr; }

private:
    std::mutex write_;
    std::shared_ptr<T> held_;
    std::atomic<T*> ptr_{nullptr};
};

}  // namespace mw
