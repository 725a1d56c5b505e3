#include "platform/linux/proc_process_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

class ProcProcessListTest : public ::testing::Test {
protected:
    // A process folder whose "exe" link points at `target` (which need not exist).
    void process(const std::string& id, const std::string& target) {
        fs::create_directories(dir_.path() / id);
        if (!target.empty()) fs::create_symlink(target, dir_.path() / id / "exe");
    }

    test::TempFolder dir_{"proc", test::TempFolder::Enter::Yes};
};

TEST_F(ProcProcessListTest, ListsTheNumberedFoldersInOrder) {
    process("300", "/usr/bin/vlc");
    process("25", "/opt/player/PowerDVD.exe");
    process("1", "/sbin/init");
    process("self", "/usr/bin/nelvo");      // not a process folder
    process("12abc", "/usr/bin/x");
    process("4294967296", "/usr/bin/x");    // above 32 bits
    fs::create_directory(dir_.path() / "sys");
    ProcProcessList list(dir_.path());
    std::vector<uint32_t> ids{99};
    ASSERT_TRUE(list.processIds(ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 25, 300}));
}

TEST_F(ProcProcessListTest, ProgramNameIsTheLinkTargetsFileName) {
    process("10", "/usr/bin/vlc");
    process("11", "/opt/player/PowerDVD.exe (deleted)");  // replaced while it runs
    process("12", "");                                    // a kernel thread: no link
    process("13", "/opt/\xE6\x92\xAD\xE6\x94\xBE.bin");  // UTF-8 name
    process("14", "relative-name");
    ProcProcessList list(dir_.path());
    EXPECT_EQ(list.programName(10), u"vlc");
    EXPECT_EQ(list.programName(11), u"PowerDVD.exe");
    EXPECT_EQ(list.programName(12), std::nullopt);
    EXPECT_EQ(list.programName(13), u"\u64AD\u653E.bin");
    EXPECT_EQ(list.programName(14), u"relative-name");
    EXPECT_EQ(list.programName(15), std::nullopt);  // ended
}

// The folder stays open between scans: each scan sees the processes of its
// moment, and a process that execs another program is named by the new one.
TEST_F(ProcProcessListTest, EveryScanSeesTheProcessesOfItsMoment) {
    process("10", "/usr/bin/vlc");
    process("20", "/bin/sh");
    ProcProcessList list(dir_.path());
    std::vector<uint32_t> ids;
    ASSERT_TRUE(list.processIds(ids));
    EXPECT_EQ(list.programName(20), u"sh");
    fs::remove_all(dir_.path() / "10");
    process("15", "/usr/bin/mpv");
    fs::remove(dir_.path() / "20" / "exe");
    fs::create_symlink("/usr/bin/totem", dir_.path() / "20" / "exe");  // the script's exec
    ASSERT_TRUE(list.processIds(ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{15, 20}));
    EXPECT_EQ(list.programName(20), u"totem");
    EXPECT_EQ(list.programName(10), std::nullopt);
    EXPECT_EQ(list.programName(4294967295u), std::nullopt);
}

TEST_F(ProcProcessListTest, MissingRootCannotBeListed) {
    ProcProcessList list(dir_.path() / "missing");
    std::vector<uint32_t> ids{1};
    EXPECT_FALSE(list.processIds(ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(ProcProcessListTest, ThisProcessIsFoundInTheRealProcFileSystem) {
    ProcProcessList list;
    std::vector<uint32_t> ids;
    ASSERT_TRUE(list.processIds(ids));
    const uint32_t self = static_cast<uint32_t>(::getpid());
    EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());
    EXPECT_EQ(list.programName(self), u"nelvo_tests");
}

}  // namespace
}  // namespace nelvo
