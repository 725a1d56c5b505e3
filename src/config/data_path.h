#pragma once
#include <filesystem>
#include <string_view>

namespace nelvo {

// The file system path of a data file named the way the program's data and
// code name them (".\Setting\options12.ini", "Language/English.ini").
// Both `\` and `/` separate folders; "." elements are dropped; a relative path
// is resolved against the current directory, which start-up makes the
// program folder. Nothing else is interpreted: no globbing, no "~", no
// variables, and ".." is left to the file system.
std::filesystem::path dataPath(std::u16string_view name);

}  // namespace nelvo
