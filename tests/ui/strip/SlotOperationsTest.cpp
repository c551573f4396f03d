// Insert slot operations with an engine: the slot menu, copies, moves and
// removals (what ends where, what is retired and how), plug-ins that are
// loading or failed travelling with their slot, the bypass and mute switches
// with the toggle swipe, moving all slots to another strip, and a long run of
// operations while another thread reads the slot pointers.

#include "MenuDump.h"
#include "RoutingFixture.h"
#include "tests/support/StripControls.h"

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginHost.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/FaderMidi.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <atomic>
#include <random>
#include <thread>

namespace
{
// Effect type codes that also serve as item ids in a slot's chooser. They start at 2 because id 1
// is the chooser's empty entry, so an effect with code 1 would read back from ids() as an empty
// slot.
constexpr int eq = 3, compressor = 4, reverb = 5, utility = 49, voiceDenoise = 30, gate = 2;
// The code shared by the hosted plug-ins in these tests. It is the chooser id, the code the effect
// reports and the key into the plug-in host's descriptions.
constexpr int hosted = 0x40000777;

// A plug-in load that was asked for and has not finished. Holding it lets a test decide when the
// load ends, in which order, and whether it succeeds.
struct PendingLoad
{
    int code = 0;
    // Called with an effect and an empty string to end the load well, or with nullptr and an error
    // text to let it fail.
    std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done;
};

// Three strips playing on a real engine, with plug-in creation replaced by a list of waiting
// requests. Built-in effects still come from the usual creator unless a test swaps it.
struct SlotOps : RoutingFixture
{
    SlotOps() : device (2, 2, 48000.0, 256)
    {
        ProgramFlags::processing64.store (true);
        engine.retro.enabled.store (false);
        // Called by hand so that the engine knows its rate and block size before SetUp lets the
        // mixer play on it.
        engine.audioDeviceAboutToStart (&device);
    }

    void SetUp() override
    {
        RoutingFixture::SetUp();
        mixerModel.playOn (engine);
        // Both creators are static and so shared with other tests. They are saved before anything
        // replaces them, and TearDown puts them back.
        savedCreator = Channel::pluginCreator;
        savedEffectCreator = Channel::effectCreator;
        // Records the request and returns at once, so a slot stays in its loading state until the
        // test calls done. The lambda captures this fixture and must not stay installed after it.
        Channel::pluginCreator = [this] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
        { pending.push_back ({ code, std::move (done) }); };
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    void TearDown() override
    {
        // Waiting callbacks go first, then the strips, while the engine and the parent component
        // still exist. The creators are restored after that.
        pending.clear();
        strips.clear();
        Channel::pluginCreator = savedCreator;
        Channel::effectCreator = savedEffectCreator;
        RoutingFixture::TearDown();
    }

    /** Slots 0..3 filled with these codes (0 = empty), each made as the sync would. */
    static void arrange (ChannelStrip& s, std::array<int, 4> codes)
    {
        // Every slot is written, empty ones too, so a strip can be arranged again without keeping
        // anything from the case before.
        for (int k = 0; k < 4; ++k)
        {
            const int code = codes[(size_t) k];
            if (code == 0)
            {
                // Id 1 is the empty choice. The chooser and the channel's effect are set
                // separately, so both have to be cleared.
                StripInternals::of (s).insertsSection.setInsertSlotChoice (k, 1, false);
                s.channel().setInsertEffect (k, nullptr);
                continue;
            }
            // The item has to be in the list before it is chosen, because a combo box can't select
            // an id it has no item for.
            StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, code, {});
            StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
            // The effect is made directly, not through pluginCreator, so arranging a strip adds
            // nothing to pending. A test that replaces effectCreator gets its own effect type
            // here.
            s.channel().setInsertEffect (k, Channel::effectCreator (code));
        }
    }

    // What the four choosers show, in the form arrange takes: id 4 stays 4, while 1 (the empty
    // item) and 0 (nothing selected) both become 0. It reads the choosers alone, so a plug-in
    // still loading or failed is listed too.
    static std::array<int, 4> ids (ChannelStrip& s)
    {
        std::array<int, 4> out {};
        for (int k = 0; k < 4; ++k)
        {
            const int id = StripControls::insertBox (s, k).getSelectedId();
            out[(size_t) k] = id >= 2 ? id : 0;
        }
        return out;
    }

    /** Every slot's chooser, owned effect and engine pointer agree. */
    static void expectPublished (ChannelStrip& s)
    {
        for (int k = 0; k < 4; ++k)
        {
            auto* effect = s.channel().effects()[(size_t) k].get();
            // The engine reads its own atomic copy of the pointer. If that copy differed from the
            // owned effect, audio would run through an old effect or miss the new one. For an
            // empty slot both must be null.
            EXPECT_EQ (s.channel().engine().inserts[(size_t) k].load(), effect) << k;
            // The chooser is compared just for filled slots, since a slot whose plug-in is loading
            // or failed shows a code without having an effect.
            if (effect != nullptr)
            {
                EXPECT_EQ (effect->typeCode(), StripControls::insertBox (s, k).getSelectedId()) << k;
            }
        }
    }

    // A finished plug-in to hand to PendingLoad::done. It reports the given code, which has to
    // match the code the slot asked for.
    static std::unique_ptr<InsertEffect> fakePlugin (int code)
    {
        return std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Fake")),
                                                     code, false);
    }

