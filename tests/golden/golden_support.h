#pragma once
// What the golden-picture tests share: pictures as RGB, the comparison with
// the PNGs in tests/golden, and the machine a window scenario starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/tamber_app.h"
#include "app/tamber_dlg.h"
#include "base/wide_text.h"
#include "platform/ports/battery_devices.h"
#include "platform/qt/qt_canvas.h"
#include "support/fake_battery_devices.h"
#include "support/fake_platform.h"
#include "ui/image_loading.h"
#include "ui/image/png_encoder.h"
#include "ui/main_window_surface.h"
#include "ui/window_model.h"
#include "ui/window_visibility.h"

namespace nelvo::golden {

namespace fs = std::filesystem;

inline const fs::path kGoldenDir = fs::path(NELVO_SOURCE_DIR) / "tests" / "golden";
inline const fs::path kActualDir = fs::path(NELVO_PROGRAM_DIR).parent_path() / "golden-actual";

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

inline Rgb fromBgra(const std::uint8_t* pixels, int width, int height, std::size_t stride) {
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

inline void writePng(const fs::path& file, const Rgb& picture) {
    const std::optional<std::string> png = encodePngRgb(picture.width, picture.height, picture.bytes);
    ASSERT_TRUE(png);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << *png;
}

// Compares with the golden picture `name`, or replaces it when asked to.
inline void expectGolden(const std::string& name, const Rgb& actual) {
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
                if (std::find(keep.begin(), keep.end(), paint) == keep.end()) continue;
                snapshots.push_back(windowModel().snapshot());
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
    // The controls as each kept picture was painted from.
    std::vector<WindowSnapshot> snapshots;
};

}  // namespace nelvo::golden
