// Adding and removing channels on the main window: numbering, placement and
// Master outputs, the Sample Pads channel, the Delete question and the removal
// in slices, new folders and VCAs, and the Aux strips of instrument outputs.

#include "ChannelsFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/strip/StripInternals.h"

using ChannelLife = ChannelsFixture;

namespace
{
// Null when nothing is modal or when the modal component is no AlertWindow, so the tests assert on
// it before they read its name or answer it.
juce::AlertWindow* modalBox()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// The registry fills the pointer it is handed; ownership then passes to the caller, which moves it
// on into a strip's insert slot.
std::unique_ptr<InsertEffect> effectOf (int code)
{
    std::unique_ptr<InsertEffect> e;
    createInsertEffect (e, code);
    return e;
}

/** An instrument with three output pairs: output k (1..6) is the constant 0.1 x k. It stands
    in a slot under the Reverb's code, so the slot's chooser keeps it. */
class SixOutputs : public InsertEffect
{
public:
    static constexpr int code = 5;

    SixOutputs()
    {
        // Four mono buffers, two for each further output pair, sized once here so that process()
        // only writes into them and allocates nothing while rendering.
        for (auto& e : extra)
            e.assign (8192, 0.0f);
    }
    int typeCode() const override { return code; }
    juce::String name() const override { return "Six Outputs"; }
    int numParams() const override { return 0; }
    const ParamInfo* paramInfo (int) const override { return nullptr; }
    void prepare (double, int) override {}
    void reset() override {}
    bool isGenerator() const override { return true; }
    void process (float* left, float* right, int n) override
    {
        // The main pair gets outputs 1 and 2. Further buffer k carries output k + 3, so k = 0
        // holds 0.3 and k = 3 holds 0.6. The count is capped at 8192, the size of those buffers,
        // while left and right are filled for the whole block.
        std::fill_n (left, n, 0.1f);
        std::fill_n (right, n, 0.2f);
        for (size_t k = 0; k < extra.size(); ++k)
            std::fill_n (extra[k].data(), std::min (n, 8192), 0.1f * (float) (k + 3));
    }
    // Counts only the pairs beyond the main one, so 2 here means outputs 3 to 6 and has to agree
    // with the four buffers in extra.
    int extraOutputPairs() const noexcept override { return 2; }
    const float* extraOutputChannel (int k, int numSamples) const noexcept override
    {
        // k counts from 0 at output 3. The sign is tested before the cast to size_t, and a block
        // longer than the buffer gives null, so a reader is not handed fewer samples than it asked
        // for.
        return k >= 0 && k < (int) extra.size() && numSamples <= (int) extra[(size_t) k].size() ? extra[(size_t) k].data() : nullptr;
    }

    std::array<std::vector<float>, 4> extra;
};
} // namespace

