// The mixer's list and what keeps it whole (MixerController.h): the default
// mixer, the strips put in and retired, the stack, VCA and folder relations,
// the channels made from a strip (Aux for a Sum bus, Group for a Group bus,
// duplicates), stacks, and the repairs made before channels are deleted.
//
// Commands that change the mixer follow one order: record an undo step,
// change, relink the VCA links, lay the strips out, repaint, announce. A
// callback never deletes the strip it runs on: the strip leaves the list, is
// hidden and is deleted on a later message-loop turn (retireStrip).
// The list of strips follows the mixer model's list of channels: every
// channel comes and goes and moves through the model, never through the
// strips.

#include "mainwindow/mixer/MixerController.h"

#include "document/MixerDocument.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/RoutingIds.h"
#include "mainwindow/StripLayout.h"
#include "mixer/ChannelLinkEdits.h"
#include "mixer/IoNames.h"
#include "platform/A11y.h"
#include "plugins/ui/PluginHostStates.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/SmoothViewport.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripListQueue.h"

#include <algorithm>

namespace
{
/** The default set of a new mixer, in order. */
constexpr std::pair<ChannelType, int> defaultChannels[] = {
    { ChannelTypes::Audio, 1 },
    { ChannelTypes::Audio, 2 },
    { ChannelTypes::Audio, 3 },
    { ChannelTypes::Audio, 4 },
    { ChannelTypes::Instrument, 1 },
    { ChannelTypes::Aux, 1 },
    { ChannelTypes::Group, 1 },
    { ChannelTypes::Master, 1 },
};

// Sum buses are output ids 7001 to 7384. Only buses up to 256 can get an Aux through
// createAuxForSumBus, and a new stack head does not take over an output to a bus above that.
constexpr int lastStackBus = 384;
constexpr int userBusLimit = 256;

/** The Sum bus an output id names, 0 for none. */
int outputBus (int id)
{
    // 7005 gives bus 5; 7000 and 7385 both give 0.
    return id > 7000 && id <= 7000 + lastStackBus ? id - 7000 : 0;
}

/** The channels of the strips listed, in their order. */
std::vector<const Channel*> channelsOf (const juce::Array<ChannelStrip*>& list)
{
    // The pointers are borrowed and hold only while the channels exist. Entries of the list must
    // not be null.
    std::vector<const Channel*> of;
    for (auto* s : list)
        of.push_back (&s->channel());
    return of;
}

// Compares addresses, so it asks for this very channel and not for one of equal content.
bool listHolds (const std::vector<const Channel*>& list, const Channel* c)
{
    return std::find (list.begin(), list.end(), c) != list.end();
}

/** The channel's main output followed by its seven further ones (0 = none), as the model holds them. */
std::array<int, 8> outputsOf (const Channel& c)
{
    // Slot 0 is the main output and slots 1 to 7 the further ones. Unused slots stay 0 and keep
    // their places, so a caller that wants a compact list has to drop the zeros.
    std::array<int, 8> ids {};
    ids[0] = c.settings().outputId;
    std::copy (c.settings().outputExtra.begin(), c.settings().outputExtra.end(), ids.begin() + 1);
    return ids;
}

/** The refusals of the stack command reach the screen reader and, near the mouse, everyone else. */
void refuse (juce::Component* owner, const juce::String& text)
{
    A11y::announce (text);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (tr ("Stack"))
                                             .withMessage (text)
                                             .withButton ("OK")
                                             .withAssociatedComponent (owner),
                                         nullptr);
}
} // namespace

// The input ids of the buses lie in two ranges: bus 1 gives 13, bus 4 gives 16 and bus 5 gives
// 5005. The bus is not checked here.
int sumBusInputId (int bus)
{
    return bus < 5 ? 12 + bus : 5000 + bus;
}

// Two ranges as well: Group 1 gives 2, Group 4 gives 5 and Group 5 gives 14. repairBeforeDeleting
// uses this to find the outputs that lead to a deleted Group.
int groupOutputId (int g)
{
    return g <= 4 ? g + 1 : g + 9;
}

