#include "platform/linux/registry_file_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/case_fold.h"
#include "base/file_io.h"
#include "base/wide_text.h"
#include "base/write_log.h"

namespace nelvo {

namespace {

namespace fs = std::filesystem;
using Key = RegistryFileStore::Key;
using registry_file::kHive;
using registry_file::LineError;
using registry_file::OverCap;
using registry_file::splitKeyPath;
using registry_file::validName;

// ---- the tree ---------------------------------------------------------------

std::optional<std::size_t> findKey(const std::vector<Key>& keys, std::u16string_view path) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (equalNoCase(keys[i].path, path)) return i;
    return std::nullopt;
}

// How many keys along the path do not exist yet.
std::size_t missingKeys(const std::vector<Key>& keys, const std::vector<std::u16string>& parts) {
    std::u16string asGiven;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!asGiven.empty()) asGiven += u'\\';
        asGiven += parts[i];
        if (!findKey(keys, asGiven)) return parts.size() - i;  // its children are missing too
    }
    return 0;
}

// Whether the tree may take the keys of the path: kMaxKeys, the root not counted.
bool roomForKeys(const std::vector<Key>& keys, const std::vector<std::u16string>& parts) {
    const std::size_t missing = missingKeys(keys, parts);
    return missing == 0 || keys.size() - 1 + missing <= RegistryFileStore::kMaxKeys;
}

// Creates the missing keys along the path, parents first; returns the key's
// index. keys[0] is always the root.
std::size_t ensureKey(std::vector<Key>& keys, const std::vector<std::u16string>& parts) {
    std::size_t index = 0;
    std::u16string asGiven;
    for (const auto& part : parts) {
        if (!asGiven.empty()) asGiven += u'\\';
        asGiven += part;
        if (auto found = findKey(keys, asGiven)) {
            index = *found;
            continue;
        }
        Key key;
        key.path = keys[index].path.empty() ? part : keys[index].path + u'\\' + part;
        keys.push_back(std::move(key));
        index = keys.size() - 1;
    }
    return index;
}

RegistryFileStore::NamedValue* findValue(Key& key, std::u16string_view name) {
    for (auto& v : key.values)
        if (equalNoCase(v.name, name)) return &v;
    return nullptr;
}

// ---- files ------------------------------------------------------------------

void report(const std::string& message) {
    std::string line = "nelvo: " + message + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Creates the folder and its missing parents, each 0700.
bool ensureFolder(const fs::path& dir, int& error) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) {
        error = errno;
        return false;
    }
    fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !ensureFolder(parent, error)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    return true;
}

// Replaces the file so that a crash at any moment leaves the old or the new
// one, readable by this user only.
bool replaceFile(const fs::path& target, const std::string& bytes, std::string& why) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    int error = 0;
    if (!ensureFolder(dir, error)) {
        why = "cannot create the folder " + dir.string() + ": " + errnoText(error);
        return false;
    }
    ReplaceOptions options;
    options.mode = 0600;
    return replaceFileAtomically(target, bytes, options, &why);
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames without ever replacing an existing file.
bool renameNoReplace(const fs::path& from, const fs::path& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return false;
    }
    // Filesystems without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// Moves an unparseable file to "<name>.corrupt-YYYYMMDD-HHMMSS[.N]".
