/*
 * Checks that PosixInstanceLock lets one holder claim a lock path at a time, frees it when the
 * holder is destroyed, and reports Failed where the lock file cannot be made.
 */
#include <tarimetr/PosixInstanceLock.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tarimetr {
namespace {

TEST(PosixInstanceLock, OneHolderAtATime)
{
    char pattern[] = "/tmp/tarimetr-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/instance.lock";
    {
        PosixInstanceLock first(path);
        ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
        EXPECT_EQ(first.Claim(), InstanceClaim::Claimed); // claiming again keeps it
        PosixInstanceLock second(path);
        // A second object on the same path is refused even within the same process.
        EXPECT_EQ(second.Claim(), InstanceClaim::AlreadyRunning);
    }
    // The first holder has gone: the mark is free again.
    PosixInstanceLock third(path);
    EXPECT_EQ(third.Claim(), InstanceClaim::Claimed);

    // The folder does not exist, so the lock file cannot be created.
    PosixInstanceLock nowhere(std::string(pattern) + "/missing/instance.lock");
    EXPECT_EQ(nowhere.Claim(), InstanceClaim::Failed);
    std::filesystem::remove_all(pattern);
}

} // namespace
} // namespace tarimetr
