#pragma once
// The help button (1046): opens the user manual of the chosen language.
#include <filesystem>

namespace nelvo {

// The manual named by the language's "UserMenual" value, a relative name
// taken from the program folder; empty when no name was chosen.
std::filesystem::path userManualPath();

// Opens userManualPath() with the desktop's opener through the shell port;
// what comes of it (a missing file, no opener) is not reported.
void openUserManual();

// Hooks openUserManual to the help button. Call once at start-up.
void installUserManualHandler();

}  // namespace nelvo
