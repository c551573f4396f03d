// What the filter band's knobs say to a screen reader and a hovering mouse: their titles after
// the channel, their help by key, which is their accessible description too (the live labels
// keep only their tooltip), and what their sidechain does now: the description, the live
// cutoff marker and the caption's badge. Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/SectionHelp.h"

#include <algorithm>
#include <cmath>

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

void FilterSection::showSidechain (int filter, const juce::String& description, float liveHz)
{
    const auto f = (size_t) filter;
    auto& knob = filter == 0 ? hpfKnob : lpfKnob;
    if (description != knob.getDescription())
        knob.setDescription (description);

    const float v = std::max (liveHz, 0.0f);
    if (std::abs (v - filterLiveHz[f]) > 0.5f)
    {
        filterLiveHz[f] = v;
        if (liveHz > 0.0f)
            knob.getProperties().set ("liveProp", (double) (float) knob.valueToProportionOfLength (liveHz));
        else
            knob.getProperties().remove ("liveProp");
        knob.repaint();
    }

    const auto badge = badgeText (filter);
    if (badge != filterBadgeText[f])
    {
        filterBadgeText[f] = badge;
        if (auto* strip = getParentComponent())
            strip->repaint ((filter == 0 ? hpfTextArea : lpfTextArea).getIntersection (strip->getLocalBounds()));
    }
}
