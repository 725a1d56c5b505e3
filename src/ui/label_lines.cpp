/*
 * Cuts text into views of the caller's characters, which must outlive the result.
 */
#include "ui/label_lines.h"

namespace nelvo {

std::vector<std::u16string_view> splitLabelLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(kLineSeparator, start);
        if (at == std::u16string_view::npos) break;
        lines.push_back(text.substr(start, at - start));
        start = at + kLineSeparator.size();
    }
    // Runs even with nothing left, so a trailing separator yields an empty last line.
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace nelvo
