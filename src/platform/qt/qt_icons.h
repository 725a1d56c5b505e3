#pragma once
// The program's icons by number (128 the program, 166 and 168 the simple
// tray menu's ticked and unticked marks), from the pictures beside the
// program: "icon/<number>.png" and any "icon/<number>-<size>.png".
#include <QIcon>
#include <filesystem>

namespace nelvo {

// Every size found for `number` in `folder`; a plain drawn icon when there is
// none, so a missing picture never leaves an empty tray slot or menu mark.
QIcon loadNumberedIcon(const std::filesystem::path& folder, int number);

}  // namespace nelvo
