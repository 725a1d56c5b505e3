// One full paint of the main window at its size: the background, every
// control's pictures (about forty blends and copies) and every text, with the
// shipped pictures and English texts and Qt drawing the text (offscreen
// platform), as the program paints it. The second benchmark adds the copy the
// window host makes of the finished picture for the screen. The others are
// the repaints of a status pass while the window is shown, which draw only
// what changed: one label's figure, or the charging frame alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <filesystem>

#include "app/program.h"
#include "base/global_state.h"
#include "config/define_table.h"
#include "devices/device_options_layout.h"
#include "platform/qt/qt_canvas.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/main_window_paint.h"
#include "ui/window_damage.h"
#include "ui/window_model.h"
#include "ui/window_pictures.h"

namespace {

using namespace nelvo;

// The window as a full-series machine shows it: every device box, Normal in
// use, the battery charging fast.
struct Window {
    Window() {
        std::filesystem::current_path(NELVO_PROGRAM_DIR);
        const std::u16string language = u"Language\\English";
        std::copy(language.begin(), language.end(), globalState.LanguageName);
        for (int32_t GlobalState::*feature : {&GlobalState::ODD, &GlobalState::LVDS03, &GlobalState::LVDS10,
                                              &GlobalState::Audio, &GlobalState::LANall, &GlobalState::VID,
                                              &GlobalState::LongBattery, &GlobalState::LAN02})
            globalState.*feature = 1;
        loadDefineTable();
        attachControls();
        applyControlCaptions();
        layoutDeviceOptions();
        windowModel().update([](ControlTable& t) {
            t.setInUse(1001, true);
            t.setText(kBatteryTimeCaption, u"Charging time:\\n 1 hr 25 min");
            t.setText(kBatteryPercentLabel, u"80%");
            t.setText(kCpuLoadLabel, u"12 %");
            t.setText(kVersionLabel, u"NV12-A ,1.0.0");
            for (int id = kBrightnessLabel; id <= kBrightnessLabel + 5; ++id) t.setText(id, u"20 minutes");
            for (int id = kFirstSettingSlider; id <= kLastSettingSlider; ++id) t.setSliderPos(id, 5);
        });
        createImage32(windowPictures().background.width, windowPictures().background.height, backBuffer);
        controls = windowModel().snapshot();
    }
    WindowSnapshot controls;
    ImageRecord backBuffer;
    QtCanvas canvas;
    PowerSourceState power{false, true, true, true};
    int frame = 0;
};

Window& window() {
    static Window w;
    return w;
}

void BM_WindowPaint(benchmark::State& state) {
    Window& w = window();
    if (w.backBuffer.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    for (auto _ : state) {
        paintMainWindow(w.controls, windowPictures(), w.power, w.frame, w.canvas, w.backBuffer);
        benchmark::DoNotOptimize(w.backBuffer.pixels.data());
    }
    state.counters["pixels"] = static_cast<double>(w.backBuffer.width) * w.backBuffer.height;
}
BENCHMARK(BM_WindowPaint)->Unit(benchmark::kMicrosecond);

void BM_WindowPaintAndScreenCopy(benchmark::State& state) {
    Window& w = window();
    if (w.backBuffer.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    const int width = w.backBuffer.width, height = w.backBuffer.height;
    for (auto _ : state) {
        paintMainWindow(w.controls, windowPictures(), w.power, w.frame, w.canvas, w.backBuffer);
        // What the Qt window host does with the finished picture.
        QImage frame(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            uchar* row = frame.scanLine(y);
            std::memcpy(row, w.backBuffer.pixels.data() + static_cast<size_t>(y) * width * 4,
                        static_cast<size_t>(width) * 4);
            for (int x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
        }
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_WindowPaintAndScreenCopy)->Unit(benchmark::kMicrosecond);

// The window as the status pass finds it between two passes: painted once,
// on mains power and not charging, so only what the pass changes differs.
struct Repaints {
    Repaints() {
        Window& w = window();
        controls = w.controls;
        createImage32(w.backBuffer.width, w.backBuffer.height, backBuffer);
        damage.repaint(controls, windowPictures(), power, frame, w.canvas, backBuffer, true);
    }
    WindowSnapshot controls;
    ImageRecord backBuffer;
    WindowDamage damage;
    PowerSourceState power{false, true, false, false, 80};
    int frame = 0;
};

// What the Qt window host copies for the screen from a repainted region.
void copyForScreen(const ImageRecord& picture, const std::vector<ControlRect>& region) {
    for (const ControlRect& r : region) {
        QImage part(r.width, r.height, QImage::Format_RGB32);
        for (int y = 0; y < r.height; ++y) {
            uchar* row = part.scanLine(y);
            std::memcpy(row, picture.pixels.data() + static_cast<size_t>(r.y + y) * picture.width * 4 + r.x * 4,
                        static_cast<size_t>(r.width) * 4);
            for (int x = 0; x < r.width; ++x) row[x * 4 + 3] = 0xFF;
        }
        benchmark::DoNotOptimize(part.constBits());
    }
}

// One status pass that changes the processor load's figure: the controls are
// compared with the painted ones and the label's place is painted again.
void statusPassOneLabel(benchmark::State& state, bool screenCopy) {
    Window& w = window();
    if (w.backBuffer.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    Repaints r;
    bool odd = false;
    std::size_t pixels = 0;
    for (auto _ : state) {
        r.controls.setText(kCpuLoadLabel, (odd = !odd) ? u"13 %" : u"12 %");
        const WindowRepaint painted =
            r.damage.repaint(r.controls, windowPictures(), r.power, r.frame, w.canvas, r.backBuffer, false);
        if (screenCopy) copyForScreen(r.backBuffer, painted.region);
        pixels = 0;
        for (const ControlRect& part : painted.region) pixels += static_cast<std::size_t>(part.width) * part.height;
        benchmark::DoNotOptimize(r.backBuffer.pixels.data());
    }
    state.counters["pixels"] = static_cast<double>(pixels);
}

void BM_StatusPassOneLabel(benchmark::State& state) { statusPassOneLabel(state, false); }
BENCHMARK(BM_StatusPassOneLabel)->Unit(benchmark::kMicrosecond);

void BM_StatusPassOneLabelAndScreenCopy(benchmark::State& state) { statusPassOneLabel(state, true); }
BENCHMARK(BM_StatusPassOneLabelAndScreenCopy)->Unit(benchmark::kMicrosecond);

// A pass that changes nothing but the charging frame (charging fast, a new
// frame every paint): the power-source icon's place.
void BM_StatusPassChargingFrame(benchmark::State& state) {
    Window& w = window();
    if (w.backBuffer.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    Repaints r;
    r.power = w.power;
    for (auto _ : state) {
        r.damage.repaint(r.controls, windowPictures(), r.power, r.frame, w.canvas, r.backBuffer, false);
        benchmark::DoNotOptimize(r.backBuffer.pixels.data());
    }
}
BENCHMARK(BM_StatusPassChargingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    nelvo::Program program;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
