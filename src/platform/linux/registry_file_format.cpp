#include "platform/linux/registry_file_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/case_fold.h"
#include "base/termination.h"
#include "base/unicode.h"
#include "base/wide_text.h"

namespace nelvo::registry_file {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";

// ---- text -------------------------------------------------------------------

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

// Decodes line by line: a line holding a byte that is not strict UTF-8 is
// listed in `badLines` (1-based, ascending) and decoded only up to that byte.
void decodeLines(std::string_view in, std::u16string& out, std::vector<std::size_t>& badLines) {
    std::size_t line = 1;
    while (auto bad = decodeUtf8(in, out, OnError::Reject)) {
        const std::string_view before = in.substr(0, *bad);
        line += static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        badLines.push_back(line);
        const std::size_t next = in.find('\n', *bad);
        if (next == std::string_view::npos) break;
        in.remove_prefix(next);
    }
}

std::u16string ascii(std::string_view s) { return {s.begin(), s.end()}; }

// The file's bytes as text: UTF-16LE after its byte-order mark, else UTF-8
// (with or without a byte-order mark). The lines that are not well-formed
// text (a byte that is not UTF-8, a lone UTF-16 surrogate, an odd last byte)
// are listed in `badLines`, 1-based and ascending. Returns what is wrong
// with such a line, for the report.
const char* decodeFile(std::string_view bytes, std::u16string& text, std::vector<std::size_t>& badLines) {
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
    std::string_view view = bytes;
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    decodeLines(view, text, badLines);
    return "a byte that is not UTF-8";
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

void appendValue(std::u16string& out, const NamedValue& v) {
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

// ---- reading the file -------------------------------------------------------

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
        if (node.liveValues >= kMaxValuesPerKey) return Set::KeyFull;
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
        std::vector<NamedValue> values;         // in the order first set
        std::vector<bool> gone;                                    // per value: deleted since
        std::unordered_map<std::u16string, std::size_t> valueIndex;  // folded name -> live value
        std::size_t liveValues = 0;
    };
    std::vector<Node> nodes_;
    std::size_t liveKeys_ = 0;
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
    Outcome parse(std::vector<Key>& keys, std::vector<LineError>& dropped, OverCap& overCap, LineError& fatal) {
        if (lines_.empty() || bad_[0] || (trim(lines_[0]) != kHeader && trim(lines_[0]) != kOldHeader)) {
            fatal = LineError{1, "the first line is not \"Windows Registry Editor Version 5.00\""};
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
            if (error) dropped.push_back(LineError{lineNo, *error});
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
            if (inner.size() > kMaxKeyPathChars)
                return "a key path longer than " + std::to_string(kMaxKeyPathChars) +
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
        if (missing != 0 && tree_.keys() + missing > kMaxKeys) {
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

}  // namespace

bool validName(std::u16string_view s) { return wellFormed(s) && !hasControl(s); }

bool splitKeyPath(std::u16string_view path, std::vector<std::u16string>& parts) {
    parts.clear();
    if (path.empty()) return true;
    if (path.size() > kMaxKeyPathChars) return false;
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

std::string format(const std::vector<Key>& keys) {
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

Parsed parse(std::string_view bytes) {
    Parsed parsed;
    if (bytes.size() > kMaxFileSize) {
        parsed.fatal = LineError{0, "the file is too large"};
        return parsed;
    }
    std::u16string text;
    std::vector<std::size_t> badLines;
    const char* badWhy = decodeFile(bytes, text, badLines);
    switch (Parser(text, badLines, badWhy).parse(parsed.keys, parsed.dropped, parsed.overCap, parsed.fatal)) {
    case Parser::Outcome::Read: parsed.outcome = Parsed::Outcome::Read; break;
    case Parser::Outcome::NotSettings: parsed.outcome = Parsed::Outcome::NotSettings; break;
    case Parser::Outcome::Stopped: parsed.outcome = Parsed::Outcome::Stopped; break;
    }
    return parsed;
}

}  // namespace nelvo::registry_file