MixerController::MixerController (Host& h, ZantuMixLookAndFeel& look, SceneHost& sceneBoxes, AudioEngine& e, SmoothViewport& viewport, MixerDocument& d, SceneDocument& s,
                                  juce::OwnedArray<ChannelStrip>& list)
    : strips (list), host (h), lookAndFeel (look), boxes (sceneBoxes), engine (e), stripViewport (viewport), document (d), sceneDocument (s)
{
    // Every channel plays on the window's engine and loads its plug-ins through the plug-in
    // host, with a strip or without.
    channels.playOn (e);
    channels.loadPluginsThrough (pluginHostLoading(), pluginHostStates());
    // Listening starts before any method here can add a channel, so the strip list and the model
    // begin in step.
    channels.addListener (follower);
}

MixerController::~MixerController()
{
    // The follower stops listening first, so nothing reaches it during the teardown. The strips
    // then drop the lookup they got in joinMixer, which refers to the follower.
    channels.removeListener (follower);
    // The strips outlive the controller: none keeps its way to the model.
    for (auto* strip : strips)
        strip->leaveMixer();
}

//==================================================================================================
// The strip list follows the channel list: a strip is made for a channel added, deleted with a
// channel removed (or handed to retiredStrips when the removal is a retirement) and moved with
// a channel moved.

void MixerController::StripsFollower::channelAdded (Channel&, int position)
{
    // The strip gets the model's shared holder of the channel and stands at the same index. Code
    // that uses a model position as a strip index relies on this.
    auto* strip = mixer.strips.insert (position, new ChannelStrip (mixer.channels.holder (position)));
    // Entered in the map before the strip joins the mixer, so stripFor already finds it from then
    // on.
    stripOfChannel[&strip->channel()] = strip;
    strip->joinMixer (mixer.channels, [this] (const Channel& channel)
                      { return mixer.stripFor (channel); });
}

void MixerController::StripsFollower::channelRemoved (Channel& channel, int position)
{
    // The strips stand in the channels' order, so the strip is at the channel's position.
    const auto found = stripOfChannel.find (&channel);
    // A channel without a strip has nothing to remove here.
    if (found == stripOfChannel.end())
        return;
    auto* strip = found->second;
    // Taken out of the map before the strip can be deleted, so stripFor never hands out a strip on
    // its way out.
    stripOfChannel.erase (found);
    jassert (mixer.strips[position] == strip);
    // The second argument decides whether the array deletes the strip. It is false only for the
    // strip retireStrip is working on, which then takes over its ownership.
    mixer.strips.remove (position, strip != retiring);
}

// Mirrors the same move in the strip list, so equal positions keep meaning the same channel.
void MixerController::StripsFollower::channelMoved (Channel& channel, int from, int to)
{
    jassert (&mixer.strips[from]->channel() == &channel);
    juce::ignoreUnused (channel);
    mixer.strips.move (from, to);
}

// A copy of the pointers: the list may change while a caller walks through it, but the strips
// still belong to the array.
std::vector<ChannelStrip*> MixerController::stripList() const
{
    return { strips.begin(), strips.end() };
}

// Null for a channel that has no strip, so callers have to test the result. Only the address
// serves as the key; the channel itself is not read.
ChannelStrip* MixerController::stripFor (const Channel& channel) const
{
    const auto found = follower.stripOfChannel.find (&channel);
    return found != follower.stripOfChannel.end() ? found->second : nullptr;
}

std::vector<ChannelStrip*> MixerController::selectionStrips() const
{
    std::vector<ChannelStrip*> list;
    for (auto* c : channels.selection().channels())
        if (auto* s = stripFor (*c))
            list.push_back (s);
    return list;
}

ChannelStrip* MixerController::anchorStrip() const
{
    auto* anchor = channels.selection().anchor();
    return anchor != nullptr ? stripFor (*anchor) : nullptr;
}

// The selection takes the shared channel holder and not the strip. Null clears the anchor.
void MixerController::setAnchor (const ChannelStrip* strip)
{
    if (strip != nullptr)
        channels.selection().setAnchor (strip->channelHolder);
    else
        channels.selection().clearAnchor();
}

