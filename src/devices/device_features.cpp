/*
 * Holds the fixed table that describes each device feature and the lookups the other device code
 * uses. The table is built and checked at compile time, while the changing part of a feature, such
 * as its tick and stored choice, lives in devicesState and is reached through deviceFeature. A
 * caller usually gets an id from a control, a command or devicesInOrder, asks deviceSupported, and
 * then uses the id to fetch the row and the state.
 */
#include "devices/device_features.h"

#include "base/global_state.h"
#include "config/device_names.h"
#include "devices/devices_state.h"
#include "platform/ports/controller_registers.h"

namespace nelvo {

namespace {

using G = GlobalState;
using S = DeviceSwitch;

// The feature table and the device names table are both indexed by DeviceId, so their sizes must
// agree.
static_assert(kDeviceFeatureCount == kDeviceCount);

// A feature's position in five separate sequences, counted from 0. The optical drive has -1 in all
// five, as it is not switched through a register.
struct Places {
    int simpleApply, modeApply, apply, shutdown, restoreDefault;
};

constexpr DefaultBoxStep kNoStep{DefaultBoxStep::None, false, false};
constexpr DefaultBoxStep kUntimed{DefaultBoxStep::Untimed, false, false};

// The names come from the device's row in config/device_names.h.
constexpr DeviceFeatureInfo row(DeviceId id, int checkBox, int trayCommand, std::u16string_view trayTextKey,
                                std::u16string_view tooltipKey, int32_t G::*port, unsigned registerBit,
                                DeviceSwitch how, bool lockedSwitchesOnAlways, DefaultBoxStep defaultStep,
                                Places places) {
    // Found by id, so the names table must keep its rows in DeviceId order too. The values below
    // are positional and have to follow the field order of DeviceFeatureInfo.
    const DeviceNames& n = deviceNamesTable[static_cast<std::size_t>(id)];
    return {id,          n.name,       n.checkValue,       n.lockKey,          n.regValue,
            n.supportFlag, n.scriptState, checkBox,        trayCommand,        trayTextKey,
            tooltipKey,  port,         registerBit,        how,                lockedSwitchesOnAlways,
            defaultStep, places.simpleApply, places.modeApply, places.apply, places.shutdown,
            places.restoreDefault};
}

// Each row: check box, tray command, tray text, tooltip, register, bit, how it
// is switched, whether a locked box switches it on even on a re-apply,
// Default's step, and its places in the orders {a simple machine's stored
// states, a mode's boxes, Apply, the shutdown, Default}.
constexpr std::array<DeviceFeatureInfo, kDeviceFeatureCount> kTable{{
    row(DeviceId::LVDS03, 1036, 32802, u"cutLVDS03", u"LVDS_3", &G::LVDSport, kLvdsRegisterBit, S::RegisterBit,
        true, kUntimed, {2, 0, 2, 2, 2}),
    row(DeviceId::ODD, 1037, 32801, u"cutODD", u"ODDoffItem", nullptr, 0, S::None, false, kNoStep,
        {-1, -1, -1, -1, -1}),
    row(DeviceId::Audio, 1038, 32798, u"cutAudio", u"VoiceOffItem", &G::AudioPort, kAudioRegisterBit,
        S::RegisterBit, false, kUntimed, {0, 1, 0, 0, 0}),
    row(DeviceId::LAN01, 1039, 32804, u"cutLAN01", u"LANoffItem", &G::LANport, kLanRegisterBit, S::NetworkLongWait,
        true, kUntimed, {4, 3, 3, 3, 3}),
    row(DeviceId::LANall, 1040, 32806, u"cutLANall", u"LANoffItem", &G::LANport, kLanRegisterBit, S::Network, true,
        kUntimed, {6, 4, 4, 4, 4}),
    row(DeviceId::VID, 1041, 32800, u"VID", u"VIDitem", &G::VIDport, kVidRegisterBit, S::RegisterBit, false,
        kUntimed, {1, 2, 1, 1, 1}),
    // The tooltip key has a trailing space, as the language files spell it.
    row(DeviceId::LVDS10, 1042, 32803, u"cutLVDS10", u"LVDS_10 ", &G::LVDSport, kLvdsTimerRegisterBit,
        S::ArmIdleCut, false, {DefaultBoxStep::Timed, false, true}, {3, 5, 5, 5, 5}),
    row(DeviceId::LongBattery, 1043, 32799, u"LongBattery", u"", &G::LVDSport, kLongBatteryRegisterBit,
        S::ArmLongBattery, false, {DefaultBoxStep::Timed, false, false}, {7, 6, 6, 7, 6}),
    row(DeviceId::LAN02, 1044, 32805, u"cutLAN02", u"LANoffItem", &G::LANport, kLanRegisterBit, S::RegisterBit,
        false, {DefaultBoxStep::Timed, true, true}, {5, 7, 7, 6, 7}),
}};

// deviceFeatureInfo and scriptChoice use the id directly as an index. A row added or moved out of
// enum order would give one device another's register and bit, so it must stop the build instead.
constexpr bool rowsInIdOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder());
// Each sequence is checked on its own. In every column the eight switched devices hold 0 to 7 once
// each, so moving one device means renumbering the ones it passes.
static_assert(placesAreAnOrder(kTable, &DeviceFeatureInfo::simpleApplyPlace));
static_assert(placesAreAnOrder(kTable, &DeviceFeatureInfo::modeApplyPlace));
static_assert(placesAreAnOrder(kTable, &DeviceFeatureInfo::applyPlace));
static_assert(placesAreAnOrder(kTable, &DeviceFeatureInfo::shutdownPlace));
static_assert(placesAreAnOrder(kTable, &DeviceFeatureInfo::defaultPlace));

int indexOf(DeviceId id) { return static_cast<int>(id); }

// The series script's state code: the feature's first stored choice.
int32_t scriptChoice(DeviceId id) { return globalState.*kTable[indexOf(id)].scriptState; }

}  // namespace

