#pragma once
// Hints for the X11 window manager that Qt has no call for.
class QWidget;

namespace nelvo {

// Asks the window manager to give `widget`'s window no taskbar or pager entry
// (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), keeping the states already
// asked for. Call it while the window is hidden: a manager reads the state
// when the window is mapped, and forgets it when the window is withdrawn.
// Does nothing off X11 (Wayland, the offscreen platform).
void askNoTaskbarEntry(QWidget* widget);

}  // namespace nelvo
