// The behaviour of our power-scheme plug-in, loaded from the program folder
// and driven through the program's binding.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "hardware/plugin_host_services.h"
#include "hardware/plugin_test_platform.h"
#include "hardware/power_plugin.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::u16string kTamberKey = u"Software\\VeskAP\\Tamber";
const std::u16string kModeKeys[5] = {u"PowerSaving", u"Normal", u"HighPerformance", u"DVDplayback",
                                  u"DynamicSwitching"};

std::u16string modeKey(int mode) { return kTamberKey + u"\\" + kModeKeys[mode]; }

constexpr uint8_t kOnline = 1, kOffline = 0, kUnknownSource = 255;

class OurPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGlobalState();
        setMachineCpuLevelCount(6);
        ASSERT_TRUE(loadPowerPlugin(programFile("Danto.so").c_str()));
        ASSERT_EQ(bindPowerPlugin(), 0);
        env.calls.clear();
    }
    void TearDown() override {
        unloadPowerPlugin();
        test::resetGlobalState();
        setMachineCpuLevelCount(0);
    }

    // The store as a first run leaves it: the main key, the five mode subkeys.
    void firstRunStore(uint32_t profile, uint32_t profileAC, uint32_t profileDC, uint32_t acdc) {
        env.registry.putDword(kTamberKey, u"profile", profile);
        env.registry.putDword(kTamberKey, u"profileAC", profileAC);
        env.registry.putDword(kTamberKey, u"profileDC", profileDC);
        env.registry.putDword(kTamberKey, u"ACDCswitch", acdc);
        for (int m = 0; m < 5; ++m) env.registry.createKey(modeKey(m));
    }
    std::optional<uint32_t> root(const char16_t* name) { return env.registry.dword(kTamberKey, name); }

    PluginTestPlatform env;
};

TEST_F(OurPlugin, SetGlobalsFillsTheProcessorStepsFromTheHost) {
    EXPECT_EQ(globalState.cpuLevelCount, 6);

    setMachineCpuLevelCount(3);
    powerPlugin().SetGlobals(&globalState);
    EXPECT_EQ(globalState.cpuLevelCount, 3);
    EXPECT_THAT(env.calls.lines(), ElementsAre("SetGlobals"));

    // A record without services: nothing to ask, nothing recorded, no crash.
    GlobalState bare;
    bare.cpuLevelCount = 9;
    powerPlugin().SetGlobals(&bare);
    EXPECT_EQ(bare.cpuLevelCount, 0);
    powerPlugin().EnableHiber();
    EXPECT_THAT(env.calls.lines(), ElementsAre("SetGlobals"));
    powerPlugin().SetGlobals(nullptr);
    powerPlugin().pwrApply(0, 1, 0, 0, 0, 0, 0, 0);
}

TEST_F(OurPlugin, PwrApplyStoresTheModeAndTheMainsMode) {
    struct Case {
        uint8_t acLine;
        int32_t mode;
        uint32_t profile, profileAC;  // afterwards; the store starts at 1, 1
    } cases[] = {
        {kOnline, 2, 2, 2},   // on mains the mode is also the mains mode
        {kOffline, 3, 3, 1},  // on battery the mains mode is kept
        {kUnknownSource, 0, 0, 0},  // an unknown source counts as mains, as for the program
        {kOnline, 4, 4, 4},
        {kOnline, 5, 1, 1},   // outside 0..4: nothing stored
        {kOnline, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << int{c.acLine} << " mode " << c.mode);
        env.registry.clear();
        firstRunStore(1, 1, 0, 1);
        env.power.status.acLineStatus = c.acLine;
        powerPlugin().pwrApply(0, c.mode, 300, 600, 900, 1800, 5, 3);
        EXPECT_EQ(root(u"profile"), c.profile);
        EXPECT_EQ(root(u"profileAC"), c.profileAC);
        EXPECT_EQ(root(u"profileDC"), 0u);
        // The settings of a mode are stored by ApplyTemp only.
        EXPECT_THAT(env.registry.valueNames(modeKey(1)), IsEmpty());
    }
}

TEST_F(OurPlugin, PwrApplyStoresTheModeWhateverTheSwitchSays) {
    firstRunStore(1, 1, 0, 0);
    env.power.status.acLineStatus = kOffline;
    powerPlugin().pwrApply(0, 2, 300, 600, 900, 1800, 5, 3);
    EXPECT_EQ(root(u"profile"), 2u);
    EXPECT_THAT(env.calls.lines(), ElementsAre("pwrApply 0 2 300 600 900 1800 5 3"));
}

TEST_F(OurPlugin, RegWriteProfieConfirmsTheMainsModeAndPowerSavingOnBattery) {
    struct Case {
        uint8_t acLine;
        int32_t profile;
        uint32_t profileAC;  // afterwards; the store starts at 1
    } cases[] = {
        {kOnline, 2, 2},
        {kUnknownSource, 3, 3},
        {kOffline, 0, 1},  // on battery "profile" is the battery mode: the mains mode stays
        {kOnline, -1, 1},  // "profile" absent: no mode to keep
        {kOnline, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << int{c.acLine} << " profile " << c.profile);
        env.registry.clear();
        firstRunStore(4, 1, 3, 1);  // "profileDC" 3 stands for a stray earlier value
        env.power.status.acLineStatus = c.acLine;
        powerPlugin().RegWriteProfie(c.profile);
        EXPECT_EQ(root(u"profileAC"), c.profileAC);
        EXPECT_EQ(root(u"profileDC"), 0u);
        EXPECT_EQ(root(u"profile"), 4u);
    }
    EXPECT_EQ(env.calls.lines().back(), "RegWriteProfie 9");
}

