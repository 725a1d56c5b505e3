#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

// One "key=value" line of a plain INI text, with where it stood so problems
// can be reported by line.
struct IniEntry {
    std::string section;  // lower case, without brackets
    std::string key;      // lower case
    std::string value;    // trimmed, as written
    int line = 0;         // 1-based
};

// Reads a plain INI text: "[section]" headers, "key=value" lines, ';' or '#'
// starting a comment line, blank lines ignored. Section and key names match
// without regard to case, so they come back in lower case. Lines that are
// none of these are skipped; their numbers go to `otherLines` when given.
// This is the machine description's own small reader; the program's options
// files have a reader of their own.
std::vector<IniEntry> parseSimpleIni(std::string_view text, std::vector<int>* otherLines = nullptr);

}  // namespace nelvo
