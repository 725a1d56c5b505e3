// The series script host: any Setting/init.lua (and the group scripts it
// names) runs to an end within its limits (instructions, memory, time) and
// leaves the program's record sound.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "base/global_state.h"
#include "config/series_script.h"

namespace {
bool prepared = false;

void prepare() {
    char folder[] = "/tmp/nelvo-fuzz-script-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0 || ::mkdir("Setting", 0700) != 0) std::abort();
    // A group script the scripts can load by name.
    std::ofstream("Setting/g.lua") << "Audio(1) LAN01Visible(3) for i = 1, 100 do end";
    // Each run may take this long before it is ended; libFuzzer's -timeout
    // is well above it, so a run that escapes the limit is reported as a hang.
    // The budgets are small so an endless loop costs a few milliseconds, not
    // the program's full budget: the same limit paths run, many times more often.
    nelvo::setScriptTimeLimitForTesting(std::chrono::milliseconds(100));
    nelvo::setScriptInstructionBudgetForTesting(200'000);
    prepared = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!prepared) prepare();
    std::ofstream("Setting/init.lua", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Fresh states each run, as each start of the program has: no input
    // changes how the next one runs.
    nelvo::LoadScriptFunctions();
    nelvo::runSeriesScript();
    return 0;
}
