/*
 * Runs Lua scripts from real files in a temporary folder and checks what they leave in
 * globalState, in lastScriptError() and in the debugger output. A typical test writes
 * Setting/init.lua, calls runSeriesScript() and compares the stored answers. Two Lua states take
 * part: init.lua runs in the series state, and its LoadGroupData call runs a second file in the
 * group state. The fixture resets globalState, installs a fake platform and makes the states
 * before a test, then undoes this afterwards. The states keep their Lua globals from run to run,
 * so the order of runs inside a test matters.
 */
#include "config/series_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <lua.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/global_state.h"
#include "base/termination.h"
#include "platform/ports/debug_output.h"
#include "platform/ports/platform.h"
#include "support/fake_debug_output.h"
#include "support/temp_folder.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

// The stored answers are 32-bit: numbers beyond these two bounds are expected to stop at the
// nearer one instead of wrapping.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A chunk of Lua source compiled to the precompiled form.
std::string precompiled(const char* source) {
    // This state exists just to compile. luaL_loadstring does not run the chunk, so the script
    // functions it names need not be registered here.
    lua_State* state = luaL_newstate();
    std::string bytes;
    // Zero means the source compiled. On a syntax error the dump is skipped and the caller gets an
    // empty string.
    if (luaL_loadstring(state, source) == 0) {
        lua_dump(
            state,
            [](lua_State*, const void* data, std::size_t size, void* out) {
                // lua_dump may hand over the chunk in several pieces, so each one is appended.
                // Returning 0 tells Lua to go on; another value would stop the dump.
                static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
                return 0;
            },
            &bytes);
    }
    // The bytes were copied into the string, so the result outlives the state.
    lua_close(state);
    return bytes;
}

// Fixture that gives a test its own folder, fake platform and pair of Lua states. Scripts are
// found by relative paths such as Setting/init.lua, which works because the temporary folder is
// entered when dir_ is constructed, before SetUp runs.
class SeriesScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGlobalState();
        // The current platform must be noted before setPlatform replaces it, since TearDown puts
        // it back.
        previous_ = &platform();
        // Each debugger line with the answers stored at the moment it was written.
        debug_.onWrite = [this](std::u16string_view text) {
            // The two answers are copied at the moment of the write. That lets a test see how far
            // the scripts had got when a failure was reported, which the final values cannot show.
            debugLines_.push_back({std::u16string(text), globalState.checkSeries, globalState.Audio});
        };
        fakes_.debugOutput = &debug_;
        // The installed platform is a member of the fixture, so it has to be uninstalled before
        // the fixture is destroyed.
        setPlatform(&fakes_);
        fs::create_directory("Setting");
        // Makes the series state and the group state, both without globals from an earlier test.
        LoadScriptFunctions();
    }
    void TearDown() override {
        // The states are closed while the fake platform and its debugger callback are still in
        // place.
        closeScriptStates();
        setPlatform(previous_);
        test::resetGlobalState();
    }

    void write(const fs::path& file, std::string_view text) { dir_.write(file, text); }
    void writeInit(std::string_view text) { write("Setting/init.lua", text); }
    // Builds the string from a zero-terminated array, so characters behind the first zero are not
    // part of the comparison.
    static std::u16string version() { return globalState.PWMversion; }

    test::TempFolder dir_{"series", test::TempFolder::Enter::Yes};
    struct DebugLine {
        std::u16string text;
        int32_t checkSeries;
        int32_t audio;
    };
    test::FakeDebugOutput debug_;
    std::vector<DebugLine> debugLines_;
    Platform fakes_;
    Platform* previous_ = nullptr;
};

