#pragma once
// The main window's controls as one shared model. Both threads use it: the
// window's thread (input, paint, mode changes) and the monitor thread (status
// texts, the brightness mirror, dynamic switching). One mutex guards it all;
// every accessor takes it, and a repaint is a message posted to the window's
// thread, so no caller ever waits for the window's thread.
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/control_table.h"

namespace nelvo {

// A copy of every control's state, for painting and for reports.
using WindowSnapshot = ControlTable;

class WindowModel {
public:
    // Back to the resource's state; drops a pending repaint (tests).
    void reset();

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

    // The ControlTable's operations, each under the lock.
    int sliderPos(int id) const;
    int sliderMin(int id) const;
    int sliderMax(int id) const;
    void setSliderPos(int id, int pos);
    void setSliderRange(int id, int min, int max);
    std::u16string text(int id) const;
    void setText(int id, std::u16string text);
    bool shown(int id) const;
    void setShown(int id, bool shown);
    bool windowVisible(int id) const;
    void showWindow(int id, bool visible);
    bool windowEnabled(int id) const;
    void enableWindow(int id, bool enabled);
    bool checked(int id) const;
    void setChecked(int id, bool checked);
    bool inUse(int id) const;
    void setInUse(int id, bool inUse);
    bool pressed(int id) const;
    void setPressed(int id, bool pressed);
    ControlRect rect(int id) const;
    void moveControl(int id, int x, int y);
    void resizeControl(int id, int width, int height);
    int addListItem(int id, std::u16string item);
    void clearList(int id);
    std::vector<std::u16string> listItems(int id) const;
    int listSelection(int id) const;
    bool setListSelection(int id, int index);

    // Asks for a repaint of the whole window: posts one WM_PAINT to the
    // window's thread unless one is already pending. Any thread; never waits.
    void invalidate();
    // Called by the window's thread when it handles WM_PAINT: clears the
    // pending flag (a change after this posts a new repaint) and returns the
    // state to draw.
    WindowSnapshot beginRepaint();
    bool repaintPending() const;

private:
    mutable std::mutex mutex_;
    ControlTable table_;
    bool repaintPending_ = false;
};

// The one model of the main window.
WindowModel& windowModel();

}  // namespace nelvo
