/*
 * Looks up and changes values in ini-style text while keeping the rest of the file byte for byte.
 * parse settles the encoding and cuts the bytes into lines, which hold decoded names and offsets
 * into bytes_; values are decoded only when a lookup reaches them. Offsets count units of the
 * encoding, so bytes_ and the encoding must stay as they were when the lines were made. withValue
 * builds new bytes from the same lines and leaves the object alone, and writeProfileString puts
 * them on disk after reading the file afresh under writeMutex.
 */
#include "config/profile_file.h"

#include <mutex>

#include "base/case_fold.h"
#include "base/file_io.h"
#include "base/unicode.h"
#include "base/wide_text.h"

namespace nelvo {

namespace {

// A line feed is left out because parse has already split the text there. A carriage return
// counts, so a stray one at the end of a value is trimmed away.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

// Takes off one matching outer pair only: "'a'" in double quotes gives 'a' with its single quotes.
// The size check keeps a lone quote from serving as both opening and closing mark.
std::u16string unquoted(std::u16string_view value) {
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::u16string(value);
}

// Written so that reading gives the value back: trimming and unquoting would
// otherwise change it.
std::u16string quotedForFile(std::u16string_view value) {
    // An empty value needs no quotes, as it reads back empty either way. Quotes inside the value
    // are not escaped, since reading strips only the outer pair.
    const bool needsQuotes =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                           (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
    if (!needsQuotes) return std::u16string(value);
    std::u16string out = u"\"";
    out += value;
    out += u'"';
    return out;
}

bool hasLineBreakOrNul(std::u16string_view text) {
    // The length 3 is given because the set itself contains a NUL, at which a view made from the
    // bare literal would end.
    return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

// Digits accumulate as uint32_t, wrapping; the sign negates the result.
int32_t leadingInteger(std::u16string_view text) {
    // Never fails: "12abc" gives 12, "-5" gives -5, and text without leading digits, such as
    // "abc", gives 0. "0x10" also gives 0, as reading stops at the x.
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Unsigned arithmetic makes the overflow well defined: 4294967295 comes out as -1.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - u'0');
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// The limit counts UTF-16 units, not characters, so with a limit of 255 a pair that straddles the
// cut leaves 254 units.
std::u16string cutTo(std::u16string_view text, std::size_t maxChars) {
    if (text.size() <= maxChars) return std::u16string(text);
    std::size_t size = maxChars;
    // Half a surrogate pair is no character: leave the whole pair out.
    if (size > 0 && isHighSurrogate(text[size - 1])) --size;
    return std::u16string(text.substr(0, size));
}

// Far beyond any options or defaults file; a larger one is not read.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

// Whole read-modify-write cycles of this process do not interleave.
std::mutex writeMutex;

}  // namespace

// Every read failure, a missing file included, ends as the same empty profile, so lookups give
// their defaults. A caller that must know the reason reads the bytes itself and uses fromBytes, as
// writeProfileString does.
ProfileFile ProfileFile::load(const std::filesystem::path& file) {
    std::string bytes;
    if (readWholeFile(file, bytes, kMaxProfileBytes) != FileReadStatus::Ok) return ProfileFile{};
    return fromBytes(std::move(bytes));
}

ProfileFile ProfileFile::fromBytes(std::string bytes) {
    ProfileFile profile;
    // The bytes must be in place before parse runs, because it reads them through unit and the
    // lines refer to them by offset.
    profile.bytes_ = std::move(bytes);
    profile.exists_ = true;
    profile.parse();
    return profile;
}

// A unit is one byte in UTF-8 and two in UTF-16, the byte-order mark not counted. The division
// drops an odd last byte: a 2-byte mark and 7 bytes make 3 units.
std::size_t ProfileFile::unitCount() const {
    const std::size_t body = bytes_.size() - bomBytes_;
    return encoding_ == Encoding::Utf8 ? body : body / 2;
}

// Turns a unit index into a position in bytes_: unit 3 of a UTF-16 file with a mark is at byte 2 +
// 6 = 8. An index equal to unitCount() is allowed and gives the end of the last whole unit.
std::size_t ProfileFile::byteOffset(std::size_t unitIndex) const {
    return bomBytes_ + (encoding_ == Encoding::Utf8 ? unitIndex : unitIndex * 2);
}

// The index must be below unitCount(); nothing is checked here. In UTF-8 this gives a raw byte,
// fit only for comparing with ASCII characters, which works because the bytes of longer sequences
// are all 0x80 or above. Real text goes through decode.
char16_t ProfileFile::unit(std::size_t index) const {
    const std::size_t at = byteOffset(index);
    const auto byte = [&](std::size_t i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes_[i])); };
    switch (encoding_) {
        case Encoding::Utf8: return byte(at);
        case Encoding::Utf16Le: return static_cast<char16_t>(byte(at) | (byte(at + 1) << 8));
        case Encoding::Utf16Be: return static_cast<char16_t>((byte(at) << 8) | byte(at + 1));
    }
    return 0;
}

std::u16string ProfileFile::decode(std::size_t begin, std::size_t end) const {
    std::u16string out;
    if (encoding_ != Encoding::Utf8) {
        for (std::size_t i = begin; i < end; ++i) out += unit(i);
        return out;
    }
    // One replacement per undecodable byte.
    decodeUtf8(std::string_view(bytes_).substr(byteOffset(begin), end - begin), out, OnError::ReplaceEachByte);
    return out;
}

// Adds no byte-order mark, since its results are pieces placed inside a file; withValue copies the
// mark itself.
std::string ProfileFile::encode(std::u16string_view text) const {
    std::string out;
    if (encoding_ != Encoding::Utf8) {
        for (char16_t c : text) {
            const char low = static_cast<char>(c & 0xFF);
            const char high = static_cast<char>(c >> 8);
            if (encoding_ == Encoding::Utf16Le) {
                out += low;
                out += high;
            } else {
                out += high;
                out += low;
            }
        }
        return out;
    }
    // A lone surrogate becomes U+FFFD.
    out += toUtf8(text);
    return out;
}

void ProfileFile::parse() {
    // compare shortens its range to what the file holds, so a file shorter than the mark simply
    // does not match.
    const auto startsWith = [&](std::string_view prefix) { return bytes_.compare(0, prefix.size(), prefix) == 0; };
    if (startsWith("\xEF\xBB\xBF")) {
        encoding_ = Encoding::Utf8, bomBytes_ = 3;
    } else if (startsWith("\xFF\xFE")) {
        encoding_ = Encoding::Utf16Le, bomBytes_ = 2;
    } else if (startsWith("\xFE\xFF")) {
        encoding_ = Encoding::Utf16Be, bomBytes_ = 2;
    } else if (bytes_.size() >= 2 && bytes_[0] != 0 && bytes_[1] == 0) {
        // Text without NUL bytes is never UTF-16; an ASCII first character
        // followed by a zero byte is.
        encoding_ = Encoding::Utf16Le, bomBytes_ = 0;
    } else {
        encoding_ = Encoding::Utf8, bomBytes_ = 0;
    }

    const std::size_t count = unitCount();
    std::size_t begin = 0;
    while (begin < count) {
        Line line;
        line.begin = begin;
        std::size_t end = begin;
        while (end < count && unit(end) != u'\n') ++end;
        // Each line runs from begin to next and the following one starts there, so the lines cover
        // all units without gaps; withValue relies on this to copy the file. For "a=1\r\n" begin
        // is 0, end 3 and next 5. next is always beyond begin, so the loop ends.
        line.next = end < count ? end + 1 : end;
        if (end < count && end > begin && unit(end - 1) == u'\r') --end;
        line.end = end;

        std::size_t p = begin;
        while (p < end && isBlank(unit(p))) ++p;
        const auto trimmedName = [&](std::size_t from, std::size_t to) {
            while (from < to && isBlank(unit(from))) ++from;
            while (to > from && isBlank(unit(to - 1))) --to;
            return decode(from, to);
        };
        if (p == end) {
            line.kind = LineKind::Blank;
        } else if (unit(p) == u';' || unit(p) == u'#') {
            line.kind = LineKind::Comment;
        } else if (unit(p) == u'[') {
            // Without a closing bracket the name runs to the end of the line; text behind the
            // bracket is ignored by lookups but kept by withValue.
            std::size_t close = p + 1;
            while (close < end && unit(close) != u']') ++close;
            line.kind = LineKind::Section;
            line.name = trimmedName(p + 1, close);
        } else {
            // The first equals sign splits the line, so "a=b=c" is key a with value b=c.
            std::size_t equals = p;
            while (equals < end && unit(equals) != u'=') ++equals;
            if (equals == end) {
                line.kind = LineKind::Other;
            } else {
                line.kind = LineKind::Entry;
                line.name = trimmedName(p, equals);
                std::size_t value = equals + 1;
                while (value < end && isBlank(unit(value))) ++value;
                line.valueBegin = value;
            }
        }
        lines_.push_back(std::move(line));
        begin = lines_.back().next;
    }
}

std::u16string ProfileFile::valueOf(const Line& line) const {
    // Blanks go before the quotes do, so blanks inside the quotes survive as part of the value.
    std::size_t end = line.end;
    while (end > line.valueBegin && isBlank(unit(end - 1))) --end;
    return unquoted(decode(line.valueBegin, end));
}

// Gives line indices, the first behind the header and the second one past the body, so first - 1
// is the header. Only the first section of a name is seen; entries of a later one with the same
// name are not found.
std::optional<std::pair<std::size_t, std::size_t>> ProfileFile::sectionBody(std::u16string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != LineKind::Section || !equalNoCase(lines_[i].name, section)) continue;
        std::size_t last = i + 1;
        while (last < lines_.size() && lines_[last].kind != LineKind::Section) ++last;
        return std::pair{i + 1, last};
    }
    return std::nullopt;
}

