// The mixer document applied and scenes recalled on the real main window
// while its engine renders on the offline device's clock thread: strips made,
// faded out and removed, reordered, their inserts swapped under the fade and
// faded up again 80 ms later, with the window's timer ticking the strips in
// between. Run under the TSan build, every write of an engine record that
// skips the engine's lock or its atomics shows here. ZANTU_STRESS_TICKS caps
// the number of rounds.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/OfflineAudioDevice.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/EngineBlocks.h"
#include "tests/support/StressCount.h"
#include "ui/strip/StripInternals.h"

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr int compressorCode = 4, reverbCode = 5, delayCode = 6, eqCode = 3;

/** The state without its strip entry k. */
juce::var without (const juce::var& from, int k)
{
    auto state = from.clone();
    auto entries = state["strips"].clone();
    entries.getArray()->remove (k);
    state.getDynamicObject()->setProperty ("strips", entries);
    return state;
}

bool registered (MainComponent& main, ChannelStrip& strip)
{
    const auto& channels = main.engine.channels;
    return std::find (channels.begin(), channels.end(), &strip.channel().engine()) != channels.end();
}
} // namespace

using MixerDocumentThreads = MainFixture;

TEST_F (MixerDocumentThreads, documentsAppliedAndScenesRecalledWhileTheDeviceRendersLeaveEveryStripPlaying)
{
    main = std::make_unique<MainComponent>();
    auto& engine = main->engine;
    ASSERT_TRUE (testkit::waitForBlocks (engine, 4)) << "the offline device renders the window's engine";

    const auto base = main->document->captureMixerState (false);
    juce::StringArray names;
    for (auto* s : main->mixer.strips)
        names.add (s->channel().identity().name);

    // Four documents: inserts swapped on Audio 1 (each swap fades it), a fader and an insert
    // on Audio 2, and one without Aux 1 (faded out and removed, made again by the next).
    const auto compressed = withSettings (base, 0, [] (ChannelSettings& s)
                                          {
        s.insertId[1] = compressorCode;
        s.insertId[5] = eqCode; });
    const auto delayed = withSettings (compressed, 0, [] (ChannelSettings& s)
                                       {
        s.insertId[1] = delayCode;
        s.fader = -6.0; });
    const auto quieter = withSettings (delayed, 1, [] (ChannelSettings& s)
                                       {
        s.fader = -12.0;
        s.insertId[0] = compressorCode; });
    const auto noAux = without (compressed, 5);
    const std::array<juce::var, 5> documents { compressed, delayed, noAux, quieter, base };

    // Two scenes beside the first, recalled in turn (the window's own recall: undo step, fade).
    main->sceneDocument->scenes.push_back ({ "Delayed", delayed, false });
    main->sceneDocument->scenes.push_back ({ "No Aux", noAux, false });

    const int rounds = testkit::stressCount (30);
    int fadedRounds = 0;
    for (int round = 0; round < rounds; ++round)
    {
        if (round % 3 == 2)
            main->sceneDocument->recallScene (1 + (round / 3) % 2);
        else
            main->document->applyMixerState (documents[(size_t) round % documents.size()]);
        if (main->mixer.strips[0]->channel().engine().loadGainTarget.load() == 0.0f)
            ++fadedRounds;
        // Sometimes the next apply comes before the 80 ms fade-up, sometimes after it; the
        // window's timer ticks the strips either way.
        runMessages (round % 2 == 0 ? 10 : 120);
        ASSERT_TRUE (testkit::waitForBlocks (engine, 1)) << "round " << round;
    }
    main->sceneDocument->recallScene (0);
    main->document->applyMixerState (base);
    runMessages (250);

    EXPECT_GT (fadedRounds, 0) << "some applies swapped inserts under the fade";
    EXPECT_EQ (engine.nonFiniteOutputCount.load(), 0);
    juce::StringArray after;
    for (auto* s : main->mixer.strips)
        after.add (s->channel().identity().name);
    EXPECT_EQ (after, names);
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), MixerDocument::toJson (base));
    EXPECT_EQ (engine.channels.size(), (size_t) main->mixer.strips.size());
    for (auto* strip : main->mixer.strips)
    {
        EXPECT_TRUE (registered (*main, *strip)) << strip->channel().identity().name;
        EXPECT_EQ (strip->channel().engine().loadGainTarget.load(), 1.0f) << strip->channel().identity().name << " is faded up again";
        EXPECT_FALSE (strip->channel().engine().removing.load()) << strip->channel().identity().name;
    }
    EXPECT_EQ (main->document->pendingFadeIns.size(), 0u);
    EXPECT_FALSE (main->isApplyingMixerState());
}

