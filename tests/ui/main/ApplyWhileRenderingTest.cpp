// The mixer document applied and scenes recalled on the real main window
// while its engine renders on the offline device's clock thread: strips made,
// faded out and removed, reordered, their inserts swapped under the fade and
// faded up again 80 ms later, with the window's timer ticking the strips in
// between. Run under the TSan build, every write of an engine record that
// skips the engine's lock or its atomics shows here. ZANTU_STRESS_TICKS caps
// the number of rounds.

#include "MainFixture.h"

#include "tests/support/EngineBlocks.h"
#include "tests/support/StressCount.h"

#include <chrono>
#include <thread>

namespace
{
constexpr int compressorCode = 4, delayCode = 6, eqCode = 3;

/** The state with strip entry k's settings edited. */
juce::var withSettings (const juce::var& from, int k, const std::function<void (ChannelSettings&)>& edit)
{
    auto state = from.clone();
    auto entry = state["strips"][k].clone();
    auto settings = ChannelSettings::read (entry["settings"]);
    edit (settings);
    entry.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));
    state["strips"].getArray()->set (k, entry);
    return state;
}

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
    return std::find (channels.begin(), channels.end(), &strip.engineChannel) != channels.end();
}
} // namespace

using MixerDocumentThreads = MainFixture;

TEST_F (MixerDocumentThreads, documentsAppliedAndScenesRecalledWhileTheDeviceRendersLeaveEveryStripPlaying)
{
    main = std::make_unique<MainComponent>();
    auto& engine = main->engine;
    ASSERT_TRUE (testkit::waitForBlocks (engine, 4)) << "the offline device renders the window's engine";

    const auto base = main->captureMixerState (false);
    juce::StringArray names;
    for (auto* s : main->strips)
        names.add (s->name);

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
    main->scenes.push_back ({ "Delayed", delayed, false });
    main->scenes.push_back ({ "No Aux", noAux, false });

    const int rounds = testkit::stressCount (30);
    int fadedRounds = 0;
    for (int round = 0; round < rounds; ++round)
    {
        if (round % 3 == 2)
            main->recallScene (1 + (round / 3) % 2);
        else
            main->applyMixerState (documents[(size_t) round % documents.size()]);
        if (main->strips[0]->engineChannel.loadGainTarget.load() == 0.0f)
            ++fadedRounds;
        // Sometimes the next apply comes before the 80 ms fade-up, sometimes after it; the
        // window's timer ticks the strips either way.
        runMessages (round % 2 == 0 ? 10 : 120);
        ASSERT_TRUE (testkit::waitForBlocks (engine, 1)) << "round " << round;
    }
    main->recallScene (0);
    main->applyMixerState (base);
    runMessages (250);

    EXPECT_GT (fadedRounds, 0) << "some applies swapped inserts under the fade";
    EXPECT_EQ (engine.nonFiniteOutputCount.load(), 0);
    juce::StringArray after;
    for (auto* s : main->strips)
        after.add (s->name);
    EXPECT_EQ (after, names);
    EXPECT_EQ (MixerDocument::toJson (main->captureMixerState (false)), MixerDocument::toJson (base));
    EXPECT_EQ (engine.channels.size(), (size_t) main->strips.size());
    for (auto* strip : main->strips)
    {
        EXPECT_TRUE (registered (*main, *strip)) << strip->name;
        EXPECT_EQ (strip->engineChannel.loadGainTarget.load(), 1.0f) << strip->name << " is faded up again";
        EXPECT_FALSE (strip->engineChannel.removing.load()) << strip->name;
    }
    EXPECT_EQ (main->document->pendingFadeIns.size(), 0u);
    EXPECT_FALSE (main->isApplyingMixerState());
}
