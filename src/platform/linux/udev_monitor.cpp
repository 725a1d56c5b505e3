#include "platform/linux/udev_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace nelvo {

namespace {

// Enough for any burst of changes; the rest waits for the next poll.
constexpr int kMostPerReceive = 256;

// udev's control socket exists while the daemon runs; without the daemon
// the "udev" netlink group carries nothing, and a monitor would wait for ever.
bool udevRunning() {
    if (::access("/run/udev/control", F_OK) == 0) return true;
    // A umockdev testbed sends its own events to the monitors of programs
    // under its preload library.
    const char* testbed = std::getenv("UMOCKDEV_DIR");
    return testbed && *testbed;
}

std::string text(const char* value) { return value ? value : ""; }

}  // namespace

UdevMonitor::UdevMonitor(const std::filesystem::path& sysfsRoot) {
    const std::filesystem::path root = sysfsRoot.lexically_normal();
    if (root != "/sys" && root != "/sys/") {
        why_ = "the power supplies are read from " + sysfsRoot.string() + ", which sends no device events";
        return;
    }
    if (!udevRunning()) {
        why_ = "udev is not running";
        return;
    }
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) why_ = "libudev cannot listen for device events";
}

UdevMonitor::~UdevMonitor() {
    stop();
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

int UdevMonitor::fd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

int UdevMonitor::receive(const std::function<void(const UdevEvent&)>& handler) {
    if (!monitor_) return 0;
    int count = 0;
    // A message that is not udev's (or filtered out) is dropped and answers null.
    for (int read = 0; read < kMostPerReceive; ++read) {
        pollfd ready{fd(), POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) break;
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device) continue;
        ++count;
        UdevEvent event{text(udev_device_get_subsystem(device)), text(udev_device_get_action(device)),
                        text(udev_device_get_sysname(device))};
        udev_device_unref(device);
        if (handler) handler(event);
    }
    return count;
}

bool UdevMonitor::start(const std::vector<std::string>& subsystems, std::function<void(const UdevEvent&)> handler) {
    if (!monitor_ || thread_.joinable()) return false;
    for (const std::string& subsystem : subsystems) {
        if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, subsystem.c_str(), nullptr) < 0) return false;
    }
    if (udev_monitor_enable_receiving(monitor_) < 0) return false;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) return false;
    thread_ = std::thread([this, handler = std::move(handler)] { run(handler); });
    return true;
}

void UdevMonitor::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(stopFd_);
    stopFd_ = -1;
}

void UdevMonitor::run(std::function<void(const UdevEvent&)> handler) {
    for (;;) {
        pollfd fds[2] = {{fd(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (fds[1].revents & POLLIN)) return;
        if (fds[0].revents & (POLLHUP | POLLNVAL)) return;  // the socket is gone
        if (fds[0].revents & POLLERR) {
            // Events were dropped (ENOBUFS); reading clears the error.
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd(), SOL_SOCKET, SO_ERROR, &error, &size);
            if (handler) handler(UdevEvent{});
        }
        if (fds[0].revents & POLLIN) receive(handler);
    }
}

}  // namespace nelvo
