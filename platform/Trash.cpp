#include "platform/Trash.h"

#include "platform/PlatformPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
/** Tries names until an info file can be created exclusively and the files folder has no
    entry of that name either. The reserved info file is left empty. */
juce::String reserveTrashName (const juce::File& filesDir, const juce::File& infoDir, const juce::File& item)
{
    const auto stem = item.isDirectory() ? item.getFileName() : item.getFileNameWithoutExtension();
    const auto extension = item.isDirectory() ? juce::String() : item.getFileExtension();
    for (int n = 1; n < 10000; ++n)
    {
        const auto candidate = n == 1 ? item.getFileName() : stem + " (" + juce::String (n) + ")" + extension;
        if (filesDir.getChildFile (candidate).exists())
            continue;
        const auto info = infoDir.getChildFile (candidate + ".trashinfo").getFullPathName();
        const int fd = ::open (info.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0)
        {
            ::close (fd);
            return candidate;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool writeWhole (const juce::File& file, const juce::String& text)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    const auto* bytes = text.toRawUTF8();
    auto left = (ssize_t) text.getNumBytesAsUTF8();
    bool ok = true;
    while (left > 0 && ok)
    {
        const auto written = ::write (fd, bytes, (size_t) left);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        bytes += written > 0 ? written : 0;
        left -= written > 0 ? written : 0;
    }
    return ::close (fd) == 0 && ok;
}

/** Makes dir and whichever of its parents are missing, each private to the user (0700), as
    the data folder the trash lives in may not exist yet. True when dir is a folder at the end. */
bool makePrivateFolders (const juce::File& dir)
{
    if (dir.isDirectory())
        return true;
    const auto parent = dir.getParentDirectory();
    if (parent == dir || ! makePrivateFolders (parent))
        return false;
    return ::mkdir (dir.getFullPathName().toRawUTF8(), 0700) == 0 || dir.isDirectory();
}

/** Moves item to target; across file systems a copy that is removed from the source afterwards. */
bool moveItem (const juce::File& item, const juce::File& target)
{
    if (std::rename (item.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    const bool copied = item.isDirectory() ? item.copyDirectoryTo (target) : item.copyFileTo (target);
    if (! copied)
    {
        target.deleteRecursively();
        return false;
    }
    if (item.deleteRecursively())
        return true;
    // The source could not be removed: undo the copy so the item is not in two places.
    target.deleteRecursively();
    return false;
}
} // namespace

juce::File homeTrashFolder()
{
    return PlatformPaths::libraryRoot().getChildFile ("Trash");
}

juce::String trashInfoPathValue (const juce::String& absolutePath)
{
    static const char* const unreserved = "-_.!~*'()/";
    juce::String out;
    const auto* p = absolutePath.toRawUTF8();
    for (; *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || std::strchr (unreserved, (int) c) != nullptr;
        if (plain)
            out << (char) c;
        else
            out << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}

bool moveToTrash (const juce::File& file)
{
    if (file == juce::File() || ! file.exists())
        return false;
    const auto trash = homeTrashFolder();
    const auto filesDir = trash.getChildFile ("files"), infoDir = trash.getChildFile ("info");
    // The trash and its folders are private to the user.
    for (const auto& dir : { filesDir, infoDir })
        if (! makePrivateFolders (dir))
            return false;
    // Never trash the trash itself or anything inside it.
    if (file == trash || file.isAChildOf (trash))
        return false;

    const auto trashName = reserveTrashName (filesDir, infoDir, file);
    if (trashName.isEmpty())
        return false;
    const auto info = infoDir.getChildFile (trashName + ".trashinfo");
    const auto text = juce::String ("[Trash Info]\nPath=") + trashInfoPathValue (file.getFullPathName()) + "\nDeletionDate="
                      + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    if (! writeWhole (info, text) || ! moveItem (file, filesDir.getChildFile (trashName)))
    {
        info.deleteFile();
        return false;
    }
    return true;
}
} // namespace platform
