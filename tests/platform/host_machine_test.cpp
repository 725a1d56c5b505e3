// This computer behind the hardware-access port: the register bits and WMI
// calls the program uses become device actions, and the registers it reads
// hold what the computer reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/host_machine.h"
#include "platform/linux/host_mapping.h"
#include "support/fake_input_idle.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the computer: the switches leave a trace in `actions`, in call order, and the
// queries answer from public fields that a test may change while the machine is running.
class RecordingDevices : public HostDevices {
public:
    bool setNetworking(bool on) override { return note("network", on); }
    bool setAudioMuted(bool muted) override { return note("mute", muted); }
    bool setPanelBacklight(bool on) override { return note("backlight", on); }
    bool setExternalOutputs(bool on) override { return note("outputs", on); }
    bool setPanelPower(bool on) override { return note("panel", on); }
    std::optional<int> brightnessLevel() override { return level; }
    std::optional<HostBatteryReading> battery() override { return reading; }
    bool hasBacklight() override { return backlight; }
    bool hasPowerProfiles() override { return profiles; }

    // Always reports success. The word follows the flag passed in, so "mute on" means the sound
    // went off.
    bool note(const char* what, bool value) {
        actions.push_back(std::string(what) + (value ? " on" : " off"));
        return true;
    }
    std::vector<std::string> actions;
    // Left empty, this and `reading` stand for a computer that reports no brightness level and no
    // battery.
    std::optional<int> level;
    std::optional<HostBatteryReading> reading;
    bool backlight = true;
    bool profiles = true;
};

class HostMachineTest : public ::testing::Test {
protected:
    RecordingDevices devices;
    test::FakeInputIdle input{1000};
    // Declared last because it is built from the two members above, which must exist before it and
    // outlive it.
    HostMachine machine{devices, input};
};

TEST_F(HostMachineTest, AnswersAsTheFullEdition) {
    EXPECT_EQ(machine.init(), 0);
    EXPECT_EQ(machine.getLong32(4096, 0), 12u);
}

TEST_F(HostMachineTest, DeviceBitsBecomeActionsOnlyWhenTheyChange) {
    // As the program writes them: bit 7 marks every write.
    machine.writeEC(1112, 0x84, 0);  // audio off
    machine.writeEC(1112, 0x84, 0);  // again: nothing new
    machine.writeEC(1113, 0x82, 0);  // HDMI off
    machine.writeEC(1114, 0x81, 0);  // power saving engine: kept only
    machine.writeEC(1115, 0x88, 0);  // LCD panel off
    // 0xB8 is 0x88 plus bits 4 and 5. Bit 3, the one that darkens the panel, stays set, so no
    // second "backlight off" may appear.
    machine.writeEC(1115, 0xB8, 0);  // the cut-off report bits alone
    // A set bit means off, so clearing bits 2, 1 and 3 in these three writes brings the sound,
    // outputs and backlight back.
    machine.writeEC(1112, 0x80, 0);
    machine.writeEC(1113, 0x80, 0);
    machine.writeEC(1115, 0x80, 0);
    // Nine writes give six actions: the repeat, the write to 1114 and the 0xB8 write add none.
    EXPECT_THAT(devices.actions, ElementsAre("mute on", "outputs off", "backlight off", "mute off", "outputs on",
                                             "backlight on"));
    // What was written reads back.
    EXPECT_EQ(machine.readEC(1114, 0), 0x81u);
}

TEST_F(HostMachineTest, WmiCallsSwitchTheNetworkAndTheDisplay) {
    machine.setLong(2, 0);
    machine.setLong(2, 1);
    machine.setLong(7, 0);  // no such method here
    // This read is also a command: its argument switches the panel, 0 for off and 1 for on.
    EXPECT_EQ(machine.getLong32(4352, 0), 0u);
    machine.getLong32(4352, 1);
    EXPECT_THAT(devices.actions, ElementsAre("network off", "network on", "panel off", "panel on"));
}

TEST_F(HostMachineTest, BatteryRegistersHoldTheComputersBattery) {
    EXPECT_EQ(machine.readEC(1026, 1), 0u);  // no battery
    HostBatteryReading b;
    // The unit is 10 mWh, so 5700 is 57,000 mWh.
    b.designCapacity = 5700;  // 57 Wh
    b.fullCapacity = 5130;
    b.remainingCapacity = 2565;
    b.chargingPower = 1850;
    b.wearCount = 312;
    // The machine already exists here and has answered once without a battery, so the new reading
    // must show up in later reads.
    devices.reading = b;
    EXPECT_EQ(machine.readEC(1026, 1), 5700u);
    EXPECT_EQ(machine.readEC(1028, 1), 5130u);
    EXPECT_EQ(machine.readEC(1076, 1), 1850u);
    EXPECT_EQ(machine.readEC(1078, 1), 2565u);
    EXPECT_EQ(machine.readEC(1190, 1), 312u);
    // Bytes of a word, as a byte read finds them.
    EXPECT_EQ(machine.readEC(1026, 0), 5700u & 0xFF);
    // Low byte first: 5700 is 0x1644, so 1026 reads 0x44 and 1027 reads 0x16.
    EXPECT_EQ(machine.readEC(1027, 0), 5700u >> 8);
    // Only the side of 28 matters here: above it normally, at or below it once the battery is
    // nearly empty.
    EXPECT_GT(machine.readEC(1033, 0), 28u);
    devices.reading->nearlyEmpty = true;
    EXPECT_LE(machine.readEC(1033, 0), 28u);
    // A battery beyond a word's range reads as the largest word, not wrapped.
    devices.reading->designCapacity = 70000;
    // Cut to 16 bits, 70000 would read as 4464, a believable but false capacity.
    EXPECT_EQ(machine.readEC(1026, 1), 0xFFFFu);
}

