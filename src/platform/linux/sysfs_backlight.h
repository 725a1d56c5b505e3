#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace nelvo {

// The panel's backlight as the kernel's backlight class shows it, read only
// (the brightness is written through the login manager, which lets the
// session's user do it). The device is chosen as desktops choose it: type
// "firmware" before "platform" before "raw" (the firmware's interface knows
// the panel; a raw register may drive the wrong one), ties by name. The
// choice is made at construction and again by rescan(), when a backlight
// device comes or goes (a graphics driver loaded after the session started).
// Every member may be called from any thread.
class SysfsBacklight {
public:
    // `root` is the backlight class folder; tests pass a folder of their own.
    explicit SysfsBacklight(std::filesystem::path root = "/sys/class/backlight");

    // Chooses the device again; true when the choice changed.
    bool rescan();

    bool present() const;
    // The chosen device's folder name ("intel_backlight"); empty without one.
    std::string deviceName() const;
    // 0 without a device or when it cannot be read.
    uint32_t maxBrightness() const;
    // actual_brightness (what the hardware shows), else brightness (what was
    // last asked for); nullopt when neither can be read.
    std::optional<uint32_t> brightness() const;

    // Our own brightness writes, so a watcher can tell them from the keys:
    // how many are under way, and how many have ended.
    struct OwnWrites {
        int underWay = 0;
        uint64_t ended = 0;
    };
    OwnWrites ownWrites() const;
    // Called as each write of ours ends, under this object's lock: it must
    // not call back into this object. An empty function stops the calls.
    void onOwnWriteEnded(std::function<void()> handler);
    // Marks one write of ours for its lifetime (from before the request to
    // after its answer).
    class OwnWrite {
    public:
        explicit OwnWrite(SysfsBacklight& backlight);
        ~OwnWrite();
        OwnWrite(const OwnWrite&) = delete;
        OwnWrite& operator=(const OwnWrite&) = delete;

    private:
        SysfsBacklight& backlight_;
    };

private:
    std::filesystem::path device() const;

    const std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::filesystem::path device_;
    OwnWrites ownWrites_;
    std::function<void()> ownWriteEnded_;
};

}  // namespace nelvo
