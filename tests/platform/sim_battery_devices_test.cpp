/*
 * Checks that one simulated machine shows the same battery through two routes: the controller
 * registers read with readEC and the battery device queries. The tests run console commands such
 * as "battery current 950" through a CommandRegistry, which change the SimMachine, and then read
 * the effect back through SimBatteryDevices. Register 1076 carries the current and 1078 the
 * remaining charge; the device reports each as ten times the register's number.
 */
#include "platform/sim/sim_battery_devices.h"

#include <gtest/gtest.h>

#include <string>

#include "control/command_registry.h"
#include "control/machine_commands.h"
#include "control/monitor_commands.h"
#include "platform/ports/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/virtual_clock.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

class SimBatteryDevicesTest : public ::testing::Test {
protected:
    // folder_ and clock are declared above machine, so both are already built when its constructor
    // receives them; keep that order.
    SimBatteryDevicesTest() : machine(config(), clock, folder_.path()) {
        addMachineCommands(commands, machine, platform);
        addMonitorCommands(commands, processes, machine);
    }
    static MachineConfig config() {
        MachineConfig c;
        c.ecRegisters = {{1076, 0}, {1078, 3520}};
        return c;
    }
    void ok(const std::string& line) {
        nelvo::CommandResult r = commands.run(line);
        EXPECT_FALSE(r.error) << line << ": " << r.error.value_or("");
    }
    // Asks with tag 1, the tag of a present battery, so a call while the battery is absent records
    // a test failure.
    BatteryStatus status() {
        BatteryStatus s;
        EXPECT_TRUE(devices.queryStatus(0, 1, s));
        return s;
    }

    test::TempFolder folder_{"sim-battery"};
    VirtualClock clock{0};
    SimMachine machine;
    SimProcesses processes;
    Platform platform;
    CommandRegistry commands;
    SimBatteryDevices devices{machine};
};

TEST_F(SimBatteryDevicesTest, DescribesTheConfiguredBattery) {
    EXPECT_EQ(devices.queryTag(0), 1u);
    // A slot that does not exist gives nullopt, while an existing slot without a battery gives tag
    // 0.
    EXPECT_EQ(devices.queryTag(1), std::nullopt);
    BatteryInformation info;
    ASSERT_TRUE(devices.queryInformation(0, 1, info));
    EXPECT_EQ(info.capabilities, BatteryInformation::kSystemBattery);
    EXPECT_EQ(info.designedCapacity, 48000u);
    EXPECT_EQ(info.fullChargedCapacity, 44000u);
    EXPECT_EQ(status().capacity, 35200u);
    std::u16string name;
    EXPECT_TRUE(devices.queryText(0, 1, BatteryText::DeviceName, name));
    EXPECT_FALSE(name.empty());
}

TEST_F(SimBatteryDevicesTest, PresenceDecidesTheTag) {
    ok("battery absent");
    EXPECT_EQ(devices.queryTag(0), 0u);
    BatteryStatus s;
    EXPECT_FALSE(devices.queryStatus(0, 1, s));  // the battery's tag is gone
    ok("battery present");
    EXPECT_EQ(devices.queryTag(0), 1u);
}

TEST_F(SimBatteryDevicesTest, CurrentAndRemainingCommandsSetWhatTheProgramReads) {
    ok("battery remaining 3000");
    ok("battery current 950");
    // The controller's words, which the charging-time estimate reads...
    EXPECT_EQ(machine.readEC(1078, 1), 3000u);
    EXPECT_EQ(machine.readEC(1076, 1), 950u);
    // ...and the battery device, in mWh and mW.
    EXPECT_EQ(status().capacity, 30000u);
    EXPECT_EQ(status().rate, 9500);
    ok("battery charging on");
    EXPECT_EQ(status().powerState, BatteryStatus::kPowerOnLine | BatteryStatus::kCharging);
    ok("battery charging off");
    ok("ac offline");
    // Without mains the same 950 is a drain: the rate turns negative although the register keeps
    // its value.
    EXPECT_EQ(status().rate, -9500);
    EXPECT_EQ(status().powerState, BatteryStatus::kDischarging);

    ok("battery remaining 0x10");
    EXPECT_EQ(machine.readEC(1078, 1), 16u);
    // 65536 is one more than 16 bits can hold. The read after the loop shows that no refused line
    // disturbed the earlier 950.
    for (const char* bad : {"battery current", "battery current 65536", "battery current -1", "battery current 1 2",
                            "battery remaining x"}) {
        EXPECT_TRUE(commands.run(bad).error) << bad;
    }
    EXPECT_EQ(machine.readEC(1076, 1), 950u);
}

}  // namespace
}  // namespace nelvo
