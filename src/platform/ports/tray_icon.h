#pragma once
// The program's icon in the desktop's notification area.
#include <cstdint>
#include <string>
#include <string_view>

namespace nelvo {

// Clicks on the icon reach the main window as `callbackMessage` (posted
// through the window host), wParam the icon number and lParam the mouse
// message: WM_LBUTTONDOWN then WM_LBUTTONUP for a left click, WM_RBUTTONDOWN
// then WM_RBUTTONUP for a right click (mouse_messages.h). Used on the window's
// thread.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // False only for the stand-in (null_ports.h): the program then adds no
    // icon at all (unlike a desktop whose notification area comes later).
    virtual bool exists() const { return true; }
    // Whether the desktop has a notification area at all right now.
    virtual bool available() = 0;
    // What the user can do when there is none, one sentence for the log and
    // standard error; empty when nothing specific can be said.
    virtual std::string missingAreaRemedy() const { return {}; }
    // Shows icon `iconNumber` with `tooltip` (lines separated by '\n'). The
    // icon is shown as soon as a notification area exists, also when the
    // desktop's tray host starts or restarts later. Returns available().
    virtual bool add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) = 0;
    // Replaces the tooltip of the added icon; nothing without one.
    virtual void modifyTooltip(std::u16string_view tooltip) = 0;
    virtual void remove() = 0;
};

}  // namespace nelvo
