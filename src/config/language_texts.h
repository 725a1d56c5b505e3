#pragma once
// The user-interface language and its texts.
#include <cstdint>

namespace nelvo {

// Picks the language file from the system language and "Language\Language.ini".
void ChooseLanguage();
// Creates the tooltips of the buttons and check boxes.
void createTooltips();

}  // namespace nelvo
