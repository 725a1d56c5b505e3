#include "ui/window_keyboard.h"

#include <algorithm>
#include <array>

#include "platform/ports/key_messages.h"
#include "ui/control_input.h"
#include "ui/slider_thumb.h"
#include "ui/window_mouse.h"
#include "ui/window_visibility.h"

namespace nelvo {

namespace {

// Tab's groups, in reading order; inside a group the controls go by their
// place on the window (top to bottom, then left to right), which the
// layouts may change.
constexpr std::array kFocusGroups = {
    ControlKind::ModeButton, ControlKind::Slider, ControlKind::CheckBox,
    ControlKind::SystemButton, ControlKind::WindowButton,
};

int groupOf(ControlKind kind) {
    const auto it = std::find(kFocusGroups.begin(), kFocusGroups.end(), kind);
    return static_cast<int>(it - kFocusGroups.begin());
}

bool readingOrder(const ControlState& a, const ControlState& b) {
    const int ga = groupOf(a.kind), gb = groupOf(b.kind);
    if (ga != gb) return ga < gb;
    if (a.rect.y != b.rect.y) return a.rect.y < b.rect.y;
    if (a.rect.x != b.rect.x) return a.rect.x < b.rect.x;
    return a.id < b.id;
}

// The control after (or before) `from` in Tab's order, wrapping around; the
// first (or last) without one. `from` itself may no longer take the focus:
// the search goes on from its place.
std::optional<int> nextFocus(const WindowSnapshot& controls, std::optional<int> from, bool backwards) {
    std::vector<const ControlState*> order;
    for (const ControlState& c : controls.controls())
        if (takesFocus(c)) order.push_back(&c);
    if (order.empty()) return std::nullopt;
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return readingOrder(*a, *b); });
    const ControlState* at = from ? controls.find(*from) : nullptr;
    if (!at) return backwards ? order.back()->id : order.front()->id;
    if (!backwards) {
        for (const ControlState* c : order)
            if (c->id != at->id && readingOrder(*at, *c)) return c->id;
        return order.front()->id;
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->id != at->id && readingOrder(**it, *at)) return (*it)->id;
    return order.back()->id;
}

// Where a slider key moves slider `c`; nullopt for a key that does not.
std::optional<int> sliderTarget(const ControlState& c, uintptr_t key) {
    switch (key) {
    case VK_LEFT:
    case VK_DOWN: return c.pos - 1;
    case VK_RIGHT:
    case VK_UP: return c.pos + 1;
    case VK_NEXT: return c.pos - sliderPageSize(c);
    case VK_PRIOR: return c.pos + sliderPageSize(c);
    case VK_HOME: return c.rangeMin;
    case VK_END: return c.rangeMax;
    default: return std::nullopt;
    }
}

}  // namespace

bool takesFocus(const ControlState& c) {
    if (!c.windowVisible || !c.windowEnabled || !c.shown) return false;
    return groupOf(c.kind) < static_cast<int>(kFocusGroups.size());
}

std::vector<int> focusOrder(const WindowSnapshot& controls) {
    std::vector<int> order;
    std::optional<int> at;
    while (true) {
        at = nextFocus(controls, at, false);
        if (!at || (!order.empty() && *at == order.front())) break;
        order.push_back(*at);
    }
    return order;
}

std::optional<int> focusedControl() {
    const int id = windowModel().read(&ControlTable::focused);
    return id ? std::optional<int>(id) : std::nullopt;
}

bool setFocusedControl(std::optional<int> control) {
    bool changed = false;
    const bool taken = windowModel().update([&](ControlTable& t) {
        if (control) {
            const ControlState* c = t.find(*control);
            if (!c || !takesFocus(*c)) return false;
        }
        const int id = control.value_or(0);
        changed = t.focused() != id;
        t.setFocused(id);
        return true;
    });
    if (changed) windowModel().invalidate();
    return taken;
}

void windowKeyDown(uintptr_t key, bool shift) {
    if (pressedControl()) return;
    if (key == VK_ESCAPE) {
        hideMainWindow();
        return;
    }
    if (key == VK_TAB) {
        const WindowSnapshot controls = windowModel().snapshot();
        setFocusedControl(nextFocus(controls, focusedControl(), shift));
        return;
    }
    const std::optional<int> focus = focusedControl();
    if (!focus) return;
    const ControlState c = windowModel().control(*focus);
    if (!takesFocus(c)) return;
    if (c.kind == ControlKind::Slider) {
        if (const std::optional<int> pos = sliderTarget(c, key)) stepSlider(c.id, std::clamp(*pos, c.rangeMin, c.rangeMax));
        return;
    }
    // Return presses a button as Space does; it is never a default button
    // that closes the window.
    if (key == VK_SPACE || key == VK_RETURN) clickControl(c.id);
}

}  // namespace nelvo
