// Every way of ending the running program, each with a click racing it: the
// devices end switched back on, the shutdown runs once, and the program exits
// cleanly. The click arrives on the control socket right behind the exit, so
// it is queued for the window's thread after the shutdown has begun (or, for
// a signal, possibly just before it).
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

constexpr int kAudioBox = 1038;
constexpr int kApplyButton = 1050;
constexpr unsigned kAudioRegister = 1112;
constexpr unsigned kAudioOffBit = 0x04;

// A connection to the control socket that sends several lines in one write,
// so the server takes them all at once, and reads until the program closes it.
class RawControlConnection {
public:
    explicit RawControlConnection(const std::filesystem::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawControlConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& lines) {
        return ::send(fd_, lines.data(), lines.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(lines.size());
    }
    std::string readAll() {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    int fd_ = -1;
};

// The value of the last "WriteEC <reg> <value> ..." line for the register; -1 when none.
long lastWriteTo(const std::string& history, unsigned reg) {
    std::istringstream lines(history);
    std::string line;
    long last = -1;
    const std::string prefix = "WriteEC " + std::to_string(reg) + " ";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) last = std::stol(line.substr(prefix.size()));
    }
    return last;
}

TEST(ExitMatrix, EveryExitWithARacingClickPutsTheDevicesBackOnceAndExitsCleanly) {
    struct Case {
        const char* name;
        std::string command;  // sent ahead of the click; empty for a signal
        int signal;
        bool endSession;
    };
    const Case cases[] = {
        {"Exit from the full tray menu", "tray choose 32771\n", 0, false},
        {"Exit from the simple tray menu", "tray choose 32791\n", 0, false},
        {"window close", "quit\n", 0, false},
        {"end of session", "end-session\n", 0, true},
        {"SIGTERM", "", SIGTERM, true},
        {"SIGHUP", "", SIGHUP, true},
        {"SIGINT", "", SIGINT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRunner runner;
        const pid_t pid = runner.start();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(runner.waitReady()) << runner.output();
        // Audio switched off through its box and Apply.
        ASSERT_EQ(runner.sim({"ui", "click", std::to_string(kAudioBox)}).exitCode, 0);
        ASSERT_EQ(runner.sim({"ui", "click", std::to_string(kApplyButton)}).exitCode, 0);
        ASSERT_EQ(runner.sim({"ec", "read", std::to_string(kAudioRegister)}).output, "132\n");

        RawControlConnection connection(runner.runtimeDir() / "nelvo-sim.sock");
        ASSERT_TRUE(connection.connected());
        if (c.signal) {
            ASSERT_EQ(::kill(pid, c.signal), 0);
        }
        // The click (tick the box again, Apply), then a window-thread command
        // that can only be answered once the shutdown has run, then the history.
        const std::string lines = c.command + "ui click " + std::to_string(kAudioBox) + "\nui click " +
                                  std::to_string(kApplyButton) + "\nui state\nec writes\n";
        ASSERT_TRUE(connection.send(lines));
        const std::string replies = connection.readAll();

        EXPECT_EQ(runner.waitExit(pid), 0) << runner.output();
        const long last = lastWriteTo(replies, kAudioRegister);
        ASSERT_GE(last, 0) << replies;
        EXPECT_EQ(last & kAudioOffBit, 0) << "audio left off; the writes:\n" << replies;
        const std::string log = runner.log();
        EXPECT_EQ(countOf(log, "\tWMI Release\r\n"), 1) << log;
        EXPECT_EQ(countOf(log, "\tOnEndSession\r\n"), c.endSession ? 1 : 0) << log;
    }
}

// Mended: a resume handled after the end of the session had begun started a
// monitor thread that nothing joined, and the program ended with SIGABRT.
TEST(ExitMatrix, AResumeBehindTheEndOfTheSessionStartsNothing) {
    ProgramRunner runner;
    const pid_t pid = runner.start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(runner.waitReady()) << runner.output();
    runner.sim({}, "end-session\nresume\n");
    EXPECT_EQ(runner.waitExit(pid), 0) << runner.output();
    EXPECT_EQ(countOf(runner.log(), "\tWMI Release\r\n"), 1);
}

}  // namespace
}  // namespace nelvo::test
