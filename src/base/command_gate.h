#pragma once
// Whether the program still takes commands. Once it begins to end, the menu
// commands, control clicks, slider moves and window messages still queued
// for it are dropped: what they would do must not reach the hardware, the
// plug-in or the settings after the devices have been put back.

namespace nelvo {

// False from the moment the shutdown begins.
bool takingCommands();
// Called first thing by the shutdown; for good in a run.
void stopTakingCommands();
// A new run of the program (and each test) starts open.
void startTakingCommands();

}  // namespace nelvo
