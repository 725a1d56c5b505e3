#include "platform/linux/host_backend.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/wide_text.h"
#include "base/write_log.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_source_modes.h"
#include "platform/ports/window_host.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

namespace {

bool waylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::string(type) == "wayland");
}

template <class Client>
std::unique_ptr<Client> clientOn(DbusConnection* bus) {
    return bus ? std::make_unique<Client>(*bus) : nullptr;
}

HostServices servicesOf(HostBackend& b) {
    HostServices s;
    s.logind = b.logind.get();
    s.screenSaver = b.screenSaver.get();
    s.network = b.network.get();
    s.bluetooth = b.bluetooth.get();
    s.profiles = b.profiles.get();
    s.waylandSession = waylandSession();
    s.wayland = b.wayland.get();
    // DPMS, the screen saver and xrandr are X11's: a Wayland desktop keeps
    // its display to itself (an XWayland server would only pretend).
    s.display = s.waylandSession ? nullptr : &b.display;
    return s;
}

// The longest the exit waits for the calls still queued. The devices a
// stalled service keeps off then come back at the next start.
constexpr std::chrono::milliseconds kExitDrain{2000};

template <class Client>
const char* presence(const std::unique_ptr<Client>& client) {
    return client && client->available() ? "yes" : "no";
}

}  // namespace

HostBackend::HostBackend(Clock& clock, const HostMapping& m)
    : mapping(m),
      batteryDevices(m.sysfs / "class/power_supply"),
      powerStatus(m.sysfs / "class/power_supply", &clock),
      backlight(m.sysfs / "class/backlight"),
      systemBus(DbusConnection::openSystem()),
      logind(clientOn<LogindClient>(systemBus.get())),
      upower(clientOn<UPowerClient>(systemBus.get())),
      profiles(clientOn<PowerProfilesClient>(systemBus.get())),
      network(clientOn<NetworkManagerClient>(systemBus.get())),
      bluetooth(clientOn<BluezClient>(systemBus.get())),
      sessionBus(DbusConnection::openSession()),
      desktopIdle(clientOn<DesktopIdleMonitor>(sessionBus.get())),
      screenSaver(clientOn<ScreenSaverClient>(sessionBus.get())),
      sessionIdle(clock),
      wayland(WaylandSession::open(clock)),
      input(clock, &sessionIdle, desktopIdle.get(), waylandSession(), wayland.get()),
      devices(mapping, servicesOf(*this), backlight, LinuxHostDevices::defaultStateFile()),
      deviceEvents(m.sysfs),
      power(clock, input, devices, backlight, powerStatus, servicesOf(*this), upower.get()),
      deferredDevices(worker, devices, answers),
      deferredPower(worker, power, servicesOf(*this), answers),
      machine(deferredDevices, input) {
    power.useDeviceEvents(&deviceEvents);
    // Known before the first mode: on the bus daemon, which answers at once.
    answers.setPowerProfiles(profiles && profiles->available());
}

HostBackend::~HostBackend() {
    stopEvents();
    // The buses' threads end first: their handlers point into HostPower,
    // which goes before the connections would as members. Nothing calls a
    // client after this.
    sessionBus.reset();
    systemBus.reset();
}

void HostBackend::startEvents(WindowHost& window, std::function<void(int mode)> desktopChoseMode) {
    // The compositor answers at once; one that does not gets a second.
    const bool ready = wayland && wayland->waitReady(std::chrono::seconds(1));
    // What this session offers, once, for whoever wonders why a switch does
    // nothing (here, once the log has its clock).
    const std::string line = std::string("Host: system bus ") + (systemBus ? "yes" : "no") + ", logind " +
                             presence(logind) + ", UPower " + presence(upower) + ", power profiles " +
                             presence(profiles) + ", NetworkManager " + presence(network) + ", BlueZ " +
                             presence(bluetooth) + ", input idleness " + (input.known() ? "yes" : "no") +
                             ", DPMS " + (servicesOf(*this).display && display.available() ? "yes" : "no") +
                             ", backlight " +
                             (backlight.present() ? backlight.deviceName() : std::string("none"));
    WriteLog(u"%s", fromUtf8(line));
    if (wayland) {
        const WaylandSession::Offers offers = wayland->offers();
        const auto use = [](const std::string& protocol) { return protocol.empty() ? std::string("none") : protocol; };
        WriteLog(u"%s", fromUtf8(std::string("Host: Wayland compositor") + (ready ? "" : " (no answer yet)") +
                                 ": idle " + use(offers.idle) + ", display power " + use(offers.outputPower) +
                                 ", outputs " + use(offers.outputs)));
    }
    HostPowerEvents events;
    WindowHost* w = &window;
    events.powerBroadcast = [w](uintptr_t event) { w->postMessage({WM_POWERBROADCAST, event, 0}); };
    events.desktopChoseMode = std::move(desktopChoseMode);
    events.brightnessMoved = [this] { machine.brightnessChangedOutside(); };
    power.start(std::move(events));
    // Whether the machine may hibernate: logind's answer, on the worker.
    worker.post([this] { answers.learn(servicesOf(*this), power); });
}

void HostBackend::restoreSavedState() {
    worker.post([this] { devices.restoreSavedState(); });
}

void HostBackend::stopEvents() {
    if (const std::size_t dropped = worker.stop(kExitDrain); dropped > 0) {
        WriteLog(u"Host: %d device calls still waiting at exit were dropped; the state file keeps what is off",
                 static_cast<int>(dropped));
    }
    power.stop();
}

std::unique_ptr<HostBackend> makeHostBackend(Platform& p, Clock& clock, const HostMapping& mapping) {
    auto b = std::make_unique<HostBackend>(clock, mapping);
    p.systemInfo = &b->systemInfo;
    p.vesk = &b->machine;
    p.processorTimes = &b->processorTimes;
    p.processList = &b->processList;
    p.batteryDevices = &b->batteryDevices;
    p.powerStatus = &b->powerStatus;
    p.inputIdle = &b->input;
    p.displayPower = &b->power;
    p.powerActions = &b->deferredPower;
    p.shell = &b->shell;
    // Linux keeps no mains and battery settings apart: the program switches.
    switchesModeWithPowerSource = true;
    return b;
}

}  // namespace nelvo
