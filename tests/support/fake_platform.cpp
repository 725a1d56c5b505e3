#include "support/fake_platform.h"

#include <algorithm>
#include <cstdlib>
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
    trayIcon.trace = &trace_;
    platform.trayIcon = &trayIcon;
    platform.popupMenu = &popupMenu;
    platform.aboutBox = &aboutBox;
    setPlatform(&platform);
    resetProgramState();

    previousDir_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "nelvo-app-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) folder_ = made;
    for (const char* plugin : {"Danto.so", "Ruvel.so"}) {
        std::filesystem::copy_file(std::filesystem::path(NELVO_PROGRAM_DIR) / plugin, folder_ / plugin);
    }
    std::filesystem::current_path(folder_);
}

FakePlatform::~FakePlatform() {
    unloadPowerPlugin();
    resetProgramState();
    setPlatform(nullptr);
    std::error_code ignored;
    std::filesystem::current_path(previousDir_, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

int FakePlatform::indexOf(const std::string& line) const {
    auto lines = trace();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

int FakePlatform::count(const std::string& line) const {
    auto lines = trace();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::string FakePlatform::log() const {
    std::ifstream in(folder_ / "tamber.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace nelvo::test