TEST_F (ChannelLife, newChannelsAreNumberedPlacedAndSelected)
{
    // Renumbering the fourth strip leaves a gap at 4. The new channel is expected as 6, which
    // shows that numbering goes on from the highest index and does not fill gaps.
    at (3).channel().editIdentity ([] (ChannelModel::Identity& id)
                                   { id.index = 5; }); // Audio 1, 2, 3 and 5
    StripSelection::clearSelection (main->mixer.channels);
    auto* audio = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    EXPECT_EQ (audio->channel().identity().index, 6);
    EXPECT_EQ (positionOf (*audio), 7) << "nothing selected: before the last Master";
    EXPECT_EQ (main->mixer.selectionStrips(), std::vector<ChannelStrip*> { audio });

    // The first addition moved the Master from position 7 to 8. The Aux then takes 8 and pushes
    // the Master on to 9.
    selectOnly ({ &at (8) }); // Master 1 selected: right before it
    auto* aux = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Aux));
    EXPECT_EQ (positionOf (*aux), 8);
    EXPECT_EQ (at (9).channel().identity().type, ChannelStrip::Master);

    // Each Master strip takes its own output; the first kept its name.
    EXPECT_EQ (find ("Master")->outputIds()[0], 10);
    // Output id 10 is held by the first Master, so the second gets the next one, 11, and stands
    // last, behind the first.
    auto* second = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Master));
    EXPECT_EQ (second->channel().identity().name, "Master 2");
    EXPECT_EQ (second->outputIds()[0], 11);
    EXPECT_EQ (positionOf (*second), main->mixer.strips.size() - 1);

    // A second Master on 8 outputs: the pair after the lowest used, wrapping; then mono.
    const struct
    {
        // As the rows read, ids 10 to 13 are pairs 1 to 4 and ids from 6 on are mono outputs.
        // Eight outputs make four pairs, so after 13 the search wraps to 10. With all four pairs
        // and mono 6 and 7 in use, 8 is the next free one.
        std::vector<int> used;
        int outputs, expected;
    } rows[] = {
        { { 10 }, 8, 11 },
        { { 12 }, 8, 13 },
        { { 13 }, 8, 10 }, // wraps to pair 1
        { { 10, 11, 12, 13 }, 8, 6 }, // every pair taken: mono output 1
        { { 10, 11, 12, 13, 6, 7 }, 8, 8 },
        { { 10 }, 12, 11 },
        { { 10, 11, 12, 13 }, 12, 4005 }, // pair 5 of a 12-output device
        { { 10 }, 0, 10 }, // no outputs: pair 1
    };
    std::vector<std::unique_ptr<ChannelStrip>> masters;
    for (const auto& row : rows)
    {
        // The strips are owned by masters, while others holds bare pointers to them. Both start
        // empty for each row, so no pointer outlives the strip it names.
        masters.clear();
        StripLayout::List others;
        for (auto id : row.used)
        {
            masters.push_back (std::make_unique<ChannelStrip> (ChannelStrip::Master, (int) masters.size() + 1));
            masters.back()->setOutputId (id);
            others.push_back (masters.back().get());
        }
        EXPECT_EQ (StripLayout::freeMasterOutput (others, row.outputs), row.expected) << row.used.size() << " of " << row.outputs;
    }
}

TEST_F (ChannelLife, theSamplePadsChannelIsMadeOnceAndNotWhileAMixerIsApplied)
{
    main->mixer.ensureSamplePadsChannel();
    main->mixer.ensureSamplePadsChannel();
    // Counted by the link flag and not by name, so a second pads channel would be noticed even if
    // it had been given another name.
    int pads = 0;
    for (auto* s : main->mixer.strips)
        pads += s->channel().links().padsChannel ? 1 : 0;
    EXPECT_EQ (pads, 1);
    auto* channel = find ("Sample Pad");
    ASSERT_NE (channel, nullptr);
    EXPECT_EQ (main->mixer.selectionStrips(), std::vector<ChannelStrip*> { channel });
}

TEST_F (ChannelLife, deletingAnInstrumentTakesItsAuxStripsAfterAsking)
{
    auto& inst = at (4);
    inst.channel().setInsertEffect (0, effectOf (5));
    // The query is reached through a reference that all callers share. The real one is kept and
    // put back at the end, otherwise later tests would see three further pairs on every effect.
    const auto askTheEffect = MixerController::extraOutputPairsQuery();
    MixerController::extraOutputPairsQuery() = [] (const InsertEffect&)
    { return 3; };
    // The stereo Aux takes outputs 3 and 4 and the mono one output 6. They don't overlap, so both
    // are made, and with the instrument they give the three deletion candidates.
    ASSERT_NE (main->mixer.createAuxForVstiOutputs (&inst, 3, true), nullptr);
    ASSERT_NE (main->mixer.createAuxForVstiOutputs (&inst, 6, false), nullptr);
    selectOnly ({ &inst });
    const auto list = main->mixer.deletionCandidates();
    EXPECT_EQ (list.size(), 3);
    EXPECT_EQ (MixerController::deleteQuestion (list), "Delete 3 channels?");

    main->mixer.deleteSelectedChannel();
    ASSERT_NE (modalBox(), nullptr);
    EXPECT_EQ (modalBox()->getName(), "Delete Channel");
    // Result 1 accepts the question. The strips go only as messages are run, so the loop is pumped
    // until the ten strips are down to seven or 10 s have passed; the comparison of names below
    // would show a timeout.
    modalBox()->exitModalState (1);
    testkit::pumpUntil ([this]
                        { return main->mixer.strips.size() <= 7; },
                        10000);
    EXPECT_EQ (names(), juce::StringArray ({ "Audio 1", "Audio 2", "Audio 3", "Audio 4", "Aux 1", "Group 1", "Master" }));
    MixerController::extraOutputPairsQuery() = askTheEffect;
}

