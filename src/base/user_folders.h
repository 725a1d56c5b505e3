#pragma once
// The user's own folders for what the program writes when its program folder
// is not writable (an installed, read-only copy).
#include <filesystem>

namespace nelvo {

// The user's home: $HOME, else the password database's entry; empty when
// neither names one.
std::filesystem::path homeFolder();

// $XDG_STATE_HOME/nelvo (default ~/.local/state/nelvo): the diagnostic log.
// $XDG_CONFIG_HOME/nelvo (default ~/.config/nelvo): settings and per-user
// copies of data files. A variable that is not an absolute path is ignored,
// as the base-directory convention asks. Empty when there is no home.
std::filesystem::path userStateFolder();
std::filesystem::path userConfigFolder();

// Creates `folder` and its missing parents with mode 0700 (existing ones are
// left as they are). True when it is a folder afterwards; otherwise `error`
// (when given) holds the errno of the failure.
bool makeUserFolder(const std::filesystem::path& folder, int* error = nullptr);

}  // namespace nelvo
