#include "base/write_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ports/platform.h"
#include "platform/sim/virtual_clock.h"
#include "support/fake_debug_output.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

std::string readLog() {
    std::ifstream in("tamber.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WriteLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = &platform();
        fakes_.clock = &clock_;
        fakes_.debugOutput = &debug_;
        setPlatform(&fakes_);
        clock_.setLocalTime({9, 5, 7});
        // The per-user fallback goes into the test's folder, never the real home.
        if (const char* state = std::getenv("XDG_STATE_HOME")) previousState_ = state;
        ::setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
        resetLogFailureReport();
    }
    void TearDown() override {
        setPlatform(previous_);
        if (previousState_) ::setenv("XDG_STATE_HOME", previousState_->c_str(), 1);
        else ::unsetenv("XDG_STATE_HOME");
        resetLogFailureReport();
    }
    std::filesystem::path stateLog() const { return dir_.path() / "state" / "nelvo" / "tamber.log"; }

    test::TempFolder dir_{"log", test::TempFolder::Enter::Yes};
    VirtualClock clock_;
    test::FakeDebugOutput debug_;
    Platform fakes_;
    Platform* previous_ = nullptr;
    std::optional<std::string> previousState_;
};

TEST_F(WriteLogTest, WritesStampedCrLfLineAndEchoesToDebugger) {
    WriteLog(u"Series %d", 12);
    EXPECT_EQ(readLog(), "09:05:07\tSeries 12\r\n");
    EXPECT_EQ(debug_.texts(), (std::vector<std::u16string>{u"Series 12", u"\n"}));
}

TEST_F(WriteLogTest, AppendsLinesInCallOrder) {
    { std::ofstream("tamber.log", std::ios::binary) << "earlier\r\n"; }
    WriteLog(u"OnWMINotify wParam =%d ", 3);
    WriteLog(u"monitor start");  // same second: same stamp
    clock_.setLocalTime({23, 59, 59});
    WriteLog(u"KB_TP not change");
    EXPECT_EQ(readLog(),
              "earlier\r\n"
              "09:05:07\tOnWMINotify wParam =3 \r\n"
              "09:05:07\tmonitor start\r\n"
              "23:59:59\tKB_TP not change\r\n");
}

TEST_F(WriteLogTest, LineFeedInMessageBecomesCrLfAndAnEmptyLine) {
    WriteLog(u"WMI Release\n");
    EXPECT_EQ(readLog(), "09:05:07\tWMI Release\r\n\r\n");
    EXPECT_EQ(debug_.texts(), (std::vector<std::u16string>{u"WMI Release\n", u"\n"}));
}

TEST_F(WriteLogTest, DeletedFileIsCreatedAgain) {
    WriteLog(u"monitor start");
    std::filesystem::remove("tamber.log");
    WriteLog(u"OnEndSession");
    EXPECT_EQ(readLog(), "09:05:07\tOnEndSession\r\n");
}

