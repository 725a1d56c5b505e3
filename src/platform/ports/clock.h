#pragma once
#include <cstdint>

namespace nelvo {

struct LocalTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Time as the program sees it: a millisecond tick count that wraps at 2^32,
// the local time of day, and sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // False only for the stand-in (null_ports.h): nothing can be timed by it,
    // so no monitor thread runs.
    virtual bool exists() const { return true; }
    // Milliseconds since an arbitrary start (GetTickCount / timeGetTime).
    virtual uint32_t tickCount() = 0;
    virtual LocalTime localTime() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // Sleeps until tickCount() has reached `deadline` (compared with wrap-around);
    // returns at once when it already has.
    virtual void sleepUntil(uint32_t deadline) = 0;
};

}  // namespace nelvo
