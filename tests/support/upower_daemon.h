#pragma once
// The real upowerd on a private system bus of the test's own, over devices
// made with umockdev. The bus is a dbus-daemon with a minimal system-bus
// configuration; the devices live in a umockdev testbed driven by
// tests/support/umockdev_testbed.py; upowerd runs under umockdev's preload
// library, so its /sys is the testbed's sys folder, which a program under
// test reads directly (sysfsRoot()). While the object lives the system bus
// address of this process (and of the programs it starts) names the bus.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace nelvo::test {

class UPowerDaemon {
public:
    // Why upowerd cannot run here (a missing tool or package); empty when it can.
    static std::string missing();

    // Starts the bus and an empty testbed; add devices, then startDaemon().
    UPowerDaemon();
    ~UPowerDaemon();
    UPowerDaemon(const UPowerDaemon&) = delete;
    UPowerDaemon& operator=(const UPowerDaemon&) = delete;

    // False, with failure() saying why, when something did not start.
    bool ready() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // A device of `subsystem` named `name` (its folder /sys/devices/<name>),
    // with sysfs attributes and udev properties as "KEY=VALUE".
    bool addDevice(const std::string& subsystem, const std::string& name, const std::vector<std::string>& attributes,
                   const std::vector<std::string>& properties = {});
    // An attribute written, as the driver would.
    bool setAttribute(const std::string& name, const std::string& attribute, const std::string& value);
    // The kernel's event for a device ("change", "add", "remove").
    bool uevent(const std::string& name, const std::string& action);

    // Starts upowerd and waits until it owns org.freedesktop.UPower.
    bool startDaemon();
    // The testbed's sys folder.
    std::filesystem::path sysfsRoot() const { return root_ / "sys"; }
    // What `upower --dump` says (for failure messages).
    std::string dump();
    // A UPower property read with gdbus, as GVariant text.
    std::string property(const std::string& path, const std::string& interface, const std::string& name);

private:
    bool command(const std::string& line);
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment, int inFd,
                int outFd);
    bool run(const std::vector<std::string>& argv, std::string* output);
    void stop(pid_t& pid);

    TempFolder folder_{"upowerd"};
    std::string address_;
    std::string failure_;
    std::filesystem::path root_;
    pid_t bus_ = -1, testbed_ = -1, daemon_ = -1;
    int toTestbed_ = -1, fromTestbed_ = -1;
    std::string savedAddress_;
    bool hadAddress_ = false;
};

}  // namespace nelvo::test
