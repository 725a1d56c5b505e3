#pragma once
// Opening the manual with the desktop's program for PDF files.
#include <filesystem>
#include <string>
#include <vector>

namespace nelvo {

// The folder NelvoHelp was started from (/proc/self/exe, links resolved), or
// an empty path when it cannot be found or entered.
std::filesystem::path helpProgramFolder();

// True when `folder` is a directory this process may enter (search).
bool canEnterFolder(const std::filesystem::path& folder);

// The command that opens `file` with the desktop's associated program. The
// path is one argument: no shell ever sees it.
std::vector<std::string> openCommand(const std::filesystem::path& file);

// Starts `argv` (looked up in PATH) without waiting for it; the error number
// when it could not be started, 0 otherwise.
int startDetached(const std::vector<std::string>& argv);

}  // namespace nelvo
