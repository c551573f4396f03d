// What the output chooser says to a screen reader and a hovering mouse: its title after the
// channel, and its help by key, which is its accessible description too. Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/sections/SectionHelp.h"

void OutputSection::setTitles (const juce::String& channelName)
{
    outputBox.setTitle (channelName + tr (" output"));
}

void OutputSection::setHelp()
{
    SectionHelp::setBoxTooltip (outputBox, helpText ("h.s.output"));
    SectionHelp::describeByTooltip (outputBox);
}
