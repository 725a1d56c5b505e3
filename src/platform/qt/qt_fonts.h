#pragma once
// The fonts the window's texts are drawn in. Every face the program asks for
// is drawn with the metric-compatible Liberation face (Debian fonts-liberation)
// at a whole pixel size, without hinting, so a text measures and looks the
// same on every machine and under every Qt platform plug-in.
#include <QFont>
#include <QString>
#include <string_view>

#include "platform/ports/canvas.h"

namespace nelvo {

// "Liberation Serif" for serif faces, "Liberation Mono" for fixed-pitch ones,
// "Liberation Sans" for every other face.
QString qtFamilyFor(std::u16string_view face);

// The Qt font for `spec`; see FontSpec for what its height means.
QFont qtFont(const FontSpec& spec);

// The dialog font (dialogFont()): Liberation Sans 12 px. The application's
// font, so the menus and tooltips match the window.
QFont qtDialogFont();

}  // namespace nelvo
