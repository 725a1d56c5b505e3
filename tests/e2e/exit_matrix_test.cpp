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

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

// The simple edition (series 3): its tray menu switches audio with one
// command, and its shutdown puts audio back whatever the window shows.
constexpr char kAudioCommand[] = "32798";
constexpr unsigned kAudioRegister = 1144;
constexpr unsigned kAudioOffBit = 0x04;

std::string simpleEditionMachine() {
    std::ifstream in(std::filesystem::path(NELVO_PROGRAM_DIR) / "machine.ini");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto at = text.find("series=12");
    if (at != std::string::npos) text.replace(at, 9, "series=3");
    return text;
}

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

// A command queued while the shutdown runs is not carried out after it: the
// devices are put back once and stay so.
TEST(ExitMatrix, EveryExitWithARacingClickPutsTheDevicesBackOnceAndExitsCleanly) {
    struct Case {
        const char* name;
        std::string command;  // the exit on a connection of its own; none for a signal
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
        ProgramRunner runner(simpleEditionMachine());
        const pid_t pid = runner.start();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(runner.waitReady()) << runner.output();
        // Audio on, whatever the stored choice made of it at start.
        if (std::stoul(runner.sim({"ec", "read", std::to_string(kAudioRegister)}).output) & kAudioOffBit) {
            ASSERT_EQ(runner.sim({"tray", "choose", kAudioCommand}).exitCode, 0);
        }
        ASSERT_EQ(std::stoul(runner.sim({"ec", "read", std::to_string(kAudioRegister)}).output) & kAudioOffBit, 0u);

        const std::filesystem::path socket = runner.runtimeDir() / "nelvo-sim.sock";
        RawControlConnection exit(socket);
        RawControlConnection racing(socket);
        ASSERT_TRUE(exit.connected() && racing.connected());
        if (c.signal) {
            ASSERT_EQ(::kill(pid, c.signal), 0);
        } else {
            ASSERT_TRUE(exit.send(c.command));
        }
        // While the shutdown runs (it takes a tenth of a second at least): a
        // click sent at once could be answered, history and all, before the
        // signal reached the window's thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The racing click (audio off), then a command for the window's thread
        // that is answered only once the exit has run, then the history.
        ASSERT_TRUE(racing.send(std::string("tray choose ") + kAudioCommand + "\nui state\nec writes\n"));
        const std::string replies = racing.readAll();

        EXPECT_EQ(runner.waitExit(pid), 0) << runner.output();
        // Never written since the start (when it was on) is on as well.
        ASSERT_NE(replies.find("\nok\n"), std::string::npos) << "no history came: " << replies;
        const long last = lastWriteTo(replies, kAudioRegister);
        EXPECT_EQ(last < 0 ? 0 : last & kAudioOffBit, 0) << "audio left off; the replies:\n" << replies;
        const std::string log = runner.log();
        EXPECT_EQ(countOf(log, "\tWMI Release\r\n"), 1) << log;
        EXPECT_EQ(countOf(log, "\tOnEndSession\r\n"), c.endSession ? 1 : 0) << log;
    }
}

// The byte a register holds in the simulated machine's kept state; -1 when the
// file lacks it (a register at 0 is not written).
long keptRegister(const std::string& state, unsigned reg) {
    std::istringstream lines(state);
    std::string line;
    bool inRegisters = false;
    const std::string prefix = std::to_string(reg) + "=";
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') inRegisters = line == "[ec]";
        else if (inRegisters && line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return inRegisters ? 0 : -1;
}

// The exit puts back every device that was switched off, whatever its box
// shows. Audio is switched off by Apply, its box cleared without Apply,
// and the program ended every way it can be: the kept registers show audio on.
TEST(ExitMatrix, EveryExitPutsBackADeviceWhoseBoxWasClearedWithoutApply) {
    constexpr unsigned kFullAudioRegister = 1112;
    struct Case {
        const char* name;
        const char* command;  // none for a signal
        int signal;
    };
    const Case cases[] = {
        {"Exit from the tray menu", "tray choose Exit", 0},
        {"window close", "quit", 0},
        {"end of session", "end-session", 0},
        {"SIGTERM", nullptr, SIGTERM},
        {"SIGHUP", nullptr, SIGHUP},
        {"SIGINT", nullptr, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRunner runner;
        const pid_t pid = runner.start();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(runner.waitReady()) << runner.output();
        ASSERT_EQ(runner.sim({"ui", "click", "Audio"}).exitCode, 0);
        ASSERT_EQ(runner.sim({"ui", "click", "Apply"}).exitCode, 0);
        const std::string audio = std::to_string(kFullAudioRegister);
        ASSERT_NE(std::stoul(runner.sim({"ec", "read", audio}).output) & kAudioOffBit, 0u) << "Apply switched it off";
        CommandResult cleared = runner.sim({"ui", "click", "Audio"});
        ASSERT_NE(cleared.output.find("is now cleared"), std::string::npos) << cleared.output;
        ASSERT_NE(std::stoul(runner.sim({"ec", "read", audio}).output) & kAudioOffBit, 0u) << "no Apply yet";

        if (c.signal) {
            ASSERT_EQ(::kill(pid, c.signal), 0);
        } else {
            std::istringstream words(c.command);
            std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
            ASSERT_EQ(runner.sim(args).exitCode, 0);
        }
        ASSERT_EQ(runner.waitExit(pid), 0) << runner.output();

        std::ifstream in(runner.runtimeDir() / "nelvo-sim.state");
        const std::string state{std::istreambuf_iterator<char>(in), {}};
        const long kept = keptRegister(state, kFullAudioRegister);
        ASSERT_GE(kept, 0) << state;
        EXPECT_EQ(kept & kAudioOffBit, 0) << "audio left off after the exit:\n" << state;
        const long last = lastWriteTo(state, kFullAudioRegister);
        EXPECT_EQ(last & kAudioOffBit, 0) << "the last write to audio:\n" << state;
        EXPECT_EQ(countOf(runner.log(), "\tWMI Release\r\n"), 1);
    }
}

// A resume handled after the end of the session has begun starts no monitor
// thread, and the program ends cleanly.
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
