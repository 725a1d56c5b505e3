#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/linux/host_devices.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/vesk_backend.h"

namespace nelvo {

// This computer behind the hardware-access port. It answers as a full-edition
// machine of series 12, so the program reads Setting/options12.ini and its
// register layout; each device register bit and WMI call the program uses
// becomes an action of HostDevices, and the registers the program reads
// (battery, brightness, rows to hide) hold what Linux reports. Nothing is
// ever written to a real embedded controller.
//
// Registers of series 12 and what they do here:
//   1112 bit 2   audio off            -> mute
//   1113 bit 1   HDMI (and the network options' cut bit) -> external outputs off
//   1114 bit 0   power saving engine  -> kept only (Linux has no such switch)
//   1115 bit 3   LCD panel off        -> backlight dark
//   WMI SetLong(2, 0|1)               -> networking off / back
//   WMI GetLong32(4352, 0|1)          -> display power (the idle cut-off)
//   1105 bits 0-2 read: the backlight's level; 1108 read: bit 6 hides the
//   brightness row without a backlight, bit 7 the processor row without power
//   profiles; battery words 1026, 1028, 1076, 1078, 1190 and byte 1033 from
//   the power-supply class. The driver device's input counters are the
//   session's last input (InputIdle), so the idle cut-off sees real typing.
class HostMachine : public VeskBackend {
public:
    static constexpr uint32_t kSeries = 12;

    HostMachine(HostDevices& devices, InputIdle& input);

    int init() override;
    void release() override;
    uint32_t getLong32(int request, int argument) override;
    void setLong(int first, int second) override;
    uint32_t readEC(uint32_t reg, int width) override;
    void writeEC(uint32_t reg, uint32_t value, int flag) override;
    int subscribeEvents(std::function<void(uintptr_t wParam)> deliver) override;
    void unsubscribeEvents() override;
    // The driver device stands for the session's input idleness.
    int openDriverDevice() override;
    bool queryInputCounters(int handle, uint32_t& first, uint32_t& second) override;

    // The brightness keys (or another program) moved the backlight: tells the
    // program as the hardware event does.
    void brightnessChangedOutside();

private:
    uint32_t readByte(uint32_t reg);

    HostDevices& devices_;
    InputIdle& input_;
    std::mutex mutex_;
    std::map<uint32_t, uint8_t> registers_;
    std::function<void(uintptr_t)> deliver_;
    // Device actions one at a time, in the order the program asked for them.
    std::mutex actionMutex_;
};

}  // namespace nelvo
