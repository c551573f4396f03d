// What the send rows say to a screen reader and a hovering mouse: their titles after the
// channel and the row's number, and their help by key, which is their accessible description
// too. Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/SectionHelp.h"
#include "ui/strip/sections/SendsSection.h"

void SendsSection::setTitles (const juce::String& channelName)
{
    for (size_t i = 0; i < sendBoxes.size(); ++i)
    {
        const auto number = juce::String (i + 1);
        sendBoxes[i].setTitle (channelName + tr (" send ") + number + tr (" destination"));
        sendKnobs[i].setTitle (channelName + tr (" send ") + number + tr (" level"));
        sendMuteButtons[i].setTitle (tr ("Mute send ") + number + " " + channelName);
    }
}

void SendsSection::setHelp()
{
    for (size_t i = 0; i < sendBoxes.size(); ++i)
    {
        sendBoxes[i].setTooltip (helpText ("h.s.send"));
        sendKnobs[i].setTooltip (helpText ("h.s.sendKnob"));
        sendMuteButtons[i].setTooltip (helpText ("h.s.sendMute"));
    }
    for (size_t i = 0; i < sendBoxes.size(); ++i)
    {
        SectionHelp::describeByTooltip (sendBoxes[i]);
        SectionHelp::describeByTooltip (sendKnobs[i]);
        SectionHelp::describeByTooltip (sendMuteButtons[i]);
    }
}
