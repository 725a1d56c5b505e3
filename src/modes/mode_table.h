#pragma once
// The five power modes (config/mode_names.h).
#include <array>
#include <cstddef>
#include <string_view>

#include "config/mode_names.h"

namespace nelvo {

// The frame every mode button draws under its in-use picture.
inline constexpr std::u16string_view kModeSelectImage = u"image\\SELECT.png";

}  // namespace nelvo
