// The strip's answers to its routing, routing lists and routing menus (SectionHosts): its
// place and width in its parent, its layout, its list rebuilds on the rebuild queue, its
// selection's channel commands and the parent of their rename dialogs. Message thread.

#include "ui/strip/SectionHosts.h"

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/StripSelection.h"

juce::Component& SectionHosts::stripComponent() { return strip.partHosts.stripComponent(); }

bool SectionHosts::performChannelCommand (int id) { return strip.partHosts.performChannelCommand (id); }

bool SectionHosts::stripInArea() const { return strip.getParentComponent() != nullptr; }

int SectionHosts::stripWidth() const { return strip.getWidth(); }

void SectionHosts::layOutStrip() { strip.resized(); }

void SectionHosts::queueListRebuild (bool sendsToo) { StripListQueue::queueListRebuild (&strip, sendsToo); }

bool SectionHosts::selectedWithOthers() const { return strip.selected && StripSelection::selectionOf (strip).size() > 1; }

bool SectionHosts::takeQueuedListRebuild (bool& sendsToo)
{
    if (! strip.rebuildPending)
        return false;
    sendsToo = strip.sendListsToo;
    strip.rebuildPending = false;
    strip.sendListsToo = false;
    return true;
}
