#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nelvo {

// Profile files: "[section]" lines followed by "key=value" lines, the format of
// the options files, Language.ini and the language text files.
//
// Reading rules, those people's existing files rely on:
// - section and key names match without regard to ASCII case; the first
//   matching section is the one searched, and its first matching key wins;
// - blanks (space, tab, and the control blanks CR, VT, FF) around names and
//   values are ignored, in the file and in the names asked for ("IDC_BUTTON_default "
//   finds "IDC_BUTTON_default");
// - one pair of equal quotes (" or ') around a value is removed;
// - a line whose first non-blank character is ';' or '#' is a comment; a line
//   whose first non-blank character is '[' starts a section named by the text
//   up to ']'; other lines without '=' are ignored, as are lines before the
//   first section;
// - a value runs to the end of its line: "a=1 ; note" has the value "1 ; note";
// - encodings: UTF-16LE or UTF-16BE with a byte-order mark, UTF-16LE without
//   one (recognised by its zero second byte), otherwise UTF-8 with or without
//   a byte-order mark; bytes that are not UTF-8 read as U+FFFD. Lines end with
//   LF or CRLF.
// The file is read again on every call of the free functions; use ProfileFile
// for many lookups in one file.

// The integer of a key: blanks, an optional sign and the leading decimal digits
// ("12abc" gives 12, "abc" gives 0, "-7" gives -7). Digits accumulate as a
// 32-bit unsigned number that wraps on overflow; the sign then negates it and
// the bits are taken as int32_t ("4294967295" gives -1, "4294967296" gives 0).
// defaultValue when the file, the section or the key is missing, or when the
// value is empty.
int32_t getProfileInt(const std::filesystem::path& file, std::u16string_view section,
                      std::u16string_view key, int32_t defaultValue);

// The text of a key, or defaultValue when the file, the section or the key is
// missing; either is cut to maxChars UTF-16 units (the caller's buffer less its
// terminating zero), never splitting a surrogate pair.
std::u16string getProfileString(const std::filesystem::path& file, std::u16string_view section,
                                std::u16string_view key, std::u16string_view defaultValue,
                                std::size_t maxChars);

// Sets key=value in the section. The rest of the file keeps its bytes, its line
// ends and its encoding (a byte-order mark stays). An existing key's line keeps
// its spelling and spacing up to the value; a missing key is added after the
// section's last entry; a missing section is added at the end of the file; a
// missing file is created as UTF-8 without byte-order mark, with CRLF line ends.
// A value with blanks at either end or with surrounding quotes is written in
// double quotes, so it reads back unchanged.
// The file is replaced atomically (temporary file in the same folder, fsync,
// rename) and keeps its permission bits; a symbolic link is written through.
// Returns false, leaving the file as it was, when the file cannot be read or
// written, when it is not a regular file, or when a name or the value cannot be
// stored in a profile file: empty names, line breaks or NUL anywhere, '=' in a
// key, ']' in a section, a key starting with '[', ';' or '#'.
bool writeProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value);

// One profile file, parsed once for many lookups.
class ProfileFile {
public:
    enum class Encoding { Utf8, Utf16Le, Utf16Be };

    // A missing or unreadable file, or a path that is not a regular file,
    // gives an empty ProfileFile (exists() false; every lookup misses).
    static ProfileFile load(const std::filesystem::path& file);
    static ProfileFile fromBytes(std::string bytes);

    bool exists() const { return exists_; }
    Encoding encoding() const { return encoding_; }
    bool hasByteOrderMark() const { return bomBytes_ != 0; }

    // The value of the key in the first matching section, trimmed and unquoted;
    // nullopt when the section or the key is missing.
    std::optional<std::u16string> find(std::u16string_view section, std::u16string_view key) const;
    // Whether the section is there and holds at least one key=value line.
    bool hasEntries(std::u16string_view section) const;
    int32_t getInt(std::u16string_view section, std::u16string_view key, int32_t defaultValue) const;
    std::u16string getString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue, std::size_t maxChars) const;

    // The file's bytes with key=value set as writeProfileString describes;
    // nullopt when a name or the value cannot be stored.
    std::optional<std::string> withValue(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view value) const;

private:
    enum class LineKind { Blank, Comment, Section, Entry, Other };
    struct Line {
        std::size_t begin = 0;      // first unit of the line
        std::size_t end = 0;        // one past the last unit before the line end
        std::size_t next = 0;       // first unit of the next line
        LineKind kind = LineKind::Other;
        std::u16string name;        // section or key, trimmed
        std::size_t valueBegin = 0; // Entry: first unit of the value, blanks skipped
    };

    void parse();
    std::size_t unitCount() const;
    char16_t unit(std::size_t index) const;
    std::size_t byteOffset(std::size_t unitIndex) const;
    std::u16string decode(std::size_t begin, std::size_t end) const;
    std::string encode(std::u16string_view text) const;
    std::u16string valueOf(const Line& line) const;
    // Index of the first line of the section's body and one past its last line.
    std::optional<std::pair<std::size_t, std::size_t>> sectionBody(std::u16string_view section) const;
    std::string lineEnd() const;

    std::string bytes_;
    bool exists_ = false;
    Encoding encoding_ = Encoding::Utf8;
    std::size_t bomBytes_ = 0;
    std::vector<Line> lines_;
};

}  // namespace nelvo
