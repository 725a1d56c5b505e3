// The X11 adapters against a private X server (Xvfb). Skipped where Xvfb is
// not installed or does not start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/linux/x11_display_power.h"
#include "platform/linux/xss_input_idle.h"
#include "platform/sim/virtual_clock.h"

extern char** environ;

namespace nelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        if (::access((rest.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A private Xvfb on a free display number, which DISPLAY names while it runs.
class PrivateXServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
        // Xvfb takes the first free display number itself and writes it to
        // the pipe (-displayfd): tests running at once never share a server.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) GTEST_SKIP() << "no pipe";
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
        const int spawned =
            posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        std::string number;
        if (spawned == 0) {
            pollfd ready{pipeFds[0], POLLIN, 0};
            char c = 0;
            while (::poll(&ready, 1, 5000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        }
        ::close(pipeFds[0]);
        if (spawned != 0) GTEST_SKIP() << "Xvfb did not start";
        if (number.empty()) GTEST_SKIP() << "Xvfb found no free display number";
        display_ = ":" + number;
        const char* previous = std::getenv("DISPLAY");
        if (previous) previousDisplay_ = previous;
        ::setenv("DISPLAY", display_.c_str(), 1);
        const fs::path socket = "/tmp/.X11-unix/X" + display_.substr(1);
        for (int i = 0; i < 100 && !fs::exists(socket) && serverRuns(); ++i) std::this_thread::sleep_for(50ms);
        // Another server that took the number first is not ours to use.
        if (!serverRuns() || !fs::exists(socket)) GTEST_SKIP() << "Xvfb did not open " << socket;
    }
    void TearDown() override {
        stopServer();
        if (previousDisplay_) ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
        else ::unsetenv("DISPLAY");
    }
    bool serverRuns() {
        if (server_ <= 0) return false;
        if (::waitpid(server_, nullptr, WNOHANG) == 0) return true;
        server_ = 0;
        return false;
    }
    void stopServer() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = 0;
    }
    // Runs xdotool on the private display; skips when it is missing.
    bool xdotool(const std::string& arguments) {
        if (!onPath("xdotool")) return false;
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string display_;
    std::optional<std::string> previousDisplay_;
    pid_t server_ = 0;
    VirtualClock clock_{1000000};
};

using XssInputIdleTest = PrivateXServer;

TEST_F(XssInputIdleTest, IdleGrowsWithoutInputAndResetsAfterPointerMovement) {
    XssInputIdle idle(clock_);
    ASSERT_TRUE(idle.available());
    const uint32_t first = idle.lastInputTick();
    std::this_thread::sleep_for(400ms);
    // The clock stands still: a longer idleness is an earlier last input.
    const uint32_t later = idle.lastInputTick();
    EXPECT_GE(first - later, 300u);
    if (!xdotool("mousemove 100 120")) GTEST_SKIP() << "xdotool is not installed or cannot reach the display";
    const uint32_t moved = idle.lastInputTick();
    EXPECT_GT(moved, later);
    EXPECT_LT(*idle.idleMs(), 300u);
}

// Keeping the display on resets the server's idle time; that is no input of
// the user's, or a panel switched off for idleness would come on again.
TEST_F(XssInputIdleTest, KeepingTheDisplayOnIsNoInput) {
    XssInputIdle idle(clock_);
    X11DisplayPower power;
    ASSERT_TRUE(idle.available());
    std::this_thread::sleep_for(300ms);
    const uint32_t before = *idle.idleMs();
    power.keepDisplayOn();
    std::this_thread::sleep_for(100ms);
    power.keepDisplayOn();
    EXPECT_GE(*idle.idleMs(), before + 100);
    std::this_thread::sleep_for(100ms);  // a person's input is not within milliseconds of it
    if (!xdotool("mousemove 10 20")) GTEST_SKIP() << "xdotool is not installed or cannot reach the display";
    EXPECT_LT(*idle.idleMs(), 100u);
    std::this_thread::sleep_for(200ms);
    power.monitorPower(true);  // the panel back on after that input
    EXPECT_GE(*idle.idleMs(), 200u);
}

// The server going away must neither end the program (Xlib's default) nor
// look like fresh input: the last tick known stays.
TEST_F(XssInputIdleTest, LostServerKeepsTheLastKnownInput) {
    XssInputIdle idle(clock_);
    ASSERT_TRUE(idle.available());
    clock_.advance(5000);
    const uint32_t known = idle.lastInputTick();
    stopServer();
    clock_.advance(5000);
    EXPECT_EQ(idle.lastInputTick(), known);
    EXPECT_FALSE(idle.available());
    EXPECT_EQ(idle.idleMs(), std::nullopt);
}

TEST_F(XssInputIdleTest, WithoutAServerInputIsAtConstruction) {
    stopServer();
    // A display no server answers on (not the one just freed: a test running
    // at the same time may take that number).
    ::setenv("DISPLAY", ":59999", 1);
    XssInputIdle idle(clock_);
    clock_.advance(60000);
    EXPECT_FALSE(idle.available());
    EXPECT_EQ(idle.lastInputTick(), 1000000u);
}

using X11DisplayPowerTest = PrivateXServer;

TEST_F(X11DisplayPowerTest, TimeoutsAndForcedLevels) {
    X11DisplayPower power;
    // Neither may hang or throw, with DPMS or without it.
    power.keepDisplayOn();
    power.monitorPower(false);
    power.monitorPower(true);
    if (!power.available()) {
        EXPECT_FALSE(power.setDisplayOffSeconds(600));
        EXPECT_EQ(power.displayOffSeconds(), std::nullopt);
        GTEST_SKIP() << "this X server has no DPMS extension";
    }
    ASSERT_TRUE(power.setDisplayOffSeconds(600));
    EXPECT_EQ(power.displayOffSeconds(), 600u);
    ASSERT_TRUE(power.setDisplayOffSeconds(100000));  // kept in 16 bits by the server
    EXPECT_EQ(power.displayOffSeconds(), 65535u);
    ASSERT_TRUE(power.setDisplayOffSeconds(0));
    EXPECT_EQ(power.displayOffSeconds(), 0u);
}

TEST_F(X11DisplayPowerTest, LostServerDoesNothing) {
    X11DisplayPower power;
    power.keepDisplayOn();
    stopServer();
    power.keepDisplayOn();
    power.monitorPower(false);
    EXPECT_FALSE(power.setDisplayOffSeconds(60));
    EXPECT_EQ(power.displayOffSeconds(), std::nullopt);
}

}  // namespace
}  // namespace nelvo
