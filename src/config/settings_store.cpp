#include "config/settings_store.h"

#include "platform/ports/platform.h"
#include "platform/ports/settings_registry.h"

namespace nelvo {

std::u16string settingsKeyPath(const char16_t* modeName) {
    std::u16string path = kMainKey;
    if (modeName && *modeName) {
        path += u'\\';
        path += modeName;
    }
    return path;
}

uint32_t ReadSetting(const char16_t* valueName, const char16_t* modeName) {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return 0xFFFFFFFFu;
    auto value = registry->queryValue(settingsKeyPath(modeName), valueName);
    if (!value || value->data.size() > 4) return 0xFFFFFFFFu;
    // Read as four bytes whatever the type; shorter data leave the rest zero.
    uint32_t result = 0;
    for (size_t i = 0; i < value->data.size(); ++i) result |= uint32_t(value->data[i]) << (8 * i);
    return result;
}

bool WriteSetting(const char16_t* valueName, const char16_t* modeName, uint32_t value) {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return false;
    return registry->setValue(settingsKeyPath(modeName), valueName, RegValue::dword(value));
}

void FirstRunInit() {
    // Filled in with the configuration: fills the registry on the first run of an installation.
}

}  // namespace nelvo