TEST_F (ChannelLife, onlyRingingEffectsInActiveSlotsReachTheEngine)
{
    auto& s = at (0);
    s.channel().setInsertEffect (1, effectOf (6)); // Delay, active
    s.channel().setInsertEffect (2, effectOf (5)); // Reverb, bypassed
    s.channel().engine().insertBypassed[2].store (true);
    s.channel().setInsertEffect (6, effectOf (6)); // a hidden slot counts too
    ASSERT_NE (s.channel().effects()[1], nullptr);
    auto& deletion = main->engine.deletion;
    const auto tailsBefore = [&]
    {
        // The lambda is called on the spot, so the lock covers just this one read and is released
        // before the removal starts and messages are run.
        const AudioEngine::ScopedEngineLock lock (main->engine, "test");
        return deletion.channelTailCount();
    }();
    const auto queuedBefore = deletion.fadeQueueSize();
    // A SafePointer turns null when its component is deleted. The plain reference s must not be
    // used once the messages below have run.
    juce::Component::SafePointer<ChannelStrip> gone (&s);
    main->mixer.fadeOutThenRemove ({ &s }, {});
    EXPECT_NE (s.channel().effects()[1], nullptr) << "while the strip fades out its effects ring on in it";
    EXPECT_EQ (s.removalCount.load(), 1);
    EXPECT_FALSE (s.isVisible());
    runMessages (80);
    ASSERT_EQ (gone, nullptr);
    const AudioEngine::ScopedEngineLock lock (main->engine, "test"); // the tails are the audio thread's
    // The new tail is appended, so its index is the earlier count. Its two effects are the Delays
    // from slots 1 and 6.
    ASSERT_EQ (deletion.channelTailCount(), tailsBefore + 1) << "the two Delays carry on as the channel's tail";
    EXPECT_EQ (deletion.channelTail (tailsBefore).numEffects, 2) << "the bypassed Reverb went with the strip";
    EXPECT_EQ (deletion.fadeQueueSize(), queuedBefore);
}

