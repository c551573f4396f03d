// The strip's input and output lists (StripRoutingLists, with
// refreshRoutingChoices before them): corrections of routing that has become
// invalid, the sections of each list, the items greyed out because they would
// loop or clash (virtual cables, mono against pair, the room's own send), the
// compaction of the extra outputs and the badges; plus the application
// button's count, the MIDI port list and the device's channel counts.
//
// Lists are first built as a plain item list (RoutingListModel) so that
// separators never lead, trail or double, then handed to the section that
// shows it.
// While a full rebuild runs, one routing graph is shared by all its loop
// tests (routingGraphCache). Message thread.

#include "ui/strip/StripRoutingLists.h"
#include "mixer/ChannelRouting.h"
#include "mixer/RouteNames.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/RoutingListModel.h"
#include "ui/strip/StripFollow.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/StripRoutingGraph.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/OutputSection.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <set>

namespace
{
using namespace RouteIds;

bool isDeviceOutput (int id)
{
    return ChannelRouting::isDeviceOutput (id);
}

/** The first device channel of a device input id (mono n: n, pair p: 2p - 1), else 0. */
int firstInputChannel (int id)
{
    if (const int n = inMonoOf (id); n > 0)
        return n;
    if (const int p = inPairOf (id); p > 0)
        return 2 * p - 1;
    return 0;
}

// The output counterpart of firstInputChannel: pair 3 gives channel 5, and an id that is neither a
// mono nor a pair output, such as a Group or a bus, gives 0.
int firstOutputChannel (int id)
{
    if (const int n = outMonoOf (id); n > 0)
        return n;
    if (const int p = outPairOf (id); p > 0)
        return 2 * p - 1;
    return 0;
}

/** Installs a routing graph on the strip's loop test for the loop tests of one rebuild. */
struct GraphScope
{
    GraphScope (StripRoutingGraph& t, bool active) : test (t)
    {
        // A cache that is already there belongs to an outer caller and stays in use; this scope
        // then installs nothing and clears nothing.
        if (active && test.routingGraphCache == nullptr)
        {
            test.routingGraphCache = &graph;
            installed = true;
        }
    }
    ~GraphScope()
    {
        // The cache points into this object, so it has to be cleared before the graph is
        // destroyed.
        if (installed)
            test.routingGraphCache = nullptr;
    }
    StripRoutingGraph& test;
    StripRoutingGraph::RoutingGraph graph;
    bool installed = false;
};
} // namespace

//==================================================================================================
void RoutingListModel::separator()
{
    // Callers may ask for a separator before every section without knowing whether the last one
    // added anything. One left at the very end is dropped by fill.
    if (! items.empty() && ! items.back().separator)
        items.push_back ({ {}, 0, true, true, false });
}

// Returns whether the id is in the list afterwards, so a duplicate answers true without a second
// item. An empty name is refused unless always is set, which callers use to keep the current
// choice visible even when it has no name.
bool RoutingListModel::add (const juce::String& text, int id, bool always)
{
    if (has (id))
        return true;
    if (text.isEmpty() && ! always)
        return false;
    items.push_back ({ text, id, true, false, false });
    return true;
}

void RoutingListModel::heading (const juce::String& text, int id)
{
    items.push_back ({ text, id, false, false, true });
}

bool RoutingListModel::has (int id) const
{
    // Separators carry id 0 and are passed over, so asking for 0 does not find one. Headings do
    // count.
    return std::any_of (items.begin(), items.end(), [id] (const Item& i)
                        { return ! i.separator && i.id == id; });
}

void RoutingListModel::disable (int id)
{
    for (auto& i : items)
        if (! i.separator && ! i.heading && i.id == id)
            i.enabled = false;
}

void RoutingListModel::fill (juce::ComboBox& box) const
{
    // Silent, so that refilling the box is not taken for a choice by the user.
    box.clear (juce::dontSendNotification);
    auto& menu = *box.getRootMenu();
    for (size_t k = 0; k < items.size(); ++k)
    {
        const auto& i = items[k];
        if (i.separator)
        {
            // Separators are not doubled, so at most one can trail, and this check is enough to
            // drop it.
            if (k + 1 < items.size())
                menu.addSeparator();
            continue;
        }
        juce::PopupMenu::Item item (i.text);
        item.itemID = i.id;
        item.isEnabled = i.enabled;
        item.isSectionHeader = i.heading;
        menu.addItem (std::move (item));
    }
}