    // Members of a derived class are destroyed before those of its base, so the engine and the
    // parent would go before the base's strips if TearDown did not clear the strips itself.
    AudioEngine engine;
    OfflineAudioDevice device;
    std::vector<PendingLoad> pending;
    decltype (Channel::pluginCreator) savedCreator;
    decltype (Channel::effectCreator) savedEffectCreator;
    juce::Component parent;
    // Plain pointers to the placed strips. They dangle once strips.clear() has run.
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (SlotOps, theSlotMenuOfAUsedSlotBypassesAndLearnsItsPath)
{
    // The index 3 comes back in the learn target "0:3/bypass1" further down.
    auto& s = make (ChannelStrip::Audio, 3);
    EXPECT_FALSE (StripInternals::of (s).insertMenus.showInsertSlotMenu (1)); // empty: the chooser's own menu shows instead
    arrange (s, { 0, compressor, 0, 0 });

    // Slot numbers are zero-based in calls and one-based in texts, so slot 1 is "Insert 2". In the
    // dump a heading starts with "# ", and an item is its id, text, enabled state and tick.
    const auto lines = dumpMenu (StripInternals::of (s).insertMenus.buildInsertSlotMenu (1));
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "# Insert 2");
    EXPECT_EQ (lines[1], "1|Bypass (mute this effect)|on|");
    EXPECT_EQ (lines[2], "# MIDI / Key Learn of the bypass");
    // The line break in front of 9901 ties the match to the start of a line, so the same digits
    // inside another item's text don't count.
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("\n9901|")); // the channel items follow
    EXPECT_EQ (lines[3], "20|MIDI / Key Learn|on|") << "a switch: no key hint";

    // The first argument is the slot, the second the id of the chosen item. Item 1 flips the
    // bypass, and the button, the engine's flag and the spoken text must all follow.
    StripInternals::of (s).insertMenus.handleInsertSlotMenuResult (1, 1);
    EXPECT_TRUE (StripControls::bypassButton (s, 1).getToggleState());
    EXPECT_TRUE (s.channel().engine().insertBypassed[1].load());
    EXPECT_EQ (announced().back(), "Insert 2 bypassed");
    EXPECT_TRUE (dumpMenu (StripInternals::of (s).insertMenus.buildInsertSlotMenu (1))[1].endsWith ("ticked"));
    StripInternals::of (s).insertMenus.handleInsertSlotMenuResult (1, 1);
    EXPECT_EQ (announced().back(), "Insert 2 active");

    // Item 20 starts learning for this slot's bypass. While that waits, the same id is offered as
    // the cancel entry.
    StripInternals::of (s).insertMenus.handleInsertSlotMenuResult (1, 20);
    ASSERT_NE (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (FaderMidi::pendingLearn()->target, "0:3/bypass1");
    EXPECT_EQ (dumpMenu (StripInternals::of (s).insertMenus.buildInsertSlotMenu (1))[3], "20|Cancel MIDI Learn|on|");
    // The waiting learn is not part of the strip, so it is ended here before the strip goes.
    FaderMidi::cancelLearn (false);

    // Opened for real, the menu's result finds the strip gone and does nothing.
    EXPECT_TRUE (StripInternals::of (s).insertMenus.showInsertSlotMenu (1));
    // The strip is destroyed while its menu is still open. Dismissing the menu then delivers a
    // result for a strip that no longer exists.
    strips.clear();
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu's result arrives through the message loop, so without this the callback would not
    // run inside the test.
    testkit::pumpFor (20);
}

TEST_F (SlotOps, copiesMovesAndRemovesRearrangeTheSlots)
{
    // X is a code that no starting arrangement on the first strip uses, so it marks the copied
    // effect wherever it lands.
    const int A = compressor, B = eq, C = utility, D = gate, X = 9;
    struct Case
    {
        const char* what;
        std::array<int, 4> before;
        std::function<void (ChannelStrip& s, ChannelStrip& other)> op;
        std::array<int, 4> after;
    };
    // A copy inserts and pushes the rest down: {A, B, C, D} with X copied to 1 becomes {A, X, B,
    // C} and D falls off. Unless the copy is exact, a target below the used rows is pulled up, so
    // 3 becomes 1 on {A, 0, 0, 0}. A move takes the slot out first, closing the gap, and then
    // inserts it: in {A, B, C, 0} B leaves {A, C} and lands at 2, not 3. Moving an empty slot down
    // therefore lifts what was below it.
    const Case cases[] = {
        { "copy to 1", { A, B, C, D }, [] (ChannelStrip& s, ChannelStrip& o)
          { StripInternals::of (s).slots.copyInsertFrom (o, 0, 1, false); },
          { A, X, B, C } },
        { "copy to 3 lands under the last used", { A, 0, 0, 0 }, [] (ChannelStrip& s, ChannelStrip& o)
          { StripInternals::of (s).slots.copyInsertFrom (o, 0, 3, false); },
          { A, X, 0, 0 } },
        { "exact copy to 3", { A, 0, 0, 0 }, [] (ChannelStrip& s, ChannelStrip& o)
          { StripInternals::of (s).slots.copyInsertFrom (o, 0, 3, true); },
          { A, 0, 0, X } },
        { "copy onto itself", { A, 0, 0, 0 }, [] (ChannelStrip& s, ChannelStrip&)
          { StripInternals::of (s).slots.copyInsertFrom (s, 0, 0, false); },
          { A, A, 0, 0 } },
        { "an empty source copies nothing", { A, 0, 0, 0 }, [] (ChannelStrip& s, ChannelStrip& o)
          { StripInternals::of (s).slots.copyInsertFrom (o, 2, 0, false); },
          { A, 0, 0, 0 } },
        { "move 1 to 3", { A, B, C, 0 }, [] (ChannelStrip& s, ChannelStrip&)
          { StripInternals::of (s).slots.moveInsert (1, 3); },
          { A, C, B, 0 } },
        { "the last one down a slot", { A, B, 0, 0 }, [] (ChannelStrip& s, ChannelStrip&)
          { StripInternals::of (s).slots.moveInsert (1, 2); },
          { A, 0, B, 0 } },
        { "no lower than the used span", { A, B, 0, 0 }, [] (ChannelStrip& s, ChannelStrip&)
          { StripInternals::of (s).slots.moveInsert (1, 3); },
          { A, B, 0, 0 } },
        { "an empty slot moved", { A, 0, B, 0 }, [] (ChannelStrip& s, ChannelStrip&)
          { StripInternals::of (s).slots.moveInsert (1, 3); },
          { A, B, 0, 0 } },
        { "remove 0", { A, B, C, D }, [] (ChannelStrip& s, ChannelStrip&)
          { StripInternals::of (s).slots.removeInsert (0); },
          { B, C, D, 0 } },
        { "slots out of range", { A, B, 0, 0 }, [] (ChannelStrip& s, ChannelStrip& o)
          {
              // The numbers just outside 0..3, tried as the slot removed, moved, moved to, copied
              // from and copied to. Each call must leave the strip as it was.
              StripInternals::of (s).slots.removeInsert (-1);
              StripInternals::of (s).slots.removeInsert (4);
              StripInternals::of (s).slots.moveInsert (-1, 2);
              StripInternals::of (s).slots.moveInsert (0, 4);
              StripInternals::of (s).slots.copyInsertFrom (o, -1, 0, false);
              StripInternals::of (s).slots.copyInsertFrom (o, 0, 4, false);
          },
          { A, B, 0, 0 } },
    };
    // The source of the copies: X in its first slot, while its empty third slot serves the case
    // that copies nothing. It is arranged once, as the cases only copy from it.
    auto& other = *row[1];
    arrange (other, { X, 0, 0, 0 });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& s = *row[0];
        arrange (s, c.before);
        // Taken after arranging and before the operation. Within a case the starting codes differ,
        // so a code identifies one object.
        std::map<int, InsertEffect*> objects;
        for (auto& e : s.channel().effects())
            if (e != nullptr)
                objects[e->typeCode()] = e.get();
        c.op (s, other);
        EXPECT_EQ (ids (s), c.after);
        expectPublished (s);
        // What stayed on the strip kept its object (a copy onto itself made one new one).
        for (int k = 0; k < 4; ++k)
        {
            // Comparing pointers catches a move that rebuilds an effect: the ids would still
            // match, but its settings and sound would be lost. X is left out because a copy is a
            // new object, and after a copy onto itself two effects share one code.
            if (auto* e = s.channel().effects()[(size_t) k].get(); e != nullptr && c.after[(size_t) k] != X && juce::String (c.what) != "copy onto itself")
            {
                EXPECT_EQ (e, objects[e->typeCode()]) << k;
            }
        }
    }
}