TEST_F (ChannelLife, twoHundredStripsGoInShortSlicesWithOneCompletion)
{
    for (int i = 0; i < 200; ++i)
        main->mixer.addChannel (ChannelStrip::Audio);
    // The fixture's own Audio strips are numbered 1 to 4 and the new ones go on from 5, so the
    // index alone tells the 200 strips to remove from those that stay.
    juce::Array<ChannelStrip*> list;
    for (auto* s : main->mixer.strips)
        if (s->channel().identity().type == ChannelStrip::Audio && s->channel().identity().index > 4)
            list.add (s);
    ASSERT_EQ (list.size(), 200);

    // A clock that moves 1 ms each time it is read: a slice deletes at most about ten strips.
    double now = 0.0;
    // The clock refers to a local variable, as the step hook below does, so both have to be
    // replaced again before this test returns.
    MixerController::removalClock = [&now]
    { return now += 1.0; };
    std::vector<int> slices;
    MixerController::removalStepHook = [&slices] (int removed)
    { slices.push_back (removed); };
    int completions = 0;
    // The removal works from this list over several steps. A strip that has been deleted in
    // between must be skipped without being touched, and must not keep the completion from coming.
    main->mixer.fadeOutThenRemove (list, [&completions]
                                   { ++completions; });
    // Another removal takes one of them meanwhile: it is passed over.
    main->mixer.channels.remove (list[150]->channel());
    testkit::pumpUntil ([&completions]
                        { return completions != 0; },
                        20000);
    MixerController::removalClock = []
    { return juce::Time::getMillisecondCounterHiRes(); };
    MixerController::removalStepHook = nullptr;

    // One call for the whole list, not one for each slice, and it comes although one of the strips
    // was taken by another removal.
    EXPECT_EQ (completions, 1);
    EXPECT_EQ (main->mixer.strips.size(), 8);
    // With at most ten strips in a slice, the 199 left to this removal need at least 20 slices, so
    // more than 10 holds with room to spare.
    EXPECT_GT (slices.size(), 10u);
    EXPECT_LE (*std::max_element (slices.begin(), slices.end()), 10);
    ASSERT_TRUE (testkit::pumpPastTimers (20)); // a step still to come would have run
    EXPECT_EQ (completions, 1);
}

TEST_F (ChannelLife, aWindowClosedMidRemovalIsNeverTouchedAgain)
{
    main->mixer.fadeOutThenRemove ({ &at (0), &at (1) }, []
                                   { FAIL() << "no completion once the window has gone"; });
    // The window is destroyed before any message has run, so the removal is still pending. The 60
    // ms that follow give a step left behind the time to fire; it would then reach destroyed
    // strips or call the failing completion.
    main.reset();
    runMessages (60);
}

//==================================================================================================
TEST_F (ChannelLife, foldersAndVcasNumberNestAndCarryTheirFollowers)
{
    // One VCA and no folder: the new folder is Folder 1 with VCA number 2.
    selectOnly ({ &at (0), &at (1) });
    // The flag chooses what is made: false gives a VCA, true a folder. The new head goes in front
    // of the first strip it takes.
    main->mixer.putSelectedInFolderOrVca (false);
    auto* vca = find ("VCA 1");
    ASSERT_NE (vca, nullptr);
    EXPECT_EQ (vca->channel().links().vcaNum, 1);
    EXPECT_EQ (names()[0], "VCA 1");
    EXPECT_TRUE (heard ("VCA 1 made with 2 channels"));

    // The VCA head selected with one of its followers: the followers go along with the head.
    selectOnly ({ vca, find ("Audio 1") });
    main->mixer.putSelectedInFolderOrVca (true);
    auto* folder = find ("Folder 1");
    ASSERT_NE (folder, nullptr);
    // Folders and VCAs are named by separate counts but share one series of link numbers. That is
    // why Folder 1 has number 2 once VCA 1 holds number 1, and a follower's vcaOf names exactly
    // one head.
    EXPECT_EQ (folder->channel().links().vcaNum, 2);
    EXPECT_TRUE (folder->channel().links().vcaFolder);
    // Only the head is linked to the folder. Audio 1 keeps its link to number 1 and sits in the
    // folder through its VCA, which is why the message below counts one channel.
    EXPECT_EQ (vca->channel().links().vcaOf, 2);
    EXPECT_EQ (find ("Audio 1")->channel().links().vcaOf, 1) << "still follows its VCA";
    EXPECT_EQ (names(), juce::StringArray ({ "Folder 1", "VCA 1", "Audio 1", "Audio 2", "Audio 3", "Audio 4", "Inst 1", "Aux 1", "Group 1", "Master" }));
    EXPECT_TRUE (heard ("Folder 1 made with 1 channels"));

    // A VCA made from strips that all sit in that folder nests in it.
    selectOnly ({ vca });
    main->mixer.putSelectedInFolderOrVca (false);
    auto* inner = find ("VCA 2");
    ASSERT_NE (inner, nullptr);
    // The new VCA takes the place of the strip it was made from: its own vcaOf is now the folder's
    // number, 2.
    EXPECT_EQ (inner->channel().links().vcaOf, 2);

    // Strips that follow different VCAs make no folder and no undo step.
    const auto steps = main->document->undoSnapshots.size();
    selectOnly ({ find ("Audio 1"), find ("Inst 1") });
    // Inst 1 is made to follow VCA 2 while Audio 1 follows VCA 1, so the selection has no common
    // parent. The links are set by hand, and relinkVcas() then brings the mixer in line with them.
    find ("Inst 1")->channel().setLink (&ChannelModel::Links::vcaOf, inner->channel().links().vcaNum);
    main->mixer.relinkVcas();
    main->mixer.putSelectedInFolderOrVca (true);
    ASSERT_NE (modalBox(), nullptr);
    EXPECT_EQ (modalBox()->getName(), "Put in Folder");
    modalBox()->exitModalState (0);
    // The refusal has to come before any undo snapshot is taken, otherwise the user would get an
    // undo step that changes nothing.
    EXPECT_EQ (main->document->undoSnapshots.size(), steps);
    EXPECT_EQ (find ("Folder 2"), nullptr);
}

