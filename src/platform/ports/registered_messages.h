#pragma once
// Message numbers registered by name at run time (the tray icon's callback,
// "WM_TamberNotify"): the same name always gets the same number, and no
// registered number collides with a fixed message.
#include <cstdint>
#include <string_view>

namespace nelvo {

// Thread-safe. Numbers start at 0xC000; 0 when the range is used up.
uint32_t registerWindowMessage(std::u16string_view name);

}  // namespace nelvo