TEST_F (SlotOps, anEffectPushedOutIsRetiredARingingOneAtTheFaderGain)
{
    // With the fader at 0.5, a reverb pushed off the end fades out at gain 0.5. On a muted channel
    // it is still queued, but at gain 0, so it isn't heard. A bypassed one was not sounding and
    // goes straight to the graveyard.
    const struct
    {
        bool bypassed, muted, ringsOut;
        float gain;
    } cases[] = {
        { false, false, true, 0.5f },
        { false, true, true, 0.0f },
        { true, false, false, 0.0f },
    };
    auto& other = *row[1];
    arrange (other, { utility, 0, 0, 0 });
    for (const auto& c : cases)
    {
        auto& s = *row[0];
        // A full strip, so that inserting at slot 1 has to push the reverb out of slot 3.
        arrange (s, { compressor, eq, gate, reverb });
        ChannelModelTestAccess::setInsertBypassed (s.channel().model(), 3, c.bypassed);
        s.channel().engine().muted.store (c.muted);
        s.channel().engine().faderGain.store (0.5f);
        // Kept just to compare addresses after the strip has given the effect up.
        auto* pushedOut = s.channel().effects()[3].get();
        // Earlier cases leave their entries behind, so each case compares with the sizes at its
        // start.
        const auto fading = engine.deletion.fadeQueue.size();
        const auto buried = engine.deletion.graveyardSize();

        StripInternals::of (s).slots.copyInsertFrom (other, 0, 1, false);
        EXPECT_EQ (ids (s), (std::array<int, 4> { compressor, utility, eq, gate }));
        if (c.ringsOut)
        {
            // An ASSERT, because back() on an empty queue is undefined. The queue must hold the
            // very object that left the slot, since a new one would have no tail to ring out.
            ASSERT_EQ (engine.deletion.fadeQueue.size(), fading + 1);
            EXPECT_EQ (engine.deletion.fadeQueue.back().get(), pushedOut);
            EXPECT_EQ (engine.deletion.fadeQueueGain.back(), c.gain);
        }
        else
        {
            EXPECT_EQ (engine.deletion.fadeQueue.size(), fading);
            EXPECT_EQ (engine.deletion.graveyardSize(), buried + 1);
        }
        s.channel().engine().muted.store (false);
    }

    // A removal retires too, and on a channel that plays on no engine the effect goes at once.
    auto& s = *row[0];
    const auto buried = engine.deletion.graveyardSize();
    // The strip holds {compressor, utility, eq, gate} here. The compressor doesn't ring, so it
    // goes to the graveyard and not to the fade queue.
    StripInternals::of (s).slots.removeInsert (0);
    EXPECT_EQ (engine.deletion.graveyardSize(), buried + 1);
    // Without an engine no audio thread can be using the effect, so the utility removed next is
    // not added to the graveyard and the count stays the same.
    s.channel().leaveEngine (&engine);
    StripInternals::of (s).slots.removeInsert (0);
    EXPECT_EQ (engine.deletion.graveyardSize(), buried + 1);
    EXPECT_EQ (ids (s), (std::array<int, 4> { eq, gate, 0, 0 }));
}

TEST_F (SlotOps, aBuiltInCopyCarriesItsValuesKeySourcesAndState)
{
    auto& a = *row[0];
    auto& b = *row[1];
    arrange (a, { compressor, voiceDenoise, 0, 0 });
    auto& comp = *a.channel().effects()[0];
    comp.setParamClamped (0, -33.0f);
    // Stored straight into the fields, so two of them hold values outside the accepted range and
    // the copy has to deal with them.
    comp.extraKeySources[0].store (-5);
    comp.extraKeySources[1].store (9999);
    comp.extraKeySources[2].store (5003);
    ChannelModelTestAccess::setInsertBypassed (a.channel().model(), 0, true);
    auto& denoise = *a.channel().effects()[1];
    ASSERT_EQ (denoise.stateValueCount(), 258);
    // Neighbouring values differ, for example -39 at index 1 and -38 at index 2, so a copy that
    // shifts, shortens or skips the state shows up. Index 0 gets a value outside that pattern.
    for (int i = 0; i < denoise.stateValueCount(); ++i)
        denoise.setStateValue (i, i == 0 ? 1.0 : -40.0 + (double) (i % 17));

    // The slots are copied in order. Slot 1 stays the target of the second copy because slot 0 is
    // in use by then.
    StripInternals::of (b).slots.copyInsertFrom (a, 0, 0, false);
    StripInternals::of (b).slots.copyInsertFrom (a, 1, 1, false);
    ASSERT_NE (b.channel().effects()[0], nullptr);
    auto& copy = *b.channel().effects()[0];
    EXPECT_NE (&copy, &comp);
    for (int i = 0; i < comp.numParams(); ++i)
        EXPECT_EQ (copy.getParam (i), comp.getParam (i)) << i;
    // The copy limits the key sources: -5 becomes -1, 9999 becomes 6000, and 5003 is in range and
    // stays.
    EXPECT_EQ (copy.extraKeySources[0].load(), -1);
    EXPECT_EQ (copy.extraKeySources[1].load(), 6000);
    EXPECT_EQ (copy.extraKeySources[2].load(), 5003);
    // The bypass belongs to the slot's model and not to the effect, so it has to be copied
    // separately.
    EXPECT_TRUE (StripControls::bypassButton (b, 0).getToggleState());
    ASSERT_NE (b.channel().effects()[1], nullptr);
    for (int i = 0; i < denoise.stateValueCount(); ++i)
        EXPECT_EQ (b.channel().effects()[1]->stateValue (i), denoise.stateValue (i)) << i;

    // A copy opens no editor when the next tick runs.
    tickMixer();
    for (auto& w : StripInternals::of (b).insertsSection.insertWindows)
        EXPECT_EQ (w, nullptr);
}

