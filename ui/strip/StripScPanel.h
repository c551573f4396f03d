#pragma once

// ui/strip: one channel strip's side of the sidechain filter panel: the
// panel for the high- or low-pass filter with the strips that may key it,
// wrapped at its shown scale, and its call-out at the filter's knob. The
// strip holds one, built over its channel, its filter section, its learn
// names and a Host the strip answers (its routing test and source names, its
// mixer, whose linked channels take a change made here, and the store of a
// change). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include "mixer/ChannelSettings.h"

#include <memory>
#include <vector>

class Channel;
class ChannelStrip;
class FilterScPanel;
class FilterSection;
class MixerModel;
class StripIdentity;

class StripScPanel
{
public:
    /** What the sidechain panel asks of the strip it belongs to. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: what the panel's callbacks find gone through a SafePointer. */
        virtual juce::Component& controlsParent() = 0;
        /** The strip's routing-loop test (StripRoutingGraph::wouldCreateLoop). */
        virtual bool wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const = 0;
        /** The name of a key source code as the strip shows it. */
        virtual juce::String scSourceName (int code) const = 0;
        /** The mixer the strip's channel is in (its channels linked to this one take a change
            made here where it closes no loop there, LinkedEdits::spreadFilterSidechain); null
            while it has none. */
        virtual const MixerModel* scSourceMixer() const = 0;
        /** Stores a filter's (0 high-pass, 1 low-pass) sidechain settings on the strip. */
        virtual void storeFilterSc (int filter, const ChannelSettings::FilterSc& settings) = 0;
    };

    /** Over the strip's channel, filter section, learn names and host; all outlive this. */
    StripScPanel (Channel& channel, FilterSection& filterSection, const StripIdentity& identity, Host& host)
        : channel (channel), filterSection (filterSection), identity (identity), host (host)
    {
    }

    /** The sidechain panel of filter which (0 high-pass, 1 low-pass), wrapped at its shown scale. */
    std::unique_ptr<juce::Component> makeFilterScPanel (int which);
    /** Opens it in a call-out box at the filter's knob. */
    void showFilterScPanel (int which);
    /** The last panel made (tests and pictures look at it). */
    juce::Component::SafePointer<FilterScPanel> lastScPanel;

private:
    Channel& channel;
    FilterSection& filterSection;
    const StripIdentity& identity;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripScPanel)
};
