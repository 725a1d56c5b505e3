/*
 * Chooses one backlight device under the root folder, reads its brightness, and keeps count of the
 * program's own writes. The chosen path, the write counters and the handler are shared between
 * threads under one mutex. Readers copy the path first and read the files after the lock is
 * released, so slow file access holds up nobody else. A rescan may change the device between two
 * calls.
 */
#include "platform/linux/sysfs_backlight.h"

#include <algorithm>
#include <vector>

#include "platform/linux/sysfs_attributes.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

// Lower is preferred; devices of an unknown type come last.
int typeRank(const fs::path& device) {
    // A missing type reads as empty text and so ranks last.
    const std::string type = sysfsAttribute(device, "type").value_or("");
    if (type == "firmware") return 0;
    if (type == "platform") return 1;
    if (type == "raw") return 2;
    return 3;
}

}  // namespace

SysfsBacklight::SysfsBacklight(fs::path root) : root_(std::move(root)) { rescan(); }

bool SysfsBacklight::rescan() {
    struct Candidate {
        int rank;
        fs::path device;
    };
    std::vector<Candidate> candidates;
    for (const fs::path& device : sysfsClassDevices(root_)) {
        // A device without a readable maximum cannot be driven.
        auto max = sysfsNumber(device, "max_brightness");
        if (max && *max > 0) candidates.push_back({typeRank(device), device});
    }
    auto best = std::min_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // Type decides first and the folder name breaks ties: "b" of type firmware (0) beats "a"
        // of type raw (2), but between two raw devices "a" wins.
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.device.filename() < b.device.filename();
    });
    // With no usable device the path is empty, which present() and the readers take as absent.
    const fs::path chosen = best != candidates.end() ? best->device : fs::path();
    std::lock_guard lock(mutex_);
    // True means the choice changed, including to or from no device at all.
    if (chosen == device_) return false;
    device_ = chosen;
    return true;
}

fs::path SysfsBacklight::device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

bool SysfsBacklight::present() const { return !device().empty(); }

std::string SysfsBacklight::deviceName() const { return device().filename().string(); }

uint32_t SysfsBacklight::maxBrightness() const {
    const fs::path d = device();
    if (d.empty()) return 0;
    return clampToU32(sysfsNumber(d, "max_brightness").value_or(0));
}

std::optional<uint32_t> SysfsBacklight::brightness() const {
    const fs::path d = device();
    if (d.empty()) return std::nullopt;
    // The level the hardware reports is preferred; the requested one stands in when that cannot be
    // read.
    auto value = sysfsNumber(d, "actual_brightness");
    if (!value) value = sysfsNumber(d, "brightness");
    if (!value) return std::nullopt;
    return clampToU32(*value);
}

// Both counters are copied under one lock, so they belong to the same moment.
SysfsBacklight::OwnWrites SysfsBacklight::ownWrites() const {
    std::lock_guard lock(mutex_);
    return ownWrites_;
}

void SysfsBacklight::onOwnWriteEnded(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    ownWriteEnded_ = std::move(handler);
}

// An OwnWrite object spans one write: underWay rises by one here and falls by one in the
// destructor, as `ended` rises.
SysfsBacklight::OwnWrite::OwnWrite(SysfsBacklight& backlight) : backlight_(backlight) {
    std::lock_guard lock(backlight_.mutex_);
    ++backlight_.ownWrites_.underWay;
}

SysfsBacklight::OwnWrite::~OwnWrite() {
    std::lock_guard lock(backlight_.mutex_);
    --backlight_.ownWrites_.underWay;
    // `ended` is not lowered here, so comparing two snapshots reveals a write that began and
    // finished between them, when underWay looks unchanged.
    ++backlight_.ownWrites_.ended;
    // Under the lock, so no call reaches a watcher after it stopped them.
    if (backlight_.ownWriteEnded_) backlight_.ownWriteEnded_();
}

}  // namespace nelvo
