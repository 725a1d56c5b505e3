/*
 * Turns a snapshot of the window's controls into the list a screen reader gets, and carries out
 * the reader's requests. publishAccessibleControls joins the snapshot with the cached names and
 * hands the list to the port. Requests come back by control number, and press and setValue look
 * the control up in the live model, so one based on an outdated list is judged by the control's
 * present state.
 */
#include "ui/window_accessibility.h"

#include <algorithm>

#include "config/define_table.h"
#include "config/language_texts.h"
#include "config/settings_store.h"
#include "platform/ports/accessibility.h"
#include "platform/ports/platform.h"
#include "ui/check_box_drawing.h"
#include "ui/control_input.h"
#include "ui/never_drawn.h"
#include "ui/ui_state.h"
#include "ui/window_keyboard.h"
#include "ui/window_mouse.h"

namespace nelvo {

namespace {

std::optional<AccessibleRole> roleOf(const ControlState& c) {
    switch (c.kind) {
    case ControlKind::ModeButton:
    case ControlKind::WindowButton:
    case ControlKind::SystemButton: return AccessibleRole::PushButton;
    case ControlKind::CheckBox: return AccessibleRole::CheckBox;
    case ControlKind::Slider: return AccessibleRole::Slider;
    case ControlKind::Label: return AccessibleRole::Label;
    case ControlKind::ImageStatic: return AccessibleRole::Image;
    // A kind without a role, such as the progress bar, is left out of the list by add in
    // accessibleControls.
    default: return std::nullopt;
    }
}

// Whether the window draws the control: a shown control window, or a label
// or picture the paint draws although its window is hidden.
bool visibleToReader(const ControlState& c) {
    if (isNeverDrawn(c.id) || !c.shown) return false;
    switch (c.kind) {
    case ControlKind::Label: return !c.text.empty();
    case ControlKind::ImageStatic: return true;
    default: return c.windowVisible;
    }
}

// A caption as it reads: the language file's "\n" line breaks become
// spaces, the mode picture's placeholder goes, blanks are folded.
std::u16string readable(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (text.substr(i, kModeIconPlaceholder.size()) == kModeIconPlaceholder) {
            // One less than the placeholder's length, since the loop's own ++i steps over its last
            // character.
            i += kModeIconPlaceholder.size() - 1;
            ch = u' ';
        } else if (ch == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            ++i;
            ch = u' ';
        } else if (ch == u'\n' || ch == u'\r' || ch == u'\t') {
            ch = u' ';
        }
        // A blank is dropped at the start and after another blank, so a line break between two
        // spaces yields one blank, not three.
        if (ch == u' ' && (out.empty() || out.back() == u' ')) continue;
        out += ch;
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

bool press(int control) {
    const ControlState c = windowModel().control(control);
    if (!takesFocus(c) || c.kind == ControlKind::Slider) return false;
    // The batch lives until the function returns, so it spans the whole click.
    SettingsBatch batch;
    return !clickControl(control);
}

bool setValue(int control, int value) {
    const ControlState c = windowModel().control(control);
    if (!takesFocus(c) || c.kind != ControlKind::Slider) return false;
    SettingsBatch batch;
    // A value outside the range goes to the nearer end: in a range of 0 to 100, 130 becomes 100.
    // std::clamp needs rangeMin to be no greater than rangeMax.
    stepSlider(control, std::clamp(value, c.rangeMin, c.rangeMax));
    return true;
}

}  // namespace

std::vector<AccessibleControl> accessibleControls(const WindowSnapshot& controls,
                                                  const std::map<int, std::u16string>& names) {
    std::vector<AccessibleControl> out;
    auto add = [&](const ControlState& c) {
        const std::optional<AccessibleRole> role = roleOf(c);
        if (!role) return;
        AccessibleControl a;
        a.id = c.id;
        a.role = *role;
        const auto named = names.find(c.id);
        // An empty looked-up name counts as none, so the control's own text stands in for it.
        a.name = named != names.end() && !named->second.empty() ? named->second : readable(c.text);
        // The port takes edges, not a size: x 10 with width 30 gives a right edge of 40.
        a.rect = {c.rect.x, c.rect.y, c.rect.x + c.rect.width, c.rect.y + c.rect.height};
        a.enabled = c.windowEnabled;
        a.focusable = takesFocus(c);
        a.focused = c.focused && a.focusable;
        a.checked = c.kind == ControlKind::CheckBox && c.checked;
        if (c.kind == ControlKind::Slider) {
            a.minimum = c.rangeMin;
            a.maximum = c.rangeMax;
            a.value = c.pos;
        }
        out.push_back(std::move(a));
    };
    // The result of find is used unchecked, so focusOrder may name only controls of this same
    // snapshot.
    for (int id : focusOrder(controls)) add(*controls.find(id));
    // Then what cannot take the focus, top to bottom and left to right.
    std::vector<const ControlState*> rest;
    for (const ControlState& c : controls.controls()) {
        // Focusable controls were added above; skipping them here keeps them from being listed
        // twice.
        if (!visibleToReader(c) || takesFocus(c)) continue;
        rest.push_back(&c);
    }
    std::stable_sort(rest.begin(), rest.end(), [](auto* a, auto* b) {
        return a->rect.y != b->rect.y ? a->rect.y < b->rect.y : a->rect.x < b->rect.x;
    });
    for (const ControlState* c : rest) add(*c);
    return out;
}

const std::map<int, std::u16string>& accessibleNames() {
    auto& names = uiState().accessibleNames;
    if (names) return *names;
    // The map exists from here on, even if no name is found, so later calls return it without
    // another lookup. The names stay in the language of this first call until accessibleNames in
    // the state is reset.
    names.emplace();
    // Buttons, sliders and pictures are named by the language file; labels
    // and check boxes by their own text, which is the language file's too.
    const WindowSnapshot controls = windowModel().snapshot();
    for (const ControlState& c : controls.controls()) {
        if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox || c.kind == ControlKind::SystemButton)
            continue;
        if (const std::u16string* key = defineTable().find(c.id)) (*names)[c.id] = readable(GetLanguageText(*key));
    }
    return *names;
}

void publishAccessibleControls(const WindowSnapshot& controls) {
    platform().accessibility->publish(accessibleControls(controls, accessibleNames()));
}

void installAccessibleRequests() {
    platform().accessibility->setRequests({
        .press = press,
        .setValue = setValue,
        .focus = [](int control) { return setFocusedControl(control); },
    });
}

}  // namespace nelvo
