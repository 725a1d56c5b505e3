#include "control/status_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/global_state.h"
#include "control/command_registry.h"
#include "platform/ports/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/virtual_clock.h"
#include "support/fake_window_host.h"
#include "support/temp_folder.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

class StatusCommandsTest : public ::testing::Test {
protected:
    StatusCommandsTest() : machine(MachineConfig{}, clock, folder.path()) {
        window.windowThread = test::WindowThread::Inline;
        platform.window = &window;
        addStatusCommands(commands, machine, platform);
        test::resetGlobalState();
        globalState.BrightnessPort = 90;
        machine.setRegister(90, 0xF8, false);
        machine.subscribeEvents([this](uintptr_t wParam) { events.push_back(wParam); });
    }
    ~StatusCommandsTest() override { test::resetGlobalState(); }

    test::TempFolder folder{"status-commands"};
    VirtualClock clock;
    SimMachine machine;
    test::FakeWindowHost window;
    Platform platform;
    CommandRegistry commands;
    std::vector<uintptr_t> events;
};

TEST_F(StatusCommandsTest, BrightnessKeySetsTheLevelBitsAndRaisesTheEvent) {
    CommandResult r = commands.run("brightness-key 3");
    ASSERT_FALSE(r.error) << *r.error;
    // Only the low three bits change.
    EXPECT_EQ(machine.readEC(90, 0), 0xFBu);
    EXPECT_EQ(events, (std::vector<uintptr_t>{0x01010000}));
    // The hardware set the register: it is not one of the program's writes.
    EXPECT_TRUE(machine.ecWrites().lines().empty());
}

TEST_F(StatusCommandsTest, BrightnessKeyRefusesWhatItCannotDo) {
    for (const char* line : {"brightness-key", "brightness-key 8", "brightness-key x", "brightness-key 1 2"})
        EXPECT_TRUE(commands.run(line).error) << line;

    globalState.BrightnessPort = 0;
    EXPECT_TRUE(commands.run("brightness-key 2").error);

    globalState.BrightnessPort = 90;
    window.loopEnded = true;
    EXPECT_TRUE(commands.run("brightness-key 2").error);
    EXPECT_EQ(machine.readEC(90, 0), 0xF8u);
    EXPECT_TRUE(events.empty());
}

TEST_F(StatusCommandsTest, BrightnessKeyWithoutASubscriberReportsTheDroppedEvent) {
    machine.unsubscribeEvents();
    CommandResult r = commands.run("brightness-key 6");
    ASSERT_TRUE(r.error);
    // The key still changed the register, as a real key does.
    EXPECT_EQ(machine.readEC(90, 0), 0xFEu);
}

}  // namespace
}  // namespace nelvo
