// The host's power-scheme plug-in: a mode's settings reach this computer's
// power settings through the host's services, mapped as the plug-in maps
// them; the simulated machine's plug-in changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/global_state.h"
#include "hardware/plugin_host_services.h"
#include "hardware/plugin_test_platform.h"
#include "hardware/power_plugin.h"
#include "platform/ports/power_actions.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each setter turns its arguments into one line of text in actions, oldest first, so a single
// comparison checks which settings were touched, with what values and in what order. canHibernate
// adds no line.
class RecordingPowerActions : public PowerActions {
public:
    bool setBacklightPercent(int percent) override { return note("backlight " + std::to_string(percent)); }
    bool setPowerProfile(const std::string& profile) override { return note("profile " + profile); }
    bool setDisplayOffSeconds(uint32_t seconds) override { return note("display " + std::to_string(seconds)); }
    bool setIdleSleep(uint32_t sleep, uint32_t hibernate) override {
        return note("idle " + std::to_string(sleep) + " " + std::to_string(hibernate));
    }
    bool canHibernate() override { return hibernateAllowed; }

    bool note(std::string line) {
        actions.push_back(std::move(line));
        return true;
    }
    std::vector<std::string> actions;
    bool hibernateAllowed = true;
};

class PluginOnMachine : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGlobalState();
        setMachineCpuLevelCount(8);
        // The shared test platform leaves powerActions unset, so the recorder is put in here,
        // before load brings in a plug-in that needs it.
        env.platform.powerActions = &power;
    }
    void load(const char* file) {
        ASSERT_TRUE(loadPowerPlugin(programFile(file).c_str()));
        ASSERT_EQ(bindPowerPlugin(), 0);
        // Binding runs the plug-in's SetGlobals, which records a call of its own; both lists are
        // emptied so that a test sees only what it triggers.
        power.actions.clear();
        env.calls.clear();
    }
    void TearDown() override {
        unloadPowerPlugin();
        test::resetGlobalState();
        setMachineCpuLevelCount(0);
    }

    PluginTestPlatform env;
    RecordingPowerActions power;
};

TEST_F(PluginOnMachine, ModeSettingsReachTheHostsPowerSettings) {
    load("host/Danto.so");
    // The factory modes: Power Saving, Normal, High Performance.
    powerPlugin().pwrApply(0, 0, 120, 180, 600, 1800, 2, 3);
    // The expected percentages fit 10 + 90 x level / 7, rounded down: level 2 gives 35, 5 gives 74
    // and 7 gives 100. The last argument is the processor speed: with 8 levels, 3 maps to
    // power-saver, 6 to balanced and 8 to performance. The disk timeout, 180 here, reaches no
    // recorded setting.
    EXPECT_THAT(power.actions, ElementsAre("backlight 35", "profile power-saver", "display 120", "idle 600 1800"));
    power.actions.clear();
    powerPlugin().pwrApply(0, 1, 300, 600, 1200, 3600, 5, 6);
    EXPECT_THAT(power.actions, ElementsAre("backlight 74", "profile balanced", "display 300", "idle 1200 3600"));
    power.actions.clear();
    powerPlugin().pwrApply(0, 2, 0, 0, 0, 0, 7, 8);
    EXPECT_THAT(power.actions, ElementsAre("backlight 100", "profile performance", "display 0", "idle 0 0"));
}

TEST_F(PluginOnMachine, EachEntryPointAppliesWhatItCarries) {
    load("host/Danto.so");
    // Dynamic Switching: the chosen level's stored brightness and speed, not the slider's.
    powerPlugin().DynamicSwitch(4, 0, 8, 6, 180, 60, 300, 600);
    // Here the second argument, 0, is the brightness and the third, 8, the speed; the slider's 6
    // would have given 10 + 540 / 7 = 87 percent.
    EXPECT_THAT(power.actions, ElementsAre("backlight 10", "profile performance", "display 60", "idle 300 600"));
    power.actions.clear();
    // Apply: the settings of the mode in use take effect at once.
    powerPlugin().ApplyTemp(1, 600, 900, 1200, 3600, 4, 5);
    // ApplyTemp and RefreshPwrSchemes take the disk timeout before the display's, the reverse of
    // pwrApply, so 900 and not 600 is the display value.
    EXPECT_THAT(power.actions, ElementsAre("backlight 61", "profile balanced", "display 900", "idle 1200 3600"));
    power.actions.clear();
    // Start-up: the timeouts alone.
    powerPlugin().RefreshPwrSchemes(600, 300, 1200, 3600);
    EXPECT_THAT(power.actions, ElementsAre("display 300", "idle 1200 3600"));
    power.actions.clear();
    // After the brightness keys the backlight is there already.
    powerPlugin().WriteBrightness(3);
    EXPECT_THAT(power.actions, IsEmpty());
}

TEST_F(PluginOnMachine, NoHibernateTimerWhereTheMachineCannotHibernate) {
    power.hibernateAllowed = false;
    load("host/Danto.so");
    powerPlugin().pwrApply(0, 1, 300, 600, 1200, 3600, 5, 6);
    // The sleep time of 1200 is kept; only the 3600 for hibernation becomes 0.
    EXPECT_THAT(power.actions.back(), "idle 1200 0");
}

TEST_F(PluginOnMachine, TheSimulatedMachinesPluginChangesNothing) {
    load("Danto.so");
    powerPlugin().pwrApply(0, 1, 300, 600, 1200, 3600, 5, 6);
    powerPlugin().RefreshPwrSchemes(600, 300, 1200, 3600);
    EXPECT_THAT(power.actions, IsEmpty());
    // Calls through unbound entries do nothing, so the recorded lines are needed to show that the
    // plug-in was reached and that the empty action list is its own doing.
    EXPECT_THAT(env.calls.lines(), ElementsAre("pwrApply 0 1 300 600 1200 3600 5 6", "RefreshPwrSchemes 600 300 1200 3600"));
}

}  // namespace
}  // namespace nelvo
