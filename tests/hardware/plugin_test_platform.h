#pragma once
// A platform for the plug-in tests: an in-memory registry, a power source the
// test sets, and a record of the plug-in's calls.
#include <string>

#include "base/global_state.h"
#include "platform/linux/dl_library_loader.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "support/fake_power_status.h"
#include "support/memory_registry.h"

namespace nelvo {

struct PluginTestPlatform {
    MemoryRegistry registry;
    test::FakePowerStatus power;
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