// The first matching entry wins. An entry that is present but empty gives an empty string, not
// nullopt, and LanguageChoices depends on that difference to choose between its two files.
std::optional<std::u16string> ProfileFile::find(std::u16string_view section, std::u16string_view key) const {
    section = trimmed(section);
    key = trimmed(key);
    if (section.empty() || key.empty()) return std::nullopt;
    const auto body = sectionBody(section);
    if (!body) return std::nullopt;
    for (std::size_t i = body->first; i < body->second; ++i) {
        if (lines_[i].kind == LineKind::Entry && equalNoCase(lines_[i].name, key)) return valueOf(lines_[i]);
    }
    return std::nullopt;
}

bool ProfileFile::hasEntries(std::u16string_view section) const {
    const auto body = sectionBody(trimmed(section));
    if (!body) return false;
    for (std::size_t i = body->first; i < body->second; ++i)
        if (lines_[i].kind == LineKind::Entry) return true;
    return false;
}

int32_t ProfileFile::getInt(std::u16string_view section, std::u16string_view key, int32_t defaultValue) const {
    const auto value = find(section, key);
    // An empty value counts as missing, as it always has for integer keys.
    if (!value || value->empty()) return defaultValue;
    // The default stands in only for a missing or empty value; one without digits, such as "abc",
    // gives 0 whatever the default.
    return leadingInteger(*value);
}

