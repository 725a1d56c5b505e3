/*
 * Checks how a backlight is chosen and read from a folder laid out like sysfs, with one subfolder
 * per device. The fixture writes small text files, and SysfsBacklight picks a device when
 * constructed and again on rescan(). Brightness is read from the files at each call, so tests can
 * rewrite them under a live object.
 */
#include "platform/linux/sysfs_backlight.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace nelvo {
namespace {

class SysfsBacklightTest : public ::testing::Test {
protected:
    // Writes a device's files, each ending in a newline. A null max or brightness leaves that file
    // out; it does not delete one written earlier.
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
    // Written before acpi_video0, so the tie is settled by name and not by order of creation.
    device("acpi_video1", "firmware", "100", "40");
    device("acpi_video0", "firmware", "100", "60");
    device("broken", "firmware", nullptr, "1");  // no maximum: cannot be driven
    SysfsBacklight backlight(dir_.path());
    ASSERT_TRUE(backlight.present());
    EXPECT_EQ(backlight.deviceName(), "acpi_video0");
    EXPECT_EQ(backlight.maxBrightness(), 100u);
    EXPECT_EQ(backlight.brightness(), 60u);

    // Retypes the devices in place; new objects are then built so that the choice is made afresh.
    // All three devices but the raw one are now platform, and acpi_video0 sorts before
    // thinkpad_screen.
    device("acpi_video0", "platform", "100", "60");
    device("acpi_video1", "platform", "100", "40");
    EXPECT_EQ(SysfsBacklight(dir_.path()).deviceName(), "acpi_video0");  // platform before raw
    // With both acpi devices raw, thinkpad_screen is the only platform device left and wins
    // despite its later name.
    device("acpi_video0", "raw", "100", "60");
    device("acpi_video1", "raw", "100", "40");
    EXPECT_EQ(SysfsBacklight(dir_.path()).deviceName(), "thinkpad_screen");
}

TEST_F(SysfsBacklightTest, ActualBrightnessBeforeTheRequestedOne) {
    device("intel_backlight", "raw", "96000", "48000");
    SysfsBacklight backlight(dir_.path());
    // Without an actual_brightness file the requested value is used.
    EXPECT_EQ(backlight.brightness(), 48000u);
    dir_.write("intel_backlight/actual_brightness", "47500\n");
    EXPECT_EQ(backlight.brightness(), 47500u);
    // An empty actual value and a requested one that is not a number leave nothing to report, so
    // the result is nullopt and not 0.
    dir_.write("intel_backlight/actual_brightness", "\n");
    dir_.write("intel_backlight/brightness", "bright\n");
    EXPECT_EQ(backlight.brightness(), std::nullopt);
}

TEST_F(SysfsBacklightTest, NoDevice) {
    // An empty folder and one that does not exist must behave alike.
    for (const auto& root : {dir_.path(), dir_ / "missing"}) {
        const SysfsBacklight backlight(root);
        EXPECT_FALSE(backlight.present());
        EXPECT_EQ(backlight.deviceName(), "");
        EXPECT_EQ(backlight.maxBrightness(), 0u);
        EXPECT_EQ(backlight.brightness(), std::nullopt);
    }
}

// A graphics driver loaded after the session started: the backlight is found
// when it appears, a better one is taken, and a removed one is let go.
TEST_F(SysfsBacklightTest, RescanFindsABacklightThatAppearsLater) {
    SysfsBacklight backlight(dir_.path());
    ASSERT_FALSE(backlight.present());
    // The result tells whether the choice changed, not whether a device exists: it is false here
    // with none and false again below with one already in use.
    EXPECT_FALSE(backlight.rescan());
    device("intel_backlight", "raw", "96000", "48000");
    EXPECT_TRUE(backlight.rescan());
    EXPECT_EQ(backlight.deviceName(), "intel_backlight");
    EXPECT_EQ(backlight.brightness(), 48000u);
    EXPECT_FALSE(backlight.rescan());  // nothing new
    device("acpi_video0", "firmware", "100", "60");
    // Firmware outranks the raw device in use, so the rescan switches although that device still
    // works.
    EXPECT_TRUE(backlight.rescan());
    EXPECT_EQ(backlight.deviceName(), "acpi_video0");
    std::filesystem::remove_all(dir_ / "acpi_video0");
    std::filesystem::remove_all(dir_ / "intel_backlight");
    // Losing the device counts as a change too, so this returns true while present() turns false.
    EXPECT_TRUE(backlight.rescan());
    EXPECT_FALSE(backlight.present());
}

}  // namespace
}  // namespace nelvo
