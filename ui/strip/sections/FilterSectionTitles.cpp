// What the filter band's knobs say to a screen reader and a hovering mouse: their titles after
// the channel, and their help by key, which is their accessible description too (the live
// labels keep only their tooltip). Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/SectionHelp.h"

void FilterSection::setTitles (const juce::String& channelName)
{
    hpfKnob.setTitle (channelName + tr (" high-pass filter"));
    lpfKnob.setTitle (channelName + tr (" low-pass filter"));

    // Keys reach the knobs; a click leaves the focus where it was.
    for (auto* knob : { &hpfKnob, &lpfKnob })
    {
        knob->setWantsKeyboardFocus (true);
        knob->setMouseClickGrabsKeyboardFocus (false);
    }
}

void FilterSection::setHelp()
{
    hpfKnob.setTooltip (helpText ("h.s.hpf"));
    hpfLabel.setTooltip (helpText ("h.s.hpf"));
    lpfKnob.setTooltip (helpText ("h.s.lpf"));
    lpfLabel.setTooltip (helpText ("h.s.lpf"));

    SectionHelp::describeByTooltip (hpfKnob);
    SectionHelp::describeByTooltip (lpfKnob);
}