//==================================================================================================
namespace
{
/** The window's engine driven block by block on the message thread (the device's clock thread
    let go of it), a 50 Hz sine on device input 1 and device output 1 recorded, with the
    window's timers run between blocks. */
struct ManualRender
{
    static constexpr int channels = 8, block = 256;
    static constexpr double rate = 48000.0;

    explicit ManualRender (MainComponent& m) : main (m)
    {
        main.deviceManager.removeAudioCallback (&main.engine);
        main.engine.audioDeviceAboutToStart (&device);
        for (auto& b : ins)
            b.assign ((size_t) block, 0.0f);
        for (auto& b : outs)
            b.assign ((size_t) block, 0.0f);
    }

    void run (int blocks)
    {
        std::array<const float*, channels> inPtrs {};
        std::array<float*, channels> outPtrs {};
        for (int c = 0; c < channels; ++c)
        {
            inPtrs[(size_t) c] = ins[(size_t) c].data();
            outPtrs[(size_t) c] = outs[(size_t) c].data();
        }
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
                ins[0][(size_t) i] = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * (double) phase++ / rate);
            main.engine.audioDeviceIOCallbackWithContext (inPtrs.data(), channels, outPtrs.data(), channels, block, {});
            recorded.insert (recorded.end(), outs[0].begin(), outs[0].end());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    /** A new Audio channel on device input 1, as its input menu (or ZANTU_DEV_INPUT) gives it. */
    ChannelStrip* addPlayingChannel()
    {
        auto* strip = main.mixer.stripFor (main.mixer.addChannel (ChannelStrip::Audio));
        if (strip == nullptr)
            return nullptr;
        if (StripControls::inputBox (*strip).indexOfItemId (1) < 0)
            StripControls::inputBox (*strip).addItem ("1", 1);
        ChannelModelTestAccess::setInputChoice (strip->channel().model(), 1);
        strip->channel().engine().inputId.store (1);
        main.engine.requestOrderUpdate();
        // A user's doing, as the menu click would note it: without it, a change settling within
        // the first seconds after the history's reset (a slow build on a loaded machine) is
        // folded into the starting point and there is nothing to undo.
        main.document->noteUserInput();
        return strip;
    }

    /** Renders until the strip has gone; false after 20 s. */
    bool runUntilGone (const juce::Component::SafePointer<ChannelStrip>& strip)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (strip != nullptr && juce::Time::getMillisecondCounter() < deadline)
            run (1);
        return strip == nullptr;
    }

    /** The largest change from one sample to the next in [from, to). */
    float largestStep (size_t from, size_t to) const
    {
        float step = 0.0f;
        for (size_t i = std::max<size_t> (from, 1); i < std::min (to, recorded.size()); ++i)
            step = std::max (step, std::abs (recorded[i] - recorded[i - 1]));
        return step;
    }

    float peak (size_t from, size_t to) const
    {
        float p = 0.0f;
        for (size_t i = from; i < std::min (to, recorded.size()); ++i)
            p = std::max (p, std::abs (recorded[i]));
        return p;
    }

    MainComponent& main;
    OfflineAudioDevice device { channels, channels, rate, block };
    std::array<std::vector<float>, channels> ins, outs;
    std::vector<float> recorded;
    long phase = 0;
};
} // namespace

TEST_F (MixerDocumentThreads, aChannelTakenAwayByUndoFadesOutWithoutAStepAndRedoStaysPossible)
{
    main = std::make_unique<MainComponent>();
    ManualRender render (*main);
    main->document->resetUndoHistory();
    auto* added = render.addPlayingChannel();
    ASSERT_NE (added, nullptr);
    const int number = added->channel().identity().index;
    juce::Component::SafePointer<ChannelStrip> strip (added);

    render.run (60);
    main->document->pushUndoIfChanged(); // the new channel is an undo step of its own
    const size_t undoneAt = render.recorded.size();
    ASSERT_GT (render.peak (undoneAt - 9600, undoneAt), 0.05f) << "the new channel is heard before the undo";
    const float ownSlope = render.largestStep (undoneAt - 9600, undoneAt);

    main->document->undo();
    ASSERT_NE (strip, nullptr) << "the strip stays while it fades out";
    EXPECT_FALSE (strip->isVisible());
    ASSERT_TRUE (render.runUntilGone (strip)) << "the strip goes once it has faded out";
    render.run (20);

    // No step at the removal: nothing changes faster than the playing sine did, by more than -60 dBFS.
    EXPECT_LT (render.largestStep (undoneAt, render.recorded.size()), ownSlope + 0.001f);
    EXPECT_LT (render.peak (render.recorded.size() - 2560, render.recorded.size()), 1.0e-6f);
    EXPECT_EQ (main->engine.nonFiniteOutputCount.load(), 0);

    // The state the undo left is the one without the strip: redo is still offered and brings it back.
    EXPECT_TRUE (main->document->canRedo());
    main->document->redo();
    EXPECT_NE (findStrip (*main, ChannelStrip::Audio, number), nullptr);
}