// A strip not laid out yet has width 0 and counts with the standard width.
std::vector<int> MixerController::stripWidths() const
{
    std::vector<int> widths;
    for (auto* s : strips)
        widths.push_back (s->getWidth() > 0 ? s->getWidth() : stripWidth);
    return widths;
}

std::shared_ptr<Channel> MixerController::newChannel (int type, int index)
{
    return newDefaultChannel (type, index);
}

ChannelStrip* MixerController::appendChannel (int type, int index)
{
    // append returns the new channel's position, and the follower has already put the strip there,
    // so the index can be used at once. insertChannel and addDefaultChannels rely on the same
    // thing.
    auto* strip = strips[channels.append (newChannel (type, index))];
    host.showStrip (*strip);
    return strip;
}

void MixerController::addDefaultChannels (int defaultMasterOut)
{
    for (auto [type, number] : defaultChannels)
    {
        auto* strip = strips[channels.append (newChannel (type, number))];
        strip->setVisible (true);
        host.showStrip (*strip);
        // The Master takes its output now, as an added one does: left to the next rebuild of its
        // lists, the choice would arrive as a change after File > New had reset the history.
        if (type == ChannelTypes::Master)
            strip->setOutputId (defaultMasterOut);
    }
    host.layoutStrips (false);
}

//==================================================================================================
ChannelStrip* MixerController::insertChannel (std::shared_ptr<Channel> channel, int position)
{
    auto* strip = strips[channels.insert (std::move (channel), position)];
    strip->setVisible (true);
    host.showStrip (*strip);
    return strip;
}

// Only passes the wanted order to the model. The strips move as the follower is told of the moves,
// so the two lists cannot drift apart.
void MixerController::reorderChannels (const std::vector<ChannelStrip*>& order)
{
    std::vector<Channel*> channelOrder;
    for (auto* s : order)
        channelOrder.push_back (&s->channel());
    channels.reorder (channelOrder);
}

// Takes a strip out of the mixer while one of its own callbacks may still be running. The channel
// leaves the model at once, but the strip object stays alive in retiredStrips until a later
// message-loop turn.
void MixerController::retireStrip (ChannelStrip* strip)
{
    // Selection and anchor are cleared while the channel is still in the model and stripFor can
    // still find the strip.
    strip->setSelected (false);
    if (anchorStrip() == strip)
        setAnchor (nullptr);
    // Set only around this one removal. Left set, it would keep the wrong strip from being handled
    // as usual; missing, the follower would delete the strip here.
    follower.retiring = strip;
    channels.remove (strip->channel());
    follower.retiring = nullptr;
    strip->setVisible (false);
    retiredStrips.add (strip);
    // Empties the whole list, so several strips retired in one turn go together, and the later
    // callbacks find nothing left. If the mixer has gone by then, the callback does nothing.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<MixerController> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->retiredStrips.clear(); });
}

//==================================================================================================
void MixerController::relinkVcas()
{
    StripLayout::relinkVcas (stripList());
}

bool MixerController::isInStack (const ChannelStrip* strip, const ChannelStrip* head) const
{
    return strip != nullptr && head != nullptr && channels.stacks().isInStack (strip->channel(), head->channel());
}

int MixerController::stackDepth (const ChannelStrip* strip) const
{
    return strip != nullptr ? channels.stacks().stackDepth (strip->channel()) : 0;
}

// Undoes the stack under this head. The removed list tells the model which channels are being
// deleted at the same time. A null head is ignored.
void MixerController::dissolveStack (ChannelStrip* head, const juce::Array<ChannelStrip*>& removed)
{
    if (head == nullptr)
        return;
    // A member with a strip is routed through it, so that its shown output changes too; one
    // without a strip is set in the model directly.
    channels.stacks().dissolve (head->channel(), channelsOf (removed), [this] (Channel& member, int output)
                                {
                                    if (auto* s = stripFor (member))
                                        StripLayout::routeOutput (*s, output);
                                    else
                                        member.setOutput (output); });
}

