#pragma once
// The main window's controls as one shared model. Both threads use it: the
// window's thread (input, paint, mode changes) and the monitor thread (status
// texts, the brightness mirror, dynamic switching). One mutex guards it all;
// every accessor takes it, and a repaint is a message posted to the window's
// thread, so no caller ever waits for the window's thread.
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/control_table.h"

namespace nelvo {

// A copy of every control's state, for painting and for reports.
using WindowSnapshot = ControlTable;

class WindowModel {
public:
    WindowSnapshot snapshot() const;
    bool has(int id) const;
    // A copy of one control; id 0 for a number the dialog does not have.
    ControlState control(int id) const;

    // Several changes that must not interleave with another thread's, under
    // one lock. `fn` gets the ControlTable and must not call the model again.
    template <class Fn>
    decltype(auto) update(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return fn(table_);
    }
    template <class Fn>
    decltype(auto) read(Fn&& fn) const {
        std::lock_guard lock(mutex_);
        return fn(static_cast<const ControlTable&>(table_));
    }

    // One of the ControlTable's operations under the lock, e.g.
    // model.read(&ControlTable::checked, id) or
    // model.update(&ControlTable::setText, id, text). The arguments are
    // evaluated before the lock is taken.
    template <class R, class... Params, class... Args>
    R read(R (ControlTable::*operation)(Params...) const, Args&&... args) const {
        std::lock_guard lock(mutex_);
        return (table_.*operation)(std::forward<Args>(args)...);
    }
    template <class R, class... Params, class... Args>
    R update(R (ControlTable::*operation)(Params...), Args&&... args) {
        std::lock_guard lock(mutex_);
        return (table_.*operation)(std::forward<Args>(args)...);
    }

    // Asks for a repaint of what changed: posts one WM_PAINT to the window's
    // thread unless one is already pending. The paint compares the controls
    // with the ones it drew last and draws only the changed ones (a text, a
    // state, a position, a visibility). Any thread; never waits.
    void invalidate();
    // The same for a change the controls do not show, which asks for the
    // whole window to be drawn again (a language, a layout, the window shown).
    void invalidateAll();

    struct Repaint {
        WindowSnapshot controls;
        bool whole = false;  // invalidateAll() was called since the last repaint
    };
    // Called by the window's thread when it handles WM_PAINT: clears the
    // pending flags (a change after this posts a new repaint) and returns the
    // state to draw.
    Repaint beginRepaint();
    bool repaintPending() const;

private:
    mutable std::mutex mutex_;
    ControlTable table_;
    bool repaintPending_ = false;
    bool wholeRepaint_ = false;
};

// The one model of the main window.
WindowModel& windowModel();

}  // namespace nelvo
