// The settings file (registry.reg): every file is either refused as a whole
// or read line by line; what was read, written out again, reads back the
// same with no line dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/registry_file_store.h"

using nelvo::RegistryFileStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const RegistryFileStore::ParsedFile parsed = RegistryFileStore::parseFile(bytes);
    if (!parsed.readable) return 0;
    const std::string written = RegistryFileStore::formatFile(parsed.keys);
    const RegistryFileStore::ParsedFile again = RegistryFileStore::parseFile(written);
    if (!again.readable || again.droppedLines != 0) __builtin_trap();
    // Empty keys are not written; compare the keys that hold values.
    auto withValues = [](const std::vector<RegistryFileStore::Key>& keys) {
        std::vector<RegistryFileStore::Key> kept;
        for (const auto& key : keys)
            if (!key.values.empty()) kept.push_back(key);
        return kept;
    };
    if (withValues(again.keys) != withValues(parsed.keys)) __builtin_trap();
    return 0;
}
