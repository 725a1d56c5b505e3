// The text the test language files give a key: the key and " text", so a
// window text shows which key it came from.
#pragma once

#include <string>
#include <string_view>

namespace nelvo::test {

inline std::u16string keyText(std::u16string_view key) { return std::u16string(key) + u" text"; }

}  // namespace nelvo::test
