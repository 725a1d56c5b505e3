/*
 * Checks the simulated machine through its public calls: controller registers, firmware-style
 * queries, power status, events and the driver device. A test sets the fixture's config first and
 * then builds a SimMachine from it, the shared virtual clock and a folder, since the machine gets
 * its settings at construction. Results are judged two ways, by what the calls return and by the
 * text lines kept in wmiCalls() and ecWrites(). The event tests add threads, because unsubscribing
 * has to be ordered against a callback that is still running.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "platform/sim/virtual_clock.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

class SimMachineTest : public ::testing::Test {
protected:
    MachineConfig config;
    // Starts away from zero, so a last-input tick of 1000 can be told from an unset 0.
    VirtualClock clock{1000};
    test::TempFolder temp_{"sim-machine"};
    // Built from temp_, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path folder = temp_.path();
};

TEST_F(SimMachineTest, ReportsTheSeriesWithoutRecordingTheQuestion) {
    config.series = 7;
    SimMachine m(config, clock, folder);
    EXPECT_EQ(m.init(), 0);
    EXPECT_EQ(m.getLong32(4096, 0), 7u);
    // The series query leaves no line in the log, unlike the 4352 queries of the next test.
    EXPECT_TRUE(m.wmiCalls().lines().empty());
}

TEST_F(SimMachineTest, RecordsWmiCallsInOrder) {
    SimMachine m(config, clock, folder);
    m.getLong32(4352, 0);
    m.setLong(2, 0);
    m.getLong32(4352, 1);
    m.setLong(2, 1);
    // Reads and writes share one log, which keeps call order and prints the arguments in decimal.
    EXPECT_EQ(m.wmiCalls().lines(),
              (std::vector<std::string>{"GetLong32 4352 0", "SetLong 2 0", "GetLong32 4352 1", "SetLong 2 1"}));
}

TEST_F(SimMachineTest, EcRegistersReadAsBytesOrLittleEndianWords) {
    // A configured value spans two registers, low byte first: 4400 is 0x1130, so 1028 holds 0x30
    // and 1029 holds 0x11.
    config.ecRegisters = {{1028, 4400}, {1033, 28}, {65535, 0x12}};
    SimMachine m(config, clock, folder);
    EXPECT_EQ(m.readEC(1028, 1), 4400u);
    EXPECT_EQ(m.readEC(1028, 0), 4400u & 0xFF);
    EXPECT_EQ(m.readEC(1029, 0), 4400u >> 8);
    EXPECT_EQ(m.readEC(1033, 0), 28u);
    EXPECT_EQ(m.readEC(1033, 1), 28u);  // the register after it is 0
    // The last register has no neighbour: its word is the byte alone.
    EXPECT_EQ(m.readEC(65535, 1), 0x12u);
    // 70000 lies past the last register, 65535, and reads as 0 instead of wrapping round to a
    // lower one.
    EXPECT_EQ(m.readEC(70000, 0), 0u);

    m.setRegister(1076, 0x0385, true);
    EXPECT_EQ(m.readEC(1076, 1), 0x0385u);
    // Only the low byte is replaced: 0x0385 becomes 0x0307.
    m.setRegister(1076, 0x07, false);  // a byte leaves the high half alone
    EXPECT_EQ(m.readEC(1076, 1), 0x0307u);
    EXPECT_TRUE(m.ecWrites().lines().empty());  // the hardware's own changes are not the program's
}

TEST_F(SimMachineTest, WriteEcStoresTheLowByteAndRecordsTheCallAsMade) {
    config.ecRegisters = {{0x500, 0x1234}};
    SimMachine m(config, clock, folder);
    // 0x1AB is 427. The register takes just 0xAB, turning 0x1234 into 0x12AB, while the log keeps
    // the full 427.
    m.writeEC(0x500, 0x1AB, 0);
    m.writeEC(37, 0x80, 0);
    m.writeEC(100000, 5, 1);  // out of range: recorded, stores nothing
    EXPECT_EQ(m.readEC(0x500, 1), 0x12ABu);
    EXPECT_EQ(m.readEC(37, 0), 0x80u);
    EXPECT_EQ(m.ecWrites().lines(),
              (std::vector<std::string>{"WriteEC 1280 427 0", "WriteEC 37 128 0", "WriteEC 100000 5 1"}));
}

// Expected flags: 1 from 67 percent up, 0 from 33 to 66, 2 from 5 to 32 and 4 below 5. Charging
// adds 8, so 2 percent on charge gives 4 + 8 = 12. An unknown charge gives 255 and a missing
// battery 128, whatever the other settings say.
TEST_F(SimMachineTest, PowerStatusFlagsFollowTheBatteryModel) {
    struct Case {
        const char* name;
        bool present;
        AcLine ac;
        std::optional<int> percent;
        bool charging;
        std::optional<uint32_t> lifetime;
        uint8_t acLine, flag, percentOut;
        uint32_t lifetimeOut;
    };
    constexpr uint32_t U = SystemPowerStatus::kUnknownLifeTime;
    // The edge rows sit on both sides of each threshold. "empty" sets a lifetime of 0, which must
    // come out as 0 and not as unknown. "no battery" sets 80 percent, charging and 3600 seconds,
    // all of which must be hidden.
    const Case cases[] = {
        {"high", true, AcLine::Online, 80, false, {}, 1, 1, 80, U},
        {"high edge", true, AcLine::Online, 67, false, {}, 1, 1, 67, U},
        {"middle", true, AcLine::Offline, 66, false, 3600, 0, 0, 66, 3600},
        {"middle low edge", true, AcLine::Offline, 33, false, 1800, 0, 0, 33, 1800},
        {"low", true, AcLine::Offline, 32, false, 900, 0, 2, 32, 900},
        {"low edge", true, AcLine::Offline, 5, false, {}, 0, 2, 5, U},
        {"critical", true, AcLine::Offline, 4, false, 60, 0, 4, 4, 60},
        {"empty", true, AcLine::Offline, 0, false, 0, 0, 4, 0, 0},
        {"charging high", true, AcLine::Online, 90, true, {}, 1, 1 | 8, 90, U},
        {"charging middle", true, AcLine::Online, 50, true, {}, 1, 8, 50, U},
        {"charging critical", true, AcLine::Online, 2, true, {}, 1, 4 | 8, 2, U},
        {"full", true, AcLine::Online, 100, false, {}, 1, 1, 100, U},
        {"unknown charge", true, AcLine::Unknown, {}, false, {}, 255, 255, 255, U},
        {"no battery", false, AcLine::Online, 80, true, 3600, 1, 128, 255, U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine per row keeps one row's battery state from leaking into the next.
        SimMachine m(config, clock, folder);
        m.setBatteryPresent(c.present);
        m.setAcLine(c.ac);
        m.setBatteryPercent(c.percent);
        m.setBatteryCharging(c.charging);
        m.setBatteryLifetime(c.lifetime);
        SystemPowerStatus s;
        ASSERT_TRUE(m.read(s));
        EXPECT_EQ(s.acLineStatus, c.acLine);
        EXPECT_EQ(s.batteryFlag, c.flag);
        EXPECT_EQ(s.batteryLifePercent, c.percentOut);
        EXPECT_EQ(s.batteryLifeTime, c.lifetimeOut);
        // The full lifetime stays unknown even in rows that set a remaining lifetime.
        EXPECT_EQ(s.batteryFullLifeTime, U);
    }
}

TEST_F(SimMachineTest, PercentIsClampedToARealCharge) {
    SimMachine m(config, clock, folder);
    m.setBatteryPercent(250);
    SystemPowerStatus s;
    m.read(s);
    EXPECT_EQ(s.batteryLifePercent, 100);
}

TEST_F(SimMachineTest, SystemInfoComesFromTheConfiguration) {
    config.osMajor = 6;
    config.osMinor = 2;
    config.wow64 = true;
    // The two ids differ, so an answer taken from the wrong field would show.
    config.langId = 0x0416;
    config.lcid = 0x0816;
    SimMachine m(config, clock, folder);
    EXPECT_EQ(m.version().major, 6u);
    EXPECT_EQ(m.version().minor, 2u);
    EXPECT_TRUE(m.isWow64());
    EXPECT_EQ(m.defaultLangId(), 0x0416);
    EXPECT_EQ(m.defaultLcid(), 0x0816u);
}

TEST_F(SimMachineTest, EventsReachTheSubscriberOnlyWhileSubscribed) {
    SimMachine m(config, clock, folder);
    // The return value tells whether a subscriber received the event.
    EXPECT_FALSE(m.raiseEvent(0x01010000));  // nobody listens: dropped

    std::vector<uintptr_t> seen;
    EXPECT_EQ(m.subscribeEvents([&](uintptr_t w) { seen.push_back(w); }), 0);
    EXPECT_TRUE(m.raiseEvent(0x01010000));
    EXPECT_TRUE(m.raiseEvent(5));
    m.unsubscribeEvents();
    EXPECT_FALSE(m.raiseEvent(7));
    EXPECT_EQ(seen, (std::vector<uintptr_t>{0x01010000, 5}));
}

TEST_F(SimMachineTest, UnsubscribeWaitsForADeliveryInProgress) {
    SimMachine m(config, clock, folder);
    // The callback sets inside on entry and then spins until release, which holds the delivery
    // open for as long as the test needs.
    std::atomic<bool> inside{false}, release{false}, finished{false}, unsubscribed{false};
    m.subscribeEvents([&](uintptr_t) {
        inside = true;
        while (!release) std::this_thread::yield();
        finished = true;
    });
    std::thread raiser([&] { m.raiseEvent(1); });
    while (!inside) std::this_thread::yield();
    // Started only once the callback is known to be running, so the unsubscribe is certain to meet
    // a delivery in progress.
    std::thread unsubscriber([&] {
        m.unsubscribeEvents();
        unsubscribed = true;
        EXPECT_TRUE(finished);  // it returned only after the delivery ended
    });
    // Gives an unsubscribe that did not wait the time to return and be noticed. One that does wait
    // passes however slow the machine is.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unsubscribed);
    // Has to come before the joins: both threads depend on the callback ending, so joining first
    // would hang.
    release = true;
    unsubscriber.join();
    raiser.join();
}

TEST_F(SimMachineTest, ASubscriberMayUnsubscribeFromItsOwnCallback) {
    SimMachine m(config, clock, folder);
    int calls = 0;
    // Here the unsubscribe runs inside the delivery it would normally wait for; waiting for itself
    // would deadlock.
    m.subscribeEvents([&](uintptr_t) {
        ++calls;
        m.unsubscribeEvents();
    });
    EXPECT_TRUE(m.raiseEvent(1));
    EXPECT_FALSE(m.raiseEvent(2));
    EXPECT_EQ(calls, 1);
}

TEST_F(SimMachineTest, DriverDeviceIsPresentWhenItsFileOpens) {
    std::filesystem::path dir = folder / "sim-machine-driver";
    std::filesystem::create_directories(dir / "dev");
    std::ofstream(dir / "dev" / "Veskio").flush();
    // A relative name, looked up under the folder given to the machine, here dir.
    config.driverDevice = "dev/Veskio";
    SimMachine present(config, clock, dir);
    int handle = present.openDriverDevice();
    ASSERT_GE(handle, 0);
    // Preset to 9 so that the zeros below must have been written by the query.
    uint32_t a = 9, b = 9;
    EXPECT_TRUE(present.queryInputCounters(handle, a, b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    // Any other handle is not the driver's: both counters read 0.
    a = b = 9;
    EXPECT_FALSE(present.queryInputCounters(-1, a, b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_FALSE(present.queryInputCounters(handle + 100, a, b));

    // Changing config now affects only the machine built after it.
    config.driverDevice = "dev/Missing";
    SimMachine missing(config, clock, dir);
    EXPECT_EQ(missing.openDriverDevice(), -1);
}

TEST_F(SimMachineTest, DriverDeviceOpenDoesNotHangOnAFifo) {
    std::filesystem::path dir = folder / "sim-machine-fifo";
    std::filesystem::create_directories(dir);
    // mkfifo fails if the name already exists, so any leftover goes first.
    std::filesystem::remove(dir / "fifo");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    config.driverDevice = "fifo";
    SimMachine m(config, clock, dir);
    int handle = m.openDriverDevice();  // would block forever without O_NONBLOCK
    EXPECT_GE(handle, 0);
    std::filesystem::remove(dir / "fifo");
}

TEST_F(SimMachineTest, InputMovesTheLastInputTickAndTheCounters) {
    config.driverDevice = "/dev/null";
    SimMachine m(config, clock, folder);
    EXPECT_EQ(m.lastInputTick(), 1000u);
    int handle = m.openDriverDevice();
    ASSERT_GE(handle, 0);

    // The tick follows the clock at the moment of input(): 1000 + 2500 = 3500, then 3500 + 100 =
    // 3600.
    clock.advance(2500);
    m.input();
    EXPECT_EQ(m.lastInputTick(), 3500u);
    clock.advance(100);
    m.input();
    EXPECT_EQ(m.lastInputTick(), 3600u);
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(m.queryInputCounters(handle, a, b));
    // One input() raises both counters by one, so two calls give 2 and 2.
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 2u);
}

}  // namespace
}  // namespace nelvo
