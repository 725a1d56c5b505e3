/*
 * Keeps a registry tree in memory as a flat map from folded full key path to key, each key holding
 * its values by folded name. Lookups therefore ignore case, while the spelling first used is kept
 * beside each entry for listing. Writes go through createKey, setValue or applyChanges, which also
 * maintain a save counter and a log of written values for tests to inspect. One mutex guards all
 * of this state, and the user's root counts as existing without having an entry.
 */
#include "support/memory_registry.h"

namespace nelvo {

namespace {

// The registry compares names without regard to case; ASCII folding is enough
// for every name the program uses.
std::u16string fold(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Components of a key path; empty components (doubled or trailing
// backslashes) are dropped.
std::vector<std::u16string> components(const std::u16string& keyPath) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : keyPath) {
        if (c == u'\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            // A moved-from string has unspecified contents, so it must be cleared before the next
            // component is collected.
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// Joins the first count parts, which lets callers walk from the top key down: for A, B, C a count
// of 2 gives A\B.
std::u16string join(const std::vector<std::u16string>& parts, size_t count) {
    std::u16string path;
    for (size_t i = 0; i < count; ++i) {
        if (i) path.push_back(u'\\');
        path += parts[i];
    }
    return path;
}

}  // namespace

MemoryRegistry::Key* MemoryRegistry::findLocked(const std::u16string& keyPath) {
    auto parts = components(keyPath);
    auto it = keys_.find(fold(join(parts, parts.size())));
    return it == keys_.end() ? nullptr : &it->second;
}

bool MemoryRegistry::createKey(const std::u16string& keyPath) {
    std::lock_guard lock(mutex_);
    if (failWrites_) return false;
    auto parts = components(keyPath);
    if (parts.empty()) return true;  // the user's root always exists
    // Counts one save per call however many levels are missing, and none if the key is already
    // there. It must run before the loop, which makes the key exist.
    if (!findLocked(keyPath)) ++saves_;
    for (size_t n = 1; n <= parts.size(); ++n) {
        std::u16string path = join(parts, n);
        // Parents are created along with the key; levels already present keep their values and
        // first spelling.
        auto [it, inserted] = keys_.try_emplace(fold(path));
        if (inserted) it->second.path = path;
    }
    return true;
}

bool MemoryRegistry::keyExists(const std::u16string& keyPath) {
    std::lock_guard lock(mutex_);
    return components(keyPath).empty() || findLocked(keyPath) != nullptr;
}

std::optional<RegValue> MemoryRegistry::queryValue(const std::u16string& keyPath,
                                                   const std::u16string& valueName) {
    std::lock_guard lock(mutex_);
    Key* key = findLocked(keyPath);
    if (!key) return std::nullopt;
    auto it = key->values.find(fold(valueName));
    if (it == key->values.end()) return std::nullopt;
    // The stored pair is the name's spelling, then its value.
    return it->second.second;
}

bool MemoryRegistry::setValue(const std::u16string& keyPath, const std::u16string& valueName,
                              const RegValue& value) {
    std::lock_guard lock(mutex_);
    if (failWrites_) return false;
    Key* key = findLocked(keyPath);
    // A missing key is not created here; createKey has to come first.
    if (!key) return false;
    auto [it, inserted] = key->values.try_emplace(fold(valueName), valueName, value);
    if (!inserted) it->second.second = value;  // the name keeps its first spelling
    // The log takes the folded path, so writtenNames can compare it directly, but the value name
    // as this caller spelled it.
    writes_.emplace_back(fold(key->path), valueName);
    ++saves_;
    return true;
}

// Applies the list in order, all or nothing, and counts it as one save. A change without a value
// name creates a key and its parents; a value change needs its key to exist already or to be
// created earlier in the list.
bool MemoryRegistry::applyChanges(const std::vector<RegChange>& changes) {
    std::lock_guard lock(mutex_);
    if (failWrites_) return false;
    // A full copy, put back if a later change fails.
    const auto before = keys_;
    // Held back until every change has succeeded, so a rolled-back batch leaves no trace in the
    // log.
    std::vector<std::pair<std::u16string, std::u16string>> written;
    for (const RegChange& c : changes) {
        auto parts = components(c.keyPath);
        if (!c.valueName) {
            for (size_t n = 1; n <= parts.size(); ++n) {
                std::u16string path = join(parts, n);
                auto [it, inserted] = keys_.try_emplace(fold(path));
                if (inserted) it->second.path = path;
            }
            continue;
        }
        // The root has no entry to hold values, so a value change aimed at it fails the batch.
        Key* key = parts.empty() ? nullptr : findLocked(c.keyPath);
        if (!key) {
            keys_ = before;
            return false;
        }
        auto [it, inserted] = key->values.try_emplace(fold(*c.valueName), *c.valueName, c.value);
        if (!inserted) it->second.second = c.value;
        written.emplace_back(fold(key->path), *c.valueName);
    }
    writes_.insert(writes_.end(), written.begin(), written.end());
    ++saves_;
    return true;
}

int MemoryRegistry::saves() {
    std::lock_guard lock(mutex_);
    return saves_;
}

// Takes no lock itself, because queryValue locks the same mutex. The bytes are little-endian: 04
// 03 02 01 reads as 0x01020304.
std::optional<uint32_t> MemoryRegistry::dword(const std::u16string& keyPath,
                                              const std::u16string& valueName) {
    std::optional<RegValue> v = queryValue(keyPath, valueName);
    if (!v || v->type != RegType::Dword || v->data.size() != 4) return std::nullopt;
    return uint32_t{v->data[0]} | uint32_t{v->data[1]} << 8 | uint32_t{v->data[2]} << 16 |
           uint32_t{v->data[3]} << 24;
}

// Locks twice, once in each call, so the pair is not atomic. A new key adds two saves, an existing
// one adds one.
void MemoryRegistry::putDword(const std::u16string& keyPath, const std::u16string& valueName,
                              uint32_t value) {
    createKey(keyPath);
    setValue(keyPath, valueName, RegValue::dword(value));
}

std::vector<std::u16string> MemoryRegistry::valueNames(const std::u16string& keyPath) {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> names;
    if (Key* key = findLocked(keyPath))
        for (const auto& [folded, entry] : key->values) names.push_back(entry.first);
    return names;
}

// Parents created implicitly are listed too, but not the root.
std::vector<std::u16string> MemoryRegistry::keyPaths() {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> paths;
    for (const auto& [folded, key] : keys_) paths.push_back(key.path);
    return paths;
}

// While set, the three write methods return false before changing anything; reads still work.
void MemoryRegistry::setFailWrites(bool fail) {
    std::lock_guard lock(mutex_);
    failWrites_ = fail;
}

// Oldest first, with a name repeated for each time it was written; empty if the key does not
// exist.
std::vector<std::u16string> MemoryRegistry::writtenNames(const std::u16string& keyPath) {
    std::lock_guard lock(mutex_);
    const Key* key = findLocked(keyPath);
    std::vector<std::u16string> names;
    if (!key) return names;
    const std::u16string id = fold(key->path);
    for (const auto& [path, name] : writes_) {
        if (path == id) names.push_back(name);
    }
    return names;
}

// Values and the save count stay, so a test can watch only the writes that follow.
void MemoryRegistry::forgetWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}

// Also turns write failure off again.
void MemoryRegistry::clear() {
    std::lock_guard lock(mutex_);
    keys_.clear();
    writes_.clear();
    failWrites_ = false;
    saves_ = 0;
}

}  // namespace nelvo