std::optional<fs::path> moveAside(const fs::path& file, int& error) {
    const std::string base = file.string() + ".corrupt-" + timeStamp();
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = n == 0 ? base : base + "." + std::to_string(n);
        if (renameNoReplace(file, candidate, error)) return candidate;
        if (error != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "the settings file F has 2 lines that cannot be read (line 4: why; ...)
// and 70000 values beyond the 10000 a key may hold (in HKEY_...)".
std::string describeDropped(const fs::path& file, const std::vector<LineError>& dropped, const OverCap& overCap) {
    std::vector<std::string> what;
    if (!dropped.empty()) {
        std::string lines;
        constexpr std::size_t kListed = 5;
        for (std::size_t i = 0; i < dropped.size() && i < kListed; ++i)
            lines += (i ? "; line " : "line ") + std::to_string(dropped[i].line) + ": " + dropped[i].why;
        if (dropped.size() > kListed) lines += "; and " + std::to_string(dropped.size() - kListed) + " more";
        what.push_back(count(dropped.size(), "line", "lines") + " that cannot be read (" + lines + ")");
    }
    if (overCap.values != 0) {
        const std::string key = toUtf8(std::u16string(kHive) + u'\\' + overCap.firstFullKey);
        what.push_back(count(overCap.values, "value", "values") + " beyond the " +
                       std::to_string(RegistryFileStore::kMaxValuesPerKey) + " a key may hold (in " +
                       (overCap.fullKeys == 1 ? key : count(overCap.fullKeys, "key", "keys") + ", the first " + key) +
                       ")");
    }
    if (overCap.keys != 0) {
        what.push_back(count(overCap.keys, "key line", "key lines") + " beyond the " +
                       std::to_string(RegistryFileStore::kMaxKeys) + " keys a file may hold (with " +
                       count(overCap.valuesOfKeys, "value", "values") + ")");
    }
    std::string text;
    for (std::size_t i = 0; i < what.size(); ++i)
        text += (i == 0 ? "" : i + 1 == what.size() ? " and " : ", ") + what[i];
    return "the settings file " + file.string() + " has " + text;
}

// Writes `bytes` to a new "<name>.corrupt-YYYYMMDD-HHMMSS[.N]" beside the
// file, never replacing anything, and flushes it: the original stays in place.
std::optional<fs::path> copyAside(const fs::path& file, const std::string& bytes, int& error) {
    const std::string base = file.string() + ".corrupt-" + timeStamp();
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = n == 0 ? base : base + "." + std::to_string(n);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = errno;
            return std::nullopt;
        }
        const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        error = errno;
        ::close(fd);
        if (ok) return candidate;
        ::unlink(candidate.c_str());
        return std::nullopt;
    }
    error = EEXIST;
    return std::nullopt;
}

}  // namespace

RegistryFileStore::RegistryFileStore(std::filesystem::path file)
    : RegistryFileStore(std::move(file), Options{}) {}

RegistryFileStore::RegistryFileStore(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(std::move(options)) {
    if (!options_.write) {
        options_.write = [](const fs::path& target, const std::string& bytes, std::string& why) {
            return replaceFile(target, bytes, why);
        };
    }
    keys_.push_back(Key{});  // the root
    // Left by a copy killed while it saved; they would pile up otherwise.
    removeStaleTemporaries(file_);
    load();
}

RegistryFileStore::~RegistryFileStore() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    lock.unlock();
    retryWake_.notify_all();
    if (retryThread_.joinable()) retryThread_.join();
    lock.lock();
    if (dirty_) save();  // the last chance of this run's changes
}

std::filesystem::path RegistryFileStore::defaultPath() {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home && *home ? home : "";
        if (homeDir.empty()) {
            struct passwd pw {};
            struct passwd* result = nullptr;
            char buf[4096];
            if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &result) == 0 && result)
                homeDir = result->pw_dir;
        }
        config = fs::path(homeDir) / ".config";
    }
    return config / "nelvo" / "registry.reg";
}

std::filesystem::path RegistryFileStore::path() const { return file_; }

bool RegistryFileStore::saved() {
    std::lock_guard lock(mutex_);
    return !dirty_;
}

