#pragma once
// Which user manual NelvoHelp opens: the one of the user's message language.
#include <string_view>

namespace nelvo {

inline constexpr std::string_view kGeneralManual = "Nelvo User Manual.pdf";
inline constexpr std::string_view kBrazilianManual = "Nelvo User Manual_PT.pdf";

// The locale that decides the language of messages: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty (as the C library decides
// it); empty when none is.
std::string_view messagesLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The manual for a locale name "language[_TERRITORY][.codeset][@modifier]":
// the Brazilian Portuguese manual for pt_BR only; Portugal's Portuguese and
// every other locale, "C" and the empty name get the general one.
std::string_view manualForLocale(std::string_view locale);

}  // namespace nelvo
