#pragma once
#include <cstdint>
#include <deque>
#include <optional>

namespace nelvo {

// The batteries' draw averaged over the last minute, as desktops show the
// time left: one reading of power_now swings with every burst of work, so a
// time worked out from it alone jumps by hours. Each reading stands for the
// time since the one before it; the first one also stands for the minute
// before it, so the average starts at the first reading and moves to a new
// level over one minute.
class PowerDrawAverage {
public:
    static constexpr uint32_t kWindowMs = 60000;

    // Adds the draw read at tick `now` (milliseconds, wrapping).
    void add(uint32_t now, int64_t draw);
    // The average over the minute up to `now`, in the readings' units; the
    // last reading's draw when the readings are older; nullopt without one.
    std::optional<int64_t> average(uint32_t now) const;
    // Forgets every reading (the batteries stopped discharging, or changed).
    void clear() { readings_.clear(); }

private:
    struct Reading {
        uint32_t at;
        int64_t draw;
    };
    std::deque<Reading> readings_;
};

}  // namespace nelvo