//==================================================================================================
TEST_F (ChannelLife, instrumentOutputsGetAuxStripsOfTheirOwn)
{
    auto& inst = at (4);
    inst.setChannelName ("Keys");
    inst.channel().setInsertEffect (0, effectOf (5));
    const auto askTheEffect = MixerController::extraOutputPairsQuery();
    // Three further pairs mean outputs 3 to 8, the range the names and menu rows below are built
    // from.
    MixerController::extraOutputPairsQuery() = [] (const InsertEffect&)
    { return 3; };

    auto* mono6 = main->mixer.createAuxForVstiOutputs (&inst, 6, false);
    ASSERT_NE (mono6, nullptr);
    EXPECT_EQ (mono6->channel().identity().name, "Keys 6");
    // A stereo request needs both of its outputs free. The pair 5/6 is refused because of the mono
    // strip on 6, although 5 itself is still open.
    EXPECT_EQ (main->mixer.createAuxForVstiOutputs (&inst, 5, true), nullptr) << "6 is taken";
    EXPECT_EQ (main->mixer.createAuxForVstiOutputs (&inst, 6, false), mono6) << "the exact Aux comes back";
    EXPECT_EQ (main->mixer.createAuxForVstiOutputs (&inst, 33, false), nullptr);
    // Outputs 1 and 2 are the instrument's main pair, so 2 gets no Aux; 33 in the line above is
    // refused as too high.
    EXPECT_EQ (main->mixer.createAuxForVstiOutputs (&inst, 2, false), nullptr);
    auto* pair3 = main->mixer.createAuxForVstiOutputs (&inst, 3, true);
    ASSERT_NE (pair3, nullptr);
    EXPECT_EQ (pair3->channel().identity().name, "Keys 3-4");
    EXPECT_EQ (main->mixer.createAuxForVstiOutputs (&inst, 4, false), nullptr) << "4 is in the pair 3/4";
    EXPECT_EQ (positionOf (*mono6), positionOf (inst) + 1);
    // The run is in the order of making and not of output number: the strip for output 6 was made
    // first and stays in front of the one for 3/4.
    EXPECT_EQ (positionOf (*pair3), positionOf (inst) + 2) << "after the instrument's Aux run";

    // The menu: headers, the two create-all items, the submenus and the select and delete items.
    const auto menu = main->mixer.buildVstiOutsMenu (inst, 3);
    juce::StringArray rows;
    // The second argument makes the iterator go into submenus as well. Entries with id 0, such as
    // headers and submenu titles, can't be chosen and are left out below.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            rows.add (juce::String (item.itemID) + (item.isEnabled ? " " : " (off) ") + item.text);
    }
    // Ids are a base plus the first output: 1000 creates a pair, 2000 a mono strip, while 3000 and
    // 4000 select an existing one. With 3/4 and 6 taken, 1005 is off because it needs output 6,
    // yet 2005 stays on because output 5 alone is free.
    EXPECT_EQ (rows, juce::StringArray ({ "1 Create all outputs as stereo Aux (3/4 - 7/8)",
                                          "2 Create all outputs as mono Aux (3 - 8)",
                                          "1003 (off) Out 3/4",
                                          "1005 (off) Out 5/6",
                                          "1007 Out 7/8",
                                          "2003 (off) Out 3 (mono)",
                                          "2004 (off) Out 4 (mono)",
                                          "2005 Out 5 (mono)",
                                          "2006 (off) Out 6 (mono)",
                                          "2007 Out 7 (mono)",
                                          "2008 Out 8 (mono)",
                                          "3003 Out 3/4  -  Aux \"Keys 3-4\"",
                                          "4006 Out 6 (mono)  -  Aux \"Keys 6\"",
                                          "9000 Delete the Aux made from this instrument" }));

    main->mixer.handleVstiOutsMenu (inst, 3, 1); // every free pair: 7/8
    EXPECT_NE (StripLayout::findAuxForVstiOutput ({ main->mixer.strips.begin(), main->mixer.strips.end() }, inst.channel().identity().index, 7, true), nullptr);
    // Creating all outputs leaves the instrument selected and not the new Aux, unlike adding a
    // single channel, which selects what it made.
    EXPECT_EQ (main->mixer.selectionStrips(), std::vector<ChannelStrip*> { &inst });

    MixerController::extraOutputPairsQuery() = [] (const InsertEffect&)
    { return 0; };
    main->mixer.showVstiOutsMenu (&inst);
    // The call returns whether a menu was open, so it serves both as the check and as the
    // clean-up.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no pairs, no menu";
    MixerController::extraOutputPairsQuery() = askTheEffect;
    main->mixer.showVstiOutsMenu (&inst);
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "the Reverb has no further outputs";
}

