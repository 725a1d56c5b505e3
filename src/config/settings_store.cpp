#include "config/settings_store.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "base/case_fold.h"
#include "base/global_state.h"
#include "base/write_log.h"
#include "config/config_state.h"
#include "config/data_path.h"
#include "config/device_names.h"
#include "config/mode_setting_names.h"
#include "config/options_file.h"
#include "config/profile_file.h"
#include "platform/ports/platform.h"
#include "platform/ports/settings_registry.h"

namespace nelvo {

namespace {

// Mode index order: each name is the mode's subkey and its defaults-file section.
constexpr const char16_t* kModeNames[] = {u"PowerSaving", u"Normal", u"HighPerformance", u"DVDplayback",
                                          u"DynamicSwitching"};

constexpr char16_t kInstallStampValue[] = u"InstallStatus";

// ---- batches and what could not be saved ------------------------------------

std::u16string folded(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = foldCase(c);
    return out;
}

// A key path with its empty components dropped, folded: the store's identity of a key.
std::u16string keyId(std::u16string_view keyPath) {
    std::u16string out;
    std::u16string part;
    auto flush = [&] {
        if (part.empty()) return;
        if (!out.empty()) out += u'\\';
        out += folded(part);
        part.clear();
    };
    for (char16_t c : keyPath) {
        if (c == u'\\') flush();
        else part += c;
    }
    flush();
    return out;
}

std::u16string valueId(std::u16string_view keyPath, std::u16string_view valueName) {
    return keyId(keyPath) + u'\0' + folded(valueName);
}

// The changes of this thread's open batch, in order.
struct OpenBatch {
    int depth = 0;
    std::vector<RegChange> changes;
    std::set<std::u16string> createdKeys;  // keyId
};
thread_local OpenBatch openBatch;

// Values (by valueId) and keys (by keyId) that could not be saved in this
// run; newer than the store's.
using Unsaved = UnsavedSettings;
Unsaved& unsaved() { return configState().unsaved; }

// Once until the next successful save: a failing disk must not flood the log.
void reportNotSaved() {
    Unsaved& u = unsaved();
    {
        std::lock_guard lock(u.mutex);
        if (u.reported) return;
        u.reported = true;
    }
    // The file store keeps a change it could not write and saves it with the
    // next change or a retry (it says when); a store that refuses keeps
    // nothing, and this run goes on with the values held here.
    WriteLog(u"Settings not saved: Nelvo goes on with them in memory");
}

void keepUnsaved(const std::vector<RegChange>& changes) {
    Unsaved& u = unsaved();
    std::lock_guard lock(u.mutex);
    for (const RegChange& c : changes) {
        if (c.valueName) u.values[valueId(c.keyPath, *c.valueName)] = c.value;
        else u.keys.insert(keyId(c.keyPath));
    }
}

void forgetUnsaved(const std::vector<RegChange>& changes) {
    Unsaved& u = unsaved();
    std::lock_guard lock(u.mutex);
    for (const RegChange& c : changes) {
        if (c.valueName) u.values.erase(valueId(c.keyPath, *c.valueName));
    }
    u.reported = false;
}

bool keyKnown(SettingsRegistry& registry, const std::u16string& keyPath) {
    const std::u16string id = keyId(keyPath);
    if (id.empty() || openBatch.createdKeys.count(id)) return true;
    {
        Unsaved& u = unsaved();
        std::lock_guard lock(u.mutex);
        if (u.keys.count(id)) return true;
    }
    return registry.keyExists(keyPath);
}

// Saves changes now; on failure they are kept in memory and reported.
bool saveChanges(SettingsRegistry& registry, const std::vector<RegChange>& changes) {
    if (changes.empty()) return true;
    if (registry.applyChanges(changes)) {
        forgetUnsaved(changes);
        return true;
    }
    keepUnsaved(changes);
    reportNotSaved();
    return false;
}

// The stored stamp; nullopt when it is missing or longer than any stamp the
// program writes, so that either case differs from every options stamp.
std::optional<std::u16string> storedInstallStamp() {
    const auto value = loadSettingValue(kMainKey, kInstallStampValue);
    if (!value) return std::nullopt;
    std::u16string text;
    for (std::size_t at = 0; at + 1 < value->data.size(); at += 2) {
        const auto c = static_cast<char16_t>(value->data[at] | (value->data[at + 1] << 8));
        if (c == u'\0') break;
        text += c;
    }
    if (text.size() > kInstallStampChars) return std::nullopt;
    return text;
}

bool settingMissing(const char16_t* valueName, const char16_t* modeName) {
    return !loadSettingValue(settingsKeyPath(modeName), valueName).has_value();
}

void writeDeviceStatesWhere(bool onlyMissing);

// Writes the value, or with onlyMissing only when it is not there.
void fillSetting(bool onlyMissing, const char16_t* valueName, const char16_t* modeName, uint32_t value) {
    if (onlyMissing && !settingMissing(valueName, modeName)) return;
    WriteSetting(valueName, modeName, value);
}

// The values a first run writes, or only those of them that are missing.
void fillSettings(bool onlyMissing) {
    const GlobalState& g = globalState;
    const uint32_t profile = static_cast<uint32_t>(g.optionsProfile);
    fillSetting(onlyMissing, u"profile", nullptr, profile);
    fillSetting(onlyMissing, u"profileAC", nullptr, profile);
    fillSetting(onlyMissing, u"profileDC", nullptr, 0);
    if (!g.SimpleSeries) fillSetting(onlyMissing, u"ACDCswitch", nullptr, static_cast<uint32_t>(g.optionsACDCswitch));
    writeDeviceStatesWhere(onlyMissing);
    if (g.SimpleSeries) return;

    const ProfileFile defaults = ProfileFile::load(dataPath(DefaultsFile));
    for (const char16_t* mode : kModeNames) {
        createSettingsKey(settingsKeyPath(mode));
        // Each mode's settings and then its devices' check values, copied from
        // the mode's defaults-file section into its subkey in the tables' order.
        for (const ModeSettingName& setting : modeSettingNames) {
            const std::u16string key(setting.value);
            const int32_t value = defaults.getInt(mode, key, 0);
            fillSetting(onlyMissing, key.c_str(), mode,
                        setting.inCpuEighths ? scaleDefaultCpu(value, g.cpuLevelCount)
                                             : static_cast<uint32_t>(value));
        }
        for (const DeviceNames& device : deviceNamesTable) {
            const std::u16string key(device.checkValue);
            fillSetting(onlyMissing, key.c_str(), mode, static_cast<uint32_t>(defaults.getInt(mode, key, 0)));
        }
    }
}

}  // namespace

SettingsBatch::SettingsBatch() { ++openBatch.depth; }

SettingsBatch::~SettingsBatch() {
    if (open_) commit();
}

bool SettingsBatch::commit() {
    if (!open_) return true;
    open_ = false;
    if (--openBatch.depth > 0) return true;
    std::vector<RegChange> changes = std::move(openBatch.changes);
    openBatch = OpenBatch{};
    SettingsRegistry& registry = *platform().registry;
    // Without a settings store there is nowhere to save and nothing to report.
    if (!registry.exists()) return changes.empty();
    return saveChanges(registry, changes);
}

std::optional<RegValue> loadSettingValue(const std::u16string& keyPath, const std::u16string& valueName) {
    if (openBatch.depth > 0 && !openBatch.changes.empty()) {
        const std::u16string id = valueId(keyPath, valueName);
        for (auto it = openBatch.changes.rbegin(); it != openBatch.changes.rend(); ++it) {
            if (it->valueName && valueId(it->keyPath, *it->valueName) == id) return it->value;
        }
    }
    {
        Unsaved& u = unsaved();
        std::lock_guard lock(u.mutex);
        if (!u.values.empty()) {
            auto found = u.values.find(valueId(keyPath, valueName));
            if (found != u.values.end()) return found->second;
        }
    }
    return platform().registry->queryValue(keyPath, valueName);
}

bool storeSettingValue(const std::u16string& keyPath, const std::u16string& valueName, const RegValue& value) {
    SettingsRegistry& registry = *platform().registry;
    if (!registry.exists()) return false;
    if (!keyKnown(registry, keyPath)) {
        // Never a silent success: the value has no key to go to.
        reportNotSaved();
        return false;
    }
    RegChange change{keyPath, valueName, value};
    if (openBatch.depth > 0) {
        openBatch.changes.push_back(std::move(change));
        return true;
    }
    return saveChanges(registry, {change});
}

bool createSettingsKey(const std::u16string& keyPath) {
    SettingsRegistry& registry = *platform().registry;
    if (!registry.exists()) return false;
    if (keyKnown(registry, keyPath)) return true;
    RegChange change{keyPath, std::nullopt, {}};
    if (openBatch.depth > 0) {
        openBatch.createdKeys.insert(keyId(keyPath));
        openBatch.changes.push_back(std::move(change));
        return true;
    }
    return saveChanges(registry, {change});
}

bool settingsOnlyInMemory() {
    Unsaved& u = unsaved();
    std::lock_guard lock(u.mutex);
    return !u.values.empty() || !u.keys.empty();
}

std::u16string settingsKeyPath(const char16_t* modeName) {
    std::u16string path = kMainKey;
    if (modeName && *modeName) {
        path += u'\\';
        path += modeName;
    }
    return path;
}

uint32_t ReadSetting(const char16_t* valueName, const char16_t* modeName) {
    auto value = loadSettingValue(settingsKeyPath(modeName), valueName);
    if (!value || value->data.size() > 4) return 0xFFFFFFFFu;
    // Read as four bytes whatever the type; shorter data leave the rest zero.
    uint32_t result = 0;
    for (size_t i = 0; i < value->data.size(); ++i) result |= uint32_t(value->data[i]) << (8 * i);
    return result;
}

bool WriteSetting(const char16_t* valueName, const char16_t* modeName, uint32_t value) {
    return storeSettingValue(settingsKeyPath(modeName), valueName, RegValue::dword(value));
}

std::u16string ReadInstallStamp() { return storedInstallStamp().value_or(std::u16string()); }

bool WriteInstallStamp(std::u16string_view stamp) {
    return storeSettingValue(kMainKey, kInstallStampValue, RegValue::sz(stamp));
}

uint32_t scaleDefaultCpu(int32_t eighths, int32_t levelCount) {
    const uint32_t product = static_cast<uint32_t>(eighths) * static_cast<uint32_t>(levelCount);
    // Exact in double for every 32-bit product; the result stays below 2^29 + 1.
    return static_cast<uint32_t>(static_cast<double>(product) / 8.0 + 0.5);
}

void writeDeviceStates() { writeDeviceStatesWhere(false); }

namespace {

void writeDeviceStatesWhere(bool onlyMissing) {
    static_assert(placesAreAnOrder(deviceNamesTable, &DeviceNames::firstRunPlace));
    static constexpr auto kOrder = rowsInOrder(deviceNamesTable, &DeviceNames::firstRunPlace);
    const GlobalState& g = globalState;
    for (int row : kOrder) {
        const DeviceNames& device = deviceNamesTable[static_cast<std::size_t>(row)];
        if (!passesSupportRule(device.firstRunSupported, g.*device.supportFlag, g)) continue;
        fillSetting(onlyMissing, std::u16string(device.regValue).c_str(), nullptr,
                    static_cast<uint32_t>(g.*device.scriptState));
    }
}

}  // namespace

int32_t readDefaultProfile() { return getProfileInt(dataPath(DefaultsFile), u"default", u"profile", 0); }

void FirstRunInit() {
    if (!platform().registry->exists()) return;
    const std::u16string_view optionsStamp(globalState.InstallStatus);
    const std::optional<std::u16string> stored = storedInstallStamp();

    SettingsBatch batch;
    if (stored && *stored == optionsStamp) {
        fillSettings(true);
        batch.commit();
        return;
    }
    createSettingsKey(kMainKey);
    WriteInstallStamp(optionsStamp);
    fillSettings(false);
    // When the store cannot be saved (or was never read), the filled values
    // stay in memory: the modes run on the shipped defaults instead of zeros.
    batch.commit();
}

}  // namespace nelvo
