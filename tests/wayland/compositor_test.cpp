// The host adapters on a real Wayland compositor: sway, headless, started by
// on_sway.sh around this program (ctest label "wayland"). Keyboard idleness
// through the compositor's idle protocol, the display off and on through
// output power management, external outputs off and back with their
// layout. Each waits for the compositor's state with a generous deadline.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/host_input_idle.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/steady_clock.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/wayland_session.h"

namespace nelvo {
namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// One line per output as sway tells it:
// "HEADLESS-1 active=1 dpms=1 x=0 y=0 scale=1.0 transform=normal".
std::string swayOutputs() {
    return run("swaymsg -r -t get_outputs | python3 -c '"
               "import json, sys\n"
               "for o in json.load(sys.stdin):\n"
               "    r = o[\"rect\"]\n"
               "    print(\"%s active=%d dpms=%d x=%d y=%d scale=%s transform=%s\" % (o[\"name\"], o[\"active\"], "
               "o.get(\"dpms\", o.get(\"power\", True)), r[\"x\"], r[\"y\"], o.get(\"scale\"), o.get(\"transform\")))'");
}

bool swayShows(const std::string& text) { return swayOutputs().find(text) != std::string::npos; }

class OnCompositor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland compositor (run through on_sway.sh)";
        session_ = WaylandSession::open(clock_);
        ASSERT_TRUE(session_) << "no connection to " << std::getenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(session_->waitReady(10s));
        char folder[] = "/tmp/nelvo-wayland-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        folder_ = folder;
        services_.waylandSession = true;
        services_.wayland = session_.get();
    }
    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    std::string stateFile() const {
        std::ifstream in(folder_ / "host-devices.state");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    SteadyClock clock_;
    std::unique_ptr<WaylandSession> session_;
    std::filesystem::path folder_;
    HostServices services_;
    SysfsBacklight backlight_{"/nonexistent/backlight"};
};

TEST_F(OnCompositor, InputIsActivityAndItsAbsenceIdleness) {
    EXPECT_FALSE(session_->offers().idle.empty());
    // A Wayland session: the compositor's answer, never XWayland's screen saver.
    HostInputIdle input(clock_, nullptr, nullptr, /*wayland=*/true, session_.get());
    ASSERT_TRUE(input.known());
    // The last input read first: while the user is active it is "now", so
    // idleness read across the compositor's "idle" never looks short of it.
    const auto idleFor = [&] {
        const uint32_t last = input.lastInputTick();
        return clock_.tickCount() - last;
    };
    // Nobody types: idle from about a second on, the last input staying put.
    ASSERT_TRUE(waitUntil([&] { return idleFor() >= 1500; })) << idleFor();
    const uint32_t before = input.lastInputTick();
    EXPECT_EQ(input.lastInputTick(), before);

    const uint32_t typing = clock_.tickCount();
    run("wtype -k space");
    ASSERT_TRUE(waitUntil([&] { return idleFor() < 500; })) << "the key press never counted as input";
    // Idle again a notice after the key. How late the compositor's "idle"
    // arrives depends on the machine's load; where it puts the last input
    // does not: a whole notice back, so idleness starts at the notice's
    // length rather than growing from nothing, and never before the key.
    uint32_t firstIdleFor = 0;
    ASSERT_TRUE(waitUntil([&] { return (firstIdleFor = idleFor()) >= WaylandSession::kIdleNoticeMs / 2; }));
    EXPECT_GE(firstIdleFor, WaylandSession::kIdleNoticeMs) << "idleness grew from the notice instead of a notice back";
    const uint32_t last = input.lastInputTick();
    EXPECT_GE(static_cast<int32_t>(last - typing), 0) << "last input " << typing - last << " ms before the key";
}