TEST_F (ChannelLife, anInstrumentWithThreeOutputPairsGetsTwoAuxStripsThatHearThem)
{
    auto& inst = at (4);
    inst.setChannelName ("Keys");
    auto effect = std::make_unique<SixOutputs>();
    effect->allocateMeteringBuffers();
    // The slot's chooser first needs an item with this code, and the choice has to point at it,
    // before the effect is moved in; the slot's choice and its effect then agree.
    StripControls::insertBox (inst, 0).addItem ("Six Outputs", SixOutputs::code);
    ChannelModelTestAccess::setInsertChoice (inst.channel().model(), 0, SixOutputs::code);
    inst.channel().setInsertEffect (0, std::move (effect));

    // The menu opens on the effect's own answer; creating all stereo Aux strips makes two.
    main->mixer.showVstiOutsMenu (&inst);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "two further pairs: the menu opens";
    // The menu was dismissed above, so its first item is carried out directly. The real query is
    // asked here and answers 2, which gives the pairs 3/4 and 5/6.
    main->mixer.handleVstiOutsMenu (inst, MixerController::extraOutputPairsQuery() (*inst.channel().effects()[0]), 1);
    auto* pair34 = find ("Keys 3-4");
    auto* pair56 = find ("Keys 5-6");
    ASSERT_NE (pair34, nullptr);
    ASSERT_NE (pair56, nullptr);
    EXPECT_EQ (positionOf (*pair34), positionOf (inst) + 1);
    EXPECT_EQ (positionOf (*pair56), positionOf (inst) + 2);
    EXPECT_EQ (inst.place.extraOutAuxCount, 2);

    // Their meters show the instrument's second and third pairs (both strips at the same fader
    // and pan, so their differences are those of the outputs: 0.3, 0.4, 0.5).
    const auto db = [] (float x)
    { return 20.0f * std::log10 (x); };
    const auto showsPairs = [&]
    {
        // Expected are about 2.5 dB between outputs 3 and 4 (0.4 over 0.3) and about 4.4 dB
        // between outputs 3 and 5 (0.5 over 0.3). The -40 dB floor keeps meters that have not yet
        // moved from being compared.
        return pair34->meterLevels()[0] > -40.0f && std::abs (pair34->meterLevels()[1] - pair34->meterLevels()[0] - (db (0.4f) - db (0.3f))) < 0.1f
               && std::abs (pair56->meterLevels()[0] - pair34->meterLevels()[0] - (db (0.5f) - db (0.3f))) < 0.1f;
    };
    EXPECT_TRUE (testkit::pumpUntil (showsPairs, 10000)) << pair34->meterLevels()[0] << " " << pair34->meterLevels()[1] << " " << pair56->meterLevels()[0];
}