// The strips of the VCA heads this channel follows, in the model's order. Null gives an empty
// list.
std::vector<ChannelStrip*> MixerController::collectLinkedStrips (const ChannelStrip* strip) const
{
    std::vector<ChannelStrip*> plain;
    if (strip != nullptr)
        for (auto* head : channels.followedVcas (strip->channel()))
            if (auto* s = stripFor (*head))
                plain.push_back (s);
    return plain;
}

std::vector<std::pair<int, juce::String>> MixerController::folderList() const
{
    return channels.stacks().folderList();
}

//==================================================================================================
void MixerController::removeVca (ChannelStrip* s)
{
    document.pushUndoIfChanged();
    // Read before leaveVca, which changes the links the test depends on.
    const bool wasHead = s->channel().links().vcaHead;
    ChannelLinkEdits::leaveVca (channels, s->channel());
    if (wasHead)
    {
        // A copy, because the announcement comes after the strip has been retired.
        const auto name = s->channel().identity().name;
        // The command may come from the head's own strip, so it is retired and not deleted on the
        // spot.
        retireStrip (s);
        relinkVcas();
        host.layoutStrips (true);
        A11y::announce (name + tr (" removed"));
        return;
    }
    relinkVcas();
    host.layoutStrips (true);
    A11y::announce (tr ("Removed from the VCA"));
}

void MixerController::removeFromFolder (ChannelStrip* s)
{
    document.pushUndoIfChanged();
    // The result only chooses the words announced: the channel may have left a folder or merely a
    // VCA.
    const bool leftFolder = ChannelLinkEdits::leaveFolder (channels, s->channel());
    relinkVcas();
    host.layoutStrips (true);
    A11y::announce (leftFolder ? tr ("Removed from the folder") : tr ("Removed from the VCA"));
}

void MixerController::toggleVcaFold (ChannelStrip* s)
{
    // When nothing was toggled there is nothing to lay out or announce.
    if (! ChannelLinkEdits::toggleFold (s->channel(), ChannelLinkEdits::Fold::vca))
        return;
    host.layoutStrips (true);
    A11y::announce (s->channel().identity().name + (s->channel().links().vcaCollapsed ? tr (", collapsed") : tr (", expanded")));
}

void MixerController::toggleInstrumentFold (ChannelStrip* s)
{
    ChannelLinkEdits::toggleFold (s->channel(), ChannelLinkEdits::Fold::instrumentOutputs);
    host.layoutStrips (true);
}

void MixerController::toggleStackFold (ChannelStrip* s)
{
    if (! ChannelLinkEdits::toggleFold (s->channel(), ChannelLinkEdits::Fold::stack))
        return;
    host.layoutStrips (true);
    A11y::announce (tr ("Stack ") + s->channel().identity().name + (s->channel().links().stackCollapsed ? tr (" collapsed") : tr (" expanded")));
}

//==================================================================================================
void MixerController::createAuxForSumBus (int bus)
{
    if (bus < 1 || bus > userBusLimit)
        return;
    const int input = sumBusInputId (bus);
    // Any channel that already takes this bus as its input is enough, whatever its type, so a bus
    // does not get a second Aux this way. The input compared is the engine's current one.
    for (auto& c : channels.all())
        if (c->engine().inputId.load() == input)
            return;
    // The new Aux gets the highest number plus one, so gaps are not filled: Aux 1 and Aux 4 lead
    // to Aux 5. It goes in front of the last Master, or at the end when there is none.
    int highest = 0, lastMaster = -1;
    for (int i = 0; i < channels.size(); ++i)
    {
        if (channels[i].identity().type == ChannelTypes::Aux)
            highest = juce::jmax (highest, channels[i].identity().index);
        if (channels[i].identity().type == ChannelTypes::Master)
            lastMaster = i;
    }
    auto* strip = insertChannel (newChannel (ChannelTypes::Aux, highest + 1), lastMaster >= 0 ? lastMaster : channels.size());
    // A name the user gave bus 5 is stored under "b:5" and wins over the default "Aux 5".
    const auto userName = IoNames::names()["b:" + juce::String (bus)];
    strip->setChannelName (userName.isNotEmpty() ? userName : tr ("Aux ") + juce::String (bus));
    listInputSources (*strip, input, -1);
    strip->repaint();
    host.layoutStrips (true);
}

