// The advanced power saving engine: its pacing, the low-load count that
// switches VID off, high load switching it on, and the check box and
// "VIDchk" gates outside Dynamic Switching.
#include <gtest/gtest.h>

#include "config/settings_store.h"
#include "monitor_fixture.h"
#include "support/fake_platform.h"
#include "support/memory_registry.h"
#include "monitor/monitor_state.h"

namespace nelvo {
namespace {

constexpr uint32_t kVidPort = 0x5A;

class VidEngine : public test::MonitorFixtureBase {
protected:
    VidEngine() : MonitorFixtureBase(0, test::Sleeps::Instant) {}

    void SetUp() override {
        MonitorFixtureBase::SetUp();
        platform.registry = &registry;
        platform.vesk = &vesk;
        platform.debugOutput = &debug;
        globalState.VIDport = kVidPort;
        globalState.DynVIDLoad = 40;
        globalState.DynVIDsec = 0;
        globalState.DynVIDtimer = 3;
        vesk.registers[kVidPort] = 0x80;
        registry.putDword(settingsKeyPath(nullptr), u"profile", 1);  // Normal
        registry.putDword(settingsKeyPath(u"Normal"), u"VIDchk", 1);
        // setDeviceState of the VID feature: bit 0 of the port is the state.
        TickServices services = hooks.services();
        services.setVidState = [this](int state) {
            hooks.calls.record("setVidState " + std::to_string(state));
            uint32_t& port = vesk.registers[kVidPort];
            port = state ? (port | 1) : (port & ~1u);
        };
        setTickServices(services);
    }

    bool vidBit() { return (vesk.registers[kVidPort] & 1) != 0; }

    // Runs the engine at each load in turn; returns setVidState's arguments.
    std::vector<std::string> run(bool forDynamic, std::vector<int32_t> loads) {
        hooks.calls.clear();
        for (int32_t load : loads) {
            monitorState().cpuLoadAverage = load;
            checkVidEngine(forDynamic);
        }
        return hooks.calls.lines();
    }

    CallHistory trace;
    MemoryRegistry registry;
    test::FakeVesk vesk{trace};
    test::FakeDebugOutput debug;
};

TEST_F(VidEngine, DynamicSwitchingSwitchesOffAfterThreeLowChecksAndStartsCountingAgain) {
    EXPECT_EQ(run(true, {10, 40, 0}), std::vector<std::string>{"setVidState 1"});
    EXPECT_TRUE(vidBit());
    EXPECT_EQ(monitorState().vidLowCount.load(), 0);
    // Already off: three more low checks read the port and switch nothing.
    EXPECT_TRUE(run(true, {10, 10, 10}).empty());
    EXPECT_EQ(monitorState().vidLowCount.load(), 3);
    EXPECT_EQ(debug.texts().size(), 6u);
    EXPECT_EQ(debug.texts().front(), u"a = dynamicMode \n");
}

TEST_F(VidEngine, HighLoadClearsTheCountAndSwitchesOnWhenOff) {
    EXPECT_TRUE(run(true, {10, 10, 41, 10, 10}).empty()) << "the high check restarts the count";
    EXPECT_EQ(monitorState().vidLowCount.load(), 2);
    EXPECT_EQ(run(true, {10}), std::vector<std::string>{"setVidState 1"});
    EXPECT_EQ(run(true, {41}), std::vector<std::string>{"setVidState 0"});
    EXPECT_FALSE(vidBit());
    EXPECT_TRUE(run(true, {90}).empty()) << "already on";
    // The comparison is unsigned: a negative average counts as high.
    EXPECT_TRUE(run(true, {10, 10, -1}).empty());
    EXPECT_EQ(monitorState().vidLowCount.load(), 0);
}

TEST_F(VidEngine, DynVIDsecSkipsCallsBetweenChecks) {
    globalState.DynVIDtimer = 100;  // count only
    struct Case {
        int32_t dynVidSec;
        int checksIn9Calls;
    };
    for (Case c : {Case{0, 9}, Case{2, 3}, Case{4, 1}}) {
        globalState.DynVIDsec = c.dynVidSec;
        monitorState().vidSecondCounter = 0;
        monitorState().vidLowCount = 0;
        run(true, std::vector<int32_t>(9, 10));
        EXPECT_EQ(monitorState().vidLowCount.load(), c.checksIn9Calls) << c.dynVidSec;
    }
}

TEST_F(VidEngine, OtherModesFollowTheCheckBoxAndVIDchkAndKeepTheirCount) {
    EXPECT_EQ(run(false, {10, 10, 10}), std::vector<std::string>{"setVidState 1"});
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_EQ(monitorState().vidLowCount.load(), 3) << "not restarted outside Dynamic Switching";
    // Something switched VID on again: the next low check switches it off at once.
    vesk.registers[kVidPort] &= ~1u;
    EXPECT_EQ(run(false, {10}), std::vector<std::string>{"setVidState 1"});
    EXPECT_TRUE(debug.texts().empty());

    // Check box 1041 disabled: nothing at all, the engine armed as it was.
    hooks.vidCheckBox = false;
    vesk.registers[kVidPort] |= 1;
    EXPECT_TRUE(run(false, {90, 90}).empty());
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_TRUE(vidBit());
    hooks.vidCheckBox = true;

    // The stored mode does not ask for the engine: it goes off and nothing switches.
    registry.putDword(settingsKeyPath(u"Normal"), u"VIDchk", 0);
    EXPECT_TRUE(run(false, {90}).empty());
    EXPECT_FALSE(vidEngineArmed());
}

TEST_F(VidEngine, AStoredModeOutsideTheTableReadsNoVIDchk) {
    for (uint32_t stored : {5u, 0xFFFFFFFFu}) {
        armVidEngine(true);
        registry.putDword(settingsKeyPath(nullptr), u"profile", stored);
        EXPECT_TRUE(run(false, {10, 10, 10}).empty()) << stored;
        EXPECT_FALSE(vidEngineArmed()) << stored;
    }
    // The stored mode decides, not the current one: HighPerformance asks for it.
    registry.putDword(settingsKeyPath(nullptr), u"profile", 2);
    registry.putDword(settingsKeyPath(u"HighPerformance"), u"VIDchk", 1);
    EXPECT_EQ(run(false, {10, 10, 10}), std::vector<std::string>{"setVidState 1"});
}

}  // namespace
}  // namespace nelvo
