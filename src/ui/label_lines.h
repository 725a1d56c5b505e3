#pragma once
// Line breaks in the texts of labels and check boxes: the two characters
// backslash and n (as the language files write them) separate lines.
#include <string_view>
#include <vector>

namespace nelvo {

inline constexpr std::u16string_view kLineSeparator = u"\\n";

// The pieces between separators, in order; a text without one is one line,
// and an empty piece stays a line of its own.
std::vector<std::u16string_view> splitLabelLines(std::u16string_view text);

}  // namespace nelvo
