#pragma once
// Controls of the main window that exist but that its paint never draws.

namespace nelvo {

// The battery bar (kept hidden), three labels whose texts nothing uses, the
// hidden mode list and two pictures loaded but not painted.
inline constexpr int kNeverDrawnControls[] = {1012, 1013, 1018, 1020, 1035, 1049, 1053};

constexpr bool isNeverDrawn(int control) {
    for (int id : kNeverDrawnControls)
        if (id == control) return true;
    return false;
}

}  // namespace nelvo
