#include "config/language_texts.h"

namespace nelvo {

void ChooseLanguage() {
    // Filled in with its feature: picks the language file from the system language and "Language\Language.ini".
}

void createTooltips() {
    // Filled in with its feature: creates the tooltips of the buttons and check boxes.
}

}  // namespace nelvo
