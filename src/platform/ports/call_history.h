#pragma once
#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace nelvo {

// A thread-safe list of "NAME ARG ARG ..." lines, oldest first, kept so tests
// and nelvo-sim can compare what was called with what was expected. Only the
// last `capacity` lines are kept: a machine left running for days must not
// grow without bound.
class CallHistory {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    explicit CallHistory(std::size_t capacity = kDefaultCapacity) : capacity_(capacity ? capacity : 1) {}
    // A history that keeps nothing: where nobody listens (null_ports.h).
    enum Discard { kDiscard };
    explicit CallHistory(Discard) : capacity_(1), recording_(false) {}

    // False for a history that keeps nothing.
    bool recording() const { return recording_; }

    void record(std::string line) {
        if (!recording_) return;
        std::lock_guard lock(mutex_);
        if (lines_.size() >= capacity_) lines_.pop_front();
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // Replaces the whole list (a record kept from an earlier run); only its
    // newest `capacity` lines are kept.
    void assign(std::vector<std::string> lines) {
        if (!recording_) return;
        std::lock_guard lock(mutex_);
        const std::size_t skip = lines.size() > capacity_ ? lines.size() - capacity_ : 0;
        lines_.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(skip)),
                      std::make_move_iterator(lines.end()));
    }

private:
    mutable std::mutex mutex_;
    const std::size_t capacity_;
    const bool recording_ = true;
    std::deque<std::string> lines_;
};

}  // namespace nelvo