// The reverse of fill for the menu's top level. Items without a positive id are skipped, apart
// from separators; headings come through because fill gives them ids.
RoutingListModel RoutingListModel::read (const juce::ComboBox& box)
{
    RoutingListModel list;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            list.items.push_back ({ {}, 0, true, true, false });
        else if (item.itemID > 0)
            list.items.push_back ({ item.text, item.itemID, item.isEnabled, false, item.isSectionHeader });
    }
    return list;
}

//==================================================================================================
void StripRoutingLists::collectCableNames (const ChannelStrip& strip, std::set<juce::String>& inputCables,
                                           std::set<juce::String>& outputCables)
{
    auto insert = [] (std::set<juce::String>& set, const juce::String& name)
    {
        // Channels that belong to no cable have an empty name. Stored, it would make unrelated
        // plain channels look like two ends of one cable.
        if (name.isNotEmpty())
            set.insert (name);
    };
    const auto& settings = strip.channel().settings();
    if (const int ch = firstInputChannel (settings.inputId); ch > 0)
        insert (inputCables, cableNameOfChannel (true, ch));

    // The main output and the extra ones count alike, since each of them feeds the cable.
    std::vector<int> outputs { settings.outputId };
    outputs.insert (outputs.end(), settings.outputExtra.begin(), settings.outputExtra.end());
    for (auto id : outputs)
        if (const int ch = firstOutputChannel (id); ch > 0)
            insert (outputCables, cableNameOfChannel (false, ch));
    // Sends are looked at as pairs, by the pair's first channel: a send to pair 2 is looked up as
    // channel 3.
    for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
        if (const int p = sendPairOf (settings.sendId[(size_t) k]); p > 0)
            insert (outputCables, cableNameOfChannel (false, 2 * p - 1));
}

bool StripRoutingLists::cableOutputBlocked (int id, int currentOutput, const std::set<juce::String>& inputCables)
{
    // The current output is exempt, so a choice already made does not turn grey in its own list.
    if (id == currentOutput || ! isDeviceOutput (id))
        return false;
    const auto cable = cableNameOfChannel (false, firstOutputChannel (id));
    // Blocked when a strip reads the same cable as its input, because the signal sent out would
    // come straight back into the mixer.
    return cable.isNotEmpty() && inputCables.count (cable) > 0;
}

void StripRoutingLists::disableCableOutput (RoutingListModel& list, int id, int currentOutput,
                                            const std::set<juce::String>& inputCables)
{
    if (cableOutputBlocked (id, currentOutput, inputCables))
        list.disable (id);
}

//==================================================================================================
void StripRoutingLists::showChannelChoices()
{
    // While this is set, refreshOutputList does not write the output back to the channel, so
    // showing the model's choice does not become an edit of it. The setter restores the old value
    // on return.
    const juce::ScopedValueSetter<bool> showing (onlyShowing, true);
    refreshRoutingChoices (channel.settings().inputId, channel.settings().outputId, false);
}

void StripRoutingLists::refreshRoutingChoices (int inputId, int outputId, bool quick)
{
    // Quick lists run no loop tests, so the graph is shared for full rebuilds only.
    GraphScope graphScope (graph, ! quick);

    // The input and the outputs, corrected by the channel's routing rules.
    const int type = channel.identity().type;
    // An id below 1 means the shown input is kept; either way the channel type's rules have the
    // last word. The output below is treated the same way.
    const int in = ChannelRouting::allowedInput (type, inputId >= 1 ? inputId : input.shownInput());
    const auto strips = place.stripsBeside();
    std::vector<const Channel*> channels;
    for (auto* s : strips)
        channels.push_back (&s->channel());
    // Counted over the strips beside this one, so that an output to a Master that no longer exists
    // can be corrected.
    const int liveMasters = ChannelRouting::liveMasters (channels);
    const int out = ChannelRouting::allowedOutput (type, outputId >= 1 ? outputId : output.shownOutput(), liveMasters);
    // Done before the lists are built, because the output list greys out items according to the
    // extra outputs still in use.
    channel.editIoExtras ([type, liveMasters] (ChannelModel::IoExtras& x)
                          { x.outputExtra = ChannelRouting::withoutGoneMasters (type, x.outputExtra, liveMasters); });

    if (graphScope.installed)
    {
        // Built now rather than by the first loop test, so that this channel's node can be changed
        // before any test reads it.
        graph.buildRoutingGraph (graphScope.graph);
        auto& self = graphScope.graph.nodes[(size_t) graphScope.graph.self];
        // The channel's own settings may still hold the old input. The loop tests must assume the
        // one being selected, or the output list would grey out the wrong buses and Groups. A
        // Group is given no input of this kind.
        self.inBus = channel.identity().type == ChannelStrip::Group ? 0 : inBusOf (in);
        self.auxIn = channel.identity().type == ChannelStrip::Group ? 0 : auxOf (in);
    }

    // The input goes first, because the output list asks the input section what it shows when it
    // decides on the room send.
    refreshInputList (in, quick, strips);
    refreshOutputList (out, quick, strips);
}

