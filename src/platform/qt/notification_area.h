#pragma once
// The desktop's notification area, where the tray icon lives.

namespace nelvo {

// The D-Bus name of the StatusNotifierItem hosts' watcher.
inline constexpr char kStatusNotifierWatcher[] = "org.kde.StatusNotifierWatcher";

// Whether a StatusNotifierWatcher is on the session bus now.
bool statusNotifierWatcherPresent();

// Waits until a notification area is there, asking once a second for at most
// `seconds` seconds; true when one is, false at the end of the wait or as soon
// as the session asks the program to end. At login the session may start
// Nelvo before its panel, so a start from the autostart entry waits for it.
// On Wayland it asks the session bus itself: Qt keeps its first answer.
bool waitForNotificationArea(int seconds);

}  // namespace nelvo
