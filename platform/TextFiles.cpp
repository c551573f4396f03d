#include "platform/TextFiles.h"

#include "platform/RegularFile.h"

#include <cstdio>
#include <limits>

namespace platform
{
juce::String textFromBytes (const void* data, size_t bytes)
{
    const auto* b = static_cast<const unsigned char*> (data);
    if (b == nullptr || bytes == 0 || bytes > (size_t) std::numeric_limits<int>::max())
        return {};
    if (bytes == 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
        return {};
    return juce::String::createStringFromData (data, (int) bytes);
}

std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto data = readRegularFile (file, maxBytes);
    if (! data)
        return std::nullopt;
    return textFromBytes (data->getData(), data->getSize());
}

bool writeTextFile (const juce::File& file, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return writeDataFile (file, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

bool writeDataFile (const juce::File& file, const void* data, size_t bytes)
{
    // The framework's replaceWithData would move a half-written temporary file over the target.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        if (bytes > 0 && ! out.write (data, bytes))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // The stream reports a short write of its buffer (a full disk, a size limit) nowhere:
    // the temporary file must hold every byte. Its flush above synced it to the disk.
    if (temp.getFile().getSize() != (juce::int64) bytes)
        return false;
    return renameOver (temp.getFile(), file);
}

bool renameOver (const juce::File& from, const juce::File& to)
{
    return from != juce::File() && to != juce::File()
           && std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

bool isWritersTemporary (const juce::String& fileName)
{
    // The framework names them "." + the target's name without its extension + "_temp" + up to
    // eight hex digits (and a number when that was taken) + the target's extension.
    if (! fileName.startsWithChar ('.'))
        return false;
    const int at = fileName.lastIndexOf ("_temp");
    if (at < 2)
        return false;
    const auto tail = fileName.substring (at + 5);
    const auto id = tail.upToFirstOccurrenceOf (".", false, false);
    return id.isNotEmpty() && id.length() <= 12 && id.containsOnly ("0123456789abcdef");
}

int removeLeftoverTemporaries (const juce::File& folder, juce::int64 minAgeMs)
{
    if (! folder.isDirectory())
        return 0;
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (minAgeMs);
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*_temp*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (isWritersTemporary (file.getFileName()) && ! file.isSymbolicLink() && file.getLastModificationTime() < before && file.deleteFile())
            ++removed;
    }
    return removed;
}
} // namespace platform
