#include "platform/qt/qt_fonts.h"

#include <QFontMetrics>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace nelvo {

namespace {

std::string lowerAscii(std::u16string_view face) {
    std::string out;
    for (char16_t c : face) out += c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?';
    return out;
}

QFont baseFont(const QString& family) {
    QFont font(family);
    // Unhinted outlines and grey antialiasing: the same glyphs offscreen and on
    // any X server, whatever the desktop's font settings say. Font merging
    // stays on so texts in other scripts still find their characters.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

// The whole pixel size whose cell (ascent plus descent) is the largest not
// above `cellHeight`, so a text never stands taller than the room the window
// measured for it; measured once per family and height.
int pixelSizeForCell(const QString& family, int cellHeight) {
    static std::mutex mutex;
    static std::map<std::pair<QString, int>, int> sizes;
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(family, cellHeight);
    if (auto it = sizes.find(key); it != sizes.end()) return it->second;
    auto cellAt = [&](int pixelSize) {
        QFont font = baseFont(family);
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).height();
    };
    // The em size is near the height times the em's share of the cell.
    constexpr int kLargeSize = 1000;
    const double perEm = static_cast<double>(cellAt(kLargeSize)) / kLargeSize;
    const int estimate = std::max(1, static_cast<int>(std::lround(cellHeight / (perEm > 0.5 ? perEm : 1.0))));
    int best = std::max(1, estimate - 2);
    for (int size = best; size <= estimate + 2; ++size) {
        if (cellAt(size) <= cellHeight) best = size;
    }
    sizes.emplace(key, best);
    return best;
}

constexpr int kDialogPixelSize = 12;

}  // namespace

QString qtFamilyFor(std::u16string_view face) {
    const std::string name = lowerAscii(face);
    for (const char* serif : {"times new roman", "times", "georgia", "cambria", "liberation serif"}) {
        if (name == serif) return QStringLiteral("Liberation Serif");
    }
    for (const char* mono : {"courier new", "courier", "consolas", "lucida console", "liberation mono"}) {
        if (name == mono) return QStringLiteral("Liberation Mono");
    }
    return QStringLiteral("Liberation Sans");
}

QFont qtFont(const FontSpec& spec) {
    const QString family = qtFamilyFor(spec.face);
    QFont font = baseFont(family);
    int pixelSize = kDialogPixelSize;
    if (spec.height < 0) {
        pixelSize = -spec.height;
    } else if (spec.height > 0) {
        pixelSize = pixelSizeForCell(family, spec.height);
    }
    font.setPixelSize(std::max(pixelSize, 1));
    // 0 asks for no particular weight: regular.
    font.setWeight(static_cast<QFont::Weight>(spec.weight > 0 ? std::min(spec.weight, 1000) : 400));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    return font;
}

QFont qtDialogFont() { return qtFont(dialogFont()); }

}  // namespace nelvo
