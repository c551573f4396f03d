// The insert editor windows of a strip (under Xvfb, on a fake display): the
// remembered size against the natural one, the place remembered for 30 s
// after the effect was changed from the window, the key-source choices an
// editor offers, windows closed by slot operations, a plug-in's editor going
// before its instance, and a strip deleted with editors open and a learn
// waiting.

#include "RoutingFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/RouteNames.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/control/FakeLearnHost.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SizedEditorMaker.h"
#include "tests/ui/controls/FakeWindowHost.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectWindow.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <algorithm>

namespace
{
constexpr int eq = 3, compressor = 4, utility = 49;

struct InsertEditors : RoutingFixture
{
    void SetUp() override
    {
        RoutingFixture::SetUp();
        host.screens = std::vector<ScreenArea> { { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } } };
        InsertsSection::editorClock = [this]
        { return clock; };
    }

    void TearDown() override
    {
        strips.clear();
        testkit::pumpFor (10);
        registerEffectEditorMaker (utility, {}); // the tests that size an editor use this code
        InsertsSection::editorClock = []
        { return juce::Time::getMillisecondCounter(); };
        RoutingFixture::TearDown();
    }

    static void put (ChannelStrip& s, int k, int code)
    {
        StripInternals::of (s).insertMenus.refreshInsertSlotMenu (k);
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
        s.channel().setInsertEffect (k, Channel::effectCreator (code));
    }

    static EffectWindow* windowOf (ChannelStrip& s, int k) { return dynamic_cast<EffectWindow*> (StripInternals::of (s).insertsSection.insertWindows[(size_t) k].get()); }

    juce::uint32 clock = 100000;
    FakeWindowHost host;
};
} // namespace

TEST_F (InsertEditors, aBuiltInEditorOpensScaledToTheDisplayWithinItsLimits)
{
    const struct
    {
        int w0, h0, userW, userH, w, h;
    } cases[] = {
        { 800, 500, 1440, 900, 1024, 706 }, // held at 1.28, the bar (66) unscaled
        // Held at 0.6 for the height, so shown at natural size in a scrolling frame: as wide as the
        // editor and its vertical bar (8), never scrolled sideways on a screen that holds it.
        { 1000, 1200, 1280, 800, 1008, 786 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w0);
        host.screens = std::vector<ScreenArea> { { { 0, 0, c.userW, c.userH }, { 0, 0, c.userW, c.userH } } };
        registerEffectEditorMaker (utility, [c] (InsertEffect&)
                                   {
                                       auto editor = std::make_unique<juce::Component>();
                                       editor->setSize (c.w0, c.h0);
                                       return editor; });
        auto& s = make();
        put (s, 0, utility);
        ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
        auto* w = windowOf (s, 0);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getWidth(), c.w);
        EXPECT_EQ (w->getHeight(), c.h);
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, c.userW, c.userH).contains (w->getBounds()));
        strips.clear();
    }
}

TEST_F (InsertEditors, aRememberedSizeIsUsedOnlyFromEightyFivePercentOfTheNaturalSize)
{
    // An editor whose window's natural size is 600 x 400 (334 plus the 66-pixel bar).
    registerEffectEditorMaker (utility, [] (InsertEffect&)
                               {
                                   auto editor = std::make_unique<juce::Component>();
                                   editor->setSize (600, 334);
                                   return editor; });
    auto& s = make();
    put (s, 0, utility);
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
    const auto opened = windowOf (s, 0)->getBounds().getWidth();
    EXPECT_EQ (opened, 768); // 1.28 x on the large display

    StripInternals::of (s).insertsSection.closeInsertEditor (0);
    s.channel().model().setEditorSize (0, { 500, 400 }); // below 510: ignored, and kept
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
    EXPECT_EQ (windowOf (s, 0)->getWidth(), opened);
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertEditorSize (0), std::make_pair (500, 400));

    StripInternals::of (s).insertsSection.closeInsertEditor (0);
    s.channel().model().setEditorSize (0, { 520, 400 });
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
    EXPECT_EQ (windowOf (s, 0)->getWidth(), 520); // the constrainer keeps the editor's shape
    EXPECT_EQ (windowOf (s, 0)->getHeight(), 289 + 66);
}

