#pragma once
// The control-name table read from "Setting\define.ini": the dialog's control
// names by control number.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

class DefineTable {
public:
    static constexpr std::size_t kMaxEntries = 2048;
    static constexpr std::size_t kMaxNameChars = 127;

    struct Entry {
        std::u16string name;
        int32_t number = 0;
    };

    // Scans raw 16-bit little-endian characters (an odd last byte is dropped)
    // for every "#define" (case-sensitive, anywhere in a line; a byte-order
    // mark is an ordinary character) followed by a name and a decimal number:
    // blanks (space, tab, CR, LF, VT, FF) before each, the name a run of
    // non-blank characters, the number an optional sign and decimal digits
    // (wrapping as a 32-bit number). A NUL character ends the text of one
    // "#define". Scanning resumes just behind each "#define". Pairs are kept in
    // file order, at most kMaxEntries; a name longer than kMaxNameChars is
    // skipped whole (a cut name would look up some other key). An 8-bit file
    // holds no "#define" in this reading and gives no entries.
    static DefineTable parse(std::string_view bytes);
    // An unreadable or missing file gives an empty table.
    static DefineTable load(const std::filesystem::path& file);

    // The name of the first entry with this number; null when none.
    const std::u16string* find(int32_t number) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The program's table, loaded once at application start before the dialog's
// controls are attached; read-only afterwards.
const DefineTable& defineTable();

// Reads "Setting\define.ini" into the program's table (empty when missing).
void loadDefineTable();

}  // namespace nelvo
