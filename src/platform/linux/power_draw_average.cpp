#include "platform/linux/power_draw_average.h"

#include <algorithm>

namespace nelvo {

namespace {

// Readings closer together than this are one reading (several threads read
// the status within a moment); the newest figure wins.
constexpr uint32_t kMergeMs = 1000;
// More than a minute of readings at the merge spacing cannot be needed.
constexpr size_t kMostReadings = PowerDrawAverage::kWindowMs / kMergeMs + 2;

}  // namespace

void PowerDrawAverage::add(uint32_t now, int64_t draw) {
    // A reading from before the last one (a clock that went back) starts again.
    if (!readings_.empty() && now - readings_.back().at > UINT32_MAX / 2) readings_.clear();
    if (!readings_.empty() && now - readings_.back().at < kMergeMs) {
        // The only reading keeps its time: it also stands for the minute before it.
        if (readings_.size() > 1) readings_.back().at = now;
        readings_.back().draw = draw;
    } else {
        readings_.push_back({now, draw});
    }
    // The oldest reading is needed only while the next one is inside the window.
    while (readings_.size() > 2 && now - readings_[1].at >= kWindowMs) readings_.pop_front();
    while (readings_.size() > kMostReadings) readings_.pop_front();
}

std::optional<int64_t> PowerDrawAverage::average(uint32_t now) const {
    if (readings_.empty()) return std::nullopt;
    // Ages in milliseconds before `now`, so the tick's wrap does not matter.
    auto age = [now](const Reading& r) { return now - r.at; };

    // Reading i stands for the time between reading i-1 and itself, cut at
    // the window's start; the first stands for the window before it.
    int64_t weighted = 0, total = 0;
    uint32_t startAge = kWindowMs;
    for (const Reading& r : readings_) {
        const uint32_t a = std::min(age(r), kWindowMs);
        const int64_t span = static_cast<int64_t>(startAge) - a;
        if (span > 0) {
            weighted += r.draw * span;
            total += span;
        }
        startAge = std::min(startAge, a);
    }
    if (total == 0) return readings_.back().draw;
    return (weighted + total / 2) / total;
}

}  // namespace nelvo
