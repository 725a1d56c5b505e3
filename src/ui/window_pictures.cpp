/*
 * Loads the main window's pictures from fixed tables of file names and makes an enlarged twin of
 * each for the screen's scale. loadWindowPictures has to run first, because scaleWindowPictures
 * takes its sizes from the loaded pictures and skips empty ones. Both walk the tables through
 * forEachPictureFile, so a picture and its twin come from matching names; the background goes
 * separately because a plain one may stand in for it. fitButtonsToPictures passes the unscaled
 * picture sizes to the window model.
 */
#include "ui/window_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/write_log.h"
#include "ui/control_ids.h"
#include "ui/image/resample.h"
#include "ui/image/stretch_copy.h"
#include "ui/image_loading.h"
#include "ui/ui_state.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

// One image button's control number and its three files. A file named in several rows is loaded
// once per row, since each control holds its own records.
struct GraphButtonFiles {
    int control;
    const char16_t* normal;
    const char16_t* active;
    const char16_t* select;
};

constexpr GraphButtonFiles kGraphButtonFiles[] = {
    {1000, u"image\\Power.png", u"image\\Power-USE.png", u"image\\SELECT.png"},
    {1001, u"image\\Normal.png", u"image\\Normal-USE.png", u"image\\SELECT.png"},
    {1002, u"image\\HighP.png", u"image\\HighP-USE.png", u"image\\SELECT.png"},
    {1003, u"image\\DVD.png", u"image\\DVD-USE.png", u"image\\SELECT.png"},
    {1004, u"image\\CH.png", u"image\\CH-USE.png", u"image\\SELECT.png"},
    {kManualButton, u"image\\help0.png", u"image\\help1.png", u"image\\help1.png"},
    {kCloseButton, u"image\\close0.png", u"image\\close.png", u"image\\close.png"},
};

struct ImageStaticFiles {
    int control;
    // The index is the picture slot, so the order of names in a row matters. Slots a row leaves
    // out are null.
    std::array<const char16_t*, kImageStaticSlots> files;
};

const ImageStaticFiles kImageStaticFiles[] = {
    {kPowerSourceIcon,
     {u"img\\ACmode.bmp", u"img\\pure_DC.bmp", u"img\\Charging.bmp", u"img\\NonBattery.bmp", u"img\\Red1.bmp",
      u"img\\Red2.bmp", u"img\\Red3.bmp", u"img\\Yellow1.bmp", u"img\\Yellow2.bmp", u"img\\Yellow3.bmp",
      u"img\\pure_DC2.bmp", u"img\\pure_DC1.bmp", u"img\\pure_DC0.bmp"}},
    {kModeIconImage, {u"img\\Power-USE_small.bmp"}},
    {1049, {u"img\\Charging.bmp", u"img\\ACmode.bmp"}},
    {1053, {u"img\\HighP-USE_small.bmp"}},
    {1054, {u"img\\Bright.bmp"}},
    {1055, {u"img\\CPU.bmp"}},
    {1056, {u"img\\Display.bmp"}},
    {1057, {u"img\\Disk.bmp"}},
    {1058, {u"img\\Sleep.bmp"}},
    {1059, {u"img\\Hibernate.bmp"}},
};

constexpr char16_t kBackgroundFile[] = u"image\\background.png";

// The dialog's own grey, opaque, at the size of the shipped background.
void makePlainBackground(ImageRecord& background) {
    if (!createImage32(kPlainBackgroundWidth, kPlainBackgroundHeight, background)) return;
    // Four bytes a pixel: three equal colour bytes, so their order makes no difference, then an
    // alpha of 0xFF for opaque.
    for (std::size_t i = 0; i < background.pixels.size(); i += 4) {
        background.pixels[i] = 0xF0;
        background.pixels[i + 1] = 0xF0;
        background.pixels[i + 2] = 0xF0;
        background.pixels[i + 3] = 0xFF;
    }
}

