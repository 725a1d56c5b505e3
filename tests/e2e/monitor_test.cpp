// The monitor on the running program: the hand-over to the monitor thread on
// unplugging, the idle panel cut-off and its wake-up, a media player keeping
// the panel on, the brightness keys, and the re-apply after a resume. The
// simulated clock runs fast (clock_rate) so minutes of idleness pass in real
// seconds; each check polls for its result with a generous deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

using namespace std::chrono_literals;

// The installed machine.ini with the clock rate and the power line replaced.
std::string machineIni(int clockRate, const std::string& ac) {
    std::ifstream in(std::string(NELVO_PROGRAM_DIR) + "/machine.ini", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.rfind("clock_rate=", 0) == 0) line = "clock_rate=" + std::to_string(clockRate);
        else if (line.rfind("ac=", 0) == 0) line = "ac=" + ac;
        out += line + "\n";
        start = end + 1;
    }
    return out;
}

// Polls `done` until it holds or the real-time deadline passes.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

class MonitorTest : public ::testing::Test {
protected:
    void startWith(int clockRate, const std::string& ac) {
        runner_ = std::make_unique<ProgramRunner>(machineIni(clockRate, ac));
        pid_ = runner_->start();
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(runner_->waitReady()) << runner_->output();
    }
    void TearDown() override {
        if (!runner_ || pid_ <= 0) return;
        runner_->sim({"quit"});
        EXPECT_EQ(runner_->waitExit(pid_), 0);
    }
    std::string sim(std::vector<std::string> args) {
        CommandResult result = runner_->sim(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    int logCount(const std::string& line) { return countOf(runner_->log(), line); }
    bool logEventually(const std::string& line, int atLeast = 1) {
        return eventually([&] { return logCount(line) >= atLeast; });
    }

    std::unique_ptr<ProgramRunner> runner_;
    pid_t pid_ = -1;
};

TEST_F(MonitorTest, UnpluggingStartsTheMonitorThread) {
    startWith(1, "online");
    // On mains power the window timer watches the line; no thread runs.
    EXPECT_EQ(logCount("\tmonitor start\r\n"), 0) << runner_->log();
    auto before = std::chrono::steady_clock::now();
    sim({"ac", "offline"});
    ASSERT_TRUE(logEventually("\tmonitor start\r\n")) << runner_->log();
    // The timer checks once a second; allow for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

TEST_F(MonitorTest, IdleCutsThePanelAndInputSwitchesItOn) {
    // KBsec1 is 600 s: five real seconds at 120 times real time.
    startWith(120, "offline");
    ASSERT_TRUE(logEventually("\twmiobj cut LVDS\r\n")) << runner_->log();
    EXPECT_NE(runner_->log().find("\t0409 default cut off2 10, TickCount= "), std::string::npos);
    EXPECT_NE(sim({"wmi", "calls"}).find("GetLong32 4352 0\n"), std::string::npos);

    sim({"input"});
    ASSERT_TRUE(logEventually("\tmove and wmiobj resume LVDS\r\n")) << runner_->log();
    std::string calls = sim({"wmi", "calls"});
    size_t off = calls.find("GetLong32 4352 0\n");
    ASSERT_NE(off, std::string::npos);
    EXPECT_NE(calls.find("GetLong32 4352 1\n", off), std::string::npos) << calls;
}

TEST_F(MonitorTest, ARunningPlayerKeepsThePanelOn) {
    startWith(120, "offline");
    sim({"process", "start", "vlc"});
    // Wait, in simulated time, well past the cut-off: the input check runs
    // every 30 s, so 25 more checks are more than 700 s.
    int checks = logCount("\tcheck KBTPtime_flag\r\n");
    ASSERT_TRUE(logEventually("\tcheck KBTPtime_flag\r\n", checks + 25)) << runner_->log();
    std::string log = runner_->log();
    // The player was started a simulated minute or two after start-up, long
    // before the first cut could come.
    EXPECT_EQ(countOf(log, "\twmiobj cut LVDS\r\n"), 0) << log;
}

TEST_F(MonitorTest, BrightnessKeyMovesTheSlider) {
    startWith(60, "offline");
    sim({"brightness-key", "3"});
    // Mirrored at the next status pass (every ten simulated seconds).
    EXPECT_TRUE(eventually([&] {
        return sim({"ui", "state"}).find("\n1023 slider visible=1 enabled=1 range=0..7 pos=3 ") !=
               std::string::npos;
    })) << sim({"ui", "state"});
    EXPECT_NE(sim({"plugin", "calls"}).find("WriteBrightness 3\n"), std::string::npos);
}

TEST_F(MonitorTest, ResumeAppliesTheDevicesAndTheModeAgain) {
    startWith(60, "offline");
    std::string calls = sim({"plugin", "calls"});
    int applies = countOf(calls, "pwrApply ");
    int writes = countOf(sim({"ec", "writes"}), "WriteEC ");
    sim({"suspend"});
    sim({"resume"});
    // The sixth full pass after the resume: six simulated seconds.
    EXPECT_TRUE(eventually([&] { return countOf(sim({"plugin", "calls"}), "pwrApply ") > applies; }))
        << sim({"plugin", "calls"});
    EXPECT_GT(countOf(sim({"ec", "writes"}), "WriteEC "), writes);
}

TEST_F(MonitorTest, TheBatteryDrainsAndTheLabelsFollow) {
    // A full battery lasts four hours: a per cent every 144 simulated
    // seconds, 1.2 real seconds at 120 times real time.
    startWith(120, "offline");
    sim({"battery", "percent", "50"});
    const std::regex percentLabel("\n1019 label shown=1 text=\"([0-9]+)%\"");
    const std::regex timeLabel("\n1014 label shown=1 text=\"([0-9]+) hr ([0-9]+) min\"");
    std::string state;
    std::smatch percent;
    ASSERT_TRUE(eventually([&] {
        state = sim({"ui", "state"});
        return std::regex_search(state, percent, percentLabel) && std::stoi(percent[1]) < 50;
    })) << state;
    int charge = std::stoi(percent[1]);
    EXPECT_GE(charge, 40) << state;
    std::smatch life;
    ASSERT_TRUE(std::regex_search(state, life, timeLabel)) << state;
    // The estimate from the charge; a status pass may fall between the labels.
    int minutes = std::stoi(life[1]) * 60 + std::stoi(life[2]);
    EXPECT_NEAR(minutes, charge * 144 / 60, 4) << state;
}

// With the window shown the monitor thread works on the controls on every
// full pass while the window's thread takes clicks, slides and state reads.
// Under the thread sanitizer any race ends the program with a report and a
// non-zero exit code.
TEST_F(MonitorTest, TheShownWindowAndTheMonitorThreadWorkTogether) {
    startWith(60, "offline");
    EXPECT_NE(sim({"ui", "state"}).find("window shown=0\n"), std::string::npos);
    sim({"ui", "show"});
    EXPECT_NE(sim({"ui", "state"}).find("window shown=1\n"), std::string::npos);

    // Dynamic Switching with the window shown: the monitor locks the sliders.
    const std::string brightnessLocked = "\n1023 slider visible=1 enabled=0 ";
    const std::string brightnessFree = "\n1023 slider visible=1 enabled=1 ";
    sim({"ui", "click", "1004"});
    EXPECT_TRUE(eventually([&] { return sim({"ui", "state"}).find(brightnessLocked) != std::string::npos; }))
        << sim({"ui", "state"});

    for (int round = 0; round < 15; ++round) {
        sim({"ui", "click", "1001"});
        // The monitor's next full pass frees the sliders.
        ASSERT_TRUE(eventually([&] { return sim({"ui", "state"}).find(brightnessFree) != std::string::npos; }));
        std::string lines = "cpu " + std::to_string(round % 2 ? 90 : 5) + "\n";
        lines += "ui slide 1023 " + std::to_string(round % 8) + "\n";
        lines += "brightness-key " + std::to_string((round + 3) % 8) + "\n";
        if (round % 3 == 1) lines += "process start vlc\n";
        if (round % 3 == 2) lines += "process stop vlc\n";
        lines += std::string("battery charging ") + (round % 2 ? "on" : "off") + "\n";
        lines += "input\nui state\nui click 1004\nui state\n";
        CommandResult result = runner_->sim({}, lines);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::this_thread::sleep_for(100ms);
    }

    sim({"ui", "click", "1001"});
    EXPECT_TRUE(eventually([&] { return sim({"ui", "state"}).find(brightnessFree) != std::string::npos; }))
        << sim({"ui", "state"});
    sim({"ui", "hide"});
    EXPECT_NE(sim({"ui", "state"}).find("window shown=0\n"), std::string::npos);
    EXPECT_EQ(runner_->output().find("ThreadSanitizer"), std::string::npos) << runner_->output();
}

}  // namespace
}  // namespace nelvo::test
