#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace nelvo {

// A thread-safe list of "NAME ARG ARG ..." lines, oldest first, kept so tests
// and nelvo-sim can compare what was called with what was expected.
class CallHistory {
public:
    void record(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // Replaces the whole list (a record kept from an earlier run).
    void assign(std::vector<std::string> lines) {
        std::lock_guard lock(mutex_);
        lines_ = std::move(lines);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace nelvo
