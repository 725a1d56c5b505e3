#pragma once
// The kernel's device events for the power-supply and backlight classes, as
// udev passes them on after its rules ran (libudev's netlink monitor). A
// thread of its own sleeps in poll() until an event or stop(): no wakeup
// while nothing changes, unlike a look every few seconds.
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct udev;
struct udev_monitor;

namespace nelvo {

struct UdevEvent {
    std::string subsystem;  // "power_supply" or "backlight"
    std::string action;     // "add", "remove", "change", ...
    std::string name;       // the device's folder name ("AC", "intel_backlight")
};

class UdevMonitor {
public:
    // Opens the monitor when the events can reach us: the sysfs root is the
    // kernel's own (/sys; a made-up tree sends no events) and udev runs (or
    // a device testbed stands in for it). Otherwise, or when libudev fails,
    // available() is false and why() says what is missing.
    explicit UdevMonitor(const std::filesystem::path& sysfsRoot);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    bool available() const { return monitor_ != nullptr; }
    const std::string& why() const { return why_; }

    // Listens to the events of `subsystems` ("power_supply", "backlight");
    // they go to `handler` on the monitor's thread until stop(). An event
    // with an empty subsystem says events were lost (the socket's buffer
    // ran over): look at everything again. False when libudev refuses.
    bool start(const std::vector<std::string>& subsystems, std::function<void(const UdevEvent&)> handler);
    void stop();

    // Reads the events waiting, without blocking, and hands each to
    // `handler`; the number read. The thread calls it when the monitor's
    // socket is readable; tests call it directly.
    int receive(const std::function<void(const UdevEvent&)>& handler);
    int fd() const;

private:
    void run(std::function<void(const UdevEvent&)> handler);

    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    std::string why_;
    int stopFd_ = -1;  // an eventfd that ends the thread's poll
    std::thread thread_;
};

}  // namespace nelvo
