#include "ui/look/text/KeyNames.h"

#include <string>
#include <string_view>

namespace
{
struct Rule
{
    std::u32string_view from;
    const char* to;
    bool wholeWord; // from must start and end at a word boundary; false for the key symbols
};

// Longer forms first: "Cmd / Ctrl" must become "Ctrl", not "Ctrl / Ctrl". The lists name both
// keys of the original keyboard where this one has a single key ("Command, Control or Option").
constexpr Rule rules[] = {
    { U"Cmd / Ctrl", "Ctrl", true },
    { U"Cmd or Ctrl", "Ctrl", true },
    { U"Cmd atau Ctrl", "Ctrl", true },
    { U"Command, Control", "Ctrl", true },
    { U"Option / Alt", "Alt", true },
    { U"Cmd", "Ctrl", true },
    { U"Command", "Ctrl", true },
    { U"Option", "Alt", true },
    { U"Opt", "Alt", true },
    { U"\u2318", "Ctrl", false }, // the command symbol
    { U"\u2325", "Alt", false }, // the option symbol
    { U"\u2303", "Ctrl", false }, // the control symbol
    { U"\u21e7", "Shift", false }, // the shift symbol
};

bool isWordCharacter (char32_t c)
{
    return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c);
}

/** A cheap first look, without copying the text: most texts name no key at all. */
bool mayHoldKeyName (const juce::String& text)
{
    if (text.contains ("Cmd") || text.contains ("Opt") || text.contains ("Command"))
        return true;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c == 0x2318 || c == 0x2325 || c == 0x2303 || c == 0x21e7)
            return true;
    return false;
}

/** "Key Command" and "key command" name a binding, not the key. */
bool followsKeyWord (const std::u32string& text, size_t index)
{
    if (index < 4)
        return false;
    const auto lower = [] (char32_t c)
    { return (char32_t) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c); };
    return lower (text[index - 4]) == U'k' && lower (text[index - 3]) == U'e' && lower (text[index - 2]) == U'y' && text[index - 1] == U' ';
}

const Rule* ruleAt (const std::u32string& text, size_t i)
{
    const bool atWordStart = i == 0 || ! isWordCharacter (text[i - 1]);
    const std::u32string_view rest (text.data() + i, text.size() - i);
    for (const auto& rule : rules)
    {
        if (rule.wholeWord && ! atWordStart)
            continue;
        if (rest.substr (0, rule.from.size()) != rule.from)
            continue;
        const auto end = i + rule.from.size();
        if (rule.wholeWord && end < text.size() && isWordCharacter (text[end]))
            continue;
        if (rule.from == U"Command" && followsKeyWord (text, i))
            continue;
        return &rule;
    }
    return nullptr;
}
} // namespace

juce::String withLinuxKeyNames (const juce::String& text)
{
    if (! mayHoldKeyName (text))
        return text;

    std::u32string chars;
    chars.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        chars.push_back ((char32_t) *p);

    std::u32string result;
    bool changed = false;
    for (size_t i = 0; i < chars.size();)
    {
        if (const auto* rule = ruleAt (chars, i))
        {
            for (const char* to = rule->to; *to != 0; ++to)
                result.push_back ((char32_t) *to);
            i += rule->from.size();
            // A key symbol joins the key after it without a sign: the Shift and Command symbols and Z read "Shift+Ctrl+Z".
            if (! rule->wholeWord && i < chars.size() && chars[i] != U' ' && chars[i] != U'-' && chars[i] != U'+')
                result.push_back (U'+');
            changed = true;
        }
        else
        {
            result.push_back (chars[i++]);
        }
    }

    if (! changed)
        return text;
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (result.c_str())));
}
