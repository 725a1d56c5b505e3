#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "control/command_registry.h"
#include "control/machine_commands.h"
#include "control/session_commands.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/virtual_clock.h"
#include "support/fake_window_host.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

using Lines = std::vector<std::string>;

class MachineCommandsTest : public ::testing::Test {
protected:
    MachineCommandsTest() : machine(config(), clock, folder.path()) {
        addMachineCommands(commands, machine, platform);
        addSessionCommands(commands, platform);
    }
    static MachineConfig config() {
        MachineConfig c;
        c.ecRegisters = {{1028, 4400}, {1033, 28}};
        return c;
    }
    SystemPowerStatus status() {
        SystemPowerStatus s;
        machine.read(s);
        return s;
    }
    Lines ok(const std::string& line) {
        CommandResult r = commands.run(line);
        EXPECT_FALSE(r.error) << line << ": " << r.error.value_or("");
        return r.lines;
    }
    std::string error(const std::string& line) {
        CommandResult r = commands.run(line);
        EXPECT_TRUE(r.error) << line;
        return r.error.value_or("");
    }

    test::TempFolder folder{"machine-commands"};
    VirtualClock clock{0};
    SimMachine machine;
    Platform platform;
    CommandRegistry commands;
};

// A command that worked says in one line what it changed.
TEST_F(MachineCommandsTest, EveryChangeIsConfirmedInOneLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"ac offline", "ac: the mains line is offline"},
        {"battery absent", "battery: absent"},
        {"battery present", "battery: present"},
        {"battery percent 42", "battery: 42% charged"},
        {"battery percent unknown", "battery: the charge is unknown"},
        {"battery charging on", "battery: charging"},
        {"battery lifetime 5400", "battery: 5400 s left"},
        {"battery lifetime unknown", "battery: the time left is unknown"},
        {"input", "input: a key press; the input counters went up"},
        {"ec write 0x44 0x10 word", "ec write: register 68 = 16 (word)"},
        {"ec write 1050 7", "ec write: register 1050 = 7 (byte)"},
        {"reset", "reset: the machine is powered on afresh: registers from machine.ini, no recorded calls"},
    };
    for (const auto& [command, line] : cases) EXPECT_EQ(ok(command), (Lines{line})) << command;
}

// The registers and the calls outlive the program in the state file; reset
// (or a missing file) is machine.ini's power-on state.
TEST_F(MachineCommandsTest, TheMachineKeepsItsRegistersAndCallsAcrossRuns) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "nelvo-sim-keep.state";
    std::filesystem::remove(file);
    machine.keepStateIn(file);
    ASSERT_TRUE(std::filesystem::exists(file)) << "written at once: the power-on state";
    machine.writeEC(1144, 132, 0);
    machine.getLong32(4352, 0);
    ok("ec write 1033 60");

    {
        SimMachine restarted(config(), clock, ::testing::TempDir());
        EXPECT_EQ(restarted.readEC(1144, 0), 0u) << "without the file: machine.ini";
        restarted.keepStateIn(file);
        EXPECT_EQ(restarted.readEC(1144, 0), 132u);
        EXPECT_EQ(restarted.readEC(1033, 0), 60u);
        EXPECT_EQ(restarted.readEC(1028, 1), 4400u);
        EXPECT_EQ(restarted.ecWrites().lines(), (Lines{"WriteEC 1144 132 0"}));
        EXPECT_EQ(restarted.wmiCalls().lines(), (Lines{"GetLong32 4352 0"}));
    }

    ok("reset");
    EXPECT_EQ(machine.readEC(1144, 0), 0u);
    EXPECT_EQ(machine.readEC(1033, 0), 28u);
    EXPECT_TRUE(ok("ec writes").empty());
    SimMachine afterReset(config(), clock, ::testing::TempDir());
    afterReset.keepStateIn(file);
    EXPECT_EQ(afterReset.readEC(1033, 0), 28u);
    EXPECT_TRUE(afterReset.wmiCalls().lines().empty());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove(file);
}

TEST_F(MachineCommandsTest, MainsAndBatteryCommandsChangeThePowerStatus) {
    ok("ac offline");
    EXPECT_EQ(status().acLineStatus, 0);
    ok("ac unknown");
    EXPECT_EQ(status().acLineStatus, 255);
    ok("ac online");
    EXPECT_EQ(status().acLineStatus, 1);

    ok("battery percent 20");
    ok("battery charging on");
    EXPECT_EQ(status().batteryLifePercent, 20);
    EXPECT_EQ(status().batteryFlag, 2 | 8);
    ok("battery charging off");
    ok("battery lifetime 5400");
    EXPECT_EQ(status().batteryLifeTime, 5400u);
    ok("battery lifetime unknown");
    EXPECT_EQ(status().batteryLifeTime, SystemPowerStatus::kUnknownLifeTime);
    ok("battery percent unknown");
    EXPECT_EQ(status().batteryLifePercent, 255);

    ok("battery absent");
    EXPECT_EQ(status().batteryFlag, 128);
    ok("battery present");
    ok("battery percent 0x50");
    EXPECT_EQ(status().batteryFlag, 1);
}

