// A program folder with one damaged file: the program says which file and
// what is wrong with it, once, on standard error and in the log, and goes on
// with a fallback (the built-in English texts, a plain background of the
// window's size, the default machine).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

struct DamageCase {
    const char* what;
    std::function<void(const fs::path& program)> damage;
    std::string said;  // on standard error and in the log, once each
};

TEST(DamagedFiles, EachIsSaidOnceAndTheProgramFallsBack) {
    const DamageCase cases[] = {
        {"empty language file", [](const fs::path& d) { writeBytes(d / "Language/English.ini", ""); },
         "English.ini: it is empty; using the built-in English texts"},
        {"garbage language file", [](const fs::path& d) { writeBytes(d / "Language/English.ini", garbage(3000)); },
         "English.ini: it holds no [dynamic] texts (damaged?); using the built-in English texts"},
        {"truncated background",
         [](const fs::path& d) { fs::resize_file(d / "image/background.png", fs::file_size(d / "image/background.png") / 2); },
         "Picture image\\background.png: it is not a picture this program can read (damaged or cut short); "
         "using a plain background of 781x484"},
        {"binary machine.ini", [](const fs::path& d) { writeBytes(d / "machine.ini", garbage(3000)); },
         "machine.ini: not a text file (a NUL byte on line"},
        {"machine.ini of text garbage",
         [](const fs::path& d) { writeBytes(d / "machine.ini", "this is not\nwhat it should be\n[ec\n"); },
         "machine.ini:1: not a setting (a [section], a key=value or a ; comment), nor are 2 more lines; ignored"},
        {"machine.ini over the cap",
         [](const fs::path& d) { writeBytes(d / "machine.ini", std::string(2 << 20, ';')); },
         "machine.ini: it is larger than 1 MB; using the default machine"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRunner runner;
        c.damage(runner.programDir());
        const pid_t pid = runner.start();
        ASSERT_TRUE(runner.waitReady()) << runner.output() << runner.log();
        const CommandResult state = runner.sim({"ui", "state"});
        EXPECT_EQ(runner.sim({"ui", "show"}).exitCode, 0);
        const fs::path shot = runner.programDir().parent_path() / "shot.png";
        const CommandResult screenshot = runner.sim({"ui", "screenshot", shot.string()});
        EXPECT_EQ(runner.sim({"quit"}).exitCode, 0);
        EXPECT_EQ(runner.waitExit(pid), 0);

        EXPECT_EQ(countOf(runner.output(), c.said), 1) << runner.output();
        EXPECT_EQ(countOf(runner.log(), c.said), 1) << runner.log();
        // The window has its texts, its size, and is painted.
        EXPECT_NE(state.output.find("text=\"Apply\""), std::string::npos) << state.output;
        EXPECT_NE(screenshot.output.find("781x484 "), std::string::npos) << screenshot.output;
    }
}

}  // namespace
}  // namespace nelvo::test
