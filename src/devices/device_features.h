#pragma once
// The nine switchable devices: what each one is called in the registry, the
// defaults file, the window and the tray menu, and the record of its state.
// The start-up and shutdown operations are declared in the headers included
// at the end, so the start-up sequence needs only this one.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace nelvo {

struct GlobalState;

// One per device feature, in the order of their check boxes 1036 to 1044.
enum class DeviceId : int { LVDS03, ODD, Audio, LAN01, LANall, VID, LVDS10, LongBattery, LAN02 };
inline constexpr int kDeviceFeatureCount = 9;

// What switching a feature does: its register bit, the network (with the
// WMI call around the bit; LAN01 waits longer before the network returns),
// arming one of the two timed panel cut-offs, or nothing (the optical drive).
enum class DeviceSwitch { None, RegisterBit, Network, NetworkLongWait, ArmIdleCut, ArmLongBattery };

// Default's step for a feature's box. An untimed box ends unticked; a timed
// box takes the default tick when its tick differs from it, or when its bit
// reads as given (set or clear) for a wanted or an unwanted tick.
struct DefaultBoxStep {
    enum Kind { None, Untimed, Timed } kind;
    bool wantedUpdatesOnBitSet;
    bool unwantedUpdatesOnBitSet;
};

// How a feature is named and reached. Empty views where a feature has none.
struct DeviceFeatureInfo {
    DeviceId id;
    // From its row in config/device_names.h.
    std::u16string_view name;        // the series script's support function
    std::u16string_view checkValue;  // value in the mode's registry subkey
    std::u16string_view lockKey;     // key in the mode's section of the defaults file
    std::u16string_view regValue;    // value at the main key (simple machines)
    int32_t GlobalState::*supportFlag;
    int32_t GlobalState::*scriptState;
    int checkBox;                    // control number in the main window
    int trayCommand;                 // menu command that toggles it
    std::u16string_view trayTextKey; // language key of the tray item
    std::u16string_view tooltipKey;  // language key of the check box's tooltip
    // The register that holds its bit (null for the optical drive, which has none).
    int32_t GlobalState::*port;
    unsigned registerBit;  // from platform/ports/controller_registers.h
    DeviceSwitch how;
    // A locked box switches the device on even on a re-apply.
    bool lockedSwitchesOnAlways;
    DefaultBoxStep defaultStep;
    // Places (0 first; -1 not switched there) in the orders the features are
    // switched in: a simple machine's stored states, a mode's check boxes,
    // Apply, the shutdown's switch back and Default's steps.
    int simpleApplyPlace;
    int modeApplyPlace;
    int applyPlace;
    int shutdownPlace;
    int defaultPlace;
};

// In DeviceId order.
const std::array<DeviceFeatureInfo, kDeviceFeatureCount>& deviceFeatureTable();
const DeviceFeatureInfo& deviceFeatureInfo(DeviceId id);
// The feature a check box or a tray command belongs to; null for other numbers.
const DeviceFeatureInfo* deviceFeatureByCheckBox(int control);

// The features in the order of one of the place columns
// (`devicesInOrder(&DeviceFeatureInfo::applyPlace)`), those at -1 left out.
struct DeviceOrder {
    std::array<DeviceId, kDeviceFeatureCount> ids{};
    int count = 0;
    const DeviceId* begin() const { return ids.data(); }
    const DeviceId* end() const { return ids.data() + count; }
};
DeviceOrder devicesInOrder(int DeviceFeatureInfo::*place);
const DeviceFeatureInfo* deviceFeatureByCommand(int command);

// Tray commands 32798 to 32806 toggle the features.
inline constexpr int kFirstDeviceCommand = 32798;
inline constexpr int kLastDeviceCommand = 32806;

// Choice codes of the Reg* values and of storedChoice.
inline constexpr int32_t kChoiceOfferedOff = 1;  // in the tray menu, ticked: device off
inline constexpr int32_t kChoiceOfferedOn = 3;   // in the tray menu, not ticked: device on
inline constexpr int32_t kChoiceHiddenOff = 9;   // not in the tray menu, device off

// The run-time state of one feature. The window's thread (tray, check boxes,
// Apply, Default) and the monitor thread (resume, the video engine) both use
// it without a lock, so each field is a relaxed atomic.
struct DeviceFeature {
    // The Reg* value (simple machines) or the current mode's check value.
    std::atomic<int32_t> storedChoice{0};
    // The tray item's tick.
    std::atomic<int32_t> menuTick{0};
    // The state last written to the hardware: 1 switched off, 0 on.
    std::atomic<int32_t> appliedState{0};
};

DeviceFeature& deviceFeature(DeviceId id);

// Whether the series script declared the feature: its flag is 1 (the optical
// drive: not 0). LAN01 counts only while LANall is not supported.
bool deviceSupported(DeviceId id);

// Sets the feature's stored choice to the series script's state code (the
// optical drive's choice, which the appliers do not read from the registry).
void loadScriptDeviceChoice(DeviceId id);

}  // namespace nelvo
