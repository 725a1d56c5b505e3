#pragma once
// What Nelvo switched off on this computer and must put back, as kept in the
// user's state folder (host-devices.state) so that a crash, a kill or an
// empty battery does not leave the network, Bluetooth, the sound or an
// external screen off for good. The file is small text:
//
//   nelvo host devices 1
//   networking on
//   wireless off
//   bluetooth on
//   audio unmuted
//   output HDMI-1 mode=1920x1080 rate=60.00 pos=1920x0 rotate=left primary
//   output DP-2 mode=2560x1440 rate=59.951 pos=0x0 rotate=normal scale=1.5
//
// Each line says how a device was before Nelvo switched it off; a device
// without a line was not switched off.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/xrandr_layout.h"

namespace nelvo {

struct HostDevicesState {
    std::optional<bool> networking;  // NetworkManager's NetworkingEnabled before
    std::optional<bool> wireless;    // ... and WirelessEnabled
    std::optional<bool> bluetooth;   // whether an adapter was powered
    std::optional<bool> muted;       // whether the default output was muted
    std::vector<OutputLayout> outputs;

    bool empty() const { return !networking && !wireless && !bluetooth && !muted && outputs.empty(); }
    bool operator==(const HostDevicesState&) const = default;
};

std::string formatHostDevicesState(const HostDevicesState& state);

struct ParsedHostDevicesState {
    HostDevicesState state;
    // False when the text is not such a file at all (no first line
    // "nelvo host devices 1"): then `state` is empty.
    bool recognised = false;
    // Lines that could not be read and were left out (never acted on).
    int rejectedLines = 0;
};

// Reads the file's text. Any line that is not exactly one of the forms above,
// with a value that passes the same checks as xrandr's own output, is left
// out; a device named twice keeps its first line.
ParsedHostDevicesState parseHostDevicesState(std::string_view text);

}  // namespace nelvo
