#pragma once
// The user's settings in the registry: "Software\VeskAP\Tamber" and one
// subkey per mode, and the first-run fill from the options and defaults files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelvo {

inline constexpr char16_t kMainKey[] = u"Software\\VeskAP\\Tamber";

// The longest installation stamp kept: the options file's InstallStatus text.
inline constexpr std::size_t kInstallStampChars = 255;

// The key path of the main key (mode empty or null) or of a mode's subkey.
std::u16string settingsKeyPath(const char16_t* modeName);

// One 32-bit value of the main key (modeName null) or of a mode's subkey;
// 0xFFFFFFFF (-1) when the key or value is missing or longer than four bytes.
uint32_t ReadSetting(const char16_t* valueName, const char16_t* modeName = nullptr);

// Stores a REG_DWORD in the existing key; nothing is written when the key does
// not exist.
bool WriteSetting(const char16_t* valueName, const char16_t* modeName, uint32_t value);

// The stored installation stamp, the main key's "InstallStatus" read as UTF-16
// up to its first zero character (a terminating zero may or may not be
// stored). Empty when the key or value is missing or the text is longer than
// kInstallStampChars: a longer stamp was never written by the program.
std::u16string ReadInstallStamp();

// Stores "InstallStatus" as REG_SZ: the text's characters, two bytes each,
// without a terminating zero. False when the main key is missing or the store
// fails.
bool WriteInstallStamp(std::u16string_view stamp);

// The processor speed level for a defaults-file "CPU" value in eighths of the
// full range: the integer part of (value x levelCount) / 8 + 0.5, the product
// taken as an unsigned 32-bit number.
uint32_t scaleDefaultCpu(int32_t eighths, int32_t levelCount);

// Writes RegAudio ... RegLongB for every device feature the series script
// declared supported, with the state code the script gave it.
void writeDeviceStates();

// Key "profile" of section [default] of the defaults file (0 when missing):
// the mode whose timed check boxes the Default command uses.
int32_t readDefaultProfile();

// Fills the registry from the options and defaults files when the
// installation stamp of the options file (globalState.InstallStatus, read by
// readOptionsFile) differs from the stored one, or no stamp is stored.
void FirstRunInit();

}  // namespace nelvo
