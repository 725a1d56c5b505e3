// The settings file (registry.reg): every file is either refused as a whole
// or read line by line; what was read, written out again, reads back the
// same with no line dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/registry_file_format.h"

namespace registry_file = nelvo::registry_file;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const registry_file::Parsed parsed = registry_file::parse(bytes);
    if (parsed.outcome != registry_file::Parsed::Outcome::Read) return 0;
    const std::string written = registry_file::format(parsed.keys);
    const registry_file::Parsed again = registry_file::parse(written);
    if (again.outcome != registry_file::Parsed::Outcome::Read || !again.dropped.empty()) __builtin_trap();
    // Empty keys are not written; compare the keys that hold values.
    auto withValues = [](const std::vector<registry_file::Key>& keys) {
        std::vector<registry_file::Key> kept;
        for (const auto& key : keys)
            if (!key.values.empty()) kept.push_back(key);
        return kept;
    };
    if (withValues(again.keys) != withValues(parsed.keys)) __builtin_trap();
    return 0;
}
