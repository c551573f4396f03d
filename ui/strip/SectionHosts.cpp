// The strip's answers to its band views and its insert and send sections
// (SectionHosts): the title room, badge place and the filter and output
// captions, read from the strip's layout and captions; and the sections'
// strip, read from its place, routing, slots and row counts. The input caption
// as drawn is beside the paint's text helpers, in ChannelStripPaint.cpp.

#include "ui/strip/SectionHosts.h"

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/StripToggles.h"

juce::Rectangle<int> SectionHosts::inputTitleRoom() const
{
    return strip.bands.headingTitleRoom (0);
}

juce::Rectangle<int> SectionHosts::inputBadgeArea() const
{
    // A copy of the rectangle as last laid out, so it has to be asked for again after the strip's
    // layout changes.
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
    // Controls added to this parent have their bounds in the strip's own coordinates.
    return strip;
}

std::vector<ChannelStrip*> SectionHosts::stripsBeside()
{
    return strip.place.stripsBeside();
}

bool SectionHosts::wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const
{
    // Five plain ints in a row: two swapped arguments would still compile, so the order has to
    // match the routing graph's.
    return strip.routingGraph.wouldCreateLoop (kind, slot, value, keySlot, keySource);
}

// A reference to the strip's own pointer, not a copy of it: a caller that assigns to the result
// replaces the cache for everyone who reads it through the strip.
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
    // The index goes straight into the container, so the caller must pass one that exists.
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

void SectionHosts::inputChosen (bool option) { strip.routingMenus.inputBoxChanged (option); }

void SectionHosts::showInputMenu() { strip.routingMenus.showInputMenu(); }

// The input and output boxes share one rename menu function; false picks the input box here, true
// the output box in showOutputRenameMenu.
bool SectionHosts::showInputRenameMenu() { return strip.routingMenus.showBoxRenameMenu (false); }

void SectionHosts::showAppCaptureMenu() { strip.routingMenus.showAppCaptureMenu(); }

void SectionHosts::midiInputChosen (bool port, bool option) { strip.routing.setMidiInputForSelection (port, option); }

void SectionHosts::refreshMidiPortHelp() { strip.routingLists.refreshMidiPortHelp(); }

// Only marks the whole strip for painting; the drawing itself comes later from the message loop,
// so repeated calls are cheap.
void SectionHosts::repaintStrip() { strip.repaint(); }

void SectionHosts::showOutputMenu() { strip.routingMenus.showOutputMenu(); }

bool SectionHosts::showOutputRenameMenu() { return strip.routingMenus.showBoxRenameMenu (true); }

// Read from the document at each call, so a section should ask at the moment it handles a change
// and not keep the answer.
bool SectionHosts::applyingSettings() const { return strip.document.applyingSettings; }

// Only a source above 0 counts as a key; 0 and negative values mean the filter follows none.
bool SectionHosts::filterFollowsKey (int filter) const { return strip.channel().filterSc (filter).src > 0; }

void SectionHosts::showFilterScPanel (int filter) { strip.scPanel.showFilterScPanel (filter); }

void SectionHosts::applyEdit (const ChannelEdit& edit) { strip.remote().apply (edit); }

// Goes through applyEdit like a gesture's edit. The linked faders take db itself, not the distance
// moved: with this one at -6 and a linked one at -12, a db of 0 puts both at 0 and their offset is
// gone.
void SectionHosts::setLinkedFadersAlone (double db) { applyEdit (ChannelEdit::set ("fader", db, 0, ChannelEdit::Reach::sameValue)); }

void SectionHosts::showFaderMenu() { strip.areaMenus.showFaderMenu(); }

// toggle is a pointer to member: it says which of a fader section's toggles is meant without
// naming a section, so the same choice can be applied to another strip's section.
bool SectionHosts::exclusiveToggle (FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title)
{
    return StripToggles::exclusiveToggle (strip, toggle, e, title);
}

void SectionHosts::applyToggleToStripsUnder (FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, bool target)
{
    // The position is relative to the event's component, so the two must be passed on together;
    // the point alone can't be placed on the neighbouring strips.
    StripToggles::applyToggleToStripsUnder (strip, toggle, e.getPosition(), e.eventComponent, target);
}

void SectionHosts::toggleSlotSelected (bool isSend, int row) { strip.slots.toggleSlotSelected (isSend, row); }

void SectionHosts::showSendMenu (int slot) { strip.routingMenus.showSendMenu (slot); }

bool SectionHosts::showSendSlotMenu (int slot) { return strip.routingMenus.showSendSlotMenu (slot); }

// The swipe's calls all go to strip.switches, which carries the gesture from one to the next:
// begin takes the pressed row, continue takes each later pointer place, and reset ends it.
void SectionHosts::beginToggleSwipe (bool isSend, int row, const juce::MouseEvent& e) { strip.switches.beginToggleSwipe (isSend, row, e); }

// Screen coordinates, unlike the press event's, don't depend on the component the drag began in.
void SectionHosts::continueToggleSwipe (juce::Point<int> screenPos) { strip.switches.continueToggleSwipe (screenPos); }

void SectionHosts::resetToggleSwipe() { strip.switches.resetToggleSwipe(); }

void SectionHosts::setAllSlotSwitches (bool isSend, bool state) { strip.switches.setAllSlotSwitches (isSend, state); }
