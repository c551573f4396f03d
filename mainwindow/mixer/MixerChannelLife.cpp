// Adding and removing channels: the one road each channel comes by
// (addChannel) and goes by (the Delete question, the repairs, and the removal
// that hands effect tails to the engine), new folders and VCAs, and the
// Aux channels of instrument outputs with their menu.
//
// The removal keeps its strips by SafePointer across the message box and its
// timer steps and acts only on strips still shown for a channel of the mixer:
// a scene recall, an undo, the web remote or a second Delete may remove them
// meanwhile. The questions asked of the channels together (where a new one
// goes, which Aux channels an instrument's outputs have, the VCA heads) are
// the mixer model's; a strip is found for a channel only where a view acts.

#include "document/MixerDocument.h"
#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "mainwindow/StripLayout.h"
#include "mainwindow/mixer/MixerController.h"
#include "mixer/ChannelLinkEdits.h"
#include "mixer/ChannelPlacement.h"
#include "mixer/InstrumentOutputs.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/SmoothViewport.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripListQueue.h"

#include <array>
#include <memory>
#include <set>

namespace
{
// Times in milliseconds. The first step waits 30 ms after the strips are marked, which gives the
// input fade time to run; each later step waits only 1 ms, just long enough to hand the message
// loop a turn between slices.
constexpr int firstStepDelayMs = 30, nextStepDelayMs = 1;
// The budget of one step is tested before each strip and not during one, so a step can overrun it
// by the length of a single removal.
constexpr double sliceMs = 10.0;
constexpr int menuItemHeight = 30;

using SafeStrip = juce::Component::SafePointer<ChannelStrip>;

// The state of one fadeOutThenRemove call, shared by its chain of timer steps. The callbacks hold
// it by shared_ptr, so it lives until the last step has run. Entry k of strips and entry k of
// counts belong together and are pushed as a pair.
struct RemovalJob
{
    std::vector<SafeStrip> strips;
    /** Each strip's removal count when this job took it: a strip taken back or handed to a later
        removal has moved on and is left alone. */
    std::vector<int> counts;
    // Index of the first entry not yet looked at. It moves on for skipped strips too, so no entry
    // is tried twice.
    size_t next = 0;
    // Runs once, after the last entry, even when every strip was skipped. It does not run when the
    // mixer has gone before the job is done.
    std::function<void()> then;
};

// Removes strips until the time slice is used up, then schedules itself for the rest, so deleting
// many channels does not hold the message thread in one long call. The mixer comes as a weak
// reference because it may be destroyed between two steps.
void runRemovalStep (juce::WeakReference<MixerController> mixer, std::shared_ptr<RemovalJob> job)
{
    auto* self = mixer.get();
    if (self == nullptr)
        return; // the strips left go with the mixer
    const double start = MixerController::removalClock();
    int removed = 0;
    while (job->next < job->strips.size() && MixerController::removalClock() - start < sliceMs)
    {
        const auto at = job->next++;
        auto* s = job->strips[at].getComponent();
        // Four ways a strip may have left this job since it was marked: it was deleted, it is no
        // longer the strip listed for its channel, its removal was taken back, or it was marked
        // again later. The last one needs the count: a job that took the strip at count 5 skips it
        // once a take-back and a new deletion have brought it to 7, although the removing flag is
        // set again.
        if (s == nullptr || self->stripFor (s->channel()) != s || ! s->channel().engine().removing.load() || s->removalCount.load() != job->counts[at])
            continue;
        // The anchor is let go while the strip still exists. After the removal below, s must not
        // be used, since the strip is deleted along with its channel.
        if (self->anchorStrip() == s)
            self->setAnchor (nullptr);
        // Its active ringing effects go on as the channel's tail in the engine's next block.
        self->channels.removeRingingOut (s->channel());
        ++removed;
    }
    // Told after every step how many strips it removed, which may be 0 when all of its entries
    // were skipped.
    if (MixerController::removalStepHook != nullptr)
        MixerController::removalStepHook (removed);
    if (job->next < job->strips.size())
    {
        // The callback captures the job itself and not a copy, so the next step goes on from the
        // same index.
        juce::Timer::callAfterDelay (nextStepDelayMs, [mixer, job]
                                     { runRemovalStep (mixer, job); });
        return;
    }
    // The function is taken out of the job before it is called, so it cannot run a second time and
    // whatever it captured is released right after the call.
    if (auto then = std::exchange (job->then, {}))
        then();
}
} // namespace

