#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/linux/x11_connection.h"
#include "platform/ports/display_power.h"

namespace nelvo {

// The monitor's power through the X server's DPMS extension, on a connection
// of our own opened at the first call; calls from any thread are serialised.
// Requests are sent without waiting for the server (XFlush) except where an
// answer is needed (the timeouts, and a screen-saver reset, which is noted
// once the server has made it); without a server every call does nothing.
class X11DisplayPower : public DisplayPower {
public:
    X11DisplayPower() = default;

    // True when the server has the DPMS extension.
    bool available();
    // Resets the server's screen-saver timer (XResetScreenSaver). The server
    // counts that as input; XssInputIdle does not (see screen_saver_idle.h).
    void keepDisplayOn() override;
    // Forces the monitors off, or on again (DPMS is enabled first: a forced
    // level needs it). Switching on also resets the screen-saver timer, so
    // the monitor does not go dark again at once.
    void monitorPower(bool on) override;
    // The DPMS standby, suspend and off timeouts, all `seconds` (0: never).
    // The server keeps them in 16 bits: more than 65535 s is 65535 s. False
    // when there is no DPMS or the server refused.
    bool setDisplayOffSeconds(uint32_t seconds);
    // The seconds after which DPMS first darkens the monitor; 0 when never
    // (DPMS disabled or all timeouts 0); nullopt without DPMS.
    std::optional<uint32_t> displayOffSeconds();

private:
    // The display when it has DPMS; under mutex_.
    _XDisplay* dpmsDisplay();

    std::mutex mutex_;
    X11Connection connection_;
    _XDisplay* checkedDisplay_ = nullptr;
    bool extension_ = false;
};

}  // namespace nelvo