TEST_F (SlotOps, pluginsThatFailedOrAreLoadingTravelWithTheirSlot)
{
    auto& a = *row[0];
    auto& b = *row[1];
    // A failed plug-in: its kept state and name go with a copy, which loads it again.
    StripInternals::of (a).insertsSection.ensureInsertSlotItem (0, hosted, "Verb");
    StripInternals::of (a).insertsSection.setInsertSlotChoice (0, hosted, false);
    // Puts the slot in the failed state without running a load: the chooser names the plug-in,
    // there is no effect, and the state to give back is kept.
    ChannelModelTestAccess::inserts (a.channel().model()).rememberAbsent (0, hosted, "Verb", a.channel().inserts().absentPresetName (0), "U1RBVEU=");
    StripInternals::of (b).slots.copyInsertFrom (a, 0, 0, false);
    EXPECT_EQ (StripControls::insertBox (b, 0).getSelectedId(), hosted);
    // Finished requests stay in the list, so its size counts every load started so far and the
    // indices used below stay valid.
    ASSERT_EQ (pending.size(), 1u);
    EXPECT_EQ (b.channel().inserts().pluginLoadId (0), hosted);
    // The kept state waits beside the running load, to be given to the plug-in when it arrives.
    EXPECT_EQ (b.channel().inserts().queuedPluginState (0), "U1RBVEU=");
    pending[0].done (fakePlugin (hosted), {});
    ASSERT_NE (b.channel().effects()[0], nullptr);
    EXPECT_EQ (StripInternals::of (b).insertsSection.insertWindows[0], nullptr); // a copy's load opens no editor

    // The failed plug-in moved down a slot stays failed there (no new load) with its state.
    arrange (a, { 0, compressor, 0, 0 });
    // The failed plug-in is put above the compressor by hand, since arrange would have made a
    // working effect for it.
    StripInternals::of (a).insertsSection.ensureInsertSlotItem (0, hosted, "Verb");
    StripInternals::of (a).insertsSection.setInsertSlotChoice (0, hosted, false);
    ChannelModelTestAccess::inserts (a.channel().model()).rememberAbsent (0, hosted, a.channel().inserts().absentPluginName (0), a.channel().inserts().absentPresetName (0), "U1RBVEU=");
    // The plug-in is taken out, the compressor rises to slot 0, and target 2 is pulled up to slot
    // 1, the first free one.
    StripInternals::of (a).slots.moveInsert (0, 2);
    EXPECT_EQ (ids (a), (std::array<int, 4> { compressor, hosted, 0, 0 }));
    // The failure record has to move with the slot. Left behind, it would mark the compressor's
    // slot as failed, and the plug-in's new slot would look as if it had never been tried.
    EXPECT_EQ (a.channel().inserts().absentPluginId (1), hosted);
    EXPECT_EQ (a.channel().inserts().absentPluginState (1), "U1RBVEU=");
    EXPECT_EQ (a.channel().inserts().absentPluginId (0), 0);
    // A tick starts a load for a chooser that names a plug-in without an effect, unless a failure
    // is on record. The count staying at 1 shows that the record was found in the new slot.
    tickMixer();
    EXPECT_EQ (pending.size(), 1u);

    // A loading plug-in moved: the load starts again where it landed; the first result is
    // dropped without a message and the slot it left is no longer dimmed.
    auto& c = *row[2];
    StripInternals::of (c).insertsSection.ensureInsertSlotItem (0, hosted, "Verb");
    StripInternals::of (c).insertsSection.setInsertSlotChoice (0, hosted, false);
    // Request 1 in the list. It belongs to slot 0 and is left unanswered until the slot has moved.
    c.channel().startPluginLoad (0, hosted, "Verb", "U1RBVEU=", {}, true);
    ASSERT_EQ (pending.size(), 2u);
    arrange (c, { 0, eq, 0, 0 });
    StripInternals::of (c).insertsSection.ensureInsertSlotItem (0, hosted, "Verb");
    StripInternals::of (c).insertsSection.setInsertSlotChoice (0, hosted, false);
    // {hosted, eq} becomes {eq, hosted}. A running load is tied to the slot it was started for, so
    // a new request, number 2, is made for slot 1.
    StripInternals::of (c).slots.moveInsert (0, 1);
    EXPECT_EQ (ids (c), (std::array<int, 4> { eq, hosted, 0, 0 }));
    ASSERT_EQ (pending.size(), 3u);
    EXPECT_EQ (c.channel().inserts().queuedPluginState (1), "U1RBVEU=");
    EXPECT_EQ (StripControls::insertBox (c, 0).getAlpha(), 1.0f);
    // The old request answers after the move. Its result must not fill the slot that now waits for
    // request 2, even though the code is the same.
    pending[1].done (fakePlugin (hosted), {});
    EXPECT_EQ (c.channel().effects()[1], nullptr);
    pending[2].done (fakePlugin (hosted), {});
    ASSERT_NE (c.channel().effects()[1], nullptr);
    EXPECT_EQ (c.channel().effects()[1]->typeCode(), hosted);
    EXPECT_TRUE (warnings.empty());

    // A load that fails while the chooser still shows it says so, naming the plug-in, and the
    // next tick does not try again.
    juce::PluginDescription known;
    // The warning takes the plug-in's name from the host's description, so one is entered for this
    // code.
    known.name = "Verb";
    PluginHost::instance().descriptions[hosted] = known;
    StripInternals::of (c).insertsSection.ensureInsertSlotItem (2, hosted, "Verb");
    StripInternals::of (c).insertsSection.setInsertSlotChoice (2, hosted, false);
    // No failure is on record for this slot yet, so the tick starts the load.
    tickMixer();
    ASSERT_EQ (pending.size(), 4u);
    // The warning checked below uses its own wording. The loader's error text does not appear in
    // it.
    pending[3].done (nullptr, "no such file");
    // The host is a single shared object, so the entry is taken out again and does not reach other
    // tests.
    PluginHost::instance().descriptions.erase (hosted);
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0], "Plug-In: Could not load the plug-in \"Verb\". It may be unsupported, damaged, or not an effect.");
    // The failure is now on record, so the chooser keeps the plug-in's name without another load
    // being started.
    tickMixer();
    EXPECT_EQ (pending.size(), 4u);
    EXPECT_EQ (StripControls::insertBox (c, 2).getSelectedId(), hosted);
}

