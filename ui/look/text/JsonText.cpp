#include "ui/look/text/JsonText.h"

#include "platform/RegularFile.h"
#include "ui/look/text/TextBytes.h"

#include <cstring>
#include <limits>

namespace
{
/** Calls visit with each byte of the text that stands outside a string, until visit returns
    true; true when it did. Byte by byte: the characters that count are ASCII, which never occurs
    inside a UTF-8 sequence, and stepping by code points would run past the end of invalid UTF-8
    (a lead byte at the end of the text claims bytes beyond its terminator). The framework's
    parser takes strings in single quotes as well, so a string ends at the quote that began it. */
template <typename Visit>
bool anyOutsideStrings (const juce::String& text, Visit&& visit)
{
    char quote = 0;
    bool escaped = false;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (visit (p))
            return true;
    }
    return false;
}
} // namespace

namespace JsonText
{
bool nestsTooDeeply (const juce::String& text, int maxDepth)
{
    int depth = 0;
    const auto opensTooDeep = [&depth, maxDepth] (const char* p)
    {
        if (*p == '[' || *p == '{')
            return ++depth > maxDepth;
        if (*p == ']' || *p == '}')
            --depth;
        return false;
    };
    return anyOutsideStrings (text, opensTooDeep);
}

std::optional<juce::String> readCapped (const juce::File& file, size_t maxBytes)
{
    const auto bytes = platform::readRegularFile (file, (juce::int64) std::min<size_t> (maxBytes, (size_t) std::numeric_limits<juce::int64>::max()));
    if (! bytes.has_value())
        return std::nullopt;
    return TextBytes::documentText (bytes->getData(), bytes->getSize());
}

juce::var parseBytes (const void* data, size_t size)
{
    const auto text = TextBytes::utf8Text (data, size);
    return text.has_value() ? parseShallow (*text) : juce::var();
}

bool hasBareMinus (const juce::String& text)
{
    const auto minusWithoutDigit = [] (const char* p)
    {
        if (*p != '-')
            return false;
        auto next = p + 1;
        while (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n')
            ++next;
        return *next < '0' || *next > '9';
    };
    return anyOutsideStrings (text, minusWithoutDigit);
}

bool hasOverlongNumber (const juce::String& text)
{
    // The limits of the framework's number reader: a number's leading digits are gathered into
    // a 64-bit integer, an exponent's into an int that later takes the count of digits beyond
    // the seventeenth; fractions are read without a sum.
    constexpr juce::int64 integerLimit = std::numeric_limits<juce::int64>::max();
    constexpr juce::int64 exponentLimit = 99999999;
    const char* const start = text.toRawUTF8();
    char quote = 0;
    bool escaped = false;
    juce::int64 limit = 0, value = 0;
    bool inRun = false;
    for (const char* p = start; *p != 0; ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c < '0' || c > '9')
        {
            inRun = false;
            if (c == '"' || c == '\'')
                quote = c;
            continue;
        }
        if (! inRun)
        {
            inRun = true;
            value = 0;
            const auto before = p > start ? p[-1] : ' ';
            const auto exponent = before == 'e' || before == 'E'
                                  || ((before == '-' || before == '+') && p - start >= 2 && (p[-2] == 'e' || p[-2] == 'E'));
            limit = before == '.' ? -1 : exponent ? exponentLimit
                                                  : integerLimit;
        }
        if (limit < 0)
            continue;
        const auto digit = c - '0';
        if (value > (limit - digit) / 10)
            return true;
        value = value * 10 + digit;
    }
    return false;
}

bool isValidUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes));
}

juce::var parseShallow (const juce::String& text)
{
    if (! isValidUtf8 (text) || nestsTooDeeply (text) || hasOverlongNumber (text) || hasBareMinus (text))
        return {};
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}
} // namespace JsonText