//==================================================================================================
TEST_F (ChannelLife, everyNewStripHasAllItsCallbacksAndPeaksReset)
{
    // Three ways of making a strip: for a sum bus, for a group bus and by adding a channel. Each
    // has to end with the same hooks set, so they are checked in one loop.
    main->mixer.createAuxForSumBus (7);
    main->mixer.createGroupForBus (6);
    auto* added = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    for (auto* s : { find ("Aux 7"), find ("Group 6"), added })
    {
        ASSERT_NE (s, nullptr);
        SCOPED_TRACE (s->channel().identity().name);
        EXPECT_TRUE (StripInternals::of (*s).hooks.onStripDragStart && StripInternals::of (*s).hooks.onStripDragMove && StripInternals::of (*s).hooks.onStripDrop && StripInternals::of (*s).hooks.onCreateAux && StripInternals::of (*s).hooks.onCreateGroup
                     && StripInternals::of (*s).hooks.onShowInstrumentOutputs && StripInternals::of (*s).hooks.onAddChannel && StripInternals::of (*s).hooks.onDeleteChannel && StripInternals::of (*s).hooks.onDuplicateChannel
                     && StripInternals::of (*s).hooks.onSumSelected && StripInternals::of (*s).hooks.onDissolveStack && StripInternals::of (*s).hooks.onToggleStackCollapsed && StripInternals::of (*s).hooks.onPutSelectedUnderVca
                     && StripInternals::of (*s).hooks.onPutSelectedInFolder && StripInternals::of (*s).hooks.onRemoveFromFolderOrVca && StripInternals::of (*s).hooks.onRemoveFromVca && StripInternals::of (*s).hooks.onToggleVcaCollapsed
                     && StripInternals::of (*s).hooks.onToggleInstrumentOutputs);
    }
    // Both values are first moved away from their rest state, as a reset that did nothing would
    // otherwise pass.
    main->engine.overrunCount.store (7);
    StripInternals::of (at (0)).faderSection.peakHold = -3.0f;
    main->mixer.resetPeaksAndXruns();
    EXPECT_EQ (main->engine.overrunCount.load(), 0);
    EXPECT_LT (StripInternals::of (at (0)).faderSection.peakHold, -90.0f);
}

TEST_F (ChannelLife, aboutOpensOnceAndAgainAfterItClosed)
{
    int made = 0;
    std::function<void()> close;
    auto saved = MainComponent::aboutBoxMaker();
    MainComponent::aboutBoxMaker() = [&] (juce::Component*, std::function<void()> closed)
    {
        ++made;
        // The window's closed callback is kept so that the test can close the box itself; until it
        // is called, another showAbout() must not make a second box.
        close = std::move (closed);
        return std::make_unique<juce::Component>();
    };
    main->showAbout();
    main->showAbout();
    EXPECT_EQ (made, 1);
    close();
    // Messages are run between the closing and the next opening, so that whatever the callback
    // posted has been dealt with.
    runMessages (10);
    main->showAbout();
    EXPECT_EQ (made, 2);
    MainComponent::aboutBoxMaker() = saved;
}
