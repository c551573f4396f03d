// The strip's answers to its follow, sync and document (StripPartHosts): the
// names of the key sources among the strips beside it, the repaints of its
// parts, and the renewals of its rows, lists and preset tooltip a restore asks
// for, read from the strip's own flags, its bounds and its parent's children.
// Message thread.

#include "ui/strip/StripPartHosts.h"

#include "mixer/ChannelRouting.h"
#include "mixer/RouteNames.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripListQueue.h"

juce::uint64 StripPartHosts::keySourceNameHash (int code) const
{
    // Another channel's name, as the mixer holds it; a bus or no source hashes as nothing.
    if (const auto* mixer = strip.place.mixer; mixer != nullptr && code >= 1 && code < 5000)
        for (const auto& c : mixer->all())
            if (c.get() != &strip.channel() && channelCode (c->identity().type, c->identity().index) == code)
                return (juce::uint64) c->identity().name.hashCode64();
    return 0;
}

void StripPartHosts::repaintStripWithin (juce::Rectangle<int> area)
{
    if (const auto r = area.getIntersection (strip.getLocalBounds()); ! r.isEmpty())
        strip.repaint (r);
}

int StripPartHosts::liveMasters() const
{
    return ChannelRouting::liveMasters (strip.place.mixer, strip.channel());
}

void StripPartHosts::queueSendListRebuild()
{
    StripListQueue::queueListRebuild (&strip, true);
}

void StripPartHosts::renewRowsAndSourceLists()
{
    strip.slotScrollSuppressed = true;
    StripListQueue::updateVisibleInsertSlots (&strip);
    StripListQueue::updateVisibleSendSlots (&strip);
    strip.slotScrollSuppressed = false;
    StripListQueue::refreshSourceListsIfChanged (&strip);
}

void StripPartHosts::refreshPresetTooltip()
{
    StripPresets::refreshPresetTooltip (&strip);
}
