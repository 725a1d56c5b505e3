#pragma once
// "ui screenshot FILE": the main window's last painted picture as a PNG file.

namespace nelvo {

class CommandRegistry;
struct Platform;

void addUiScreenshotCommand(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
