/*
 * Keeps simulated processes as id and name pairs in start order. start() appends, stop() removes
 * by name, and the queries read the same list under one mutex. The failure switch affects
 * processIds() alone.
 */
#include "platform/sim/sim_processes.h"

#include <algorithm>

namespace nelvo {

namespace {
// Ids go up in fours, as the system it models hands them out.
constexpr uint32_t kIdStep = 4;
}  // namespace

bool SimProcesses::processIds(std::vector<uint32_t>& out) {
    std::lock_guard lock(mutex_);
    // Cleared before the failure check, so a failed call leaves an empty list, not old ids.
    out.clear();
    if (failing_) return false;
    for (const auto& process : processes_) out.push_back(process.first);
    return true;
}

std::optional<std::u16string> SimProcesses::programName(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(processes_.begin(), processes_.end(), [id](const auto& p) { return p.first == id; });
    if (it == processes_.end()) return std::nullopt;
    return it->second;
}

uint32_t SimProcesses::start(std::u16string name) {
    std::lock_guard lock(mutex_);
    uint32_t id = nextId_;
    nextId_ += kIdStep;
    processes_.emplace_back(id, std::move(name));
    return id;
}

bool SimProcesses::stop(std::u16string_view name) {
    std::lock_guard lock(mutex_);
    // Searches from the back, so of several processes with one name the last started goes.
    auto it = std::find_if(processes_.rbegin(), processes_.rend(), [name](const auto& p) { return p.second == name; });
    if (it == processes_.rend()) return false;
    // base() points one past the element, so for a match at index 1 it takes next(it) to erase 1
    // and not 2.
    processes_.erase(std::next(it).base());
    return true;
}

void SimProcesses::setFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

std::vector<std::pair<uint32_t, std::u16string>> SimProcesses::processes() {
    std::lock_guard lock(mutex_);
    return processes_;
}

}  // namespace nelvo
