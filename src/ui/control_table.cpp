/*
 * Keeps the state of the main window's controls in one vector, filled once from the dialog table
 * and not resized or reordered by anything here. Calls that name a control look it up with find's
 * binary search, and findKind and findButton add a check of the kind, so a slider call on a label
 * changes nothing. The setters only edit the stored record: they neither repaint nor run a
 * handler.
 */
#include "ui/control_table.h"

#include <algorithm>
#include <utility>

namespace nelvo {

ControlTable::ControlTable() {
    // The dialog table is sorted by number, which a static_assert beside it checks. Appending in
    // that order is what lets find search by halves.
    for (const DialogControl& c : dialogControls()) {
        ControlState s;
        s.id = c.id;
        s.kind = c.kind;
        // Layout units become pixels here, once. Label 1006 at (7, 90) lands at (12, 169): 12.25
        // and 168.75, rounded.
        s.rect = dialogUnitsToPixels(c.dialogUnits);
        // Only the window's visibility comes from the resource. The separate shown flag keeps its
        // default of true, so a label with a hidden window still starts out as one to paint.
        s.windowVisible = c.windowVisible;
        s.text = std::u16string(c.resourceText);
        controls_.push_back(std::move(s));
    }
}

const ControlState* ControlTable::find(int id) const {
    // Finds the first control whose number is not below id. For 1045, which the dialog lacks, that
    // is 1046, so the number is compared again before the entry is returned; past 1061 it is the
    // end, which must not be dereferenced.
    auto it = std::lower_bound(controls_.begin(), controls_.end(), id,
                               [](const ControlState& c, int n) { return c.id < n; });
    return it != controls_.end() && it->id == id ? &*it : nullptr;
}

ControlState* ControlTable::find(int id) {
    // as_const picks the const overload; without it this function would call itself forever.
    // Casting const away is sound because this object is not const here.
    return const_cast<ControlState*>(std::as_const(*this).find(id));
}

const ControlState* ControlTable::findKind(int id, ControlKind kind) const {
    const ControlState* c = find(id);
    return c && c->kind == kind ? c : nullptr;
}

ControlState* ControlTable::findKind(int id, ControlKind kind) {
    return const_cast<ControlState*>(std::as_const(*this).findKind(id, kind));
}

const ControlState* ControlTable::findButton(int id) const {
    const ControlState* c = find(id);
    return c && isButtonKind(c->kind) ? c : nullptr;
}

ControlState* ControlTable::findButton(int id) {
    return const_cast<ControlState*>(std::as_const(*this).findButton(id));
}

int ControlTable::sliderPos(int id) const {
    const ControlState* c = findKind(id, ControlKind::Slider);
    return c ? c->pos : 0;
}

int ControlTable::sliderMin(int id) const {
    const ControlState* c = findKind(id, ControlKind::Slider);
    return c ? c->rangeMin : 0;
}

int ControlTable::sliderMax(int id) const {
    const ControlState* c = findKind(id, ControlKind::Slider);
    return c ? c->rangeMax : 0;
}

namespace {
// The trackbar's own order: raise to the minimum, then lower to the maximum.
int clampToRange(int pos, int min, int max) {
    // The order matters when the minimum is above the maximum: with 10 to 5, position 7 is raised
    // to 10, then lowered to 5. std::clamp is undefined for such a range.
    if (pos < min) pos = min;
    if (pos > max) pos = max;
    return pos;
}
}  // namespace

void ControlTable::setSliderPos(int id, int pos) {
    if (ControlState* c = findKind(id, ControlKind::Slider)) c->pos = clampToRange(pos, c->rangeMin, c->rangeMax);
}

void ControlTable::setSliderRange(int id, int min, int max) {
    if (ControlState* c = findKind(id, ControlKind::Slider)) {
        c->rangeMin = min;
        c->rangeMax = max;
        // Position 80 becomes 10 when the range shrinks to 0..10, and widening the range later
        // does not bring 80 back. Set the range before the position.
        c->pos = clampToRange(c->pos, min, max);
    }
}

std::u16string ControlTable::text(int id) const {
    const ControlState* c = find(id);
    return c ? c->text : std::u16string();
}

void ControlTable::setText(int id, std::u16string text) {
    if (ControlState* c = find(id)) c->text = std::move(text);
}

bool ControlTable::shown(int id) const {
    const ControlState* c = find(id);
    return c && c->shown;
}

void ControlTable::setShown(int id, bool shown) {
    if (ControlState* c = find(id)) c->shown = shown;
}

bool ControlTable::windowVisible(int id) const {
    const ControlState* c = find(id);
    return c && c->windowVisible;
}

void ControlTable::showWindow(int id, bool visible) {
    if (ControlState* c = find(id)) c->windowVisible = visible;
}

bool ControlTable::windowEnabled(int id) const {
    const ControlState* c = find(id);
    return c && c->windowEnabled;
}

void ControlTable::enableWindow(int id, bool enabled) {
    if (ControlState* c = find(id)) c->windowEnabled = enabled;
}

bool ControlTable::checked(int id) const {
    const ControlState* c = findKind(id, ControlKind::CheckBox);
    return c && c->checked;
}

void ControlTable::setChecked(int id, bool checked) {
    if (ControlState* c = findKind(id, ControlKind::CheckBox)) c->checked = checked;
}

bool ControlTable::inUse(int id) const {
    const ControlState* c = findButton(id);
    return c && c->inUse;
}

void ControlTable::setInUse(int id, bool inUse) {
    if (ControlState* c = findButton(id)) c->inUse = inUse;
}

bool ControlTable::pressed(int id) const {
    const ControlState* c = findButton(id);
    return c && c->pressed;
}

void ControlTable::setPressed(int id, bool pressed) {
    if (ControlState* c = findButton(id)) c->pressed = pressed;
}

ControlRect ControlTable::rect(int id) const {
    const ControlState* c = find(id);
    return c ? c->rect : ControlRect{};
}

void ControlTable::moveControl(int id, int x, int y) {
    if (ControlState* c = find(id)) {
        c->rect.x = x;
        c->rect.y = y;
    }
}

void ControlTable::resizeControl(int id, int width, int height) {
    if (ControlState* c = find(id)) {
        // A negative size is stored as 0, so a rectangle set here never has its right edge left of
        // its left one.
        c->rect.width = std::max(width, 0);
        c->rect.height = std::max(height, 0);
    }
}

int ControlTable::addListItem(int id, std::u16string item) {
    ControlState* c = findKind(id, ControlKind::ModeList);
    if (!c) return -1;
    c->items.push_back(std::move(item));
    // The index of the item just added. The selection stays where it was, even when this is the
    // first item.
    return static_cast<int>(c->items.size()) - 1;
}

void ControlTable::clearList(int id) {
    if (ControlState* c = findKind(id, ControlKind::ModeList)) {
        c->items.clear();
        // The old index would otherwise point into a list that is now empty.
        c->selection = -1;
    }
}

std::vector<std::u16string> ControlTable::listItems(int id) const {
    const ControlState* c = findKind(id, ControlKind::ModeList);
    return c ? c->items : std::vector<std::u16string>();
}

int ControlTable::listSelection(int id) const {
    const ControlState* c = findKind(id, ControlKind::ModeList);
    return c ? c->selection : -1;
}

bool ControlTable::setListSelection(int id, int index) {
    ControlState* c = findKind(id, ControlKind::ModeList);
    if (!c) return false;
    if (index < 0 || index >= static_cast<int>(c->items.size())) {
        // A bad index also drops the selection held before, so false does not mean that nothing
        // changed. Passing -1 clears the selection this way.
        c->selection = -1;
        return false;
    }
    c->selection = index;
    return true;
}

bool ControlTable::hasTool(int id) const {
    const ControlState* c = find(id);
    return c && c->hasTool;
}

std::u16string ControlTable::toolText(int id) const {
    const ControlState* c = find(id);
    return c && c->hasTool ? c->toolText : std::u16string();
}

void ControlTable::addTool(int id, std::u16string text) {
    if (ControlState* c = find(id)) {
        c->hasTool = true;
        c->toolText = std::move(text);
    }
}

bool ControlTable::setToolText(int id, std::u16string text) {
    ControlState* c = find(id);
    // Unlike addTool, this never creates a tool; the text is dropped when the control has none.
    if (!c || !c->hasTool) return false;
    c->toolText = std::move(text);
    return true;
}

int ControlTable::focused() const {
    for (const ControlState& c : controls_)
        if (c.focused) return c.id;
    return 0;
}

void ControlTable::setFocused(int id) {
    // One pass sets the new holder and clears the others, which keeps the focus on at most one
    // control. An id of 0 matches no control, so it clears them all.
    for (ControlState& c : controls_) c.focused = c.id == id;
}

}  // namespace nelvo
