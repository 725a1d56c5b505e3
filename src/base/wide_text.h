#pragma once
#include <string>
#include <string_view>

namespace nelvo {

// Conversion between the program's wide texts (UTF-16) and UTF-8, the encoding
// of the log file and of everything narrow on Linux. Both directions accept any
// input: a lone surrogate, an invalid, overlong or truncated byte sequence each
// become U+FFFD (one replacement per maximal ill-formed part), never a failure.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

// Appends one code point (at most U+10FFFF) as UTF-16: one unit, or a
// surrogate pair above U+FFFF.
void appendUtf16(std::u16string& out, char32_t c);

}  // namespace nelvo
