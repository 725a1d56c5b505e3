/*
 * Adds each open request to the call history and reports success.
 */
#include "platform/sim/sim_shell.h"

namespace nelvo {

bool SimShell::open(const std::filesystem::path& file) {
    calls_.record("open " + file.string());
    return true;
}

}  // namespace nelvo