std::function<void (int)> MixerController::removalStepHook;
// A replaceable clock in milliseconds. runRemovalStep only uses differences between two readings,
// so a replacement may start at any value but has to move forward, or the slice never ends early.
std::function<double()> MixerController::removalClock = []
{ return juce::Time::getMillisecondCounterHiRes(); };

// Returns a reference to the stored function, so a caller can replace the query as well as call
// it. The static is built on the first call and therefore does not depend on the order in which
// other statics are initialised.
std::function<int (const InsertEffect&)>& MixerController::extraOutputPairsQuery()
{
    // The engine carries each extra output the effect reports to the Aux channel that takes it.
    static std::function<int (const InsertEffect&)> query = [] (const InsertEffect& effect)
    { return effect.extraOutputPairs(); };
    return query;
}

//==================================================================================================
Channel& MixerController::addChannel (ChannelType type)
{
    // The Media channel comes with the Media window, not where the user asked for a channel: a
    // channel selected by a click on one of its strip's keys must not decide where it stands.
    const ChannelPlacement place (channels);
    // Collected before the new channel is inserted; otherwise a new Master would find itself in
    // the list and count its own output as taken.
    std::vector<Channel*> otherMasters;
    for (const auto& c : channels.all())
        if (c->identity().type == ChannelTypes::Master)
            otherMasters.push_back (c.get());
    // Number and place are both worked out from the mixer as it stood before the insertion. The
    // follower has made the strip by the time insertChannel returns.
    auto* strip = insertChannel (newChannel (type, place.nextNumber (type)), addingMediaChannel ? place.placementAtEnd() : place.placementFor (type));

    if (type == ChannelTypes::Master)
    {
        // A new Master takes an output no other Master uses (as their strips route them).
        StripLayout::List others;
        for (auto* c : otherMasters)
            if (auto* s = stripFor (*c))
                others.push_back (s);
        // Without a known device output count, eight outputs are assumed for the search.
        const int outputs = deviceOutputCount > 0 ? deviceOutputCount : 8;
        // The first Master of a mixer gets output id 10 outright; a search is needed only when
        // other Masters may already use an output.
        const int output = others.empty() ? 10 : StripLayout::freeMasterOutput (others, outputs);
        // Only a further Master gets its number in its name here; a sole Master keeps the name it
        // was made with.
        if (! others.empty())
            strip->setChannelName (tr ("Master ") + juce::String (strip->channel().identity().index));
        // While settings are being applied in bulk, the list rebuild is queued instead of being
        // checked at once for this strip.
        const bool batch = ChannelStrip::bulkApplyDepth > 0;
        strip->refreshRoutingChoices (-1, output, batch);
        // Refreshing the choices may leave another output shown, so the wanted one is set
        // explicitly when the strip does not show it.
        if (strip->shownOutputChoice() != output)
            strip->setOutputId (output);
        // The model takes the output the strip ended up with, which keeps the two in agreement
        // whichever way it was chosen.
        strip->channel().setOutput (strip->outputIds()[0]);
        strip->repaint();
        if (batch)
            StripListQueue::queueListRebuild (strip, false);
        else
            StripListQueue::refreshSourceListsIfChanged (strip);
    }

    // The new channel becomes the only selected one. Callers that work on the selection must
    // therefore read it before they call addChannel.
    StripSelection::clearSelection (channels);
    strip->setSelected (true);
    host.layoutStrips (true);
    // Must follow the layout, because the strip's x position is not settled before it. The
    // vertical position stays as the user left it.
    stripViewport.setViewPosition (strip->getX(), stripViewport.getViewPositionY());
    return strip->channel();
}

