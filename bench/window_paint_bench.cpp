// One full paint of the main window at its size: the background, every
// control's pictures (about forty blends and copies) and every text, with the
// shipped pictures and English texts and Qt drawing the text (offscreen
// platform), as the program paints it. The second benchmark adds the copy the
// window host makes of the finished picture for the screen. Each runs at the
// screen ratios 1, 1.5 and 2 (the argument, in percent): the same layout
// painted at the screen's pixels from the pictures' twins at that ratio.
// BM_WindowPaintAt2ScaledTo150 is the way not taken for a fractional ratio:
// paint at 2 and let the presenting path scale the picture down smoothly.
// The others are the repaints of a status pass while the window is shown
// (at ratio 1), which draw only what changed: one label's figure, or the
// charging frame alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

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
        controls = windowModel().snapshot();
    }
    // The back buffer at `percent` / 100 device pixels a window pixel, with
    // the pictures' twins made for it (outside the timing).
    ImageRecord& at(int percent) {
        const double scale = percent / 100.0;
        scaleWindowPictures(windowPictures(), scale);
        ImageRecord& buffer = backBuffers[percent];
        if (buffer.pixels.empty()) {
            const ImageRecord& background = windowPictures().background;
            createImage32(static_cast<int32_t>(std::ceil(background.width * scale)),
                          static_cast<int32_t>(std::ceil(background.height * scale)), buffer);
            buffer.scale = scale;
        }
        return buffer;
    }
    WindowSnapshot controls;
    std::map<int, ImageRecord> backBuffers;
    QtCanvas canvas;
    PowerSourceState power{false, true, true, true};
    int frame = 0;
};

Window& window() {
    static Window w;
    return w;
}

// What the Qt window host does with the finished picture.
QImage screenCopy(const ImageRecord& backBuffer) {
    const int width = backBuffer.width, height = backBuffer.height;
    QImage frame(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        uchar* row = frame.scanLine(y);
        std::memcpy(row, backBuffer.pixels.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
        for (int x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
    }
    frame.setDevicePixelRatio(backBuffer.scale);
    return frame;
}

void BM_WindowPaint(benchmark::State& state) {
    Window& w = window();
    ImageRecord& backBuffer = w.at(static_cast<int>(state.range(0)));
    if (backBuffer.pixels.empty() || windowPictures().background.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    for (auto _ : state) {
        paintMainWindow(w.controls, windowPictures(), w.power, w.frame, w.canvas, backBuffer);
        benchmark::DoNotOptimize(backBuffer.pixels.data());
    }
    state.counters["pixels"] = static_cast<double>(backBuffer.width) * backBuffer.height;
}
BENCHMARK(BM_WindowPaint)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_WindowPaintAndScreenCopy(benchmark::State& state) {
    Window& w = window();
    ImageRecord& backBuffer = w.at(static_cast<int>(state.range(0)));
    if (backBuffer.pixels.empty() || windowPictures().background.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    for (auto _ : state) {
        paintMainWindow(w.controls, windowPictures(), w.power, w.frame, w.canvas, backBuffer);
        const QImage frame = screenCopy(backBuffer);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_WindowPaintAndScreenCopy)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// A ratio of 1.5 the other way: the paint at 2, then the picture scaled
// smoothly to the screen's pixels on every present.
void BM_WindowPaintAt2ScaledTo150(benchmark::State& state) {
    Window& w = window();
    ImageRecord& backBuffer = w.at(200);
    if (backBuffer.pixels.empty() || windowPictures().background.pixels.empty()) {
        state.SkipWithError("no background picture: build the program folder first");
        return;
    }
    const QSize screen(static_cast<int>(std::ceil(windowPictures().background.width * 1.5)),
                       static_cast<int>(std::ceil(windowPictures().background.height * 1.5)));
    for (auto _ : state) {
        paintMainWindow(w.controls, windowPictures(), w.power, w.frame, w.canvas, backBuffer);
        const QImage frame =
            screenCopy(backBuffer).scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_WindowPaintAt2ScaledTo150)->Unit(benchmark::kMicrosecond);

// The window as the status pass finds it between two passes: painted once,
// on mains power and not charging, so only what the pass changes differs.
struct Repaints {
    Repaints() {
        Window& w = window();
        controls = w.controls;
        const ImageRecord& whole = w.at(100);
        createImage32(whole.width, whole.height, backBuffer);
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
    if (w.at(100).pixels.empty() || windowPictures().background.pixels.empty()) {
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
    if (w.at(100).pixels.empty() || windowPictures().background.pixels.empty()) {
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