// Conversion rules for a number argument: the fraction is cut toward zero, text that reads as a
// number counts as that number, values out of range stop at the 32-bit bounds, and NaN or a value
// that is no number gives 0.
TEST_F(SeriesScriptTest, NumberArgumentsDropTheFractionAndOddValuesGiveDefinedResults) {
    struct Case {
        const char* argument;
        int32_t stored;
    };
    // Two rows sit close to the bounds. -2147483648.9 loses its fraction and is then exactly kMin,
    // while 2147483648 is one above kMax and is held at kMax. The row with the empty argument
    // produces the call checkSeries(), and the row "checkSeries" passes the function itself.
    const Case cases[] = {
        {"12.9", 12},          {"\"7\"", 7},          {"", 0},
        {"\"x\"", 0},          {"nil", 0},            {"-3.7", -3},
        {"-0.5", 0},           {"\"12.9\"", 12},      {"\" 0x10 \"", 16},
        {"{}", 0},             {"true", 0},           {"checkSeries", 0},
        {"2147483647.9", kMax}, {"-2147483648.9", kMin}, {"2147483648", kMax},
        {"1e20", kMax},        {"-1e20", kMin},       {"1/0", kMax},
        {"-1/0", kMin},        {"0/0", 0},            {"\"1e300\"", kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // 99 is not an expected result in the table, so a call that stored nothing fails the
        // check, even in the rows that expect 0.
        globalState.checkSeries = 99;
        writeInit(std::string("checkSeries(") + c.argument + ")");
        runSeriesScript();
        EXPECT_EQ(globalState.checkSeries, c.stored);
        // An odd argument is converted quietly; it does not count as a script error.
        EXPECT_EQ(lastScriptError(), "");
    }
}

TEST_F(SeriesScriptTest, SeriesFunctionsStoreTheirAnswers) {
    globalState.SeriesNumber = 12;
    // The comparison is made in Lua before anything is stored, so 12 arrives in checkSeries only
    // if LoadSeries() returned SeriesNumber as a number equal to 12.
    writeInit(
        "if LoadSeries() == 12 then checkSeries(LoadSeries()) end\n"
        "VeskMCsupport(1)\n"
        "PWMversion(\"V1.05\")\n");
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 12);
    EXPECT_EQ(globalState.veskMCsupport, 1);
    EXPECT_EQ(version(), u"V1.05");
    EXPECT_EQ(lastScriptError(), "");
}

