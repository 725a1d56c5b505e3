/*
 * Keeps the main window's control table behind one mutex and turns changes into posted repaints. A
 * caller changes the table, then invalidate() sets a flag and posts WM_PAINT; beginRepaint()
 * clears the flag and copies the table for the paint.
 */
#include "ui/window_model.h"

#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "platform/ports/window_messages.h"
#include "ui/ui_state.h"

namespace nelvo {

WindowModel& windowModel() { return uiState().windowModel; }

WindowSnapshot WindowModel::snapshot() const {
    std::lock_guard lock(mutex_);
    return table_;
}

bool WindowModel::has(int id) const {
    std::lock_guard lock(mutex_);
    return table_.find(id) != nullptr;
}

ControlState WindowModel::control(int id) const {
    std::lock_guard lock(mutex_);
    const ControlState* c = table_.find(id);
    return c ? *c : ControlState{};
}

void WindowModel::invalidate() {
    WindowHost* window = platform().window;
    // Without a window no paint message would ever come to clear the flag.
    if (!window->exists()) return;
    {
        // The flag is tested and set under one lock, so of two threads asking at once just one
        // posts.
        std::lock_guard lock(mutex_);
        if (repaintPending_) return;
        repaintPending_ = true;
    }
    window->postMessage({WM_PAINT, 0, 0});
}

void WindowModel::invalidateAll() {
    if (!platform().window->exists()) return;
    {
        std::lock_guard lock(mutex_);
        wholeRepaint_ = true;
    }
    invalidate();
}

WindowModel::Repaint WindowModel::beginRepaint() {
    std::lock_guard lock(mutex_);
    repaintPending_ = false;
    // Copied under the same lock that clears the flags: a later change finds repaintPending_ false
    // and posts again.
    Repaint repaint{table_, wholeRepaint_};
    wholeRepaint_ = false;
    return repaint;
}

bool WindowModel::repaintPending() const {
    std::lock_guard lock(mutex_);
    return repaintPending_;
}

}  // namespace nelvo
