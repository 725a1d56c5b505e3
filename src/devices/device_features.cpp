#include "devices/device_features.h"

#include "base/global_state.h"

namespace nelvo {

namespace {

constexpr std::array<DeviceFeatureInfo, kDeviceFeatureCount> kTable{{
    {DeviceId::LVDS03, u"LVDS03", 1036, u"LCDchk", u"openLCDchk", u"RegLVDS03", 32802, u"cutLVDS03",
     u"LVDS_3"},
    {DeviceId::ODD, u"ODD", 1037, u"ODDchk", u"openODDchk", u"RegODD", 32801, u"cutODD", u"ODDoffItem"},
    {DeviceId::Audio, u"Audio", 1038, u"AudioChk", u"openAudioChk", u"RegAudio", 32798, u"cutAudio",
     u"VoiceOffItem"},
    {DeviceId::LAN01, u"LAN01", 1039, u"LANchk", u"openLANchk", u"RegLAN01", 32804, u"cutLAN01",
     u"LANoffItem"},
    {DeviceId::LANall, u"LANall", 1040, u"LANallChk", u"openLANallChk", u"RegLANall", 32806, u"cutLANall",
     u"LANoffItem"},
    {DeviceId::VID, u"VID", 1041, u"VIDchk", u"openVIDchk", u"RegVID", 32800, u"VID", u"VIDitem"},
    // The tooltip key has a trailing space, as the language files spell it.
    {DeviceId::LVDS10, u"LVDS10", 1042, u"LCD_Tchk", u"openLCD_Tchk", u"RegLVDS10", 32803, u"cutLVDS10",
     u"LVDS_10 "},
    {DeviceId::LongBattery, u"LongBattery", 1043, u"LongB_Tchk", u"openLongB_Tchk", u"RegLongB", 32799,
     u"LongBattery", u""},
    {DeviceId::LAN02, u"LAN02", 1044, u"LAN_Tchk", u"openLAN_Tchk", u"RegLAN02", 32805, u"cutLAN02",
     u"LANoffItem"},
}};

std::array<DeviceFeature, kDeviceFeatureCount> records;

int indexOf(DeviceId id) { return static_cast<int>(id); }

// The series script's state code: the feature's first stored choice.
int32_t scriptChoice(DeviceId id) {
    const GlobalState& g = globalState;
    switch (id) {
        case DeviceId::LVDS03: return g.LVDS03Visible;
        case DeviceId::ODD: return g.ODDvisible;
        case DeviceId::Audio: return g.AudioVisible;
        case DeviceId::LAN01: return g.LAN01Visible;
        case DeviceId::LANall: return g.LANallVisible;
        case DeviceId::VID: return g.VIDvisible;
        case DeviceId::LVDS10: return g.LVDS10Visible;
        case DeviceId::LongBattery: return g.LongBvisible;
        case DeviceId::LAN02: return g.LAN02Visible;
    }
    return 0;
}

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
    switch (id) {
        case DeviceId::LVDS03: return g.LVDS03 == 1;
        case DeviceId::ODD: return g.ODD != 0;
        case DeviceId::Audio: return g.Audio == 1;
        case DeviceId::LAN01: return g.LAN01 == 1 && g.LANall != 1;
        case DeviceId::LANall: return g.LANall == 1;
        case DeviceId::VID: return g.VID == 1;
        case DeviceId::LVDS10: return g.LVDS10 == 1;
        case DeviceId::LongBattery: return g.LongBattery == 1;
        case DeviceId::LAN02: return g.LAN02 == 1;
    }
    return false;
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
