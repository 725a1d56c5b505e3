/*
 * Works out which pixels of the window's picture a change of state touches, and has only those
 * painted. paintExtent gives the area a control's drawing may reach; repaint compares each control
 * with its last painted state and gathers the old and new extents of the changed ones into a
 * region for paintMainWindowPart. The members of WindowDamage describe one painted picture and
 * must stay in step with it, and extents_ follows the index order of the snapshot's controls.
 * paintWhole sets them all, so it has to run before a partial repaint can.
 */
#include "ui/window_damage.h"

#include <algorithm>

#include "ui/check_box_drawing.h"
#include "ui/control_ids.h"
#include "ui/focus_ring_drawing.h"
#include "ui/label_drawing.h"
#include "ui/label_lines.h"
#include "ui/slider_thumb.h"
#include "ui/window_fonts.h"

namespace nelvo {

namespace {

bool empty(const ControlRect& r) { return r.width <= 0 || r.height <= 0; }

ControlRect united(const ControlRect& a, const ControlRect& b) {
    // An empty rectangle is left out rather than joined, as its position, such as 0, 0 for {},
    // would stretch the result to the window's corner. Otherwise the result encloses both: 20x20
    // at 10, 10 and 10x10 at 40, 20 give 40x20 at 10, 10.
    if (empty(a)) return b;
    if (empty(b)) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

ControlRect grown(const ControlRect& r, int by) {
    // Empty stays empty; growing {} by 8 would make a 16x16 rectangle out of nothing.
    if (empty(r)) return r;
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Where blendImage puts `picture` drawn at (x, y).
ControlRect pictureAt(const ImageRecord& picture, int x, int y) {
    if (picture.pixels.empty()) return {};
    return {x + picture.offsetX, y + picture.offsetY, picture.width, picture.height};
}

// A text's cell, with room for its ink.
ControlRect textAt(int x, int y, const TextSize& size) { return grown({x, y, size.width, size.height}, kTextInkMargin); }

// An image button's pictures, and its caption centred over the rest picture.
ControlRect buttonExtent(const ControlState& c, std::initializer_list<const ImageRecord*> faces,
                         const ImageRecord& rest, int faceHeightLoss, Canvas& canvas) {
    ControlRect extent;
    for (const ImageRecord* face : faces) extent = united(extent, pictureAt(*face, c.rect.x, c.rect.y));
    if (c.text.empty()) return extent;
    const FontSpec previous = canvas.selectFont(dialogFont());
    const TextSize text = canvas.measureText(c.text);
    canvas.selectFont(previous);
    const int x = c.rect.x + (rest.width - text.width) / 2;
    // faceHeightLoss is 1 for the system buttons, whose caption is centred on the picture less its
    // lower edge: height 31 and text height 14 put the text (31 - 1 - 14) / 2 = 8 pixels down.
    const int y = c.rect.y + (rest.height - faceHeightLoss - text.height) / 2;
    return united(extent, textAt(x, y, text));
}

ControlRect labelExtent(const ControlState& c, Canvas& canvas) {
    if (c.text.empty()) return {};
    const FontSpec previous = canvas.selectFont(labelFont());
    // The height is measured once, on the whole caption, and serves for each line; only the width
    // is taken line by line.
    const int lineHeight = canvas.measureText(c.text).height;
    ControlRect extent;
    int y = c.rect.y;
    for (std::u16string_view line : splitLabelLines(c.text)) {
        extent = united(extent, textAt(c.rect.x, y, {canvas.measureText(line).width, lineHeight}));
        y += lineHeight + kLabelLineGap;
    }
    canvas.selectFont(previous);
    return extent;
}

ControlRect versionExtent(const ControlState& c, Canvas& canvas) {
    if (c.text.empty()) return {};
    const FontSpec previous = canvas.selectFont(versionFont());
    const TextSize text = canvas.measureText(c.text);
    canvas.selectFont(previous);
    // The text ends at the control's right edge: x 200, width 80 and a text 50 wide start it at
    // 230.
    return textAt(c.rect.x + c.rect.width - text.width, c.rect.y, text);
}

ControlRect checkBoxExtent(const ControlState& c, const WindowPictures& pictures, Canvas& canvas) {
    const CheckBoxPictures& p = pictures.checkBox;
    const bool placeholder = c.id == kAcDcSwitchCheckBox;
    ControlRect extent;
    for (const ImageRecord* face : {&p.unchecked, &p.checked, &p.disabled})
        extent = united(extent, pictureAt(*face, c.rect.x, c.rect.y));
    if (!c.text.empty()) {
        // The text begins beside the picture the state shows; pictures of
        // different widths move it, so the widest and narrowest both count.
        ControlRect ink = checkBoxInkRect(c, p, canvas, placeholder);
        const int widest = std::max({p.unchecked.width, p.checked.width, p.disabled.width});
        const int narrowest = std::min({p.unchecked.width, p.checked.width, p.disabled.width});
        // With widths 13, 15 and 15 the text may shift by 2 either way, so ink from 100 to 160
        // becomes 98 to 162.
        ink.x -= widest - narrowest;
        ink.width += 2 * (widest - narrowest);
        extent = united(extent, grown(ink, kTextInkMargin));
        if (placeholder) {
            // The mode picture stands on a text line, kModeIconRise above it,
            // where the placeholder begins.
            if (const ImageStaticPictures* icon = pictures.imageStatic(kModeIconImage)) {
                // The placeholder's place within the text is not worked out here. Adding the ink's
                // size to the picture's covers the picture wherever on the text it begins.
                const ImageRecord& picture = icon->images[0];
                extent = united(extent, {ink.x + picture.offsetX, ink.y - kModeIconRise + picture.offsetY,
                                         ink.width + picture.width, ink.height + picture.height});
            }
        }
    }
    return extent;
}

ControlRect sliderExtent(const ControlState& c, const WindowPictures& pictures) {
    // Only the thumb's present position is covered, so a moved thumb is erased by way of the old
    // extent that repaint adds.
    return united(sliderTrackRect(c.rect), sliderThumbRect(c, pictures.slider));
}

ControlRect imageStaticExtent(const ControlState& c, const WindowPictures& pictures) {
    const ImageStaticPictures* p = pictures.imageStatic(c.id);
    if (!p) return {};
    ControlRect extent;
    // All the images count, so a change of frame stays inside the extent.
    for (const ImageRecord& picture : p->images) extent = united(extent, pictureAt(picture, c.rect.x, c.rect.y));
    return extent;
}

// The ring's own pixels.
std::optional<ControlRect> ringExtent(const WindowSnapshot& controls, const WindowPictures& pictures,
                                      Canvas& canvas) {
    const std::optional<ControlRect> ring = focusRingRect(controls, pictures, canvas);
    if (!ring) return std::nullopt;
    return grown(*ring, kFocusRingGap + kFocusRingWidth);
}

bool touch(const ControlRect& a, const ControlRect& b) {
    // The comparisons include equality, so rectangles that only share an edge count: one from 0 to
    // 10 touches one from 10 to 20.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Adds `r`, cut to the window, to the region; rectangles that overlap or
// touch become one, so no pixel is painted twice.
void addDamage(std::vector<ControlRect>& region, ControlRect r, const ImageRecord& window) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, window.width);
    const int bottom = std::min(r.y + r.height, window.height);
    // Empty rectangles and those wholly outside the window end here, so callers can pass the
    // extent of a hidden control unchecked.
    if (left >= right || top >= bottom) return;
    r = {left, top, right - left, bottom - top};
    // A union can reach rectangles that r alone did not, so the search starts over after each
    // merge. With 0 to 10 and 20 to 30 in the region, adding 10 to 20 joins the first to make 0 to
    // 20, then the second to make 0 to 30. Each merge takes one entry out, so the loop ends; the
    // break is needed because erase invalidates the iterator.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = region.begin(); it != region.end(); ++it) {
            if (!touch(*it, r)) continue;
            r = united(*it, r);
            region.erase(it);
            merged = true;
            break;
        }
    }
    region.push_back(r);
}

}  // namespace

