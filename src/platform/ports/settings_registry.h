#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nelvo {

// Registry value types, numbered as the Windows registry numbers them.
enum class RegType : uint32_t { Sz = 1, Dword = 4 };

struct RegValue {
    RegType type = RegType::Dword;
    std::vector<uint8_t> data;  // REG_DWORD: 4 bytes little-endian; REG_SZ: raw UTF-16LE bytes

    static RegValue dword(uint32_t value);
    // The text's characters, two bytes each, without a terminating zero.
    static RegValue sz(std::u16string_view text);
    bool operator==(const RegValue&) const = default;
};

// One change of a batch: a key to create (valueName unset), or a value to
// store in an existing key or in one an earlier change of the batch creates.
struct RegChange {
    std::u16string keyPath;
    std::optional<std::u16string> valueName;
    RegValue value;
};

// The current user's registry tree. Key paths are relative to the user's root
// and use backslashes ("Software\VeskAP\Tamber\Normal"); key paths and value
// names match without regard to case. Every method is thread-safe.
class SettingsRegistry {
public:
    virtual ~SettingsRegistry() = default;
    // False only for the stand-in (null_ports.h): the settings then live in
    // nothing, silently, and the first-run set-up is skipped.
    virtual bool exists() const { return true; }
    // Creates the key and its missing parents; true when it exists afterwards.
    virtual bool createKey(const std::u16string& keyPath) = 0;
    virtual bool keyExists(const std::u16string& keyPath) = 0;
    // nullopt when the key or the value is missing.
    virtual std::optional<RegValue> queryValue(const std::u16string& keyPath,
                                               const std::u16string& valueName) = 0;
    // Stores the value in an existing key; false when the key does not exist or
    // the store could not be saved.
    virtual bool setValue(const std::u16string& keyPath, const std::u16string& valueName,
                          const RegValue& value) = 0;
    // Makes all the changes as one: every one of them is stored, or none is
    // and the result is false (a set into a missing key fails the batch). A
    // store that saves to disk writes the file once for the whole batch. This
    // fallback, for stores that save nothing, makes them one by one.
    virtual bool applyChanges(const std::vector<RegChange>& changes);
};

}  // namespace nelvo
