#pragma once
// The control channel's power events: each posts WM_POWERBROADCAST with its
// event code to the main window, as the system would.
//
//   suspend               code 4, PBT_APMSUSPEND
//   resume                code 7, PBT_APMRESUMESUSPEND
//   standby-resume        code 8, PBT_APMRESUMESTANDBY
//   power-status-change   code 10, PBT_APMPOWERSTATUSCHANGE

namespace nelvo {

class CommandRegistry;
struct Platform;

// `platform` is read when a command runs (its window may be set later).
void addPowerEventCommands(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
