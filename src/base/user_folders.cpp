/*
 * Works out the per-user folders from the environment and creates a folder on request. Both folder
 * getters share one helper that builds a path and creates nothing, so an empty result has to be
 * checked before it is passed on.
 */
#include "base/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace nelvo {

namespace {

std::filesystem::path underBase(const char* variable, const char* defaultBelowHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return std::filesystem::path(value) / "nelvo";
    const std::filesystem::path home = homeFolder();
    if (home.empty()) return {};
    return home / defaultBelowHome / "nelvo";
}

}  // namespace

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buffer[4096];
    // A missing entry is reported as success with a null result, so both are tested. pw_dir points
    // into buffer and is copied into the returned path.
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

std::filesystem::path userStateFolder() { return underBase("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path userConfigFolder() { return underBase("XDG_CONFIG_HOME", ".config"); }

bool makeUserFolder(const std::filesystem::path& folder, int* error) {
    std::filesystem::path partial;
    for (const auto& element : folder) {
        partial /= element;
        // EEXIST is also what a plain file of that name gives, so the stat after the loop decides.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = errno;
            return false;
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (error) *error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (error) *error = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace nelvo
