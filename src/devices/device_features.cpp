#include "devices/device_features.h"

#include "base/global_state.h"
#include "platform/ports/controller_registers.h"

namespace nelvo {

namespace {

using G = GlobalState;

constexpr std::array<DeviceFeatureInfo, kDeviceFeatureCount> kTable{{
    {DeviceId::LVDS03, u"LVDS03", 1036, u"LCDchk", u"openLCDchk", u"RegLVDS03", 32802, u"cutLVDS03",
     u"LVDS_3", &G::LVDS03, &G::LVDS03Visible, &G::LVDSport, kLvdsRegisterBit, DeviceSwitch::RegisterBit},
    {DeviceId::ODD, u"ODD", 1037, u"ODDchk", u"openODDchk", u"RegODD", 32801, u"cutODD", u"ODDoffItem",
     &G::ODD, &G::ODDvisible, nullptr, 0, DeviceSwitch::None},
    {DeviceId::Audio, u"Audio", 1038, u"AudioChk", u"openAudioChk", u"RegAudio", 32798, u"cutAudio",
     u"VoiceOffItem", &G::Audio, &G::AudioVisible, &G::AudioPort, kAudioRegisterBit, DeviceSwitch::RegisterBit},
    {DeviceId::LAN01, u"LAN01", 1039, u"LANchk", u"openLANchk", u"RegLAN01", 32804, u"cutLAN01",
     u"LANoffItem", &G::LAN01, &G::LAN01Visible, &G::LANport, kLanRegisterBit, DeviceSwitch::NetworkLongWait},
    {DeviceId::LANall, u"LANall", 1040, u"LANallChk", u"openLANallChk", u"RegLANall", 32806, u"cutLANall",
     u"LANoffItem", &G::LANall, &G::LANallVisible, &G::LANport, kLanRegisterBit, DeviceSwitch::Network},
    {DeviceId::VID, u"VID", 1041, u"VIDchk", u"openVIDchk", u"RegVID", 32800, u"VID", u"VIDitem",
     &G::VID, &G::VIDvisible, &G::VIDport, kVidRegisterBit, DeviceSwitch::RegisterBit},
    // The tooltip key has a trailing space, as the language files spell it.
    {DeviceId::LVDS10, u"LVDS10", 1042, u"LCD_Tchk", u"openLCD_Tchk", u"RegLVDS10", 32803, u"cutLVDS10",
     u"LVDS_10 ", &G::LVDS10, &G::LVDS10Visible, &G::LVDSport, kLvdsTimerRegisterBit, DeviceSwitch::ArmIdleCut},
    {DeviceId::LongBattery, u"LongBattery", 1043, u"LongB_Tchk", u"openLongB_Tchk", u"RegLongB", 32799,
     u"LongBattery", u"", &G::LongBattery, &G::LongBvisible, &G::LVDSport, kLongBatteryRegisterBit,
     DeviceSwitch::ArmLongBattery},
    {DeviceId::LAN02, u"LAN02", 1044, u"LAN_Tchk", u"openLAN_Tchk", u"RegLAN02", 32805, u"cutLAN02",
     u"LANoffItem", &G::LAN02, &G::LAN02Visible, &G::LANport, kLanRegisterBit, DeviceSwitch::RegisterBit},
}};

std::array<DeviceFeature, kDeviceFeatureCount> records;

int indexOf(DeviceId id) { return static_cast<int>(id); }

// The series script's state code: the feature's first stored choice.
int32_t scriptChoice(DeviceId id) { return globalState.*kTable[indexOf(id)].scriptState; }

}  // namespace

const std::array<DeviceFeatureInfo, kDeviceFeatureCount>& deviceFeatureTable() { return kTable; }

const DeviceFeatureInfo& deviceFeatureInfo(DeviceId id) { return kTable[indexOf(id)]; }

const DeviceFeatureInfo* deviceFeatureByCheckBox(int control) {
    for (const auto& info : kTable) {
        if (info.checkBox == control) return &info;
    }
    return nullptr;
}

const DeviceFeatureInfo* deviceFeatureByCommand(int command) {
    for (const auto& info : kTable) {
        if (info.trayCommand == command) return &info;
    }
    return nullptr;
}

DeviceFeature& deviceFeature(DeviceId id) { return records[indexOf(id)]; }

bool deviceSupported(DeviceId id) {
    const GlobalState& g = globalState;
    const int32_t flag = g.*kTable[indexOf(id)].supportFlag;
    switch (id) {
        case DeviceId::ODD: return flag != 0;
        case DeviceId::LAN01: return flag == 1 && g.LANall != 1;
        default: return flag == 1;
    }
}

void resetDeviceFeatures() {
    for (const auto& info : kTable) {
        DeviceFeature& f = deviceFeature(info.id);
        f.storedChoice.store(scriptChoice(info.id), std::memory_order_relaxed);
        f.menuTick.store(0, std::memory_order_relaxed);
        f.appliedState.store(0, std::memory_order_relaxed);
    }
}

void loadScriptDeviceChoice(DeviceId id) {
    deviceFeature(id).storedChoice.store(scriptChoice(id), std::memory_order_relaxed);
}

}  // namespace nelvo
