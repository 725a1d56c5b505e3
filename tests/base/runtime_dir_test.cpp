/*
 * Checks how the runtime folder is chosen and which folders are accepted as private. The fixture
 * gives each test a temporary folder and puts XDG_RUNTIME_DIR back afterwards, because the tests
 * change it for the whole process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/runtime_dir.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

class RuntimeDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    static mode_t modeOf(const fs::path& p) {
        // lstat reports on a link itself and not on its target.
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }

    test::TempFolder temp_{"rtdir"};
    const fs::path& base_ = temp_.path();
    // Empty means the variable was not set at all, so TearDown unsets it instead of leaving an
    // empty value.
    std::optional<std::string> saved_;
};

TEST_F(RuntimeDirTest, UsesXdgRuntimeDirWhenSet) {
    ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    EXPECT_EQ(runtimeDir(), base_);
}

TEST_F(RuntimeDirTest, FallsBackToAPrivateFolderInTmp) {
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    fs::path dir = runtimeDir();
    EXPECT_EQ(dir, fs::path("/tmp/nelvo-" + std::to_string(::geteuid())));
    EXPECT_EQ(modeOf(dir), 0700u);
}

TEST_F(RuntimeDirTest, CreatesAMissingFolderWithMode0700EvenUnderAStrictUmask) {
    // Under this umask a plain mkdir with 0700 would give 0500, so the mode has to be set
    // explicitly after creation.
    mode_t old = ::umask(0277);
    bool ok = ensurePrivateFolder(base_ / "fresh");
    ::umask(old);
    EXPECT_TRUE(ok);
    EXPECT_EQ(modeOf(base_ / "fresh"), 0700u);
    EXPECT_TRUE(ensurePrivateFolder(base_ / "fresh"));  // and accepts it again
}

TEST_F(RuntimeDirTest, RefusesFoldersOthersCouldReachOrHaveMade) {
    fs::create_directory(base_ / "open");
    fs::permissions(base_ / "open", fs::perms(0755));
    EXPECT_FALSE(ensurePrivateFolder(base_ / "open"));

    fs::create_directory(base_ / "target");
    fs::permissions(base_ / "target", fs::perms(0700));
    // The target alone would be accepted; only the link makes this one fail.
    fs::create_directory_symlink(base_ / "target", base_ / "link");
    EXPECT_FALSE(ensurePrivateFolder(base_ / "link"));

    std::ofstream(base_ / "file").flush();
    EXPECT_FALSE(ensurePrivateFolder(base_ / "file"));

    // Just the last folder of a path is created, not its parents.
    EXPECT_FALSE(ensurePrivateFolder(base_ / "missing-parent" / "x"));

    // Giving a folder to another user needs root, so this case is skipped otherwise.
    if (::geteuid() == 0) {
        fs::create_directory(base_ / "theirs");
        fs::permissions(base_ / "theirs", fs::perms(0700));
        ASSERT_EQ(::chown((base_ / "theirs").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(ensurePrivateFolder(base_ / "theirs"));
    }
}

}  // namespace
}  // namespace nelvo
