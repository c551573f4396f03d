#pragma once

// The texts a window shows on its controls, for the tests that look for
// English left in an Indonesian window.

#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

namespace shownTexts
{
/** The shown texts of a component and its visible children, each with where it was seen. */
inline void collect (juce::Component& c, const juce::String& path, std::vector<std::pair<juce::String, juce::String>>& out,
                     std::set<const juce::Component*>& asWritten)
{
    // Preset and scene boxes show names, which are the user's (and name files).
    if (! c.isVisible() || dynamic_cast<PresetComboBox*> (&c) != nullptr || asWritten.contains (&c))
        return;
    // The generic editor shows the effect's own parameter names, choices and readings as
    // the effect writes them; its other controls (key sources) are the program's texts.
    if (auto* generic = dynamic_cast<GenericEffectEditor*> (&c))
        for (int i = 0; i < generic->numCells(); ++i)
        {
            auto& cell = generic->getCell (i);
            asWritten.insert ({ &cell.nameLabel, &cell.valueLabel, &cell.button });
            for (auto* pill : cell.pills)
                asWritten.insert (pill);
        }
    const auto here = path + "/" + (c.getName().isNotEmpty() ? c.getName() : c.getComponentID().isNotEmpty() ? c.getComponentID()
                                                                                                             : juce::String (typeid (c).name()));
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        out.emplace_back (label->getText(), here);
    else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        out.emplace_back (button->getButtonText(), here); // other buttons draw pictures, their text is a name
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
        out.emplace_back (toggle->getButtonText(), here);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
    {
        out.emplace_back (box->getText(), here);
        out.emplace_back (box->getTextWhenNothingSelected(), here + " (nothing selected)");
    }
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        out.emplace_back (editor->getTextToShowWhenEmpty(), here + " (empty)");
    else if (auto* group = dynamic_cast<juce::GroupComponent*> (&c))
        out.emplace_back (group->getText(), here);
    for (auto* child : c.getChildren())
        collect (*child, here, out, asWritten);
}

/** The texts shown in English although the table has their Indonesian; a window's title counts. */
inline juce::StringArray englishWithARow (juce::Component& root)
{
    std::vector<std::pair<juce::String, juce::String>> texts;
    std::set<const juce::Component*> asWritten;
    if (dynamic_cast<juce::TopLevelWindow*> (&root) != nullptr)
        texts.emplace_back (root.getName(), "(title)");
    for (auto* child : root.getChildren())
        collect (*child, {}, texts, asWritten);
    juce::StringArray found;
    for (const auto& [text, where] : texts)
        if (text.trim().isNotEmpty() && tr (text) != text)
            found.addIfNotAlreadyThere ("\"" + text + "\" -> \"" + tr (text) + "\" at " + where);
    return found;
}
} // namespace shownTexts
