// The log's formatter (wvsprintf syntax; format strings also come from the
// language files): any format with any arguments stays within its buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/wide_format.h"

using nelvo::FormatArg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the arguments' kinds, the second the cut; the rest
    // is the format as UTF-16.
    const uint8_t kinds = data[0];
    const size_t maxChars = data[1] * 2u;
    std::u16string format;
    for (size_t i = 2; i + 1 < size; i += 2) format += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const std::u16string text = format.substr(0, 40);
    std::vector<FormatArg> args;
    for (int i = 0; i < 4; ++i) {
        switch ((kinds >> (2 * i)) & 3) {
            case 0: args.emplace_back(static_cast<int32_t>(size * 7919 - 100000)); break;
            case 1: args.emplace_back(static_cast<uint64_t>(0xFFFFFFFFFFull * size)); break;
            case 2: args.emplace_back(static_cast<char16_t>(format.empty() ? u'x' : format[0])); break;
            default: args.emplace_back(std::u16string_view(text)); break;
        }
    }
    const std::u16string out = nelvo::formatWide(format, args, maxChars);
    if (out.size() > maxChars) __builtin_trap();
    return 0;
}
