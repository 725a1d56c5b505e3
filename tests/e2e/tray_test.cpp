// The tray icon, its menus and the about box on the running program, driven
// through nelvo-sim as a user drives them (the simulated notification area).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

bool hasExactLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class TrayE2E : public ::testing::Test {
protected:
    void start(const std::string& machineIni = {}) {
        runner_ = std::make_unique<ProgramRunner>(machineIni);
        pid_ = runner_->start();
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(runner_->waitReady()) << runner_->output();
    }
    void TearDown() override {
        if (!runner_) return;
        runner_->sim({"quit"});
        EXPECT_EQ(runner_->waitExit(pid_), 0) << "Exit ends the program, an open menu or box included";
    }
    std::string sim(std::vector<std::string> args) {
        CommandResult result = runner_->sim(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    std::unique_ptr<ProgramRunner> runner_;
    pid_t pid_ = -1;
};

// The status refresh keeps the tooltip current, but not within two seconds of
// a left click.
TEST_F(TrayE2E, TooltipFollowsTheBatteryExceptJustAfterALeftClick) {
    start();
    EXPECT_EQ(sim({"tray", "tooltip"}), "Power source: AC power\n Battery charge: 80%\n Battery not in use\n");
    sim({"battery", "percent", "60"});
    sim({"tray", "hover"});
    EXPECT_EQ(sim({"tray", "tooltip"}), "Power source: AC power\n Battery charge: 60%\n Battery not in use\n");

    sim({"tray", "click", "left"});
    sim({"battery", "percent", "50"});
    sim({"tray", "hover"});
    EXPECT_NE(sim({"tray", "tooltip"}).find("charge: 60%"), std::string::npos) << "held after the click";
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    sim({"tray", "hover"});
    EXPECT_NE(sim({"tray", "tooltip"}).find("charge: 50%"), std::string::npos);
}

// The full menu marks the stored mode; choosing a mode in it changes nothing.
TEST_F(TrayE2E, ChoosingAModeInTheFullMenuChangesNothing) {
    start();
    sim({"tray", "click", "right"});
    const std::string menu = sim({"tray", "menu"});
    EXPECT_EQ(menu,
              "open=1\nitem 32771 \"Exit\" default\nitem 32772 \"Open Nelvo\"\nitem 32785 \"About Nelvo\"\n"
              "item 32778 \"Power Saving\"\nitem 32779 \"Normal\" checked\nitem 32780 \"High Performance\"\n"
              "item 32781 \"DVD Playback\"\nitem 32782 \"Dynamic Switching\"\nitem 32784 \"Defaults\"\n");
    const std::string plugin = sim({"plugin", "calls"});
    const std::string ec = sim({"ec", "writes"});
    const std::string state = sim({"ui", "state"});

    sim({"tray", "choose", "32780"});
    EXPECT_TRUE(hasExactLine(sim({"tray", "menu"}), "open=0"));
    EXPECT_EQ(sim({"plugin", "calls"}), plugin);
    EXPECT_EQ(sim({"ec", "writes"}), ec);
    EXPECT_EQ(sim({"ui", "state"}), state);
    sim({"tray", "click", "right"});
    EXPECT_TRUE(hasExactLine(sim({"tray", "menu"}), "item 32779 \"Normal\" checked"));
    // An item the menu does not have cannot be chosen; the menu stays open.
    CommandResult wrong = runner_->sim({"tray", "choose", "32799"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.output.find("the open menu has no item 32799"), std::string::npos) << wrong.output;
    sim({"tray", "dismiss"});
    EXPECT_TRUE(hasExactLine(sim({"tray", "menu"}), "open=0"));
}

// With auto-switching on (the first run's setting), the mark follows the
// mains mode, and on battery it is on Power Saving whatever the battery mode
// holds.
TEST_F(TrayE2E, AutoSwitchingMarksPowerSavingOnBattery) {
    start();
    sim({"quit"});
    ASSERT_EQ(runner_->waitExit(pid_), 0);
    const std::filesystem::path file = runner_->configDir() / "nelvo" / "registry.reg";
    std::string registry;
    {
        std::ifstream in(file, std::ios::binary);
        registry.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string value : {"ACDCswitch", "profileAC", "profileDC"}) {
        const size_t at = registry.find("\"" + value + "\"=dword:");
        ASSERT_NE(at, std::string::npos) << value << " in\n" << registry;
        registry.replace(at + value.size() + 9, 8, value == "profileAC" ? "00000002" : value == "profileDC" ? "00000003" : "00000001");
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << registry;

    pid_ = runner_->start();
    ASSERT_TRUE(runner_->waitReady()) << runner_->output();
    sim({"tray", "click", "right"});
    EXPECT_TRUE(hasExactLine(sim({"tray", "menu"}), "item 32780 \"High Performance\" checked"));
    sim({"tray", "dismiss"});
    sim({"ac", "offline"});
    sim({"tray", "click", "right"});
    const std::string menu = sim({"tray", "menu"});
    EXPECT_TRUE(hasExactLine(menu, "item 32778 \"Power Saving\" checked")) << menu;
    EXPECT_EQ(menu.find("checked"), menu.rfind("checked")) << "one mark";
}

// The about box from the menu: modal, while the window's messages go on.
TEST_F(TrayE2E, AboutBoxShowsTheVersionLineAndCloses) {
    start();
    EXPECT_EQ(sim({"about"}), "open=0\nline=Nelvo version: NV12-A, 1.0.0\n");
    sim({"tray", "click", "right"});
    sim({"tray", "choose", "32785"});
    EXPECT_TRUE(hasExactLine(sim({"about"}), "open=1"));
    sim({"ui", "show"});
    EXPECT_TRUE(hasExactLine(sim({"ui", "state"}), "window shown=1"));
    sim({"about", "close"});
    EXPECT_TRUE(hasExactLine(sim({"about"}), "open=0"));
    EXPECT_NE(runner_->sim({"about", "close"}).exitCode, 0);
}

// A simple-series machine: no window on a left click; the owner-drawn menu of
// its features, with Default ticked while Long battery is offered unticked;
// the about line of a script without the driver.
TEST_F(TrayE2E, SimpleSeriesMenuAndNoWindow) {
    start("[machine]\nseries=3\n");
    sim({"tray", "click", "left"});
    EXPECT_TRUE(hasExactLine(sim({"ui", "state"}), "window shown=0 (simple edition: never shown)"));
    sim({"tray", "click", "right"});
    EXPECT_EQ(sim({"tray", "menu"}),
              "open=1\nowner 32794 \"Defaults\" 130x22 icon=166/166\nowner 32798 \"Audio off\" 130x22 icon=168/168\n"
              "owner 32799 \"Long battery\" 130x22 icon=168/168\nowner 32800 \"Video saver\" 130x22 icon=166/166\n"
              "owner 32803 \"Idle LCD off\" 130x22 icon=168/168\nowner 32805 \"HDMI off\" 130x22 icon=168/168\n"
              "owner 32791 \"Exit\" 130x22 icon=168/168\nowner 32795 \"About Nelvo\" 130x22 icon=168/168\n");
    sim({"tray", "choose", "32799"});
    sim({"tray", "click", "right"});
    const std::string menu = sim({"tray", "menu"});
    EXPECT_TRUE(hasExactLine(menu, "owner 32794 \"Defaults\" 130x22 icon=168/168")) << menu;
    EXPECT_TRUE(hasExactLine(menu, "owner 32799 \"Long battery\" 130x22 icon=166/166")) << menu;
    EXPECT_EQ(sim({"about"}), "open=0\nline=Nelvo-AIO version: NV3-A, 1.0.0\n");
}

// No notification area: the program runs on, says so once on standard error
// and in its log, and its window still opens through nelvo-sim.
TEST_F(TrayE2E, WithoutANotificationAreaTheProgramRunsAndSaysSo) {
    start("[platform]\ntray=none\n");
    const std::string output = runner_->output();
    EXPECT_EQ(countOf(output, "Nelvo: the desktop has no notification area"), 1) << output;
    EXPECT_NE(runner_->log().find("No notification area: the tray icon waits for one"), std::string::npos);
    CommandResult click = runner_->sim({"tray", "click", "left"});
    EXPECT_NE(click.exitCode, 0);
    EXPECT_NE(click.output.find("not in a notification area"), std::string::npos) << click.output;
    sim({"ui", "show"});
    EXPECT_TRUE(hasExactLine(sim({"ui", "state"}), "window shown=1"));
}

}  // namespace
}  // namespace nelvo::test
