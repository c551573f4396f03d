/*
 * Reads and writes small text files and copies files or folders. Copying and writing go through a
 * replaceable table of two functions, which writeLines bypasses by calling realWrite directly.
 * Reading does not use the table either.
 */
#include "app/ShellFiles.h"

namespace ShellFiles
{
namespace
{
bool realCopy (const juce::File& source, const juce::File& target)
{
    return source.isDirectory() ? source.copyDirectoryTo (target) : source.copyFileTo (target);
}

// Through a temporary file that replaces the target only when the whole text
// was written (the framework's replaceWithText moves a half-written file over).
bool realWrite (const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        const auto utf8 = text.toUTF8();
        // sizeInBytes counts the terminating zero, which must not reach the file.
        if (! out.write (utf8.getAddress(), utf8.sizeInBytes() - 1))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

juce::String readCapped (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    juce::MemoryBlock data;
    // Asks for one byte beyond the cap, so a file that grew after the size check is still refused,
    // not cut short.
    if ((juce::int64) in.readIntoMemoryBlock (data, (juce::pointer_sized_int) maxBytes + 1) > maxBytes)
        return {};
    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

bool writeLines (const juce::File& file, const juce::StringArray& lines)
{
    // An empty list still writes one line break.
    return realWrite (file, lines.joinIntoString ("\r\n") + "\r\n");
}

Operations& operations()
{
    static Operations ops { realCopy, realWrite };
    return ops;
}

void resetOperations()
{
    operations() = { realCopy, realWrite };
}

bool copy (const juce::File& source, const juce::File& target)
{
    return operations().copy (source, target);
}

bool write (const juce::File& file, const juce::String& text)
{
    return operations().write (file, text);
}
} // namespace ShellFiles
