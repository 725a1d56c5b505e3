/*
 * Adds two states to an X11 window's _NET_WM_STATE property so the window manager leaves it out of
 * the taskbar and pager. The property is read, extended and written back as a whole, so states
 * already there survive.
 */
#include "platform/qt/x11_window_hints.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <vector>

// After Qt's headers: Xlib's macros (None, Bool, ...) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace nelvo {

void askNoTaskbarEntry(QWidget* widget) {
    if (!widget || !qGuiApp) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return;
    Display* display = x11->display();
    // winId() creates the native window if the widget has none yet, so there is a window to set
    // the property on.
    const ::Window window = static_cast<::Window>(widget->winId());
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);

    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            // Xlib hands out format 32 items as C longs, the size of Atom, even where a long has
            // 64 bits.
            const auto* existing = reinterpret_cast<const Atom*>(data);
            atoms.assign(existing, existing + count);
        }
        XFree(data);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom atom = XInternAtom(display, name, False);
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
    }
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    // Without the flush the change could wait in Xlib's output buffer.
    XFlush(display);
}

}  // namespace nelvo