//==================================================================================================
juce::Array<ChannelStrip*> MixerController::deletionCandidates() const
{
    // The strips that Delete would take: the selected ones first, then the Aux channels fed by
    // each selected instrument. A channel without a strip is left out.
    juce::Array<ChannelStrip*> list;
    const auto selection = channels.selection().channels();
    for (auto* c : selection)
        if (auto* s = stripFor (*c))
            list.addIfNotAlreadyThere (s);
    const InstrumentOutputs outputs (channels);
    // An instrument takes its output Aux channels with it. If Instrument 1 and one of its Aux
    // channels are both selected, that Aux is still listed once, so the number in the question is
    // right.
    for (auto* c : selection)
        if (c->identity().type == ChannelTypes::Instrument && stripFor (*c) != nullptr)
            for (auto* aux : outputs.auxesOf (c->identity().index))
                if (auto* s = stripFor (*aux))
                    list.addIfNotAlreadyThere (s);
    return list;
}

juce::String MixerController::deleteQuestion (const juce::Array<ChannelStrip*>& list)
{
    if (list.size() == 1)
        return tr ("Delete channel \"") + list.getFirst()->channel().identity().name + "\"?";
    return tr ("Delete ") + juce::String (list.size()) + tr (" channels?");
}

// Only asks. The box is asynchronous, so this returns at once and the deletion happens in
// confirmDeleteChannels, after the answer.
void MixerController::deleteSelectedChannel()
{
    const auto list = deletionCandidates();
    if (list.isEmpty())
        return;
    // One such Master in the list refuses the whole command; the other selected channels are not
    // deleted either.
    for (auto* s : list)
        if (s->channel().identity().type == ChannelTypes::Master && s->channel().identity().index == 1)
        {
            DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                                     .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                     .withTitle (tr ("Cannot Delete"))
                                                     .withMessage (tr ("The first Master channel cannot be deleted."))
                                                     .withButton (tr ("OK"))
                                                     .withAssociatedComponent (&host.window()),
                                                 nullptr);
            return;
        }
    // Raw pointers could dangle by the time the user answers, so the callback keeps SafePointers,
    // which turn null when a strip is deleted.
    std::vector<SafeStrip> kept (list.begin(), list.end());
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                             .withTitle (tr ("Delete Channel"))
                                             .withMessage (deleteQuestion (list))
                                             .withButton (tr ("Delete"))
                                             .withButton (tr ("Cancel"))
                                             .withAssociatedComponent (&host.window()),
                                         [safe = juce::WeakReference<MixerController> (this), kept] (int result)
                                         {
                                             if (safe != nullptr && result == 1)
                                                 safe->confirmDeleteChannels (kept);
                                         });
}

// Checks the list afresh, since the mixer may have changed while the question was open. Strips
// that are gone, no longer listed or already being removed drop out; if none remains, no undo step
// is recorded.
void MixerController::confirmDeleteChannels (const std::vector<juce::Component::SafePointer<ChannelStrip>>& list)
{
    juce::Array<ChannelStrip*> present;
    for (auto& s : list)
        if (auto* strip = s.getComponent(); strip != nullptr && stripFor (strip->channel()) == strip && ! strip->channel().engine().removing.load())
            present.add (strip);
    if (present.isEmpty())
        return;
    // The order matters: the undo step has to hold the routing and links from before the repairs,
    // and the repairs have to read the links of the doomed channels while these are still in the
    // model.
    document.pushUndoIfChanged();
    repairBeforeDeleting (present);
    fadeOutThenRemove (present, [safe = juce::WeakReference<MixerController> (this)]
                       {
                           if (safe != nullptr)
                               safe->host.layoutStrips (true); });
    // Closes the gap at once, as the strips are already hidden although still in the list. The
    // callback above lays out again when they have really gone.
    host.layoutStrips (true);
}

// Marks and hides the strips now and removes them in timed steps later. With an empty list the
// function given runs before this returns; otherwise it runs from a timer, so callers must not
// count on either.
void MixerController::fadeOutThenRemove (const juce::Array<ChannelStrip*>& list, std::function<void()> then)
{
    if (list.isEmpty())
    {
        if (then)
            then();
        return;
    }
    auto job = std::make_shared<RemovalJob>();
    job->then = std::move (then);
    for (auto* s : list)
    {
        // The channel's input fades out and its effects ring on through its own fader and
        // route; when the strip goes, its ringing effects carry on as the channel's tail.
        s->channel().setRemoving (true);
        // The raised count is what this job remembers. Any later marking or take-back raises it
        // again and so cancels this job's claim on the strip.
        job->counts.push_back (++s->removalCount);
        s->setSelected (false);
        s->setVisible (false);
        job->strips.emplace_back (s);
    }
    juce::Timer::callAfterDelay (firstStepDelayMs, [mixer = juce::WeakReference<MixerController> (this), job]
                                 { runRemovalStep (mixer, job); });
}