void MixerController::createGroupForBus (int g)
{
    if (g < 1 || g > RoutingIds::numGroups)
        return;
    // Unlike a new Sum bus Aux, a Group goes in front of the first Master. The same pass looks for
    // an existing channel of this Group and then leaves without any change.
    int firstMaster = -1;
    for (int i = 0; i < channels.size(); ++i)
    {
        if (channels[i].identity().type == ChannelTypes::Group && channels[i].identity().index == g)
            return;
        if (firstMaster < 0 && channels[i].identity().type == ChannelTypes::Master)
            firstMaster = i;
    }
    auto* strip = insertChannel (newChannel (ChannelTypes::Group, g), firstMaster >= 0 ? firstMaster : channels.size());
    const auto userName = IoNames::names()["g:" + juce::String (g)];
    strip->setChannelName (userName.isNotEmpty() ? userName : tr ("Group ") + juce::String (g));
    host.layoutStrips (true);
    A11y::announce (tr ("Group ") + juce::String (g) + tr (" channel made"));
}

void MixerController::duplicateSelected()
{
    std::vector<ChannelStrip*> originals;
    // Walks the mixer and not the selection, so the originals come in display order. They are
    // gathered first because addChannel clears the selection.
    for (auto& c : channels.all())
        if (channels.selection().contains (*c))
            if (auto* s = stripFor (*c))
                originals.push_back (s);
    if (originals.empty())
        return;
    document.pushUndoIfChanged();
    std::vector<ChannelStrip*> copies;
    for (auto* original : originals)
    {
        auto* copy = stripFor (addChannel (original->channel().identity().type));
        juce::var state;
        {
            // The inner scope limits full plug-in capture to this one writeIdentity call.
            const ScopedPluginCaptureMode full (true);
            state = original->channel().writeIdentity();
        }
        // What a copy must not inherit is changed in the captured state before it is restored:
        // group, solo, the name and the two channel marks.
        if (auto* o = state.getDynamicObject())
        {
            o->setProperty ("group", 0);
            o->setProperty ("solo", false);
            o->setProperty ("name", original->channel().identity().name + " copy");
            o->removeProperty ("padsChannel");
            o->removeProperty ("mediaChannel");
        }
        // Read before restoreState overwrites it. For a Master this is the free output addChannel
        // chose, which is set again below so that the copy does not share the original's output.
        const int createdOutput = copy->channel().settings().outputId;
        copy->restoreState (state);
        // Comes after the restore, because it fills only the slots the restore left empty.
        copyInsertEffects (*original, *copy);
        if (copy->channel().identity().type == ChannelTypes::Master)
        {
            listInputSources (*copy, -1, createdOutput);
            copy->setChannelName (tr ("Master ") + juce::String (copy->channel().identity().index));
        }
        // Right after the original (the new strip may stand before or after it).
        const int from = channels.indexOf (&copy->channel()), after = channels.indexOf (&original->channel()) + 1;
        channels.move (from, from < after ? after - 1 : after);
        copies.push_back (copy);
    }
    host.layoutStrips (true);
    StripSelection::clearSelection (channels);
    for (auto* c : copies)
        c->setSelected (true);
    // The first copy becomes the anchor and the one scrolled to; the list is not empty, as there
    // was at least one original.
    setAnchor (copies.front());
    stripViewport.scrollSmoothlyTo (copies.front()->getBounds());
}

void MixerController::copyInsertEffects (const ChannelStrip& from, ChannelStrip& to)
{
    // Falls back to 48 kHz while the engine has no sample rate yet.
    const double rate = engine.sampleRate > 0.0 ? engine.sampleRate : 48000.0;
    for (size_t k = 0; k < (size_t) EngineChannel::numInserts; ++k)
    {
        const auto& source = from.channel().effects()[k];
        if (source == nullptr || to.channel().effects()[k] != nullptr)
            continue;
        std::unique_ptr<InsertEffect> effect;
        // Leaves the pointer null when no effect could be made for this type code; the slot then
        // stays empty.
        createInsertEffect (effect, source->typeCode());
        if (effect == nullptr)
            continue;
        // The smaller count bounds both loops, so neither effect is asked for an index it does not
        // have.
        for (int p = 0; p < juce::jmin (source->numParams(), effect->numParams()); ++p)
            effect->setParamClamped (p, source->getParam (p));
        for (int v = 0; v < juce::jmin (source->stateValueCount(), effect->stateValueCount()); ++v)
            effect->setStateValue (v, source->stateValue (v));
        // Prepared before it is handed over, so the channel receives an effect with its values set
        // and its sample rate known. Ownership passes to the channel.
        effect->prepare (rate, 4096);
        to.channel().fillEmptyInsert ((int) k, std::move (effect));
    }
}

