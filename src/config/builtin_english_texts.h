#pragma once
// The English texts every copy of the program carries.

namespace nelvo {

// A language text file (UTF-8, one [dynamic] section) with the shipped
// English texts: what the window shows when the chosen language file is
// missing or damaged.
extern const char kBuiltInEnglishTexts[];

}  // namespace nelvo
