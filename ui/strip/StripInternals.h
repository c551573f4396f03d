#pragma once

// The parts of a strip, reached from outside the strip itself: by a part that works with the
// same part of another strip (a slot dragged across strips, the routing graph's nodes, a linked
// insert) and by the tests and tools that look inside a part. The strip keeps its parts private
// and the rest of the program asks its operations; no file outside ui/strip, tests, tools and
// bench includes this one (scripts/layers checks it). Message thread.

#include "ui/strip/ChannelStrip.h"

struct StripInternals
{
    /** References to every part of one strip. A const strip lends the same references, as its
        channel() does: the paint helpers and the cable names hold the strip const and read
        parts whose getters are not. */
    struct Parts
    {
        StripHooks& hooks;
        StripBands& bands;
        PresetComboBox& presetBox;
        juce::TextButton& presetPrevButton;
        juce::TextButton& presetNextButton;
        SectionHosts& hosts;
        StripPartHosts& partHosts;
        InputSection& inputSection;
        FilterSection& filterSection;
        InsertsSection& insertsSection;
        SendsSection& sends;
        std::array<std::unique_ptr<SplitHandle>, 6>& sectionSplitHandles;
        std::unique_ptr<SplitHandle>& insertSendsSplitHandle;
        OutputSection& outputSection;
        FaderSection& faderSection;
        StripLearnMenus& learnMenus;
        juce::Label& latencyLabel;
        StripIdentity& identity;
        StripContextMenu& stripMenu;
        StripPresets& presets;
        StripEditors& editors;
        StripPresses& presses;
        StripDocument& document;
        StripInsertMenus& insertMenus;
        StripGroupMenu& groups;
        StripPresetDialogs& presetDialogs;
        StripScPanel& scPanel;
        StripSlotSwitches& switches;
        StripSync& sync;
        StripSlots& slots;
        StripAreaMenus& areaMenus;
        ChannelRemote& remoteEntry;
        StripFollow& follow;
        StripRoutingGraph& routingGraph;
        StripRoutingLists& routingLists;
        StripRouting& routing;
        StripRoutingMenus& routingMenus;
    };

    static Parts of (const ChannelStrip& strip)
    {
        auto& s = const_cast<ChannelStrip&> (strip);
        return { s.hooks, s.bands, s.presetBox, s.presetPrevButton, s.presetNextButton, s.hosts, s.partHosts, s.inputSection, s.filterSection, s.insertsSection, s.sends, s.sectionSplitHandles, s.insertSendsSplitHandle, s.outputSection, s.faderSection, s.learnMenus, s.latencyLabel, s.identity, s.stripMenu, s.presets, s.editors, s.presses, s.document, s.insertMenus, s.groups, s.presetDialogs, s.scPanel, s.switches, s.sync, s.slots, s.areaMenus, s.remoteEntry, s.follow, s.routingGraph, s.routingLists, s.routing, s.routingMenus };
    }
};
