#pragma once
// Comparing names without regard to case: settings keys and values, options
// sections and keys match this way.
#include <string_view>

namespace nelvo {

// Upper case for the letters whose case pairs are one code unit each (Latin,
// Greek, Cyrillic); any other unit as it is.
char16_t foldCase(char16_t c);

// Equal when each unit folds to the same.
bool equalNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace nelvo
