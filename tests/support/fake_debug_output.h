#pragma once
// The debugger output, recorded: every text written, oldest first, from any
// thread. `onWrite`, when set, also sees each text as it is written (to take a
// snapshot of what else holds at that moment).
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/debug_output.h"

namespace nelvo::test {

class FakeDebugOutput : public DebugOutput {
public:
    void write(std::u16string_view text) override {
        {
            std::lock_guard lock(mutex_);
            texts_.emplace_back(text);
        }
        if (onWrite) onWrite(text);
    }
    std::vector<std::u16string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }

    std::function<void(std::u16string_view)> onWrite;

private:
    std::mutex mutex_;
    std::vector<std::u16string> texts_;
};

}  // namespace nelvo::test
