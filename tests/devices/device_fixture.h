#pragma once
// A machine for the device features: the recording fakes (EC writes, WMI
// calls and cursor changes in one trace), the hardware-access library open, a
// registry with the main key and the five mode subkeys, a fresh main-window
// model and feature records, and the option registers of series 12.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "config/options_file.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "devices/panel_cut_arming.h"
#include "hardware/vesk_io.h"
#include "modes/mode_table.h"
#include "monitor/vid_engine.h"
#include "support/fake_platform.h"
#include "ui/control_handlers.h"
#include "ui/window_model.h"

namespace nelvo::test {

inline constexpr unsigned kAudioReg = 0x31;
inline constexpr unsigned kLanReg = 0x32;
inline constexpr unsigned kVidReg = 0x33;
inline constexpr unsigned kLvdsReg = 0x34;

class DeviceFixture : public ::testing::Test {
protected:
    DeviceFixture() {
        globalState.SeriesNumber = 12;
        globalState.AudioPort = kAudioReg;
        globalState.LANport = kLanReg;
        globalState.VIDport = kVidReg;
        globalState.LVDSport = kLvdsReg;
        globalState.TaskWaitSec = 500;
        buildOptionsFileNames();
        VeskWMI* wmi = nullptr;
        EXPECT_EQ(InitVeskIO(&wmi), 0);
        fake.registry.createKey(settingsKeyPath(nullptr));
        for (const auto& mode : modeTable) fake.registry.createKey(settingsKeyPath(std::u16string(mode.name).c_str()));
        fake.trace_.clear();
    }
    ~DeviceFixture() override {
        ReleaseVeskIO();
    }

    // Declares every feature of `ids` supported by the series script.
    void support(std::initializer_list<DeviceId> ids) {
        for (DeviceId id : ids) supportFlag(id) = 1;
    }
    static int32_t& supportFlag(DeviceId id) {
        GlobalState& g = globalState;
        switch (id) {
            case DeviceId::LVDS03: return g.LVDS03;
            case DeviceId::ODD: return g.ODD;
            case DeviceId::Audio: return g.Audio;
            case DeviceId::LAN01: return g.LAN01;
            case DeviceId::LANall: return g.LANall;
            case DeviceId::VID: return g.VID;
            case DeviceId::LVDS10: return g.LVDS10;
            case DeviceId::LongBattery: return g.LongBattery;
            case DeviceId::LAN02: return g.LAN02;
        }
        return g.ODD;
    }

    // The trace lines of the hardware: EC writes and WMI calls, oldest first.
    std::vector<std::string> hardware() const {
        std::vector<std::string> out;
        for (const auto& line : fake.trace()) {
            if (line.rfind("WriteEC", 0) == 0 || line.rfind("SetLong", 0) == 0 ||
                line.rfind("GetLong32", 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> ecWrites() const {
        std::vector<std::string> out;
        for (const auto& line : fake.trace()) {
            if (line.rfind("WriteEC", 0) == 0) out.push_back(line);
        }
        return out;
    }
    static std::string ec(unsigned reg, unsigned value) {
        return "WriteEC " + std::to_string(reg) + " " + std::to_string(value) + " 0";
    }

    std::optional<uint32_t> rootValue(const std::u16string& name) {
        return fake.registry.dword(settingsKeyPath(nullptr), name);
    }
    void putRoot(const std::u16string& name, uint32_t value) {
        fake.registry.putDword(settingsKeyPath(nullptr), name, value);
    }
    void putMode(const std::u16string& mode, const std::u16string& name, uint32_t value) {
        fake.registry.putDword(settingsKeyPath(mode.c_str()), name, value);
    }
    // The defaults file of series 12 in the program folder.
    void writeDefaults(const std::string& text) {
        fake.writeFile("Setting/default12.ini", text);
    }

    int32_t applied(DeviceId id) { return deviceFeature(id).appliedState.load(); }
    int32_t tick(DeviceId id) { return deviceFeature(id).menuTick.load(); }
    int32_t choice(DeviceId id) { return deviceFeature(id).storedChoice.load(); }

    FakePlatform fake;
};

}  // namespace nelvo::test