// What sway logged: the requests that reached it and what it made of them.
bool swayLogged(const std::string& text) {
    const char* log = std::getenv("NELVO_SWAY_LOG");
    if (!log) return false;
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

TEST_F(OnCompositor, DisplayOffAndOnThroughOutputPowerManagement) {
    EXPECT_EQ(session_->offers().outputPower, "zwlr_output_power_manager_v1");
    LinuxHostDevices devices(HostMapping{}, services_, backlight_);
    if (devices.setPanelPower(false)) {
        EXPECT_TRUE(waitUntil([] { return swayShows("HEADLESS-1 active=1 dpms=0"); })) << swayOutputs();
    } else {
        // sway 1.7's headless outputs cannot switch off (wlroots 0.15 refuses
        // the commit): the request reached the compositor, the output stayed
        // on, and the switch says it did not happen.
        EXPECT_TRUE(waitUntil([] { return swayLogged("Turning off output HEADLESS-1"); }));
        EXPECT_TRUE(swayShows("HEADLESS-1 active=1 dpms=1")) << swayOutputs();
    }
    // On again: every output reports "on".
    EXPECT_TRUE(devices.setPanelPower(true));
    EXPECT_TRUE(waitUntil([] { return swayShows("HEADLESS-1 active=1 dpms=1"); })) << swayOutputs();
}

// A second output, HEADLESS-2, right of the first, turned and scaled; the
// heads as the session describes them once it has heard of it.
std::vector<WaylandHead> addSecondOutput(WaylandSession& session, const std::string& laidOut) {
    run("swaymsg create_output");
    run("swaymsg output HEADLESS-2 position 1280 0 scale 2 transform 90");
    std::vector<WaylandHead> heads;
    EXPECT_TRUE(waitUntil([&] { return swayShows(laidOut); })) << swayOutputs();
    EXPECT_TRUE(waitUntil([&] {
        heads = session.outputs().value_or(std::vector<WaylandHead>{});
        return heads.size() == 2 && heads.back().name == "HEADLESS-2";
    }));
    return heads;
}

const std::string kLaidOut = "HEADLESS-2 active=1 dpms=1 x=1280 y=0 scale=2.0 transform=90";

TEST_F(OnCompositor, AKeptLayoutGoesBackToTheCompositorAsKept) {
    EXPECT_EQ(session_->offers().outputs, "zwlr_output_manager_v1");
    const std::vector<WaylandHead> heads = addSecondOutput(*session_, kLaidOut);
    ASSERT_EQ(heads.size(), 2u);
    // Moved, turned and rescaled since an earlier run kept its layout.
    run("swaymsg output HEADLESS-2 position 2000 100 scale 1 transform normal");
    ASSERT_TRUE(waitUntil([] { return swayShows("HEADLESS-2 active=1 dpms=1 x=2000 y=100 scale=1.0"); }));
    const auto file = folder_ / "host-devices.state";
    std::ofstream(file) << "nelvo host devices 1\noutput HEADLESS-2 pos=1280x0 rotate=left scale=2\n";
    LinuxHostDevices devices(HostMapping{}, services_, backlight_, file);
    devices.restoreSavedState();
    // What reached the compositor: the output enabled with the kept layout.
    EXPECT_TRUE(swayLogged("Config stored for output HEADLESS-2 (enabled: 1)"));
    EXPECT_TRUE(swayLogged("position 1280,0 scale 2.000000 subpixel unknown transform 1)"));
    if (heads.front().enabled) {
        EXPECT_TRUE(waitUntil([] { return swayShows(kLaidOut); })) << swayOutputs();
        EXPECT_FALSE(std::filesystem::exists(file));
    } else {
        // sway 1.7 describes an output whose mode is none of a list (every
        // headless one) as disabled, so HEADLESS-1 is disabled in the same
        // configuration, which its headless backend cannot do: refused as a
        // whole, the layout stays for the next try.
        EXPECT_NE(stateFile().find("output HEADLESS-2 pos=1280x0 rotate=left scale=2"), std::string::npos);
    }
}

TEST_F(OnCompositor, ExternalOutputsGoOffAndComeBackWithTheirLayout) {
    const std::vector<WaylandHead> heads = addSecondOutput(*session_, kLaidOut);
    ASSERT_EQ(heads.size(), 2u);
    const auto file = folder_ / "host-devices.state";
    LinuxHostDevices devices(HostMapping{}, services_, backlight_, file);
    if (!heads.back().enabled) {
        // Nothing shows to be switched off: nothing is touched.
        EXPECT_TRUE(devices.setExternalOutputs(false));
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(swayShows(kLaidOut)) << swayOutputs();
        GTEST_SKIP() << "this compositor describes its headless outputs as disabled (sway 1.7) and cannot "
                        "disable one: switching them off and on is not checked here";
    }
    ASSERT_TRUE(devices.setExternalOutputs(false));
    EXPECT_TRUE(waitUntil([] { return swayShows("HEADLESS-2 active=0"); })) << swayOutputs();
    // Kept before they went dark, for a run that ends without its exit.
    EXPECT_NE(stateFile().find("output HEADLESS-2 "), std::string::npos) << stateFile();
    EXPECT_NE(stateFile().find(" pos=1280x0 rotate=left scale=2"), std::string::npos) << stateFile();
    ASSERT_TRUE(devices.setExternalOutputs(true));
    EXPECT_TRUE(waitUntil([] { return swayShows(kLaidOut); })) << swayOutputs();
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace nelvo