TEST_F (SlotOps, aBypassByGestureRemoteOrLearningReachesTheSameEffectOnLinkedChannelsWithOrWithoutStrips)
{
    // The three strips and a channel with no strip, all selected: row 2 holds the same failed
    // plug-in but on the third strip (a compressor). Each entry point on the first strip
    // switches row 2 off, then on again, which gives the failed plug-ins one more try.
    auto& alone = mixerModel[mixerModel.append (std::make_shared<Channel> (ChannelStrip::Audio, 9))];
    for (auto* s : row)
        s->setSelected (true);
    // A channel without a strip has no setSelected to call, so it joins the selection through the
    // model.
    mixerModel.selection().add (mixerModel.holder (mixerModel.indexOf (&alone)));
    // Fills a slot with a plug-in whose output is not a number and runs it until it counts as
    // failed. The channel owns the effect, and the returned pointer holds as long as the slot
    // keeps it.
    const auto failedIn = [] (Channel& c, int k)
    {
        auto effect = std::make_unique<HostedPluginEffect> (
            std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Poison;output=nan")), hosted, false);
        // Taken before the move. Moving the unique_ptr changes the owner and not the object's
        // address.
        auto& plugin = *effect;
        c.prepareInsertEffect (plugin);
        c.setInsertEffect (k, std::move (effect));
        std::vector<float> left (256, 0.1f), right (256, 0.1f);
        // Failing may take several blocks, with a recovery attempt after each one. The limit of 20
        // keeps a plug-in that never fails from hanging the test, and the check after the loop
        // reports it.
        for (int block = 0; block < 20 && ! plugin.hasFailed(); ++block)
        {
            plugin.process (left.data(), right.data(), 256);
            plugin.recoverIfAsked();
        }
        EXPECT_TRUE (plugin.hasFailed());
        return &plugin;
    };
    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&, bool)> set;
    };
    // Three ways in, one expected result. The gesture sets the button first and then calls its
    // handler, as a real click would. The remote passes the wanted state. The learned control
    // ignores it and sends the same press twice, so there the second call switches the bypass off.
    const Case cases[] = {
        { "gesture", [] (ChannelStrip& s, bool on)
          {
              auto& button = StripControls::bypassButton (s, 2);
              button.setToggleState (on, juce::dontSendNotification);
              button.onClick();
          } },
        { "remote", [] (ChannelStrip& s, bool on)
          { s.remote().setToggleFromRemote ("bypass2", on); } },
        { "learned", [] (ChannelStrip& s, bool)
          { s.remote().applyLearnTarget ("bypass2", 127, true); } },
    };
    for (const auto& c : cases)
    {
        for (auto* s : { row[0], row[1] })
            StripInternals::of (*s).insertsSection.ensureInsertSlotItem (2, hosted, "Poison");
        for (auto* s : { row[0], row[1] })
            StripInternals::of (*s).insertsSection.setInsertSlotChoice (2, hosted, false);
        // This channel has no chooser, so its slot's choice is written into the model directly.
        ChannelModelTestAccess::setInsertSlot (alone.model(), 2, hosted, false);
        // Built anew for every case, since the one before ended by giving these plug-ins another
        // try.
        const std::array plugins { failedIn (row[0]->channel(), 2), failedIn (row[1]->channel(), 2), failedIn (alone, 2) };
        arrange (*row[2], { 0, 0, compressor, 0 });

        c.set (*row[0], true);
        // Both the channel's own state and the engine's flag are checked. If just the first
        // changed, the switch would look right while the sound stayed the same.
        for (auto [channel, bypassed] : { std::pair { &row[1]->channel(), true }, { &row[2]->channel(), false }, { &alone, true } })
        {
            EXPECT_EQ (channel->insertSlotBypassed (2), bypassed) << c.what << ", Audio " << channel->identity().index;
            EXPECT_EQ (channel->engine().insertBypassed[2].load(), bypassed) << c.what << ", Audio " << channel->identity().index << "'s record";
        }
        EXPECT_TRUE (StripControls::bypassButton (*row[1], 2).getToggleState()) << c.what;
        EXPECT_FALSE (StripControls::bypassButton (*row[2], 2).getToggleState()) << c.what;

        // Switching the bypass off also clears the failure, on the strip that was operated as well
        // as on the linked ones, including the channel without a strip.
        c.set (*row[0], false);
        for (size_t i = 0; i < plugins.size(); ++i)
            EXPECT_FALSE (plugins[i]->hasFailed()) << c.what << ", plug-in " << i << ": switched on, tried again";
        EXPECT_FALSE (alone.insertSlotBypassed (2) || row[1]->channel().insertSlotBypassed (2)) << c.what;
        EXPECT_FALSE (StripControls::bypassButton (*row[1], 2).getToggleState()) << c.what;
    }
}

TEST_F (SlotOps, aBypassReachesLinkedStripsOnlyWhereTheSameEffectSits)
{
    arrange (*row[0], { 0, 0, compressor, 0 });
    arrange (*row[1], { 0, 0, compressor, 0 });
    arrange (*row[2], { 0, 0, eq, 0 });
    for (auto* s : row)
        s->setSelected (true);
    // Row 2 of the third strip holds an eq and not a compressor. Matching by row number alone
    // would bypass an unrelated effect.
    StripInternals::of (*row[0]).insertsSection.setInsertBypass (2, true);
    EXPECT_TRUE (StripControls::bypassButton (*row[1], 2).getToggleState());
    EXPECT_FALSE (StripControls::bypassButton (*row[2], 2).getToggleState());
    StripInternals::of (*row[0]).insertsSection.setInsertBypass (7, true); // no such row

    // The single-row setter leaves empty rows and rows already in the state alone.
    StripSelection::clearSelection (mixerModel);
    // The arguments are the strip, whether a send is meant, the row and the wanted state. Insert
    // row 0 is empty here, so its button must not light.
    ChannelStrip::setSlotSwitch (*row[2], false, 0, true);
    EXPECT_FALSE (StripControls::bypassButton (*row[2], 0).getToggleState());
    StripControls::sendBox (*row[2], 1).addItem ("Bus 2", 3);
    ChannelModelTestAccess::setSendChoice (row[2]->channel().model(), 1, 3);
    ChannelStrip::setSlotSwitch (*row[2], true, 1, true);
    EXPECT_TRUE (StripControls::sendKnob (*row[2], 1).dimmed && StripControls::sendMuteButton (*row[2], 1).getToggleState());
    // The same call again. A setter that flipped the state would undo the mute here.
    ChannelStrip::setSlotSwitch (*row[2], true, 1, true);
    EXPECT_TRUE (StripControls::sendKnob (*row[2], 1).dimmed);
}

TEST_F (SlotOps, selectionMarksOneKindOfRowAtATime)
{
    auto& s = *row[0];
    // The first argument picks the kind of row: false for inserts, true for sends. Marking a send
    // takes the mark off the insert.
    StripInternals::of (s).slots.toggleSlotSelected (false, 1);
    StripInternals::of (s).slots.toggleSlotSelected (true, 0);
    EXPECT_FALSE ((bool) StripControls::insertBox (s, 1).getProperties()["slotSel"]);
    EXPECT_TRUE ((bool) StripControls::sendBox (s, 0).getProperties()["slotSel"]);
    StripInternals::of (s).slots.toggleSlotSelected (true, 0);
    StripInternals::of (s).slots.toggleSlotSelected (true, -1);
    StripInternals::of (s).slots.toggleSlotSelected (false, 4);
    // Three texts for five calls: rows -1 and 4 don't exist and say nothing, and the insert that
    // lost its mark to the send isn't announced either.
    EXPECT_EQ (announced(), (std::vector<juce::String> { "Insert 2 selected", "Send 1 selected", "Send 1 not selected" }));
}

