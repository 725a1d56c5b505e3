#include "platform/linux/idle_sleep_timers.h"

#include <algorithm>

#include "platform/ports/clock.h"
#include "platform/ports/input_idle.h"

namespace nelvo {

namespace {

// How far tick `a` is ahead of tick `b`, across the tick count's wrap.
int32_t ahead(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

void lower(uint32_t& waitMs, uint32_t ms) { waitMs = std::min(waitMs, ms); }

}  // namespace

IdleSleepTimers::IdleSleepTimers(Clock& clock, InputIdle& input) : clock_(clock), input_(input) {}

void IdleSleepTimers::setTimeouts(uint32_t sleepSeconds, uint32_t hibernateSeconds) {
    sleepSeconds_ = sleepSeconds;
    hibernateSeconds_ = hibernateSeconds;
}

void IdleSleepTimers::resumed(uint32_t tick) {
    countFrom_ = tick;
    acted_ = false;
}

IdleSleepTimers::Due IdleSleepTimers::look(const HeldBy& heldBy, uint32_t& waitMs) {
    // Timers off: the idle source is not even read (a round trip to the X
    // server or the desktop); the first look after they are set again sees
    // whether input came meanwhile.
    if (sleepSeconds_ == 0 && hibernateSeconds_ == 0) return Due::nothing;
    const uint32_t now = clock_.tickCount();
    const uint32_t input = input_.lastInputTick();
    if (lastInput_ && ahead(input, *lastInput_) > static_cast<int32_t>(kInputJitterMs)) {
        // Real input: a new stretch, and the inhibitors are asked afresh when it is due.
        acted_ = false;
        holding_ = false;
    }
    // Following every read lets the wobble never add up to a step.
    lastInput_ = input;
    if (countFrom_ && ahead(input, *countFrom_) >= 0) countFrom_.reset();

    const uint32_t sleepMs = sleepSeconds_ * 1000u;
    const uint32_t hibernateMs = hibernateSeconds_ * 1000u;
    const uint32_t shortestMs = std::min(sleepMs ? sleepMs : hibernateMs, hibernateMs ? hibernateMs : sleepMs);
    if (holding_) {
        const uint32_t since = now - holdSeen_;
        if (since < kHoldLookMs) {
            lower(waitMs, kHoldLookMs - since + 1);
            return Due::nothing;
        }
        heldBy_ = heldBy ? heldBy() : std::string();
        if (!heldBy_.empty()) {
            holdSeen_ = now;
            countFrom_ = now;
            lower(waitMs, kHoldLookMs + 1);
            return Due::nothing;
        }
        // Released: idleness counts from when it was last seen held.
        holding_ = false;
    }
    // Once per stretch; a look per timeout is soon enough to see the next one start.
    if (acted_) {
        lower(waitMs, shortestMs);
        return Due::nothing;
    }
    const uint32_t from = countFrom_ ? *countFrom_ : input;
    const uint32_t idleMs = static_cast<uint32_t>(std::max(ahead(now, from), 0));
    auto due = [&](uint32_t ms) { return ms != 0 && idleMs >= ms; };
    const bool hibernate = due(hibernateMs);
    if (!hibernate && !due(sleepMs)) {
        if (sleepMs) lower(waitMs, sleepMs - idleMs + 1);
        if (hibernateMs) lower(waitMs, hibernateMs - idleMs + 1);
        return Due::nothing;
    }
    heldBy_ = heldBy ? heldBy() : std::string();
    if (!heldBy_.empty()) {
        holding_ = true;
        holdSeen_ = now;
        countFrom_ = now;
        lower(waitMs, kHoldLookMs + 1);
        return Due::heldOff;
    }
    acted_ = true;
    countFrom_.reset();
    return hibernate ? Due::hibernate : Due::sleep;
}

}  // namespace nelvo
