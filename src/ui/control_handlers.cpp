/*
 * Passes clicks and slider movements on to the handlers that features have registered in
 * uiState(). While takingCommands() is false, both notify functions return false and run nothing.
 */
#include "ui/control_handlers.h"

#include <mutex>

#include "base/command_gate.h"
#include "base/handler_registry.h"
#include "ui/ui_state.h"

namespace nelvo {

namespace {

HandlerRegistry& controlHandlers() { return uiState().controlHandlers; }

using SliderHook = SliderMovedHook;

SliderHook& sliderHook() { return uiState().sliderMoved; }

}  // namespace

void setControlHandler(int control, ControlHandler handler) { controlHandlers().set(control, std::move(handler)); }

bool notifyControlHandler(int control) { return takingCommands() && controlHandlers().run(control); }

void setSliderMovedHandler(ControlHandler handler) {
    SliderHook& hook = sliderHook();
    std::lock_guard lock(hook.mutex);
    hook.handler = std::move(handler);
}

bool notifySliderMoved(int control) {
    if (!takingCommands()) return false;
    ControlHandler handler;
    {
        SliderHook& hook = sliderHook();
        std::lock_guard lock(hook.mutex);
        // Copied under the lock and run after it is released, so the handler may itself call
        // setSliderMovedHandler without deadlocking on the mutex.
        handler = hook.handler;
    }
    if (!handler) return false;
    handler(control);
    return true;
}

}  // namespace nelvo
