#include "help/manual_choice.h"

namespace nelvo {

std::string_view messagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && *value) return value;
    }
    return {};
}

std::string_view manualForLocale(std::string_view locale) {
    // The codeset and modifier say nothing about the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    return locale == "pt_BR" ? kBrazilianManual : kGeneralManual;
}

}  // namespace nelvo
