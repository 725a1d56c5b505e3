#pragma once
// The control channel's mouse and keyboard on the main window: "ui hover",
// "ui leave", "ui press", "ui release", "ui drag" and "ui key". They drive
// the same routines as the window's own mouse messages, at a point inside
// the named control.

namespace nelvo {

class CommandRegistry;
struct Platform;

void addUiMouseCommands(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
