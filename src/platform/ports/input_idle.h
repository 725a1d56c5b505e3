#pragma once
#include <cstdint>

namespace nelvo {

// When the user last pressed a key or moved the pointer (GetLastInputInfo).
class InputIdle {
public:
    virtual ~InputIdle() = default;
    // Tick count (Clock::tickCount) of the last input event.
    virtual uint32_t lastInputTick() = 0;
};

}  // namespace nelvo
