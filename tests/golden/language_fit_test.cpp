// Every shipped language fits the window: painted in each language, with the
// longest texts the values can take, no text's ink crosses another control
// or comes closer to it than a small gap, and every control stays inside its
// card (or, below the cards, inside the window). Ink is found by drawing each
// control alone on a blank field with the program's own draw routines, at
// the screen ratios 1 and 2: on a HiDPI screen the text is drawn at the
// screen's resolution in the same layout, and must fit as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "base/wide_format.h"
#include "config/language_texts.h"
#include "golden/golden_support.h"
#include "status/battery_status.h"
#include "ui/check_box_drawing.h"
#include "ui/control_ids.h"
#include "ui/graph_button_drawing.h"
#include "ui/label_drawing.h"
#include "ui/main_window_paint.h"
#include "ui/setting_rows.h"
#include "ui/slider_thumb.h"
#include "ui/system_button_drawing.h"
#include "ui/window_fonts.h"
#include "ui/window_pictures.h"

namespace nelvo {
namespace {

using namespace golden;

// Half-open boxes in window pixels.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    Box grown(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    bool meets(const Box& o) const { return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    Box joined(const Box& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};
Box boxOf(const ControlRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
Box boxAt(int x, int y, const ImageRecord& picture) { return {x, y, x + picture.width, y + picture.height}; }
std::string show(const Box& b) {
    std::ostringstream out;
    out << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
    return out.str();
}

// The window's surfaces, as data/art/background.svg draws them.
const Box kWindow{1, 1, 780, 483};
const Box kHeader{1, 1, 780, 136};
const Box kCards[] = {{4, 140, 292, 386}, {297, 140, 469, 386}, {474, 140, 777, 386}};
// The line between processor load and battery in the middle card.
const Box kStatusDivider{305, 203, 461, 204};
// The least room between a text's ink and any other control.
constexpr int kGap = 3;

// What one control occupies, and whether it is a text that must keep clear.
struct Item {
    int id;
    Box box;
    bool text;
};

// A blank field of `width` x `height` window pixels at `scale` device
// pixels each, as the window's off-screen picture is on such a screen.
class InkField {
public:
    InkField(int width, int height, Canvas& canvas, double scale)
        : canvas_(canvas), width_(static_cast<int>(std::ceil(width * scale))),
          height_(static_cast<int>(std::ceil(height * scale))), scale_(scale) {}
    // The box, in window pixels, of every device pixel `paint` changes on a
    // blank field: a device pixel touched is its whole window pixel.
    Box ink(const std::function<void(ImageRecord&)>& paint) {
        ImageRecord field;
        createImage32(width_, height_, field);
        field.scale = scale_;
        std::fill(field.pixels.begin(), field.pixels.end(), 0xFF);
        canvas_.begin({field.pixels.data(), width_, height_, static_cast<int>(imageStride(width_, 32)), scale_});
        paint(field);
        canvas_.end();
        Box b{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::uint8_t* p = &field.pixels[static_cast<std::size_t>(y) * width_ * 4 + x * 4];
                if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
            }
        if (b.empty()) return b;
        return {static_cast<int>(std::floor(b.x0 / scale_)), static_cast<int>(std::floor(b.y0 / scale_)),
                static_cast<int>(std::ceil(b.x1 / scale_)), static_cast<int>(std::ceil(b.y1 / scale_))};
    }

private:
    Canvas& canvas_;
    int width_, height_;
    double scale_;
};

// Everything the paint draws from `controls`, each with the box it occupies.
std::vector<Item> drawnItems(const WindowSnapshot& controls, const WindowPictures& pictures, bool noBattery,
                             Canvas& canvas) {
    InkField field(pictures.background.width, pictures.background.height, canvas, pictures.scale);
    std::vector<Item> items;
    for (const ControlState& c : controls.controls()) {
        switch (c.kind) {
        case ControlKind::Label: {
            if (!c.shown || c.text.empty()) break;
            const bool battery = c.id == kBatteryTimeLabel || c.id == kBatteryPercentLabel ||
                                 c.id == kBatteryTimeCaption || c.id == kBatteryLifeCaption;
            if (battery && noBattery) break;
            items.push_back({c.id, field.ink([&](ImageRecord&) {
                                 if (c.id == kVersionLabel) drawRightAlignedLabel(c, canvas);
                                 else drawLabel(c, canvas);
                             }),
                             true});
            break;
        }
        case ControlKind::CheckBox:
            if (!c.windowVisible) break;
            if (c.id == kAcDcSwitchCheckBox) {
                std::optional<PlaceholderSpot> spot;
                items.push_back({c.id, field.ink([&](ImageRecord& f) {
                                     spot = drawCheckBoxWithPlaceholder(c, pictures.checkBox, canvas, f);
                                 }),
                                 true});
                const ImageStaticPictures* icon = pictures.imageStatic(kModeIconImage);
                if (spot && icon) items.push_back({kModeIconImage, boxAt(spot->x, spot->y - kModeIconRise, icon->images[0]), false});
            } else {
                items.push_back({c.id, field.ink([&](ImageRecord& f) { drawCheckBox(c, pictures.checkBox, canvas, f); }), true});
            }
            break;
        case ControlKind::SystemButton:
            if (c.windowVisible) items.push_back({c.id, boxAt(c.rect.x, c.rect.y, pictures.systemButton.enable), false});
            break;
        case ControlKind::Slider: {
            if (!c.shown) break;
            ControlState low = c, high = c;
            low.pos = c.rangeMin;
            high.pos = c.rangeMax;
            items.push_back({c.id,
                             boxOf(sliderTrackRect(c.rect))
                                 .joined(boxOf(sliderThumbRect(low, pictures.slider)))
                                 .joined(boxOf(sliderThumbRect(high, pictures.slider))),
                             false});
            break;
        }
        case ControlKind::ImageStatic: {
            const ImageStaticPictures* p = pictures.imageStatic(c.id);
            const bool rowIcon = std::any_of(std::begin(settingRows), std::end(settingRows),
                                             [&](const SettingRow& r) { return r.icon == c.id; });
            if (p && ((rowIcon && c.shown) || c.id == kPowerSourceIcon))
                items.push_back({c.id, boxAt(c.rect.x, c.rect.y, p->images[0]), false});
            break;
        }
        case ControlKind::ModeButton:
        case ControlKind::WindowButton:
            if (const GraphButtonPictures* p = pictures.graphButton(c.id))
                items.push_back({c.id, boxAt(c.rect.x, c.rect.y, p->normal), false});
            break;
        default:
            break;
        }
    }
    return items;
}

// The surface a control stands on: the card or header its top left is in,
// else the window below the cards.
Box surfaceOf(const Item& item) {
    for (const Box& card : kCards)
        if (Box{item.box.x0, item.box.y0, item.box.x0 + 1, item.box.y0 + 1}.meets(card)) return card;
    if (item.box.y0 < kHeader.y1) return kHeader;
    return kWindow;
}

// Failures as one text per fault, empty when everything fits.
std::vector<std::string> misfits(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const Item& item : items) {
        const Box surface = surfaceOf(item);
        if (!item.box.inside(surface.grown(-1)))
            out.push_back(std::to_string(item.id) + " " + show(item.box) + " leaves its surface " + show(surface));
        if (surface.y0 == kWindow.y0)
            for (const Box& card : kCards)
                if (item.box.meets(card)) out.push_back(std::to_string(item.id) + " " + show(item.box) + " runs into a card");
        if (!item.text) continue;
        if (item.box.grown(kGap).meets(kStatusDivider))
            out.push_back(std::to_string(item.id) + " " + show(item.box) + " touches the status card's line");
        for (const Item& other : items) {
            if (other.id == item.id) continue;
            // The mode picture stands inside the switch's text on purpose.
            if (item.id == kAcDcSwitchCheckBox && other.id == kModeIconImage) continue;
            if (item.box.grown(kGap).meets(other.box))
                out.push_back(std::to_string(item.id) + " " + show(item.box) + " is within " + std::to_string(kGap) +
                              " px of " + std::to_string(other.id) + " " + show(other.box));
        }
    }
    return out;
}

// Each shown setting row on one centre line: the caption's and the value's
// text line, the icon and the slider's track centred within 2 pixels of each
// other (doubled, to stay in whole pixels).
std::vector<std::string> rowsOffTheirLine(const WindowSnapshot& controls, const WindowPictures& pictures,
                                          Canvas& canvas) {
    std::vector<std::string> out;
    const FontSpec previous = canvas.selectFont(labelFont());
    for (const SettingRow& row : settingRows) {
        const ControlState* slider = controls.find(row.slider);
        if (!slider || !slider->shown) continue;
        const ControlRect track = sliderTrackRect(slider->rect);
        const int line2 = 2 * track.y + track.height;
        auto textLine2 = [&](int id) {
            const ControlState* c = controls.find(id);
            return 2 * c->rect.y + canvas.measureText(c->text.empty() ? u"X" : c->text).height;
        };
        const ControlState* icon = controls.find(row.icon);
        const ImageStaticPictures* iconPictures = pictures.imageStatic(row.icon);
        const int icon2 = 2 * icon->rect.y + (iconPictures ? iconPictures->images[0].height : icon->rect.height);
        for (const auto& [what, at2] : {std::pair{"caption", textLine2(row.caption)},
                                        std::pair{"value", textLine2(row.valueLabel)}, std::pair{"icon", icon2}})
            if (std::abs(at2 - line2) > 4)
                out.push_back("row " + std::to_string(row.slider) + ": the " + what + " is centred at " +
                              std::to_string(at2 / 2.0) + ", the slider at " + std::to_string(line2 / 2.0));
    }
    canvas.selectFont(previous);
    return out;
}

// Apply, Cancel and Default, pressed: the caption's ink stays inside the
// button's face (the picture less its lower edge).
std::vector<std::string> captionsOutsideTheirButtons(const WindowSnapshot& controls, const WindowPictures& pictures,
                                                     Canvas& canvas) {
    std::vector<std::string> out;
    InkField field(pictures.background.width, pictures.background.height, canvas, pictures.scale);
    for (int id : {kApplyButton, kCancelButton, kDefaultButton}) {
        ControlState button = *controls.find(id);
        button.windowEnabled = true;
        button.pressed = true;
        const SystemButtonPictures& p = pictures.systemButton;
        // Blank pictures: only the caption inks the field.
        SystemButtonPictures blank;
        for (auto [from, to] : {std::pair{&p.enable, &blank.enable}, {&p.doing, &blank.doing},
                                {&p.disable, &blank.disable}}) {
            createImage32(from->width, from->height, *to);
            if (pictures.scale == 1.0) continue;
            to->atScale = std::make_unique<ImageRecord>();
            createImage32(from->atScale->width, from->atScale->height, *to->atScale);
            to->atScale->scale = pictures.scale;
        }
        const Box ink = field.ink([&](ImageRecord& f) { drawSystemButton(button, blank, canvas, f); });
        const Box face{button.rect.x + 1, button.rect.y + 1, button.rect.x + p.doing.width - 1,
                       button.rect.y + p.doing.height - 2};
        if (!ink.inside(face))
            out.push_back(std::to_string(id) + " pressed: caption " + show(ink) + " outside the face " + show(face));
    }
    return out;
}

// The widest of `texts` in the label font.
std::u16string widest(const std::vector<std::u16string>& texts, Canvas& canvas) {
    const FontSpec previous = canvas.selectFont(labelFont());
    std::u16string best;
    int bestWidth = -1;
    for (const std::u16string& t : texts)
        if (const int w = canvas.measureText(t).width; w > bestWidth) bestWidth = w, best = t;
    canvas.selectFont(previous);
    return best;
}

// Puts the longest text each value label can show into it.
void showLongestValues(QtCanvas& canvas) {
    std::vector<std::u16string> times;
    for (const char16_t* key : {u"Never", u"1min", u"2mins", u"3mins", u"5mins", u"10mins", u"15mins", u"20mins",
                                u"25mins", u"30mins", u"45mins", u"1hour", u"2hours", u"3hours", u"4hours",
                                u"5hours", u"6hours"})
        times.push_back(GetLanguageText(key));
    std::vector<std::u16string> levels;
    for (int level = 0; level <= 16; ++level) levels.push_back(formatWideArgs(GetLanguageText(u"brightnessLevel"), level));
    const std::u16string level = widest(levels, canvas);
    const std::u16string time = widest(times, canvas);
    windowModel().update([&](ControlTable& t) {
        t.setText(kBrightnessLabel, level);
        t.setText(kCpuSpeedLabel, level);
        for (int id = kDisplayOffLabel; id <= kHibernateLabel; ++id) t.setText(id, time);
        t.setText(kCpuLoadLabel, u"100 %");
    });
}

struct State {
    const char* name;
    // The system's power line, and whether the battery charges.
    int acLine;
    bool charging;
};

// Run at the screen ratios 1 and 2.
class LanguageFit : public ::testing::TestWithParam<double> {};

TEST_P(LanguageFit, EveryLanguageInEveryPowerStateWithTheLongestValues) {
    const double scale = GetParam();
    const std::vector<std::pair<const char*, uint16_t>> languages = {
        {"English", 0x0409}, {"PortugueseBR", 0x0416}, {"ChineseTW", 0x0404}};
    const State states[] = {{"mains", 1, false}, {"battery", 0, false}, {"charging", 1, true}};
    for (const auto& [language, langId] : languages) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(language) + " on " + state.name + " at " + std::to_string(scale));
            WindowScenario s;
            s.fake.window.ratio = scale;
            s.fake.systemInfo.langId = langId;
            s.fake.powerStatus.status.acLineStatus = static_cast<uint8_t>(state.acLine);
            s.fake.powerStatus.status.batteryLifePercent = 100;
            s.fake.powerStatus.status.batteryFlag = state.charging ? 1 | SystemPowerStatus::kChargingFlag : 1;
            s.fake.powerStatus.status.batteryLifeTime = 10 * 3600 + 59 * 60;
            s.setWord(1076, 1200);
            std::vector<Rgb> shots = s.run(1, {0}, [&] {
                refreshStatus();
                showLongestValues(s.canvas);
                if (state.charging)
                    windowModel().update(&ControlTable::setText, kBatteryTimeCaption,
                                         formatWideArgs(GetLanguageText(u"chargeTimeM"),
                                                        GetLanguageText(u"Charging Time:"), 10, 59));
            });
            ASSERT_EQ(shots.size(), 1u);
            WindowPictures pictures;
            loadWindowPictures(pictures);
            scaleWindowPictures(pictures, scale);
            std::vector<std::string> faults =
                misfits(drawnItems(s.snapshots.at(0), pictures, globalState.noBattery.load() != 0, s.canvas));
            for (auto more : {rowsOffTheirLine(s.snapshots.at(0), pictures, s.canvas),
                              captionsOutsideTheirButtons(s.snapshots.at(0), pictures, s.canvas)})
                faults.insert(faults.end(), more.begin(), more.end());
            const std::string name = std::string("fit-") + language + "-" + state.name + (scale == 1.0 ? "" : "-2x");
            if (!faults.empty() || std::getenv("NELVO_KEEP_FIT")) writePng(kActualDir / (name + ".png"), shots[0]);
            for (const std::string& fault : faults) ADD_FAILURE() << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtScreenRatio, LanguageFit, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("Ratio1") : std::string("Ratio2");
                         });

}  // namespace
}  // namespace nelvo
