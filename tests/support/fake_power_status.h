#pragma once
// The power status, as the test sets it: `status` is what a read returns
// (mains, high charge, 80 %, times unknown, until changed). With `readable`
// false a read fails and leaves a zeroed status behind, which says "battery",
// so code that uses a failed read shows it. Reads are counted, and recorded as
// "GetSystemPowerStatus" in the trace handed to the constructor. Thread-safe
// through set() and reads(); tests that run no thread may change the fields.
#include <cstdint>
#include <mutex>

#include "platform/ports/call_history.h"
#include "platform/ports/power_status_source.h"

namespace nelvo::test {

class FakePowerStatus : public PowerStatusSource {
public:
    FakePowerStatus() = default;
    explicit FakePowerStatus(CallHistory& trace) : trace_(&trace) {}

    bool read(SystemPowerStatus& out) override {
        if (trace_) trace_->record("GetSystemPowerStatus");
        std::lock_guard lock(mutex_);
        ++reads_;
        if (!readable) {
            out = SystemPowerStatus{};
            return false;
        }
        out = status;
        return true;
    }
    // Sets the mains line (0 battery, 1 mains, 255 unknown) and whether reads succeed.
    void set(uint8_t acLine, bool canRead = true) {
        std::lock_guard lock(mutex_);
        status.acLineStatus = acLine;
        readable = canRead;
    }
    int reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

    SystemPowerStatus status{1, 1, 80, SystemPowerStatus::kUnknownLifeTime, SystemPowerStatus::kUnknownLifeTime};
    bool readable = true;

private:
    CallHistory* trace_ = nullptr;
    std::mutex mutex_;
    int reads_ = 0;
};

}  // namespace nelvo::test
