#pragma once
// The fonts the window's draw routines ask the canvas for. Heights are cell
// heights, as the window's measurements were made in.
#include "platform/ports/canvas.h"

namespace nelvo {

// Labels and check box texts: "Arial", 16 pixels high, regular.
inline FontSpec labelFont() { return {u"Arial", 16, 400}; }
// The version label: "Arial", 12 pixels high, regular.
inline FontSpec versionFont() { return {u"Arial", 12, 400}; }

inline constexpr TextColor kBlackText{0, 0, 0};
// The caption of a disabled button: the art's muted grey.
inline constexpr TextColor kDisabledText{0x9A, 0x99, 0x96};
// Captions over the image buttons.
inline constexpr TextColor kGraphButtonText{240, 240, 240};

}  // namespace nelvo