TEST_F (InsertEditors, anEffectChosenInTheWindowOpensWhereTheOldOneWasWithinThirtySeconds)
{
    const testkit::SizedEditorMaker eqEditor (3, 712, 388); // the parametric EQ editor's natural size
    auto& s = make();
    put (s, 1, compressor);
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (1));
    windowOf (s, 1)->setTopLeftPosition (300, 200);

    StripInternals::of (s).insertMenus.handleInsertMenuFromResult (1, compressor, compressor); // the same effect: nothing
    EXPECT_EQ (StripInternals::of (s).insertsSection.editorPositionUntil[1], 0u);

    StripInternals::of (s).insertMenus.handleInsertMenuFromResult (1, compressor, eq);
    EXPECT_EQ (StripControls::insertBox (s, 1).getSelectedId(), eq);
    tickMixer(); // closes the old window, makes the EQ and opens its editor
    ASSERT_NE (windowOf (s, 1), nullptr);
    EXPECT_EQ (windowOf (s, 1)->getName(), "Audio 1 - EQ");
    EXPECT_EQ (windowOf (s, 1)->getPosition(), juce::Point<int> (300, 200));
    EXPECT_EQ (StripInternals::of (s).insertsSection.editorPositionUntil[1], 0u); // used once

    windowOf (s, 1)->setTopLeftPosition (500, 300);
    StripInternals::of (s).insertMenus.handleInsertMenuFromResult (1, eq, utility);
    clock += 30001;
    tickMixer();
    ASSERT_NE (windowOf (s, 1), nullptr);
    EXPECT_NE (windowOf (s, 1)->getPosition(), juce::Point<int> (500, 300)); // too late: centred again
    EXPECT_EQ (windowOf (s, 1)->getX(), 960 - windowOf (s, 1)->getWidth() / 2);

    // A slot operation closes every editor window of the strip, and clears the marks.
    put (s, 3, compressor);
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (3));
    StripInternals::of (s).slots.moveInsert (3, 0);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (StripInternals::of (s).insertsSection.insertWindows[(size_t) k], nullptr) << k;
        EXPECT_FALSE ((bool) StripControls::insertBox (s, k).getProperties()["fxOpen"]) << k;
    }
}

TEST_F (InsertEditors, keyChoicesOfferOtherChannelsAndBusesMarkingWhatWouldLoop)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 1, 1, { 4, 1, 1, 1 }); // send 1 to bus 3
    auto& fed = add (mixer, ChannelStrip::Audio, 2, 15, 1); // listens to bus 3
    auto& aux = add (mixer, ChannelStrip::Aux, 1, 17, 1);
    add (mixer, ChannelStrip::Group, 1, 17, 1);
    add (mixer, ChannelStrip::Master, 1, 17, 26);
    // A VCA's head is an Aux channel that carries no audio: never a key.
    auto& vca = add (mixer, ChannelStrip::Aux, 2, 17, 1);
    vca.channel().setLink (&ChannelModel::Links::vcaHead, true);
    vca.setChannelName ("VCA 1");
    fed.setChannelName ("Fed");
    aux.setChannelName ("Verb Aux");
    put (a, 0, compressor);
    auto& effect = *a.channel().effects()[0];
    ASSERT_GE (effect.keyParamIndex(), 0);

    auto options = StripInternals::of (a).insertsSection.keyOptionsForSlot (0);
    juce::StringArray rows;
    for (const auto& o : options)
        rows.add (juce::String (o.code) + " " + o.label + (o.flag ? "" : " (loop)"));
    EXPECT_EQ (rows.joinIntoString (", "), juce::String ("0 Internal, ") + juce::String (channelCode (0, 2)) + " Fed (loop), "
                                               + juce::String (channelCode (2, 1)) + " Verb Aux, 5001 " + busDisplayName (1) + ", 5002 "
                                               + busDisplayName (2) + ", 5003 " + busDisplayName (3) + " (loop), 5004 " + busDisplayName (4));

    effect.setParamClamped (effect.keyParamIndex(), 5012.0f);
    options = StripInternals::of (a).insertsSection.keyOptionsForSlot (0);
    EXPECT_EQ (options.back().code, 5012);
    EXPECT_EQ (std::count_if (options.begin(), options.end(), [] (const KeyOption& o)
                              { return o.code > 5000; }),
               12);

    // The opened editor's providers hold the strip weakly.
    ASSERT_TRUE (StripInternals::of (a).insertsSection.openInsertEditor (0));
    ASSERT_TRUE (effect.keyOptions != nullptr && effect.keyLabel != nullptr);
    EXPECT_EQ (effect.keyLabel (channelCode (2, 1)), "Verb Aux");
    StripInternals::of (a).insertsSection.closeInsertEditor (0);
    const auto provider = effect.keyOptions;
    const auto label = effect.keyLabel;
    strips.clear();
    const auto alone = provider();
    ASSERT_EQ (alone.size(), 1u);
    EXPECT_EQ (alone[0].code, 0);
    EXPECT_EQ (label (channelCode (2, 1)), "");
}

