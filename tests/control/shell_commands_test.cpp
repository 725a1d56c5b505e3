// The `shell calls` command lists the documents the program asked the
// simulated desktop to open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/command_registry.h"
#include "control/shell_commands.h"
#include "platform/sim/sim_shell.h"

namespace nelvo {
namespace {

using Lines = std::vector<std::string>;

TEST(ShellCommandsTest, ListsTheOpenedDocumentsOldestFirst) {
    SimShell shell;
    CommandRegistry commands;
    addShellCommands(commands, shell);
    EXPECT_TRUE(commands.run("shell calls").lines.empty());

    EXPECT_TRUE(shell.open("Nelvo User Manual.pdf"));
    EXPECT_TRUE(shell.open("/opt/nelvo/Nelvo User Manual_PT.pdf"));
    CommandResult listed = commands.run("shell calls");
    EXPECT_FALSE(listed.error);
    EXPECT_EQ(replyLines(listed),
              (Lines{"open Nelvo User Manual.pdf", "open /opt/nelvo/Nelvo User Manual_PT.pdf", "ok"}));
    EXPECT_TRUE(commands.run("shell calls now").error);
}

}  // namespace
}  // namespace nelvo
