#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/battery_devices.h"

namespace nelvo::test {

// The first battery slot (device 0; there is no other), its answers set by
// the test. The tag answers are taken in turn (the last one repeats), so a
// battery can be taken out mid-query; with `present` false the slot is empty
// (tag 0). Every query is recorded with the device and tag it was asked under.
// The queries may come from any thread.
class FakeBatteryDevices : public BatteryDevices {
public:
    std::optional<uint32_t> queryTag(unsigned device) override {
        std::lock_guard lock(mutex_);
        calls.push_back("tag " + std::to_string(device));
        if (device != 0) return std::nullopt;
        std::optional<uint32_t> tag = present ? tags.front() : std::optional<uint32_t>(0u);
        if (present && tags.size() > 1) tags.pop_front();
        current = tag.value_or(0);
        return tag;
    }
    bool queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) override {
        std::lock_guard lock(mutex_);
        calls.push_back("information " + std::to_string(device) + " " + std::to_string(tag));
        if (!informationWorks || tag != current) return false;
        out = information;
        return true;
    }
    bool queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) override {
        std::lock_guard lock(mutex_);
        calls.push_back("status " + std::to_string(device) + " " + std::to_string(tag));
        if (tag != current) return false;
        out = status;
        return true;
    }
    bool queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) override {
        std::lock_guard lock(mutex_);
        bool name = which == BatteryText::DeviceName;
        calls.push_back(std::string(name ? "device name " : "manufacturer ") + std::to_string(device) + " " +
                        std::to_string(tag));
        if (!textsWork || tag != current) return false;
        out = name ? deviceName : manufacturer;
        return true;
    }

    std::atomic<bool> present{true};
    std::deque<std::optional<uint32_t>> tags{7u};
    uint32_t current = 0;
    bool informationWorks = true;
    bool textsWork = true;
    BatteryInformation information{BatteryInformation::kSystemBattery, {'L', 'I', 'O', 'N'}, 48000, 44000};
    BatteryStatus status{BatteryStatus::kDischarging, 35200, 11100, -9000};
    std::u16string deviceName = u"DELL 4T7JN98";
    std::u16string manufacturer = u"SMP";
    std::vector<std::string> calls;

private:
    std::mutex mutex_;
};

}  // namespace nelvo::test
