// The device switches on Linux put back what they found: NetworkManager and
// BlueZ as they were (also when switched off twice: both network options
// ticked), the sound muted or not, each external output with its layout; and
// what is to be put back is kept in a file, so that the next start puts it
// back after a run that ended without its exit. The idle cut-off leaves the
// display on while a program holds an idle inhibitor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "platform/dbus_fixture.h"
#include "platform/linux/bluez_client.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/network_manager_client.h"
#include "platform/linux/screen_saver_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "support/program_runner.h"
#include "support/temp_folder.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;


// Switches a mocked NetworkManager through LinuxHostDevices and reads the result back from the
// mock over the bus, not through the client under test, so a wrong client answer cannot hide a
// switch that never arrived.
class NetworkSwitch : public DbusFixture {
protected:
    // Gives the reply as printed text, with the value wrapped in it, so the tests search it for
    // "true" or "false" instead of comparing the whole.
    std::string property(const char* name) {
        return mockCall(kNetwork, kNetworkPath, "org.freedesktop.DBus.Properties.Get", {kNetwork, name});
    }
    test::TempFolder sys_{"net-sys"};
    // Built from sys_.path(), so sys_ has to stay declared above it: members are initialized in
    // the order of their declaration.
    SysfsBacklight backlight_{sys_.path()};
};

// Two switch-offs followed by one switch-on must end with networking on. If the second switch-off
// stored the state it found, which is already off, the switch-on would put back "off" and the
// checks for "true" would fail.
TEST_F(NetworkSwitch, TwoSwitchOffsStillPutTheNetworkBack) {
    startTemplate("networkmanager", kNetwork);
    NetworkManagerClient network(*system_);
    HostMapping mapping;
    mapping.bluetooth = false;
    HostServices services;
    services.network = &network;
    LinuxHostDevices devices(mapping, services, backlight_);

    EXPECT_TRUE(devices.setNetworking(false));
    EXPECT_TRUE(devices.setNetworking(false));
    EXPECT_NE(property("NetworkingEnabled").find("false"), std::string::npos);
    EXPECT_TRUE(devices.setNetworking(true));
    EXPECT_NE(property("NetworkingEnabled").find("true"), std::string::npos);
    EXPECT_NE(property("WirelessEnabled").find("true"), std::string::npos);

    // Wi-Fi the user had off stays off afterwards.
    mockCall(kNetwork, kNetworkPath, "org.freedesktop.DBus.Properties.Set", {kNetwork, "WirelessEnabled", "<false>"});
    // Wi-Fi was changed on the mock behind the client's back, so this switch-off has to take a new
    // snapshot. One kept from the first round would hold Wi-Fi on and turn it on again here.
    EXPECT_TRUE(devices.setNetworking(false));
    EXPECT_TRUE(devices.setNetworking(true));
    EXPECT_NE(property("WirelessEnabled").find("false"), std::string::npos);
    EXPECT_NE(property("NetworkingEnabled").find("true"), std::string::npos);
}

