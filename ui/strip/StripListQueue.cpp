// The strips' list rebuilds and row counts (StripListQueue): queueing a
// strip's lists on the rebuild queue, the source-list signature that decides
// when every strip's lists must be rebuilt, the mixer-wide count of visible
// insert and send rows (the send target lists are the sends section's, the
// input and output lists the routing code's). Also the strips' program-wide
// count of the device's outputs. Message thread.

#include "ui/strip/StripListQueue.h"

#include "effects/core/InsertEffect.h"
#include "mixer/RouteNames.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <algorithm>
#include <cmath>

int deviceOutputCount = 0;

namespace
{
template <size_t N>
int highestUsedSlot (const std::array<ChannelStrip::InsertSlotBox, N>& boxes)
{
    int highest = -1;
    for (int k = 0; k < 4; ++k)
        if (boxes[(size_t) k].getSelectedId() >= 2)
            highest = k;
    return highest;
}

/** A row list's boxes, its last used row and its viewport, on one strip. */
template <typename Boxes>
struct RowParts
{
    Boxes& boxes;
    int& lastUsed;
    SmoothViewport& viewport;
};

template <typename Boxes>
RowParts<Boxes> rowParts (Boxes& boxes, int& lastUsed, SmoothViewport& viewport)
{
    return { boxes, lastUsed, viewport };
}

/** rowsOf gives a strip's RowParts of the list (the inserts' or the sends'). */
template <typename RowsOf>
void updateRows (ChannelStrip* strip, RowsOf rowsOf, int& mixerRows)
{
    if (strip == nullptr)
        return;
    int highest = -1;
    const auto strips = strip->place.stripsBeside();
    for (auto* s : strips)
        highest = std::max (highest, highestUsedSlot (rowsOf (*s).boxes));
    mixerRows = std::min (highest, 2) + 2;
    for (auto* s : strips)
        s->resized();

    const auto rows = rowsOf (*strip);
    const int own = highestUsedSlot (rows.boxes);
    if (! strip->slotScrollSuppressed && own >= 0 && own > rows.lastUsed)
    {
        auto& next = rows.boxes[(size_t) (std::min (own, 2) + 1)];
        rows.viewport.scrollSmoothlyTo (next.getBounds());
    }
    rows.lastUsed = own;
}
} // namespace

//==================================================================================================
void StripListQueue::queueListRebuild (ChannelStrip* strip, bool sends)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (strip == nullptr)
        return;
    installListRebuildHooks();
    ListRebuildQueue::queue (*strip, sends);
}

void StripListQueue::installListRebuildHooks()
{
    // Only queueListRebuild queues, and only strips: the target is the strip it was handed.
    auto& queue = ListRebuildQueue::instance();
    if (! queue.rebuildInputs)
        queue.rebuildInputs = [] (ListRebuildTarget& t)
        { static_cast<ChannelStrip&> (t).refreshRoutingChoices (-1, -1, false); };
    if (! queue.rebuildSends)
        queue.rebuildSends = [] (ListRebuildTarget& t)
        { StripInternals::of (static_cast<ChannelStrip&> (t)).sends.refreshSendChoices (nullptr, false); };
}

void StripListQueue::refreshSourceListsIfChanged (ChannelStrip* strip)
{
    if (strip == nullptr)
        return;
    juce::String signature;
    const auto strips = strip->place.stripsBeside();
    for (auto* s : strips)
        StripInternals::of (*s).routing.appendRoutingSignature (signature);
    for (const auto& [bus, name] : RouteNameSource::current().busOwnerListHook())
        signature << "S" << bus << "=" << name << "|";
    if (signature == StripRouting::lastSourceSignature)
        return;
    StripRouting::lastSourceSignature = signature;
    if (strip->getParentComponent() != nullptr)
    {
        for (auto* s : strips)
            queueListRebuild (s, true);
    }
    else
    {
        strip->refreshRoutingChoices (-1, -1, false);
        StripInternals::of (*strip).sends.refreshSendChoices (nullptr, false);
    }
}

void StripListQueue::updateVisibleInsertSlots (ChannelStrip* strip)
{
    updateRows (
        strip, [] (ChannelStrip& s)
        {
            auto& inserts = StripInternals::of (s).insertsSection;
            return rowParts (inserts.insertBoxes, inserts.lastUsedInsertSlot, inserts.insertViewport); },
        StripView::mixerInsertRows);
}

void StripListQueue::updateVisibleSendSlots (ChannelStrip* strip)
{
    updateRows (
        strip, [] (ChannelStrip& s)
        {
            auto& sends = StripInternals::of (s).sends;
            return rowParts (sends.sendBoxes, sends.lastUsedSendSlot, sends.sendViewport); },
        StripView::mixerSendRows);
}
