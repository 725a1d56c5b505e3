#pragma once
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nelvo {

// One value for formatWide: a number, a character or a text. Texts are held as
// views, so a FormatArg lives only as long as the call it is made for.
class FormatArg {
public:
    enum class Kind : uint8_t { Signed, Unsigned, Character, Text };

    // Any integer type, 8 to 64 bits, signed or unsigned (bool prints as 0/1).
    template <std::integral T>
        requires(!std::same_as<T, char16_t> && !std::same_as<T, char32_t> &&
                 !std::same_as<T, wchar_t> && !std::same_as<T, char8_t>)
    FormatArg(T value) noexcept  // NOLINT: implicit on purpose
        : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          bits_(std::is_signed_v<T> ? static_cast<uint64_t>(static_cast<int64_t>(value))
                                    : static_cast<uint64_t>(value)) {}
    FormatArg(char16_t c) noexcept : kind_(Kind::Character), bits_(c) {}
    // A null pointer formats as "(null)".
    FormatArg(const char16_t* text) noexcept;
    FormatArg(std::u16string_view text) noexcept : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::u16string& text) noexcept : kind_(Kind::Text), text_(text) {}

    Kind kind() const noexcept { return kind_; }
    // The number (or character code) as 64 bits; signed values sign-extended.
    uint64_t bits() const noexcept { return bits_; }
    std::u16string_view text() const noexcept { return text_; }

private:
    Kind kind_;
    uint64_t bits_ = 0;
    std::u16string_view text_;
};

// The largest message the program formats: its 512-character buffer less the terminator.
inline constexpr size_t kFormatBufferChars = 511;

// Formats `format` in the wvsprintfW syntax the program uses and returns at most
// `maxChars` characters (the result is cut, never overrun; a surrogate pair is
// never split at the cut).
//
// Supported: %d %i (signed 32-bit), %u (unsigned 32-bit), %x %X (hexadecimal of
// the 32-bit value, so -1 is ffffffff), %s (text), %c (one character), %%.
// Between % and the conversion: flags '-' (left-align), '0' (pad numbers with
// zeros; ignored with a precision or '-'), '#' (0x/0X before a non-zero hex
// number); a decimal width; '.' and a precision (for %s the most characters
// taken, for numbers the fewest digits); one 'l' or 'h' size prefix, accepted
// and ignored. A number is truncated to its low 32 bits as wvsprintfW would.
//
// Format strings also come from language files, so every input is safe:
// - the format and every text end at their first NUL, as C strings do;
// - a conversion with no argument left produces nothing (not even padding);
// - a text given to %d/%i/%u/%x/%X produces nothing and uses up the argument;
// - a number given to %s is printed in decimal (its full value, signed or
//   unsigned by its type); a character given to %s or a number to %c prints
//   that character (code truncated to 16 bits); a text given to %c prints its
//   first character; a NUL character produces nothing;
// - %n, %p, %S, '*' and any other unknown conversion copy the character after
//   the flags, width, precision and prefix literally (these are dropped) and use
//   no argument; a lone '%' (or an unfinished conversion) at the end is dropped;
// - widths and precisions of any size are capped by maxChars.
std::u16string formatWide(std::u16string_view format, std::span<const FormatArg> args,
                          size_t maxChars = kFormatBufferChars);

template <class... A>
std::u16string formatWideArgs(std::u16string_view format, const A&... a) {
    const std::array<FormatArg, sizeof...(A)> args{FormatArg(a)...};
    return formatWide(format, args);
}

}  // namespace nelvo
