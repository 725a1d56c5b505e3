#pragma once
// One lock over every mode change and Dynamic Switching evaluation. The
// monitor thread evaluates and, after a resume, restores the stored mode while
// the window's thread may select one; the lock keeps their slider and label
// changes, the hibernate lookup, the counters and the plug-in calls from
// interleaving. Recursive: selectMode runs showModeInPanel, which runs
// evaluateDynamicMode. Nothing done under it waits for another thread.
#include <mutex>

namespace nelvo {

std::recursive_mutex& modeChangeMutex();

}  // namespace nelvo
