#pragma once

// A home and a runtime folder of the program's own for a tool that starts the program, made by
// the tests' helper (tests/support/private-home), which prints the exports that point HOME, the
// XDG folders and TMPDIR at them. Those are set here, for this process and the program it starts.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace toolstart
{
/** Runs the helper script given and sets its exports; the new root folder, or an empty File
    when the helper failed or named no root. */
inline juce::File makePrivateHome (const char* privateHomeScript)
{
    const auto command = "sh '" + juce::String (privateHomeScript) + "' make";
    FILE* made = popen (command.toRawUTF8(), "r");
    if (made == nullptr)
        return {};
    juce::String root;
    char line[4096];
    while (fgets (line, sizeof (line), made) != nullptr)
    {
        // export NAME='VALUE'
        const auto text = juce::String::fromUTF8 (line).trim();
        if (! text.startsWith ("export ") || ! text.endsWithChar ('\''))
            continue;
        const auto name = text.fromFirstOccurrenceOf ("export ", false, false).upToFirstOccurrenceOf ("=", false, false);
        const auto value = text.fromFirstOccurrenceOf ("='", false, false).dropLastCharacters (1);
        if (name.isEmpty() || value.isEmpty())
            continue;
        setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        if (name == "ZANTU_TEST_ROOT")
            root = value;
    }
    if (pclose (made) != 0 || root.isEmpty())
        return {};
    return juce::File (root);
}
} // namespace toolstart
