/*
 * Checks how the program loads a power plug-in, binds its entry points and hands it the host
 * services. The tests call loadPowerPlugin, then bindPowerPlugin, which returns how many entries
 * it could not find, and then call through powerPlugin(); a bound plug-in answers through the
 * services table into the call record of env. The second fixture leaves the plug-in out and calls
 * the table's functions directly. Both work on process-wide state (globalState, the current
 * platform, the machine's level count), so they reset it around each test.
 */
#include "hardware/power_plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/global_state.h"
#include "hardware/plugin_host_services.h"
#include "hardware/plugin_test_platform.h"
#include "support/temp_folder.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Calls every entry point through the binding, in the binding order.
void callEveryEntry() {
    PowerPlugin& p = powerPlugin();
    p.OnIconShutdown();
    p.FindPwrScheme();
    p.SetGlobals(&globalState);
    p.SetupPowerPolicy();
    // The timeouts differ from one another, so a swapped pair would show in the recorded line.
    // pwrApply takes the display timeout first, while RefreshPwrSchemes and ApplyTemp take the
    // disk timeout first.
    p.pwrApply(0, 1, 300, 600, 900, 1800, 5, 3);
    p.WriteBrightness(4);
    p.RefreshPwrSchemes(600, 300, 900, 1800);
    p.GetPwrSchemesStatus();
    p.DynamicSwitch(4, 3, 2, 3, 600, 300, 900, 1800);
    p.RegWriteProfie(1);
    p.ApplyTemp(1, 600, 300, 900, 1800, 5, 3);
    p.EnableHiber();
}

class PowerPluginBinding : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGlobalState();
        setMachineCpuLevelCount(5);
    }
    void TearDown() override {
        // The plug-in is unloaded before the member env is destroyed, because env owns the loader
        // that opened it.
        unloadPowerPlugin();
        test::resetGlobalState();
        setMachineCpuLevelCount(0);
    }
    PluginTestPlatform env;
};

TEST_F(PowerPluginBinding, MissingFileBindsNothingAndCallsAreHarmless) {
    EXPECT_FALSE(loadPowerPlugin("/nonexistent-folder/Danto.so"));
    EXPECT_FALSE(loadPowerPlugin(nullptr));
    EXPECT_EQ(powerPlugin().module, nullptr);
    // With no module there is nothing to look up, so the count of missing entries is the full
    // table.
    EXPECT_EQ(bindPowerPlugin(), kPowerPluginEntryCount);
    EXPECT_FALSE(powerPlugin().pwrApply);
    EXPECT_FALSE(powerPlugin().SetGlobals);

    // Unbound entries test false yet may still be called: the call does nothing, and the level
    // count stays 0 although the machine reports 5.
    callEveryEntry();
    EXPECT_THAT(env.calls.lines(), IsEmpty());
    EXPECT_EQ(globalState.cpuLevelCount, 0);
}

// The machine reports 5 levels in this fixture, so a count of 77 shows that the plug-in's own
// SetGlobals wrote it.
TEST_F(PowerPluginBinding, OneMissingEntryIsCountedAndSetGlobalsStillRuns) {
    ASSERT_TRUE(loadPowerPlugin(fixtureFile("partial_plugin.so").c_str()));
    EXPECT_EQ(bindPowerPlugin(), 1);

    // SetGlobals ran after every lookup, with the host services already in the
    // record (it recorded through them).
    EXPECT_EQ(globalState.cpuLevelCount, 77);
    EXPECT_EQ(globalState.hostServices, &hostServices());
    EXPECT_THAT(env.calls.lines(), ElementsAre("partial SetGlobals"));

    // Every other name is bound to its own function; the missing one is a no-op.
    env.calls.clear();
    EXPECT_FALSE(powerPlugin().DynamicSwitch);
    callEveryEntry();
    EXPECT_THAT(env.calls.lines(),
                ElementsAre("partial OnIconShutdown", "partial FindPwrScheme",
                            "partial SetGlobals", "partial SetupPowerPolicy", "partial pwrApply",
                            "partial WriteBrightness", "partial RefreshPwrSchemes",
                            "partial GetPwrSchemesStatus", "partial RegWriteProfie",
                            "partial ApplyTemp", "partial EnableHiber"));
}

