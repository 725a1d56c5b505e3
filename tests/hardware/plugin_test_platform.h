#pragma once
// A platform for the plug-in tests: an in-memory registry, a power source the
// test sets, and a record of the plug-in's calls.
#include <string>

#include "base/global_state.h"
#include "platform/linux/dl_library_loader.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "support/memory_registry.h"

namespace nelvo {

class FixedPowerStatus : public PowerStatusSource {
public:
    bool read(SystemPowerStatus& out) override {
        out = SystemPowerStatus{};
        if (failRead) return false;
        out.acLineStatus = acLineStatus;
        return true;
    }
    uint8_t acLineStatus = 1;
    bool failRead = false;
};

struct PluginTestPlatform {
    MemoryRegistry registry;
    FixedPowerStatus power;
    CallHistory calls;
    DlLibraryLoader libraries;
    Platform platform;

    PluginTestPlatform() {
        platform.libraries = &libraries;
        platform.registry = &registry;
        platform.powerStatus = &power;
        platform.pluginCalls = &calls;
        setPlatform(&platform);
    }
    ~PluginTestPlatform() { setPlatform(nullptr); }
};

inline std::string programFile(const char* name) {
    return std::string(NELVO_PROGRAM_DIR) + "/" + name;
}

inline std::string fixtureFile(const char* name) {
    return std::string(NELVO_FIXTURE_DIR) + "/" + name;
}

}  // namespace nelvo
