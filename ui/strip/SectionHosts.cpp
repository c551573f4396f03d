// The strip's answers to its band views, its insert and send sections and its
// remote entry points (SectionHosts): the title room, badge place and the
// filter and output captions, read from the strip's layout and captions; the
// sections' strip, read from its place, routing, slots and row counts; and the
// remote's answers, read from the strip's controls and levels. The input caption as
// drawn is beside the paint's text helpers, in ChannelStripPaint.cpp.

#include "ui/strip/SectionHosts.h"

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripListQueue.h"

juce::Rectangle<int> SectionHosts::inputTitleRoom() const
{
    return strip.bands.headingTitleRoom (0);
}

juce::Rectangle<int> SectionHosts::inputBadgeArea() const
{
    return strip.bands.monoStereoArea;
}

juce::String SectionHosts::filterCaption() const
{
    return StripPaint::sectionCaption (strip, 2);
}

juce::String SectionHosts::outputCaption() const
{
    return StripPaint::sectionCaption (strip, 6);
}

juce::Component& SectionHosts::controlsParent()
{
    return strip;
}

std::vector<ChannelStrip*> SectionHosts::linkedStrips() const
{
    return strip.place.linkedStrips();
}

std::vector<ChannelStrip*> SectionHosts::stripsBeside()
{
    return strip.place.stripsBeside();
}

bool SectionHosts::wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const
{
    return strip.routingGraph.wouldCreateLoop (kind, slot, value, keySlot, keySource);
}

StripRoutingGraph::RoutingGraph*& SectionHosts::routingGraphCache()
{
    return strip.routingGraph.routingGraphCache;
}

bool SectionHosts::runInsertMenuCommand (int slot, int id)
{
    return strip.slots.handleInsertMenuCommand (slot, id);
}

bool SectionHosts::slotSelected (int index) const
{
    return strip.slots.slotSelected[(size_t) index];
}

void SectionHosts::clearSlotSelection()
{
    strip.slots.clearSlotSelection();
}

void SectionHosts::applyRoutingToSelection (int kind, int sendSlot, bool consecutive)
{
    strip.routing.applyRoutingToSelection (kind, sendSlot, consecutive);
}

void SectionHosts::updateInsertRows()
{
    StripListQueue::updateVisibleInsertSlots (&strip);
}

void SectionHosts::updateSendRows()
{
    StripListQueue::updateVisibleSendSlots (&strip);
}

void SectionHosts::refreshSourceLists()
{
    StripListQueue::refreshSourceListsIfChanged (&strip);
}

int SectionHosts::remoteInsertChoice (int slot) const
{
    return strip.insertsSection.insertBoxes[(size_t) slot].getSelectedId();
}

juce::String SectionHosts::remoteInsertText (int slot) const
{
    return strip.insertsSection.insertBoxes[(size_t) slot].getText();
}

juce::String SectionHosts::remoteSendText (int send) const
{
    return strip.sends.sendBoxes[(size_t) send].getText();
}

std::array<float, 2> SectionHosts::remoteMeterLevels() const
{
    return { strip.faderSection.meterLevelL, strip.faderSection.meterLevelR };
}
