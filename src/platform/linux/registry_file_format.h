#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/settings_registry.h"

// The settings file's format, "Windows Registry Editor Version 5.00" exports
// of the current user's tree: reading its bytes into keys and writing keys as
// its bytes. Pure functions on text; RegistryFileStore does the file handling.
//
// Written as UTF-8 without a byte-order mark; read as UTF-8 (with or without
// one) or as UTF-16LE after its byte-order mark. A REG_SZ is written as "text"
// only when its bytes are well-formed UTF-16 of even length without a zero or
// another control character, otherwise as hex(1): bytes; dword: for a 4-byte
// REG_DWORD, hex: for type 3, hex(N): for the rest. Key paths and value names
// match without regard to case; the first spelling is kept.
namespace nelvo::registry_file {

// Far above any real tree (Nelvo's own keys hold about 20 values, and there
// are six of them), low enough that a key or value lookup, a scan, stays in
// microseconds and a tree at the caps fits the largest file read.
constexpr std::size_t kMaxValuesPerKey = 10000;
constexpr std::size_t kMaxKeys = 10000;
// Characters of a key path below HKEY_CURRENT_USER (Nelvo's are under 50).
constexpr std::size_t kMaxKeyPathChars = 1024;
// Far beyond any settings tree; a bigger file is not one of ours.
constexpr std::size_t kMaxFileSize = 16u << 20;

constexpr std::u16string_view kHive = u"HKEY_CURRENT_USER";

struct NamedValue {
    std::u16string name;
    RegValue value;
    bool operator==(const NamedValue&) const = default;
};
struct Key {
    std::u16string path;             // as first created; empty for the root
    std::vector<NamedValue> values;  // in the order they were first set
    bool operator==(const Key&) const = default;
};

// A line that was not read and why (line 0: the file as a whole).
struct LineError {
    std::size_t line = 0;
    std::string why;
};

// What a file held beyond the caps.
struct OverCap {
    std::size_t values = 0;        // beyond kMaxValuesPerKey in their key
    std::size_t fullKeys = 0;      // keys that had values beyond it
    std::u16string firstFullKey;   // the first of them
    std::size_t keys = 0;          // beyond kMaxKeys
    std::size_t valuesOfKeys = 0;  // the values of those keys
    bool any() const { return values != 0 || keys != 0; }
};

struct Parsed {
    // NotSettings: the bytes are not a settings file at all (too large, no
    // header), `fatal` says why. Stopped: termination was requested while
    // reading. Read: `keys` holds every line that reads (keys[0] is the root),
    // the lines that do not are listed in `dropped` (ascending), and the
    // values and keys beyond the caps are counted in `overCap`.
    enum class Outcome { Read, NotSettings, Stopped };
    Outcome outcome = Outcome::NotSettings;
    LineError fatal;
    std::vector<Key> keys;
    std::vector<LineError> dropped;
    OverCap overCap;
};

// Reads the file's bytes, in time linear in their size.
Parsed parse(std::string_view bytes);
// The file's bytes for the keys, each followed by a blank line, in order.
std::string format(const std::vector<Key>& keys);

// A key or value name the file can hold on one line and read back unchanged:
// well-formed UTF-16 without a control character.
bool validName(std::u16string_view name);
// Splits "a\b\c" into its names; empty for the root. False for an empty name
// ("a\\b", "\a", "a\"), one the file cannot hold, or a path longer than
// kMaxKeyPathChars.
bool splitKeyPath(std::u16string_view path, std::vector<std::u16string>& parts);

}  // namespace nelvo::registry_file
