#pragma once
#include <atomic>
#include <cstdint>

#include "platform/ports/input_idle.h"

namespace nelvo::test {

// The last input tick the test sets (safe to set from any thread). With
// `wobble` it is read as the X adapter reads it, "now minus the server's idle
// time" on every read, so every other read is a millisecond later.
class FakeInputIdle : public InputIdle {
public:
    explicit FakeInputIdle(uint32_t last = 0) : lastInput(last) {}
    uint32_t lastInputTick() override {
        const auto read = static_cast<uint32_t>(reads++);
        return lastInput.load() + (wobble ? read % 2 : 0);
    }
    std::atomic<uint32_t> lastInput;
    std::atomic<bool> wobble{false};
    std::atomic<int> reads{0};
};

}  // namespace nelvo::test
