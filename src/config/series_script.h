#pragma once
// The series script host: two Lua states and the functions they call.
#include <cstdint>

namespace nelvo {

// Creates SeriesState and GroupState and registers the script functions.
void LoadScriptFunctions();
// Runs "Setting\init.lua" in SeriesState.
void runSeriesScript();
// Closes SeriesState and GroupState at process end.
void closeScriptStates();

}  // namespace nelvo
