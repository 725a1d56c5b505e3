#pragma once
// Whether the video engine checks on every full pass outside Dynamic
// Switching. The VID feature arms it (its box, its tray entry, its stored
// choice) and the engine follows the stored mode's "VIDchk"; the periodic
// tick reads it on the monitor thread.

namespace nelvo {

void armVidEngine(bool on);
bool vidEngineArmed();

}  // namespace nelvo
