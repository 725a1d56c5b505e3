#pragma once
// The X session's idle time from the screen-saver extension, and the
// screen-saver resets this program makes to keep the display on
// (X11DisplayPower::keepDisplayOn). The X server counts a reset as input:
// the idle time it reports starts again from 0. Left so, keeping the display
// on under load would look like the user coming back, and would switch a
// panel that the idle cut-off switched off on again. The idle time read back
// (XssInputIdle) is corrected for our own resets here.
#include <cstdint>
#include <optional>

struct _XDisplay;

namespace nelvo {

// The milliseconds without input as the server reports them; nullopt without
// the extension or an answer.
std::optional<uint32_t> serverIdleMs(_XDisplay* display);

// Records a reset: the idle time was `idleMsBefore` before it (already
// corrected for the resets before it), and the server reports `idleMsAfter`
// now, after it.
void noteScreenSaverReset(uint32_t idleMsBefore, uint32_t idleMsAfter);

// The idle time without our own resets, from `reportedMs` as the server
// reports it now: while no input came after our last reset, the idle time
// before it plus the time since; after real input, the server's figure.
uint32_t idleWithoutOwnResets(uint32_t reportedMs);

}  // namespace nelvo
