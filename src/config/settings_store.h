#pragma once
// The user's settings in the registry: "Software\VeskAP\Tamber" and one
// subkey per mode.
#include <cstdint>
#include <string>

namespace nelvo {

inline constexpr char16_t kMainKey[] = u"Software\\VeskAP\\Tamber";

// The key path of the main key (mode empty or null) or of a mode's subkey.
std::u16string settingsKeyPath(const char16_t* modeName);

// One 32-bit value of the main key (modeName null) or of a mode's subkey;
// 0xFFFFFFFF (-1) when the key or value is missing or longer than four bytes.
uint32_t ReadSetting(const char16_t* valueName, const char16_t* modeName = nullptr);

// Stores a REG_DWORD in the existing key; nothing is written when the key does
// not exist.
bool WriteSetting(const char16_t* valueName, const char16_t* modeName, uint32_t value);

// Fills the registry from the options and defaults files when the installation
// stamp changed.
void FirstRunInit();

}  // namespace nelvo
