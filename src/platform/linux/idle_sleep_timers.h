#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nelvo {

class Clock;
class InputIdle;

// Nelvo's own idle sleep timers: once the session has been idle long enough,
// one suspend or hibernate request per idle stretch.
//
// A stretch ends only with real input, seen as the idle source's last input
// moving on. That tick may wobble by a few milliseconds from one read to the
// next (the X adapter works it out as "now minus the server's idle time" on
// every read), so a step of up to kInputJitterMs is no input. After a resume,
// and for as long as a program holds an inhibitor, idleness counts from then
// at the earliest: a laptop woken and left alone sleeps again only after the
// full timeout, and so does one whose film has just ended.
//
// Not thread-safe: one thread looks (HostPower's).
class IdleSleepTimers {
public:
    // The largest step of the last input tick that is taken for a wobble of the source.
    static constexpr uint32_t kInputJitterMs = 500;
    // While an inhibitor holds the timers off, it is asked again this often.
    static constexpr uint32_t kHoldLookMs = 30000;

    enum class Due {
        nothing,
        heldOff,  // due, but heldBy() holds it off (reported once per hold)
        sleep,
        hibernate,
    };
    // What holds idle sleep off now (for the log); empty when nothing does.
    using HeldBy = std::function<std::string()>;

    IdleSleepTimers(Clock& clock, InputIdle& input);

    // Seconds of idleness before a suspend and before a hibernate; 0 never.
    void setTimeouts(uint32_t sleepSeconds, uint32_t hibernateSeconds);
    // The machine woke up at `tick`: a new stretch that counts from then.
    void resumed(uint32_t tick);
    // One look at the idle source: what to ask for now. `heldBy` is asked
    // only when a request is due and, while it holds, every kHoldLookMs.
    // `waitMs` is lowered to when the next look matters.
    Due look(const HeldBy& heldBy, uint32_t& waitMs);
    // Who held the timers off at the last look that asked.
    const std::string& heldBy() const { return heldBy_; }

private:
    Clock& clock_;
    InputIdle& input_;
    uint32_t sleepSeconds_ = 0;
    uint32_t hibernateSeconds_ = 0;
    // The last input tick as last read.
    std::optional<uint32_t> lastInput_;
    // Idleness counts from here when it is later than the last input (a resume, a hold).
    std::optional<uint32_t> countFrom_;
    // A request was made in this stretch.
    bool acted_ = false;
    // An inhibitor held the timers off when last asked, at holdSeen_.
    bool holding_ = false;
    uint32_t holdSeen_ = 0;
    std::string heldBy_;
};

}  // namespace nelvo