void RegistryFileStore::load() {
    std::string bytes;
    int error = 0;
    const FileReadStatus status = readWholeFile(file_, bytes, registry_file::kMaxFileSize, nullptr, &error);
    // A file on the way where a folder should be is damage to report, not absence.
    if (status == FileReadStatus::Missing && error == ENOENT) return;
    switch (status) {
    case FileReadStatus::Missing:
    case FileReadStatus::CannotOpen:
    case FileReadStatus::ReadFailed:
        // Neither parsed nor moved: a permission problem is not damage, and
        // the file must not be replaced by an empty tree.
        writable_ = false;
        report("the settings file " + file_.string() + " cannot be read (" + errnoText(error) +
               "); it is left in place, the settings start empty and no change will be saved");
        return;
    case FileReadStatus::Ok:
    case FileReadStatus::TooLarge:
        break;
    }

    std::optional<LineError> failure;
    registry_file::Parsed parsed;
    if (status == FileReadStatus::TooLarge) {
        failure = LineError{0, "the file is too large"};
    } else {
        parsed = registry_file::parse(bytes);
        switch (parsed.outcome) {
        case registry_file::Parsed::Outcome::Read: break;
        case registry_file::Parsed::Outcome::NotSettings: failure = parsed.fatal; break;
        case registry_file::Parsed::Outcome::Stopped:
            // The program is ending: nothing is written, nothing moved.
            writable_ = false;
            report("the settings file " + file_.string() +
                   " was not read to its end: Nelvo is ending; it is left as it is");
            return;
        }
    }
    const std::vector<LineError>& dropped = parsed.dropped;
    const OverCap& overCap = parsed.overCap;
    std::vector<Key>& keys = parsed.keys;

    if (!failure && dropped.empty() && !overCap.any()) {
        keys_ = std::move(keys);
        return;
    }
    if (!failure) {
        const bool oneLine = dropped.size() == 1 && !overCap.any();
        keepReadableLines(std::move(keys), describeDropped(file_, dropped, overCap), oneLine, bytes);
        return;
    }
    std::string why = failure->line ? "line " + std::to_string(failure->line) + ": " + failure->why
                                    : failure->why;
    if (auto aside = moveAside(file_, error)) {
        report("the settings file " + file_.string() + " cannot be parsed (" + why +
               "); it was moved to " + aside->string() + " and the settings start empty");
    } else {
        writable_ = false;
        report("the settings file " + file_.string() + " cannot be parsed (" + why +
               ") nor moved aside (" + errnoText(error) +
               "); it is left in place, the settings start empty and no change will be saved");
    }
}

void RegistryFileStore::keepReadableLines(std::vector<Key> keys, const std::string& what, bool oneLine,
                                          const std::string& original) {
    keys_ = std::move(keys);
    // The original goes aside whole; the file keeps every value that was read.
    int error = 0;
    auto aside = copyAside(file_, original, error);
    if (!aside) {
        writable_ = false;
        report(what + "; a copy cannot be put aside (" + errnoText(error) +
               "), so the file is left as it is and no change will be saved; the values read are used");
        return;
    }
    std::string why;
    if (!options_.write(file_, registry_file::format(keys_), why)) {
        report(what + "; the original was copied to " + aside->string() + " but the file cannot be rewritten (" +
               why + "); the values read are used and written as soon as the file can be");
        saveFailureReported_ = true;
        keepDirty();
        return;
    }
    report(what + "; " + (oneLine ? "it was" : "they were") + " dropped, every other value is kept, and the original was copied to " + aside->string());
}

void RegistryFileStore::keepDirty() {
    dirty_ = true;
    if (stopping_) return;
    if (!retryThread_.joinable()) retryThread_ = std::thread([this] { retryLoop(); });
    else retryWake_.notify_all();
}

bool RegistryFileStore::save() {
    if (!writable_) return false;
    std::string why;
    if (options_.write(file_, registry_file::format(keys_), why)) {
        dirty_ = false;
        if (saveFailureReported_) {
            // Once, as the failure was said once.
            report("the settings are saved again in " + file_.string());
            WriteLog(u"Settings saved again");
        }
        saveFailureReported_ = false;
        return true;
    }
    // Once until the next success: a failing disk must not flood the output.
    if (!saveFailureReported_)
        report("the settings were not saved: " + why +
               "; Nelvo keeps the changes and saves them all as soon as it can");
    saveFailureReported_ = true;
    keepDirty();
    return false;
}

