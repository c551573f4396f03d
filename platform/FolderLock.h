#pragma once

// An inter-process lock on a folder: a hidden lock file inside it, held with flock for the
// object's life and let go by the system when the process ends, also when it is killed. Two
// programs of one user that share a settings folder (one instance per runtime folder lets two
// sessions start one each) find out here that they do. Message thread.

#include <juce_core/juce_core.h>

namespace platform
{
class FolderLock
{
public:
    /** Creates the folder when needed and tries the lock once, without waiting. */
    explicit FolderLock (const juce::File& folder);
    ~FolderLock();

    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

    /** True when this object holds the lock; false when another holds it or the folder cannot
        hold a lock file. */
    bool held() const noexcept { return fd >= 0; }

    /** True when another program holds the lock (a folder that cannot hold a lock file is
        nobody's). */
    bool heldElsewhere() const noexcept { return busy; }

    static constexpr const char* fileName = ".zantumix.lock";

private:
    int fd = -1;
    bool busy = false;
};
} // namespace platform
