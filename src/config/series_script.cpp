#include "config/series_script.h"

namespace nelvo {

void LoadScriptFunctions() {
    // Filled in with its feature: creates SeriesState and GroupState and registers the script functions.
}

void runSeriesScript() {
    // Filled in with its feature: runs "Setting\init.lua" in SeriesState.
}

void closeScriptStates() {
    // Filled in with its feature: closes SeriesState and GroupState at process end.
}

}  // namespace nelvo