std::u16string ProfileFile::getString(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view defaultValue, std::size_t maxChars) const {
    // Unlike getInt, a key that is present but empty gives the empty text, not the default. The
    // default is cut to maxChars too.
    const auto value = find(section, key);
    return cutTo(value ? std::u16string_view(*value) : defaultValue, maxChars);
}

// The first line that has an ending decides for all added lines, and a file without one gets CR
// LF. The result is already in the file's encoding, ready to be appended to bytes.
std::string ProfileFile::lineEnd() const {
    for (const Line& line : lines_) {
        if (line.next > line.end) return encode(line.next - line.end == 2 ? u"\r\n" : u"\n");
    }
    return encode(u"\r\n");
}

// Either replaces the first matching entry, adds one to the existing section, or appends a new
// section. Names that would not read back as written give nullopt: a key "a=b" would be parsed as
// key a.
std::optional<std::string> ProfileFile::withValue(std::u16string_view section, std::u16string_view key,
                                                  std::u16string_view value) const {
    section = trimmed(section);
    key = trimmed(key);
    // Names and values that would change the file's structure are refused.
    if (section.empty() || key.empty() || hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        hasLineBreakOrNul(value) || section.find(u']') != std::u16string_view::npos ||
        key.find(u'=') != std::u16string_view::npos || key.front() == u'[' || key.front() == u';' ||
        key.front() == u'#') {
        return std::nullopt;
    }

    const std::string eol = lineEnd();
    const std::string fileValue = encode(quotedForFile(value));
    std::u16string entryText(key);
    entryText += u'=';
    std::string entry = encode(entryText) + fileValue;

    // Copies the original bytes rather than decoding and encoding them again, so bytes that are
    // not valid text survive an edit elsewhere.
    const auto raw = [&](std::size_t from, std::size_t to) {
        return std::string_view(bytes_).substr(byteOffset(from), byteOffset(to) - byteOffset(from));
    };

    // lines_.size() stands for "no such line", as the copying loop never reaches it.
    std::size_t replaceAt = lines_.size();
    std::size_t insertAfter = lines_.size();
    const auto body = sectionBody(section);
    if (body) {
        // With a header, one entry, a blank line and then the next header, this moves on to the
        // entry, so the new one lands before the blank line.
        insertAfter = body->first - 1;  // the header, when the section has no entries
        for (std::size_t i = body->first; i < body->second; ++i) {
            const Line& line = lines_[i];
            if (line.kind == LineKind::Entry && equalNoCase(line.name, key)) {
                replaceAt = i;
                break;
            }
            // Blank lines and comments at the end of a section belong to what follows.
            if (line.kind == LineKind::Entry || line.kind == LineKind::Other) insertAfter = i;
        }
        // A replaced entry must not be inserted as well.
        if (replaceAt != lines_.size()) insertAfter = lines_.size();
    }

    std::string out = bytes_.substr(0, bomBytes_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const std::string_view ending = raw(line.end, line.next);
        if (i == replaceAt) {
            // Keep the key's spelling and the spacing up to the value.
            out += raw(line.begin, line.valueBegin);
            out += fileValue;
        } else {
            out += raw(line.begin, line.end);
        }
        const bool lastLine = i + 1 == lines_.size();
        // Only the last line can lack an ending. It gets one when something is about to follow it;
        // otherwise the new text would run on in the same line. A plain replacement leaves the
        // file without a final line break.
        if (ending.empty() && (i == insertAfter || (lastLine && !body))) {
            out += eol;
        } else {
            out += ending;
        }
        if (i == insertAfter) out += entry + eol;
    }
    if (!body) {
        // Sets the new section off with an empty line unless the file is empty or already ends in
        // a blank one.
        if (!lines_.empty() && lines_.back().kind != LineKind::Blank) out += eol;
        std::u16string header = u"[";
        header += section;
        header += u']';
        out += encode(header) + eol + entry + eol;
    }
    // An odd byte at the end of a UTF-16 file is no character; keep it anyway.
    out += bytes_.substr(byteOffset(unitCount()));
    return out;
}

