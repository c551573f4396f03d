/*
 * Reads capped files and parses JSON, with a linear bracket scan run before the parser because the
 * parser recurses once for each nested level and deep text could exhaust the stack.
 */
#include "ui/look/JsonText.h"

namespace JsonText
{
bool nestsTooDeeply (const juce::String& text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // Brackets inside string literals are not counted, and a backslash hides the next
        // character, so an escaped quote does not end the string.
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // With maxDepth 2, the third bracket of "[[[" ends the scan at once.
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    // Unbalanced text passes here; refusing it is left to the parser.
    return false;
}

std::optional<juce::String> readCapped (const juce::File& file, size_t maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    // One byte past the cap, so a file that grew after its size was taken is refused too.
    juce::MemoryBlock data;
    const auto got = in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
    if (got > maxBytes)
        return std::nullopt;
    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

juce::var parseShallow (const juce::String& text)
{
    // Text nested too deeply gives the same void var as malformed text, so callers cannot tell the
    // two apart.
    if (nestsTooDeeply (text))
        return {};
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}
} // namespace JsonText
