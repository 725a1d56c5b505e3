/*
 * Hands out message numbers from one process-wide table, searched and extended under a single
 * lock, so threads asking for one name agree.
 */
#include "platform/ports/registered_messages.h"

#include <map>
#include <mutex>
#include <string>

namespace nelvo {

namespace {
constexpr uint32_t kFirstRegistered = 0xC000;
constexpr uint32_t kLastRegistered = 0xFFFF;
}  // namespace

uint32_t registerWindowMessage(std::u16string_view name) {
    static std::mutex mutex;
    static std::map<std::u16string, uint32_t, std::less<>> numbers;
    std::lock_guard lock(mutex);
    if (auto it = numbers.find(name); it != numbers.end()) return it->second;
    // Entries are never erased, so the size is the next free offset: the third name gets 0xC002.
    const uint32_t next = kFirstRegistered + static_cast<uint32_t>(numbers.size());
    if (next > kLastRegistered) return 0;
    numbers.emplace(std::u16string(name), next);
    return next;
}

}  // namespace nelvo