// Every picture but the background with the file it is loaded from.
void forEachPictureFile(WindowPictures& p, const std::function<void(const char16_t*, ImageRecord&)>& visit) {
    for (const GraphButtonFiles& f : kGraphButtonFiles) {
        // operator[] creates the entry on the first walk and finds the same one on later walks, so
        // scaling reaches the records that loading filled.
        GraphButtonPictures& b = p.graphButtons[f.control];
        visit(f.normal, b.normal);
        visit(f.active, b.active);
        visit(f.select, b.select);
    }
    visit(u"img\\button_enable.bmp", p.systemButton.enable);
    visit(u"img\\button_doing.bmp", p.systemButton.doing);
    visit(u"img\\button_disable.bmp", p.systemButton.disable);
    visit(u"img\\check_uncheck.bmp", p.checkBox.unchecked);
    visit(u"img\\check_checked.bmp", p.checkBox.checked);
    visit(u"img\\check_disable.bmp", p.checkBox.disabled);
    visit(u"img\\SLIDER_background.bmp", p.slider.background);
    visit(u"img\\SLIDER_cursor1.bmp", p.slider.thumb);
    visit(u"img\\SLIDER_cursor2.bmp", p.slider.disabledThumb);
    for (const ImageStaticFiles& f : kImageStaticFiles) {
        ImageStaticPictures& s = p.imageStatics[f.control];
        // Null slots are skipped and their records stay empty: control 1049 fills slots 0 and 1
        // and leaves 2 to 12.
        for (int i = 0; i < kImageStaticSlots; ++i)
            if (f.files[i]) visit(f.files[i], s.images[i]);
    }
}

// "img\\CPU.bmp" -> "img\\CPU@2x.bmp".
std::u16string twinFile(std::u16string_view file) {
    const std::size_t dot = file.rfind(u'.');
    std::u16string twin(file.substr(0, dot));
    twin += u"@2x";
    if (dot != std::u16string_view::npos) twin += file.substr(dot);
    return twin;
}

// `picture` enlarged to `width` x `height` by repeating whole pixels.
bool enlargeByPixels(const ImageRecord& picture, int32_t width, int32_t height, ImageRecord& out) {
    // The copy keeps a 24-bit picture at 24 bits; other depths get a 32-bit one.
    if (!(picture.bitsPerPixel == 24 ? createImage24(width, height, out) : createImage32(width, height, out)))
        return false;
    stretchCopy(out, {0, 0, width, height}, picture);
    return true;
}

// The twin of `picture` at `scale`, from the twice-as-large `file` when there is one.
void makeTwin(const char16_t* file, ImageRecord& picture, double scale, PictureBudget& budget) {
    // The old twin goes first, so an early return below cannot leave one made for another scale.
    picture.atScale.reset();
    // The exact comparison with 1.0 works because windowScaleFor clamps smaller ratios to exactly
    // that value.
    if (picture.pixels.empty() || scale == 1.0) return;
    // Each side is rounded on its own, halves upward: 781 x 484 at 1.5 is 1171.5 x 726 and becomes
    // 1172 x 726.
    const int32_t width = static_cast<int32_t>(std::lround(picture.width * scale));
    const int32_t height = static_cast<int32_t>(std::lround(picture.height * scale));
    auto twin = std::make_unique<ImageRecord>();
    ImageRecord doubled;
    std::u16string why;
    bool made = false;
    if (file) {
        const std::u16string name = twinFile(file);
        if (!loadImageFile(name, doubled, &budget, &why)) {
            // A failed load is not fatal: `made` stays false and the enlargement below takes over,
            // as it does for a wrong size or a failed resample.
            WriteLog(u"Picture %s: %s; %s is drawn enlarged pixel by pixel", name, why, file);
        } else if (doubled.width != 2 * picture.width || doubled.height != 2 * picture.height) {
            WriteLog(u"Picture %s: %sx%s is not twice %s (%sx%s); it is drawn enlarged pixel by pixel", name,
                     doubled.width, doubled.height, file, picture.width, picture.height);
        } else if (width == doubled.width && height == doubled.height) {
            *twin = std::move(doubled);
            made = true;
        } else {
            made = resampleByArea(doubled, width, height, *twin);
            // The resampled pixels are a new buffer that loadImageFile was not given the budget
            // for, so they are counted here.
            if (made) budget.take(twin->pixels.size());
        }
    }
    if (!made) {
        // If this fails too, the picture is left with no twin, as atScale was reset at the start.
        if (!enlargeByPixels(picture, width, height, *twin)) return;
        budget.take(twin->pixels.size());
    }
    twin->scale = scale;
    // Offsets grow with the picture, so the twin sits at the same place in the scaled window.
    twin->offsetX = static_cast<int32_t>(std::lround(picture.offsetX * scale));
    twin->offsetY = static_cast<int32_t>(std::lround(picture.offsetY * scale));
    // Handed over last, so atScale is either empty or a finished twin.
    picture.atScale = std::move(twin);
}

}  // namespace

