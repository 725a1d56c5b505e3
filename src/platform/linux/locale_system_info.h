#pragma once
#include "platform/ports/system_info.h"

namespace nelvo {

// The real system's facts in the numbering the program expects: version 6.1
// (the program's newest supported scheme interface), no WOW64, and the
// language identifier mapped from the locale (LC_ALL, LC_MESSAGES or LANG).
class LocaleSystemInfo : public SystemInfo {
public:
    OsVersion version() override { return {6, 1}; }
    bool isWow64() override { return false; }
    uint16_t defaultLangId() override;
    uint32_t defaultLcid() override { return defaultLangId(); }
};

// The Windows language identifier of a locale name such as "pt_BR.UTF-8";
// English (United States) when the name is unknown.
uint16_t languageIdOfLocale(const char* locale);

}  // namespace nelvo