TEST_F(PowerPluginBinding, MissingSetGlobalsIsCountedAndNotCalled) {
    ASSERT_TRUE(loadPowerPlugin(fixtureFile("no_globals_plugin.so").c_str()));
    EXPECT_EQ(bindPowerPlugin(), 1);
    EXPECT_FALSE(powerPlugin().SetGlobals);
    EXPECT_TRUE(powerPlugin().DynamicSwitch);
    EXPECT_EQ(globalState.cpuLevelCount, 0);
    // The services go into the record whether or not the plug-in has a SetGlobals to receive them.
    EXPECT_EQ(globalState.hostServices, &hostServices());
}

TEST_F(PowerPluginBinding, OurPluginBindsEveryEntryUnderBothNames) {
    for (const char* name : {"Danto.so", "Ruvel.so"}) {
        SCOPED_TRACE(name);
        // Without this reset the second pass would find the 5 left by the first and prove nothing
        // about its own SetGlobals.
        test::resetGlobalState();
        env.calls.clear();
        ASSERT_TRUE(loadPowerPlugin(programFile(name).c_str()));
        EXPECT_EQ(bindPowerPlugin(), 0);
        EXPECT_EQ(globalState.cpuLevelCount, 5);
        EXPECT_THAT(env.calls.lines(), ElementsAre("SetGlobals"));

        env.calls.clear();
        callEveryEntry();
        EXPECT_THAT(env.calls.lines(),
                    ElementsAre("OnIconShutdown", "FindPwrScheme", "SetGlobals",
                                "SetupPowerPolicy", "pwrApply 0 1 300 600 900 1800 5 3",
                                "WriteBrightness 4", "RefreshPwrSchemes 600 300 900 1800",
                                "GetPwrSchemesStatus", "DynamicSwitch 4 3 2 3 600 300 900 1800",
                                "RegWriteProfie 1", "ApplyTemp 1 600 300 900 1800 5 3",
                                "EnableHiber"));
    }
}

TEST_F(PowerPluginBinding, PluginPathIsRelativeToTheProgramFolder) {
    EXPECT_STREQ(powerPluginPath(5), "./Ruvel.so");
    EXPECT_STREQ(powerPluginPath(6), "./Danto.so");
    EXPECT_STREQ(powerPluginPath(10), "./Danto.so");

    {
        // Start-up makes the program folder the current directory.
        const test::TempFolder program("plugins", test::TempFolder::Enter::Yes);
        program.copy(programFile("Danto.so"));
        program.copy(programFile("Ruvel.so"));
        // The next load replaces this plug-in without an unload between them; both relative names
        // resolve only while this folder is the current one.
        EXPECT_TRUE(loadPowerPlugin(powerPluginPath(6)) && bindPowerPlugin() == 0);
        EXPECT_TRUE(loadPowerPlugin(powerPluginPath(5)) && bindPowerPlugin() == 0);
    }
    // From any other folder the relative name finds nothing.
    const test::TempFolder elsewhere("elsewhere", test::TempFolder::Enter::Yes);
    EXPECT_FALSE(loadPowerPlugin(powerPluginPath(6)));
}

TEST_F(PowerPluginBinding, UnloadAndReloadForgetTheOldEntries) {
    ASSERT_TRUE(loadPowerPlugin(programFile("Danto.so").c_str()));
    ASSERT_EQ(bindPowerPlugin(), 0);
    unloadPowerPlugin();
    EXPECT_EQ(powerPlugin().module, nullptr);
    EXPECT_FALSE(powerPlugin().EnableHiber);
    env.calls.clear();
    // Goes through the entry that was just emptied: if it were still bound, a line would be
    // recorded.
    powerPlugin().EnableHiber();
    EXPECT_THAT(env.calls.lines(), IsEmpty());

    // A failed load after a good one leaves nothing of the earlier plug-in bound.
    ASSERT_TRUE(loadPowerPlugin(programFile("Danto.so").c_str()));
    ASSERT_EQ(bindPowerPlugin(), 0);
    EXPECT_FALSE(loadPowerPlugin("/nonexistent-folder/Danto.so"));
    EXPECT_FALSE(powerPlugin().pwrApply);
    EXPECT_EQ(bindPowerPlugin(), kPowerPluginEntryCount);
}

// The services table as the plug-in sees it.
class PluginHostServices : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGlobalState();
        // Fills the record without any plug-in, so these tests call the table's functions
        // directly, as a plug-in would.
        installHostServices();
    }
    void TearDown() override {
        test::resetGlobalState();
        setMachineCpuLevelCount(0);
    }
    const NelvoHostServices& s = hostServices();
    PluginTestPlatform env;
};

