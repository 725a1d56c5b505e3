// Power modes, device switch-off, Apply and Default on the running program,
// driven as a user drives them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

// Gives the last line that has text. Trailing newlines go first, or the final one would be found
// and the result would be empty: "a\nb\n" gives "b". Text without an inner newline comes back
// whole, and empty text stays empty.
std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    size_t at = trimmed.rfind('\n');
    return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}

// A line that reads `line`, perhaps followed by more fields (" tip=...").
bool hasLine(const std::string& text, const std::string& line) {
    // The added newline lets the first line match like any later one, and keeps a match from
    // starting in mid-line.
    const std::string all = "\n" + text;
    // Requiring a newline or space after the match keeps the last value whole: "pos=7" does not
    // match "pos=70". Text that ends right after the line, with no newline, does not match.
    return all.find("\n" + line + "\n") != std::string::npos || all.find("\n" + line + " ") != std::string::npos;
}

// A file that cannot be opened gives an empty string, so the callers' searches fail instead of
// throwing.
std::string registryText(const ProgramRunner& runner) {
    std::ifstream in(runner.configDir() / "nelvo" / "registry.reg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PowerModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pid_ = runner_.start();
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(runner_.waitReady()) << runner_.output();
    }
    void TearDown() override {
        // Called on the runner directly, so a failed quit is not itself reported; the exit status
        // below decides.
        runner_.sim({"quit"});
        EXPECT_EQ(runner_.waitExit(pid_), 0);
    }
    std::string sim(std::vector<std::string> args) {
        // A failed command is recorded but the test goes on, as ASSERT macros cannot be used in a
        // function that returns a value.
        CommandResult result = runner_.sim(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    ProgramRunner runner_;
    pid_t pid_ = -1;
};

TEST_F(PowerModesTest, HighPerformanceButtonAppliesItsStoredSettings) {
    sim({"ui", "click", "1002"});
    std::string state = sim({"ui", "state"});
    EXPECT_TRUE(hasLine(state, "1002 modebutton visible=1 enabled=1 inuse=1 pressed=0")) << state;
    EXPECT_TRUE(hasLine(state, "1001 modebutton visible=1 enabled=1 inuse=0 pressed=0")) << state;
    EXPECT_TRUE(hasLine(state, "1023 slider visible=1 enabled=1 range=0..7 pos=7 shown=1")) << state;
    // One pwrApply: 0, mode, display, disk, sleep, hibernate seconds, brightness, processor speed.
    EXPECT_EQ(lastLine(sim({"plugin", "calls"})), "pwrApply 0 2 1800 3600 7200 14400 7 8");
}

TEST_F(PowerModesTest, ApplySwitchesTheTickedDevicesAndStoresTheChecks) {
    sim({"ui", "click", "1038"});  // Power off the audio device
    std::string state = sim({"ui", "state"});
    EXPECT_NE(state.find("\n1050 systembutton visible=1 enabled=1"), std::string::npos) << state;
    sim({"ui", "click", "1050"});
    // Audio is bit 2 of its register, written with bit 7 set.
    EXPECT_TRUE(hasLine(sim({"ec", "writes"}), "WriteEC 1112 132 0"));
    std::string calls = sim({"plugin", "calls"});
    EXPECT_NE(calls.find("ApplyTemp 1 600 300 1200 3600 5 6"), std::string::npos) << calls;
    // Read while the program still runs, so Apply must have written the file by the time its click
    // returns.
    std::string registry = registryText(runner_);
    size_t normal = registry.find("[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber\\Normal]");
    ASSERT_NE(normal, std::string::npos);
    // Limits the search to this mode's section, so another mode's AudioChk cannot satisfy it. In
    // the last section `next` is npos, and substr then runs to the end of the text.
    size_t next = registry.find("\n[", normal + 1);
    EXPECT_NE(registry.substr(normal, next - normal).find("\"AudioChk\"=dword:00000001"), std::string::npos)
        << registry;
    // Apply and Cancel are disabled again.
    std::string afterApply = sim({"ui", "state"});
    EXPECT_NE(afterApply.find("\n1050 systembutton visible=1 enabled=0"), std::string::npos) << afterApply;
}

TEST_F(PowerModesTest, DefaultFromTheTrayRestoresNormal) {
    // Leaves Normal first, so that Default has a mode to change back from.
    sim({"ui", "click", "1000"});
    sim({"tray", "choose", "32784"});
    EXPECT_EQ(lastLine(sim({"plugin", "calls"})), "pwrApply 0 1 300 600 1200 3600 5 6");
    EXPECT_TRUE(hasLine(sim({"ui", "state"}), "1001 modebutton visible=1 enabled=1 inuse=1 pressed=0"));
}

TEST(SimplePowerModes, TrayTogglesSwitchTheFeaturesAndStoreTheirState) {
    std::ifstream in(std::filesystem::path(NELVO_PROGRAM_DIR) / "machine.ini", std::ios::binary);
    std::string ini(std::istreambuf_iterator<char>(in), {});
    // 9 is the length of "series=12". If the text is absent, replace throws and the test fails.
    ini.replace(ini.find("series=12"), 9, "series=3");
    ProgramRunner runner(ini);
    pid_t pid = runner.start();
    ASSERT_TRUE(runner.waitReady()) << runner.output();
    EXPECT_EQ(runner.sim({"tray", "choose", "32798"}).exitCode, 0);  // audio off
    // Fetched before quit, while the program can still answer.
    CommandResult writes = runner.sim({"ec", "writes"});
    EXPECT_EQ(runner.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner.waitExit(pid), 0);
    // 132 is 128 + 4, bits 7 and 2 as on the full edition, but in register 1144 instead of 1112.
    EXPECT_TRUE(hasLine(writes.output, "WriteEC 1144 132 0")) << writes.output;
    std::string registry = registryText(runner);
    EXPECT_NE(registry.find("\"RegAudio\"=dword:00000001"), std::string::npos) << registry;
}

}  // namespace
}  // namespace nelvo::test
