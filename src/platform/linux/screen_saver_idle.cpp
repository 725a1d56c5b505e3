#include "platform/linux/screen_saver_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace nelvo {

namespace {

using Steady = std::chrono::steady_clock;

// Input closer than this to our reset cannot be told from it (the server
// keeps its time in milliseconds, updated as it handles requests).
constexpr int64_t kToleranceMs = 20;

std::mutex gMutex;
bool gReset = false;
Steady::time_point gNotedAt;  // when the server reported gIdleAfter
uint32_t gIdleBefore = 0;
uint32_t gIdleAfter = 0;

}  // namespace

std::optional<uint32_t> serverIdleMs(_XDisplay* display) {
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<uint32_t> idle;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) idle = static_cast<uint32_t>(info->idle);
    XFree(info);
    return idle;
}

void noteScreenSaverReset(uint32_t idleMsBefore, uint32_t idleMsAfter) {
    std::lock_guard lock(gMutex);
    gReset = true;
    gNotedAt = Steady::now();
    gIdleBefore = idleMsBefore;
    gIdleAfter = idleMsAfter;
}

uint32_t idleWithoutOwnResets(uint32_t reportedMs) {
    std::lock_guard lock(gMutex);
    if (!gReset) return reportedMs;
    const int64_t sinceNoted = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - gNotedAt).count();
    // The server's idle time began after our reset: real input came since.
    if (static_cast<int64_t>(reportedMs) + kToleranceMs < int64_t{gIdleAfter} + sinceNoted) return reportedMs;
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{gIdleBefore} + reportedMs, UINT32_MAX));
}

}  // namespace nelvo
