#pragma once

// mainwindow/mixer: the mixer's channels in their order and the life of each
// channel. MixerController owns the mixer model (the channels in order, below
// the views) and keeps the list of channel strips following it: a strip is
// made for each channel the model adds, deleted with the channel it removes
// and moved with it (the list itself is its owner's, declared ahead of every
// member handed it, so that it exists before the controller is built). It is
// the one road a channel comes by and goes by:
// the default mixer, a channel added by type, the Aux channels of Sum buses and
// instrument outputs, Group channels, duplicates, stacks, folders and VCAs,
// channels imported from another scene, the new-track flow, the removal that
// hands effect tails to the engine, the repairs made before channels are
// deleted and the carrying of hardware ports to another setup. The strip
// area's view (placement, drag, zoom) stays with the main window, which it
// reaches only through its Host and the few references it is handed. Message
// thread; delayed steps hold the controller by weak reference and its strips
// by SafePointer.

#include "document/ChannelImport.h"
#include "document/ui/NewTrackRequest.h"
#include "mainwindow/strips/StripsController.h"
#include "mixer/MixerModel.h"
#include "ui/strip/ChannelStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class AudioEngine;
class SceneHost;
class ZantuMixLookAndFeel;
class InsertEffect;
class MixerDocument;
class SceneDocument;
class SmoothViewport;
struct HardwareSetup;