void StripRoutingLists::refreshInputList (int in, bool quick, const std::vector<ChannelStrip*>& strips)
{
    RoutingListModel list;

    // The upper 16 bits mark the kind of id: 0x60000005 shifted right by 16 is 0x6000, so it is
    // caught here.
    if ((in >> 16) == 0x6000)
    {
        // An instrument's extra output feeding this Aux: shown, never changed here.
        list.add (inputDisplayName (in), in);
        input.showInputList (list, in, false);
        refreshExtraApps();
        return;
    }

    // One item is enough for the box to show its choice while many strips change; with no input
    // given, the first device pair stands in. It is added even without a name, so that the box is
    // not left empty.
    if (quick)
    {
        const int id = in > 0 ? in : inPairId (1);
        list.add (inputDisplayName (id), id, true);
        input.showInputList (list, id, true);
        refreshExtraApps();
        return;
    }

    std::set<juce::String> inputCables, outputCables;
    for (auto* s : strips)
        collectCableNames (*s, inputCables, outputCables);

    list.add (tr ("None"), noInput);
    std::vector<int> devices, buses, auxes;
    if (channel.identity().type != ChannelStrip::Aux)
    {
        list.separator();
        // Only channels that were really listed are remembered, since the greying at the end works
        // through these vectors.
        for (int k = 1; k <= deviceInputCount; ++k)
            if (list.add (inputDisplayName (inMonoId (k)), inMonoId (k)))
                devices.push_back (inMonoId (k));
        if (deviceInputCount >= 2)
        {
            list.separator();
            // Whole pairs only: with 5 inputs there are pairs 1 and 2, and channel 5 is offered as
            // mono alone.
            for (int p = 1; p <= deviceInputCount / 2; ++p)
                if (list.add (inputDisplayName (inPairId (p)), inPairId (p)))
                    devices.push_back (inPairId (p));
        }
    }

    list.separator();
    const int currentBus = inBusOf (in);
    // Buses 1 to 4 are the usual offer, stretched to reach the current one: bus 12 lists 1 to 12.
    // Bus 300 is past the limit, so the range stays at 4 and the list below may supply it.
    const int lastBus = currentBus >= 5 && currentBus <= 256 ? currentBus : 4;
    for (int n = 1; n <= lastBus; ++n)
        if (list.add (busDisplayName (n), inBusId (n)))
            buses.push_back (n);
    if (const auto owned = routeIdList (currentBus); ! owned.empty())
    {
        list.separator();
        // The has test comes first because add also answers true for an id already listed, which
        // would put the bus into the vector twice.
        for (auto n : owned)
            if (! list.has (inBusId (n)) && list.add (busDisplayName (n), inBusId (n)))
                buses.push_back (n);
    }

    // Audio strips are offered the Auxes outright; other types, Aux strips excepted, see them only
    // while their current input is one.
    if ((channel.identity().type == ChannelStrip::Audio || (channel.identity().type != ChannelStrip::Aux && auxOf (in) > 0)) && host.stripInArea())
    {
        std::vector<ChannelStrip*> auxStrips;
        for (auto* s : strips)
            if (&s->channel() != &channel && s->channel().identity().type == ChannelStrip::Aux)
                auxStrips.push_back (s);
        // Ordered by Aux number, whatever order the strips stand in.
        std::sort (auxStrips.begin(), auxStrips.end(), [] (auto* a, auto* b)
                   { return a->channel().identity().index < b->channel().identity().index; });
        if (! auxStrips.empty())
        {
            list.separator();
            list.heading (tr ("- Aux Channels -"), auxHeading);
            for (auto* s : auxStrips)
                if (list.add (s->channel().identity().name, auxBase + s->channel().identity().index, auxBase + s->channel().identity().index == in))
                    auxes.push_back (s->channel().identity().index);
        }
    }

    // Other channel types get these two sources only when one of them is already the input, so
    // that the current choice stays in the list.
    if (channel.identity().type == ChannelStrip::Audio || in == pads || in == media)
    {
        list.separator();
        list.add (tr ("Sample Pads"), pads);
        list.add (tr ("Media"), media);
    }

    if (channel.identity().type == ChannelStrip::Audio)
    {
        std::vector<int> codes;
        // An application that has stopped stays listed as long as it is this strip's input.
        for (const auto& [code, record] : AppRegistry::records())
            if (record.running || appBase + code == in)
                codes.push_back (code);
        // By name without regard to case; applications with equal names keep the order of the
        // registry.
        std::stable_sort (codes.begin(), codes.end(),
                          [] (int a, int b)
                          {
                              const auto& records = AppRegistry::records();
                              return records.at (a).displayName.compareIgnoreCase (records.at (b).displayName) < 0;
                          });
        if (! codes.empty())
        {
            list.separator();
            list.heading (tr ("- Applications -"), appHeading);
            for (auto code : codes)
                list.add (appDisplayName (code), appBase + code, appBase + code == in);
        }

        list.separator();
        list.heading (tr ("- Orvix Link -"), roomHeading);
        list.add (tr ("Orvix Link: Everyone"), roomEveryone);
        for (int k = 0; k < 16; ++k)
        {
            const bool member = RouteNameSource::current().roomMemberNameHook (k).isNotEmpty();
            // Of the 16 places, those with a named member are listed, plus the current input's
            // place even after its member has left.
            if (member || roomBase + k == in)
                list.add (inputDisplayName (roomBase + k), roomBase + k, true);
        }
    }

    // The current input may be gone, for example a device channel beyond the present count. It is
    // still listed, marked n/a, so that the strip shows what it is set to.
    if (in > 0 && ! list.has (in))
    {
        list.separator();
        list.add (inputDisplayName (in) + " (n/a)", in, true);
    }

    // Greying comes after all sections are in place, because disable acts only on items already in
    // the list. An input is blocked when some strip sends to the same cable; the current input is
    // left enabled.
    for (auto id : devices)
        if (id != in)
            if (const auto cable = cableNameOfChannel (true, firstInputChannel (id));
                cable.isNotEmpty() && outputCables.count (cable) > 0)
                list.disable (id);
    // Kind 0 asks about a new input from bus n. Aux k is asked about below as -k, which keeps the
    // two apart.
    for (auto n : buses)
        if (inBusId (n) != in && graph.wouldCreateLoop (0, 0, n))
            list.disable (inBusId (n));
    for (auto k : auxes)
        if (auxBase + k != in && ((channel.identity().type == ChannelStrip::Aux && channel.identity().index == k) || graph.wouldCreateLoop (0, 0, -k)))
            list.disable (auxBase + k);

    input.showInputList (list, in > 0 ? in : inPairId (1), true);
    refreshExtraApps();
}