//==================================================================================================
bool MixerController::sumBusInUse (int bus) const
{
    return channels.stacks().sumBusInUse (bus);
}

void MixerController::makeStack()
{
    const auto scroll = stripViewport.getViewPosition();
    // Members are read before addChannel changes the selection. All the refusals come before the
    // first change, so a refused command leaves the mixer as it was.
    const auto members = ChannelLinkEdits::stackMembers (channels);
    if (members.size() < 2)
    {
        refuse (&host.window(), tr ("Select at least two channels to sum"));
        return;
    }
    // The stack that all members already stand in, or null. The new stack is then nested in it.
    const auto* parent = ChannelLinkEdits::commonStack (channels, members);
    const int bus = channels.stacks().firstFreeStackBus();
    if (bus == 0)
    {
        refuse (&host.window(), tr ("No free Sum bus left"));
        return;
    }

    // Counted before the new head exists: with two stacks in the mixer the new one is called "Sum
    // 3".
    int ordinal = 1;
    for (auto& c : channels.all())
        if (c->links().stackHead)
            ++ordinal;

    // The members move with what their own stacks hold, in display order.
    const auto block = ChannelLinkEdits::stackBlock (channels, members);

    auto* head = stripFor (addChannel (ChannelTypes::Aux));
    listInputSources (*head, sumBusInputId (bus), -1);
    head->setChannelName (tr ("Sum ") + juce::String (ordinal));
    ChannelLinkEdits::makeStackHead (head->channel(), bus, parent);
    if (parent == nullptr)
    {
        // An outer stack takes over the first member's main output, but not an unset one, not the
        // no-output id and not a bus above 256. So 7012 is taken, while 7300 (bus 300) is not.
        const int out = members.front()->settings().outputId;
        const bool mayTake = out > 0 && out != RoutingIds::noOutput && (outputBus (out) == 0 || outputBus (out) <= userBusLimit);
        if (mayTake)
            head->setOutputId (out);
    }
    else
    {
        // A nested head feeds the bus of the stack around it, so its sum stays inside that stack.
        head->setOutputId (7000 + parent->links().stackOf);
    }
    // Has to come before the loop below, which replaces the outputs to be remembered.
    ChannelLinkEdits::rememberOutputs (members);
    // The strip's output list may lack the stack's bus: the strip adds it as it shows it.
    for (auto* m : members)
        if (auto* strip = stripFor (*m))
        {
            // The further outputs are cleared as well; a member that kept one would also be heard
            // past the stack.
            strip->setExtraOutputs ({});
            strip->setOutputId (7000 + bus);
        }
    ChannelLinkEdits::joinStack (members, bus);
    StripListQueue::updateVisibleInsertSlots (head);
    StripListQueue::updateVisibleSendSlots (head);

    // The lowest position in the block, which need not belong to a selected channel, since the
    // block also holds what the members' own stacks contain.
    int first = channels.size();
    for (auto* c : block)
        first = juce::jmin (first, channels.indexOf (c));
    // With the block at 2 and 5 and the head at 8, the head goes to 2 and the block, now at 3 and
    // 6, to 3 and 4.
    channels.move (channels.indexOf (&head->channel()), first);
    for (size_t i = 0; i < block.size(); ++i)
        channels.move (channels.indexOf (block[i]), first + 1 + (int) i);

    StripSelection::clearSelection (channels);
    head->setSelected (true);
    host.layoutStrips (true);
    stripViewport.setViewPosition (scroll);
    auto text = tr ("Stack ") + head->channel().identity().name + tr (" made with ") + juce::String ((int) members.size()) + tr (" channels");
    if (parent != nullptr)
        text += tr (", inside stack ") + parent->identity().name;
    A11y::announce (text);
}

