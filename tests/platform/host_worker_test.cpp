// The host's calls from the window's thread go to one worker: they return at
// once, run in the order they were made, and the exit waits for them only so
// long.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/host_deferred_calls.h"
#include "platform/linux/host_worker.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using Stopwatch = std::chrono::steady_clock;

// Power settings that note each call and wait at `gate` first, as a call to a
// stalled service would.
class StalledPower : public PowerActions {
public:
    bool setBacklightPercent(int percent) override { return note("backlight " + std::to_string(percent)); }
    bool setPowerProfile(const std::string& profile) override { return note("profile " + profile); }
    bool setDisplayOffSeconds(uint32_t seconds) override { return note("display " + std::to_string(seconds)); }
    bool setIdleSleep(uint32_t sleep, uint32_t hibernate) override {
        return note("sleep " + std::to_string(sleep) + " " + std::to_string(hibernate));
    }
    bool canHibernate() override { return hibernate; }

    bool note(const std::string& call) {
        gate.wait();
        std::lock_guard lock(mutex);
        calls.push_back(call);
        return true;
    }
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::mutex mutex;
    std::vector<std::string> calls;
    bool hibernate = false;
};

TEST(HostWorker, CallsReturnAtOnceAndRunInOrder) {
    StalledPower power;
    HostWorker worker;
    HostAnswers answers;
    DeferredPowerActions deferred(worker, power, HostServices{}, answers);
    const auto start = Stopwatch::now();
    deferred.setBacklightPercent(40);
    deferred.setPowerProfile("performance");
    deferred.setDisplayOffSeconds(300);
    deferred.setIdleSleep(600, 1200);
    // The service has not answered: the caller was not held (a generous bound, not a speed goal).
    EXPECT_LT(Stopwatch::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(power.taken().empty());
    power.open.set_value();
    ASSERT_TRUE(worker.drain(std::chrono::seconds(10)));
    // Logind said the machine cannot hibernate: no hibernate timer, whatever the plug-in was told before.
    EXPECT_THAT(power.taken(), ElementsAre("backlight 40", "profile performance", "display 300", "sleep 600 0"));
}

TEST(HostWorker, TheExitWaitsSoLongThenDropsWhatIsLeft) {
    StalledPower power;
    HostWorker worker;
    HostAnswers answers;
    DeferredPowerActions deferred(worker, power, HostServices{}, answers);
    deferred.setBacklightPercent(10);
    deferred.setBacklightPercent(20);
    deferred.setBacklightPercent(30);
    // The first call stalls past the wait; it ends (as a bus call ends by its own time limit) later.
    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        power.open.set_value();
    });
    const auto start = Stopwatch::now();
    EXPECT_EQ(worker.stop(std::chrono::milliseconds(100)), 2u);
    EXPECT_LT(Stopwatch::now() - start, std::chrono::seconds(5));
    EXPECT_THAT(power.taken(), ElementsAre("backlight 10"));
    // Nothing runs once stopped.
    EXPECT_FALSE(deferred.setBacklightPercent(50));
    EXPECT_EQ(worker.stop(std::chrono::milliseconds(100)), 0u);
}

}  // namespace
}  // namespace nelvo