TEST_F (MixerDocumentThreads, theReverbOfARemovedChannelRingsOnWithoutAGapOrAStep)
{
    // Deleted, taken away by undo and by a scene recall: every road ends in the same fading
    // removal, whose tail must go on through the channel's own fader and route.
    enum class Road
    {
        remove,
        undo,
        scene
    };
    for (const auto road : { Road::remove, Road::undo, Road::scene })
    {
        SCOPED_TRACE (road == Road::remove ? "deleted" : road == Road::undo ? "undone"
                                                                            : "scene recalled");
        main = std::make_unique<MainComponent>();
        ManualRender render (*main);
        main->document->resetUndoHistory();
        main->sceneDocument->scenes.push_back ({ "Without", main->document->captureMixerState (false), false });
        auto* added = render.addPlayingChannel();
        ASSERT_NE (added, nullptr);
        // A Reverb in the first slot, chosen the way its menu does (without opening its window).
        StripInternals::of (*added).insertsSection.suppressEditorOpen[0] = true;
        StripInternals::of (*added).insertsSection.setInsertSlotChoice (0, reverbCode, false);
        juce::Component::SafePointer<ChannelStrip> strip (added);

        render.run (200);
        ASSERT_NE (added->channel().effects()[0], nullptr);
        main->document->pushUndoIfChanged();
        const size_t removedAt = render.recorded.size();
        ASSERT_GT (render.peak (removedAt - 9600, removedAt), 0.02f) << "the channel is heard before its removal";
        const float ownSlope = render.largestStep (removedAt - 9600, removedAt);

        if (road == Road::remove)
            main->mixer.confirmDeleteChannels ({ strip });
        else if (road == Road::undo)
            main->document->undo();
        else
            main->sceneDocument->recallScene ((int) main->sceneDocument->scenes.size() - 1);
        ASSERT_TRUE (render.runUntilGone (strip));
        const size_t goneAt = render.recorded.size();
        render.run (40);

        // Nothing changes faster than the playing signal did, by more than -60 dBFS.
        EXPECT_LT (render.largestStep (removedAt, render.recorded.size()), ownSlope + 0.001f);
        // The tail is heard in every block after the strip has gone, not only later.
        for (size_t b = goneAt; b < goneAt + 8 * (size_t) ManualRender::block; b += ManualRender::block)
            EXPECT_GT (render.peak (b, b + ManualRender::block), 1.0e-4f) << "block " << (b - goneAt) / ManualRender::block << " after";
        EXPECT_GT (render.peak (goneAt, goneAt + 4800), 0.001f) << "the tail rings on";
        EXPECT_EQ (main->engine.nonFiniteOutputCount.load(), 0);
        main.reset();
    }
}

TEST_F (MixerDocumentThreads, aStripTakenBackDuringItsRemovalStaysAndPlays)
{
    main = std::make_unique<MainComponent>();
    ManualRender render (*main);
    main->document->resetUndoHistory();
    const auto all = main->document->captureMixerState (false);
    auto* aux = findStrip (*main, ChannelStrip::Aux, 1);
    ASSERT_NE (aux, nullptr);
    juce::Component::SafePointer<ChannelStrip> kept (aux);

    auto without = all.clone();
    auto entries = without["strips"].clone();
    for (int k = entries.size(); --k >= 0;)
        if ((int) entries[k]["type"] == ChannelStrip::Aux)
            entries.getArray()->remove (k);
    without.getDynamicObject()->setProperty ("strips", entries);

    main->document->applyMixerState (without);
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (kept->channel().engine().removing.load());
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), MixerDocument::toJson (without))
        << "a strip on its way out is in no capture";

    main->document->applyMixerState (all); // before the removal's first step
    render.run (60);
    ASSERT_NE (kept, nullptr) << "the removal left the strip it gave back alone";
    EXPECT_TRUE (kept->isVisible());
    EXPECT_FALSE (kept->channel().engine().removing.load());
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), MixerDocument::toJson (all));
}