// Removes the head and keeps its members. The empty list tells dissolveStack that no member is
// being deleted along with it.
void MixerController::removeStack (ChannelStrip* head)
{
    if (! head->channel().links().stackHead)
        return;
    document.pushUndoIfChanged();
    const auto name = head->channel().identity().name;
    dissolveStack (head, {});
    // Only after the stack is dissolved, which needs the head still in the model. The name was
    // copied above because it is announced later.
    retireStrip (head);
    host.layoutStrips (true);
    A11y::announce (tr ("Stack ") + name + tr (" removed"));
}

//==================================================================================================
void MixerController::repairBeforeDeleting (const juce::Array<ChannelStrip*>& list)
{
    // Makes the remaining channels independent of those about to go, in three passes: stacks, VCA
    // folders, Groups. It runs while the doomed channels are still in the model, because each pass
    // reads their links or numbers.
    const auto going = channelsOf (list);
    // Stack heads, deepest first (a stable order among equal depths).
    const auto stacks = channels.stacks();
    std::vector<ChannelStrip*> heads;
    for (auto* s : list)
        if (s->channel().links().stackHead)
            heads.push_back (s);
    // Deepest first, so a nested stack is dissolved while the one around it still stands.
    std::stable_sort (heads.begin(), heads.end(), [&stacks] (ChannelStrip* a, ChannelStrip* b)
                      { return stacks.stackDepth (a->channel()) > stacks.stackDepth (b->channel()); });
    for (auto* h : heads)
        dissolveStack (h, list);

    // Members of a deleted VCA folder move up to the VCA that folder followed.
    for (auto& c : channels.all())
    {
        if (listHolds (going, c.get()) || c->links().vcaOf <= 0)
            continue;
        // Climbs as long as the folder followed is itself being deleted. If a channel follows 3,
        // folder 3 follows 2 and folder 2 follows nothing, deleting both gives 2, then 0. Eight
        // steps at most, so a ring of links cannot hang the loop.
        for (int step = 0; step < 8 && c->links().vcaOf > 0; ++step)
        {
            const Channel* folder = nullptr;
            // Only heads that are folders count. A plain VCA head among the deleted channels ends
            // the climb.
            for (auto* d : going)
                if (d->links().vcaHead && d->links().vcaFolder && d->links().vcaNum == c->links().vcaOf)
                    folder = d;
            if (folder == nullptr)
                break;
            c->setLink (&ChannelModel::Links::vcaOf, folder->links().vcaOf);
        }
    }

    // Outputs to a deleted Group go; the rest move up, Master 1 when none is left.
    for (auto* g : going)
    {
        if (g->identity().type != ChannelTypes::Group)
            continue;
        const int groupId = groupOutputId (g->identity().index);
        for (auto& c : channels.all())
        {
            if (listHolds (going, c.get()))
                continue;
            // Read afresh for every deleted Group, so a channel that fed two of them is looked at
            // once for each.
            const auto ids = outputsOf (*c);
            if (std::find (ids.begin(), ids.end(), groupId) == ids.end())
                continue;
            // Drops the Group and the empty slots and closes up the rest. When Group 2 (id 3)
            // goes, outputs 3, 10, 14 become 10 as the main output and 14 as the first further
            // one.
            std::vector<int> rest;
            for (auto id : ids)
                if (id > 0 && id != groupId)
                    rest.push_back (id);
            // Starts as zeros, so slots without an output read as none and old entries do not
            // linger.
            std::array<int, 7> extra {};
            for (size_t k = 1; k < rest.size() && k <= extra.size(); ++k)
                extra[k - 1] = rest[k];
            // The routing lists are the strip's: it shows the output it takes.
            auto* s = stripFor (*c);
            if (s == nullptr)
                continue;
            listInputSources (*s, -1, rest.empty() ? RoutingIds::masterOneOutput : rest.front());
            s->setExtraOutputs (extra);
            s->repaint();
        }
    }
}
