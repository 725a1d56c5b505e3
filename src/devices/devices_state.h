#pragma once
// The device features' run-time state: each feature's record (its stored
// choice, tray tick and applied state), the arming flags of the two timed
// panel cut-offs (read and cleared by the idle cut-off on the monitor thread,
// so relaxed atomics), the cut-off step the idle cut-off installs and the VID
// engine's arming. The program object owns one and attaches it; a freshly
// built DevicesState is the start-up state.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "devices/device_features.h"

namespace nelvo {

struct DevicesState {
    // In DeviceId order; deviceFeature(id) reaches one.
    std::array<DeviceFeature, kDeviceFeatureCount> features;
    std::atomic<int32_t> defaultCutEnabled{0};   // idle cut-off of the panel armed
    std::atomic<int32_t> longBatteryEnabled{0};  // long-battery mode armed
    std::atomic<int32_t> deferDefault{0};        // last idle cut attempt put off
    std::atomic<int32_t> deferLongB{0};          // last long-battery attempt put off
    // The idle cut-off's panelCutStep, once installed; guarded by its mutex.
    std::mutex panelCutStepMutex;
    std::function<void(int)> panelCutStepHook;
    // The VID engine armed (armVidEngine).
    std::atomic<bool> vidEngineArmed{false};
};

// The devices' state in the running program. Only devices/ uses it; other
// folders call the devices' verbs.
DevicesState& devicesState();

// Makes `state` the one devicesState() returns (nullptr: none). Called by the
// program object when it is built and destroyed, while no monitor thread runs.
void attachDevicesState(DevicesState* state);

}  // namespace nelvo
