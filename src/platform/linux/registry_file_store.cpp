#include "platform/linux/registry_file_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/case_fold.h"
#include "base/file_io.h"
#include "base/termination.h"
#include "base/wide_text.h"
#include "base/write_log.h"

namespace nelvo {

namespace {

namespace fs = std::filesystem;
using Key = RegistryFileStore::Key;

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
constexpr std::u16string_view kHive = u"HKEY_CURRENT_USER";
// Far beyond any settings tree; a bigger file is not one of ours.
constexpr std::size_t kMaxFileSize = 16u << 20;

// ---- text -------------------------------------------------------------------

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool wellFormed(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isHighSurrogate(s[i])) {
            if (i + 1 >= s.size() || !isLowSurrogate(s[i + 1])) return false;
            ++i;
        } else if (isLowSurrogate(s[i])) {
            return false;
        }
    }
    return true;
}

bool hasControl(std::u16string_view s) {
    for (char16_t c : s)
        if (c < 0x20) return true;
    return false;
}

// A key or value name the file can hold on one line and read back unchanged.
bool validName(std::u16string_view s) { return wellFormed(s) && !hasControl(s); }

// One UTF-8 sequence at in[i]: its code point and length, or nullopt when it
// is not strict UTF-8 (overlong forms, surrogates, values above U+10FFFF,
// truncated sequences).
std::optional<std::pair<char32_t, std::size_t>> utf8Sequence(std::string_view in, std::size_t i) {
    auto b = static_cast<unsigned char>(in[i]);
    char32_t cp;
    std::size_t len;
    if (b < 0x80) return std::pair<char32_t, std::size_t>{b, 1};
    if (b >= 0xC2 && b <= 0xDF) { cp = b & 0x1F; len = 2; }
    else if (b >= 0xE0 && b <= 0xEF) { cp = b & 0x0F; len = 3; }
    else if (b >= 0xF0 && b <= 0xF4) { cp = b & 0x07; len = 4; }
    else return std::nullopt;
    if (i + len > in.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        auto cb = static_cast<unsigned char>(in[i + k]);
        if ((cb & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cb & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return std::pair<char32_t, std::size_t>{cp, len};
}

// Decodes line by line: a line holding a byte that is not strict UTF-8 is
// listed in `badLines` (1-based, ascending) and decoded only up to that byte.
void decodeUtf8(std::string_view in, std::u16string& out, std::vector<std::size_t>& badLines) {
    out.reserve(in.size());
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] == '\n') {
            out += u'\n';
            ++line;
            ++i;
            continue;
        }
        auto sequence = utf8Sequence(in, i);
        if (!sequence) {
            badLines.push_back(line);
            i = in.find('\n', i);
            if (i == std::string_view::npos) break;
            continue;
        }
        appendUtf16(out, sequence->first);
        i += sequence->second;
    }
}


std::u16string ascii(std::string_view s) { return {s.begin(), s.end()}; }

// The file's bytes as text: UTF-16LE after its byte-order mark, else UTF-8
// (with or without a byte-order mark). The lines that are not well-formed
// text (a byte that is not UTF-8, a lone UTF-16 surrogate, an odd last byte)
// are listed in `badLines`, 1-based and ascending. Returns what is wrong
// with such a line, for the report.
const char* decodeFile(const std::string& bytes, std::u16string& text, std::vector<std::size_t>& badLines) {
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        text.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        std::size_t line = 1;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(u'\n', start);
            if (end == std::u16string::npos) end = text.size();
            const bool oddLastByte = end == text.size() && bytes.size() % 2 != 0;
            if (oddLastByte || !wellFormed(std::u16string_view(text).substr(start, end - start)))
                badLines.push_back(line);
            ++line;
            start = end + 1;
        }
        return "text that is not well-formed UTF-16";
    }
    std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    decodeUtf8(view, text, badLines);
    return "a byte that is not UTF-8";
}

// ---- the tree ---------------------------------------------------------------

// Splits "a\b\c" into its names; empty for the root. False for an empty name
// ("a\\b", "\a", "a\") or one the file cannot hold.
bool splitKeyPath(std::u16string_view path, std::vector<std::u16string>& parts) {
    parts.clear();
    if (path.empty()) return true;
    if (path.size() > RegistryFileStore::kMaxKeyPathChars) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find(u'\\', start);
        std::u16string_view part =
            path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos
                                                                 : end - start);
        if (part.empty() || !validName(part)) return false;
        parts.emplace_back(part);
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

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

// ---- writing the file -------------------------------------------------------

void appendQuoted(std::u16string& out, std::u16string_view s) {
    out += u'"';
    for (char16_t c : s) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    out += u'"';
}

