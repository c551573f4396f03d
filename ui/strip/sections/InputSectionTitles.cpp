// What the input band's controls say to a screen reader and a hovering mouse: their titles
// after the channel, and their help by key, which is their accessible description too.
// Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/SectionHelp.h"

void InputSection::setTitles (const juce::String& channelName)
{
    const auto& n = channelName;
    inputBox.setTitle (n + tr (" input"));
    gainKnob.setTitle (n + tr (" input gain"));
    invButton.setTitle (tr ("Invert phase ") + n);
    appButton.setTitle (tr ("Add application to input ") + n);
    midiPortBox.setTitle (n + tr (" MIDI port"));
    midiChannelBox.setTitle (n + tr (" MIDI channel"));
}

void InputSection::setHelp()
{
    using namespace SectionHelp;
    setBoxTooltip (inputBox, helpText ("h.s.input"));
    gainKnob.setTooltip (helpText ("h.s.gain"));
    invButton.setTooltip (helpText ("h.s.inv"));
    setBoxTooltip (midiChannelBox, helpText ("h.s.midiChannel"));

    describeByTooltip (inputBox);
    describeByTooltip (gainKnob);
    describeByTooltip (invButton);
    midiPortBox.setDescription (labelTooltip (midiPortBox));
    midiChannelBox.setDescription (labelTooltip (midiChannelBox));
    describeByTooltip (appButton);
}