TEST_F(PluginHostServices, InstallPutsTheTableInTheRecord) {
    EXPECT_EQ(globalState.hostServices, &s);
    EXPECT_EQ(s.size, sizeof(NelvoHostServices));
    EXPECT_TRUE(s.readDword && s.writeDword && s.createKey && s.recordCall &&
                s.machineCpuLevelCount && s.mainsPower);
}

TEST_F(PluginHostServices, SettingsGoToTheOneInProcessStore) {
    const char16_t* key = u"Software\\VeskAP\\Tamber\\Normal";
    uint32_t out = 0;

    // Writes only reach existing keys; the store creates keys on request only.
    EXPECT_EQ(s.writeDword(key, u"CPU", 3), 0);
    EXPECT_FALSE(env.registry.keyExists(key));
    EXPECT_EQ(s.createKey(key), 1);
    EXPECT_TRUE(env.registry.keyExists(u"Software\\VeskAP\\Tamber"));
    EXPECT_EQ(s.writeDword(key, u"CPU", 3), 1);
    EXPECT_EQ(env.registry.dword(key, u"CPU"), 3u);

    // Keys and names match without regard to case.
    EXPECT_EQ(s.readDword(u"software\\veskap\\TAMBER\\normal", u"cpu", &out), 1);
    EXPECT_EQ(out, 3u);

    // A missing value, a value of another type, and null arguments give 0.
    out = 99;
    EXPECT_EQ(s.readDword(key, u"brightness", &out), 0);
    env.registry.setValue(key, u"name", RegValue::sz(u"ab"));
    EXPECT_EQ(s.readDword(key, u"name", &out), 0);
    // A failed read leaves the caller's variable alone: 99 is still there after two of them.
    EXPECT_EQ(out, 99u);
    EXPECT_EQ(s.readDword(nullptr, u"CPU", &out), 0);
    EXPECT_EQ(s.readDword(key, u"CPU", nullptr), 0);
    EXPECT_EQ(s.writeDword(key, nullptr, 1), 0);
    EXPECT_EQ(s.createKey(nullptr), 0);
}

TEST_F(PluginHostServices, NoStoreOrListenerMeansNeutralAnswers) {
    Platform bare;
    // A platform with no registry, power source or call list set. The one of env is put back
    // before its list is read, and the list is still empty, so the dropped call was not kept for
    // later.
    setPlatform(&bare);
    uint32_t out = 0;
    EXPECT_EQ(s.readDword(u"Software", u"x", &out), 0);
    EXPECT_EQ(s.writeDword(u"Software", u"x", 1), 0);
    EXPECT_EQ(s.createKey(u"Software\\VeskAP"), 0);
    EXPECT_EQ(s.mainsPower(), -1);
    s.recordCall("EnableHiber");  // nobody listens: dropped
    setPlatform(&env.platform);
    EXPECT_THAT(env.calls.lines(), IsEmpty());

    s.recordCall("EnableHiber");
    s.recordCall(nullptr);
    EXPECT_THAT(env.calls.lines(), ElementsAre("EnableHiber"));
}

// The answer has three values: 1 on mains, 0 on battery, -1 when unknown. 255 is the unknown line
// status, and a failed read gives -1 even with status 1 set.
TEST_F(PluginHostServices, MainsPowerFollowsThePowerSource) {
    struct Case {
        uint8_t acLineStatus;
        bool failRead;
        int32_t expected;
    } cases[] = {{1, false, 1}, {0, false, 0}, {255, false, -1}, {1, true, -1}};
    for (const Case& c : cases) {
        env.power.status.acLineStatus = c.acLineStatus;
        env.power.readable = !c.failRead;
        EXPECT_EQ(s.mainsPower(), c.expected)
            << "status " << int{c.acLineStatus} << " fail " << c.failRead;
    }
}

// Reads 0 until a count is set, which relies on the TearDown of earlier tests putting the global
// count back to 0.
TEST_F(PluginHostServices, CpuLevelCountIsWhatTheMachineSays) {
    EXPECT_EQ(s.machineCpuLevelCount(), 0);
    setMachineCpuLevelCount(7);
    EXPECT_EQ(s.machineCpuLevelCount(), 7);
}

}  // namespace
}  // namespace nelvo