TEST_F(HostMachineTest, BrightnessAndRowsFollowWhatTheComputerHas) {
    devices.level = 5;
    // The level sits in the low three bits; the mask leaves the register's other bits unchecked.
    EXPECT_EQ(machine.readEC(1105, 0) & 7u, 5u);
    EXPECT_EQ(machine.readEC(1108, 0), 0u);
    devices.backlight = false;
    devices.profiles = false;
    // Here too a set bit means absent: bits 7 and 6 are both clear while the backlight and
    // profiles exist.
    EXPECT_EQ(machine.readEC(1108, 0), 0xC0u);  // both rows hidden
}

TEST_F(HostMachineTest, InputCountersAreTheSessionsLastInput) {
    const int handle = machine.openDriverDevice();
    ASSERT_GE(handle, 0);
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(machine.queryInputCounters(handle, first, second));
    EXPECT_EQ(first, 1000u);
    input.lastInput = 5000;
    ASSERT_TRUE(machine.queryInputCounters(handle, first, second));
    EXPECT_EQ(second, 5000u);
    // A handle that was not handed out is refused rather than answered with the session's input.
    EXPECT_FALSE(machine.queryInputCounters(handle + 1, first, second));
}

TEST_F(HostMachineTest, BrightnessKeysArriveAsTheHardwareEvent) {
    std::vector<uintptr_t> events;
    // Must neither fail nor be kept for later: of the three calls, only the one made while
    // subscribed is counted below.
    machine.brightnessChangedOutside();  // nobody listens yet
    ASSERT_EQ(machine.subscribeEvents([&](uintptr_t w) { events.push_back(w); }), 0);
    machine.brightnessChangedOutside();
    machine.unsubscribeEvents();
    machine.brightnessChangedOutside();
    ASSERT_EQ(events.size(), 1u);
    // The event code is in bits 16 to 23 of the value, so 0x00010000 would give 1.
    EXPECT_EQ((events[0] >> 16) & 0xFF, 1u);
}

// The machine answers as series 12: its registers must be the ones that
// series' options file gives the program.
TEST(HostMachineLayout, MatchesTheOptionsFileOfItsSeries) {
    std::ifstream file(std::string(NELVO_SOURCE_DIR) + "/data/Setting/options12.ini");
    ASSERT_TRUE(file);
    std::map<std::string, int> ports;
    std::string line;
    while (std::getline(file, line)) {
        const auto eq = line.find('=');
        // Skips blanks, comments and lines without an equals sign, such as section headings.
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        // The key is taken untrimmed, and `atoi` stops at the first character that is not a digit,
        // so a trailing carriage return does no harm.
        ports[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    // A missing key reads as 0 through `operator[]`, so a port dropped from the file fails here as
    // a mismatch. The tests above use these same numbers.
    EXPECT_EQ(ports["BrightnessPort"], 1105);
    EXPECT_EQ(ports["KBPort"], 1108);
    EXPECT_EQ(ports["AudioPort"], 1112);
    EXPECT_EQ(ports["LANport"], 1113);
    EXPECT_EQ(ports["VIDport"], 1114);
    EXPECT_EQ(ports["LVDSport"], 1115);
}

TEST(HostMapping, ReadsTheHostSectionAndReportsBadValues) {
    test::TempFolder folder;
    // The `audio=none` under [platform] belongs to another section and must not turn off the
    // host's mute. The bad `lcd` value is on the eighth line, counted from the top of the file.
    folder.write("machine.ini",
                 "[platform]\nbackend=host\naudio=none\n"
                 "[host]\nnetwork=none\nbluetooth=0\nAudio=mute\nlcd=sometimes\nsysfs=/tmp/fake-sys\n");
    std::ostringstream errors;
    const HostMapping m = loadHostMapping(folder.path() / "machine.ini", errors);
    EXPECT_FALSE(m.networkManager);
    EXPECT_FALSE(m.bluetooth);
    EXPECT_TRUE(m.audioMute);
    EXPECT_TRUE(m.lcdBacklight);  // the bad value keeps the default
    EXPECT_EQ(m.sysfs, "/tmp/fake-sys");
    EXPECT_THAT(errors.str(), ::testing::HasSubstr("line 8: lcd is backlight or none, not 'sometimes'"));

    // A fresh stream, so the complaint from the first load cannot hide whether a missing file is
    // accepted silently.
    std::ostringstream none;
    const HostMapping defaults = loadHostMapping(folder.path() / "missing.ini", none);
    EXPECT_TRUE(defaults.networkManager && defaults.audioMute && defaults.panelDpms);
    EXPECT_EQ(defaults.sysfs, "/sys");
    EXPECT_THAT(none.str(), IsEmpty());
}

}  // namespace
}  // namespace nelvo