TEST_F (SlotOps, aSwipePaintsRowsAndStripsAndADoubleClickSetsAllFour)
{
    StripView::mixerSendRows = 4;
    for (auto* s : row)
    {
        // Lays the strip out again, so that the four send rows are in place before points on them
        // are worked out.
        s->resized();
        for (int r = 0; r < 4; ++r)
        {
            // Each row gets a bus, row 0 id 2 up to row 3 id 5, because a swipe passes over rows
            // that are not in use.
            StripControls::sendBox (*s, r).addItem ("Bus", 2 + r);
            ChannelModelTestAccess::setSendChoice (s->channel().model(), r, 2 + r);
        }
    }
    auto& a = *row[0];
    ChannelModelTestAccess::setSendMuted (a.channel().model(), 2, true); // send 3 starts muted
    // Rows are 22 pixels apart, so row 2 is hit at y = 49. The point is taken inside the scrolled
    // content and so follows the scroll position.
    auto rowPoint = [] (ChannelStrip& s, int r)
    { return StripControls::sendContent (s).localPointToGlobal (juce::Point<int> (10, r * 22 + 5)); };
    // A press with Ctrl held at a screen position, given relative to the first send box. The click
    // count is what tells a swipe from a double-click.
    auto press = [&a] (juce::Point<int> screen, int clicks)
    {
        const auto local = StripControls::sendBox (a, 0).getLocalPoint (nullptr, screen).toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, juce::ModifierKeys::ctrlModifier, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &StripControls::sendBox (a, 0), &StripControls::sendBox (a, 0), juce::Time::getCurrentTime(), local,
                                 juce::Time::getCurrentTime(), clicks, false);
    };
    ASSERT_FALSE (StripControls::sendViewport (a).getScreenBounds().isEmpty());

    // The start row flips, and its new state is what the swipe paints. Send 1 was on, so this
    // swipe mutes.
    StripInternals::of (a).switches.beginToggleSwipe (true, 0, press (rowPoint (a, 0), 1));
    EXPECT_EQ (announced().back(), "Send 1 muted");
    // The pointer jumps from row 0 to row 2 without an event on row 1, which must be painted all
    // the same.
    StripInternals::of (a).switches.continueToggleSwipe (rowPoint (a, 2));
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE (StripControls::sendKnob (a, r).dimmed) << r;
    // Going back takes row 2 out of the swipe and restores it. It was muted beforehand, so it
    // stays muted.
    StripInternals::of (a).switches.continueToggleSwipe (rowPoint (a, 1));
    EXPECT_TRUE (StripControls::sendKnob (a, 2).dimmed); // its own earlier state
    // Row 2 is switched on while the swipe is away from it. Its state must be noted again when the
    // swipe returns, or leaving the row would bring back the old mute.
    ChannelModelTestAccess::setSendMuted (a.channel().model(), 2, false);
    StripInternals::of (a).switches.continueToggleSwipe (rowPoint (a, 2));
    StripInternals::of (a).switches.continueToggleSwipe (rowPoint (a, 1));
    EXPECT_FALSE (StripControls::sendKnob (a, 2).dimmed); // back as it was before the swipe reached it
    EXPECT_FALSE (StripControls::sendKnob (a, 3).dimmed);

    // Sideways: the row under the pointer on each strip crossed (the fourth row is out of
    // view at this height until the list is scrolled down to it).
    StripControls::sendViewport (*row[2]).setViewPosition (0, 4 * 22 - 2 - StripControls::sendViewport (*row[2]).getHeight());
    // One jump from the first strip to the third, so the second gets no event of its own and has
    // to be found as crossed.
    StripInternals::of (a).switches.continueToggleSwipe (rowPoint (*row[2], 3));
    EXPECT_TRUE (StripControls::sendKnob (*row[1], 0).dimmed); // crossed outside its rows: the start row
    EXPECT_TRUE (StripControls::sendKnob (*row[2], 3).dimmed);
    EXPECT_FALSE (StripControls::sendKnob (*row[2], 0).dimmed);
    // Ends the swipe. A later pointer movement must not go on painting with the old state.
    StripInternals::of (a).switches.resetToggleSwipe();
    StripInternals::of (a).switches.continueToggleSwipe (rowPoint (*row[1], 2));
    EXPECT_FALSE (StripControls::sendKnob (*row[1], 2).dimmed); // no swipe, nothing painted

    // A double-click: all four take the row's state (the first click flipped it already).
    StripControls::insertBox (a, 1).addItem ("EQ", eq);
    ChannelModelTestAccess::setInsertChoice (a.channel().model(), 1, eq);
    // Stands for the flip that the first click of the pair has already made.
    ChannelModelTestAccess::setInsertBypassed (a.channel().model(), 1, true);
    // A click count of 2 spreads the row's current state instead of flipping it again, and no
    // swipe begins.
    StripInternals::of (a).switches.beginToggleSwipe (false, 1, press (rowPoint (a, 0), 2));
    EXPECT_FALSE (StripInternals::of (a).switches.toggleSwipe.active);
    EXPECT_EQ (announced().back(), "All inserts bypassed");
    StripInternals::of (a).switches.beginToggleSwipe (false, 2, press (rowPoint (a, 0), 1)); // an unused row starts nothing
    EXPECT_FALSE (StripInternals::of (a).switches.toggleSwipe.active);
}

