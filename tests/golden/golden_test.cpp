// Golden pictures: the main window as the program paints it, started on the
// fake machine with the shipped data and pictures, and single controls drawn
// alone, compared pixel for pixel with the PNGs in tests/golden. Texts are
// drawn by Qt on the offscreen platform in the Liberation fonts.
//
// After an intended change of the look, regenerate them and look at them:
//   NELVO_UPDATE_GOLDEN=1 ctest --test-dir build/default -R Golden
// A failing comparison leaves the picture it got in build/<preset>/golden-actual/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/tamber_app.h"
#include "app/tamber_dlg.h"
#include "base/global_state.h"
#include "base/wide_text.h"
#include "platform/ports/battery_devices.h"
#include "platform/qt/qt_canvas.h"
#include "status/battery_status.h"
#include "support/fake_battery_devices.h"
#include "support/fake_platform.h"
#include "ui/check_box_drawing.h"
#include "ui/graph_button_drawing.h"
#include "ui/image_loading.h"
#include "ui/label_drawing.h"
#include "ui/main_window_surface.h"
#include "ui/image/png_encoder.h"
#include "ui/slider_drawing.h"
#include "ui/image/stretch_copy.h"
#include "ui/system_button_drawing.h"
#include "ui/window_pictures.h"
#include "ui/window_visibility.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(NELVO_SOURCE_DIR) / "tests" / "golden";
const fs::path kActualDir = fs::path(NELVO_PROGRAM_DIR).parent_path() / "golden-actual";

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

Rgb fromBgra(const std::uint8_t* pixels, int width, int height, std::size_t stride) {
    Rgb out{width, height, {}};
    out.bytes.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            out.bytes.push_back(row[x * 4 + 2]);
            out.bytes.push_back(row[x * 4 + 1]);
            out.bytes.push_back(row[x * 4]);
        }
    }
    return out;
}

void writePng(const fs::path& file, const Rgb& picture) {
    const std::optional<std::string> png = encodePngRgb(picture.width, picture.height, picture.bytes);
    ASSERT_TRUE(png);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << *png;
}

// Compares with the golden picture `name`, or replaces it when asked to.
void expectGolden(const std::string& name, const Rgb& actual) {
    const fs::path golden = kGoldenDir / (name + ".png");
    if (const char* update = std::getenv("NELVO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        writePng(golden, actual);
        return;
    }
    ImageRecord expected;
    ASSERT_EQ(loadPngFile(fromUtf8(golden.string()), expected), 1)
        << golden << " is missing: NELVO_UPDATE_GOLDEN=1 makes it";
    const Rgb want = fromBgra(expected.pixels.data(), expected.width, expected.height, imageStride(expected.width, 32));
    ASSERT_EQ(actual.width, want.width) << name;
    ASSERT_EQ(actual.height, want.height) << name;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < actual.bytes.size(); i += 3)
        differing += actual.bytes[i] != want.bytes[i] || actual.bytes[i + 1] != want.bytes[i + 1] ||
                     actual.bytes[i + 2] != want.bytes[i + 2];
    if (differing) writePng(kActualDir / (name + ".png"), actual);
    EXPECT_EQ(differing, 0u) << name << ": pixels differ from " << golden << "; got " << (kActualDir / (name + ".png"));
}

// The machine a scenario starts: the shipped data and pictures beside the
// program, a battery at 80 % on mains power, not charging.
class WindowScenario {
public:
    WindowScenario() {
        for (const char* folder : {"Setting", "Language", "image", "img"})
            fs::copy(fs::path(NELVO_PROGRAM_DIR) / folder, fake.folder() / folder, fs::copy_options::recursive);
        // One battery of 44000 mWh in the first slot, on mains power; its texts do not read.
        battery.status = BatteryStatus{BatteryStatus::kPowerOnLine, 35200, 0, 0};
        battery.textsWork = false;
        fake.platform.batteryDevices = &battery;
        fake.platform.canvas = &canvas;
        fake.powerStatus.status = {1, 1, 80, SystemPowerStatus::kUnknownLifeTime, SystemPowerStatus::kUnknownLifeTime};
        setWord(1026, 4800);
        setWord(1028, 4400);
        setWord(1078, 3520);
        fake.vesk.registers[1033] = 60;
    }
    void setWord(uint32_t reg, uint32_t value) {
        fake.vesk.registers[reg] = value & 0xFF;
        fake.vesk.registers[reg + 1] = value >> 8;
    }
    // Starts the program; inside its loop shows the window, runs `each` before
    // every one of `paints` paints and keeps the pictures presented after the
    // paints listed in `keep` (0 first); then exits from the tray.
    std::vector<Rgb> run(int paints, std::vector<int> keep, std::function<void()> before = {}) {
        std::vector<Rgb> kept;
        fake.window.onLoopStart = [&] {
            if (before) before();
            showMainWindow();
            for (int paint = 0; paint < paints; ++paint) {
                onPaintMessage(currentPowerSource());
                if (std::find(keep.begin(), keep.end(), paint) != keep.end())
                    kept.push_back(fromBgra(fake.window.presented.data(), fake.window.presentedWidth,
                                            fake.window.presentedHeight,
                                            static_cast<std::size_t>(fake.window.presentedWidth) * 4));
            }
            fake.window.postMessage({WM_COMMAND, kExitCommandMenu129, 0});
        };
        CTamberApp app;
        app.InitInstance();
        app.ExitInstance();
        return kept;
    }