TEST_F(MachineCommandsTest, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        const char* line;
        const char* why;
    } const cases[] = {
        {"ac", "ac: expected online, offline or unknown"},
        {"ac on", "ac: expected online, offline or unknown"},
        {"battery percent 101", "battery percent: N must be 0..100 or unknown"},
        {"battery percent -1", "battery percent: N must be 0..100 or unknown"},
        {"battery percent", "battery percent: N must be 0..100 or unknown"},
        {"battery charging yes", "battery charging: expected on or off"},
        {"battery lifetime 4294967295", "battery lifetime: SECONDS must be 0..4294967294 or unknown"},
        {"battery present now", "battery present: expected no arguments"},
        {"ec read", "ec read: expected REG [byte|word]"},
        {"ec read 65536", "ec read: REG must be 0..65535"},
        {"ec read 12abc", "ec read: REG must be 0..65535"},
        {"ec read 5 dword", "ec read: the width must be byte or word"},
        {"ec write 5", "ec write: expected REG VALUE [byte|word]"},
        {"ec write 5 65536", "ec write: VALUE must be 0..65535"},
        {"ec write 5 300 byte", "ec write: VALUE must be 0..255 for a byte"},
        {"event", "event: WPARAM must be 0..4294967295 (decimal or 0x hex)"},
        {"event 0x100000000", "event: WPARAM must be 0..4294967295 (decimal or 0x hex)"},
        {"quit now", "quit: expected no arguments"},
        {"battery", "battery: expected one of absent, charging, lifetime, percent, present"},
    };
    for (const Case& c : cases) EXPECT_EQ(error(c.line), c.why) << c.line;
    // Nothing was changed by the refused commands.
    EXPECT_EQ(status().batteryLifePercent, 80);
    EXPECT_EQ(status().acLineStatus, 1);
}

TEST_F(MachineCommandsTest, EcReadAndWriteWorkOnTheRegisterFileNotTheProgramHistory) {
    EXPECT_EQ(ok("ec read 1028 word"), (Lines{"4400"}));
    EXPECT_EQ(ok("ec read 1028"), (Lines{"48"}));  // a byte by default: 4400 = 0x1130
    EXPECT_EQ(ok("ec read 1033 byte"), (Lines{"28"}));

    ok("ec write 1076 950");  // above a byte: a word
    EXPECT_EQ(machine.readEC(1076, 1), 950u);
    ok("ec write 1076 7");  // a byte: the high half stays
    EXPECT_EQ(machine.readEC(1076, 1), (950u & 0xFF00) | 7);
    ok("ec write 0x44 0x10 word");
    EXPECT_EQ(machine.readEC(0x44, 1), 0x10u);
    EXPECT_TRUE(ok("ec writes").empty());  // none of these were the program's writes

    machine.writeEC(1050, 0x81, 0);
    machine.writeEC(1050, 0x01, 0);
    EXPECT_EQ(ok("ec writes"), (Lines{"WriteEC 1050 129 0", "WriteEC 1050 1 0"}));
    EXPECT_EQ(ok("ec read 1050"), (Lines{"1"}));
}

TEST_F(MachineCommandsTest, HistoriesListCallsOldestFirst) {
    machine.setLong(2, 0);
    machine.getLong32(4352, 0);
    EXPECT_EQ(ok("wmi calls"), (Lines{"SetLong 2 0", "GetLong32 4352 0"}));

    EXPECT_EQ(error("plugin calls"), "plugin calls: the plug-in's calls are not recorded");
    CallHistory pluginCalls;
    platform.pluginCalls = &pluginCalls;
    EXPECT_TRUE(ok("plugin calls").empty());
    pluginCalls.record("pwrApply 600 1200 3");
    pluginCalls.record("EnableHiber");
    EXPECT_EQ(ok("plugin calls"), (Lines{"pwrApply 600 1200 3", "EnableHiber"}));
}

TEST_F(MachineCommandsTest, EventsAreDeliveredOrReportedAsDropped) {
    EXPECT_EQ(error("event 0x01010000"), "event: nobody subscribed to hardware events; the event was dropped");
    std::vector<uintptr_t> seen;
    machine.subscribeEvents([&](uintptr_t w) { seen.push_back(w); });
    ok("event 0x01010000");
    ok("event 16842752");
    EXPECT_EQ(seen, (std::vector<uintptr_t>{0x01010000, 16842752}));
}

TEST_F(MachineCommandsTest, InputMovesTheIdleClock) {
    clock.advance(5000);
    ok("input");
    EXPECT_EQ(machine.lastInputTick(), 5000u);
}

TEST_F(MachineCommandsTest, QuitAndEndSessionPostToTheWindow) {
    EXPECT_EQ(error("quit"), "quit: there is no window");
    test::FakeWindowHost window;
    window.loopEnded = true;  // nothing here runs on the window's thread
    platform.window = &window;
    ok("quit");
    ok("end-session");
    const std::vector<WindowMessage> posted = window.posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, WM_CLOSE);
    EXPECT_EQ(posted[1].message, WM_ENDSESSION);
    EXPECT_EQ(posted[1].wParam, 1u);
}

}  // namespace
}  // namespace nelvo
