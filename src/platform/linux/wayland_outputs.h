#pragma once
// The outputs a Wayland compositor describes through its output-management
// protocol (each a "head" with its modes), and their layout in the terms the
// state file keeps (xrandr_layout.h): mode "WxH", rate in Hz, position,
// rotation word, scale.
#include <string>
#include <vector>

#include "platform/linux/xrandr_layout.h"

namespace nelvo {

struct WaylandMode {
    int width = 0;
    int height = 0;
    int refreshMhz = 0;  // 0 when the compositor told none
    bool preferred = false;
    bool operator==(const WaylandMode&) const = default;
};

struct WaylandHead {
    std::string name;  // "HDMI-A-1"
    bool enabled = false;
    std::vector<WaylandMode> modes;
    int currentMode = -1;  // index into modes; -1 when none was named
    int x = 0;
    int y = 0;
    int transform = 0;  // wl_output.transform, 0..7
    double scale = 1.0;
    bool operator==(const WaylandHead&) const = default;
};

// The layout of an enabled head; its rotation word names the transform
// ("normal", "left" for 90° counter-clockwise, "inverted", "right", and the
// mirrored "flipped", "flipped-90", "flipped-180", "flipped-270").
OutputLayout layoutOfHead(const WaylandHead& head);

// The transform a rotation word names; -1 for a word that names none.
int transformOfRotation(const std::string& rotation);

// The mode of `head` that shows `layout` again: the same size and rate, else
// the same size, else none (-1: the compositor keeps or picks the mode).
int modeForLayout(const WaylandHead& head, const OutputLayout& layout);

}  // namespace nelvo
