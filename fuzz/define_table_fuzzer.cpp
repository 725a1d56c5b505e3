// The control-name scan of define.ini: "#define NAME NUMBER" pairs anywhere
// in UTF-16 text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/define_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nelvo::DefineTable table =
        nelvo::DefineTable::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (table.entries().size() > nelvo::DefineTable::kMaxEntries) __builtin_trap();
    for (const auto& entry : table.entries()) {
        if (entry.name.empty() || entry.name.size() > nelvo::DefineTable::kMaxNameChars) __builtin_trap();
        if (table.find(entry.number) == nullptr) __builtin_trap();
    }
    return 0;
}
