#pragma once
// The series script host: two Lua 5.1 states and the functions they call.
//
// "Setting\init.lua" runs in SeriesState and may name a group script, which runs
// in GroupState. The scripts answer by calling the program's functions, which
// store the answers in globalState. Neither state opens a standard library.
//
// A script is outside input, so every run is bounded: one run of the series
// script, together with every group script it loads, may execute at most
// kScriptInstructionBudget virtual-machine instructions and take at most
// kScriptTimeLimit of wall-clock time (a few instructions on huge strings, or
// many loads of group files, are slow while cheap in instructions), and each
// state may hold at most kScriptMemoryLimit bytes. A termination signal ends
// the run at once. Each is a script error like any other: the run ends, the
// fields set so far keep their values, start-up goes on (and a termination
// then ends the program as usual).
// Precompiled chunks are refused (loading them is unsafe in Lua 5.1).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace nelvo {

inline constexpr int64_t kScriptInstructionBudget = 50'000'000;
inline constexpr std::size_t kScriptMemoryLimit = std::size_t{64} << 20;
inline constexpr std::chrono::milliseconds kScriptTimeLimit{5000};

// Tests: another time limit for the following runs (kScriptTimeLimit again with none).
void setScriptTimeLimitForTesting(std::chrono::milliseconds limit);
// Tests and the fuzzer: another instruction budget (kScriptInstructionBudget again with 0).
void setScriptInstructionBudgetForTesting(int64_t budget);

// Creates SeriesState and GroupState and registers the script functions.
// Called again, it closes the states it made before and starts afresh.
void LoadScriptFunctions();

// Runs "Setting\init.lua" in SeriesState (creating the states first when
// LoadScriptFunctions has not run). May be called again at any time, as the
// Default command of a simple machine does: the states and their globals stay.
void runSeriesScript();

// Closes SeriesState and GroupState at process end.
void closeScriptStates();

// Loads the file (`\` or `/` separate folders; relative to the current
// directory) as a chunk and runs it protected. Returns false on any error: a
// file that cannot be read, a syntax error, a precompiled chunk, a runtime error
// or a limit reached. After a failure a full garbage collection runs and the
// message goes to the debugger output. Never throws.
bool RunScript(lua_State* state, std::u16string_view fileName) noexcept;

// The states, null before LoadScriptFunctions and after closeScriptStates.
lua_State* SeriesState();
lua_State* GroupState();

// The message (UTF-8) of the latest failed RunScript since the outermost run
// began; empty when that run has had no failure. For the debugger and tests.
std::string lastScriptError();

}  // namespace nelvo
