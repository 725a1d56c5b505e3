#include "config/define_table.h"

#include <string>

#include "base/file_io.h"
#include "config/data_path.h"

namespace nelvo {

namespace {

DefineTable programTable;

// The file names a few dozen controls; a megabyte is far more than any.
constexpr std::size_t kMaxDefineFileBytes = 1u << 20;

constexpr std::u16string_view kDefine = u"#define";

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The name and number after one "#define"; false when either is missing or
// the name is too long to keep.
bool parsePair(std::u16string_view text, std::u16string& name, int32_t& number) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t nameBegin = i;
    // The run is looked at no further than one character past the limit, so a
    // file of one long run does not cost a pass over the run per "#define".
    while (i < text.size() && text[i] != u'\0' && !isBlank(text[i]) &&
           i - nameBegin <= DefineTable::kMaxNameChars) {
        ++i;
    }
    if (i == nameBegin || i - nameBegin > DefineTable::kMaxNameChars) return false;
    name.assign(text.substr(nameBegin, i - nameBegin));

    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i >= text.size() || !isDigit(text[i])) return false;
    uint32_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) value = value * 10u + static_cast<uint32_t>(text[i] - u'0');
    number = static_cast<int32_t>(negative ? 0u - value : value);
    return true;
}

}  // namespace

DefineTable DefineTable::parse(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
    }
    const std::u16string_view all(text);

    DefineTable table;
    std::u16string name;
    int32_t number = 0;
    // Eight characters at least: "#define" and one more.
    for (std::size_t i = 0; i + kDefine.size() < all.size(); ++i) {
        if (all.compare(i, kDefine.size(), kDefine) != 0) continue;
        i += kDefine.size() - 1;  // the loop's ++i lands just behind "#define"
        if (table.entries_.size() >= kMaxEntries) continue;
        if (parsePair(all.substr(i + 1), name, number)) table.entries_.push_back({name, number});
    }
    return table;
}

DefineTable DefineTable::load(const std::filesystem::path& file) {
    // Only a regular file, never more than the cap: a FIFO in its place would
    // hang start-up, a link to a device would never end.
    std::string bytes;
    const FileReadStatus status = readWholeFile(file, bytes, kMaxDefineFileBytes);
    if (status != FileReadStatus::Ok && status != FileReadStatus::TooLarge) return {};
    // A file past the cap keeps the names of its first part.
    return parse(bytes);
}

const std::u16string* DefineTable::find(int32_t number) const {
    for (const Entry& entry : entries_) {
        if (entry.number == number) return &entry.name;
    }
    return nullptr;
}

const DefineTable& defineTable() { return programTable; }

void loadDefineTable() { programTable = DefineTable::load(dataPath(u"Setting\\define.ini")); }

}  // namespace nelvo
