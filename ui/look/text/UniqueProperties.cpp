#include "ui/look/text/UniqueProperties.h"

#include <algorithm>
#include <cstring>

namespace UniqueProperties
{
Resolved resolve (const std::vector<juce::String>& keys)
{
    std::vector<size_t> byKey (keys.size());
    for (size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = i;
    // UTF-8 bytes sort as their code points do, the order the name pool keeps (and quicker
    // than the framework's compare).
    std::stable_sort (byKey.begin(), byKey.end(), [&] (size_t a, size_t b)
                      { return std::strcmp (keys[a].toRawUTF8(), keys[b].toRawUTF8()) < 0; });

    // For each first appearance of a key: its name and the index of its last appearance.
    constexpr auto none = (size_t) -1;
    std::vector<juce::Identifier> nameAt (keys.size());
    std::vector<size_t> lastAt (keys.size(), none);
    for (size_t run = 0; run < byKey.size();)
    {
        size_t end = run + 1;
        while (end < byKey.size() && keys[byKey[end]] == keys[byKey[run]])
            ++end;
        nameAt[byKey[run]] = juce::Identifier (keys[byKey[run]]);
        lastAt[byKey[run]] = byKey[end - 1];
        run = end;
    }

    Resolved resolved;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (lastAt[i] == none)
            continue;
        resolved.names.push_back (std::move (nameAt[i]));
        resolved.lastIndex.push_back (lastAt[i]);
    }
    return resolved;
}

juce::var makeObject (const std::vector<juce::Identifier>& names, std::vector<juce::var>& values)
{
    jassert (names.size() == values.size());
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    auto& properties = object->getProperties();
    // The set's one way of taking many entries at once is from an element's attributes, and the
    // framework's XML parser makes those in one pass without checking for repeats: an element of
    // n attributes of one placeholder name gives a set of n entries, which then take their own
    // names and values. Should that set ever come out with another size, the properties are set
    // one by one.
    if (names.size() > 1)
    {
        juce::MemoryOutputStream placeholders;
        placeholders << "<p";
        for (size_t i = 0; i < names.size(); ++i)
            placeholders << " n=\"\"";
        placeholders << "/>";
        if (auto element = juce::XmlDocument::parse (placeholders.toString()))
            properties.setFromXmlAttributes (*element);
    }
    if ((size_t) properties.size() == names.size())
    {
        // The set's storage is not const: its entries are renamed in place, keeping the names
        // unique as the set requires.
        for (size_t i = 0; i < names.size(); ++i)
        {
            auto& entry = const_cast<juce::NamedValueSet::NamedValue&> (properties.begin()[i]);
            entry.name = names[i];
            entry.value = std::move (values[i]);
        }
        return result;
    }
    properties.clear();
    for (size_t i = 0; i < names.size(); ++i)
        properties.set (names[i], std::move (values[i]));
    return result;
}
} // namespace UniqueProperties