void RegistryFileStore::retryLoop() {
    std::unique_lock lock(mutex_);
    auto delay = options_.firstRetry;
    while (!stopping_) {
        if (!dirty_) {
            retryWake_.wait(lock, [this] { return stopping_ || dirty_; });
            delay = options_.firstRetry;
            continue;
        }
        // Woken early when a change saved the tree or the store goes.
        if (retryWake_.wait_for(lock, delay, [this] { return stopping_ || !dirty_; })) continue;
        save();
        delay = std::min(delay * 2, options_.longestRetry);
    }
}

bool RegistryFileStore::createKey(const std::u16string& keyPath) {
    std::vector<std::u16string> parts;
    if (!splitKeyPath(keyPath, parts)) return false;
    std::lock_guard lock(mutex_);
    if (findKey(keys_, keyPath)) return !dirty_ || save();
    if (!roomForKeys(keys_, parts)) return false;
    std::vector<Key> before = keys_;
    ensureKey(keys_, parts);
    if (save()) return true;
    if (!writable_) keys_ = std::move(before);  // never to be saved: not kept either
    return false;
}

bool RegistryFileStore::keyExists(const std::u16string& keyPath) {
    std::lock_guard lock(mutex_);
    return findKey(keys_, keyPath).has_value();
}

std::optional<RegValue> RegistryFileStore::queryValue(const std::u16string& keyPath,
                                                      const std::u16string& valueName) {
    std::lock_guard lock(mutex_);
    auto index = findKey(keys_, keyPath);
    if (!index) return std::nullopt;
    const NamedValue* v = findValue(keys_[*index], valueName);
    if (!v) return std::nullopt;
    return v->value;
}

bool RegistryFileStore::setValue(const std::u16string& keyPath, const std::u16string& valueName,
                                 const RegValue& value) {
    if (!validName(valueName)) return false;
    std::lock_guard lock(mutex_);
    auto index = findKey(keys_, keyPath);
    if (!index) return false;
    Key& key = keys_[*index];
    if (NamedValue* existing = findValue(key, valueName)) {
        if (existing->value == value) return !dirty_ || save();
        RegValue old = std::exchange(existing->value, value);
        if (save()) return true;
        if (!writable_) existing->value = std::move(old);
        return false;
    }
    if (key.values.size() >= kMaxValuesPerKey) return false;
    key.values.push_back({valueName, value});
    if (save()) return true;
    if (!writable_) key.values.pop_back();
    return false;
}

bool RegistryFileStore::applyChanges(const std::vector<RegChange>& changes) {
    std::lock_guard lock(mutex_);
    std::vector<Key> before = keys_;
    bool ok = true;
    std::vector<std::u16string> parts;
    for (const RegChange& c : changes) {
        if (!c.valueName) {
            ok = splitKeyPath(c.keyPath, parts) && roomForKeys(keys_, parts);
            if (ok && !findKey(keys_, c.keyPath)) ensureKey(keys_, parts);
        } else {
            auto index = validName(*c.valueName) ? findKey(keys_, c.keyPath) : std::nullopt;
            ok = index.has_value();
            if (ok) {
                Key& key = keys_[*index];
                if (NamedValue* existing = findValue(key, *c.valueName)) existing->value = c.value;
                else if ((ok = key.values.size() < kMaxValuesPerKey)) key.values.push_back({*c.valueName, c.value});
            }
        }
        if (!ok) break;
    }
    if (!ok) {
        keys_ = std::move(before);  // none of a refused batch
        return false;
    }
    if (keys_ == before && !dirty_) return true;  // nothing new: the file already holds it
    if (save()) return true;
    // Kept, and saved whole by the next save or a retry; a store that never
    // saves keeps nothing.
    if (!writable_) keys_ = std::move(before);
    return false;
}

}  // namespace nelvo
