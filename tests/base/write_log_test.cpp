#include "base/write_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ports/platform.h"
#include "support/log_fakes.h"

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
        clock_.set(9, 5, 7);
    }
    void TearDown() override { setPlatform(previous_); }

    test::LogScopedTempDir dir_;
    test::LogFakeClock clock_;
    test::LogRecordingDebugOutput debug_;
    Platform fakes_;
    Platform* previous_ = nullptr;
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
    clock_.set(23, 59, 59);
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

TEST_F(WriteLogTest, UnopenableFileDropsLineAndDebuggerOutput) {
    // A directory in the file's place cannot be opened for writing, even by root.
    std::filesystem::create_directory("tamber.log");
    WriteLog(u"Series %d", 12);
    EXPECT_TRUE(debug_.texts().empty());
    EXPECT_TRUE(std::filesystem::is_empty("tamber.log"));
}

// Mended: the log was opened blocking, so a FIFO in its place hung every
// thread that logged until something read it.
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
    EXPECT_TRUE(debug_.texts().empty());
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
    fakes_.clock = nullptr;
    fakes_.debugOutput = nullptr;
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