// Auto-switching on: the stored modes must give back the user's mains choice
// after a trip on battery, and Power Saving on battery.
TEST_F(OurPlugin, MainsModeSurvivesATripOnBattery) {
    firstRunStore(1, 1, 0, 1);
    PowerPlugin& p = powerPlugin();

    env.power.status.acLineStatus = kOnline;
    p.pwrApply(0, 2, 300, 600, 900, 1800, 5, 3);  // the user picks High Performance
    env.power.status.acLineStatus = kOffline;
    p.pwrApply(0, 0, 60, 180, 300, 600, 1, 0);  // a resume on battery restores "profileDC"
    p.RegWriteProfie(*root(u"profile"));       // Apply with the box ticked, still on battery

    EXPECT_EQ(root(u"profile"), 0u);
    EXPECT_EQ(root(u"profileAC"), 2u);  // a resume on mains restores High Performance
    EXPECT_EQ(root(u"profileDC"), 0u);
}

TEST_F(OurPlugin, ApplyTempStoresTheSixSettingsOfTheMode) {
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        env.registry.clear();
        firstRunStore(1, 1, 0, 1);
        powerPlugin().ApplyTemp(mode, 600, 300, 900, 1800, 6, 4);
        std::u16string key = modeKey(mode);
        EXPECT_EQ(env.registry.dword(key, u"brightness"), 6u);
        EXPECT_EQ(env.registry.dword(key, u"CPU"), 4u);
        EXPECT_EQ(env.registry.dword(key, u"videoOff"), 300u);
        EXPECT_EQ(env.registry.dword(key, u"HDoff"), 600u);
        EXPECT_EQ(env.registry.dword(key, u"sleeping"), 900u);
        EXPECT_EQ(env.registry.dword(key, u"hibernation"), 1800u);
        for (int other = 0; other < 5; ++other) {
            if (other != mode) {
                EXPECT_THAT(env.registry.valueNames(modeKey(other)), IsEmpty());
            }
        }
        EXPECT_EQ(env.registry.valueNames(kTamberKey).size(), 4u);  // the root is untouched
    }
    EXPECT_EQ(env.calls.lines().back(), "ApplyTemp 4 600 300 900 1800 6 4");
}

TEST_F(OurPlugin, ApplyTempOutsideTheModesWritesNothing) {
    firstRunStore(1, 1, 0, 1);
    for (int32_t profile : {-1, 5, 100}) powerPlugin().ApplyTemp(profile, 600, 300, 900, 1800, 6, 4);
    for (int m = 0; m < 5; ++m) EXPECT_THAT(env.registry.valueNames(modeKey(m)), IsEmpty());
    EXPECT_THAT(env.calls.lines(),
                ElementsAre("ApplyTemp -1 600 300 900 1800 6 4", "ApplyTemp 5 600 300 900 1800 6 4",
                            "ApplyTemp 100 600 300 900 1800 6 4"));
}

TEST_F(OurPlugin, NeverCreatesKeys) {
    // Before any first run: nothing exists, and nothing may appear.
    PowerPlugin& p = powerPlugin();
    p.pwrApply(0, 2, 300, 600, 900, 1800, 5, 3);
    p.RegWriteProfie(2);
    p.ApplyTemp(2, 600, 300, 900, 1800, 6, 4);
    EXPECT_THAT(env.registry.keyPaths(), IsEmpty());

    // With the main key but no mode subkeys, the mode values still land.
    env.registry.createKey(kTamberKey);
    p.ApplyTemp(2, 600, 300, 900, 1800, 6, 4);
    p.pwrApply(0, 2, 300, 600, 900, 1800, 5, 3);
    EXPECT_THAT(env.registry.keyPaths(), ElementsAre(u"Software", u"Software\\VeskAP", kTamberKey));
    EXPECT_EQ(root(u"profile"), 2u);
}

TEST_F(OurPlugin, OtherEntryPointsOnlyRecordTheirCall) {
    firstRunStore(1, 1, 0, 1);
    env.power.status.acLineStatus = kOnline;
    PowerPlugin& p = powerPlugin();
    p.OnIconShutdown();
    p.FindPwrScheme();
    p.SetupPowerPolicy();
    p.WriteBrightness(-1);
    p.RefreshPwrSchemes(600, 300, 900, 1800);
    p.GetPwrSchemesStatus();
    p.DynamicSwitch(4, 2, 5, 2, 0, 21600, 0, 0);
    p.EnableHiber();
    EXPECT_THAT(env.calls.lines(),
                ElementsAre("OnIconShutdown", "FindPwrScheme", "SetupPowerPolicy",
                            "WriteBrightness -1", "RefreshPwrSchemes 600 300 900 1800",
                            "GetPwrSchemesStatus", "DynamicSwitch 4 2 5 2 0 21600 0 0",
                            "EnableHiber"));
    EXPECT_EQ(root(u"profile"), 1u);
    EXPECT_EQ(root(u"profileAC"), 1u);
    for (int m = 0; m < 5; ++m) EXPECT_THAT(env.registry.valueNames(modeKey(m)), IsEmpty());
}

}  // namespace
}  // namespace nelvo