int32_t getProfileInt(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                      int32_t defaultValue) {
    return ProfileFile::load(file).getInt(section, key, defaultValue);
}

std::u16string getProfileString(const std::filesystem::path& file, std::u16string_view section,
                                std::u16string_view key, std::u16string_view defaultValue, std::size_t maxChars) {
    return ProfileFile::load(file).getString(section, key, defaultValue, maxChars);
}

// True means the file holds the value, whether or not it had to be written. LanguageChoices::set
// takes false as the sign to turn to the user's own file.
bool writeProfileString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value) {
    const std::lock_guard lock(writeMutex);
    // Through a symbolic link the file it names is read, checked and replaced.
    std::string bytes;
    FileAttributes original;
    const FileReadStatus status = readWholeFile(file, bytes, kMaxProfileBytes, &original);
    // Only a missing file may count as empty. Treating an unreadable or too large one so would
    // replace all its contents with a single entry.
    if (status != FileReadStatus::Ok && status != FileReadStatus::Missing) return false;
    const bool existed = status == FileReadStatus::Ok;
    // A write-protected file stays as it is, although its folder would allow the rename.
    if (existed && !mayWriteFile(file)) return false;

    const ProfileFile profile = existed ? ProfileFile::fromBytes(bytes) : ProfileFile{};
    const auto updated = profile.withValue(section, key, value);
    if (!updated) return false;
    // An unchanged file is not rewritten. The comparison needs the bytes as read, which is why
    // fromBytes was given a copy.
    if (existed && *updated == bytes) return true;
    // The replacement takes over the mode and owner read along with the bytes; a new file has none
    // to take over and goes with the default options.
    ReplaceOptions keep;
    if (existed) {
        keep.mode = original.mode;
        keep.owner = std::pair{original.uid, original.gid};
    }
    return replaceFileAtomically(file, *updated, keep);
}

}  // namespace nelvo
