#include "ui/image_loading.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/wide_format.h"
#include "base/write_log.h"
#include "config/data_path.h"
#include "ui/image/bmp_decoder.h"
#include "ui/image/png_decoder.h"

namespace nelvo {

namespace {

// The window's pictures are a few hundred kilobytes; a larger file is not one.
constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// The whole file, or nothing (and why) when it is missing, not a regular file
// (a FIFO would block the window's thread), larger than the cap or unreadable.
std::optional<std::vector<std::uint8_t>> readImageFile(const std::filesystem::path& file, std::u16string& why) {
    std::string bytes;
    switch (readWholeFile(file, bytes, kMaxImageFileBytes)) {
    case FileReadStatus::Ok: return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    case FileReadStatus::Missing: why = u"it is missing"; break;
    case FileReadStatus::CannotOpen: why = u"it cannot be opened or is not a regular file"; break;
    case FileReadStatus::ReadFailed: why = u"reading it failed"; break;
    case FileReadStatus::TooLarge: why = u"it is larger than 64 MB"; break;
    }
    return std::nullopt;
}

// Why the picture the header announces may not be decoded; empty when it may.
std::u16string overLimits(const PictureSize& size, const PictureBudget* budget) {
    if (size.width > uint32_t{kMaxImageSide} || size.height > uint32_t{kMaxImageSide})
        return formatWideArgs(u"%sx%s is larger than the %sx%s a picture may be", size.width, size.height,
                              kMaxImageSide, kMaxImageSide);
    const uint64_t bytes = uint64_t{imageStride(static_cast<int32_t>(size.width), size.bitsPerPixel)} * size.height;
    if (budget && bytes > budget->left())
        return formatWideArgs(u"%s KB decoded is more than the %s KB left of the %s MB for all pictures",
                              (bytes + 1023) / 1024, budget->left() / 1024, budget->total() >> 20);
    return {};
}

template <typename Peek, typename Decoder>
int loadWith(std::u16string_view path, ImageRecord& record, PictureBudget* budget, std::u16string* why, Peek peek,
             Decoder decode) {
    std::u16string failure;
    if (path.empty()) failure = u"no file named";
    std::optional<std::vector<std::uint8_t>> bytes;
    if (failure.empty()) bytes = readImageFile(dataPath(path), failure);
    std::optional<ImageRecord> image;
    if (bytes) {
        const std::span<const std::uint8_t> file(*bytes);
        // Before any row is allocated or any data inflated.
        if (const std::optional<PictureSize> size = peek(file)) failure = overLimits(*size, budget);
        if (failure.empty()) image = decode(file);
        if (failure.empty() && !image) failure = u"it is not a picture this program can read (damaged or cut short)";
        // A picture over the limits is said even when the caller says nothing.
        if (!failure.empty() && !why) WriteLog(u"Picture %s: %s; not loaded", path, failure);
    }
    if (!image) {
        if (why) *why = std::move(failure);
        return 0;
    }
    if (budget) budget->take(image->pixels.size());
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

int loadImageFile(std::u16string_view path, ImageRecord& record, PictureBudget* budget, std::u16string* why) {
    // No dot is looked for: "bmp" alone goes to the BMP loader.
    if (endsWithIgnoringCase(path, u"bmp")) return loadBmpFile(path, record, budget, why);
    if (endsWithIgnoringCase(path, u"png")) return loadPngFile(path, record, budget, why);
    if (why) *why = u"its name ends neither in bmp nor in png";
    return 0;
}

int loadBmpFile(std::u16string_view path, ImageRecord& record, PictureBudget* budget, std::u16string* why) {
    return loadWith(path, record, budget, why, bmpPictureSize, decodeBmp);
}

int loadPngFile(std::u16string_view path, ImageRecord& record, PictureBudget* budget, std::u16string* why) {
    return loadWith(path, record, budget, why, pngPictureSize, decodePng);
}

}  // namespace nelvo
