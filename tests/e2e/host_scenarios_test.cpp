// Nelvo on this computer (backend=host) against a made-up one: a power-supply
// and backlight tree of the test's own, and logind, UPower, power profiles,
// NetworkManager and BlueZ mocked on a private bus. The real program runs and
// is driven with nelvo-sim, as on a laptop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/private_dbus.h"
#include "support/program_runner.h"
#include "support/temp_folder.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;

using test::CommandResult;
using test::PrivateDbus;
using test::ProgramRunner;
using test::TempFolder;
using ::testing::HasSubstr;


// Waits up to `limit` for `done`.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        ::setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const char* name, std::nullptr_t) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class HostScenarios : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = PrivateDbus::missing(); !why.empty()) GTEST_SKIP() << why;
        bus_ = std::make_unique<PrivateDbus>();
        ASSERT_TRUE(bus_->running()) << bus_->failure();
        writeMachine();
    }
    void TearDown() override {
        if (runner_ && pid_ > 0 && runner_->running(pid_)) {
            runner_->sim({"quit"});
            EXPECT_EQ(runner_->waitExit(pid_), 0) << runner_->output();
        }
        runner_.reset();
        bus_.reset();
    }

    // A laptop on mains with a battery at 80 %, a backlight at 40 of 100, and
    // mixer and xrandr tools that write what they are asked into actions.log.
    void writeMachine() {
        sys_.write("class/power_supply/AC/type", "Mains\n");
        sys_.write("class/power_supply/AC/online", "1\n");
        const std::string bat = "class/power_supply/BAT0/";
        for (auto [name, value] : {std::pair{"type", "Battery"}, {"present", "1"}, {"status", "Charging"},
                                   {"energy_now", "40000000"}, {"energy_full", "50000000"},
                                   {"energy_full_design", "57000000"}, {"power_now", "15000000"},
                                   {"capacity", "80"}, {"cycle_count", "120"}, {"model_name", "Test battery"}}) {
            sys_.write(bat + name, std::string(value) + "\n");
        }
        sys_.write("class/backlight/acpi_video0/type", "firmware\n");
        sys_.write("class/backlight/acpi_video0/max_brightness", "100\n");
        sys_.write("class/backlight/acpi_video0/brightness", "40\n");
        sys_.write("class/backlight/acpi_video0/actual_brightness", "40\n");
        const std::string log = (bin_.path() / "actions.log").string();
        tool("wpctl", "if [ \"$1\" = get-volume ]; then echo 'Volume: 0.40'\n"
                      "else echo \"wpctl $*\" >> '" + log + "'; fi");
        tool("xrandr",
             "if [ \"$1\" = --query ]; then\n"
             "  echo 'eDP-1 connected primary 1920x1080+0+0'\n"
             "  echo '   1920x1080     60.00*+'\n"
             "  echo 'HDMI-1 connected 1920x1080+1920+0'\n"
             "  echo '   1920x1080     60.00*+  50.00'\n"
             "  echo 'DP-1 disconnected'\n"
             "else echo \"xrandr $*\" >> '" + log + "'; fi");
    }
    void tool(const std::string& name, const std::string& body) {
        const auto file = bin_.write(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
    }
    std::string actions() const {
        std::ifstream in(bin_.path() / "actions.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void startServices(bool withProfiles = true) {
        ASSERT_TRUE(bus_->startMock("logind", kLogind, {"--template", "logind"})) << bus_->failure();
        // The mock has no sessions: the caller's own, with SetBrightness.
        call(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddObject",
             {"/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "{}",
              "[('SetBrightness', 'ssu', '', '')]"});
        ASSERT_TRUE(bus_->startMock("upower", kUPower, {"--template", "upower"})) << bus_->failure();
        if (withProfiles) {
            ASSERT_TRUE(bus_->startMock("power_profiles_daemon", kProfiles, {"--template", "power_profiles_daemon"}))
                << bus_->failure();
        }
        ASSERT_TRUE(bus_->startMock("networkmanager", kNetwork, {"--template", "networkmanager"})) << bus_->failure();
        ASSERT_TRUE(bus_->startMock("bluez5", kBluez, {"--template", "bluez5"})) << bus_->failure();
        call(kBluez, "/org/bluez", "org.bluez.Mock.AddAdapter", {"hci0", "laptop"});
    }

    void startNelvo() {
        const ScopedEnv path("PATH", bin_.path().string() + ":" + std::getenv("PATH"));
        // No X display: the session's idleness and DPMS are absent here.
        const ScopedEnv display("DISPLAY", nullptr);
        runner_ = std::make_unique<ProgramRunner>(
            "[platform]\nbackend=host\n[host]\nsysfs=" + sys_.path().string() + "\n");
        pid_ = runner_->start();
        ASSERT_TRUE(runner_->waitReady()) << runner_->output() << runner_->log();
    }

    std::string call(const std::string& service, const std::string& path, const std::string& method,
                     const std::vector<std::string>& arguments) {
        std::string output;
        EXPECT_TRUE(bus_->call(service, path, method, arguments, &output)) << bus_->failure();
        return output;
    }
    std::string property(const std::string& service, const std::string& path, const std::string& interface,
                         const std::string& name) {
        return call(service, path, "org.freedesktop.DBus.Properties.Get", {interface, name});
    }
    std::string sim(const std::vector<std::string>& args) {
        CommandResult result = runner_->sim(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    // The value of logind's last SetBrightness call, -1 without one.
    int lastBrightness() {
        const std::string log = bus_->callLog("logind");
        const std::string call = " SetBrightness \"backlight\" \"acpi_video0\" ";
        const size_t at = log.rfind(call);
        return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + call.size());
    }
    std::string profilesLog() { return bus_->callLog("power_profiles_daemon"); }
    // Pulls the mains plug (or puts it back) in the tree and tells UPower.
    void unplug(bool pulled) {
        sys_.write("class/power_supply/AC/online", pulled ? "0\n" : "1\n");
        sys_.write("class/power_supply/BAT0/status", pulled ? "Discharging\n" : "Charging\n");
        call(kUPower, kUPowerPath, "org.freedesktop.DBus.Properties.Set",
             {kUPower, "OnBattery", pulled ? "<true>" : "<false>"});
    }
    // Box 1060 ("When unplugged, switch automatically") ticked or not, then Apply.
    void setAutoSwitch(bool on) {
        if (boxTicked(1060) != on) sim({"ui", "click", "1060"});
        ASSERT_EQ(boxTicked(1060), on) << sim({"ui", "state"});
        sim({"ui", "click", "1050"});
    }
    bool boxTicked(int box) {
        return sim({"ui", "state"}).find("\n" + std::to_string(box) + " checkbox visible=1 enabled=1 checked=1") !=
               std::string::npos;
    }
    bool modeInUse(int button) {
        return sim({"ui", "state"}).find("\n" + std::to_string(button) + " modebutton visible=1 enabled=1 inuse=1") !=
               std::string::npos;
    }

    TempFolder sys_{"host-sys"};
    TempFolder bin_{"host-bin"};
    std::unique_ptr<PrivateDbus> bus_;
    std::unique_ptr<ProgramRunner> runner_;
    pid_t pid_ = -1;
};

TEST_F(HostScenarios, StartsOnThisComputerSaysWhatItFoundAndRefusesSimulatorCommands) {
    startServices();
    startNelvo();
    EXPECT_THAT(runner_->log(), HasSubstr("Host: system bus yes, logind yes, UPower yes, power profiles yes, "
                                          "NetworkManager yes, BlueZ yes, input idleness no, DPMS no, backlight acpi_video0"));
    // The battery is the tree's: 80 %, charging.
    EXPECT_THAT(sim({"ui", "state"}), HasSubstr("80%"));
    CommandResult simulated = runner_->sim({"ac", "offline"});
    EXPECT_NE(simulated.exitCode, 0);
    EXPECT_THAT(simulated.output, HasSubstr("backend=host"));
}

TEST_F(HostScenarios, AModeChangeReachesTheBacklightAndThePowerProfile) {
    startServices();
    startNelvo();
    sim({"ui", "click", "1002"});  // High Performance: brightness 7, full speed
    EXPECT_TRUE(eventually([&] { return profilesLog().find("HoldProfile \"performance\"") != std::string::npos; }))
        << profilesLog();
    EXPECT_THAT(bus_->callLog("logind"), HasSubstr("SetBrightness \"backlight\" \"acpi_video0\" 100"));
    sim({"ui", "click", "1000"});  // Power Saving: brightness 2, 3/8 speed
    EXPECT_TRUE(eventually([&] { return profilesLog().find("HoldProfile \"power-saver\"") != std::string::npos; }))
        << profilesLog();
    EXPECT_THAT(bus_->callLog("logind"), HasSubstr("SetBrightness \"backlight\" \"acpi_video0\" 35"));
    // A hold, never a write over the profile the user picked.
    EXPECT_THAT(profilesLog(), ::testing::Not(HasSubstr("PowerProfiles.ActiveProfile ")));
    EXPECT_TRUE(modeInUse(1000));
    // The daemon says why performance runs slower: the log shows it.
    call(kProfiles, kProfilesPath, "org.freedesktop.DBus.Mock.UpdateProperties",
         {kProfiles, "{'PerformanceDegraded': <'lap-detected'>}"});
    EXPECT_TRUE(eventually([&] {
        return runner_->log().find("Host: the performance profile is degraded: lap-detected") != std::string::npos;
    })) << runner_->log();
}

TEST_F(HostScenarios, DeviceOptionsSwitchTheComputersDevicesAndExitPutsThemBack) {
    startServices();
    startNelvo();
    sim({"ui", "click", "1040"});  // LAN/WLAN/HDMI/Bluetooth off
    sim({"ui", "click", "1038"});  // audio off
    sim({"ui", "click", "1036"});  // LCD panel off
    sim({"ui", "click", "1050"});  // Apply
    EXPECT_TRUE(eventually([&] {
        return property(kNetwork, kNetworkPath, kNetwork, "NetworkingEnabled").find("false") != std::string::npos;
    }));
    EXPECT_THAT(property(kNetwork, kNetworkPath, kNetwork, "WirelessEnabled"), HasSubstr("false"));
    EXPECT_THAT(property(kBluez, "/org/bluez/hci0", "org.bluez.Adapter1", "Powered"), HasSubstr("false"));
    EXPECT_THAT(actions(), HasSubstr("wpctl set-mute @DEFAULT_AUDIO_SINK@ 1"));
    EXPECT_THAT(actions(), HasSubstr("xrandr --output HDMI-1 --off"));
    EXPECT_THAT(actions(), ::testing::Not(HasSubstr("eDP-1")));
    // The panel stays dark although Apply hands the mode's brightness over after the devices.
    EXPECT_EQ(lastBrightness(), 0) << bus_->callLog("logind");

    sim({"quit"});
    EXPECT_EQ(runner_->waitExit(pid_), 0) << runner_->output();
    EXPECT_THAT(property(kNetwork, kNetworkPath, kNetwork, "NetworkingEnabled"), HasSubstr("true"));
    EXPECT_THAT(property(kNetwork, kNetworkPath, kNetwork, "WirelessEnabled"), HasSubstr("true"));
    EXPECT_THAT(property(kBluez, "/org/bluez/hci0", "org.bluez.Adapter1", "Powered"), HasSubstr("true"));
    EXPECT_THAT(actions(), HasSubstr("wpctl set-mute @DEFAULT_AUDIO_SINK@ 0"));
    EXPECT_THAT(actions(), HasSubstr("xrandr --output HDMI-1 --mode 1920x1080 --rate 60.00 --pos 1920x0 --rotate normal"));
    // Back at the mode's brightness (Normal, level 5).
    EXPECT_EQ(lastBrightness(), 74) << bus_->callLog("logind");
    // All back: nothing left for the next start to put back.
    EXPECT_FALSE(std::filesystem::exists(runner_->stateDir() / "nelvo" / "host-devices.state"));
}

TEST_F(HostScenarios, AProfilePickedOnTheDesktopMovesTheStoredModeOnce) {
    startServices();
    startNelvo();
    ASSERT_TRUE(modeInUse(1001)) << sim({"ui", "state"});
    const int brightnessCalls = test::countOf(bus_->callLog("logind"), " SetBrightness ");
    call(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set", {kProfiles, "ActiveProfile", "<'performance'>"});
    EXPECT_TRUE(eventually([&] { return modeInUse(1002); })) << sim({"ui", "state"});
    call(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set", {kProfiles, "ActiveProfile", "<'power-saver'>"});
    EXPECT_TRUE(eventually([&] { return modeInUse(1000); })) << sim({"ui", "state"});
    // The pick stands: no hold taken against it, and the backlight stays where the user has it.
    EXPECT_THAT(profilesLog(), ::testing::Not(HasSubstr("HoldProfile")));
    EXPECT_EQ(test::countOf(bus_->callLog("logind"), " SetBrightness "), brightnessCalls) << bus_->callLog("logind");
}

// Linux keeps one set of power settings: with "When unplugged, switch
// automatically" ticked, Nelvo applies the battery mode itself at the unplug
// and the mains mode when plugged in again, as the mode buttons do.
TEST_F(HostScenarios, WithTheAutoSwitchUnpluggingAppliesTheBatteryModeAndPluggingTheMainsMode) {
    startServices();
    startNelvo();
    sim({"ui", "click", "1002"});  // High Performance, on mains
    setAutoSwitch(false);
    const int monitorStarts = test::countOf(runner_->log(), "monitor start");
    unplug(true);
    // On battery the monitor thread takes over: the unplug has been handled.
    ASSERT_TRUE(eventually([&] { return test::countOf(runner_->log(), "monitor start") > monitorStarts; }))
        << runner_->log();
    EXPECT_TRUE(modeInUse(1002)) << sim({"ui", "state"});
    unplug(false);
    // Without the box the mode stays.
    EXPECT_TRUE(modeInUse(1002)) << sim({"ui", "state"});

    setAutoSwitch(true);
    const int brightnessCalls = test::countOf(bus_->callLog("logind"), " SetBrightness ");
    unplug(true);
    EXPECT_TRUE(eventually([&] { return modeInUse(1000); })) << sim({"ui", "state"}) << runner_->log();
    // Power Saving's settings applied: its brightness and its profile.
    EXPECT_TRUE(eventually([&] { return lastBrightness() == 35; })) << bus_->callLog("logind");
    EXPECT_GT(test::countOf(bus_->callLog("logind"), " SetBrightness "), brightnessCalls);
    EXPECT_TRUE(eventually([&] { return profilesLog().find("HoldProfile \"power-saver\"") != std::string::npos; }))
        << profilesLog();
    unplug(false);
    EXPECT_TRUE(eventually([&] { return modeInUse(1002); })) << sim({"ui", "state"}) << runner_->log();
    EXPECT_TRUE(eventually([&] { return lastBrightness() == 100; })) << bus_->callLog("logind");
}

TEST_F(HostScenarios, UnpluggingSuspendAndResumeAreNoticed) {
    startServices();
    startNelvo();
    const int monitorStarts = test::countOf(runner_->log(), "monitor start");
    sys_.write("class/power_supply/AC/online", "0\n");
    sys_.write("class/power_supply/BAT0/status", "Discharging\n");
    call(kUPower, kUPowerPath, "org.freedesktop.DBus.Properties.Set", {kUPower, "OnBattery", "<true>"});
    // On battery the monitor thread takes over from the mains timer.
    EXPECT_TRUE(eventually([&] { return test::countOf(runner_->log(), "monitor start") > monitorStarts; }))
        << runner_->log();

    // Suspended and resumed: six monitor passes (a second each) after the
    // resume the stored mode is applied again, the backlight with it.
    const int brightnessCalls = test::countOf(bus_->callLog("logind"), " SetBrightness ");
    call(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.EmitSignal",
         {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", "[<true>]"});
    call(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.EmitSignal",
         {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", "[<false>]"});
    EXPECT_TRUE(eventually([&] { return test::countOf(bus_->callLog("logind"), " SetBrightness ") > brightnessCalls; },
                           std::chrono::seconds(20)))
        << bus_->callLog("logind") << runner_->log();
}

TEST_F(HostScenarios, AnAbsentServiceLeavesItsFeatureUnsupportedWithOneLogLine) {
    startServices(/*withProfiles=*/false);
    startNelvo();
    sim({"ui", "click", "1002"});
    sim({"ui", "click", "1000"});
    const std::string log = runner_->log();
    EXPECT_EQ(test::countOf(log, "Host: processor speed unsupported: power-profiles-daemon is not running"), 1) << log;
    // The brightness still reached the backlight.
    EXPECT_THAT(bus_->callLog("logind"), HasSubstr("SetBrightness \"backlight\" \"acpi_video0\" 35"));
}

TEST_F(HostScenarios, ANetworkSwitchedOffComesBackAtTheStartAfterAKill) {
    startServices();
    startNelvo();
    const std::filesystem::path stateFile = runner_->stateDir() / "nelvo" / "host-devices.state";
    sim({"ui", "click", "1040"});  // LAN/WLAN/HDMI/Bluetooth off
    sim({"ui", "click", "1050"});  // Apply
    EXPECT_TRUE(eventually([&] {
        return property(kNetwork, kNetworkPath, kNetwork, "NetworkingEnabled").find("false") != std::string::npos;
    }));
    // Written before the network went off, for the user alone.
    struct stat st {};
    ASSERT_EQ(::stat(stateFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(stateFile);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(kept, HasSubstr("networking on\nwireless on\nbluetooth on\n"));
    EXPECT_THAT(kept, HasSubstr("output HDMI-1 mode=1920x1080 rate=60.00 pos=1920x0 rotate=normal\n"));

    ::kill(pid_, SIGKILL);
    EXPECT_EQ(runner_->waitExit(pid_), 128 + SIGKILL);
    EXPECT_THAT(property(kNetwork, kNetworkPath, kNetwork, "NetworkingEnabled"), HasSubstr("false"));
    // The user's next start, with no network option ticked any more.
    std::filesystem::remove(runner_->configDir() / "nelvo" / "registry.reg");
    {
        const ScopedEnv path("PATH", bin_.path().string() + ":" + std::getenv("PATH"));
        const ScopedEnv display("DISPLAY", nullptr);
        pid_ = runner_->start("second.out");
    }
    ASSERT_TRUE(runner_->waitReady()) << runner_->output("second.out") << runner_->log();
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(stateFile); })) << runner_->log();
    EXPECT_THAT(property(kNetwork, kNetworkPath, kNetwork, "NetworkingEnabled"), HasSubstr("true"));
    EXPECT_THAT(property(kNetwork, kNetworkPath, kNetwork, "WirelessEnabled"), HasSubstr("true"));
    EXPECT_THAT(property(kBluez, "/org/bluez/hci0", "org.bluez.Adapter1", "Powered"), HasSubstr("true"));
    EXPECT_THAT(actions(), HasSubstr("xrandr --output HDMI-1 --mode 1920x1080 --rate 60.00 --pos 1920x0 --rotate normal"));
    EXPECT_THAT(runner_->log(), HasSubstr("Host: putting back what an earlier run left switched off"));
}

TEST_F(HostScenarios, AStalledServiceNeverHoldsTheWindow) {
    startServices(/*withProfiles=*/false);
    // power-profiles-daemon on the bus, answering nothing: each call waits for its time limit.
    ASSERT_TRUE(bus_->startSilentOwner(kProfiles)) << bus_->failure();
    startNelvo();
    for (const char* mode : {"1002", "1000", "1002"}) {
        const auto start = std::chrono::steady_clock::now();
        sim({"ui", "click", mode});
        const auto took = std::chrono::steady_clock::now() - start;
        // Two calls of two seconds each waited on the window before; a generous bound.
        EXPECT_LT(took, std::chrono::seconds(1))
            << mode << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
    EXPECT_TRUE(modeInUse(1002)) << sim({"ui", "state"});
    // The worker goes on behind the stalled calls: the brightness of the first click reached logind.
    EXPECT_TRUE(eventually([&] {
        return bus_->callLog("logind").find("SetBrightness \"backlight\" \"acpi_video0\" 100") != std::string::npos;
    }, std::chrono::seconds(20))) << bus_->callLog("logind");
}

}  // namespace
}  // namespace nelvo
