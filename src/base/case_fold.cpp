/*
 * Compares UTF-16 text without regard to case by folding one unit at a time to its capital, using
 * range offsets for Latin, Greek and Cyrillic; other units stay as they are.
 */
#include "base/case_fold.h"

#include <cstddef>

namespace nelvo {

char16_t foldCase(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c == 0x130 || c == 0x131) return c;  // dotted I and dotless i pair with ASCII
    // Capitals are even here, so clearing the low bit folds 0x101 to 0x100; in the next ranges
    // they are odd, and 0x13A becomes 0x139.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return char16_t(c & ~1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : char16_t(c - 1);
    // Final sigma 0x3C2 would land on the unassigned 0x3A2, so it joins 0x3C3 at 0x3A3.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char16_t(0x3A3) : char16_t(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    return c;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

}  // namespace nelvo
