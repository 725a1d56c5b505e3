#pragma once
// The control channel's commands on the main window: "ui state", "ui click
// CONTROL", "ui slide CONTROL POSITION", the mouse and keyboard commands
// (ui_mouse_commands.h) and "ui screenshot FILE".

namespace nelvo {

class CommandRegistry;
struct Platform;

// Each command runs on the window's thread (platform.window->invokeAndWait),
// after the messages already queued there, as the user's input would.
void addUiCommands(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
