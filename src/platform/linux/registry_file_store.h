#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/registry_file_format.h"
#include "platform/ports/settings_registry.h"

namespace nelvo {

// The current user's registry tree kept in one text file in the format of
// "Windows Registry Editor Version 5.00" exports, written as UTF-8 without a
// byte-order mark (a UTF-16LE file with a byte-order mark is read as well);
// registry_file_format.h reads and writes the format, this class the file.
//
// The file is read once, by the constructor, in time linear in its size. A
// missing file is an empty tree. A file that is not a settings file at all
// (no header, too large) is renamed to "<name>.corrupt-YYYYMMDD-HHMMSS" (".N"
// appended when that name exists), both paths are reported on standard error
// and the store starts empty. A line that cannot be read (bad syntax, bytes
// that are not UTF-8, a key path longer than kMaxKeyPathChars) is dropped, and
// so are the values beyond kMaxValuesPerKey in a key and the keys beyond
// kMaxKeys: the rest is kept, the original is copied aside under that name,
// the file is rewritten and standard error names the file, the lines and the
// caps. A file that exists but cannot be read at all (no permission, not a
// regular file) is reported and left in place, and the store then refuses
// every change so that the file is never replaced. A termination request
// (requestTermination) stops the load: the store then starts empty, leaves
// the file alone and refuses every change.
//
// Every change rewrites the whole file atomically: a new file (mode 0600) in
// the same folder, flushed to disk, renamed over the old one, then the folder
// is flushed. The folder is created (mode 0700) by the first save. When a save
// fails (a full disk), the change is kept in memory and reported as a failure
// (false); the store stays dirty, and the whole tree is written by the next
// change or by a retry on a thread of its own (after 1 s, then twice as long
// each time up to a minute), or at the latest when the store goes. The first
// failure of a run of them is said on standard error, and the first save after
// it says that the settings are saved again (standard error and the log).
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
// A key holds at most kMaxValuesPerKey values and the tree at most kMaxKeys
// keys (the root not counted); a change beyond them is refused.
//
// One mutex guards everything, so one store can serve every thread.
class RegistryFileStore final : public SettingsRegistry {
public:
    static constexpr std::size_t kMaxValuesPerKey = registry_file::kMaxValuesPerKey;
    static constexpr std::size_t kMaxKeys = registry_file::kMaxKeys;
    static constexpr std::size_t kMaxKeyPathChars = registry_file::kMaxKeyPathChars;
    using NamedValue = registry_file::NamedValue;
    using Key = registry_file::Key;

    struct Options {
        // Replaces the file with the bytes; false with `why` on failure. The
        // default writes atomically (see above); tests give a failing one.
        std::function<bool(const std::filesystem::path&, const std::string&, std::string& why)> write;
        // The retries after a failed save: the first after firstRetry, each
        // next one after twice as long, at most longestRetry.
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds longestRetry{60000};
    };

    explicit RegistryFileStore(std::filesystem::path file);
    RegistryFileStore(std::filesystem::path file, Options options);
    // Stops the retries and makes one last save when the tree is not on disk.
    ~RegistryFileStore() override;
    RegistryFileStore(const RegistryFileStore&) = delete;
    RegistryFileStore& operator=(const RegistryFileStore&) = delete;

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

    // Whether every change is on disk (false after a failed save until a
    // save succeeds).
    bool saved();

private:
    void load();
    // Some lines could not be read: the values read are kept, the original is
    // copied aside and the file rewritten without those lines.
    // `what` names the lines dropped, for the report.
    // `oneLine`: what was dropped is one line.
    void keepReadableLines(std::vector<Key> keys, const std::string& what, bool oneLine,
                           const std::string& original);
    // Writes the whole tree; with the mutex held. A failure leaves it dirty
    // and schedules a retry.
    bool save();
    // The tree is not on disk: a retry is scheduled (the thread started).
    void keepDirty();
    void retryLoop();

    const std::filesystem::path file_;
    Options options_;
    mutable std::mutex mutex_;
    std::vector<Key> keys_;  // in the order they were created; parents first
    bool writable_ = true;   // false when an unreadable file must be left alone
    bool dirty_ = false;     // the tree in memory is not the file's
    bool saveFailureReported_ = false;
    bool stopping_ = false;
    std::condition_variable retryWake_;
    std::thread retryThread_;  // started by the first failed save
};

}  // namespace nelvo
