#include "platform/linux/sysfs_backlight.h"

#include <algorithm>
#include <vector>

#include "platform/linux/sysfs_attributes.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

// Lower is preferred; devices of an unknown type come last.
int typeRank(const fs::path& device) {
    const std::string type = sysfsAttribute(device, "type").value_or("");
    if (type == "firmware") return 0;
    if (type == "platform") return 1;
    if (type == "raw") return 2;
    return 3;
}

}  // namespace

SysfsBacklight::SysfsBacklight(fs::path root) {
    struct Candidate {
        int rank;
        fs::path device;
    };
    std::vector<Candidate> candidates;
    for (const fs::path& device : sysfsClassDevices(root)) {
        // A device without a readable maximum cannot be driven.
        auto max = sysfsNumber(device, "max_brightness");
        if (max && *max > 0) candidates.push_back({typeRank(device), device});
    }
    auto best = std::min_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.device.filename() < b.device.filename();
    });
    if (best != candidates.end()) device_ = best->device;
}

bool SysfsBacklight::present() const { return !device_.empty(); }

std::string SysfsBacklight::deviceName() const { return device_.empty() ? std::string() : device_.filename().string(); }

uint32_t SysfsBacklight::maxBrightness() const {
    if (device_.empty()) return 0;
    return clampToU32(sysfsNumber(device_, "max_brightness").value_or(0));
}

std::optional<uint32_t> SysfsBacklight::brightness() const {
    if (device_.empty()) return std::nullopt;
    auto value = sysfsNumber(device_, "actual_brightness");
    if (!value) value = sysfsNumber(device_, "brightness");
    if (!value) return std::nullopt;
    return clampToU32(*value);
}

}  // namespace nelvo
