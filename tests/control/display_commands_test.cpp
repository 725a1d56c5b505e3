// The `display calls` command lists what the program asked of the simulated display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/command_registry.h"
#include "control/display_commands.h"
#include "platform/sim/sim_display_power.h"

namespace nelvo {
namespace {

using Lines = std::vector<std::string>;

class DisplayCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { addDisplayCommands(commands, display); }

    SimDisplayPower display;
    CommandRegistry commands;
};

TEST_F(DisplayCommandsTest, ListsTheRequestsOldestFirst) {
    CommandResult empty = commands.run("display calls");
    EXPECT_FALSE(empty.error);
    EXPECT_TRUE(empty.lines.empty()) << "nothing asked yet";

    display.monitorPower(false);
    display.keepDisplayOn();
    display.monitorPower(true);
    CommandResult listed = commands.run("display calls");
    EXPECT_FALSE(listed.error);
    EXPECT_EQ(listed.lines, (Lines{"MonitorPower 2", "SetThreadExecutionState 2", "MonitorPower -1"}));
    EXPECT_EQ(replyLines(listed),
              (Lines{"MonitorPower 2", "SetThreadExecutionState 2", "MonitorPower -1", "ok"}));

    // Listing does not consume the record.
    EXPECT_EQ(commands.run("display calls").lines.size(), 3u);
}

TEST_F(DisplayCommandsTest, RejectsArgumentsAndUnknownSubcommands) {
    display.keepDisplayOn();
    CommandResult extra = commands.run("display calls now");
    ASSERT_TRUE(extra.error);
    EXPECT_TRUE(extra.lines.empty());
    EXPECT_TRUE(commands.run("display").error);
    EXPECT_TRUE(commands.run("display call").error);
}

}  // namespace
}  // namespace nelvo