// A program folder whose log cannot be written (read-only when installed; a
// directory in the file's place here, which stops root too): the line goes to
// the user's state folder, made with mode 0700.
TEST_F(WriteLogTest, UnwritableFolderLogGoesToTheUserStateFolder) {
    std::filesystem::create_directory("tamber.log");
    WriteLog(u"Series %d", 12);
    WriteLog(u"monitor start");
    EXPECT_TRUE(std::filesystem::is_empty("tamber.log"));
    std::ifstream in(stateLog(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "09:05:07\tSeries 12\r\n09:05:07\tmonitor start\r\n");
    EXPECT_EQ(std::filesystem::status(stateLog().parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(debug_.texts().size(), 4u);
}

// Nowhere to write: the line and its debugger output are dropped, and
// standard error says so once, naming both places.
TEST_F(WriteLogTest, ALogThatCannotBeWrittenAnywhereIsReportedOnce) {
    std::filesystem::create_directory("tamber.log");
    { std::ofstream("not-a-folder") << "x"; }
    ::setenv("XDG_STATE_HOME", (dir_.path() / "not-a-folder").c_str(), 1);
    testing::internal::CaptureStderr();
    WriteLog(u"Series %d", 12);
    WriteLog(u"monitor start");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(debug_.texts().empty());
    EXPECT_EQ(err.find("Nelvo: cannot write the diagnostic log: tamber.log in " + dir_.path().string()), 0u) << err;
    EXPECT_NE(err.find((dir_.path() / "not-a-folder" / "nelvo" / "tamber.log").string()), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// At 1 MiB the log becomes tamber.log.1, replacing the older one, and the
// line starts a new log; below it, lines are appended.
TEST_F(WriteLogTest, AFullLogIsRotatedKeepingOneOlderFile) {
    const std::string full(kLogRotateBytes, 'o');
    { std::ofstream("tamber.log", std::ios::binary) << full.substr(1); }
    WriteLog(u"first");  // just below the cap: appended
    EXPECT_EQ(readLog(), full.substr(1) + "09:05:07\tfirst\r\n");
    EXPECT_FALSE(std::filesystem::exists("tamber.log.1"));

    { std::ofstream("tamber.log.1", std::ios::binary) << "oldest"; }
    { std::ofstream("tamber.log", std::ios::binary) << full; }
    WriteLog(u"second");
    EXPECT_EQ(readLog(), "09:05:07\tsecond\r\n");
    EXPECT_EQ(std::filesystem::file_size("tamber.log.1"), kLogRotateBytes);
    EXPECT_FALSE(std::filesystem::exists("tamber.log.2"));
}

// Two threads passing the cap together rotate once: no line is lost to a
// second rename over the older file.
TEST_F(WriteLogTest, TwoThreadsAtTheCapRotateOnceAndLoseNoLine) {
    { std::ofstream("tamber.log", std::ios::binary) << std::string(kLogRotateBytes - 4000, 'o'); }
    constexpr int kLines = 400;
    auto writer = [] {
        for (int i = 0; i < kLines; ++i) WriteLog(u"%d %s", i, std::u16string(300, u'w'));
    };
    std::thread first(writer);
    std::thread second(writer);
    first.join();
    second.join();
    std::ifstream older("tamber.log.1", std::ios::binary);
    const std::string both = std::string(std::istreambuf_iterator<char>(older), {}) + readLog();
    size_t lines = 0;
    for (size_t at = both.find("09:05:07\t"); at != std::string::npos; at = both.find("09:05:07\t", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u * kLines);
    EXPECT_EQ(both.find(std::string(kLogRotateBytes - 4000, 'o')), 0u) << "the older file keeps the first lines";
}

// A FIFO in the log's place is refused at once: no thread that logs waits
// for a reader.
TEST_F(WriteLogTest, AFifoInPlaceOfTheLogIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo("tamber.log", 0600), 0);
    WriteLog(u"no reader");
    // With a reader it would open; it is still not a file.
    const int reader = ::open("tamber.log", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteLog(u"a reader");
    char byte;
    EXPECT_LT(::read(reader, &byte, 1), 1) << "nothing was written into the FIFO";
    ::close(reader);
    // The lines are not lost: they go to the user's state folder instead.
    std::ifstream fallback(stateLog(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(fallback)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "09:05:07\tno reader\r\n09:05:07\ta reader\r\n");
}

TEST_F(WriteLogTest, NonAsciiIsWrittenAsUtf8) {
    WriteLog(u"DVDplayerList %s", u"Pl\u00e4yer\u4e2d\U0001F4BF.exe");
    WriteLog(u"broken %s", u"\xD800!");  // a lone surrogate becomes U+FFFD
    EXPECT_EQ(readLog(),
              "09:05:07\tDVDplayerList Pl\xC3\xA4yer\xE4\xB8\xAD\xF0\x9F\x92\xBF.exe\r\n"
              "09:05:07\tbroken \xEF\xBF\xBD!\r\n");
}

TEST_F(WriteLogTest, MessageIsCutToTheBuffer) {
    const std::u16string longText(2000, u'w');
    WriteLog(u"%s", longText);
    writeLogMessage(longText);
    const std::string line = "09:05:07\t" + std::string(511, 'w') + "\r\n";
    EXPECT_EQ(readLog(), line + line);
}

TEST_F(WriteLogTest, MissingClockAndDebuggerAreTolerated) {
    fakes_.clock = null_port::clock();
    fakes_.debugOutput = null_port::debugOutput();
    WriteLog(u"monitor start");
    OutputDebugText(u"mouse leave\n");
    EXPECT_EQ(readLog(), "00:00:00\tmonitor start\r\n");
}

TEST_F(WriteLogTest, DebuggerOnlyTextNeverReachesTheFile) {
    OutputDebugText(u"a = dynamicMode \n");
    EXPECT_EQ(debug_.texts(), (std::vector<std::u16string>{u"a = dynamicMode \n"}));
    EXPECT_FALSE(std::filesystem::exists("tamber.log"));
}

TEST_F(WriteLogTest, LinesOfTwoThreadsNeverInterleave) {
    constexpr int kLines = 400;
    auto writer = [](char16_t fill) {
        const std::u16string body(300, fill);
        for (int i = 0; i < kLines; ++i) WriteLog(u"%d %s", i, body);
    };
    std::thread first(writer, u'a');
    std::thread second(writer, u'b');
    first.join();
    second.join();

    std::map<std::string, int> seen;
    std::istringstream lines(readLog());
    std::string line;
    int total = 0;
    while (std::getline(lines, line)) {
        ++total;
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        ASSERT_EQ(line.rfind("09:05:07\t", 0), 0u) << line;
        const std::string message = line.substr(9);
        const size_t blank = message.find(' ');
        ASSERT_NE(blank, std::string::npos) << message;
        const std::string body = message.substr(blank + 1);
        ASSERT_EQ(body.size(), 300u) << message;
        ASSERT_TRUE(body == std::string(300, 'a') || body == std::string(300, 'b')) << message;
        ++seen[message];
    }
    EXPECT_EQ(total, 2 * kLines);
    EXPECT_EQ(seen.size(), 2u * kLines);  // every line exactly once
}

}  // namespace
}  // namespace nelvo
