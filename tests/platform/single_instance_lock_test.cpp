#include "platform/linux/single_instance_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace nelvo {
namespace {

namespace fs = std::filesystem;

// Another copy holding the lock is the one silent refusal; a lock file that
// cannot be made says why, since then nobody can tell whether a copy runs.
TEST(SingleInstanceLock, TellsAnotherCopyFromALockThatCannotBeMade) {
    std::string pattern = (fs::temp_directory_path() / "nelvo-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;

    SingleInstanceLock first(folder);
    ASSERT_TRUE(first.acquire("CTamberApp"));
    SingleInstanceLock second(folder);
    EXPECT_FALSE(second.acquire("CTamberApp"));
    EXPECT_EQ(second.failure(), "") << "another copy runs";

    // A missing folder is made, for the user alone.
    SingleInstanceLock inNewFolder(folder / "new" / "nelvo");
    EXPECT_TRUE(inNewFolder.acquire("CTamberApp")) << inNewFolder.failure();
    EXPECT_EQ(fs::status(folder / "new" / "nelvo").permissions(), fs::perms::owner_all);

    // A file where the folder should be.
    { std::ofstream(folder / "file") << "x"; }
    SingleInstanceLock nowhere(folder / "file" / "nelvo");
    EXPECT_FALSE(nowhere.acquire("CTamberApp"));
    EXPECT_NE(nowhere.failure().find((folder / "file" / "nelvo").string()), std::string::npos)
        << nowhere.failure();
    SingleInstanceLock noFolder{fs::path()};
    EXPECT_FALSE(noFolder.acquire("CTamberApp"));
    EXPECT_NE(noFolder.failure(), "");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace nelvo
