// Choice lists and slot rows of the strips: the list rebuild queue, the
// source-list signature that decides when every strip's lists must be
// rebuilt, the mixer-wide count of visible insert and send rows, the preset
// tooltip and the send target lists. Also the least form of the routing
// choices (the full input and output lists belong to the routing code):
// refreshRoutingChoices selects the given ids, and no change is a loop.
// Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>
#include <cmath>

int ChannelStrip::bulkApplyDepth = 0;
juce::String ChannelStrip::lastSourceSignature;
int deviceOutputCount = 0;
int defaultMasterOut = 10;

namespace
{
/** Bus n of a send target id (2..9, 6009..6999), else 0. */
int busOfSendId (int id)
{
    if (id >= 2 && id <= 9)
        return id - 1;
    if (id >= 6009 && id <= 6999)
        return id - 6000;
    return 0;
}

/** Device output pair p of a send target id (10, 11, 8003..8999), else 0. */
int pairOfSendId (int id)
{
    if (id == 10 || id == 11)
        return id - 9;
    if (id >= 8003 && id <= 8999)
        return id - 8000;
    return 0;
}

int sendIdOfBus (int n)
{
    return n <= 8 ? n + 1 : n + 6000;
}

int sendIdOfPair (int p)
{
    return p <= 2 ? p + 9 : p + 8000;
}

template <size_t N>
int highestUsedSlot (const std::array<ChannelStrip::InsertSlotBox, N>& boxes)
{
    int highest = -1;
    for (int k = 0; k < 4; ++k)
        if (boxes[(size_t) k].getSelectedId() >= 2)
            highest = k;
    return highest;
}

template <typename Boxes>
void updateRows (ChannelStrip* strip, Boxes ChannelStrip::*boxes, int& mixerRows, int ChannelStrip::*lastUsed,
                 SmoothViewport ChannelStrip::*viewport)
{
    if (strip == nullptr)
        return;
    int highest = -1;
    const auto strips = strip->stripsBeside();
    for (auto* s : strips)
        highest = std::max (highest, highestUsedSlot (s->*boxes));
    mixerRows = std::min (highest, 2) + 2;
    for (auto* s : strips)
        s->resized();

    const int own = highestUsedSlot (strip->*boxes);
    if (! strip->slotScrollSuppressed && own >= 0 && own > strip->*lastUsed)
    {
        auto& next = (strip->*boxes)[(size_t) (std::min (own, 2) + 1)];
        (strip->*viewport).scrollSmoothlyTo (next.getBounds());
    }
    strip->*lastUsed = own;
}
} // namespace

std::vector<ChannelStrip*> ChannelStrip::stripsBeside()
{
    std::vector<ChannelStrip*> strips;
    if (auto* parent = getParentComponent())
    {
        for (auto* child : parent->getChildren())
            if (auto* s = dynamic_cast<ChannelStrip*> (child))
                strips.push_back (s);
    }
    else
    {
        strips.push_back (this);
    }
    return strips;
}

juce::String ChannelStrip::sendTargetName (int id)
{
    if (const int n = busOfSendId (id); n > 0)
        return busDisplayName (n);
    if (const int p = pairOfSendId (id); p > 0)
        return deviceOutputName (p);
    return {};
}

//==================================================================================================
void ChannelStrip::queueListRebuild (ChannelStrip* strip, bool sends)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (strip == nullptr)
        return;
    installListRebuildHooks();
    ListRebuildQueue::queue (*strip, sends);
}

void ChannelStrip::installListRebuildHooks()
{
    auto& queue = ListRebuildQueue::instance();
    if (! queue.rebuildInputs)
        queue.rebuildInputs = [] (ListRebuildTarget& t)
        {
            if (auto* s = dynamic_cast<ChannelStrip*> (&t))
                s->refreshRoutingChoices (-1, -1, false);
        };
    if (! queue.rebuildSends)
        queue.rebuildSends = [] (ListRebuildTarget& t)
        {
            if (auto* s = dynamic_cast<ChannelStrip*> (&t))
                s->refreshSendChoices (nullptr, false);
        };
}

void ChannelStrip::refreshSourceListsIfChanged (ChannelStrip* strip)
{
    if (strip == nullptr)
        return;
    juce::String signature;
    const auto strips = strip->stripsBeside();
    for (auto* s : strips)
        s->appendRoutingSignature (signature);
    for (const auto& [bus, name] : RouteNameSource::current().busOwnerListHook())
        signature << "S" << bus << "=" << name << "|";
    if (signature == lastSourceSignature)
        return;
    lastSourceSignature = signature;
    if (strip->getParentComponent() != nullptr)
    {
        for (auto* s : strips)
            queueListRebuild (s, true);
    }
    else
    {
        strip->refreshRoutingChoices (-1, -1, false);
        strip->refreshSendChoices (nullptr, false);
    }
}

void ChannelStrip::updateVisibleInsertSlots (ChannelStrip* strip)
{
    updateRows (strip, &ChannelStrip::insertBoxes, StripView::mixerInsertRows, &ChannelStrip::lastUsedInsertSlot, &ChannelStrip::insertViewport);
}

