/*
 * Runs the battery queries against a fake platform and checks what they leave behind. The
 * two-argument queryBattery fills a record and a count from the battery devices port, and the fake
 * port's call list proves the order of its requests. The queryBattery without arguments and
 * computeBatteryHealth instead turn register bytes into globalState fields, and the second relies
 * on the first having run. Outputs start at values the code would not produce, so a field left
 * alone can be told from one that was written.
 */
#include "hardware/battery_query.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "platform/ports/battery_devices.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "support/fake_battery_devices.h"
#include "support/fake_platform.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

// Copies up to the first zero, so that comparisons look at characters and not at pointers. The
// array must hold a zero, which an unwritten name field of untouched() does not.
std::u16string text(const char16_t* zeroEnded) { return zeroEnded; }

class BatteryQueryTest : public ::testing::Test {
protected:
    // The current platform is remembered before the fakes replace it. TearDown puts it back while
    // fakes_ still exists, so no pointer to a destroyed fixture stays installed.
    void SetUp() override {
        test::resetGlobalState();
        previous_ = &platform();
        fakes_.batteryDevices = &devices_;
        fakes_.vesk = &vesk_;
        setPlatform(&fakes_);
    }
    void TearDown() override {
        setPlatform(previous_);
        test::resetGlobalState();
    }
    // Stores a 16-bit word low byte first: 4400 is 0x1130, so reg gets 0x30 and reg + 1 gets 0x11.
    // Bits above the sixteenth are dropped.
    void setWord(uint32_t reg, uint32_t value) {
        vesk_.registers[reg] = value & 0xFF;
        vesk_.registers[reg + 1] = (value >> 8) & 0xFF;
    }
    // A record whose every field shows whether it was written.
    static BatteryRecord untouched() {
        BatteryRecord r;
        // The fill leaves no closing zero, so tests of an unwritten name look at its first
        // character alone.
        std::fill(std::begin(r.deviceName), std::end(r.deviceName), u'?');
        std::fill(std::begin(r.manufacturerName), std::end(r.manufacturerName), u'?');
        std::fill(std::begin(r.chemistry), std::end(r.chemistry), u'?');
        r.fullChargedCapacity = r.voltage = r.remainingCapacity = 99;
        r.capacityUnit = 99;
        return r;
    }

    test::FakeBatteryDevices devices_;
    // Must stay above vesk_, whose initialiser takes it: members are built in the order of their
    // declaration.
    CallHistory trace_;
    test::FakeVesk vesk_{trace_};
    Platform fakes_;
    Platform* previous_ = nullptr;
};

// --- The battery class driver query ---

TEST_F(BatteryQueryTest, DescribesTheFirstBattery) {
    BatteryRecord r = untouched();
    int32_t count = -5;
    queryBattery(r, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text(r.deviceName), u"DELL 4T7JN98");
    EXPECT_EQ(text(r.manufacturerName), u"SMP");
    EXPECT_EQ(text(r.chemistry), u"LION");
    EXPECT_EQ(r.fullChargedCapacity, 44000u);
    EXPECT_EQ(r.voltage, 11100u);
    EXPECT_EQ(r.remainingCapacity, 35200u);
    EXPECT_EQ(r.capacityUnit, kCapacityUnitAbsolute);
    // Slot 0 only, the tag asked again before each description step.
    EXPECT_EQ(devices_.calls, (std::vector<std::string>{"tag 0", "tag 0", "information 0 7", "status 0 7",
                                                        "tag 0", "device name 0 7", "tag 0", "manufacturer 0 7"}));
}

TEST_F(BatteryQueryTest, NoBatteryGivesCountZeroAndLeavesTheRecord) {
    struct Case {
        const char* what;
        std::optional<uint32_t> tag;
        bool port = true;
    };
    // The last case keeps a valid tag, 7, so its zero count can come only from the port.
    const Case cases[] = {{"empty slot (tag 0)", 0u}, {"no battery device", std::nullopt}, {"no port", 7u, false}};
    for (const Case& c : cases) {
        devices_.tags = {c.tag};
        fakes_.batteryDevices = c.port ? static_cast<BatteryDevices*>(&devices_) : null_port::batteryDevices();
        BatteryRecord r = untouched();
        int32_t count = 1;
        queryBattery(r, count);
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(r.fullChargedCapacity, 99u) << c.what;
        EXPECT_EQ(r.deviceName[0], u'?') << c.what;
    }
}

TEST_F(BatteryQueryTest, RelativeCapacityAndNonSystemBatteries) {
    devices_.information.capabilities = BatteryInformation::kSystemBattery | BatteryInformation::kCapacityRelative;
    BatteryRecord r = untouched();
    int32_t count = 0;
    queryBattery(r, count);
    EXPECT_EQ(r.capacityUnit, kCapacityUnitRelative);
    EXPECT_EQ(r.remainingCapacity, 35200u);

    // Not a system battery: no status query, voltage and remaining untouched.
    devices_.information.capabilities = 0;
    // The list keeps growing across queries, so the status request of the first half would fail
    // the check below.
    devices_.calls.clear();
    r = untouched();
    queryBattery(r, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r.capacityUnit, kCapacityUnitAbsolute);
    EXPECT_EQ(r.fullChargedCapacity, 44000u);
    EXPECT_EQ(r.voltage, 99u);
    EXPECT_EQ(r.remainingCapacity, 99u);
    for (const auto& call : devices_.calls) EXPECT_NE(call.rfind("status", 0), 0u) << call;
}

