#include "ui/image_loading.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "config/data_path.h"
#include "ui/bmp_decoder.h"
#include "ui/png_decoder.h"

namespace nelvo {

namespace {

// The window's pictures are a few hundred kilobytes; a larger file is not one.
constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// The whole file, or nothing when it is missing, not a regular file (a FIFO
// would block the window's thread), larger than the cap or unreadable.
std::optional<std::vector<std::uint8_t>> readImageFile(const std::filesystem::path& file) {
    std::string bytes;
    if (readWholeFile(file, bytes, kMaxImageFileBytes) != FileReadStatus::Ok) return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

template <typename Decoder>
int loadWith(std::u16string_view path, ImageRecord& record, Decoder decode) {
    if (path.empty()) return 0;
    const std::optional<std::vector<std::uint8_t>> bytes = readImageFile(dataPath(path));
    if (!bytes) return 0;
    std::optional<ImageRecord> image = decode(std::span<const std::uint8_t>(*bytes));
    if (!image) return 0;
    record = std::move(*image);
    return 1;
}

bool endsWithIgnoringCase(std::u16string_view path, std::u16string_view lowerEnding) {
    if (path.size() < lowerEnding.size()) return false;
    const std::u16string_view tail = path.substr(path.size() - lowerEnding.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char16_t c = tail[i] >= u'A' && tail[i] <= u'Z' ? static_cast<char16_t>(tail[i] - u'A' + u'a') : tail[i];
        if (c != lowerEnding[i]) return false;
    }
    return true;
}

}  // namespace

int loadImageFile(std::u16string_view path, ImageRecord& record) {
    // No dot is looked for: "bmp" alone goes to the BMP loader.
    if (endsWithIgnoringCase(path, u"bmp")) return loadBmpFile(path, record);
    if (endsWithIgnoringCase(path, u"png")) return loadPngFile(path, record);
    return 0;
}

int loadBmpFile(std::u16string_view path, ImageRecord& record) { return loadWith(path, record, decodeBmp); }

int loadPngFile(std::u16string_view path, ImageRecord& record) { return loadWith(path, record, decodePng); }

}  // namespace nelvo
