#pragma once
#include <filesystem>

namespace nelvo {

// The user's private folder for sockets and locks: $XDG_RUNTIME_DIR when set,
// else /tmp/nelvo-<uid>, created with mode 0700. The fallback is used only
// when it is a real folder (not a symbolic link) owned by this user with mode
// 0700; otherwise the reason goes to standard error and the result is empty.
std::filesystem::path runtimeDir();

// Creates `path` with mode 0700 when missing and checks it as above: true when
// it is a folder (not a link) owned by this user with mode 0700.
bool ensurePrivateFolder(const std::filesystem::path& path);

}  // namespace nelvo
