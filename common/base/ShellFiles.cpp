/*
 * Routes the shell's copies and whole-file writes through a replaceable pair of functions, looked
 * up on each call. readCapped and writeLines go straight to the platform layer, so replaced
 * operations do not affect them.
 */
#include "common/base/ShellFiles.h"

#include "platform/TextFiles.h"

namespace ShellFiles
{
namespace
{
bool realCopy (const juce::File& source, const juce::File& target)
{
    return source.isDirectory() ? source.copyDirectoryTo (target) : source.copyFileTo (target);
}

bool realWrite (const juce::File& file, const juce::String& text)
{
    return platform::writeTextFile (file, text);
}
} // namespace

juce::String readCapped (const juce::File& file, juce::int64 maxBytes)
{
    return platform::readTextFile (file, maxBytes).value_or (juce::String());
}

bool writeLines (const juce::File& file, const juce::StringArray& lines)
{
    // The lines "a" and "b" become "a\r\nb\r\n"; an empty list still writes one empty line.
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
