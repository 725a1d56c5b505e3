#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"

namespace nelvo::test {

// A clock that shows a time of day set by the test.
class LogFakeClock : public Clock {
public:
    void set(int hour, int minute, int second) {
        std::lock_guard lock(mutex_);
        time_ = {hour, minute, second};
    }
    uint32_t tickCount() override { return 0; }
    LocalTime localTime() override {
        std::lock_guard lock(mutex_);
        return time_;
    }
    void sleepMs(uint32_t) override {}
    void sleepUntil(uint32_t) override {}

private:
    std::mutex mutex_;
    LocalTime time_;
};

// Collects everything written to the debugger output, from any thread.
class LogRecordingDebugOutput : public DebugOutput {
public:
    void write(std::u16string_view text) override {
        std::lock_guard lock(mutex_);
        texts_.emplace_back(text);
    }
    std::vector<std::u16string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::vector<std::u16string> texts_;
};

// Makes a fresh empty directory the current one for the life of the object and
// restores the previous one (and removes the directory) afterwards.
class LogScopedTempDir {
public:
    LogScopedTempDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nelvo-log-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
        std::filesystem::current_path(path_);
    }
    ~LogScopedTempDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    LogScopedTempDir(const LogScopedTempDir&) = delete;
    LogScopedTempDir& operator=(const LogScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace nelvo::test
