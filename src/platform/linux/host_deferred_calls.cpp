/*
 * Turns each switch or setting into a job for the worker, so the returned bool tells what became
 * of the posting or what was last learnt, not whether the device changed. Results come back
 * through HostAnswers, which the jobs write and the window's thread reads. Jobs hold their
 * arguments by value but reach the real devices and services through references and pointers, so
 * those must outlive whatever is still queued.
 */
#include "platform/linux/host_deferred_calls.h"

#include "platform/linux/power_profiles_client.h"

namespace nelvo {

void HostAnswers::learn(const HostServices& services, PowerActions& power) {
    setPowerProfiles(services.profiles && services.profiles->available());
    setCanHibernate(power.canHibernate());
}

bool DeferredHostDevices::setNetworking(bool on) {
    return worker_.post([this, on] { devices_.setNetworking(on); });
}

bool DeferredHostDevices::setAudioMuted(bool muted) {
    return worker_.post([this, muted] { devices_.setAudioMuted(muted); });
}

bool DeferredHostDevices::setPanelBacklight(bool on) {
    return worker_.post([this, on] { devices_.setPanelBacklight(on); });
}

bool DeferredHostDevices::setExternalOutputs(bool on) {
    return worker_.post([this, on] { devices_.setExternalOutputs(on); });
}

bool DeferredHostDevices::setPanelPower(bool on) {
    return worker_.post([this, on] { devices_.setPanelPower(on); });
}

bool DeferredPowerActions::setBacklightPercent(int percent) {
    return worker_.post([this, percent] { power_.setBacklightPercent(percent); });
}

bool DeferredPowerActions::setPowerProfile(const std::string& profile) {
    // The string is copied into the job, since the caller's may be gone when it runs. A profile
    // that could not be set leaves the answer true as long as the service is still available.
    worker_.post([this, profile] {
        const bool done = power_.setPowerProfile(profile);
        answers_.setPowerProfiles(done || (services_.profiles && services_.profiles->available()));
    });
    // Does not wait for the job just posted, so a failure there shows at the earliest in a later
    // call.
    return answers_.powerProfiles();
}

bool DeferredPowerActions::setDisplayOffSeconds(uint32_t seconds) {
    return worker_.post([this, seconds] { power_.setDisplayOffSeconds(seconds); });
}

bool DeferredPowerActions::setIdleSleep(uint32_t sleepSeconds, uint32_t hibernateSeconds) {
    return worker_.post([this, sleepSeconds, hibernateSeconds] {
        // The answer the plug-in had may have been given before it was learnt.
        if (!answers_.canHibernateLearnt()) answers_.setCanHibernate(power_.canHibernate());
        // Zero replaces the hibernate time where the machine cannot hibernate; the sleep time is
        // passed on unchanged.
        power_.setIdleSleep(sleepSeconds, answers_.canHibernate() ? hibernateSeconds : 0);
    });
}

}  // namespace nelvo
