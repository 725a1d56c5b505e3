/*
 * Runs posted tasks in order on a single thread. post() and stop() change the queue under mutex_
 * and signal changed_, on which run() sleeps; run() signals it back after each task, for drain().
 * Once stop() has set stopping_, post() refuses and run() returns.
 */
#include "platform/linux/host_worker.h"

#include <utility>

namespace nelvo {

// thread_ is the last member, so the mutex, the queue and the flags exist before run() uses them.
HostWorker::HostWorker() : thread_([this] { run(); }) {}

HostWorker::~HostWorker() { stop(std::chrono::milliseconds(0)); }

bool HostWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        queue_.push_back(std::move(task));
    }
    changed_.notify_all();
    return true;
}

bool HostWorker::drain(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return queue_.empty() && !busy_; });
}

std::size_t HostWorker::stop(std::chrono::milliseconds limit) {
    drain(limit);
    std::size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return 0;
        stopping_ = true;
        dropped = queue_.size();
        queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return dropped;
}

void HostWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to run
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock that popped the task; otherwise drain() could see an empty queue
        // while the task still runs.
        busy_ = true;
        lock.unlock();
        try {
            task();
        } catch (...) {
            // One failed call must not end the thread every later call needs.
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace nelvo
