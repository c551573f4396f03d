#include "platform/TextFiles.h"

#include <sys/stat.h>

namespace platform
{
std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes)
{
    if (file == juce::File() || maxBytes < 0)
        return std::nullopt;

    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    // One byte past the cap, so a file that grew after its size was taken is refused too.
    juce::MemoryBlock data;
    const auto got = in.readIntoMemoryBlock (data, (juce::pointer_sized_int) maxBytes + 1);
    if ((juce::int64) got > maxBytes)
        return std::nullopt;
    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

bool writeTextFile (const juce::File& file, const juce::String& text)
{
    // The framework's replaceWithText would move a half-written temporary file over the target.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        const auto utf8 = text.toUTF8();
        if (! out.write (utf8.getAddress(), utf8.sizeInBytes() - 1))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace platform