TEST_F (SlotOps, allInsertsMovedOntoAnInstrumentStripFillItFromItsSecondRow)
{
    auto& a = *row[0];
    auto& inst = make (ChannelStrip::Instrument, 1);
    parent.addAndMakeVisible (inst);
    arrange (a, { compressor, eq, utility, gate });
    auto* first = a.channel().effects()[0].get();
    // The second argument is the kind of slot, 1 for inserts and 2 for sends. The third is true to
    // copy and false to move. The result counts what the target took.
    EXPECT_EQ (a.transferSlots (inst, 1, false), 3);
    // Row 0 of an Instrument strip belongs to the instrument, so three rows are free for four
    // inserts.
    EXPECT_EQ (ids (inst), (std::array<int, 4> { 0, compressor, eq, utility }));
    EXPECT_EQ (ids (a), (std::array<int, 4> { gate, 0, 0, 0 })); // the one that found no room stays
    EXPECT_EQ (announced().back(), "3 inserts moved to Inst 1");
    EXPECT_NE (inst.channel().effects()[1].get(), first); // the target holds copies
    expectPublished (a);
    expectPublished (inst);

    // From an Instrument: its row 0 (the instrument) stays; onto an Audio strip from row 0.
    arrange (inst, { compressor, eq, 0, utility });
    auto& b = *row[1];
    arrange (b, { gate, 0, 0, 0 });
    // The eq in row 1 and the utility in row 3 are two rows apart and land in rows 0 and 2. The
    // gate that was in row 0 fits into row 1 between them.
    EXPECT_EQ (inst.transferSlots (b, 1, true), 2);
    EXPECT_EQ (ids (b), (std::array<int, 4> { eq, gate, utility, 0 })); // keeping their spacing, pushing gate down
    EXPECT_EQ (ids (inst), (std::array<int, 4> { compressor, eq, 0, utility }));
    EXPECT_EQ (announced().back(), "2 inserts copied to Audio 2");

    arrange (*row[2], { 0, 0, 0, 0 });
    EXPECT_EQ (row[2]->transferSlots (a, 1, false), 0);
    EXPECT_EQ (announced().back(), "Nothing to move");
}

TEST_F (SlotOps, sendsTransferredGoOnTopAndAMoveLeavesWhatTheTargetRefused)
{
    auto& a = *row[0];
    auto& b = *row[1];
    // Fills the send choosers with the buses on offer. A transfer leaves out a bus that the
    // target's chooser doesn't list.
    for (auto* s : row)
        StripInternals::of (*s).sends.refreshSendChoices (nullptr, false);
    // The raw chooser ids, where 1 means no bus.
    auto target = [] (ChannelStrip& s)
    {
        std::array<int, 4> t {};
        for (int r = 0; r < 4; ++r)
            t[(size_t) r] = StripControls::sendBox (s, r).getSelectedId();
        return t;
    };
    // Rows 0 and 2 are used with a gap between them. Unlike inserts, sends close up when
    // transferred and land in rows 0 and 1.
    ChannelModelTestAccess::setSendChoice (a.channel().model(), 0, 2);
    ChannelModelTestAccess::setSendChoice (a.channel().model(), 2, 3);
    StripInternals::of (a).sends.setSendLevel (2, -7.0f); // the channel's level, which its knob shows
    for (int r = 0; r < 3; ++r)
        ChannelModelTestAccess::setSendChoice (b.channel().model(), r, 4 + r);
    EXPECT_EQ (a.transferSlots (b, 2, true), 2);
    EXPECT_EQ (target (b), (std::array<int, 4> { 2, 3, 4, 5 })); // [A, B] onto [X, Y, Z]: Z dropped
    // The level set on the source's row 2 arrives in row 1 together with its bus.
    EXPECT_FLOAT_EQ (StripControls::sendKnob (b, 1).getLevel(), -7.0f);
    EXPECT_EQ (announced().back(), "2 sends copied to Audio 2");

    // Regression: a move cleared its rows with a notification, which carried the empty rows to
    // the linked strips: the target, selected too, lost what it had just received.
    a.setSelected (true);
    b.setSelected (true);
    EXPECT_EQ (a.transferSlots (b, 2, false), 2);
    // Lets queued notifications run first, so that one carrying the emptied rows to the target
    // would be caught by the checks below.
    testkit::pumpFor (20);
    EXPECT_EQ (target (a), (std::array<int, 4> { 1, 1, 1, 1 }));
    EXPECT_EQ (target (b)[0], 2);
    EXPECT_EQ (target (b)[1], 3);
    EXPECT_EQ (announced().back(), "2 sends moved to Audio 2");

    // A bus the target does not offer is not copied and stays on the source.
    auto& c = *row[2];
    StripInternals::of (c).sends.refreshSendChoices (nullptr, true); // only its current (empty) rows
    ChannelModelTestAccess::setSendChoice (a.channel().model(), 0, 2);
    // The target took nothing, so nothing may be cleared on the source either, or the send would
    // be lost.
    EXPECT_EQ (a.transferSlots (c, 2, false), 0);
    EXPECT_EQ (target (a)[0], 2);
    EXPECT_EQ (announced().back(), "Nothing to move");
}