    test::FakePlatform fake;
    test::FakeBatteryDevices battery;
    QtCanvas canvas;
};

TEST(Golden, FullSeriesWithNormalInUse) {
    WindowScenario s;
    std::vector<Rgb> shots = s.run(1, {0});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].width, 781);
    EXPECT_EQ(shots[0].height, 484);
    expectGolden("window-normal", shots[0]);
}

TEST(Golden, KeyboardPortHidesTheBrightnessRow) {
    WindowScenario s;
    s.fake.vesk.registers[1108] = 0x40;
    expectGolden("window-no-brightness-row", s.run(1, {0}).at(0));
}

TEST(Golden, OnlyTheOpticalDriveAndTheVideoEngine) {
    WindowScenario s;
    std::ofstream(s.fake.folder() / "Setting" / "group12.lua", std::ios::trunc) << "ODD(1)\nVID(1)\n";
    expectGolden("window-odd-vid", s.run(1, {0}).at(0));
}

TEST(Golden, NoBattery) {
    WindowScenario s;
    s.battery.present = false;
    s.fake.powerStatus.status.batteryFlag = SystemPowerStatus::kNoBatteryFlag;
    expectGolden("window-no-battery", s.run(1, {0}).at(0));
}

// Charging, with the charge word above its high mark (Red) and below it
// (Yellow): two frames of each sequence.
TEST(Golden, ChargingFrames) {
    struct Case {
        const char* name;
        uint32_t chargeWord;
        std::vector<int> frames;
    };
    for (const Case& c : {Case{"fast", 1200, {1, 2}}, Case{"topup", 500, {4, 8}}}) {
        SCOPED_TRACE(c.name);
        WindowScenario s;
        s.fake.powerStatus.status.batteryFlag = 1 | SystemPowerStatus::kChargingFlag;
        s.setWord(1076, c.chargeWord);
        std::vector<Rgb> shots = s.run(c.frames.back() + 1, c.frames, [] { refreshStatus(); });
        ASSERT_EQ(shots.size(), 2u);
        for (std::size_t i = 0; i < shots.size(); ++i)
            expectGolden("window-charging-" + std::string(c.name) + "-frame" + std::to_string(c.frames[i]), shots[i]);
    }
}

// Single controls drawn alone on a plain field, with the shipped pictures.
class GoldenControl : public ::testing::Test {
protected:
    GoldenControl() {
        for (const char* folder : {"image", "img"})
            fs::copy(fs::path(NELVO_PROGRAM_DIR) / folder, fake.folder() / folder, fs::copy_options::recursive);
        loadWindowPictures(pictures);
    }
    Rgb draw(int width, int height, const std::function<void(ImageRecord&)>& paint) {
        ImageRecord field;
        createImage32(width, height, field);
        for (std::size_t i = 0; i < field.pixels.size(); i += 4) {
            field.pixels[i] = 0xF4;
            field.pixels[i + 1] = 0xF5;
            field.pixels[i + 2] = 0xF6;
            field.pixels[i + 3] = 0xFF;
        }
        canvas.begin({field.pixels.data(), width, height, static_cast<int>(imageStride(width, 32))});
        paint(field);
        canvas.end();
        return fromBgra(field.pixels.data(), width, height, imageStride(width, 32));
    }
    static ControlState control(ControlKind kind, ControlRect rect, std::u16string text = {}) {
        ControlState c;
        c.kind = kind;
        c.rect = rect;
        c.windowVisible = true;
        c.text = std::move(text);
        return c;
    }

    test::FakePlatform fake;
    WindowPictures pictures;
    QtCanvas canvas;
};

TEST_F(GoldenControl, ApplyButtonPressed) {
    ControlState apply = control(ControlKind::SystemButton, {4, 4, 53, 19}, u"Apply");
    apply.pressed = true;
    expectGolden("control-apply-pressed",
                 draw(61, 27, [&](ImageRecord& f) { drawSystemButton(apply, pictures.systemButton, canvas, f); }));
}

TEST_F(GoldenControl, CheckBoxCheckedOnTwoLines) {
    ControlState box = control(ControlKind::CheckBox, {4, 4, 121, 15}, u"Power off\\nLCD panel");
    box.checked = true;
    expectGolden("control-checkbox-checked",
                 draw(130, 44, [&](ImageRecord& f) { drawCheckBox(box, pictures.checkBox, canvas, f); }));
}

TEST_F(GoldenControl, Label) {
    ControlState label = control(ControlKind::Label, {4, 4, 84, 23}, u"Charging time:\\n 1 hr 25 min");
    expectGolden("control-label", draw(110, 56, [&](ImageRecord&) { drawLabel(label, canvas); }));
}

TEST_F(GoldenControl, SliderHalfWayAndDisabled) {
    ControlState slider = control(ControlKind::Slider, {0, 0, 77, 23});
    slider.rangeMax = 16;
    slider.pos = 8;
    ControlState disabled = slider;
    disabled.rect.y = 25;
    disabled.windowEnabled = false;
    expectGolden("control-slider", draw(77, 48, [&](ImageRecord& f) {
                     drawSlider(slider, pictures.slider, f);
                     drawSlider(disabled, pictures.slider, f);
                 }));
}

}  // namespace
}  // namespace nelvo