// The outcome is read from the log file, because the return value of setPanelPower is the same
// whether or not an inhibitor was found.
class DisplayOffHold : public DbusFixture {
protected:
    // Reads the whole file anew on each call. A log not yet written gives an empty string, which
    // counts as no messages.
    std::string log() {
        std::ifstream in(folder_.path() / "tamber.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    test::TempFolder folder_{"panel-hold", test::TempFolder::Enter::Yes};
    test::TempFolder sys_{"panel-sys"};
    SysfsBacklight backlight_{sys_.path()};
};

// Two places can report an inhibitor: logind's BlockInhibited list and the session manager's
// IsInhibited. Each case sets both answers, asks for the display off and counts the new "left on"
// lines in the log.
TEST_F(DisplayOffHold, AnIdleInhibitorKeepsTheIdleCutOffFromTheDisplay) {
    constexpr const char* kManager = "org.freedesktop.login1.Manager";
    constexpr const char* kGsm = "org.gnome.SessionManager";
    constexpr const char* kGsmPath = "/org/gnome/SessionManager";
    startTemplate("logind", kLogind);
    // The property has to be added before the loop, since Properties.Set in the cases changes one
    // that exists.
    mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddProperty", {kManager, "BlockInhibited", "<''>"});
    ASSERT_TRUE(bus_->startMock("gsm", kGsm, {kGsm, kGsmPath, kGsm})) << bus_->failure();
    LogindClient logind(*system_);
    auto session = DbusConnection::openSession();
    ASSERT_NE(session, nullptr);
    ScreenSaverClient screenSaver(*session);
    HostServices services;
    services.logind = &logind;
    services.screenSaver = &screenSaver;
    LinuxHostDevices devices(HostMapping{}, services, backlight_);

    struct Case {
        std::string blockList;     // logind's BlockInhibited
        // A Python expression that the mock evaluates at each call. The last two cases pin down
        // the flags asked for: a query with 4 | 8 = 12 would be answered true by the (args[0] & 4)
        // case too, and the display would wrongly stay on there.
        std::string sessionHolds;  // IsInhibited's answer, of args[0] (the flags)
        bool leftOn;
    };
    const std::vector<Case> cases = {
        {"", "False", false},
        {"idle", "False", true},
        {"shutdown:idle:handle-lid-switch", "False", true},
        // Keeping the machine awake is not keeping the display on.
        {"sleep", "(args[0] & 4) != 0", false},
        {"", "(args[0] & 8) != 0", true},
    };
    const std::string leftOn = "Host: display left on: a program holds the ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockList + " / " + c.sessionHolds);
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Properties.Set",
                 {kManager, "BlockInhibited", "<'" + c.blockList + "'>"});
        mockCall(kGsm, kGsmPath, "org.freedesktop.DBus.Mock.AddMethod",
                 {kGsm, "IsInhibited", "u", "b", "ret = " + c.sessionHolds});
        // The log grows over the cases, so the difference is checked and not the total. The
        // running count goes 0, 1, 2, 2, 3 over the five cases: the fourth must leave it at 2.
        const int before = test::countOf(log(), leftOn);
        EXPECT_FALSE(devices.setPanelPower(false));  // no X display here either way
        EXPECT_EQ(test::countOf(log(), leftOn) - before, c.leftOn ? 1 : 0) << log();
    }
    // Switching the display back on asks no one.
    const int asked = test::countOf(bus_->callLog("gsm"), " IsInhibited ");
    // The mock's log of IsInhibited calls must not grow: an inhibitor has no say in switching the
    // display on, and asking would be a needless bus call.
    devices.setPanelPower(true);
    EXPECT_EQ(test::countOf(bus_->callLog("gsm"), " IsInhibited "), asked);
}

}  // namespace
}  // namespace nelvo

