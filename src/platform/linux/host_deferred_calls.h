#pragma once
// The host's device switches and power settings as the program calls them
// from the window's thread: each call is handed to the HostWorker and
// answered at once from what is known, so a service that is slow or stalled
// on the bus never holds the window. The worker runs the calls in the order
// they were made (a mode's backlight after its devices, as before) and logs
// what fails. Reads the window needs come from the sysfs files or from
// answers the worker keeps up to date.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/linux/host_devices.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/host_worker.h"
#include "platform/ports/power_actions.h"

namespace nelvo {

// What the window may be answered without a call on the bus; filled and
// kept fresh on the worker.
class HostAnswers {
public:
    // Asks the services (on the worker: it may wait).
    void learn(const HostServices& services, PowerActions& power);
    // Whether the power profiles can be set; what was last learnt.
    bool powerProfiles() const { return powerProfiles_.load(std::memory_order_relaxed); }
    void setPowerProfiles(bool known) { powerProfiles_.store(known, std::memory_order_relaxed); }
    // Whether the machine may hibernate; true until learnt (the worker
    // checks again before it sets a hibernate timer).
    bool canHibernate() const { return canHibernate_.load(std::memory_order_relaxed) != 0; }
    bool canHibernateLearnt() const { return canHibernate_.load(std::memory_order_relaxed) >= 0; }
    void setCanHibernate(bool can) { canHibernate_.store(can ? 1 : 0, std::memory_order_relaxed); }

private:
    std::atomic<bool> powerProfiles_{false};
    std::atomic<int> canHibernate_{-1};
};

class DeferredHostDevices : public HostDevices {
public:
    DeferredHostDevices(HostWorker& worker, HostDevices& devices, HostAnswers& answers)
        : worker_(worker), devices_(devices), answers_(answers) {}

    // Posted; true when taken on (a failure is logged by the worker).
    bool setNetworking(bool on) override;
    bool setAudioMuted(bool muted) override;
    bool setPanelBacklight(bool on) override;
    bool setExternalOutputs(bool on) override;
    bool setPanelPower(bool on) override;
    // Files in sysfs: read where asked.
    std::optional<int> brightnessLevel() override { return devices_.brightnessLevel(); }
    std::optional<HostBatteryReading> battery() override { return devices_.battery(); }
    bool hasBacklight() override { return devices_.hasBacklight(); }
    // What the worker last learnt.
    bool hasPowerProfiles() override { return answers_.powerProfiles(); }

private:
    HostWorker& worker_;
    HostDevices& devices_;
    HostAnswers& answers_;
};

class DeferredPowerActions : public PowerActions {
public:
    DeferredPowerActions(HostWorker& worker, PowerActions& power, HostServices services, HostAnswers& answers)
        : worker_(worker), power_(power), services_(services), answers_(answers) {}

    // Posted; answered from what is known of the service.
    bool setBacklightPercent(int percent) override;
    bool setPowerProfile(const std::string& profile) override;
    bool setDisplayOffSeconds(uint32_t seconds) override;
    bool setIdleSleep(uint32_t sleepSeconds, uint32_t hibernateSeconds) override;
    bool canHibernate() override { return answers_.canHibernate(); }

private:
    HostWorker& worker_;
    PowerActions& power_;
    HostServices services_;
    HostAnswers& answers_;
};

}  // namespace nelvo