const std::array<DeviceFeatureInfo, kDeviceFeatureCount>& deviceFeatureTable() { return kTable; }

// The id is not range-checked; it must be one of the table's devices.
const DeviceFeatureInfo& deviceFeatureInfo(DeviceId id) { return kTable[indexOf(id)]; }

const DeviceFeatureInfo* deviceFeatureByCheckBox(int control) {
    for (const auto& info : kTable) {
        if (info.checkBox == control) return &info;
    }
    return nullptr;
}

// Gives null for a command that belongs to no feature, which callers must test. The pointer is to
// the constant table, so it stays valid for the whole run.
const DeviceFeatureInfo* deviceFeatureByCommand(int command) {
    for (const auto& info : kTable) {
        if (info.trayCommand == command) return &info;
    }
    return nullptr;
}

// Returns the shared live state, not a copy: a store through this reference is seen by the tray,
// the check box code and the appliers alike.
DeviceFeature& deviceFeature(DeviceId id) { return devicesState().features[static_cast<std::size_t>(indexOf(id))]; }

// Worked out on each call from the device's rule and its flag in globalState, so the answer
// follows those values if they change.
bool deviceSupported(DeviceId id) {
    const GlobalState& g = globalState;
    const DeviceNames& n = deviceNamesTable[static_cast<std::size_t>(indexOf(id))];
    return passesSupportRule(n.supported, g.*n.supportFlag, g);
}

// The member pointer chooses which sequence to use. The places for simpleApplyPlace, for example,
// run Audio 0, VID 1, LVDS03 2, LVDS10 3, LAN01 4, LAN02 5, LANall 6, LongBattery 7. Row numbers
// are turned into ids, and `count` says how many entries of `ids` are filled.
DeviceOrder devicesInOrder(int DeviceFeatureInfo::*place) {
    DeviceOrder order;
    for (int row : rowsInOrder(kTable, place)) order.ids[static_cast<std::size_t>(order.count++)] = kTable[static_cast<std::size_t>(row)].id;
    return order;
}

// Replaces only the remembered choice; it switches no device, changes no tray tick and writes
// nothing to the settings.
void loadScriptDeviceChoice(DeviceId id) {
    deviceFeature(id).storedChoice.store(scriptChoice(id), std::memory_order_relaxed);
}

}  // namespace nelvo