// Brings a strip back before its removal step reaches it. The raised count makes the waiting job
// skip it, and clearing the flag ends the removal state. A strip that was not being removed is
// only shown.
void MixerController::takeBackStrip (ChannelStrip& strip)
{
    if (strip.channel().isRemoving())
    {
        ++strip.removalCount;
        strip.channel().setRemoving (false);
    }
    strip.setVisible (true);
}

//==================================================================================================
void MixerController::putSelectedInFolderOrVca (bool folder)
{
    // The plan is drawn from the selection first, because addChannel below clears it and selects
    // the new head instead.
    const auto plan = ChannelLinkEdits::planVca (channels, folder);
    if (plan.members.empty())
    {
        A11y::announce (folder ? tr ("Select at least one channel for the folder") : tr ("Select at least one channel for the VCA"));
        return;
    }
    if (plan.followsDifferentVcas)
    {
        DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                                 .withIconType (juce::MessageBoxIconType::InfoIcon)
                                                 .withTitle (tr ("Put in Folder"))
                                                 .withMessage (tr ("These channels follow different VCAs. Put the VCA heads in the folder, or make one folder for each VCA."))
                                                 .withButton ("OK")
                                                 .withAssociatedComponent (&host.window()),
                                             nullptr);
        return;
    }

    document.pushUndoIfChanged();
    // addChannel scrolls to the new strip; the position saved here is put back at the end, so the
    // user's view does not jump.
    const auto scroll = stripViewport.getViewPosition();
    auto* head = stripFor (addChannel (ChannelTypes::Aux));
    if (head == nullptr)
        return;
    ChannelLinkEdits::makeVcaHead (head->channel(), plan, folder);
    head->setChannelName ((folder ? tr ("Folder ") : tr ("VCA ")) + juce::String (plan.ordinal));
    relinkVcas();

    // The head stands before the first channel that moves; the others follow it in order.
    const auto* headChannel = &head->channel();
    const auto moving = ChannelLinkEdits::vcaBlock (channels, *headChannel, plan.members);
    if (! moving.empty())
    {
        // With the head at 7 and the members at 2 and 5, the head moves to 2, which pushes the
        // members to 3 and 6; they then go to 3 and 4. Positions are looked up again before every
        // move because each move shifts the others.
        const int at = juce::jmin (channels.indexOf (moving.front()), channels.size() - 1);
        channels.move (channels.indexOf (headChannel), at);
        for (size_t k = 0; k < moving.size(); ++k)
            channels.move (channels.indexOf (moving[k]), at + 1 + (int) k);
    }
    // Relinked once more because relinkVcas works on the strip list, whose order has just changed.
    relinkVcas();
    StripSelection::clearSelection (channels);
    head->setSelected (true);
    host.layoutStrips (true);
    stripViewport.setViewPosition (scroll);
    host.window().repaint();
    A11y::announce (head->channel().identity().name + tr (" made with ") + juce::String ((int) plan.members.size()) + tr (" channels"));
}

//==================================================================================================
bool MixerController::hasAuxForVstiOutput (int instrumentIndex, int output) const
{
    return InstrumentOutputs (channels).taken (instrumentIndex, output);
}