// The data of a REG_SZ as text, when "text" in the file reads back the same bytes.
std::optional<std::u16string> dataAsText(const std::vector<uint8_t>& data) {
    if (data.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i < data.size(); i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    if (!wellFormed(text) || hasControl(text)) return std::nullopt;
    return text;
}

void appendHexData(std::u16string& out, const std::vector<uint8_t>& data) {
    static const char digits[] = "0123456789abcdef";
    std::size_t lineStart = out.rfind(u'\n') + 1;  // npos + 1 == 0
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += char16_t(digits[data[i] >> 4]);
        out += char16_t(digits[data[i] & 15]);
        if (i + 1 == data.size()) break;
        out += u',';
        // Lines of at most 80 columns, continued with a backslash, as exported.
        if (out.size() - lineStart > 76) {
            out += u"\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

void appendValue(std::u16string& out, const RegistryFileStore::NamedValue& v) {
    if (v.name.empty()) out += u'@';
    else appendQuoted(out, v.name);
    out += u'=';
    const auto& data = v.value.data;
    const auto type = static_cast<uint32_t>(v.value.type);
    if (v.value.type == RegType::Dword && data.size() == 4) {
        char buf[16];
        uint32_t n = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += ascii(buf);
    } else if (auto text = v.value.type == RegType::Sz ? dataAsText(data) : std::nullopt) {
        appendQuoted(out, *text);
    } else {
        char buf[24];
        if (type == 3) std::snprintf(buf, sizeof buf, "hex:");
        else std::snprintf(buf, sizeof buf, "hex(%x):", type);
        out += ascii(buf);
        appendHexData(out, data);
    }
    out += u'\n';
}

std::string formatFile(const std::vector<Key>& keys) {
    std::u16string out;
    out += kHeader;
    out += u"\n; The current user's settings, written as UTF-8 without a byte-order mark.\n\n";
    // Each key followed by a blank line, in the order the keys were created.
    for (const auto& key : keys) {
        if (key.path.empty() && key.values.empty()) continue;  // the root is implied
        out += u'[';
        out += kHive;
        if (!key.path.empty()) out += u'\\' + key.path;
        out += u"]\n";
        for (const auto& v : key.values) appendValue(out, v);
        out += u'\n';
    }
    return toUtf8(out);  // well-formed: the store writes only validated names and texts
}

// ---- reading the file -------------------------------------------------------

struct ParseError {
    std::size_t line;
    std::string why;
};

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && equalNoCase(s.substr(0, prefix.size()), prefix);
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A number of 1 to 8 hexadecimal digits making up all of s.
std::optional<uint32_t> parseHexNumber(std::u16string_view s) {
    if (s.empty() || s.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char16_t c : s) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        n = (n << 4) | uint32_t(d);
    }
    return n;
}

// A quoted text starting at s[pos] == '"', with \\ and \" as the only escapes;
// pos ends after the closing quote.
std::optional<std::u16string> parseQuoted(std::u16string_view s, std::size_t& pos) {
    std::u16string out;
    for (++pos; pos < s.size(); ++pos) {
        char16_t c = s[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c == u'\\') {
            if (++pos >= s.size() || (s[pos] != u'\\' && s[pos] != u'"')) return std::nullopt;
            c = s[pos];
        }
        out += c;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> parseHexBytes(std::u16string_view s) {
    std::vector<uint8_t> out;
    s = trim(s);
    if (s.empty()) return out;
    while (true) {
        std::size_t comma = s.find(u',');
        auto item = trim(s.substr(0, comma));
        if (item.size() > 2) return std::nullopt;
        auto n = parseHexNumber(item);
        if (!n) return std::nullopt;
        out.push_back(uint8_t(*n));
        if (comma == std::u16string_view::npos) return out;
        s.remove_prefix(comma + 1);
    }
}

// Case-folded: the identity of a key or value name.
std::u16string folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = foldCase(c);
    return out;
}

// The tree as the parser builds it: every lookup through a hash of the
// folded name, a deleted value or key only marked, so that reading a file
// costs time in proportion to its size, however many values a key holds.
class ParseTree {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    ParseTree() { nodes_.emplace_back(); }  // the root

    // The key of the path (its names), or kNone.
    std::size_t find(const std::vector<std::u16string>& parts) const {
        std::size_t at = 0;
        for (const auto& part : parts) {
            auto child = nodes_[at].children.find(folded(part));
            if (child == nodes_[at].children.end()) return kNone;
            at = child->second;
        }
        return at;
    }

    // How many keys of the path are missing.
    std::size_t missing(const std::vector<std::u16string>& parts) const {
        std::size_t at = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            auto child = nodes_[at].children.find(folded(parts[i]));
            if (child == nodes_[at].children.end()) return parts.size() - i;
            at = child->second;
        }
        return 0;
    }

    // Creates the missing keys of the path, parents first; the key's index.
    std::size_t ensure(const std::vector<std::u16string>& parts) {
        std::size_t at = 0;
        for (const auto& part : parts) {
            std::u16string id = folded(part);
            auto child = nodes_[at].children.find(id);
            if (child != nodes_[at].children.end()) {
                at = child->second;
                continue;
            }
            Node node;
            node.path = nodes_[at].path.empty() ? part : nodes_[at].path + u'\\' + part;
            const std::size_t index = nodes_.size();
            nodes_[at].children.emplace(std::move(id), index);
            nodes_.push_back(std::move(node));
            ++liveKeys_;
            at = index;
        }
        return at;
    }

    // Removes a key and everything below it; each key is visited once in its life.
    void remove(const std::vector<std::u16string>& parts) {
        if (parts.empty()) return;
        std::vector<std::u16string> parentParts(parts.begin(), parts.end() - 1);
        const std::size_t parent = find(parentParts);
        if (parent == kNone) return;
        auto child = nodes_[parent].children.find(folded(parts.back()));
        if (child == nodes_[parent].children.end()) return;
        std::vector<std::size_t> pending{child->second};
        nodes_[parent].children.erase(child);
        while (!pending.empty()) {
            Node& node = nodes_[pending.back()];
            pending.pop_back();
            for (const auto& [name, index] : node.children) pending.push_back(index);
            node = Node{};
            node.alive = false;
            --liveKeys_;
        }
    }

    std::size_t keys() const { return liveKeys_; }  // the root not counted

    enum class Set { Stored, KeyFull };
    Set setValue(std::size_t key, std::u16string name, RegValue value) {
        Node& node = nodes_[key];
        std::u16string id = folded(name);
        auto found = node.valueIndex.find(id);
        if (found != node.valueIndex.end()) {
            node.values[found->second].value = std::move(value);
            return Set::Stored;
        }
        if (node.liveValues >= RegistryFileStore::kMaxValuesPerKey) return Set::KeyFull;
        node.valueIndex.emplace(std::move(id), node.values.size());
        node.values.push_back({std::move(name), std::move(value)});
        node.gone.push_back(false);
        ++node.liveValues;
        return Set::Stored;
    }

    void removeValue(std::size_t key, std::u16string_view name) {
        Node& node = nodes_[key];
        auto found = node.valueIndex.find(folded(name));
        if (found == node.valueIndex.end()) return;
        node.gone[found->second] = true;
        node.valueIndex.erase(found);
        --node.liveValues;
    }

    const std::u16string& path(std::size_t key) const { return nodes_[key].path; }

    // The live keys in the order they were created, with their live values.
    std::vector<Key> take() {
        std::vector<Key> keys;
        keys.reserve(liveKeys_ + 1);
        for (Node& node : nodes_) {
            if (!node.alive) continue;
            Key key;
            key.path = std::move(node.path);
            key.values.reserve(node.liveValues);
            for (std::size_t i = 0; i < node.values.size(); ++i)
                if (!node.gone[i]) key.values.push_back(std::move(node.values[i]));
            keys.push_back(std::move(key));
        }
        return keys;
    }

private:
    struct Node {
        std::u16string path;  // as first created; empty for the root
        bool alive = true;
        std::unordered_map<std::u16string, std::size_t> children;  // folded name -> node
        std::vector<RegistryFileStore::NamedValue> values;         // in the order first set
        std::vector<bool> gone;                                    // per value: deleted since
        std::unordered_map<std::u16string, std::size_t> valueIndex;  // folded name -> live value
        std::size_t liveValues = 0;
    };
    std::vector<Node> nodes_;
    std::size_t liveKeys_ = 0;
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

class Parser {
public:
    // `badLines`: the lines (1-based, ascending) that are not well-formed
    // text, for the reason `badWhy`.
    Parser(std::u16string_view text, const std::vector<std::size_t>& badLines, const char* badWhy)
        : badWhy_(badWhy) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(u'\n', start);
            if (end == std::u16string_view::npos) end = text.size();
            auto line = text.substr(start, end - start);
            if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
        bad_.assign(lines_.size(), false);
        for (std::size_t line : badLines)
            if (line >= 1 && line <= bad_.size()) bad_[line - 1] = true;
    }

    enum class Outcome { Read, NotSettings, Stopped };

    // NotSettings with `fatal` when the text is not a settings file at all;
    // Stopped when termination was requested. Otherwise the lines that cannot
    // be read are dropped and listed in `dropped`, the values and keys beyond
    // the caps counted in `overCap`, and the rest is in `keys`.
    Outcome parse(std::vector<Key>& keys, std::vector<ParseError>& dropped, OverCap& overCap, ParseError& fatal) {
        if (lines_.empty() || bad_[0] || (trim(lines_[0]) != kHeader && trim(lines_[0]) != kOldHeader)) {
            fatal = ParseError{1, "the first line is not \"Windows Registry Editor Version 5.00\""};
            return Outcome::NotSettings;
        }
        // The key the following values belong to: a key, kNoKey before the
        // first key line and after one that could not be read, or kOverCap
        // after one beyond the cap on keys.
        std::size_t current = kNoKey;
        std::size_t sinceCheck = 0;
        for (next_ = 1; next_ < lines_.size();) {
            // A termination request ends the reading, as it ends a script.
            if (++sinceCheck == 4096) {
                sinceCheck = 0;
                if (terminationRequested()) return Outcome::Stopped;
            }
            std::size_t lineNo = next_ + 1;
            const bool bad = bad_[next_];
            auto line = trim(lines_[next_++]);
            std::optional<std::string> error;
            if (bad) {
                error = badWhy_;
            } else if (line.empty() || line.front() == u';') {
                continue;
            } else if (line.front() == u'[') {
                error = section(line, current, overCap);
                if (error) current = kNoKey;
            } else if (current == kNoKey) {
                error = "a value outside a key (or under one that could not be read)";
            } else {
                error = value(line, current, overCap);
            }
            if (error) dropped.push_back(ParseError{lineNo, *error});
        }
        keys = tree_.take();
        return Outcome::Read;
    }

private:
    static constexpr std::size_t kNoKey = ParseTree::kNone;
    static constexpr std::size_t kOverCap = ParseTree::kNone - 1;

    std::optional<std::string> section(std::u16string_view line, std::size_t& current, OverCap& overCap) {
        if (line.back() != u']') return "a key line without its closing ]";
        auto inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner.front() == u'-';
        if (remove) inner.remove_prefix(1);
        if (!startsWithNoCase(inner, kHive)) return "a key outside HKEY_CURRENT_USER";
        inner.remove_prefix(kHive.size());
        std::vector<std::u16string> parts;
        if (!inner.empty()) {
            if (inner.front() != u'\\') return "a key outside HKEY_CURRENT_USER";
            inner.remove_prefix(1);
            if (inner.size() > RegistryFileStore::kMaxKeyPathChars)
                return "a key path longer than " + std::to_string(RegistryFileStore::kMaxKeyPathChars) +
                       " characters";
            if (inner.empty() || !splitKeyPath(inner, parts)) return "an empty or invalid key name";
        }
        if (remove) {
            if (parts.empty()) return "the whole tree cannot be deleted";
            tree_.remove(parts);
            current = kNoKey;
            return std::nullopt;
        }
        const std::size_t missing = tree_.missing(parts);
        if (missing != 0 && tree_.keys() + missing > RegistryFileStore::kMaxKeys) {
            ++overCap.keys;
            current = kOverCap;
            return std::nullopt;
        }
        current = tree_.ensure(parts);
        return std::nullopt;
    }

    std::optional<std::string> value(std::u16string_view line, std::size_t key, OverCap& overCap) {
        std::size_t pos = 0;
        std::u16string name;
        if (line.front() == u'@') {
            pos = 1;
        } else if (line.front() == u'"') {
            auto quoted = parseQuoted(line, pos);
            if (!quoted) return "an unterminated name or an unknown escape";
            name = std::move(*quoted);
        } else {
            return "a line that is neither a key nor a value";
        }
        if (!validName(name)) return "an invalid value name";
        auto rest = trim(line.substr(pos));
        if (rest.empty() || rest.front() != u'=') return "a value without =";
        rest = trim(rest.substr(1));

        if (rest == u"-") {
            if (key != kOverCap) tree_.removeValue(key, name);
            return std::nullopt;
        }
        RegValue parsed;
        if (!rest.empty() && rest.front() == u'"') {
            pos = 0;
            auto text = parseQuoted(rest, pos);
            if (!text || !trim(rest.substr(pos)).empty())
                return "an unterminated text or an unknown escape";
            parsed = RegValue::sz(*text);
        } else if (startsWithNoCase(rest, u"dword:")) {
            auto n = parseHexNumber(rest.substr(6));
            if (!n) return "a dword that is not 1 to 8 hexadecimal digits";
            parsed = RegValue::dword(*n);
        } else if (startsWithNoCase(rest, u"hex")) {
            auto error = hexValue(rest.substr(3), parsed);
            if (error) return error;
        } else {
            return "an unknown value type";
        }
        if (key == kOverCap) {
            ++overCap.valuesOfKeys;
            return std::nullopt;
        }
        if (tree_.setValue(key, std::move(name), std::move(parsed)) == ParseTree::Set::KeyFull) {
            ++overCap.values;
            if (fullKeys_.insert(key).second) {
                if (overCap.fullKeys == 0) overCap.firstFullKey = tree_.path(key);
                ++overCap.fullKeys;
            }
        }
        return std::nullopt;
    }

    // After "hex": ":" for type 3, or "(N):" with N in hexadecimal, then bytes;
    // a trailing backslash continues the bytes on the next line.
    std::optional<std::string> hexValue(std::u16string_view rest, RegValue& parsed) {
        uint32_t type = 3;
        if (!rest.empty() && rest.front() == u'(') {
            auto close = rest.find(u')');
            auto n = close == std::u16string_view::npos ? std::nullopt
                                                        : parseHexNumber(rest.substr(1, close - 1));
            if (!n) return "an invalid hex(type)";
            type = *n;
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != u':') return "hex without :";
        std::u16string bytes(rest.substr(1));
        while (!bytes.empty() && bytes.back() == u'\\') {
            bytes.pop_back();
            if (next_ >= lines_.size()) return "a continued value at the end of the file";
            // That line is dropped and named on its own.
            if (bad_[next_]) return "a value continued on a line that cannot be read";
            bytes += trim(lines_[next_++]);
        }
        auto data = parseHexBytes(bytes);
        if (!data) return "invalid hexadecimal bytes";
        parsed.type = static_cast<RegType>(type);
        parsed.data = std::move(*data);
        return std::nullopt;
    }

    std::vector<std::u16string_view> lines_;
    std::vector<bool> bad_;
    const char* badWhy_;
    std::size_t next_ = 0;
    ParseTree tree_;
    std::unordered_set<std::size_t> fullKeys_;
};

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
std::string describeDropped(const fs::path& file, const std::vector<ParseError>& dropped, const OverCap& overCap) {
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
    const FileReadStatus status = readWholeFile(file_, bytes, kMaxFileSize, nullptr, &error);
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

    std::optional<ParseError> failure;
    std::vector<ParseError> dropped;
    OverCap overCap;
    std::vector<Key> keys;
    if (status == FileReadStatus::TooLarge) {
        failure = ParseError{0, "the file is too large"};
    } else {
        std::u16string text;
        std::vector<std::size_t> badLines;
        const char* badWhy = decodeFile(bytes, text, badLines);
        ParseError fatal;
        switch (Parser(text, badLines, badWhy).parse(keys, dropped, overCap, fatal)) {
        case Parser::Outcome::Read: break;
        case Parser::Outcome::NotSettings: failure = fatal; break;
        case Parser::Outcome::Stopped:
            // The program is ending: nothing is written, nothing moved.
            writable_ = false;
            report("the settings file " + file_.string() +
                   " was not read to its end: Nelvo is ending; it is left as it is");
            return;
        }
    }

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
    if (!options_.write(file_, formatFile(keys_), why)) {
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
    if (options_.write(file_, formatFile(keys_), why)) {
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

RegistryFileStore::ParsedFile RegistryFileStore::parseFile(const std::string& bytes) {
    ParsedFile parsed;
    parsed.keys.push_back(Key{});
    if (bytes.size() > kMaxFileSize) {
        parsed.why = "the file is too large";
        return parsed;
    }
    std::u16string text;
    std::vector<std::size_t> badLines;
    const char* badWhy = decodeFile(bytes, text, badLines);
    std::vector<ParseError> dropped;
    OverCap overCap;
    ParseError fatal;
    std::vector<Key> keys;
    switch (Parser(text, badLines, badWhy).parse(keys, dropped, overCap, fatal)) {
    case Parser::Outcome::NotSettings: parsed.why = fatal.why; return parsed;
    case Parser::Outcome::Stopped: parsed.why = "the program is ending"; return parsed;
    case Parser::Outcome::Read: break;
    }
    parsed.readable = true;
    parsed.keys = std::move(keys);
    parsed.droppedLines = dropped.size();
    parsed.valuesOverCap = overCap.values + overCap.valuesOfKeys;
    parsed.keysOverCap = overCap.keys;
    return parsed;
}

std::string RegistryFileStore::formatFile(const std::vector<Key>& keys) { return nelvo::formatFile(keys); }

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
