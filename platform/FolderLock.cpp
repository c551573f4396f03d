/*
 * Takes a non-blocking exclusive flock on a file in the folder; the open descriptor is the lock,
 * so held() only has to look at fd.
 */
#include "platform/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{
FolderLock::FolderLock (const juce::File& folder)
{
    if (! folder.createDirectory().wasOk())
        return;
    const auto path = folder.getChildFile (fileName).getFullPathName();
    fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        // errno is read before close, which may overwrite it.
        busy = errno == EWOULDBLOCK;
        ::close (fd);
        fd = -1;
    }
}

FolderLock::~FolderLock()
{
    if (fd >= 0)
        ::close (fd); // closing the last descriptor lets the lock go
}
} // namespace platform
