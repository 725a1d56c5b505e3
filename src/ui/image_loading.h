#pragma once
// Loading the window's pictures from their files.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/image_record.h"

namespace nelvo {

// All the window's pictures together may take this much memory decoded (the
// shipped ones take under 3 MB).
inline constexpr uint64_t kPictureBudgetBytes = uint64_t{64} << 20;

// The decoded bytes the pictures of one load may still take.
class PictureBudget {
public:
    explicit PictureBudget(uint64_t bytes = kPictureBudgetBytes) : left_(bytes), total_(bytes) {}
    uint64_t left() const { return left_; }
    uint64_t total() const { return total_; }
    void take(uint64_t bytes) { left_ -= bytes < left_ ? bytes : left_; }

private:
    uint64_t left_;
    uint64_t total_;
};

// Each returns 1 when the picture was loaded into `record` and 0 otherwise; a
// failed load leaves the record as it was. Paths are the program's wide
// texts: `\` and `/` both separate folders, and a relative path is taken from
// the program folder (the current directory).

// The last three characters decide, without regard to case: "bmp" goes to
// loadBmpFile, "png" to loadPngFile; any other ending, or a path shorter than
// three characters, fails.
//
// The size the file's header announces is checked before anything is
// decoded: a picture wider or taller than kMaxImageSide, or (with a budget)
// one that would take more than the budget has left, is refused with a log
// line naming the file and the reason. A loaded picture is taken from the
// budget. With `why`, the reason for any failure goes there instead of the
// log, for the caller to say with what it does about it.
int loadImageFile(std::u16string_view path, ImageRecord& record, PictureBudget* budget = nullptr,
                  std::u16string* why = nullptr);
int loadBmpFile(std::u16string_view path, ImageRecord& record, PictureBudget* budget = nullptr,
                std::u16string* why = nullptr);
int loadPngFile(std::u16string_view path, ImageRecord& record, PictureBudget* budget = nullptr,
                std::u16string* why = nullptr);

}  // namespace nelvo
