#include "platform/linux/single_instance_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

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

    SingleInstanceLock nowhere(folder / "missing");
    EXPECT_FALSE(nowhere.acquire("CTamberApp"));
    EXPECT_NE(nowhere.failure().find((folder / "missing" / "CTamberApp.lock").string()), std::string::npos)
        << nowhere.failure();
    SingleInstanceLock noFolder{fs::path()};
    EXPECT_FALSE(noFolder.acquire("CTamberApp"));
    EXPECT_NE(noFolder.failure(), "");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace nelvo
