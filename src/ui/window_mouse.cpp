/*
 * Turns pointer input into changes of the shared control table and into requests to the window
 * host. handleWindowMouseMessage decodes a message, a routine for it updates the hover and press
 * state kept in uiState().mouse, and the MouseRequests it returns are then carried out on the
 * host. A press records the held control, later moves act on that control even when the pointer is
 * elsewhere, and the release clears it and may click it. Slider moves are notified after the
 * table's lock is released, so the handler can use the model.
 */
#include "ui/window_mouse.h"

#include "platform/ports/mouse_messages.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/control_handlers.h"
#include "ui/control_input.h"
#include "ui/slider_thumb.h"
#include "ui/window_model.h"
#include "ui/ui_state.h"
#include "ui/window_pictures.h"

namespace nelvo {

namespace {

using MouseState = WindowMouseState;

MouseState& state() { return uiState().mouse; }

bool takesMouse(const ControlState& c) {
    if (!c.windowVisible || !c.windowEnabled) return false;
    switch (c.kind) {
    case ControlKind::ModeButton:
    case ControlKind::WindowButton:
    case ControlKind::SystemButton:
    case ControlKind::CheckBox:
    case ControlKind::Slider:
    case ControlKind::ImageStatic:
        return true;
    default:
        return false;
    }
}

bool contains(const ControlRect& r, int x, int y) {
    // The right and bottom edges are outside: x 10 with width 20 covers 10 to 29. A control of
    // size 0 x 0 is never hit.
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

bool isImageButton(ControlKind kind) { return kind == ControlKind::ModeButton || kind == ControlKind::WindowButton; }

// The pointer leaves the lit button: it goes back to its rest picture.
void leaveHot() {
    MouseState& s = state();
    if (!s.hot) return;
    const int id = *s.hot;
    s.hot.reset();
    windowModel().update([id](ControlTable& t) {
        // Both flags must go: enterImageButton does nothing while tracking is set, so a button
        // left with it would not light again.
        if (ControlState* c = t.find(id)) c->mouseOver = c->tracking = false;
    });
    windowModel().invalidate();
}

// The first move over an image button lights it.
void enterImageButton(int id) {
    MouseState& s = state();
    s.hot = id;
    bool changed = false;
    windowModel().update([&](ControlTable& t) {
        ControlState* c = t.find(id);
        // The control may be gone, or already tracked; either way nothing changes and no repaint
        // is asked for.
        if (!c || c->tracking) return;
        c->tracking = true;
        if (!c->mouseOver) c->mouseOver = changed = true;
    });
    if (changed) windowModel().invalidate();
}

void setPressedLook(int id, bool pressed) {
    bool changed = false;
    windowModel().update([&](ControlTable& t) {
        ControlState* c = t.find(id);
        if (!c || c->pressed == pressed) return;
        c->pressed = pressed;
        changed = true;
    });
    // Buttons and check boxes repaint their window when their pressed state turns.
    if (changed) windowModel().invalidate();
}

// Sets the slider's position as its thumb or track moved it; the movement
// rules run for every change, as a trackbar notifies each one.
void moveSlider(int id, int pos) {
    bool changed = false;
    windowModel().update([&](ControlTable& t) {
        const int before = t.sliderPos(id);
        t.setSliderPos(id, pos);
        // Compares the position read back from the table, not `pos`, so a request that leaves the
        // slider where it was gives no notice.
        changed = t.sliderPos(id) != before;
    });
    // Called outside update(): the model's mutex is not recursive, and a handler that used the
    // model under the lock would deadlock.
    if (changed) notifySliderMoved(id);
}

}  // namespace

std::optional<int> controlAt(int x, int y) {
    return windowModel().read([&](const ControlTable& t) -> std::optional<int> {
        // Where rectangles overlap, the first match in the table's order wins.
        for (const ControlState& c : t.controls()) {
            if (takesMouse(c) && contains(c.rect, x, y)) return c.id;
        }
        return std::nullopt;
    });
}

MouseRequests mouseMove(int x, int y, bool leftHeld) {
    MouseState& s = state();
    MouseRequests requests;
    s.last = {x, y};
    // Leave tracking is asked for once per visit; mouseLeave clears inWindow, so the next entry
    // asks again.
    if (!s.inWindow) {
        s.inWindow = true;
        requests.trackLeave = true;
    }

    const std::optional<int> over = controlAt(x, y);
    const ControlState overState = over ? windowModel().control(*over) : ControlState{};
    const bool overImageButton = over && isImageButton(overState.kind);
    // Straight from button 1000 to 1001, this line puts 1000 out and empties s.hot, and the next
    // line can then light 1001. Over anything but an image button the comparison is with nullopt,
    // so the lit button goes out too.
    if (s.hot && s.hot != (overImageButton ? over : std::nullopt)) leaveHot();
    if (overImageButton && !s.hot) enterImageButton(*over);

    // Without the left button a move changes hover only; s.pressed stays set until mouseRelease.
    if (!s.pressed || !leftHeld) return requests;
    const ControlState held = windowModel().control(*s.pressed);
    if (held.kind == ControlKind::Slider) {
        if (s.draggingThumb)
            moveSlider(held.id, sliderPosForThumbLeft(held, windowPictures().slider, x - s.grabOffset));
    } else if (isButtonKind(held.kind) || held.kind == ControlKind::CheckBox) {
        // A held button looks pressed only while the pointer is over it.
        setPressedLook(held.id, contains(held.rect, x, y));
    }
    return requests;
}

void mouseLeave() {
    MouseState& s = state();
    s.inWindow = false;
    leaveHot();
}

MouseRequests mousePress(int x, int y) {
    MouseState& s = state();
    MouseRequests requests;
    s.last = {x, y};
    const std::optional<int> target = controlAt(x, y);
    if (!target) {
        // The background: the window is dragged by it.
        requests.releaseCapture = true;
        // s.pressed is not set here, since the release that ends a window drag never reaches
        // mouseRelease.
        requests.windowDrag = true;
        return requests;
    }
    s.pressed = target;
    s.draggingThumb = false;
    requests.capture = true;
    const ControlState c = windowModel().control(*target);
    if (c.kind == ControlKind::Slider) {
        const ControlRect thumb = sliderThumbRect(c, windowPictures().slider);
        if (contains(thumb, x, y)) {
            s.draggingThumb = true;
            // Keeps the grabbed spot under the pointer: with the thumb's left at 100 and a press
            // at 104 the offset is 4, and a move to 130 asks for a left edge of 126.
            s.grabOffset = x - thumb.x;
        } else {
            // A press beside the thumb moves it a page toward the pointer.
            const int page = sliderPageSize(c);
            // May go past the range near its ends; `pos` is handed to setSliderPos as computed,
            // and moveSlider looks at what the table then holds.
            moveSlider(c.id, x < thumb.x ? c.pos - page : c.pos + page);
        }
    } else if (isButtonKind(c.kind) || c.kind == ControlKind::CheckBox) {
        setPressedLook(c.id, true);
    }
    return requests;
}

MouseRequests mouseRelease(int x, int y) {
    MouseState& s = state();
    MouseRequests requests;
    s.last = {x, y};
    if (!s.pressed) return requests;
    const int id = *s.pressed;
    // The hold ends before the handlers below run, so pressedControl() is already empty for them
    // and keys are accepted again.
    s.pressed.reset();
    s.draggingThumb = false;
    requests.releaseCapture = true;
    const ControlState c = windowModel().control(id);
    if (c.kind == ControlKind::Slider) {
        // The end of a drag or a page is one more movement notice.
        notifySliderMoved(id);
    } else if (isButtonKind(c.kind) || c.kind == ControlKind::CheckBox) {
        setPressedLook(id, false);
        // A release away from the control only takes back the pressed look, which lets the user
        // cancel a click by sliding off.
        if (contains(c.rect, x, y)) clickControl(id);
    }
    return requests;
}

// A step that changes the position is notified twice, one that does not is notified once, as with
// a page press and its release.
void stepSlider(int id, int pos) {
    moveSlider(id, pos);
    notifySliderMoved(id);
}

std::optional<int> pressedControl() { return state().pressed; }

MousePoint lastMousePoint() { return state().last; }

bool handleWindowMouseMessage(const WindowMessage& msg) {
    MouseRequests requests;
    const int x = mouseX(msg.lParam);
    const int y = mouseY(msg.lParam);
    switch (msg.message) {
    case WM_MOUSEMOVE: requests = mouseMove(x, y, (msg.wParam & MK_LBUTTON) != 0); break;
    case WM_LBUTTONDOWN: requests = mousePress(x, y); break;
    case WM_LBUTTONUP: requests = mouseRelease(x, y); break;
    case WM_MOUSELEAVE: mouseLeave(); return true;
    default: return false;
    }
    WindowHost* window = platform().window;
    if (requests.trackLeave) window->trackMouseLeave();
    // The capture is let go before the window drag starts, as a press on the background asks for
    // both.
    if (requests.releaseCapture) window->releaseCapture();
    if (requests.capture) window->setCapture();
    if (requests.windowDrag) window->startWindowDrag();
    return true;
}

}  // namespace nelvo
