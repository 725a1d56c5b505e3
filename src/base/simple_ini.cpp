/*
 * Splits the text into lines and turns each key line into an entry under the latest section
 * header. Entries keep the order of the text and repeated keys all stay, so the caller decides
 * which one counts.
 */
#include "base/simple_ini.h"

#include <cctype>

namespace nelvo {

namespace {

// isspace takes '\r' too, so CRLF line ends leave nothing behind. The cast matters: a negative
// char would be undefined behaviour.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::vector<IniEntry> parseSimpleIni(std::string_view text, std::vector<int>* otherLines) {
    std::vector<IniEntry> entries;
    std::string section;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;

        std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // Text after the bracket is ignored. A header without one leaves the previous section
            // in force for the lines below.
            if (close != std::string_view::npos) section = lower(trim(line.substr(1, close - 1)));
            else if (otherLines) otherLines->push_back(lineNumber);
            continue;
        }
        // The first '=' splits the line: "Path = a=b" gives key "path" and value "a=b". A value
        // may be empty, a key may not.
        size_t eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? std::string_view{} : trim(line.substr(0, eq));
        if (key.empty()) {
            if (otherLines) otherLines->push_back(lineNumber);
            continue;
        }
        entries.push_back({section, lower(key), std::string(trim(line.substr(eq + 1))), lineNumber});
    }
    return entries;
}

}  // namespace nelvo