void StripRoutingLists::refreshOutputList (int out, bool quick, const std::vector<ChannelStrip*>& strips)
{
    RoutingListModel list;
    if (quick)
    {
        const int id = out >= 2 ? out : 1;
        list.add (outputDisplayName (id), id, true);
    }
    else
    {
        std::set<juce::String> inputCables, outputCables;
        for (auto* s : strips)
            collectCableNames (*s, inputCables, outputCables);

        int highestMaster = 1;
        // Masters are listed by number up to the highest one found: with Masters 1 and 4 present,
        // 2 and 3 are offered too if they have names.
        for (auto* s : strips)
            if (s->channel().identity().type == ChannelStrip::Master)
                highestMaster = std::max (highestMaster, s->channel().identity().index);

        // None and the Masters are added without the helper below, so an output among them counts
        // as found from the start and gets no n/a item.
        bool found = out == 1 || out == noOutput || (out >= 9302 && out <= 9332);
        // Adds a choice by its display name and notes whether the current output was among them;
        // the current one is added even without a name.
        auto add = [&list, &found, out] (int id)
        {
            list.add (outputDisplayName (id), id, id == out);
            found = found || id == out;
        };

        list.add (tr ("- None -"), noOutput);
        if (channel.identity().type != ChannelStrip::Master)
        {
            list.separator();
            list.add (outputDisplayName (1), 1, out == 1);
            for (int n = 2; n <= std::min (highestMaster, 32); ++n)
                list.add (outputDisplayName (masterId (n)), masterId (n), out == masterId (n));
            list.separator();
        }
        std::vector<int> groups, buses, devices;
        // Groups are offered neither to Masters nor to other Groups.
        if (channel.identity().type != ChannelStrip::Master && channel.identity().type != ChannelStrip::Group)
        {
            for (int g = 1; g <= 16; ++g)
            {
                add (outGroupId (g));
                groups.push_back (g);
            }
            list.separator();
        }
        for (int k = 1; k <= deviceOutputCount; ++k)
        {
            add (outMonoId (k));
            devices.push_back (outMonoId (k));
        }
        if (deviceOutputCount >= 2)
        {
            list.separator();
            for (int p = 1; p <= deviceOutputCount / 2; ++p)
            {
                add (outPairId (p));
                devices.push_back (outPairId (p));
            }
        }
        if (channel.identity().type == ChannelStrip::Audio || channel.identity().type == ChannelStrip::Instrument || channel.identity().type == ChannelStrip::Aux)
        {
            list.separator();
            const int currentBus = outBusOf (out);
            // The same rule as for input buses: 1 to 4, or up to the current bus if that lies
            // between 5 and 256.
            const int lastBus = currentBus >= 5 && currentBus <= 256 ? currentBus : 4;
            for (int n = 1; n <= lastBus; ++n)
            {
                add (7000 + n);
                buses.push_back (n);
            }
            if (const auto owned = routeIdList (currentBus); ! owned.empty())
            {
                list.separator();
                // The has test keeps a bus from entering the vector twice. The limit of 999 keeps
                // these ids within 7001 to 7999.
                for (auto n : owned)
                    if (n <= 999 && ! list.has (7000 + n))
                    {
                        add (7000 + n);
                        buses.push_back (n);
                    }
            }
        }
        if (channel.identity().type != ChannelStrip::Master)
        {
            list.separator();
            add (roomSend);
        }
        list.separator();
        for (int k = 1; k <= 4; ++k)
            list.add (outputDisplayName (9450 + k), 9450 + k, 9450 + k == out);
        // The ids 9451 to 9454 are left out because the loop above has already listed the current
        // one, even without a name.
        if (out >= 1 && (out < 9451 || out > 9454) && ! found)
        {
            list.separator();
            list.add (outputDisplayName (out) + " (n/a)", out, true);
        }

        // Greyed out: loops, cables, channels of a pair in use (and pairs of a channel), the room's own send.
        std::vector<int> used;
        // Collects the outputs this strip occupies, main and extra, for the clash between a pair
        // and its own channels.
        if (out >= 1 && out != noOutput)
            used.push_back (out);
        for (auto e : channel.settings().outputExtra)
            if (e != 0)
                used.push_back (e);
        auto isUsed = [&used] (int id)
        { return std::find (used.begin(), used.end(), id) != used.end(); };

        // Kind 1 asks about a new output; a Group is passed as a negative number, a bus further
        // down as a positive one.
        for (auto g : groups)
            if (outGroupId (g) != out && graph.wouldCreateLoop (1, 0, -g))
                list.disable (outGroupId (g));
        for (auto id : devices)
        {
            if (id == out)
                continue;
            disableCableOutput (list, id, out, inputCables);
            // An output in use is not measured against its own pair or channels, though the cable
            // test above has already been applied to it.
            if (isUsed (id))
                continue;
            // Both channels of a pair lead to it: 3 gives (3 + 1) / 2 = 2 and 4 gives 5 / 2 = 2.
            // With pair 2 in use, mono 3 and 4 are greyed out.
            if (const int k = outMonoOf (id); k > 0 && isUsed (outPairId ((k + 1) / 2)))
                list.disable (id);
            // The other way round: with mono 3 or mono 4 in use, pair 2 is greyed out.
            if (const int p = outPairOf (id); p > 0 && (isUsed (outMonoId (2 * p - 1)) || isUsed (outMonoId (2 * p))))
                list.disable (id);
        }
        for (auto n : buses)
            if (7000 + n != out && graph.wouldCreateLoop (1, 0, n))
                list.disable (7000 + n);
        // The extra inputs count as well as the main one: a strip that hears the room in any of
        // them should not send the room back to itself.
        bool roomInput = isRoom (input.shownInput());
        for (auto e : channel.settings().extraInputIds)
            roomInput = roomInput || isRoom (e);
        if (roomInput && out != roomSend)
            list.disable (roomSend);
    }

    output.fillOutputs (list);
    // The output chosen (the list's fallback for one it lacks) is the channel's.
    if (! onlyShowing)
        channel.runEdit (ChannelEdit::set ("output", out >= 2 ? out : 1, 0, ChannelEdit::Reach::alone));
    output.showOutput (out >= 2 ? out : 1);
    // Read back after the fill, so the extra outputs are checked against the output the box really
    // shows.
    const int r = output.shownOutput();

    // Runs after the main output is settled, because which extra outputs may stay depends on it.
    // The result is stored first and then counted for the strip, with 0 as an empty place.
    const auto kept = ChannelRouting::keptExtraOutputs (channel.identity().type, channel.settings().outputExtra, r);
    channel.editIoExtras ([&kept] (ChannelModel::IoExtras& x)
                          { x.outputExtra = kept; });
    output.showExtraOutputs ((int) std::count_if (kept.begin(), kept.end(), [] (int v)
                                                  { return v != 0; }));
    host.repaintStrip();
    refreshExtraApps();
}

