#pragma once
#include <cstdint>
#include <optional>

namespace nelvo {

// The battery as the host machine's registers show it.
struct HostBatteryReading {
    uint32_t designCapacity = 0;     // 10 mWh units
    uint32_t fullCapacity = 0;       // 10 mWh units
    uint32_t remainingCapacity = 0;  // 10 mWh units
    uint32_t chargingPower = 0;      // 10 mW units, 0 unless charging
    uint32_t wearCount = 0;          // charge cycles; 0 when unknown
    bool nearlyEmpty = false;
};

// What this computer can switch and report, in the terms of the device
// options. Each switch answers whether it took effect; one that the computer
// or the session does not allow answers false (and is logged once by the
// implementation). Calls may take a moment (a service on the system bus).
class HostDevices {
public:
    virtual ~HostDevices() = default;
    // The network switch: wired and wireless networking (and Bluetooth where
    // configured) off, and back as they were.
    virtual bool setNetworking(bool on) = 0;
    virtual bool setAudioMuted(bool muted) = 0;
    // The LCD panel option: the backlight dark, and back to where it was.
    virtual bool setPanelBacklight(bool on) = 0;
    // The HDMI option: external video outputs off, and back on.
    virtual bool setExternalOutputs(bool on) = 0;
    // The idle cut-off: the display's power.
    virtual bool setPanelPower(bool on) = 0;
    // The backlight's level 0..7, nullopt without a backlight.
    virtual std::optional<int> brightnessLevel() = 0;
    virtual std::optional<HostBatteryReading> battery() = 0;
    // What the window offers rows for.
    virtual bool hasBacklight() = 0;
    virtual bool hasPowerProfiles() = 0;
};

}  // namespace nelvo