void ChannelStrip::updateVisibleSendSlots (ChannelStrip* strip)
{
    updateRows (strip, &ChannelStrip::sendBoxes, StripView::mixerSendRows, &ChannelStrip::lastUsedSendSlot, &ChannelStrip::sendViewport);
}

void ChannelStrip::refreshPresetTooltip (ChannelStrip* strip)
{
    if (strip == nullptr)
        return;
    const auto shown = strip->presetBox.getText();
    const auto tip = (shown.isNotEmpty() ? shown + "\n" : juce::String()) + helpText ("h.s.preset");
    strip->presetBox.setTooltip (tip);
    for (auto* child : strip->presetBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (tip);
}

//==================================================================================================
void ChannelStrip::appendRoutingSignature (juce::String& signature) const
{
    if (channel().identity().type == Aux || channel().identity().type == Master)
        signature << channel().identity().name << "/";
    signature << channel().identity().type << ":" << channel().identity().index << ":" << inputSection.inputBox.getSelectedId() << ":" << outputSection.outputBox.getSelectedId();
    for (auto& box : sendBoxes)
        signature << ":" << box.getSelectedId();
    for (int k = 0; k < 4; ++k)
    {
        auto* effect = channel().effects()[(size_t) k].get();
        if (effect == nullptr || effect->keyParamIndex() < 0)
            continue;
        signature << ";" << (int) std::lround (effect->getParam (effect->keyParamIndex()));
        for (auto& key : effect->extraKeySources)
            if (key.load() >= 0)
                signature << ";" << key.load();
    }
    signature << "|";
}

void ChannelStrip::refreshSendChoices (const int* keepIds, bool quick)
{
    // One routing graph for the loop tests of all four lists, and the cables that strips take
    // their input from (a send into such a cable's output would feed it back).
    StripRoutingGraph::RoutingGraph graph;
    const bool ownGraph = ! quick && routingGraph.routingGraphCache == nullptr;
    if (ownGraph)
        routingGraph.routingGraphCache = &graph;
    std::set<juce::String> inputCables, outputCables;
    if (! quick)
        for (auto* s : stripsBeside())
            StripRoutingLists::collectCableNames (*s, inputCables, outputCables);

    for (int s = 0; s < 4; ++s)
    {
        auto& box = sendBoxes[(size_t) s];
        int d = keepIds != nullptr ? keepIds[s] : box.getSelectedId();
        if (channel().identity().type == Master && busOfSendId (d) > 0)
            d = 1;
        box.clear (juce::dontSendNotification);
        box.addItem (tr ("- None -"), 1);

        auto addTarget = [&box, &inputCables, d, this, s] (int id, const juce::String& text)
        {
            if (text.isEmpty())
                return;
            box.addItem (text, id);
            if (id != d && busOfSendId (id) > 0 && routingGraph.wouldCreateLoop (2, s, busOfSendId (id)))
                box.setItemEnabled (id, false);
            if (const int p = pairOfSendId (id); p > 0 && id != d)
                if (const auto cable = cableNameOfChannel (false, 2 * p - 1); cable.isNotEmpty() && inputCables.count (cable) > 0)
                    box.setItemEnabled (id, false);
        };

        if (! quick)
        {
            const int bus = busOfSendId (d);
            if (channel().identity().type == Group)
            {
                if (bus >= 1 && bus <= 256)
                    addTarget (d, busDisplayName (bus));
            }
            else if (channel().identity().type != Master)
            {
                const int count = bus >= 1 && bus <= 256 ? std::max (bus, 4) : 4;
                for (int n = 1; n <= count; ++n)
                    addTarget (sendIdOfBus (n), busDisplayName (n));
                const auto owned = routeIdList (bus);
                if (! owned.empty())
                {
                    box.addSeparator();
                    for (auto n : owned)
                        if (box.indexOfItemId (sendIdOfBus (n)) < 0)
                            addTarget (sendIdOfBus (n), busDisplayName (n));
                }
            }

            box.addSeparator();
            int pairs = std::max (deviceOutputCount / 2, pairOfSendId (d));
            if (pairs < 3)
                pairs = 2;
            for (int p = 1; p <= pairs; ++p)
                addTarget (sendIdOfPair (p), deviceOutputName (p));
        }
        else if (d > 1)
        {
            addTarget (d, sendTargetName (d));
        }

        // The current target is always listed, even when it has no name or is not
        // offered here any more: a rebuild or a save must not lose it.
        if (d > 1 && box.indexOfItemId (d) < 0)
        {
            auto text = sendTargetName (d);
            if (text.isEmpty())
                text = busOfSendId (d) > 0    ? tr ("Bus ") + juce::String (busOfSendId (d))
                       : pairOfSendId (d) > 0 ? tr ("HW Out ") + juce::String (2 * pairOfSendId (d) - 1) + "-"
                                                    + juce::String (2 * pairOfSendId (d))
                                              : tr ("Send ") + juce::String (d);
            if (! quick)
                box.addSeparator();
            box.addItem (text + " (n/a)", d);
        }
        box.setSelectedId (std::max (d, 1), juce::dontSendNotification);
    }
    if (ownGraph)
        routingGraph.routingGraphCache = nullptr;
}
