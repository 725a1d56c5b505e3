#pragma once
// Loading the window's pictures from their files.
#include <string_view>

#include "ui/image_record.h"

namespace nelvo {

// Each returns 1 when the picture was loaded into `record` and 0 otherwise; a
// failed load leaves the record as it was. Paths are the program's wide
// texts: `\` and `/` both separate folders, and a relative path is taken from
// the program folder (the current directory).

// The last three characters decide, without regard to case: "bmp" goes to
// loadBmpFile, "png" to loadPngFile; any other ending, or a path shorter than
// three characters, fails.
int loadImageFile(std::u16string_view path, ImageRecord& record);
int loadBmpFile(std::u16string_view path, ImageRecord& record);
int loadPngFile(std::u16string_view path, ImageRecord& record);

}  // namespace nelvo