//==================================================================================================
void StripRoutingLists::setDeviceChannels (int inputs, int outputs, const juce::StringArray& inputNames,
                                           const juce::StringArray& outputNames)
{
    // Compared before the members are overwritten. Names count too, since a renamed channel
    // changes the text of the lists even when the number of channels stays the same.
    const bool changed = inputs != deviceInputCount || outputs != deviceOutputCount || inputNames != hardwareInputNames
                         || outputNames != hardwareOutputNames;
    deviceInputCount = std::max (0, inputs);
    deviceOutputCount = std::max (0, outputs);
    hardwareInputNames = inputNames;
    hardwareOutputNames = outputNames;
    // The lists are queued rather than rebuilt here, for every shown strip and with the sends,
    // which offer device outputs as well.
    if (changed)
        for (auto* s : StripHost::current().shownStrips())
            StripListQueue::queueListRebuild (s, true);
}

void StripRoutingLists::refreshExtraApps()
{
    if (host.stripWidth() > 71 && input.badgeRoomStale())
        host.layOutStrip();
    int count = 0;
    // An empty application place is -1, whereas an empty input place below is 0, so a hash of 0
    // counts as an application.
    for (auto h : channel.settings().extraAppHashes)
        if (h != -1)
            ++count;
    for (auto id : channel.settings().extraInputIds)
        if (id != 0)
            ++count;
    input.showExtraInputs (count);
}

void StripRoutingLists::refreshMidiPortMenu()
{
    std::vector<InputSection::MidiPortItem> ports;
    for (const auto& device : midiInputLister())
        ports.push_back ({ device.name, device.identifier });
    const auto& port = channel.model().settings().midiPort;
    // Remembers the port this menu was filled for, alongside the strip's other followed values.
    follow.shownMidiPort = port;
    input.showMidiPorts (ports, port);
    refreshMidiPortHelp();
}

void StripRoutingLists::refreshMidiPortHelp()
{
    input.showMidiPortHelp();
}

// Asks the system afresh on each call, so filling the menu again picks up ports that have come or
// gone. Being a function object, the lister can be replaced by another source of ports.
std::function<std::vector<StripRoutingLists::MidiPort>()> StripRoutingLists::midiInputLister = []
{
    std::vector<MidiPort> ports;
    // Without the ALSA sequencer the listing fails and the ALSA library prints an error each time.
    if (! juce::File ("/dev/snd/seq").exists())
        return ports;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        ports.push_back ({ device.name, device.identifier });
    return ports;
};
