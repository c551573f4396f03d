#pragma once

// ui/strip: one channel strip's side of the sidechain filter panel: the
// panel for the high- or low-pass filter with the strips that may key it,
// wrapped at its shown scale, and its call-out at the filter's knob. The
// strip holds one; it reaches back to the strip it was made for. Message
// thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ChannelStrip;
class FilterScPanel;

class StripScPanel
{
public:
    explicit StripScPanel (ChannelStrip& owner) : strip (owner) {}

    /** The sidechain panel of filter which (0 high-pass, 1 low-pass), wrapped at its shown scale. */
    std::unique_ptr<juce::Component> makeFilterScPanel (int which);
    /** Opens it in a call-out box at the filter's knob. */
    void showFilterScPanel (int which);
    /** The last panel made (tests and pictures look at it). */
    juce::Component::SafePointer<FilterScPanel> lastScPanel;

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripScPanel)
};
