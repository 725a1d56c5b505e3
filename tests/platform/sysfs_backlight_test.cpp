#include "platform/linux/sysfs_backlight.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace nelvo {
namespace {

class SysfsBacklightTest : public ::testing::Test {
protected:
    void device(const std::string& name, const char* type, const char* max, const char* brightness) {
        dir_.write(name + "/type", std::string(type) + "\n");
        if (max) dir_.write(name + "/max_brightness", std::string(max) + "\n");
        if (brightness) dir_.write(name + "/brightness", std::string(brightness) + "\n");
    }

    test::TempFolder dir_{"backlight"};
};

TEST_F(SysfsBacklightTest, FirmwareBeforePlatformBeforeRawTiesByName) {
    device("intel_backlight", "raw", "96000", "48000");
    device("thinkpad_screen", "platform", "15", "7");
    device("acpi_video1", "firmware", "100", "40");
    device("acpi_video0", "firmware", "100", "60");
    device("broken", "firmware", nullptr, "1");  // no maximum: cannot be driven
    SysfsBacklight backlight(dir_.path());
    ASSERT_TRUE(backlight.present());
    EXPECT_EQ(backlight.deviceName(), "acpi_video0");
    EXPECT_EQ(backlight.maxBrightness(), 100u);
    EXPECT_EQ(backlight.brightness(), 60u);

    device("acpi_video0", "platform", "100", "60");
    device("acpi_video1", "platform", "100", "40");
    EXPECT_EQ(SysfsBacklight(dir_.path()).deviceName(), "acpi_video0");  // platform before raw
    device("acpi_video0", "raw", "100", "60");
    device("acpi_video1", "raw", "100", "40");
    EXPECT_EQ(SysfsBacklight(dir_.path()).deviceName(), "thinkpad_screen");
}

TEST_F(SysfsBacklightTest, ActualBrightnessBeforeTheRequestedOne) {
    device("intel_backlight", "raw", "96000", "48000");
    SysfsBacklight backlight(dir_.path());
    EXPECT_EQ(backlight.brightness(), 48000u);
    dir_.write("intel_backlight/actual_brightness", "47500\n");
    EXPECT_EQ(backlight.brightness(), 47500u);
    dir_.write("intel_backlight/actual_brightness", "\n");
    dir_.write("intel_backlight/brightness", "bright\n");
    EXPECT_EQ(backlight.brightness(), std::nullopt);
}

TEST_F(SysfsBacklightTest, NoDevice) {
    for (const SysfsBacklight& backlight : {SysfsBacklight(dir_.path()), SysfsBacklight(dir_ / "missing")}) {
        EXPECT_FALSE(backlight.present());
        EXPECT_EQ(backlight.deviceName(), "");
        EXPECT_EQ(backlight.maxBrightness(), 0u);
        EXPECT_EQ(backlight.brightness(), std::nullopt);
    }
}

}  // namespace
}  // namespace nelvo
