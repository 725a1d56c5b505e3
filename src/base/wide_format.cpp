/*
 * Expands a printf-like format into a UTF-16 string of limited length. formatWide copies plain
 * characters, lets readSpec parse each conversion into a fresh Spec, and passes that with the next
 * argument to the number, text or character formatter. They all write through one BoundedOutput,
 * which alone enforces the limit, so no formatter has to check the space left. Arguments are used
 * strictly in order.
 */
#include "base/wide_format.h"

#include <algorithm>

#include "base/unicode.h"

namespace nelvo {

// A string_view cannot be built from a null pointer, so null is replaced by a literal, which
// outlives any view of it.
FormatArg::FormatArg(const char16_t* text) noexcept
    : kind_(Kind::Text), text_(text ? std::u16string_view(text) : std::u16string_view(u"(null)")) {}

namespace {

// Digits of a width or precision are read up to this value and no further,
// which is beyond any buffer and cannot overflow.
constexpr size_t kFieldCap = size_t{1} << 30;

// Appends up to a fixed number of characters and silently drops the rest.
class BoundedOutput {
public:
    explicit BoundedOutput(size_t maxChars) : max_(maxChars) {}

    void put(char16_t c) {
        if (text_.size() < max_) {
            text_.push_back(c);
        } else {
            cut_ = true;
        }
    }
    void put(std::u16string_view s) {
        for (char16_t c : s) put(c);
    }
    // text_ never grows past max_, so the subtraction cannot wrap. Clamping before the append
    // keeps a huge width cheap: with a limit of 511, 500 characters written and a count of 2000,
    // 11 are appended and cut_ is set.
    void repeat(char16_t c, size_t count) {
        const size_t room = max_ - text_.size();
        if (count > room) cut_ = true;
        text_.append(std::min(count, room), c);
    }

