#include "ui/look/text/JsonText.h"

#include "platform/TextFiles.h"

namespace JsonText
{
bool nestsTooDeeply (const juce::String& text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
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
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

std::optional<juce::String> readCapped (const juce::File& file, size_t maxBytes)
{
    return platform::readTextFile (file, (juce::int64) std::min<size_t> (maxBytes, (size_t) std::numeric_limits<juce::int64>::max()));
}

juce::var parseShallow (const juce::String& text)
{
    if (nestsTooDeeply (text))
        return {};
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}
} // namespace JsonText