class MixerController : public StripsController::Channels
{
public:
    /** What the channels reach of the main window's strip area; the window implements it, tests
        stand in for it. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The main window: dialogs and menus of the channel commands belong to it. */
        virtual juce::Component& window() = 0;
        /** Shows a strip new to the list in the strip area and gives it the window's callbacks. */
        virtual void showStrip (ChannelStrip& strip) = 0;
        /** Lays the strip area out again (the main window's layoutStrips). */
        virtual void layoutStrips (bool full) = 0;
    };

    /** The references outlive the controller; strips is the list it fills and empties. The look
        and feel gives the channel menus their big items; the scene list's boxes tell an import
        with nothing to import. */
    MixerController (Host& host, ZantuMixLookAndFeel& lookAndFeel, SceneHost& boxes, AudioEngine& engine, SmoothViewport& stripViewport, MixerDocument& document, SceneDocument& scenes,
                     juce::OwnedArray<ChannelStrip>& strips);
    ~MixerController();

    //==============================================================================================
    // The list.

    /** The channels' strips in display order, one for each channel of the model, made, deleted
        and moved as the model tells: change the channels, never the strips. */
    juce::OwnedArray<ChannelStrip>& strips;
    /** The mixer's channels in display order, their owner (with the strips made for them). */
    MixerModel channels;
    /** Strips taken out of the list, deleted on the next message-loop turn. */
    juce::OwnedArray<ChannelStrip> retiredStrips;
    /** The strips in order, as the layout functions take them. */
    std::vector<ChannelStrip*> stripList() const;
    /** The widths of the strips in order. */
    std::vector<int> stripWidths() const;
    /** The strip shown for a channel of the model; null for none. */
    ChannelStrip* stripFor (const Channel& channel) const override;
    /** The strips of the selected channels (channels.selection()), in the order they were
        selected. */
    std::vector<ChannelStrip*> selectionStrips() const;
    /** The strip of the selection's anchor; null when there is none. */
    ChannelStrip* anchorStrip() const;
    /** Makes the strip's channel the anchor; null: no anchor. */
    void setAnchor (const ChannelStrip* strip);

    /** Appends Audio 1-4, Instrument 1, Aux 1, Group 1, Master 1; the Master takes
        defaultMasterOut. */
    void addDefaultChannels (int defaultMasterOut);
    /** A new channel of the type and number, named, coloured and iconed as its type is by
        default: the channel every strip of the list is made for. */
    static std::shared_ptr<Channel> newChannel (int type, int index);
    /** Makes a channel and its strip at the end of the list, shown in the container and wired. */
    ChannelStrip* appendChannel (int type, int index);
    /** Puts the channels in the order of the strips given (every strip of the list, once). */
    void reorderChannels (const std::vector<ChannelStrip*>& order) override;
    /** Puts a new channel into the list at the position; its strip is shown in the container
        and wired. */
    ChannelStrip* insertChannel (std::shared_ptr<Channel> channel, int position);
    /** Takes a strip out of the list and hides it; it is deleted on a later message-loop turn, so
        a strip's own callback may retire it. */
    void retireStrip (ChannelStrip* strip);

    //==============================================================================================
    // Stacks, VCA links and folders. The questions are the channels' (ChannelStacks, the model's
    // VCA heads); a strip given is the view of its channel.

    /** Shows on each strip the VCA head its channel follows (the model's vcaHeadOf) and the
        members a head leads; a vcaOf that names no head becomes 0. */
    void relinkVcas() override;
    /** True when the strip's channel lies in the head's stack, directly or through nested stacks. */
    bool isInStack (const ChannelStrip* strip, const ChannelStrip* head) const override;
    /** The number of stacks enclosing a strip's channel, at most 384. */
    int stackDepth (const ChannelStrip* strip) const;
    /** Gives the head's members their output from before they joined (else the head's output,
        passed up through the heads among `removed`) and takes them out of the stack; each
        member's strip shows the output it takes. */
    void dissolveStack (ChannelStrip* head, const juce::Array<ChannelStrip*>& removed);
    /** The strips of the VCA heads the strip's channel follows that are not folders. */
    std::vector<ChannelStrip*> collectLinkedStrips (const ChannelStrip* strip) const override;
    /** (folder number, head name) of every stack head in display order. */
    std::vector<std::pair<int, juce::String>> folderList() const;
    /** Whether any channel uses the Sum bus as input, output, extra output or send. */
    bool sumBusInUse (int bus) const;

    void removeVca (ChannelStrip* strip);
    void removeFromFolder (ChannelStrip* strip);
    void toggleVcaFold (ChannelStrip* strip);
    void toggleInstrumentFold (ChannelStrip* strip);
    void toggleStackFold (ChannelStrip* strip);
    /** Makes a new folder (true) or VCA (false) head for the selected channels. */
    void putSelectedInFolderOrVca (bool folder);
    /** Sums the selected channels into a new stack on the first free Sum bus 257..384. */
    void makeStack();
    /** Removes the stack the head heads (nothing for a strip that heads none). */
    void removeStack (ChannelStrip* head);

    //==============================================================================================
    // Adding and removing channels, instrument outputs.

    /** Adds a channel of the type numbered after the highest of its type, and its strip: a
        Master at the end, another type after the last selected strip or before a trailing
        Master. The channel is selected alone and its strip scrolled into view (stripFor). */
    Channel& addChannel (ChannelType type) override;
    /** Set while the Media channel is added: addChannel then places it at the end. */
    bool addingMediaChannel = false;
    /** Selects the Sample Pads channel alone and scrolls it into view, adding an Audio strip
        named "Sample Pad" on the pads' bus when none takes them; nothing while a mixer state is
        applied. */
    void ensureSamplePadsChannel();
    /** Adds an Audio strip named "Media" on the Media input when none reads it. */
    void ensureMediaChannel();
    /** Makes sure a strip takes the Media input, adding an Audio strip named "Media" when none
        does; with select, selects it alone and scrolls it into view. */
    ChannelStrip* ensureMediaChannel (bool select);
    /** The channel that carries the Sample Pads, and the one that carries the Media player: marked
        so, on their input or holding it as an extra source, and not on its way out; null for none. */
    Channel* samplePadsChannel() const;
    Channel* mediaChannel() const;
    /** After a saved mixer was applied: a player in use and pads on show whose channel the mixer
        no longer has get one as opening them gives it (added, announced and selected); a channel
        still there is left as it is. */
    void givePlayersTheirChannels (bool mediaInUse, bool padsShown);
    /** An Aux channel reading Sum bus 1..256 when none reads it. */
    void createAuxForSumBus (int bus);
    /** Group channel g (1..16) when there is none. */
    void createGroupForBus (int g);
    void duplicateSelected();
    /** Copies the insert effects of all eight slots into the empty slots of the copy. */
    void copyInsertEffects (const ChannelStrip& from, ChannelStrip& to);

    /** Asks, then removes the selected channels (and the Aux strips of selected instruments);
        a list holding Master 1 is refused. */
    void deleteSelectedChannel();
    /** The Delete answer: the repairs of repairBeforeDeleting on the strips still present,
        their removal and a layout. */
    void confirmDeleteChannels (const std::vector<juce::Component::SafePointer<ChannelStrip>>& list);
    /** The strips a Delete takes: the selection and the Aux strips of selected instruments. */
    juce::Array<ChannelStrip*> deletionCandidates() const;
    static juce::String deleteQuestion (const juce::Array<ChannelStrip*>& list);
    /** What deleting the channels of the list leaves behind: stacks headed in it dissolve
        (deepest first), members of its VCA folders move up, outputs to its Groups are rerouted. */
    void repairBeforeDeleting (const juce::Array<ChannelStrip*>& list);
    /** Hands the strips' ringing effect tails to the engine, hides them, and deletes them over
        later message-loop turns (30 ms first, then slices of at most 10 ms, 1 ms apart); then
        runs once at the end. Strips removed elsewhere, taken back (takeBackStrip) or handed to a
        later removal meanwhile are passed over. */
    void fadeOutThenRemove (const juce::Array<ChannelStrip*>& list, std::function<void()> then);
    /** Takes a strip back from a removal under way: shown and playing again, and the removal
        leaves it alone. Its ringing effects stay with the engine. */
    void takeBackStrip (ChannelStrip& strip);
    /** Each removal step reports how many strips it deleted (tests); and the clock it uses. */
    static std::function<void (int)> removalStepHook;
    static std::function<double()> removalClock;

    /** The Aux strip fed by the instrument's output (or pair), made when needed; null when the
        output is out of range or taken. */
    ChannelStrip* createAuxForVstiOutputs (ChannelStrip* instrument, int output, bool stereo);
    bool hasAuxForVstiOutput (int instrumentIndex, int output) const;
    void showVstiOutsMenu (ChannelStrip* strip);
    juce::PopupMenu buildVstiOutsMenu (const ChannelStrip& instrument, int pairs) const;
    void handleVstiOutsMenu (ChannelStrip& instrument, int pairs, int result);
    /** The extra stereo output pairs an instrument's effect offers (the effect's own answer; tests replace it). */
    static std::function<int (const InsertEffect&)>& extraOutputPairsQuery();
    /** Strip peak holds and the engine's dropout counters back to zero. */
    void resetPeaksAndXruns();

    //==============================================================================================
    // Channels from elsewhere.

    /** Offers the channels of another scene as a tick list and brings the ticked ones into the
        mixer with their routing repaired; the source scene is never changed. */
    void importChannelsFromScene (int sourceScene);
    /** The import of the ticked rows of the panel (the dialog's Import). */
    void importChannels (const std::vector<ChannelImport::Item>& items, const std::vector<int>& order, const juce::Array<int>& ticked);

    /** The new-track wizard over this mixer. */
    void showNewTrackWizard() override;
    /** Makes the requested channels, at most 8 per message-loop turn; then selects them. */
    void createNewChannels (const std::vector<NewTrackRequest>& requests);
    int channelCapacity (int type) const;
    int nextChannelNumber (int type) const;

    /** Carries every strip's hardware ports from from's channel numbering to to's, and with
        remapNames the user's port names too. */
    void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames);

private:
    struct NewTrackRun;
    static void newTrackStep (juce::WeakReference<MixerController> safe, std::shared_ptr<NewTrackRun> run);

    /** Makes, deletes and moves the strips as the channels come, go and move. */
    struct StripsFollower final : MixerModel::Listener
    {
        explicit StripsFollower (MixerController& m) : mixer (m) {}
        int stripOf (const Channel& channel) const;
        void channelAdded (Channel& channel, int position) override;
        void channelRemoved (Channel& channel, int position) override;
        void channelMoved (Channel& channel, int from, int to) override;

        MixerController& mixer;
        /** The strip made for each channel of the model, for the strips' walks over their
            neighbours (a paint asks for every strip of a row). */
        std::unordered_map<const Channel*, ChannelStrip*> stripOfChannel;
        /** The strip a retirement takes out without deleting it. */
        const ChannelStrip* retiring = nullptr;
    };

    StripsFollower follower { *this };
    Host& host;
    ZantuMixLookAndFeel& lookAndFeel;
    SceneHost& boxes;
    AudioEngine& engine;
    SmoothViewport& stripViewport;
    MixerDocument& document;
    SceneDocument& sceneDocument;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerController)
};