namespace nelvo {
namespace {

// Mixer and xrandr tools of the test's own on PATH: each writes its
// arguments into actions.log and answers a query as the test says.
class FakeTools : public ::testing::Test {
protected:
    // PATH belongs to the whole process, so the old value is kept here and put back in TearDown.
    // Otherwise later tests would look for their programs in this fixture's folder.
    void SetUp() override {
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
        // Only the fakes: a real mixer on the machine must not answer.
        ::setenv("PATH", bin_.path().c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    // A tool that logs "name args" and, for the query `queryArgument`, prints `answer`.
    void tool(const std::string& name, const std::string& queryArgument, const std::string& answer) {
        // The script looks through its arguments first and leaves after a query, so actions.log
        // holds the changing calls and no queries. It needs nothing but what the shell has built
        // in, as PATH leads to the fakes alone. printf '%s' prints the answer as it is, including
        // the percent signs of the amixer text. The answer is fixed: a logged action does not
        // alter it.
        const std::string log = (bin_.path() / "actions.log").string();
        const auto file = bin_.write(name, "#!/bin/sh\n"
                                           "for a in \"$@\"; do if [ \"$a\" = '" + queryArgument + "' ]; then\n"
                                           "  printf '%s' '" + answer + "'; exit 0; fi; done\n"
                                           "echo \"" + name + " $*\" >> '" + log + "'\n");
        ::chmod(file.c_str(), 0755);
    }
    // With no log file the list is empty, so an empty list means that no tool was run for anything
    // but a query.
    std::vector<std::string> actions() const {
        std::ifstream in(bin_.path() / "actions.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void clearActions() { std::filesystem::remove(bin_.path() / "actions.log"); }

    test::TempFolder bin_{"host-tools"};
    test::TempFolder sys_{"host-sys"};
    test::TempFolder state_{"host-state"};
    SysfsBacklight backlight_{sys_.path()};
    std::string oldPath_;
};

// Runs each mixer with the sound muted and unmuted beforehand. No state file is passed, so the
// state to put back has to be remembered by the object itself.
TEST_F(FakeTools, SoundTheUserHadMutedStaysMuted) {
    struct Case {
        std::string tool, query, mutedAnswer, unmutedAnswer, mute, unmute;
    };
    const std::vector<Case> cases = {
        {"wpctl", "get-volume", "Volume: 0.40 [MUTED]\n", "Volume: 0.40\n", "wpctl set-mute @DEFAULT_AUDIO_SINK@ 1",
         "wpctl set-mute @DEFAULT_AUDIO_SINK@ 0"},
        {"pactl", "get-sink-mute", "Mute: yes\n", "Mute: no\n", "pactl set-sink-mute @DEFAULT_SINK@ 1",
         "pactl set-sink-mute @DEFAULT_SINK@ 0"},
        {"amixer", "get",
         "Simple mixer control 'Master',0\n  Front Left: Playback 40 [62%] [off]\n  Front Right: Playback 40 [62%] [off]\n",
         "Simple mixer control 'Master',0\n  Front Left: Playback 40 [62%] [on]\n  Front Right: Playback 40 [62%] [on]\n",
         "amixer -q set Master mute", "amixer -q set Master unmute"},
    };
    for (const Case& c : cases) {
        for (const bool mutedBefore : {true, false}) {
            // Emptying the folder removes both the previous case's mixer, which could otherwise be
            // found and used instead, and its actions.log. The folder is made again because PATH
            // still names it.
            std::filesystem::remove_all(bin_.path());
            std::filesystem::create_directories(bin_.path());
            tool(c.tool, c.query, mutedBefore ? c.mutedAnswer : c.unmutedAnswer);
            LinuxHostDevices devices(HostMapping{}, HostServices{}, backlight_);
            EXPECT_TRUE(devices.setAudioMuted(true));
            EXPECT_TRUE(devices.setAudioMuted(true));  // both audio options: the first state counts
            EXPECT_TRUE(devices.setAudioMuted(false));
            // Muting is sent both times even if the sound was muted already; what differs is the
            // end. For wpctl with "[MUTED]" the log is "set-mute ... 1" twice and no "0", while
            // the unmuted start adds one "set-mute ... 0".
            if (mutedBefore) EXPECT_THAT(actions(), ::testing::ElementsAre(c.mute, c.mute)) << c.tool;
            else EXPECT_THAT(actions(), ::testing::ElementsAre(c.mute, c.mute, c.unmute)) << c.tool;
        }
    }
}

// Covers a panel, a rotated external output, a connected one that shows nothing (DP-1 has no
// geometry) and an XWayland one. For HDMI-1 the geometry 1080x1920+1920+0 is the size after
// rotation, so the mode must come from the line below it, 1920x1080, and the rate from the entry
// with the star, 50.00, not from the 60.00 marked with a plus.
constexpr const char* kQuery =
    "Screen 0: minimum 320 x 200, current 4920 x 1920, maximum 16384 x 16384\n"
    "eDP-1 connected 1920x1080+0+840 (normal left inverted right x axis y axis) 344mm x 194mm\n"
    "   1920x1080     60.02*+\n"
    "HDMI-1 connected primary 1080x1920+1920+0 left (normal left inverted right x axis y axis) 527mm x 296mm\n"
    "   1920x1080     60.00 +  50.00*\n"
    "DP-1 connected (normal left inverted right x axis y axis)\n"
    "   1920x1080     60.00 +\n"
    "XWAYLAND3 connected 1280x1024+3000+0 (normal left inverted right x axis y axis) 0mm x 0mm\n"
    "   1280x1024     59.89*\n";

TEST_F(FakeTools, ExternalOutputsComeBackWithTheirLayout) {
    tool("xrandr", "--query", kQuery);
    const auto file = state_.path() / "nelvo" / "host-devices.state";
    // The "nelvo" folder does not exist yet: the devices object has to create it along with the
    // file.
    LinuxHostDevices devices(HostMapping{}, HostServices{}, backlight_, file);
    EXPECT_TRUE(devices.setExternalOutputs(false));
    // Only the showing external output; not the panel, not one already off, not XWayland's.
    EXPECT_THAT(actions(), ::testing::ElementsAre("xrandr --output HDMI-1 --off"));
    std::string kept;
    ASSERT_EQ(readWholeFile(file, kept, 4096), FileReadStatus::Ok);
    EXPECT_THAT(kept, ::testing::HasSubstr("output HDMI-1 mode=1920x1080 rate=50.00 pos=1920x0 rotate=left primary\n"));
    // Compared exactly, not as a minimum: the owner may read and write the file, and group and
    // others get no access.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Without this the "--off" line from above would still stand in front of the expected command.
    clearActions();
    EXPECT_TRUE(devices.setExternalOutputs(true));
    EXPECT_THAT(actions(), ::testing::ElementsAre("xrandr --output HDMI-1 --mode 1920x1080 --rate 50.00 --pos 1920x0 "
                                                  "--rotate left --primary"));
    // Once the layout is back the file must be gone, or the next start would put the same layout
    // back again over whatever the user has set since.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The fake xrandr lists HDMI-1 as showing, just as in the test above, so it is the waylandSession
// flag that makes both directions fail without running a command.
TEST_F(FakeTools, AWaylandSessionsOutputsAreLeftAlone) {
    tool("xrandr", "--query", kQuery);
    HostServices services;
    services.waylandSession = true;
    LinuxHostDevices devices(HostMapping{}, services, backlight_);
    EXPECT_FALSE(devices.setExternalOutputs(false));
    EXPECT_FALSE(devices.setExternalOutputs(true));
    EXPECT_THAT(actions(), ::testing::IsEmpty());
}

TEST_F(FakeTools, AStateFileLeftByAnEarlierRunIsPutBackOnceAndGarbageNever) {
    tool("xrandr", "--query", "");
    tool("wpctl", "get-volume", "Volume: 0.40 [MUTED]\n");
    // The first line is the header that marks the file as a saved state. The HDMI-1 line has no
    // rate, and the command must then go without --rate. The last line has "--off" where the
    // output's name belongs; xrandr would read that as an option, so the line is dropped while the
    // others are still carried out.
    const auto file = state_.write("nelvo/host-devices.state",
                                   "nelvo host devices 1\naudio unmuted\n"
                                   "output HDMI-1 mode=1920x1080 pos=1920x0 rotate=right\n"
                                   "output --off pos=0x0 rotate=normal\n");
    {
        // The inner block destroys the object before the log is read, so a command run by its
        // destructor would show up as well. The mixer answers "[MUTED]", yet the file says
        // unmuted, and the file decides: the expected command is "set-mute ... 0".
        LinuxHostDevices devices(HostMapping{}, HostServices{}, backlight_, file);
        devices.restoreSavedState();
    }
    EXPECT_THAT(actions(), ::testing::ElementsAre("wpctl set-mute @DEFAULT_AUDIO_SINK@ 0",
                                                  "xrandr --output HDMI-1 --mode 1920x1080 --pos 1920x0 --rotate right"));
    EXPECT_FALSE(std::filesystem::exists(file));

    // A file that is no state of ours is removed, and nothing is run.
    clearActions();
    // The first text has a valid audio line but lacks the header, the second is 70000 bytes
    // without a line break, the third is four zero bytes. The third needs its explicit length,
    // since a string built from the bare literal would end at the first zero and be empty.
    for (const std::string& garbage : {std::string("networking on\naudio unmuted\n"), std::string(70000, 'x'),
                                       std::string("\0\0\0\0", 4)}) {
        // Written again in each round, because the restore before it has removed the file.
        state_.write("nelvo/host-devices.state", garbage);
        LinuxHostDevices devices(HostMapping{}, HostServices{}, backlight_, file);
        devices.restoreSavedState();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_THAT(actions(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace nelvo
