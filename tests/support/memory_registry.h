#pragma once
// An in-memory settings registry for tests: the same rules as the file store
// (keys and value names match without regard to case, values only in existing
// keys) with nothing written to disk.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/settings_registry.h"

namespace nelvo {

class MemoryRegistry : public SettingsRegistry {
public:
    bool createKey(const std::u16string& keyPath) override;
    bool keyExists(const std::u16string& keyPath) override;
    std::optional<RegValue> queryValue(const std::u16string& keyPath,
                                       const std::u16string& valueName) override;
    bool setValue(const std::u16string& keyPath, const std::u16string& valueName,
                  const RegValue& value) override;
    // All or nothing, counted as one save.
    bool applyChanges(const std::vector<RegChange>& changes) override;

    // Test helpers.
    // How many saves a file store would have made: each successful change
    // outside a batch, and each successful batch.
    int saves();
    // The value as a REG_DWORD; nullopt when missing or not a 4-byte REG_DWORD.
    std::optional<uint32_t> dword(const std::u16string& keyPath, const std::u16string& valueName);
    // Creates the key when needed and stores a REG_DWORD.
    void putDword(const std::u16string& keyPath, const std::u16string& valueName, uint32_t value);
    // The names of the key's values as first written, in case-insensitive order.
    std::vector<std::u16string> valueNames(const std::u16string& keyPath);
    // Every existing key path (as first created), parents included.
    std::vector<std::u16string> keyPaths();
    // The names of the values written to the key by successful writes, oldest
    // first, one per write (a value written twice is listed twice).
    std::vector<std::u16string> writtenNames(const std::u16string& keyPath);
    void forgetWrites();
    // While set, setValue and createKey fail as a store that cannot be saved does.
    void setFailWrites(bool fail);
    void clear();

private:
    struct Key {
        std::u16string path;  // as first created
        // folded name -> (name as first written, value)
        std::map<std::u16string, std::pair<std::u16string, RegValue>> values;
    };
    // Keys by folded path; a path is its components joined by single backslashes.
    std::map<std::u16string, Key> keys_;
    std::mutex mutex_;
    bool failWrites_ = false;
    int saves_ = 0;
    // (folded key path, value name) of each write, oldest first.
    std::vector<std::pair<std::u16string, std::u16string>> writes_;

    Key* findLocked(const std::u16string& keyPath);
};

}  // namespace nelvo
