/*
 * Wires the fakes into one Platform, installs it globally and resets the program state around each
 * test. The trace queries then search a copy of the recorded lines, and the log is read back from
 * the temporary folder.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/global_state.h"
#include "hardware/power_plugin.h"
#include "support/program_state.h"

namespace nelvo::test {

FakePlatform::FakePlatform() {
    platform.singleInstance = &singleInstance;
    platform.systemInfo = &systemInfo;
    platform.clock = &clock;
    platform.powerStatus = &powerStatus;
    platform.registry = &registry;
    platform.vesk = &vesk;
    platform.libraries = &libraries;
    platform.inputIdle = &inputIdle;
    platform.window = &window;
    platform.debugOutput = &debugOutput;
    platform.pluginCalls = &trace_;
    clock.setInstantSleeps(true);
    trayIcon.trace = &trace_;
    platform.trayIcon = &trayIcon;
    platform.popupMenu = &popupMenu;
    platform.aboutBox = &aboutBox;
    setPlatform(&platform);
    resetProgramState();
    for (const char* plugin : {"Danto.so", "Ruvel.so"}) folder_.copy(std::filesystem::path(NELVO_PROGRAM_DIR) / plugin);
}

// The plug-in is unloaded and the state reset while the fakes are still installed. The global
// pointer is cleared before the members it leads to are destroyed.
FakePlatform::~FakePlatform() {
    unloadPowerPlugin();
    resetProgramState();
    setPlatform(nullptr);
}

// Check for -1 before comparing two positions, as a missing line would seem to come first.
int FakePlatform::indexOf(const std::string& line) const {
    auto lines = trace();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

int FakePlatform::count(const std::string& line) const {
    auto lines = trace();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Empty when no log was written.
std::string FakePlatform::log() const {
    std::ifstream in(folder_ / "tamber.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace nelvo::test
