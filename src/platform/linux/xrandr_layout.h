#pragma once
// External video outputs as `xrandr --query` shows them: what an output was
// showing (mode, rate, position, rotation, primary) before it is switched
// off, and the command that brings it back exactly so.
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

struct OutputLayout {
    std::string name;      // "HDMI-1"
    std::string mode;      // "1920x1080"; empty when xrandr marked none as current
    std::string rate;      // "60.00"; empty when unknown
    int x = 0;
    int y = 0;
    std::string rotation = "normal";  // normal, left, inverted or right; on Wayland also flipped[-90|-180|-270]
    bool primary = false;
    std::string scale;     // "1.5": a Wayland compositor's output scale; empty on X11
    bool operator==(const OutputLayout&) const = default;
};

// Whether every field is one xrandr could have printed: a name and mode of
// letters, digits and "_.:-" (never starting with '-', so never taken for an
// option), a rate of digits and one dot, a position 0..32767, a known
// rotation. Nothing else is ever handed to xrandr.
bool validOutputLayout(const OutputLayout& layout);

// The outputs that are connected and showing something (a position on the
// screen), in the order listed. Lines that do not read as xrandr's are
// skipped, as is an output whose fields fail validOutputLayout.
std::vector<OutputLayout> parseXrandrQuery(std::string_view text);

// Internal panels by their connector names (eDP, LVDS, DSI) and the outputs
// of an XWayland server: neither is an external output to switch.
bool externalOutputName(const std::string& name);

// The xrandr arguments that show `layout` again:
// --output NAME --mode M [--rate R] --pos XxY --rotate ROT [--primary];
// --auto in place of the mode when none is known; a mirrored rotation
// (Wayland's "flipped...") adds --reflect x. The scale is Wayland's only.
std::vector<std::string> outputRestoreCommand(const OutputLayout& layout);

}  // namespace nelvo
