#pragma once
// The control-name table read from "Setting\define.ini".
#include <cstdint>

namespace nelvo {

// Reads the control names by number from "Setting\define.ini".
void loadDefineTable();

}  // namespace nelvo