// Returns the Aux that already carries exactly this output in this width, or makes one. Null means
// the output is out of range, is taken in another form, or the strips did not survive the
// insertion.
ChannelStrip* MixerController::createAuxForVstiOutputs (ChannelStrip* instrument, int output, bool stereo)
{
    if (instrument == nullptr || output < StripLayout::firstExtraOutput || output > StripLayout::lastExtraOutput)
        return nullptr;
    const int index = instrument->channel().identity().index;
    if (auto* exact = InstrumentOutputs (channels).auxFor (index, output, stereo))
        return stripFor (*exact);
    // A stereo Aux uses two outputs, so output 3 needs both 3 and 4 to be free and the second one
    // to be within the range.
    if (hasAuxForVstiOutput (index, output) || (stereo && (output + 1 > StripLayout::lastExtraOutput || hasAuxForVstiOutput (index, output + 1))))
        return nullptr;
    // The instrument is checked again after addChannel, which changes the list and the layout.
    const juce::Component::SafePointer<ChannelStrip> safeInstrument (instrument);
    auto* aux = stripFor (addChannel (ChannelTypes::Aux));
    if (aux == nullptr || safeInstrument == nullptr)
        return nullptr;
    const int id = StripLayout::instrumentOutputId (index, output, stereo);
    aux->refreshRoutingChoices (id, 1, ChannelStrip::bulkApplyDepth > 0);
    aux->channel().setInput (id);
    aux->channel().setOutput (aux->outputIds()[0]);
    StripListQueue::refreshSourceListsIfChanged (aux);
    aux->setChannelName (StripLayout::vstiOutputName (instrument->channel().identity().name, output, stereo));

    // After the instrument and the run of its Aux channels right after it.
    const auto& made = aux->channel();
    // The search stops at the new Aux itself. With the instrument at 4 and its Aux channels at 5
    // and 6, the place found is 7.
    int at = channels.indexOf (&instrument->channel()) + 1;
    while (at < channels.size() && &channels[at] != &made && channels[at].identity().type == ChannelTypes::Aux
           && InstrumentOutputs::instrumentOfInput (channels[at].settings().inputId) == index)
        ++at;
    const int from = channels.indexOf (&made);
    // When the new Aux stands before the target, taking it out shifts the target down by one: from
    // 2 with at = 7 it goes to 6, from 10 it goes to 7.
    channels.move (from, from < at ? at - 1 : at);
    host.layoutStrips (true);
    return aux;
}

// The item ids carry the choice to handleVstiOutsMenu: 1 and 2 create all, 1000 and 2000 plus an
// output create one stereo or mono Aux, 3000 and 4000 plus an output select one, 9000 deletes.
// Both methods must change together.
juce::PopupMenu MixerController::buildVstiOutsMenu (const ChannelStrip& instrument, int pairs) const
{
    const InstrumentOutputs outputs (channels);
    // Outputs 1/2 are the instrument's own, so three extra pairs reach output 8. The cap keeps the
    // items within the ids that can be routed.
    const int index = instrument.channel().identity().index, last = juce::jmin (2 * pairs + 2, StripLayout::lastExtraOutput);
    auto taken = [&] (int o)
    { return outputs.taken (index, o); };
    bool anyPair = false, anyMono = false;
    juce::PopupMenu stereo, mono, select;
    for (int p = 3; p + 1 <= last; p += 2)
    {
        // One taken half is enough to disable the pair, while the other half can still be offered
        // as mono.
        const bool free = ! taken (p) && ! taken (p + 1);
        anyPair = anyPair || free;
        stereo.addItem (1000 + p, tr ("Out ") + juce::String (p) + "/" + juce::String (p + 1), free);
    }
    for (int o = 3; o <= last; ++o)
    {
        anyMono = anyMono || ! taken (o);
        mono.addItem (2000 + o, tr ("Out ") + juce::String (o) + tr (" (mono)"), ! taken (o));
    }
    for (int p = 3; p + 1 <= last; p += 2)
        if (auto* aux = outputs.auxFor (index, p, true))
            select.addItem (3000 + p, tr ("Out ") + juce::String (p) + "/" + juce::String (p + 1) + tr ("  -  Aux \"") + aux->identity().name + "\"");
    for (int o = 3; o <= last; ++o)
        if (auto* aux = outputs.auxFor (index, o, false))
            select.addItem (4000 + o, tr ("Out ") + juce::String (o) + tr (" (mono)  -  Aux \"") + aux->identity().name + "\"");

    juce::PopupMenu menu;
    menu.addSectionHeader (instrument.channel().identity().name + tr (" - Out 1/2 ") + juce::String (2 * pairs + 1) + "/" + juce::String (2 * pairs + 2));
    menu.addItem (1, tr ("Create all outputs as stereo Aux (3/4 - ") + juce::String (2 * pairs + 1) + "/" + juce::String (2 * pairs + 2) + ")", anyPair);
    menu.addItem (2, tr ("Create all outputs as mono Aux (3 - ") + juce::String (2 * pairs + 2) + ")", anyMono);
    menu.addSubMenu (tr ("Create stereo Aux for output"), stereo, anyPair);
    menu.addSubMenu (tr ("Create mono Aux for output"), mono, anyMono);
    if (select.getNumItems() > 0)
    {
        menu.addSeparator();
        menu.addSubMenu (tr ("Select an Aux made from this instrument"), select);
        menu.addSeparator();
        menu.addItem (9000, tr ("Delete the Aux made from this instrument"));
    }
    return menu;
}