// A button whose files failed to load still has an entry, so the result is not null but its
// pictures are empty; callers have to handle both cases.
const GraphButtonPictures* WindowPictures::graphButton(int id) const {
    auto it = graphButtons.find(id);
    return it == graphButtons.end() ? nullptr : &it->second;
}

const ImageStaticPictures* WindowPictures::imageStatic(int id) const {
    auto it = imageStatics.find(id);
    return it == imageStatics.end() ? nullptr : &it->second;
}

void loadWindowPictures(WindowPictures& p) {
    // The background first: without it the window has no size.
    PictureBudget budget;
    std::u16string why;
    p.plainBackground = !loadImageFile(kBackgroundFile, p.background, &budget, &why);
    if (p.plainBackground) {
        // Without it the window would be 0 x 0 and never painted.
        WriteLog(u"Picture %s: %s; using a plain background of %sx%s", kBackgroundFile, why, kPlainBackgroundWidth,
                 kPlainBackgroundHeight);
        makePlainBackground(p.background);
    }
    // The result is ignored on purpose: one picture that fails stays empty and the rest still
    // load. They share what the background left of the budget.
    forEachPictureFile(p, [&budget](const char16_t* file, ImageRecord& record) { loadImageFile(file, record, &budget); });
    p.scale = 1.0;
}

// For example 0.75 gives 1, 2.5 stays 2.5 and 6 gives 4. NaN and infinity both give 1, since the
// finite test comes before the clamp.
double windowScaleFor(double ratio) { return std::isfinite(ratio) ? std::clamp(ratio, 1.0, 4.0) : 1.0; }

void scaleWindowPictures(WindowPictures& p, double scale) {
    scale = windowScaleFor(scale);
    // A fresh budget for the twins; what the unscaled pictures took from theirs does not count
    // here.
    PictureBudget budget;
    // The plain background is one colour: enlarged, it is exact.
    makeTwin(p.plainBackground ? nullptr : kBackgroundFile, p.background, scale, budget);
    forEachPictureFile(p, [&](const char16_t* file, ImageRecord& record) { makeTwin(file, record, scale, budget); });
    p.scale = scale;
}

WindowPictures& windowPictures() { return uiState().pictures; }

void fitButtonsToPictures(const WindowPictures& pictures) {
    // The whole pass holds the model's lock, so other threads never see half of the buttons
    // resized. Inside it only `t` may be used: a call to windowModel() that locks would deadlock.
    windowModel().update([&](ControlTable& t) {
        for (const ControlState& c : t.controls()) {
            const ImageRecord* sizer = nullptr;
            if (c.kind == ControlKind::SystemButton) sizer = &pictures.systemButton.enable;
            else if (const GraphButtonPictures* b = pictures.graphButton(c.id)) sizer = &b->normal;
            else continue;
            // The sizes are those of the unscaled pictures, whatever p.scale is. A missing picture
            // gives 0 x 0, which the mouse cannot hit.
            t.resizeControl(c.id, sizer->width, sizer->height);
        }
    });
}

}  // namespace nelvo