ControlRect paintExtent(const ControlState& c, const WindowPictures& pictures, Canvas& canvas) {
    switch (c.kind) {
        case ControlKind::ModeButton:
        case ControlKind::WindowButton: {
            const GraphButtonPictures* p = pictures.graphButton(c.id);
            if (!p || !c.windowVisible) return {};
            return buttonExtent(c, {&p->normal, &p->active, &p->select}, p->normal, 0, canvas);
        }
        case ControlKind::SystemButton: {
            if (!c.windowVisible) return {};
            const SystemButtonPictures& p = pictures.systemButton;
            // A pressed caption moves by a pixel, well within the text's margin.
            return buttonExtent(c, {&p.enable, &p.doing, &p.disable}, p.enable, 1, canvas);
        }
        case ControlKind::Label:
            if (!c.shown) return {};
            return c.id == kVersionLabel ? versionExtent(c, canvas) : labelExtent(c, canvas);
        case ControlKind::ImageStatic:
            // The mode picture is drawn with box 1060's text, not at its own place.
            if (!c.shown || c.id == kModeIconImage) return {};
            return imageStaticExtent(c, pictures);
        case ControlKind::Slider:
            if (!c.shown) return {};
            return sliderExtent(c, pictures);
        case ControlKind::CheckBox:
            if (!c.windowVisible) return {};
            return checkBoxExtent(c, pictures, canvas);
        // These two have no extent, so a change in them adds no area of their own to the region.
        case ControlKind::ProgressBar:
        case ControlKind::ModeList: break;
    }
    return {};
}

std::vector<ControlRect> paintExtents(const WindowSnapshot& controls, const WindowPictures& pictures,
                                      Canvas& canvas) {
    std::vector<ControlRect> extents;
    extents.reserve(controls.controls().size());
    for (const ControlState& c : controls.controls()) extents.push_back(paintExtent(c, pictures, canvas));
    return extents;
}

