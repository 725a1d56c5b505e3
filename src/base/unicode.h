#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nelvo {

// What decodeUtf8 does with bytes that are not strict UTF-8 (an invalid lead
// or continuation byte, an overlong form, an encoded surrogate, a value above
// U+10FFFF, a sequence cut short).
enum class OnError {
    Replace,          // one U+FFFD per maximal ill-formed part, then go on
    ReplaceEachByte,  // one U+FFFD per byte of the ill-formed part, then go on
    Reject,           // stop before the first ill-formed byte
};

// The one UTF-8 decoder. Appends the UTF-16 form of `bytes` to `out`. Returns
// the offset in `bytes` of the first ill-formed byte when `onError` is Reject
// and there is one (the text before it is appended); otherwise nullopt.
std::optional<std::size_t> decodeUtf8(std::string_view bytes, std::u16string& out, OnError onError);

constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace nelvo
