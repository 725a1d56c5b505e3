/*
 * Reads the whole of a command argument as one bounded unsigned number.
 */
#include "control/command_args.h"

#include <charconv>

namespace nelvo {

std::optional<uint64_t> parseCommandNumber(std::string_view text, uint64_t max) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it can't use, so "12ab" yields 12 with end short of
    // the text, and is refused.
    if (ec != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

}  // namespace nelvo
