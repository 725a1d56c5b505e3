// The stored mode for mains and battery power: which value holds it, the
// start-up's mode, and the auto-switch box 1060.
#include "modes/profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "modes/mode_buttons.h"
#include "modes/modes_fixture.h"
#include "ui/control_input.h"

namespace nelvo {
namespace {

class Profiles : public test::ModesFixture {
protected:
    void put(const char16_t* name, std::optional<uint32_t> value) {
        if (value) putRoot(name, *value);
    }
};

TEST_F(Profiles, ActiveValueFollowsThePowerSourceOnlyWhenTheStoredSwitchIsOne) {
    struct Case {
        int32_t simple;
        std::optional<uint32_t> acdc;
        uint8_t ac;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {0, 1, 1, u"profileAC"}, {0, 1, 255, u"profileAC"}, {0, 1, 0, u"profileDC"},
        {0, 0, 0, u"profile"},   {0, 2, 1, u"profile"},     {0, std::nullopt, 0, u"profile"},
        {1, 1, 0, u"profile"},   {1, 1, 1, u"profile"},
    };
    for (const Case& c : cases) {
        fp.registry.clear();
        fp.registry.createKey(kMainKey);
        put(u"ACDCswitch", c.acdc);
        globalState.SimpleSeries = c.simple;
        // The in-memory setting does not decide: only the stored value does.
        acdcSwitchSetting = 1;
        setPower(c.ac);
        EXPECT_EQ(activeProfileValue(), c.expected) << &c - cases;
    }
}

TEST_F(Profiles, StartModeOnBatteryWithTheSwitchOnIsPowerSavingWhateverIsStored) {
    struct Case {
        int32_t simple;
        std::optional<uint32_t> acdc, profile, profileAC;
        uint8_t ac;
        int expectedMode;
        int32_t expectedSetting;  // acdcSwitchSetting afterwards
    };
    const std::optional<uint32_t> absent;
    const Case cases[] = {
        {0, 1, 2, 3, 0, 0, 1},                 // battery: 0 whatever "profile" and "profileAC" hold
        {0, 1, 4, 4, 0, 0, 1},
        {0, 1, absent, absent, 0, 0, 1},
        {0, 1, 2, 3, 1, 3, 1},                 // mains: "profileAC"
        {0, 1, 2, absent, 1, 4, 1},            // absent: Dynamic Switching, as restore would select
        {0, 0, 2, 3, 0, 2, 0},                 // switch off: "profile"
        {0, absent, 9, 3, 1, 4, -1},           // absent switch reads -1
        {1, 1, 3, 1, 0, 3, 0},                 // simple series: "profile", the setting stays 0
    };
    for (const Case& c : cases) {
        fp.registry.clear();
        fp.registry.createKey(kMainKey);
        put(u"ACDCswitch", c.acdc);
        put(u"profile", c.profile);
        put(u"profileAC", c.profileAC);
        putRoot(u"profileDC", 2);  // never the start mode
        globalState.SimpleSeries = c.simple;
        acdcSwitchSetting = 0;
        setPower(c.ac);
        EXPECT_EQ(chooseStartMode(), c.expectedMode) << &c - cases;
        EXPECT_EQ(acdcSwitchSetting, c.expectedSetting) << &c - cases;
        EXPECT_EQ(globalState.ACDCswitch, c.expectedSetting) << "one setting, two names";
    }
}

TEST_F(Profiles, AutoSwitchBoxClickTogglesAndEnablesApplyAndCancelOnly) {
    installModeHandlers();
    putRoot(u"ACDCswitch", 0);
    windowModel().update(&ControlTable::enableWindow, kApplyButton, false);
    windowModel().update(&ControlTable::enableWindow, kCancelButton, false);

    ASSERT_EQ(clickControl(kAcDcSwitchCheckBox), std::nullopt);
    EXPECT_TRUE(windowModel().read(&ControlTable::checked, kAcDcSwitchCheckBox));
    EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kCancelButton));
    // Nothing is stored or applied until Apply.
    EXPECT_EQ(fp.registry.dword(kMainKey, u"ACDCswitch"), 0u);
    EXPECT_EQ(acdcSwitchSetting, 0);
    EXPECT_THAT(modeCalls(), ::testing::IsEmpty());

    ASSERT_EQ(clickControl(kAcDcSwitchCheckBox), std::nullopt);
    EXPECT_FALSE(windowModel().read(&ControlTable::checked, kAcDcSwitchCheckBox));
    EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
}

}  // namespace
}  // namespace nelvo
