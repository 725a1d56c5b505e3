/*
 * Translates between a Wayland output head and the textual layout used for settings. layoutOfHead
 * writes size, rate, rotation and scale as text; transformOfRotation and modeForLayout go the
 * other way, to a transform number and a mode index, with -1 for no match.
 */
#include "platform/linux/wayland_outputs.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace nelvo {

namespace {

// wl_output.transform 0..7, by their value.
constexpr std::array<const char*, 8> kRotations = {"normal",  "left",       "inverted",    "right",
                                                   "flipped", "flipped-90", "flipped-180", "flipped-270"};

// The remainder is padded to three digits, so 60003 gives "60.003" and not "60.3".
std::string rateText(int refreshMhz) {
    if (refreshMhz <= 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", refreshMhz / 1000, refreshMhz % 1000);
    return text;
}

// "60.000" in mHz; -1 when it is no rate.
int rateMhz(const std::string& rate) {
    double hz = 0;
    const auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), hz);
    if (ec != std::errc() || end != rate.data() + rate.size() || hz <= 0 || hz > 1000) return -1;
    // Rounds because the product may fall just below the whole number: "59.951" must give 59951 to
    // equal a mode's rate.
    return static_cast<int>(std::lround(hz * 1000));
}

std::string scaleText(double scale) {
    char text[32];
    // Without a precision this writes the shortest text that reads back as the same value: 1.5
    // gives "1.5" and 1.0 gives "1".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, scale, std::chars_format::fixed);
    if (ec != std::errc()) return "1";
    return std::string(text, end);
}

}  // namespace

OutputLayout layoutOfHead(const WaylandHead& head) {
    OutputLayout l;
    l.name = head.name;
    // Without a valid current mode, mode and rate keep their defaults.
    if (head.currentMode >= 0 && static_cast<size_t>(head.currentMode) < head.modes.size()) {
        const WaylandMode& m = head.modes[static_cast<size_t>(head.currentMode)];
        l.mode = std::to_string(m.width) + "x" + std::to_string(m.height);
        l.rate = rateText(m.refreshMhz);
    }
    l.x = head.x;
    l.y = head.y;
    l.rotation = head.transform >= 0 && head.transform < 8 ? kRotations[static_cast<size_t>(head.transform)] : "normal";
    l.scale = scaleText(head.scale);
    return l;
}

int transformOfRotation(const std::string& rotation) {
    for (size_t i = 0; i < kRotations.size(); ++i) {
        if (rotation == kRotations[i]) return static_cast<int>(i);
    }
    return -1;
}

int modeForLayout(const WaylandHead& head, const OutputLayout& layout) {
    if (layout.mode.empty()) return -1;
    const int rate = layout.rate.empty() ? -1 : rateMhz(layout.rate);
    int sameSize = -1;
    for (size_t i = 0; i < head.modes.size(); ++i) {
        const WaylandMode& m = head.modes[i];
        if (std::to_string(m.width) + "x" + std::to_string(m.height) != layout.mode) continue;
        if (rate > 0 && m.refreshMhz == rate) return static_cast<int>(i);
        // Remembers the first mode of the right size as a fallback. With 1920x1080 at 60000 and
        // 59951, the rate "59.951" picks index 1, while "75.000" or no rate picks index 0.
        if (sameSize < 0) sameSize = static_cast<int>(i);
    }
    return sameSize;
}

}  // namespace nelvo