void MixerController::showVstiOutsMenu (ChannelStrip* strip)
{
    if (strip == nullptr || strip->channel().effects()[0] == nullptr)
        return;
    // A negative answer from the query counts as no extra outputs, and then no menu opens.
    const int pairs = juce::jmax (0, extraOutputPairsQuery() (*strip->channel().effects()[0]));
    if (pairs == 0)
        return;
    lookAndFeel.beginBigMenu();
    const auto at = StripView::elementMenuPoint();
    buildVstiOutsMenu (*strip, pairs)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (menuItemHeight),
                        [safe = juce::WeakReference<MixerController> (this), instrument = SafeStrip (strip), pairs] (int result)
                        {
                            // Result 0 means the menu was dismissed. The pair count travels with
                            // the callback, so the choice is read against the same range the menu
                            // was built from.
                            if (safe != nullptr && instrument != nullptr && result != 0)
                                safe->handleVstiOutsMenu (*instrument, pairs, result);
                        });
}

void MixerController::handleVstiOutsMenu (ChannelStrip& instrument, int pairs, int result)
{
    const SafeStrip safeInstrument (&instrument);
    const int index = instrument.channel().identity().index, last = juce::jmin (2 * pairs + 2, StripLayout::lastExtraOutput);
    // Every Aux made becomes the sole selection, so the instrument is selected again when the
    // creating is done.
    auto selectInstrument = [&]
    {
        StripSelection::clearSelection (channels);
        if (safeInstrument != nullptr)
            safeInstrument->setSelected (true);
    };
    auto showOnly = [this] (ChannelStrip* aux)
    {
        if (aux == nullptr)
            return;
        StripSelection::clearSelection (channels);
        aux->setSelected (true);
        stripViewport.setViewPosition (aux->getX(), stripViewport.getViewPositionY());
    };
    if (result == 1 || result == 2)
    {
        // With last = 8, stereo visits 3, 5 and 7 and mono visits 3 to 8. The instrument is tested
        // on every turn, since each new Aux changes the mixer.
        for (int o = 3; (result == 1 ? o + 1 : o) <= last && safeInstrument != nullptr; o += result == 1 ? 2 : 1)
        {
            // Outputs already taken are passed over, so the command fills in what is missing; a
            // failed creation ends the loop.
            const bool free = ! hasAuxForVstiOutput (index, o) && (result == 2 || ! hasAuxForVstiOutput (index, o + 1));
            if (free && createAuxForVstiOutputs (safeInstrument, o, result == 1) == nullptr)
                break;
        }
        selectInstrument();
    }
    else if (result > 1000 && result < 3000)
    {
        // 1005 makes a stereo Aux for 5/6, and 2005 a mono one for 5.
        createAuxForVstiOutputs (&instrument, result % 1000, result < 2000);
        selectInstrument();
    }
    else if (result > 3000 && result < 5000)
    {
        auto* aux = InstrumentOutputs (channels).auxFor (index, result % 1000, result < 4000);
        showOnly (aux != nullptr ? stripFor (*aux) : nullptr);
    }
    else if (result == 9000)
    {
        // The Aux channels replace the selection and then go through the ordinary Delete with its
        // question. The instrument is not selected, so it stays.
        StripSelection::clearSelection (channels);
        for (auto* aux : InstrumentOutputs (channels).auxesOf (index))
            if (const int output = InstrumentOutputs::outputOfInput (aux->settings().inputId); output >= 3 && output <= last)
                if (auto* s = stripFor (*aux))
                    s->setSelected (true);
        deleteSelectedChannel();
    }
}

//==================================================================================================
void MixerController::resetPeaksAndXruns()
{
    for (const auto& c : channels.all())
        if (auto* s = stripFor (*c))
            s->resetPeakHold();
    engine.resetPeaksAndXruns();
}