TEST_F (InsertEditors, aPlugInsEditorGoesWhileItsInstanceLivesWhenClosedAndWhenTheEffectIsRemoved)
{
    // A plug-in's editor tells its instance when it is deleted, so its window must go first.
    constexpr int hosted = 0x40000777;
    auto& s = make();
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, hosted, "Fake");
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, hosted, false);
    s.channel().setInsertEffect (0, std::make_unique<HostedPluginEffect> (
                                        std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Fake;editor=300x200")),
                                        hosted, false));
    auto* effect = dynamic_cast<HostedPluginEffect*> (s.channel().effects()[0].get());
    ASSERT_NE (effect, nullptr);
    const auto windowsBefore = openEffectWindows().size();

    // Closed from its window, the effect staying: the instance hears of it and keeps working.
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
    ASSERT_NE (effect->instance->getActiveEditor(), nullptr);
    windowOf (s, 0)->closeButtonPressed();
    testkit::pumpFor (20);
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertWindows[0], nullptr);
    EXPECT_EQ (effect->instance->getActiveEditor(), nullptr);
    EXPECT_EQ (openEffectWindows().size(), windowsBefore);

    // Open again, then the effect removed: the window goes with it, nothing left to run.
    ASSERT_TRUE (StripInternals::of (s).insertsSection.openInsertEditor (0));
    EXPECT_NE (effect->instance->getActiveEditor(), nullptr);
    s.channel().setInsertEffect (0, nullptr);
    EXPECT_EQ (s.channel().effects()[0], nullptr);
    EXPECT_EQ (StripInternals::of (s).insertsSection.insertWindows[0], nullptr);
    EXPECT_FALSE (StripControls::insertBox (s, 0).getProperties().contains ("fxOpen"));
    EXPECT_EQ (openEffectWindows().size(), windowsBefore);
    testkit::pumpFor (20);
}

TEST_F (InsertEditors, aStripDeletedWithEditorsOpenAndALearnWaitingLeavesNothingBehind)
{
    AudioEngine engine;
    OfflineAudioDevice device (2, 2, 48000.0, 256);
    ProgramFlags::processing64.store (true);
    engine.retro.enabled.store (false);
    engine.audioDeviceAboutToStart (&device);
    mixerModel.playOn (engine);

    juce::Component mixer;
    auto& three = add (mixer, ChannelStrip::Instrument, 3, 17, 1);
    auto& thirty = add (mixer, ChannelStrip::Instrument, 30, 17, 1);
    for (auto* s : { &three, &thirty })
    {
        put (*s, 1, compressor);
        put (*s, 2, eq);
        ASSERT_TRUE (StripInternals::of (*s).insertsSection.openInsertEditor (1));
        ASSERT_TRUE (StripInternals::of (*s).insertsSection.openInsertEditor (2));
    }
    three.setSelected (true);
    StripSelection::setAnchor (three);
    StripSlots::slotDrag = { true, &thirty, &three, 1, 2 };
    const auto windowsBefore = openEffectWindows().size();
    const auto channelsBefore = engine.channels.size();

    // A learn on channel 1:30 is not one of channel 1:3's.
    FakeLearnHost learnHost;
    learnHost.waitingTarget = "1:30/bypass1";
    const auto& cancelled = learnHost.cancelled;
    forget (three);
    EXPECT_TRUE (cancelled.isEmpty());
    EXPECT_EQ (openEffectWindows().size(), windowsBefore - 2);
    EXPECT_EQ (engine.channels.size(), channelsBefore - 1);
    EXPECT_TRUE (selected().empty());
    EXPECT_EQ (anchor(), nullptr);
    EXPECT_FALSE (StripSlots::slotDrag.active);

    auto* effect = thirty.channel().effects()[1].get();
    StripInternals::of (thirty).editors.showNameEditor();
    forget (thirty);
    EXPECT_EQ (cancelled, juce::StringArray ("1:30/bypass1"));
    EXPECT_EQ (openEffectWindows().size(), windowsBefore - 4);
    (void) effect;
    testkit::pumpFor (20); // the name editor's deferred deletion and the order update find nothing
    mixerModel.clear(); // before the engine goes
}

TEST_F (InsertEditors, closingTheNameEditorLetsGoOfItAndRenewsTheSourceLists)
{
    juce::Component mixer;
    auto& aux = add (mixer, ChannelStrip::Aux, 1, 17, 1);
    add (mixer, ChannelStrip::Audio, 1, 17, 1);
    const struct
    {
        const char* typed;
        bool commit;
        const char* name;
    } cases[] = {
        { "  Verb  ", true, "Verb" }, // outer blanks go
        { "   ", true, "Verb" }, // blank: the name stays
        { "Hall", false, "Verb" }, // Escape
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        StripInternals::of (aux).editors.showNameEditor();
        auto* editor = StripInternals::of (aux).editors.nameEditor.get();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.typed, juce::dontSendNotification);
        StripInternals::of (aux).editors.closeNameEditor (c.commit);
        EXPECT_EQ (aux.channel().identity().name, c.name);
        EXPECT_EQ (StripInternals::of (aux).editors.nameEditor, nullptr);
        EXPECT_LT (aux.getIndexOfChildComponent (editor), 0); // not left behind, hidden, among the children
        EXPECT_TRUE (StripRouting::lastSourceSignature.contains (juce::String (c.name) + "/"));
        testkit::pumpFor (5);
    }
}
