#include "platform/FolderLock.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using platform::FolderLock;

namespace
{
/** What a FolderLock made in another process finds: 0 held, 1 held elsewhere, 2 neither. */
int lockInAChild (const juce::File& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        FolderLock lock (folder);
        _exit (lock.held() ? 0 : lock.heldElsewhere() ? 1
                                                      : 2);
    }
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

TEST (FolderLock, oneProgramHoldsAFolderAndTheNextFindsItBusyUntilItLetsGo)
{
    testkit::TempDataFolder home;
    const auto folder = home.root().getChildFile ("settings/folder");
    {
        FolderLock first (folder);
        ASSERT_TRUE (first.held());
        EXPECT_FALSE (first.heldElsewhere());
        EXPECT_TRUE (folder.getChildFile (FolderLock::fileName).existsAsFile());
        EXPECT_EQ (lockInAChild (folder), 1);
        // A second holder in this process is refused as well (the lock is per open file).
        FolderLock second (folder);
        EXPECT_FALSE (second.held());
        EXPECT_TRUE (second.heldElsewhere());
    }
    EXPECT_EQ (lockInAChild (folder), 0);

    // A folder that cannot be made holds no lock and is nobody's.
    ASSERT_TRUE (home.root().getChildFile ("plain").replaceWithText ("x"));
    FolderLock none (home.root().getChildFile ("plain/sub"));
    EXPECT_FALSE (none.held());
    EXPECT_FALSE (none.heldElsewhere());
}
