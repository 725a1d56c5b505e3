/*
 * Turns the process's locale into a numeric language identifier. The first non-empty environment
 * variable supplies the name, and a prefix table scanned front to back supplies the number. A
 * missing locale and an unmatched name both end at US English.
 */
#include "platform/linux/locale_system_info.h"

#include <cstdlib>
#include <string_view>

namespace nelvo {

namespace {
struct LocaleId {
    std::string_view prefix;
    uint16_t id;
};
// Longest names first: "pt_BR" must win over "pt".
constexpr LocaleId kLocaleIds[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_CN", 0x0804}, {"de_DE", 0x0407},
    {"fr_FR", 0x040C}, {"es_ES", 0x0C0A}, {"it_IT", 0x0410}, {"ja_JP", 0x0411},
    {"ko_KR", 0x0412}, {"ru_RU", 0x0419}, {"en", 0x0409},    {"pt", 0x0816},
    {"zh", 0x0804},    {"de", 0x0407},    {"fr", 0x040C},    {"es", 0x0C0A},
    {"it", 0x0410},    {"ja", 0x0411},    {"ko", 0x0412},    {"ru", 0x0419},
};
constexpr uint16_t kEnglishUs = 0x0409;
}  // namespace

uint16_t languageIdOfLocale(const char* locale) {
    if (!locale || !*locale) return kEnglishUs;
    std::string_view name(locale);
    // "de_AT.UTF-8" misses "de_DE", then matches "de" with '_' after it and gives 0x0407.
    for (const LocaleId& entry : kLocaleIds) {
        if (name.substr(0, entry.prefix.size()) != entry.prefix) continue;
        // "pt" must not match "ptx": the prefix ends the name or is followed by a separator.
        if (name.size() == entry.prefix.size()) return entry.id;
        char next = name[entry.prefix.size()];
        if (next == '_' || next == '.' || next == '@') return entry.id;
    }
    return kEnglishUs;
}

uint16_t LocaleSystemInfo::defaultLangId() {
    // The order is the POSIX precedence. The first non-empty variable decides even when its name
    // is unknown: LC_ALL=C gives US English whatever LANG says.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return languageIdOfLocale(value);
    }
    return kEnglishUs;
}

}  // namespace nelvo
