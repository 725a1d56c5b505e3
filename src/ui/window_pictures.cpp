#include "ui/window_pictures.h"

#include <string>

#include "base/write_log.h"
#include "ui/control_ids.h"
#include "ui/image_loading.h"
#include "ui/ui_state.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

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
    for (std::size_t i = 0; i < background.pixels.size(); i += 4) {
        background.pixels[i] = 0xF0;
        background.pixels[i + 1] = 0xF0;
        background.pixels[i + 2] = 0xF0;
        background.pixels[i + 3] = 0xFF;
    }
}

}  // namespace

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
    auto load = [&budget](const char16_t* file, ImageRecord& record) {
        if (file) loadImageFile(file, record, &budget);
    };
    std::u16string why;
    if (!loadImageFile(kBackgroundFile, p.background, &budget, &why)) {
        // Without it the window would be 0 x 0 and never painted.
        WriteLog(u"Picture %s: %s; using a plain background of %sx%s", kBackgroundFile, why, kPlainBackgroundWidth,
                 kPlainBackgroundHeight);
        makePlainBackground(p.background);
    }
    for (const GraphButtonFiles& f : kGraphButtonFiles) {
        GraphButtonPictures& b = p.graphButtons[f.control];
        load(f.normal, b.normal);
        load(f.active, b.active);
        load(f.select, b.select);
    }
    load(u"img\\button_enable.bmp", p.systemButton.enable);
    load(u"img\\button_doing.bmp", p.systemButton.doing);
    load(u"img\\button_disable.bmp", p.systemButton.disable);
    load(u"img\\check_uncheck.bmp", p.checkBox.unchecked);
    load(u"img\\check_checked.bmp", p.checkBox.checked);
    load(u"img\\check_disable.bmp", p.checkBox.disabled);
    load(u"img\\SLIDER_background.bmp", p.slider.background);
    load(u"img\\SLIDER_cursor1.bmp", p.slider.thumb);
    load(u"img\\SLIDER_cursor2.bmp", p.slider.disabledThumb);
    for (const ImageStaticFiles& f : kImageStaticFiles) {
        ImageStaticPictures& s = p.imageStatics[f.control];
        for (int i = 0; i < kImageStaticSlots; ++i) load(f.files[i], s.images[i]);
    }
}

WindowPictures& windowPictures() { return uiState().pictures; }

void fitButtonsToPictures(const WindowPictures& pictures) {
    windowModel().update([&](ControlTable& t) {
        for (const ControlState& c : t.controls()) {
            const ImageRecord* sizer = nullptr;
            if (c.kind == ControlKind::SystemButton) sizer = &pictures.systemButton.enable;
            else if (const GraphButtonPictures* b = pictures.graphButton(c.id)) sizer = &b->normal;
            else continue;
            t.resizeControl(c.id, sizer->width, sizer->height);
        }
    });
}

}  // namespace nelvo
