// What the insert slots say to a screen reader and a hovering mouse: their titles after the
// channel and the slot's number, and their help by key, which is their accessible description
// too (the OUTS button keeps only its tooltip). Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/InsertsSection.h"
#include "ui/strip/sections/SectionHelp.h"

void InsertsSection::setTitles (const juce::String& channelName)
{
    for (size_t i = 0; i < insertBoxes.size(); ++i)
    {
        const auto number = juce::String (i + 1);
        insertBoxes[i].setTitle (channelName + tr (" insert ") + number);
        bypassButtons[i].setTitle (tr ("Bypass insert ") + number + " " + channelName);
    }
}

void InsertsSection::setHelp()
{
    for (size_t i = 0; i < insertBoxes.size(); ++i)
    {
        // A slot whose plug-in is loading keeps its loading tooltip.
        if (channel().inserts().pluginLoadId (i) == 0)
            insertBoxes[i].setTooltip (helpText ("h.s.insert"));
        bypassButtons[i].setTooltip (helpText ("h.s.insertBypass"));
    }
    outsButton.setTooltip (helpText ("h.s.outs"));

    for (size_t i = 0; i < insertBoxes.size(); ++i)
    {
        SectionHelp::describeByTooltip (insertBoxes[i]);
        SectionHelp::describeByTooltip (bypassButtons[i]);
    }
}
