#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/settings_registry.h"

namespace nelvo {

// The current user's registry tree kept in one text file in the format of
// "Windows Registry Editor Version 5.00" exports, written as UTF-8 without a
// byte-order mark (a UTF-16LE file with a byte-order mark is read as well).
//
// The file is read once, by the constructor. A missing file is an empty tree.
// A file that cannot be parsed is renamed to "<name>.corrupt-YYYYMMDD-HHMMSS"
// (".N" appended when that name exists), both paths are reported on standard
// error and the store starts empty. A file that exists but cannot be read at
// all (no permission, not a regular file) is reported and left in place, and
// the store then refuses every change so that the file is never replaced.
//
// Every change rewrites the whole file atomically: a new file (mode 0600) in
// the same folder, flushed to disk, renamed over the old one, then the folder
// is flushed. When that fails, the change is undone in memory and reported as
// a failure, so what the store reads back is always what is on disk. The
// folder is created (mode 0700) by the first save.
//
// Values of a REG_SZ are the raw UTF-16 bytes given: they are written as
// "text" only when the bytes are well-formed UTF-16 of even length without a
// zero or another control character, otherwise as hex(1): bytes, so odd
// lengths, embedded zeros and terminating zeros read back exactly. No
// terminating zero is added to or expected from a "text" value. Values of
// other types are kept as well: dword: for 4-byte REG_DWORD, hex: for type 3,
// hex(N): for the rest.
//
// Key paths and value names match without regard to case (ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic letters); the first spelling is kept.
// An empty key path is the root of the user's tree. Key paths with an empty
// component, and names that contain a control character or are not
// well-formed UTF-16, are refused: the file could not hold them.
//
// One mutex guards everything, so one store can serve every thread.
class RegistryFileStore final : public SettingsRegistry {
public:
    explicit RegistryFileStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/nelvo/registry.reg, with ~/.config when XDG_CONFIG_HOME
    // is unset, empty or relative.
    static std::filesystem::path defaultPath();

    std::filesystem::path path() const;

    bool createKey(const std::u16string& keyPath) override;
    bool keyExists(const std::u16string& keyPath) override;
    std::optional<RegValue> queryValue(const std::u16string& keyPath,
                                       const std::u16string& valueName) override;
    bool setValue(const std::u16string& keyPath, const std::u16string& valueName,
                  const RegValue& value) override;
    // One save for the whole batch; the tree as before when any change or the save fails.
    bool applyChanges(const std::vector<RegChange>& changes) override;

    struct NamedValue {
        std::u16string name;
        RegValue value;
        bool operator==(const NamedValue&) const = default;
    };
    struct Key {
        std::u16string path;  // as first created; empty for the root
        std::vector<NamedValue> values;  // in the order they were first set
        bool operator==(const Key&) const = default;
    };

    // The file's bytes read as the store reads them: `readable` false when
    // they are not a settings file at all (`why` says so); otherwise the keys
    // of every line that reads and how many lines were dropped.
    struct ParsedFile {
        bool readable = false;
        std::string why;
        std::vector<Key> keys;  // keys[0] is the root
        std::size_t droppedLines = 0;
    };
    static ParsedFile parseFile(const std::string& bytes);
    // The file the store writes for the keys.
    static std::string formatFile(const std::vector<Key>& keys);

private:
    void load();
    // Some lines could not be read: the values read are kept, the original is
    // copied aside and the file rewritten without those lines.
    // `what` names the lines dropped, for the report.
    void keepReadableLines(std::vector<Key> keys, const std::string& what, const std::string& original);
    bool save();

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<Key> keys_;  // in the order they were created; parents first
    bool writable_ = true;   // false when an unreadable file must be left alone
    bool saveFailureReported_ = false;
};

}  // namespace nelvo
