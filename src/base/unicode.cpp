#include "base/unicode.h"

#include "base/wide_text.h"

namespace nelvo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::optional<std::size_t> decodeUtf8(std::string_view text, std::u16string& out, OnError onError) {
    out.reserve(out.size() + text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The length of the sequence and the allowed range of its second byte;
        // the narrowed ranges reject overlong forms, encoded surrogates and
        // values above U+10FFFF at the earliest byte.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // `used` ends as the length of the sequence, or of its maximal
        // ill-formed part (at least the lead byte).
        size_t used = 1;
        bool valid = length != 0;
        while (valid && used < length) {
            if (i + used >= text.size()) {
                valid = false;
                break;
            }
            const auto b = static_cast<unsigned char>(text[i + used]);
            const bool inRange = used == 1 ? (b >= low && b <= high) : isContinuation(b);
            if (!inRange) {
                valid = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
            ++used;
        }
        if (valid) {
            appendUtf16(out, c);
            i += used;
            continue;
        }
        switch (onError) {
            case OnError::Reject: return i;
            case OnError::Replace: i += used; break;
            case OnError::ReplaceEachByte: ++i; break;
        }
        out.push_back(static_cast<char16_t>(kReplacement));
    }
    return std::nullopt;
}

}  // namespace nelvo
