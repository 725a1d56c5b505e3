#include "config/data_path.h"

#include <string>
#include <system_error>

#include "base/unicode.h"

namespace nelvo {

std::filesystem::path dataPath(std::u16string_view name) {
    // Lone surrogates become U+FFFD first: the conversion to the native
    // (UTF-8) form would throw on them.
    std::u16string text;
    text.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool high = isHighSurrogate(c);
        const bool low = isLowSurrogate(c);
        if (high && i + 1 < name.size() && isLowSurrogate(name[i + 1])) {
            text += c;
            text += name[++i];
        } else if (high || low) {
            text += u'\uFFFD';
        } else {
            text += c == u'\\' ? u'/' : c;
        }
    }

    std::filesystem::path cleaned;
    for (const auto& element : std::filesystem::path(text)) {
        if (element != ".") cleaned /= element;
    }
    if (cleaned.is_absolute()) return cleaned;

    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // Without a current directory the relative path is still the best answer.
    if (error) return cleaned;
    return current / cleaned;
}

}  // namespace nelvo
