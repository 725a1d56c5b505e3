#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace nelvo {

// The panel's backlight as the kernel's backlight class shows it, read only
// (the brightness is written through the login manager, which lets the
// session's user do it). The device is chosen as desktops choose it: type
// "firmware" before "platform" before "raw" (the firmware's interface knows
// the panel; a raw register may drive the wrong one), ties by name. The
// choice is made once, at construction.
class SysfsBacklight {
public:
    // `root` is the backlight class folder; tests pass a folder of their own.
    explicit SysfsBacklight(std::filesystem::path root = "/sys/class/backlight");

    bool present() const;
    // The chosen device's folder name ("intel_backlight"); empty without one.
    std::string deviceName() const;
    // 0 without a device or when it cannot be read.
    uint32_t maxBrightness() const;
    // actual_brightness (what the hardware shows), else brightness (what was
    // last asked for); nullopt when neither can be read.
    std::optional<uint32_t> brightness() const;

private:
    std::filesystem::path device_;
};

}  // namespace nelvo
