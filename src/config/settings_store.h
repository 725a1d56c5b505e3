#pragma once
// The user's settings in the registry: "Software\VeskAP\Tamber" and one
// subkey per mode, and the first-run fill from the options and defaults files.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ports/settings_registry.h"

namespace nelvo {

inline constexpr char16_t kMainKey[] = u"Software\\VeskAP\\Tamber";

// The longest installation stamp kept: the options file's InstallStatus text.
inline constexpr std::size_t kInstallStampChars = 255;

// Groups the settings changes this thread makes while it lives into one save:
// an action writes the settings file once, and every change of it is stored
// or none is. A batch opened inside another joins it; the outermost one saves.
class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();  // commit() when it was not called
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
    // Saves the batch (the outermost one; an inner one returns true). False
    // when it could not be saved: that is reported once, and the values stay
    // in memory, so this run goes on with them.
    bool commit();

private:
    bool open_ = true;
};

// A settings value as the program sees it: this thread's open batch first,
// then what could not be saved in this run, then the store.
std::optional<RegValue> loadSettingValue(const std::u16string& keyPath, const std::u16string& valueName);
// Stores a value in an existing key (or one created earlier in the batch).
// False when the key is missing or the store could not be saved; a failure
// to save is reported once and the value kept in memory for this run.
bool storeSettingValue(const std::u16string& keyPath, const std::u16string& valueName, const RegValue& value);
// Creates a key and its parents (in the open batch, when there is one).
bool createSettingsKey(const std::u16string& keyPath);
// Whether the settings of this run live only in memory because the store
// cannot save them (the shipped defaults, and what was changed since).
bool settingsOnlyInMemory();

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
// readOptionsFile) differs from the stored one, or no stamp is stored. The
// fill is one save with the stamp in it: an interrupted or failed fill leaves
// no stamp, so the next start fills again. With equal stamps, values the fill
// writes that are missing (a mode key lost, a file cut by hand) are filled in
// and nothing else changes. When the fill cannot be saved the program runs on
// the filled values in memory, and says so once.
void FirstRunInit();

}  // namespace nelvo
