#pragma once
// The commands of the two tray menus, as the window receives them in
// WM_COMMAND. The device features' own commands (32798..32806) are in their
// table (devices/device_features.h).
#include <cstdint>

namespace nelvo {

// The full menu's commands.
inline constexpr uint32_t kTrayExitCommand = 32771;
inline constexpr uint32_t kTrayShowCommand = 32772;
inline constexpr uint32_t kTrayFirstModeCommand = 32778;  // + mode index 0..4
inline constexpr uint32_t kTrayDefaultCommand = 32784;
inline constexpr uint32_t kTrayAboutCommand = 32785;

// The simple menu's fixed commands; its device items use each feature's own.
inline constexpr uint32_t kSimpleExitCommand = 32791;
inline constexpr uint32_t kSimpleDefaultCommand = 32794;
inline constexpr uint32_t kSimpleAboutCommand = 32795;

}  // namespace nelvo