TEST_F(SeriesScriptTest, GroupScriptStoresEveryFeatureFlagAndStateCode) {
    // The numbers are stored as given: whether 2 means supported is decided
    // by the features that read them (the optical drive: any value but 0).
    write("Setting/group12.lua",
          "ODD(2) LVDS03(2) LVDS10(3) Audio(4) LAN01(5) LAN02(6) LANall(7) VID(8) LongBattery(9)\n"
          "ODDvisible(10) LVDS03Visible(11) LVDS10Visible(12) AudioVisible(13) LAN01Visible(14)\n"
          "LAN02Visible(15) LANallVisible(16) VIDvisible(17) LongBvisible(18.5)\n");
    // The path passes through two levels of escaping: four backslashes here are two in the Lua
    // source and one in the final string. The script therefore asks for Setting\group12.lua, and
    // the file written with a forward slash must still be found.
    writeInit("LoadGroupData(\"Setting\\\\group12.lua\")");
    runSeriesScript();
    const GlobalState& g = globalState;
    EXPECT_EQ(lastScriptError(), "");
    // Comparing whole lists prints all the values on a mismatch, which makes two exchanged flags
    // easy to spot.
    EXPECT_EQ((std::vector<int32_t>{g.ODD, g.LVDS03, g.LVDS10, g.Audio, g.LAN01, g.LAN02, g.LANall, g.VID,
                                    g.LongBattery}),
              (std::vector<int32_t>{2, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The last call passed 18.5, so the 18 at the end shows that group functions drop the fraction
    // too.
    EXPECT_EQ((std::vector<int32_t>{g.ODDvisible, g.LVDS03Visible, g.LVDS10Visible, g.AudioVisible,
                                    g.LAN01Visible, g.LAN02Visible, g.LANallVisible, g.VIDvisible,
                                    g.LongBvisible}),
              (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

// Each check adds its own power of two, so a wrong total tells which name was visible. With print
// present, for example, the sum would be 510 instead of 511.
TEST_F(SeriesScriptTest, EachStateSeesOnlyItsOwnFunctionsAndNoStandardLibrary) {
    // The probe uses plain language operators because no library function can be expected in
    // either state. Its eight checks add up to 255, and each script then adds 256 for the
    // functions that belong to the other state.
    const char* probe =
        "local absent = 0\n"
        "if print == nil then absent = absent + 1 end\n"
        "if os == nil then absent = absent + 2 end\n"
        "if io == nil then absent = absent + 4 end\n"
        "if pcall == nil and xpcall == nil then absent = absent + 8 end\n"
        "if string == nil and table == nil and math == nil then absent = absent + 16 end\n"
        "if coroutine == nil and setmetatable == nil then absent = absent + 32 end\n"
        "if require == nil and loadstring == nil and dofile == nil then absent = absent + 64 end\n"
        "if debug == nil then absent = absent + 128 end\n";
    // The group state has no series functions and the series state no
    // feature functions; the group answers through Audio.
    write("Setting/g.lua",
          std::string(probe) +
              "if checkSeries == nil and LoadGroupData == nil and PWMversion == nil then absent = absent + 256 end\n"
              "Audio(absent)\n");
    writeInit(std::string(probe) +
              "if ODD == nil and Audio == nil and LongBvisible == nil then absent = absent + 256 end\n"
              "checkSeries(absent)\n"
              "LoadGroupData(\"Setting/g.lua\")\n");
    runSeriesScript();
    EXPECT_EQ(lastScriptError(), "");
    EXPECT_EQ(globalState.checkSeries, 511);
    EXPECT_EQ(globalState.Audio, 511);
}

TEST_F(SeriesScriptTest, GroupScriptRunsInsideTheLoadGroupDataCall) {
    // The group script fails after Audio(1); its failure report shows that
    // init.lua had stored 1 and not yet gone on to store 2.
    write("Setting/g.lua", "Audio(1)\nstop_here()\n");
    // checkSeries is set before and after the load, so the value seen during the group's failure
    // tells whether the load ran in place.
    writeInit("checkSeries(1)\nLoadGroupData(\"Setting/g.lua\")\ncheckSeries(2)\n");
    runSeriesScript();
    // An ASSERT, because the following lines index the first element.
    ASSERT_FALSE(debugLines_.empty());
    EXPECT_NE(debugLines_[0].text.find(u"Setting/g.lua"), std::u16string::npos);
    // If the group script were put off until init.lua had ended, the snapshot would hold 2 here.
    EXPECT_EQ(debugLines_[0].checkSeries, 1);
    EXPECT_EQ(debugLines_[0].audio, 1);
    // The group's failure stays inside the LoadGroupData call: init.lua goes on to store 2, and
    // Audio keeps the 1 stored before the error.
    EXPECT_EQ(globalState.checkSeries, 2);
    EXPECT_EQ(globalState.Audio, 1);
}

TEST_F(SeriesScriptTest, LoadGroupDataReturnsItsArgumentAndLoadsOnlyAText) {
    // The long name is a global that is not set, so the expression is nil and 0 or 1, which gives
    // 1.
    write("Setting/g.lua", "Audio(Audio_runs_once_more and 0 or 1)\n");
    // Again one bit per check, 1 + 2 + 4 + 8 + 16 = 31. The table check compares identity, so the
    // very same table must come back. The last call shows that a second argument is ignored and
    // that a path which cannot be opened is still returned.
    writeInit(
        "local r = 0\n"
        "if LoadGroupData(\"Setting/g.lua\") == \"Setting/g.lua\" then r = r + 1 end\n"
        "if LoadGroupData() == nil then r = r + 2 end\n"
        "if LoadGroupData(nil) == nil then r = r + 4 end\n"
        "local t = {}\n"
        "if LoadGroupData(t) == t then r = r + 8 end\n"
        "if LoadGroupData(\"Setting/none.lua\", \"x\") == \"Setting/none.lua\" then r = r + 16 end\n"
        "checkSeries(r)\n");
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 31);
    EXPECT_EQ(globalState.Audio, 1);
    // Only the missing file failed; the calls without a text loaded nothing.
    EXPECT_NE(lastScriptError().find("cannot open Setting/none.lua"), std::string::npos);
    EXPECT_EQ(debugLines_.size(), 1u);
}

// Each row gives an init.lua, the answers that must remain and a part of the error text. Failures
// inside a group file leave init.lua running, while a failure in init.lua itself stops it at that
// point.
TEST_F(SeriesScriptTest, FailuresKeepWhatRanAndStartUpGoesOn) {
    struct Case {
        const char* name;
        const char* init;  // null: no init.lua at all
        int32_t checkSeries;
        int32_t veskMCsupport;
        int32_t audio;  // 7 was stored by an earlier run
        const char* error;
    };
    const Case cases[] = {
        {"missing init.lua", nullptr, 0, 0, 7, "cannot open Setting\\init.lua"},
        {"syntax error runs nothing", "checkSeries(3)\nx = = 1\n", 0, 0, 7, "Setting\\init.lua:2:"},
        {"runtime error keeps earlier answers", "VeskMCsupport(1)\nnosuch()\ncheckSeries(3)\n", 0, 1, 7,
         "Setting\\init.lua:2: attempt to call global 'nosuch'"},
        {"missing group file", "LoadGroupData(\"Setting\\\\group99.lua\")\ncheckSeries(4)\n", 4, 0, 7,
         "cannot open Setting\\group99.lua"},
        {"group file is a folder", "LoadGroupData(\"Setting\")\ncheckSeries(5)\n", 5, 0, 7,
         "cannot open Setting"},
        {"group file is a pipe", "LoadGroupData(\"Setting/pipe\")\ncheckSeries(6)\n", 6, 0, 7,
         "cannot open Setting/pipe"},
        {"group syntax error", "LoadGroupData(\"Setting/bad.lua\")\ncheckSeries(8)\n", 8, 0, 7,
         "Setting/bad.lua:2: unexpected symbol"},
    };
    // Opening a pipe for reading normally waits until a writer appears, and there is none here.
    // The row passes only if the loader turns the pipe down without waiting.
    ASSERT_EQ(::mkfifo("Setting/pipe", 0600), 0);
    write("Setting/bad.lua", "Audio(1) Audio(\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetGlobalState();
        globalState.Audio = 7;
        debugLines_.clear();
        // Removes the script of the previous row, so the row with a null init really has no file.
        // Removing a file that does not exist is no error.
        fs::remove("Setting/init.lua");
        if (c.init != nullptr) writeInit(c.init);
        runSeriesScript();
        EXPECT_EQ(globalState.checkSeries, c.checkSeries);
        EXPECT_EQ(globalState.veskMCsupport, c.veskMCsupport);
        EXPECT_EQ(globalState.Audio, c.audio);
        EXPECT_NE(lastScriptError().find(c.error), std::string::npos) << lastScriptError();
        // The reason goes to the debugger output only.
        ASSERT_EQ(debugLines_.size(), 1u);
        EXPECT_NE(debugLines_[0].text.find(u"failed: "), std::u16string::npos);
        // The current directory is the temporary folder, so a log file written by relative name
        // would show up here.
        EXPECT_FALSE(fs::exists("tamber.log"));
    }
}

TEST_F(SeriesScriptTest, FirstLineStartingWithHashIsSkippedAndLinesKeepTheirNumbers) {
    writeInit("#!/usr/bin/lua this line is not Lua\ncheckSeries(2)\nnosuch()\n");
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 2);
    EXPECT_NE(lastScriptError().find("init.lua:3:"), std::string::npos) << lastScriptError();
}

TEST_F(SeriesScriptTest, PrecompiledChunksAreRefused) {
    const std::string chunk = precompiled("checkSeries(5) LoadGroupData('Setting/g.lua')");
    // Confirms that the helper produced a real binary chunk. An empty result from a failed compile
    // would otherwise be turned down for the wrong reason.
    ASSERT_EQ(chunk.substr(0, 4), LUA_SIGNATURE);
    write("Setting/g.lua", precompiled("Audio(5)"));
    // The second form puts the chunk behind a skipped # line, so looking at the first byte of the
    // file is not enough to recognise it.
    for (const std::string& file : {chunk, "#!/usr/bin/lua\n" + chunk}) {
        writeInit(file);
        runSeriesScript();
        // Had the chunk run, it would have stored 5.
        EXPECT_EQ(globalState.checkSeries, 0);
        EXPECT_FALSE(lastScriptError().empty());
    }
    // A group script in precompiled form is refused as well.
    writeInit("LoadGroupData('Setting/g.lua') checkSeries(1)");
    runSeriesScript();
    // The refused group file does not end init.lua, which is plain text and goes on to store 1.
    EXPECT_EQ(globalState.checkSeries, 1);
    EXPECT_EQ(globalState.Audio, 0);
    EXPECT_NE(lastScriptError().find("precompiled chunks are not accepted"), std::string::npos);
}

// The limit counts UTF-16 units, and PWMversion has 256 places with the last kept for the
// terminating zero. An invalid UTF-8 byte becomes U+FFFD, and a zero inside the text ends it.
TEST_F(SeriesScriptTest, PWMversionStoresAtMost255CharactersOfUtf8Text) {
    struct Case {
        std::string argument;  // Lua source
        std::u16string stored;
    };
    const std::u16string a255(255, u'a');
    // The bytes \240\159\152\128 are U+1F600, which takes two UTF-16 units. After 254 letters it
    // would need unit 256, so it is dropped whole and 254 units remain. After 253 letters it ends
    // exactly at 255 and is kept.
    const Case cases[] = {
        {"\"V2.10\"", u"V2.10"},
        {"\"版本 1.0 \\195\\188\"", u"版本 1.0 ü"},  // \195\188 is "ü" in UTF-8
        {"\"A\\255B\"", u"A\uFFFDB"},
        {"\"ab\\0cd\"", u"ab"},
        {"1.5", u"1.5"},
        {"\"" + std::string(300, 'a') + "\"", a255},
        // The cut never leaves half of a surrogate pair.
        {"\"" + std::string(254, 'a') + "\\240\\159\\152\\128\"", std::u16string(254, u'a')},
        {"\"" + std::string(253, 'a') + "\\240\\159\\152\\128\"", std::u16string(253, u'a') + u"\U0001F600"},
    };
    for (const Case& c : cases) {
        // Shortens the trace, as some arguments are hundreds of characters long.
        SCOPED_TRACE(c.argument.substr(0, 40));
        // Filling the array with a visible character means the terminating zero has to come from
        // PWMversion itself, not from an earlier reset.
        std::fill(std::begin(globalState.PWMversion), std::end(globalState.PWMversion), u'#');
        // The call must return its argument unchanged even when the stored copy was cut. For 1.5
        // it must still be a number, because in Lua the text "1.5" does not equal 1.5.
        writeInit("local arg = " + c.argument + "\ncheckSeries(PWMversion(arg) == arg and 1 or 0)\n");
        runSeriesScript();
        EXPECT_EQ(lastScriptError(), "");
        EXPECT_EQ(globalState.checkSeries, 1);
        EXPECT_EQ(version(), c.stored);
        EXPECT_EQ(globalState.PWMversion[255], u'\0');
    }
}

TEST_F(SeriesScriptTest, PWMversionWithoutATextKeepsTheStoredText) {
    // The three later calls carry no text. They must neither clear V3 nor raise an error.
    writeInit("PWMversion(\"V3\") PWMversion() PWMversion(nil) PWMversion({})");
    runSeriesScript();
    EXPECT_EQ(lastScriptError(), "");
    EXPECT_EQ(version(), u"V3");
}

TEST_F(SeriesScriptTest, RunawayLoopsEndAtTheInstructionLimit) {
    // The second script uses a tail call, which reuses the stack frame, so no stack overflow would
    // end it. In the last two the handler itself loops, once after the limit and once after an
    // ordinary error.
    const char* scripts[] = {
        "checkSeries(1) while true do end",
        "checkSeries(1) local function f() return f() end f()",
        // The budget covers the group scripts a run loads, so a loop of
        // short group runs ends too.
        "checkSeries(1) while true do LoadGroupData('Setting/g.lua') end",
        // A message handler written in the script cannot keep the run alive.
        "checkSeries(1) debug = { traceback = function() while true do end end } while true do end",
        "checkSeries(1) debug = { traceback = function() while true do end end } nosuch()",
    };
    // The loop makes one group run expensive in instructions, so repeated loads use up the shared
    // budget quickly.
    write("Setting/g.lua", "for i = 1, 100000 do end Audio(1)");
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        test::resetGlobalState();
        writeInit(script);
        runSeriesScript();
        // What was stored before the run was cut off stays stored.
        EXPECT_EQ(globalState.checkSeries, 1);
        EXPECT_FALSE(lastScriptError().empty());
    }
    EXPECT_EQ(globalState.Audio, 0);  // the handler case loads no group

    // Each run gets a fresh budget.
    writeInit("checkSeries(1) while true do end");
    runSeriesScript();
    EXPECT_NE(lastScriptError().find("instruction limit"), std::string::npos) << lastScriptError();
    // A million empty iterations fit into the full budget. The same file is run again below with a
    // budget of 10,000, which it exceeds.
    writeInit("for i = 1, 1000000 do end checkSeries(2)");
    runSeriesScript();
    EXPECT_EQ(lastScriptError(), "");
    EXPECT_EQ(globalState.checkSeries, 2);

    // A smaller budget (the fuzzer's) ends the same loop early; 0 restores the full one.
    setScriptInstructionBudgetForTesting(10'000);
    runSeriesScript();
    EXPECT_NE(lastScriptError().find("instruction limit"), std::string::npos) << lastScriptError();
    // The override outlasts a run, so it has to be taken back before the full loop can succeed
    // again.
    setScriptInstructionBudgetForTesting(0);
    runSeriesScript();
    EXPECT_EQ(lastScriptError(), "");
}

// A few instructions on huge strings (or loads of group files) are slow while
// cheap in instructions: such a run still ends at the time limit, and a
// termination request ends it at once.
TEST_F(SeriesScriptTest, SlowRunsEndAtTheTimeLimitAndATerminationEndsThemAtOnce) {
    write("Setting/g.lua", "Audio(1)");
    // 22 doublings make s 4,194,304 bytes long, and each pass of the endless loop then copies all
    // of it for a handful of instructions. The second script spends its time on opening and
    // loading files.
    const char* slow[] = {
        "checkSeries(1) local s = 'x' for i = 1, 22 do s = s .. s end while true do local t = s .. 'y' end",
        "checkSeries(1) while true do LoadGroupData('Setting/g.lua') end",
    };
    // A short limit keeps the test quick and lets it strike before the instruction budget does.
    setScriptTimeLimitForTesting(std::chrono::milliseconds(200));
    for (const char* script : slow) {
        SCOPED_TRACE(script);
        writeInit(script);
        runSeriesScript();
        EXPECT_EQ(globalState.checkSeries, 1);
        EXPECT_NE(lastScriptError().find("time limit"), std::string::npos) << lastScriptError();
    }
    setScriptTimeLimitForTesting({});

    // The request is already set when the run starts, yet checkSeries(2) is still expected to
    // store its answer: the request is noticed while the script runs, not before it.
    requestTermination();
    writeInit("checkSeries(2) while true do end");
    runSeriesScript();
    // The request is not tied to this run; left set, it would also end the runs of later tests.
    clearTerminationRequest();
    EXPECT_EQ(globalState.checkSeries, 2);
    EXPECT_NE(lastScriptError().find("the program is ending"), std::string::npos) << lastScriptError();
}

TEST_F(SeriesScriptTest, MemoryBombsEndWithAMemoryError) {
    // Three ways to fill the memory: one string that doubles, one table that grows, and a chain of
    // tables in which each new one keeps its predecessor alive.
    const char* scripts[] = {
        "checkSeries(1) local s = 'x' while true do s = s .. s end",
        "checkSeries(1) local t = {} local i = 0 while true do i = i + 1 t[i] = i end",
        "checkSeries(1) local t = {} while true do t = { t, t, t, t, t, t, t, t } end",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        test::resetGlobalState();
        writeInit(script);
        runSeriesScript();
        EXPECT_EQ(globalState.checkSeries, 1);
        EXPECT_NE(lastScriptError().find("not enough memory"), std::string::npos) << lastScriptError();
    }
    // The state stays usable once the script lets go of its memory.
    writeInit("checkSeries(2) local s = 'x' for i = 1, 20 do s = s .. s end");
    // The string reaches 1,048,576 bytes. That fits again because the failed script's locals are
    // no longer reachable and can be collected.
    runSeriesScript();
    EXPECT_EQ(lastScriptError(), "");
    EXPECT_EQ(globalState.checkSeries, 2);

    // Kept in a global, the memory stays taken after the error: the state is
    // full, yet every later run fails cleanly instead of ending the process.
    writeInit("checkSeries(3) big = {} local i = 0 while true do i = i + 1 big[i] = {} end");
    // big is a global, so the collector cannot free it after the error.
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 3);
    EXPECT_NE(lastScriptError().find("not enough memory"), std::string::npos) << lastScriptError();
    writeInit("checkSeries(4)");
    for (int run = 0; run < 2; ++run) {
        runSeriesScript();
        // Both outcomes are accepted, since even a tiny script may find no memory left. It must
        // either store its answer or report an error.
        EXPECT_TRUE(globalState.checkSeries == 4 || !lastScriptError().empty());
    }
}

TEST_F(SeriesScriptTest, MessageHandlerUsesAGlobalDebugTracebackWhenOneExists) {
    // The states have no debug library, so the script supplies its own table. It passes the level
    // it receives to VeskMCsupport, which makes that argument visible from C++.
    writeInit(
        "debug = { traceback = function(message, level) VeskMCsupport(level) return 'traced: ' .. message end }\n"
        "nosuch()\n");
    runSeriesScript();
    // The handler asks for level 2, which by Lua's convention for debug.traceback leaves the
    // handler itself out of the trace.
    EXPECT_EQ(globalState.veskMCsupport, 2);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check:
    // the text returned by the script's traceback becomes the stored error.
    EXPECT_EQ(lastScriptError().rfind("traced: ", 0), 0u) << lastScriptError();
}

TEST_F(SeriesScriptTest, ScriptCanRunAgainAndTheStatesKeepTheirGlobals) {
    // runs is not declared local, so it lives in the state: the first run turns nil into 1 and the
    // second turns 1 into 2.
    writeInit("runs = (runs or 0) + 1 checkSeries(runs)");
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 1);
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 2);

    // The file is read anew for a run while the global survives, so 40 + 2 gives 42.
    writeInit("checkSeries(40 + runs)");
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 42);

    // New states start with no globals.
    LoadScriptFunctions();
    // After LoadScriptFunctions the counter must be gone; a surviving runs would store 0.
    writeInit("checkSeries(runs == nil and 1 or 0)");
    runSeriesScript();
    EXPECT_EQ(globalState.checkSeries, 1);
}

TEST_F(SeriesScriptTest, NoStatesNoRun) {
    closeScriptStates();
    // Closing also clears the stored pointers, so nobody can pick up a closed state. RunScript
    // must accept the null pointer and report failure.
    EXPECT_EQ(SeriesState(), nullptr);
    EXPECT_EQ(GroupState(), nullptr);
    writeInit("checkSeries(3)");
    EXPECT_FALSE(RunScript(SeriesState(), u"Setting/init.lua"));
    // runSeriesScript makes the states it needs.
    runSeriesScript();
    // The script ran although no state existed before the call, so the states were made on demand.
    EXPECT_EQ(globalState.checkSeries, 3);
    EXPECT_NE(SeriesState(), nullptr);
    // checkSeries is not a group function.
    EXPECT_FALSE(RunScript(GroupState(), u"Setting/init.lua"));
}

}  // namespace
}  // namespace nelvo