    // Moves the text out, so it is called once, at the end. Without the cut_ test, a lone high
    // surrogate that ends an uncut text would be lost too.
    std::u16string take() {
        // A high surrogate whose partner was cut off would become U+FFFD later.
        if (cut_ && !text_.empty() && isHighSurrogate(text_.back())) {
            text_.pop_back();
        }
        return std::move(text_);
    }

private:
    size_t max_;
    bool cut_ = false;
    std::u16string text_;
};

struct Spec {
    bool leftAlign = false;
    bool zeroPad = false;
    bool hexPrefix = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    char16_t type = 0;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

size_t readNumber(std::u16string_view format, size_t& i) {
    size_t value = 0;
    while (i < format.size() && isDigit(format[i])) {
        // Digits beyond the cap are still consumed; left in place, the next one would be taken for
        // the type character.
        value = std::min(kFieldCap, value * 10 + static_cast<size_t>(format[i] - u'0'));
        ++i;
    }
    return value;
}

// Reads the conversion that follows a '%' (at i). Returns false when the format
// ends before its type character.
bool readSpec(std::u16string_view format, size_t& i, Spec& spec) {
    // Flags may come in any order and repeat. A '0' met here is a flag, while one after another
    // digit belongs to the width: "%08x" gives zeroPad and width 8, "%10d" gives width 10 alone.
    for (; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'-') {
            spec.leftAlign = true;
        } else if (c == u'0') {
            spec.zeroPad = true;
        } else if (c == u'#') {
            spec.hexPrefix = true;
        } else {
            break;
        }
    }
    spec.width = readNumber(format, i);
    if (i < format.size() && format[i] == u'.') {
        ++i;
        spec.hasPrecision = true;
        spec.precision = readNumber(format, i);
    }
    // One prefix is skipped, no more: in "%lld" the second 'l' becomes the type, so formatWide
    // prints it and then "d" as plain text.
    if (i < format.size() && (format[i] == u'l' || format[i] == u'h')) ++i;
    if (i >= format.size()) return false;
    spec.type = format[i++];
    return true;
}

// `length` must equal the number of characters writeContent puts, or the column comes out wrong.
// Content longer than the width is not shortened.
void padded(BoundedOutput& out, const Spec& spec, size_t length, auto&& writeContent) {
    const size_t fill = spec.width > length ? spec.width - length : 0;
    if (!spec.leftAlign) out.repeat(u' ', fill);
    writeContent();
    if (spec.leftAlign) out.repeat(u' ', fill);
}

// Digits of `value` in base 10 or 16, most significant first.
std::u16string digitsOf(uint64_t value, unsigned base, bool upper) {
    const char16_t* symbols = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    // The largest 64-bit value has 20 decimal digits, so 24 is enough for both bases. The do-while
    // makes zero yield "0" instead of nothing.
    char16_t buffer[24];
    size_t n = 0;
    do {
        buffer[n++] = symbols[value % base];
        value /= base;
    } while (value != 0);
    std::u16string digits(buffer, n);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

void formatNumber(BoundedOutput& out, const Spec& spec, const FormatArg& arg) {
    const auto value32 = static_cast<uint32_t>(arg.bits());
    std::u16string_view sign;
    std::u16string_view prefix;
    std::u16string digits;
    if (spec.type == u'd' || spec.type == u'i') {
        const auto signedValue = static_cast<int32_t>(value32);
        if (signedValue < 0) sign = u"-";
        // Unsigned negation gives the magnitude, INT32_MIN included.
        digits = digitsOf(signedValue < 0 ? 0u - value32 : value32, 10, false);
    } else if (spec.type == u'u') {
        digits = digitsOf(value32, 10, false);
    } else {
        const bool upper = spec.type == u'X';
        digits = digitsOf(value32, 16, upper);
        if (spec.hexPrefix && value32 != 0) prefix = upper ? u"0X" : u"0x";
    }
    // Precision counts digits only, not the sign: "%8.5d" with -42 has three zeros and length 6,
    // so padded adds two spaces in front of "-00042".
    const size_t precisionZeros =
        spec.hasPrecision && spec.precision > digits.size() ? spec.precision - digits.size() : 0;
    const size_t length = sign.size() + prefix.size() + precisionZeros + digits.size();
    // Zero fill goes between the sign or prefix and the digits, which padded cannot do: "%06d"
    // with -42 gives "-00042", "%#06x" with 255 gives "0x00ff".
    if (spec.zeroPad && !spec.leftAlign && !spec.hasPrecision) {
        const size_t fill = spec.width > length ? spec.width - length : 0;
        out.put(sign);
        out.put(prefix);
        out.repeat(u'0', fill);
        out.put(digits);
        return;
    }
    padded(out, spec, length, [&] {
        out.put(sign);
        out.put(prefix);
        out.repeat(u'0', precisionZeros);
        out.put(digits);
    });
}

void formatText(BoundedOutput& out, const Spec& spec, std::u16string_view text) {
    if (spec.hasPrecision) text = text.substr(0, std::min(text.size(), spec.precision));
    padded(out, spec, text.size(), [&] { out.put(text); });
}

std::u16string_view untilNul(std::u16string_view text) {
    // With no NUL, find returns npos, the largest size_t, so min picks the whole length.
    return text.substr(0, std::min(text.size(), text.find(u'\0')));
}

std::u16string decimalOf(const FormatArg& arg) {
    if (arg.kind() == FormatArg::Kind::Signed) {
        const auto value = static_cast<int64_t>(arg.bits());
        // Negating the unsigned bits gives the right magnitude even for INT64_MIN, where negating
        // the signed value would overflow.
        if (value < 0) return u"-" + digitsOf(0 - arg.bits(), 10, false);
    }
    return digitsOf(arg.bits(), 10, false);
}

void formatString(BoundedOutput& out, const Spec& spec, const FormatArg& arg) {
    switch (arg.kind()) {
        case FormatArg::Kind::Text:
            formatText(out, spec, untilNul(arg.text()));
            break;
        case FormatArg::Kind::Character: {
            const char16_t c = static_cast<char16_t>(arg.bits());
            formatText(out, spec, c == 0 ? std::u16string_view() : std::u16string_view(&c, 1));
            break;
        }
        case FormatArg::Kind::Signed:
        case FormatArg::Kind::Unsigned:
            formatText(out, spec, decimalOf(arg));
            break;
    }
}

void formatCharacter(BoundedOutput& out, const Spec& spec, const FormatArg& arg) {
    char16_t c = 0;
    if (arg.kind() == FormatArg::Kind::Text) {
        const std::u16string_view text = untilNul(arg.text());
        if (!text.empty()) c = text.front();
    } else {
        c = static_cast<char16_t>(arg.bits());
    }
    if (c == 0) return;  // a NUL would end the message early in a C buffer
    padded(out, spec, 1, [&] { out.put(c); });
}

}  // namespace

std::u16string formatWide(std::u16string_view format, std::span<const FormatArg> args,
                          size_t maxChars) {
    format = untilNul(format);
    BoundedOutput out(maxChars);
    size_t next = 0;  // the next argument to use
    size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i++];
        if (c != u'%') {
            out.put(c);
            continue;
        }
        // Only an immediate "%%" is caught here; "%5%" goes through readSpec and reaches the
        // default case, which prints the '%' without padding.
        if (i < format.size() && format[i] == u'%') {
            out.put(u'%');
            ++i;
            continue;
        }
        Spec spec;
        if (!readSpec(format, i, spec)) break;  // unfinished conversion at the end
        switch (spec.type) {
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
                if (next < args.size()) {
                    // The argument is taken before its kind is tested, so a mismatched text does
                    // not shift the arguments of later conversions.
                    const FormatArg& arg = args[next++];
                    if (arg.kind() != FormatArg::Kind::Text) formatNumber(out, spec, arg);
                }
                break;
            case u's':
                if (next < args.size()) formatString(out, spec, args[next++]);
                break;
            case u'c':
                if (next < args.size()) formatCharacter(out, spec, args[next++]);
                break;
            default:
                out.put(spec.type);
                break;
        }
    }
    return out.take();
}

}  // namespace nelvo
