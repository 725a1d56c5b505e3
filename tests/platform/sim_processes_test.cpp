/*
 * Tests the simulated process table directly, then through the text commands that drive it, and
 * finally through DVD player detection. The commands act on the same SimProcesses object the tests
 * inspect, so a command's effect is read straight from the table. Detection reaches that table
 * through the global platform, which the last test swaps in and must put back.
 */
#include "platform/sim/sim_processes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/command_registry.h"
#include "control/monitor_commands.h"
#include "monitor/dvd_detection.h"
#include "platform/ports/platform.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/virtual_clock.h"
#include "support/temp_folder.h"
#include "monitor/monitor_state.h"

namespace nelvo {
namespace {

using Table = std::vector<std::pair<uint32_t, std::u16string>>;

TEST(SimProcesses, StartStopAndFail) {
    SimProcesses table;
    // Starts with a stale entry to show that processIds() replaces the contents instead of
    // appending.
    std::vector<uint32_t> ids{1};
    ASSERT_TRUE(table.processIds(ids));
    EXPECT_TRUE(ids.empty());

    uint32_t vlc = table.start(u"vlc");
    uint32_t bash = table.start(u"bash");
    uint32_t vlc2 = table.start(u"vlc");
    // Ids rise with each start, which is what makes "latest of the name" well defined: here vlc2
    // is the one stopped.
    EXPECT_LT(vlc, bash);
    EXPECT_LT(bash, vlc2);
    EXPECT_EQ(table.programName(bash), u"bash");

    // The latest process of the name ends; names are exact.
    EXPECT_FALSE(table.stop(u"VLC"));
    EXPECT_TRUE(table.stop(u"vlc"));
    EXPECT_EQ(table.processes(), (Table{{vlc, u"vlc"}, {bash, u"bash"}}));
    EXPECT_EQ(table.programName(vlc2), std::nullopt);

    table.setFailing(true);
    EXPECT_FALSE(table.processIds(ids));
    EXPECT_TRUE(ids.empty());
    table.setFailing(false);
    // Failing only blocks the listing; the processes are still there afterwards.
    ASSERT_TRUE(table.processIds(ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{vlc, bash}));
}

// Wires a command registry to a process table and a machine, all owned by the fixture. The
// constructor uses clock and folder_ to build machine, so those two must stay declared before it.
class MonitorCommandsTest : public ::testing::Test {
protected:
    MonitorCommandsTest() : machine(MachineConfig{}, clock, folder_.path()) {
        addMonitorCommands(commands, processes, machine);
    }
    // Runs a line that must succeed and returns its reply. A failure is reported but does not stop
    // the test, so callers check the reply's size before indexing it.
    std::vector<std::string> ok(const std::string& line) {
        nelvo::CommandResult r = commands.run(line);
        EXPECT_FALSE(r.error) << line << ": " << r.error.value_or("");
        return r.lines;
    }
    void error(const std::string& line) { EXPECT_TRUE(commands.run(line).error) << line; }

    test::TempFolder folder_{"sim-processes"};
    VirtualClock clock{0};
    SimMachine machine;
    SimProcesses processes;
    CommandRegistry commands;
};

TEST_F(MonitorCommandsTest, ProcessCommandsDriveTheTable) {
    // The reply is a single line holding the new process id in decimal.
    std::vector<std::string> id = ok("process start vlc");
    ASSERT_EQ(id.size(), 1u);
    ok("process start \xE6\x92\xAD\xE6\x94\xBE");  // UTF-8 names
    Table table = processes.processes();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (std::pair<uint32_t, std::u16string>{static_cast<uint32_t>(std::stoul(id[0])), u"vlc"}));
    EXPECT_EQ(table[1].second, u"\u64AD\u653E");
    ok("process stop vlc");
    error("process stop vlc");  // none left
    ok("process fail on");
    std::vector<uint32_t> ids;
    EXPECT_FALSE(processes.processIds(ids));
    ok("process fail off");
    EXPECT_TRUE(processes.processIds(ids));

    // A start takes exactly one name, without a slash and not "..", and fail accepts on or off.
    for (const char* bad : {"process start", "process start a b", "process start usr/bin/vlc", "process start ..",
                            "process stop", "process fail", "process fail maybe"}) {
        error(bad);
    }
    error("process start " + std::string(256, 'x'));
    // Only the UTF-8 process is left, so none of the refused commands changed the table.
    EXPECT_EQ(processes.processes().size(), 1u);
}

TEST_F(MonitorCommandsTest, DetectionFollowsTheProcessCommands) {
    test::TempFolder dir{"processes", test::TempFolder::Enter::Yes};
    // UTF-16 little-endian text with a byte order mark, reading "vlc," and a line end. The length
    // of 14 is spelled out because the string holds zero bytes and would otherwise be cut at the
    // first.
    std::ofstream("MediaList.txt", std::ios::binary) << std::string("\xFF\xFEv\0l\0c\0,\0\r\0\n\0", 14);
    Platform p;
    p.processList = &processes;
    // Kept for restoring: p is local, so the global pointer must not outlive this test.
    Platform* previous = &platform();
    setPlatform(&p);
    loadPlayerList();

    EXPECT_FALSE(detectDvdPlayer());
    ok("process start vlc");
    EXPECT_TRUE(detectDvdPlayer());
    ok("process stop vlc");
    ok("process start PowerDVD.exe");  // not listed, counts all the same
    EXPECT_TRUE(detectDvdPlayer());
    ok("process stop PowerDVD.exe");
    ok("process fail on");
    // Both players are stopped by now, yet a listing that fails still gives true, as the call
    // before it did.
    EXPECT_TRUE(detectDvdPlayer());

    // Removed before the reload, so that the reload finds no file and empties the list.
    std::filesystem::remove("MediaList.txt");
    loadPlayerList();  // leaves no list behind for other tests
    setPlatform(previous);
    monitorState().dvdPlayerRunning = false;
}

}  // namespace
}  // namespace nelvo
