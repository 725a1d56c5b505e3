// The main window of the running program, driven with the mouse through
// nelvo-sim as a user drives it: the sleep slider pushing the hibernate
// slider, the charging animation advancing one frame per paint, the help
// button, keys, and screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <regex>
#include <string>
#include <thread>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

using namespace std::chrono_literals;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        pid_ = runner_.start();
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(runner_.waitReady()) << runner_.output();
        ok({"ui", "show"});
    }
    void TearDown() override {
        runner_.sim({"quit"});
        runner_.waitExit(pid_);
    }
    std::string ok(const std::vector<std::string>& args) {
        CommandResult r = runner_.sim(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    // The "ui state" line of `control`.
    std::string stateOf(int control) {
        const std::string state = ok({"ui", "state"});
        const std::string key = "\n" + std::to_string(control) + " ";
        const size_t at = state.find(key);
        if (at == std::string::npos) return "";
        return state.substr(at + 1, state.find('\n', at + 1) - at - 1);
    }

    ProgramRunner runner_;
    pid_t pid_ = -1;
};

TEST_F(MainWindowTest, DraggingSleepPastHibernatePushesHibernateAlong) {
    ok({"ui", "slide", "1028", "10"});
    // The sleep slider's thumb, taken and dragged past the track's right end.
    ok({"ui", "press", "1027"});
    ok({"ui", "drag", "700", "330"});
    ok({"ui", "release"});
    EXPECT_NE(stateOf(1027).find(" pos=15 "), std::string::npos) << stateOf(1027);
    EXPECT_NE(stateOf(1028).find(" pos=16 "), std::string::npos) << stateOf(1028);
    EXPECT_EQ(stateOf(1034), "1034 label shown=1 text=\"6 hours\"");
    EXPECT_NE(stateOf(1050).find("enabled=1"), std::string::npos) << "a slider move enables Apply";

    // With hibernate at the bottom of its range (7 here: a slide, as a drag,
    // stays on the track), moving sleep leaves it alone.
    ok({"ui", "click", "1051"});
    ok({"ui", "slide", "1028", "7"});
    const std::string before = stateOf(1028);
    ok({"ui", "press", "1027"});
    ok({"ui", "drag", "100", "330"});
    ok({"ui", "release"});
    EXPECT_NE(stateOf(1027).find(" pos=0 "), std::string::npos) << stateOf(1027);
    EXPECT_EQ(stateOf(1028), before);
}

// Started on mains power while the battery charges fast (charge word above
// its high mark): each paint shows the next frame of Charging, Red1, Red2,
// Red3, whatever asked for the paint.
TEST(MainWindowCharging, EachPaintShowsTheNextFrame) {
    std::ifstream in(std::string(NELVO_PROGRAM_DIR) + "/machine.ini", std::ios::binary);
    std::string ini(std::istreambuf_iterator<char>(in), {});
    for (auto [from, to] : {std::pair{"\ncharging=0", "\ncharging=1"}, std::pair{"\n1076=0", "\n1076=1200"}}) {
        const size_t at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ini.replace(at, std::string(from).size(), to);
    }
    ProgramRunner runner(ini);
    const pid_t pid = runner.start();
    ASSERT_TRUE(runner.waitReady()) << runner.output();
    auto paints = [&] {
        const std::string out = runner.sim({"ui", "paints"}).output;
        std::smatch m;
        const std::regex line(R"(paints=(\d+) powersource=(-?\d+) frame=(-?\d+) next=(\d+))");
        EXPECT_TRUE(std::regex_search(out, m, line)) << out;
        return std::vector<int>{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    };
    EXPECT_EQ(paints(), (std::vector<int>{0, 0, -1, 0})) << "a hidden window is not painted";
    runner.sim({"ui", "show"});
    const int fast[16] = {2, 4, 5, 6, 2, 4, 5, 6, 2, 4, 5, 6, 2, 4, 5, 6};
    std::vector<int> frames;
    for (int step = 0; step < 6; ++step) {
        const std::vector<int> p = paints();
        EXPECT_EQ(p[1], 2) << "the Charging picture under every frame";
        EXPECT_EQ(p[2], fast[(p[0] - 1) % 16]) << "paint " << p[0];
        EXPECT_EQ(p[3], p[0] % 16);
        frames.push_back(p[2]);
        // Lighting a button (or letting it go) repaints the window once.
        if (step % 2) runner.sim({"ui", "leave"});
        else runner.sim({"ui", "hover", "1003"});
    }
    std::set<int> distinct(frames.begin(), frames.end());
    EXPECT_EQ(distinct, (std::set<int>{2, 4, 5, 6}));
    runner.sim({"quit"});
    runner.waitExit(pid);
}

TEST_F(MainWindowTest, KeysWithoutAFocusChangeNothingAndTheHelpButtonOpensTheManual) {
    const std::string before = ok({"ui", "state"});
    for (const char* key : {"Return", "space", "a", "F4", "Left", "End", "Delete"})
        EXPECT_EQ(ok({"ui", "key", key}), "key swallowed\n");
    EXPECT_EQ(ok({"ui", "state"}), before);

    ok({"ui", "click", "1046"});
    const std::string calls = ok({"shell", "calls"});
    EXPECT_NE(calls.find("Nelvo User Manual.pdf"), std::string::npos) << calls;
    EXPECT_NE(calls.find(runner_.programDir().string()), std::string::npos) << calls;
}

// Tab to the brightness slider, End moves it to the top as a drag would
// (Apply turns enabled), Shift+Tab goes back around to Apply, Return
// presses it; Escape hides the window and the program goes on.
TEST_F(MainWindowTest, TheKeyboardMovesTheFocusWorksTheControlsAndEscapeHides) {
    for (int i = 0; i < 6; ++i) ok({"ui", "key", "Tab"});
    const std::string slider = stateOf(1023);
    ASSERT_NE(slider.find(" focused=1"), std::string::npos) << ok({"ui", "state"});
    const size_t range = slider.find(" range=0..");
    ASSERT_NE(range, std::string::npos) << slider;
    const std::string top = slider.substr(range + 10, slider.find(' ', range + 1) - range - 10);
    ok({"ui", "key", "End"});
    EXPECT_NE(stateOf(1023).find(" pos=" + top + " "), std::string::npos) << stateOf(1023);
    EXPECT_NE(stateOf(1050).find("enabled=1"), std::string::npos) << "a slider move enables Apply";

    // Back past the five mode buttons and around: close, help, Default,
    // Cancel, Apply.
    for (int i = 0; i < 10; ++i) ok({"ui", "key", "Shift+Tab"});
    ASSERT_NE(stateOf(1050).find(" focused=1"), std::string::npos) << ok({"ui", "state"});
    EXPECT_EQ(ok({"ui", "key", "Return"}), "key swallowed\n");
    EXPECT_NE(stateOf(1050).find("enabled=0"), std::string::npos) << "Apply pressed: nothing left to apply";
    EXPECT_NE(ok({"ui", "state"}).find("window shown=1"), std::string::npos) << "Return never closes the window";

    ok({"ui", "key", "Escape"});
    EXPECT_NE(ok({"ui", "state"}).find("window shown=0"), std::string::npos);
}

TEST_F(MainWindowTest, AScreenshotIsAPngOfTheWindow) {
    const std::filesystem::path shot = runner_.runtimeDir() / "window.png";
    EXPECT_EQ(ok({"ui", "screenshot", shot.string()}), "781x484 " + shot.string() + "\n");
    std::ifstream in(shot, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    CommandResult relative = runner_.sim({"ui", "screenshot", "window.png"});
    EXPECT_NE(relative.exitCode, 0);
    EXPECT_NE(relative.output.find("not an absolute path"), std::string::npos) << relative.output;
}

// After repaints of only what changed (a hover, a tick, a thumb, the focus),
// the screenshot is the picture a whole paint of the same state gives: the
// window hidden and shown again is painted whole.
TEST_F(MainWindowTest, RepaintsOfWhatChangedLeaveThePictureOfAWholePaint) {
    ok({"ui", "hover", "1003"});
    ok({"ui", "click", "1036"});
    ok({"ui", "slide", "1028", "10"});
    ok({"ui", "slide", "Sleep", "4"});
    ok({"ui", "key", "Tab"});
    ok({"ui", "key", "Tab"});
    const std::filesystem::path repainted = runner_.runtimeDir() / "repainted.png";
    const std::filesystem::path whole = runner_.runtimeDir() / "whole.png";
    ok({"ui", "screenshot", repainted.string()});
    const std::string state = ok({"ui", "state"});
    ok({"ui", "hide"});
    ok({"ui", "show"});
    ok({"ui", "screenshot", whole.string()});
    ASSERT_EQ(ok({"ui", "state"}), state) << "the same state, or the pictures may differ";
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string a = bytes(repainted);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == bytes(whole)) << "the screenshots differ: " << repainted << " " << whole;
}

}  // namespace
}  // namespace nelvo::test
