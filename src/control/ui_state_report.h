#pragma once
// The main window's control state as text lines, one per control, for the
// control channel's "ui state".
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_model.h"

namespace nelvo {

// In control-number order, e.g.
//   1000 modebutton visible=1 enabled=1 inuse=1 pressed=0
//   1023 slider visible=1 enabled=1 range=0..7 pos=3 shown=1
//   1029 label shown=1 text="level 3"
//   1035 list selection=2 items=5
//   1036 checkbox visible=1 enabled=1 checked=0 text="Power off LCD panel" tip="..."
//   1020 label shown=1 text="(charging)" drawn=never
// A control with a tool ends with its tooltip text (tip=), the help button
// with the manual it opens (manual=), and a control the window's paint never
// draws with drawn=never.
std::vector<std::string> uiStateLines(const WindowSnapshot& snapshot);

// `text` as UTF-8 in double quotes, with '"' and '\' escaped by a backslash and
// control characters written as \n, \r, \t or \xHH, so a line stays one line.
std::string quotedText(std::u16string_view text);

}  // namespace nelvo
