/*
 * Lists the device folders of a class and reads their attributes as trimmed text or as whole
 * numbers. Numbers are parsed from the trimmed text, so a trailing newline does not spoil them.
 */
#include "platform/linux/sysfs_attributes.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "base/file_io.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

// Attributes are a line of text; nothing longer is read.
constexpr size_t kAttributeMaxBytes = 4096;

}  // namespace

std::optional<std::string> sysfsAttribute(const fs::path& device, const char* name) {
    std::string text;
    const FileReadStatus status = readWholeFile(device / name, text, kAttributeMaxBytes);
    // A file over the size limit still yields the text that was read; other failures give no
    // value.
    if (status != FileReadStatus::Ok && status != FileReadStatus::TooLarge) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

std::optional<int64_t> sysfsNumber(const fs::path& device, const char* name) {
    auto text = sysfsAttribute(device, name);
    if (!text) return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, error] = std::from_chars(text->data(), end, value);
    // The whole text must be the number: "12" passes, while "12 %", an empty text or a value
    // beyond 64 bits gives nullopt.
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

uint32_t clampToU32(int64_t value) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

std::vector<fs::path> sysfsClassDevices(const fs::path& root) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // A separate error code, so one entry that cannot be examined is skipped without ending
        // the loop.
        std::error_code ignored;
        if (it->is_directory(ignored)) found.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace nelvo