bool drawsDifferently(const ControlState& a, const ControlState& b) {
    if (a.id == kModeIconImage) return a.shown != b.shown;
    // A field that alters the drawing has to be compared here; if it is left out, its change alone
    // repaints nothing and the old picture stays.
    return a.kind != b.kind || a.rect != b.rect || a.windowVisible != b.windowVisible ||
           a.windowEnabled != b.windowEnabled || a.shown != b.shown || a.text != b.text ||
           a.rangeMin != b.rangeMin || a.rangeMax != b.rangeMax || a.pos != b.pos || a.checked != b.checked ||
           a.inUse != b.inUse || a.pressed != b.pressed || a.mouseOver != b.mouseOver || a.focused != b.focused;
}

void WindowDamage::forget() {
    // Without a painted state, repaint falls through to paintWhole, which fills the other members
    // again.
    painted_.reset();
    extents_.clear();
    ring_.reset();
}

WindowRepaint WindowDamage::paintWhole(const WindowSnapshot& controls, const WindowPictures& pictures,
                                       const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                                       ImageRecord& backBuffer) {
    WindowRepaint result;
    result.outcome = paintMainWindow(controls, pictures, power, batteryFrame, canvas, backBuffer);
    result.region.push_back({0, 0, backBuffer.width, backBuffer.height});
    result.whole = true;
    painted_ = controls;
    extents_ = paintExtents(controls, pictures, canvas);
    // Taken from the paint's outcome, because batteryFrame has already moved on to the next frame.
    look_ = result.outcome.powerSource;
    noBattery_ = power.noBattery;
    ring_ = ringExtent(controls, pictures, canvas);
    return result;
}

WindowRepaint WindowDamage::repaint(const WindowSnapshot& controls, const WindowPictures& pictures,
                                    const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                                    ImageRecord& backBuffer, bool whole) {
    // A different number of controls would also put extents_ out of step with the new indexes.
    if (whole || !painted_ || painted_->controls().size() != controls.controls().size() ||
        power.noBattery != noBattery_)
        return paintWhole(controls, pictures, power, batteryFrame, canvas, backBuffer);

    WindowRepaint result;
    const std::vector<ControlState>& now = controls.controls();
    bool focusMoved = false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        ControlState* before = painted_->find(now[i].id);
        // Earlier rounds may already have changed painted_ and extents_; paintWhole replaces both,
        // and the region gathered so far is dropped.
        if (!before) return paintWhole(controls, pictures, power, batteryFrame, canvas, backBuffer);
        if (!drawsDifferently(*before, now[i])) continue;
        // Also set when the focused control itself changes, since its ring may change with it.
        focusMoved = focusMoved || before->focused || now[i].focused;
        // The box is found as a pointer into the vector now refers to, so its distance from
        // now.data() is its index in extents_.
        if (now[i].id == kModeIconImage) {
            // Shown or hidden, it is drawn (or not) with box 1060's text.
            if (const ControlState* box = controls.find(kAcDcSwitchCheckBox))
                addDamage(result.region, extents_[static_cast<std::size_t>(box - now.data())], backBuffer);
        }
        const ControlRect extent = paintExtent(now[i], pictures, canvas);
        // Both areas are needed: when a text shrinks from 40 to 30 pixels, the old extent clears
        // the 10 left over, and when it grows, the new one makes room for it.
        addDamage(result.region, extents_[i], backBuffer);
        addDamage(result.region, extent, backBuffer);
        // Stored before the painting below, which is given extents_ and needs the new places.
        extents_[i] = extent;
        *before = now[i];
    }
    // Computed before any painting, while batteryFrame is still the frame to be shown.
    const PowerSourceLook look = powerSourceLook(power, batteryFrame);
    // The charging frame is no part of the icon's control state, so the loop above cannot notice
    // it; the look is compared on its own.
    if (look != look_) {
        if (const ControlState* icon = controls.find(kPowerSourceIcon))
            addDamage(result.region, extents_[static_cast<std::size_t>(icon - now.data())], backBuffer);
    }
    if (focusMoved) {
        const std::optional<ControlRect> ring = ringExtent(controls, pictures, canvas);
        // The ring lies around its control, so its old and new pixels are added separately from
        // the controls' extents.
        if (ring != ring_) {
            if (ring_) addDamage(result.region, *ring_, backBuffer);
            if (ring) addDamage(result.region, *ring, backBuffer);
            ring_ = ring;
        }
    }

    if (result.region.empty()) {
        // Nothing to draw; the animation still moves on, one frame a paint.
        result.outcome.powerSource = look;
        // The second remainder brings a negative frame into range as well: with 4 frames, 3 goes
        // to 0, and -3 goes to -2 and then to 2.
        batteryFrame = (((batteryFrame + 1) % kBatteryFrames) + kBatteryFrames) % kBatteryFrames;
        return result;
    }
    result.outcome = paintMainWindowPart(controls, pictures, power, batteryFrame, canvas, backBuffer, result.region,
                                         extents_);
    // painted_, extents_ and ring_ were brought up to date while the region was gathered; only the
    // look is left to record.
    look_ = result.outcome.powerSource;
    return result;
}

}  // namespace nelvo