TEST_F(BatteryQueryTest, FailuresAfterTheTagStillCountTheBattery) {
    // The description cannot be read: the names still are.
    devices_.informationWorks = false;
    BatteryRecord r = untouched();
    int32_t count = 0;
    queryBattery(r, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r.chemistry[0], u'?');
    EXPECT_EQ(r.fullChargedCapacity, 99u);
    EXPECT_EQ(text(r.deviceName), u"DELL 4T7JN98");

    // The battery taken out after its tag was read: nothing more is asked.
    devices_.informationWorks = true;
    // The first request finds tag 7, which counts the battery. The three later ones find 0, and
    // each ends its step before the driver is asked for more.
    devices_.tags = {7u, 0u};
    devices_.calls.clear();
    r = untouched();
    queryBattery(r, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r.fullChargedCapacity, 99u);
    EXPECT_EQ(r.deviceName[0], u'?');
    EXPECT_EQ(devices_.calls, (std::vector<std::string>{"tag 0", "tag 0", "tag 0", "tag 0"}));
}

TEST_F(BatteryQueryTest, LongNamesAreCutTo31Characters) {
    devices_.deviceName = std::u16string(64, u'D');
    // The cut at 31 keeps the 26 letters and the digits 0 to 4.
    devices_.manufacturer = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // 36
    BatteryRecord r = untouched();
    int32_t count = 0;
    queryBattery(r, count);
    EXPECT_EQ(text(r.deviceName), std::u16string(31, u'D'));
    EXPECT_EQ(text(r.manufacturerName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    // The fields after the names are as the driver gave them.
    EXPECT_EQ(text(r.chemistry), u"LION");
    EXPECT_EQ(r.fullChargedCapacity, 44000u);
}

// --- Start-up: the battery step and the health figure ---

TEST_F(BatteryQueryTest, StartupReadsTheBatteryRegisters) {
    setWord(1028, 4400);
    setWord(1026, 4800);
    vesk_.registers[1033] = 60;
    globalState.KBsec1 = 120;
    globalState.noBattery = 1;
    queryBattery();
    EXPECT_EQ(globalState.noBattery, 0);
    EXPECT_EQ(globalState.fullChargeCapacity, 4400.0f);
    EXPECT_EQ(globalState.designCapacity, 4800);
    EXPECT_EQ(globalState.KBsec1, 120);  // byte above 28: unchanged
}

TEST_F(BatteryQueryTest, LowBatteryByteShortensTheIdleWait) {
    // Both ends of the range that sets KBsec1 to 300; 29 is the first byte that leaves it alone.
    // KBsec1 goes back to 120 in each pass, or the 300 of the first would hide a missing write in
    // the second.
    for (uint32_t byte : {0u, 28u}) {
        vesk_.registers[1033] = byte;
        globalState.KBsec1 = 120;
        queryBattery();
        EXPECT_EQ(globalState.KBsec1, 300) << byte;
    }
    vesk_.registers[1033] = 29;
    globalState.KBsec1 = 120;
    queryBattery();
    EXPECT_EQ(globalState.KBsec1, 120);
}

TEST_F(BatteryQueryTest, WithoutABatteryNothingIsReadOrComputed) {
    devices_.tags = {0u};
    // Each of these registers would show if it were used: the capacities would be 4400 and 4800,
    // KBsec1 300 and the health 91.
    setWord(1028, 4400);
    setWord(1026, 4800);
    vesk_.registers[1033] = 5;
    setWord(1190, 50);
    globalState.KBsec1 = 120;
    globalState.batteryCapacityPercent = -7;
    queryBattery();
    computeBatteryHealth();
    EXPECT_EQ(globalState.noBattery, 1);
    EXPECT_EQ(globalState.fullChargeCapacity, 0.0f);
    EXPECT_EQ(globalState.designCapacity, 0);
    EXPECT_EQ(globalState.KBsec1, 120);
    EXPECT_EQ(globalState.batteryCapacityPercent, -7);
}

TEST_F(BatteryQueryTest, HealthFigure) {
    struct Case {
        uint32_t wear, full, design;
        int32_t health;
    };
    // Above a wear of 10 the health is full * 100 / design without its fraction, so 2 of 3 gives
    // 66 and 65534 of 65535 gives 99, not 100.
    const Case cases[] = {
        {5, 4400, 4800, 100},      // wear 10 or less: healthy
        {10, 4400, 4800, 100},
        {11, 4400, 4800, 91},      // 91.67 truncated
        {11, 4800, 4800, 100},     // design not above full
        {11, 5000, 4800, 100},
        {11, 4400, 0, 100},        // no design capacity: no division
        {11, 0, 4800, 0},
        {11, 2, 3, 66},
        {65535, 65534, 65535, 99}, // words at their largest
    };
    for (const Case& c : cases) {
        setWord(1190, c.wear);
        setWord(1028, c.full);
        setWord(1026, c.design);
        queryBattery();
        computeBatteryHealth();
        // The record's one capacity field, the one the plug-in is handed.
        EXPECT_EQ(globalState.batteryCapacityPercent, c.health) << c.wear << " " << c.full << " " << c.design;
    }
}

TEST_F(BatteryQueryTest, HealthReadsTheFullChargeCapacityAgain) {
    setWord(1190, 50);
    setWord(1028, 4400);
    setWord(1026, 4800);
    queryBattery();
    // 2400 of 4800 gives 50, while the 4400 stored by queryBattery would give 91.
    setWord(1028, 2400);
    computeBatteryHealth();
    EXPECT_EQ(globalState.batteryCapacityPercent, 50);
    EXPECT_EQ(globalState.fullChargeCapacity, 4400.0f);  // the start-up figure stays
}

}  // namespace
}  // namespace nelvo
