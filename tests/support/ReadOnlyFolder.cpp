/*
 * Makes folders refuse new files by mode bits and, for root, by lowering one capability of the
 * calling thread. The destructor must run on the thread that ran the constructor, since
 * setOverride() changes only its caller.
 */
#include "tests/support/ReadOnlyFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testkit
{
namespace
{
/** Sets or clears CAP_DAC_OVERRIDE in the calling thread's effective set (it stays permitted,
    so it can be raised again). */
bool setOverride (bool on)
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall (SYS_capget, &header, data) != 0)
        return false;
    // The capability sets are split into 32-bit words. CAP_DAC_OVERRIDE is 1, so this is bit 1
    // (value 2) of data[0].
    const auto bit = 1u << (CAP_DAC_OVERRIDE % 32);
    auto& effective = data[CAP_DAC_OVERRIDE / 32].effective;
    effective = on ? (effective | bit) : (effective & ~bit);
    return ::syscall (SYS_capset, &header, data) == 0;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder()
{
    if (::geteuid() == 0)
        droppedOverride = setOverride (false);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    for (const auto& folder : changed)
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    if (droppedOverride)
        setOverride (true);
}

bool ReadOnlyFolder::setReadOnly (const juce::File& folder, bool readOnly)
{
    if (::chmod (folder.getFullPathName().toRawUTF8(), readOnly ? 0555 : 0755) != 0)
        return false;
    // Recorded only after chmod succeeds; a folder set twice is listed twice, and the destructor
    // just sets 0755 again.
    changed.push_back (folder);
    return true;
}

bool ReadOnlyFolder::takesNewFiles (const juce::File& folder)
{
    const auto probe = folder.getChildFile (".probe-" + juce::String (::getpid())).getFullPathName();
    // O_EXCL makes an existing probe file count as a failure instead of opening it.
    const int fd = ::open (probe.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close (fd);
    ::unlink (probe.toRawUTF8());
    return true;
}
} // namespace testkit
