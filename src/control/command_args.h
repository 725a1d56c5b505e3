#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace nelvo {

// A number in a control command: decimal, or hexadecimal after "0x"; nullopt
// when the text is not wholly such a number or is above `max`.
std::optional<uint64_t> parseCommandNumber(std::string_view text, uint64_t max = UINT64_MAX);

}  // namespace nelvo
