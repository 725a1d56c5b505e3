#pragma once
// The window's run-time state: the controls' model, the pictures, the
// off-screen picture and its paint counters, the mouse, the tooltips handed
// to the port, the about box, the brightness mirror's hold-off and the
// handlers of control clicks and slider movements. The program object owns
// one and attaches it; a freshly built UiState is the start-up state.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/handler_registry.h"
#include "platform/ports/tooltips.h"
#include "ui/image_record.h"
#include "ui/main_window_paint.h"
#include "ui/window_damage.h"
#include "ui/window_model.h"
#include "ui/window_mouse.h"
#include "ui/window_pictures.h"

namespace nelvo {

// The main window's off-screen picture (main_window_surface). Window thread only.
struct WindowSurfaceState {
    ImageRecord backBuffer;
    int batteryFrame = 0;
    bool painted = false;
    int paints = 0;
    PowerSourceLook lastLook;
    // What the last paint drew, so the next draws only what changed.
    WindowDamage damage;
};

// The mouse over the window (window_mouse). Window thread only.
struct WindowMouseState {
    bool inWindow = false;         // a leave report has been asked for
    std::optional<int> hot;        // the image button the pointer is over
    std::optional<int> pressed;    // the control the left button holds
    bool draggingThumb = false;    // the press took the slider's thumb
    int grabOffset = 0;            // pointer x less the thumb's left, while dragging
    MousePoint last;
};

// The handler of every slider movement (control_handlers).
struct SliderMovedHook {
    std::mutex mutex;
    IntHandler handler;
};

struct UiState {
    WindowModel windowModel;
    WindowPictures pictures;
    WindowSurfaceState surface;
    WindowMouseState mouse;
    // The tools' rectangles the tooltip port holds, so a paint that moves
    // nothing calls nothing. Window thread only.
    std::map<int, ToolRect> tooltipRects;
    // Set while the about box runs; window thread only.
    bool aboutBoxOpen = false;
    // Status passes left before a brightness change is mirrored again;
    // started on the window's thread, counted down on the monitor thread.
    std::atomic<int32_t> brightnessHoldOff{0};
    HandlerRegistry controlHandlers;
    SliderMovedHook sliderMoved;
    // The controls' names for screen readers, looked up in the language file
    // on the first publication; window thread only.
    std::optional<std::map<int, std::u16string>> accessibleNames;
};

// The window's state in the running program. Only ui/ uses it; other folders
// call the window's verbs (windowModel(), holdOffBrightnessMirror, ...).
UiState& uiState();

// Makes `state` the one uiState() returns (nullptr: none). Called by the
// program object when it is built and destroyed, while no monitor thread runs.
void attachUiState(UiState* state);

}  // namespace nelvo