TEST_F (SlotOps, anInsertHeaderDraggedOntoAnotherStripCarriesItsSlots)
{
    auto& a = *row[0];
    auto& b = *row[1];
    parent.addToDesktop (0); // only a showing strip takes a drop
    parent.setVisible (true);
    arrange (a, { compressor, 0, 0, 0 });
    // With no insert area laid out, the points below would not lie on a header.
    ASSERT_FALSE (StripInternals::of (a).bands.insertArea.isEmpty());
    const auto down = StripInternals::of (a).bands.insertArea.getPosition().translated (20, 4).toFloat();
    // A component that was pressed gets the whole drag in its own coordinates, so the point over
    // the second strip is converted through the shared parent into the first strip's.
    const auto over = (StripInternals::of (b).bands.insertArea.getPosition().translated (20, 10) + b.getPosition() - a.getPosition()).toFloat();
    auto event = [&a] (juce::Point<float> p, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &a, &a,
                                 juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    a.mouseDown (event (down, left));
    a.mouseDrag (event (over, left));
    // The release comes without the left button among its modifiers, as in a real mouse up.
    a.mouseUp (event (over, juce::ModifierKeys()));
    EXPECT_EQ (ids (b), (std::array<int, 4> { compressor, 0, 0, 0 }));
    EXPECT_EQ (ids (a), (std::array<int, 4> { 0, 0, 0, 0 }));

    // The same drag in the other direction with Alt held. The first strip was emptied by the move,
    // so a compressor there can only come from the copy.
    const juce::ModifierKeys leftAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    auto& bDown = b;
    const auto from = StripInternals::of (bDown).bands.insertArea.getPosition().translated (20, 4).toFloat();
    const auto back = (StripInternals::of (a).bands.insertArea.getPosition().translated (20, 10) + a.getPosition() - b.getPosition()).toFloat();
    // The press now starts on the second strip, so the events have to name it as their component
    // and use its coordinates.
    auto eventB = [&b] (juce::Point<float> p, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &b, &b,
                                 juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
    };
    b.mouseDown (eventB (from, leftAlt));
    b.mouseDrag (eventB (back, leftAlt));
    // Alt is still held when the button is let go.
    b.mouseUp (eventB (back, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (ids (a), (std::array<int, 4> { compressor, 0, 0, 0 })); // copied with Alt
    EXPECT_EQ (ids (b), (std::array<int, 4> { compressor, 0, 0, 0 }));
}

namespace
{
/** A light effect that counts how many exist. */
struct CountedEffect final : InsertEffect
{
    explicit CountedEffect (int c) : code (c) { ++alive; }
    ~CountedEffect() override { --alive; }
    int typeCode() const override { return code; }
    juce::String name() const override { return "Counted"; }
    int numParams() const override { return 1; }
    const ParamInfo* paramInfo (int) const override
    {
        // Static, because the caller gets a pointer that has to stay valid after the call.
        static const ParamInfo info { "Gain", -10.0f, 10.0f, 0.0f };
        return &info;
    }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    int code;
    // Shared by all instances and atomic, so it can be read or changed from any thread. It has to
    // return to 0 when the last effect goes.
    static inline std::atomic<int> alive { 0 };
};

// The engine's clock under the test's control, counted in nanoseconds: the division by 1,000,000
// further down turns it into the milliseconds that maintain takes.
std::atomic<uint64_t> fakeTicks { 1'000'000'000ull };
uint64_t fakeTickSource() noexcept
{
    return fakeTicks.load();
}
} // namespace

TEST_F (SlotOps, everyRingingEffectTypeRingsOutWhenRemovedAndNoOtherDoes)
{
    // Type 41 (the strip effect's Studio Vocal Reverb kind) used to be cut off at once.
    Channel::effectCreator = [] (int code) -> std::unique_ptr<InsertEffect>
    { return std::make_unique<CountedEffect> (code); };
    auto& s = *row[0];
    // The ringing codes plus 2, 37 and 42, the last two being the neighbours of the range 38 to
    // 41, where a wrong bound would show.
    for (const int code : { 5, 6, 38, 39, 40, 41, 2, 37, 42 })
    {
        // Written out here instead of asking ringsOn, so that ringsOn itself can be checked
        // against it below.
        const bool rings = code == 5 || code == 6 || (code >= 38 && code <= 41);
        arrange (s, { code, 0, 0, 0 });
        const auto fading = engine.deletion.fadeQueue.size();
        const auto buried = engine.deletion.graveyardSize();
        StripInternals::of (s).slots.removeInsert (0);
        // Just one of the two may grow: a ringing effect goes to the fade queue, any other to the
        // graveyard.
        EXPECT_EQ (engine.deletion.fadeQueue.size(), fading + (rings ? 1 : 0)) << code;
        EXPECT_EQ (engine.deletion.graveyardSize(), buried + (rings ? 0 : 1)) << code;
        EXPECT_EQ (ChannelStrip::ringsOn (code), rings) << code;
    }
}

TEST_F (SlotOps, manyOperationsWhileAnotherThreadReadsTheSlotsFreeEachEffectOnce)
{
    Channel::effectCreator = [] (int code) -> std::unique_ptr<InsertEffect>
    { return std::make_unique<CountedEffect> (code); };
    // Time now stands still until the test moves it, so how long the operations really take has no
    // influence on what is freed.
    engine.setTickSource (&fakeTickSource);
    auto& a = *row[0];
    auto& b = *row[1];
    arrange (a, { 2, 3, 4, 9 });
    arrange (b, { 10, 11, 0, 0 });

    std::atomic<bool> reading { true };
    std::atomic<long> reads { 0 };
    // Plays the audio thread's part: it loads each slot's pointer and calls into the effect. An
    // effect freed while its pointer could still be in use would be touched here after its end.
    auto reader = [&]
    {
        while (reading.load())
            for (auto* s : { &a, &b })
                for (auto& slot : s->channel().engine().inserts)
                    if (auto* e = slot.load())
                        reads += e->typeCode() > 0 ? 1 : 0;
    };
    // A fixed seed gives the same sequence of operations on each run, so a failure can be
    // repeated.
    std::mt19937 random (7);
    auto run = [&] (int count)
    {
        std::thread thread (reader);
        for (int i = 0; i < count; ++i)
        {
            auto& s = (random() & 1) ? a : b;
            // The other strip, used as the source of copies and the target of transfers.
            auto& o = &s == &a ? b : a;
            const int x = (int) (random() % 4), y = (int) (random() % 4);
            switch (random() % 5)
            {
                case 0:
                    StripInternals::of (s).slots.copyInsertFrom (o, x, y, (random() & 1) != 0);
                    break;
                case 1:
                    StripInternals::of (s).slots.moveInsert (x, y);
                    break;
                case 2:
                    StripInternals::of (s).slots.removeInsert (x);
                    break;
                case 3:
                    s.transferSlots (o, 1, (random() & 1) != 0);
                    break;
                default:
                    // Refills a strip whose first slot is empty, with a code from 2 to 9 and an eq
                    // below it. Without this, removals and moves could leave little for the later
                    // operations to work on.
                    if (ids (s)[0] == 0)
                        arrange (s, { 2 + (int) (random() % 8), 3, 0, 0 });
                    break;
            }
        }
        // The reader must see the flag fall before it can be joined. It is raised again
        // afterwards, or the next run's reader would stop at once.
        reading = false;
        thread.join();
        reading = true;
    };
    for (int batch = 0; batch < 20; ++batch)
    {
        // 20 batches of 500 make 10,000 operations. The reader has been joined when run returns,
        // so the checks after it compare slots that no longer change.
        run (500);
        expectPublished (a);
        expectPublished (b);
        // Nothing retired is freed before the engine's delay; after it, all of it.
        fakeTicks += 2'000'000'000ull;
        // Both the clock and the number of audio callbacks are moved on and handed to maintain.
        // After the first batch the clock stands at 3,000 ms.
        engine.callbackCount += 20;
        engine.deletion.maintain ((uint32_t) (fakeTicks.load() / 1'000'000ull), engine.callbackCount.load());
    }
    EXPECT_GT (reads.load(), 0);
    // A last pass a further 5,000 ms and 100 callbacks ahead, so that nothing is still waiting for
    // its delay when the effects are counted.
    engine.deletion.maintain ((uint32_t) (fakeTicks.load() / 1'000'000ull) + 5000, engine.callbackCount.load() + 100);
    const int inSlots = [&]
    {
        int n = 0;
        for (auto* s : { &a, &b })
            for (auto& e : s->channel().effects())
                n += e != nullptr ? 1 : 0;
        return n;
    }();
    // Each living effect must be in a slot or in the fade queue, which still holds the ringing
    // ones. A higher count means an effect was never freed, a lower one that an effect was freed
    // twice.
    EXPECT_EQ (CountedEffect::alive.load(), inSlots + (int) engine.deletion.fadeQueue.size());
    // The strips go before the channels they show.
    strips.clear();
    mixerModel.clear(); // the channels, and the effects in their slots, end with the model's hold
    // The three lists describe the same entries by position, so they are emptied together.
    engine.deletion.fadeQueue.clear();
    engine.deletion.fadeQueueGain.clear();
    engine.deletion.fadeQueueStamp.clear();
    EXPECT_EQ (CountedEffect::alive.load(), 0);
}
