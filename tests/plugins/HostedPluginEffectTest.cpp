/*
 * Checks how an effect wrapping a hosted plug-in negotiates channel layouts, moves audio, MIDI and
 * keys, keeps the plug-in's state as text, and recovers from bad output. Tests that need an effect
 * build it through make, which scripts a fake from a text id, or makeProbe, which takes explicit
 * buses. Both hand the plug-in to the effect and keep a raw pointer, so a test drives the effect
 * and then reads what the plug-in saw. Audio tests call prepare before process, because an
 * unprepared effect passes its input through untouched. The state pool, its limit, the window host
 * and the ProgramFlags values are shared by the whole process, so tests that change them put them
 * back.
 */
#include "plugins/HostedPluginEffect.h"
#include "engine/core/ProgramFlags.h"
#include "plugins/PluginWindowHost.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/MessagePump.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <thread>

using fakeplugins::FakeInstance;
using fakeplugins::Script;

namespace
{
// The effect owns the plug-in; fake only observes it and dangles once effect is destroyed. Tests
// unpack both with a structured binding, which keeps them alive for the same scope.
struct Made
{
    std::unique_ptr<HostedPluginEffect> effect;
    FakeInstance* fake = nullptr;
};

Made make (const juce::String& id)
{
    const auto script = Script::parse (id);
    auto instance = std::make_unique<FakeInstance> (script);
    Made made;
    // The pointer has to be taken before the move on the next line, which leaves instance empty.
    made.fake = instance.get();
    made.effect = std::make_unique<HostedPluginEffect> (std::move (instance), 0x40000042, script.isInstrument());
    return made;
}

// Adds up in double because the start value is 0.0 and not 0.0f, so a few hundred float samples
// add little rounding error to the compared sums.
double sum (const std::vector<float>& v)
{
    return std::accumulate (v.begin(), v.end(), 0.0);
}

/** A plug-in with the buses it is given (accepting only those, or what
    `supports` allows), one ordinary and one meter parameter, a state block
    holding the ordinary parameter's value, and output that can be made bad. */
class ProbeInstance : public juce::AudioPluginInstance
{
public:
    using Supports = std::function<bool (const BusesLayout&)>;
    using Buses = BusesProperties;

    // The base class is built from the buses first, so getBusesLayout already returns the starting
    // layout when initialLayout copies it. With no supports function, that exact layout is the
    // only one accepted later.
    explicit ProbeInstance (const BusesProperties& buses, Supports supportsToUse = {})
        : AudioPluginInstance (buses), initialLayout (getBusesLayout()), supports (std::move (supportsToUse))
    {
        // The order fixes the indices: level is parameter 0 and the meter is parameter 1. The
        // state methods and the tests address them by these numbers. The 0 to 1 range makes the
        // normalised value equal to the plain one.
        addHostedParameter (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        addHostedParameter (std::make_unique<Meter>());
    }

    struct Meter : public juce::AudioParameterFloat
    {
        Meter() : AudioParameterFloat (juce::ParameterID { "meter", 1 }, "Meter", 0.0f, 1.0f, 0.0f) {}
        // The category is what tells a host that this parameter is a reading and not a control;
        // the test on changes without gestures relies on it.
        Category getCategory() const override { return outputMeter; }
    };

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Probe"; }
    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override
    {
        ++prepares;
        // Preparing is the one place that clears the flag. reset() only counts, so the probe
        // behaves like a plug-in whose reset does not get rid of a stored NaN.
        poisoned = false;
    }
    void releaseResources() override { ++releases; }
    void reset() override { ++resets; }
    // Records the channel count and the input sums, then halves the buffer in place. An input of
    // 0.5 comes back as 0.25, so a test can tell processed audio from audio passed through.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++calls;
        lastNumChannels = buffer.getNumChannels();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            // The sum is taken before the loop below overwrites the samples, so it describes the
            // input. There are eight slots, and channels past the eighth are processed but not
            // summed.
            if (ch < (int) inputSums.size())
                inputSums[(size_t) ch] = std::accumulate (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples(), 0.0);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                auto& x = buffer.getWritePointer (ch)[i];
                // A NaN in the input stays in the plug-in until it is prepared again
                // (what a recursive filter does); a huge value passes through.
                poisoned = poisoned || std::isnan (x);
                // The flag belongs to the instance and not to a channel: a NaN at sample 10 of the
                // left channel also spoils the rest of that channel, the whole right channel and
                // later blocks. Infinity does not set it, and half of infinity is still infinity.
                x = poisoned ? std::numeric_limits<float>::quiet_NaN() : x * 0.5f;
            }
        }
    }
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        // Without a supports function the probe refuses to have an extra bus switched off, since
        // that would change the layout. This is how the case with two extra outputs keeps its
        // second output bus.
        return supports ? supports (layout) : layout == initialLayout;
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& block) override
    {
        // Counting reads lets a test tell a fresh question to the plug-in from an answer the
        // effect had kept.
        ++stateReads;
        const auto value = getParameters()[0]->getValue();
        block.replaceAll (&value, sizeof (value));
    }
    void setStateInformation (const void* data, int size) override
    {
        float value = 0.0f;
        // A block of any other size is not copied, and value stays 0, so level becomes 0. The size
        // check also keeps memcpy from reading past a short block.
        if (size == (int) sizeof (value))
            std::memcpy (&value, data, sizeof (value));
        // setValue does not notify listeners, unlike setValueNotifyingHost, so restoring a state
        // does not itself look like an edit.
        getParameters()[0]->setValue (value);
    }

    // Declared before supports, which matches the order of the constructor's initialiser list;
    // members are initialised in declaration order.
    const BusesLayout initialLayout;
    Supports supports;
    // Atomic because the effect may call the plug-in from more than one thread. The plain members
    // below are written in processBlock, which the tests reach by calling process on their own
    // thread.
    std::atomic<int> prepares { 0 }, releases { 0 }, resets { 0 }, calls { 0 }, stateReads { 0 };
    int lastNumChannels = 0;
    std::array<double, 8> inputSums {};
    bool poisoned = false;
};

// Same ownership as Made: probe points into the instance held by effect.
struct Probed
{
    std::unique_ptr<HostedPluginEffect> effect;
    ProbeInstance* probe = nullptr;
};

// The last constructor argument is false, so a probe is wrapped as an ordinary effect and not as
// an instrument.
Probed makeProbe (const ProbeInstance::Buses& buses, ProbeInstance::Supports supports = {})
{
    auto instance = std::make_unique<ProbeInstance> (buses, std::move (supports));
    Probed made;
    made.probe = instance.get();
    made.effect = std::make_unique<HostedPluginEffect> (std::move (instance), 0x40000043, false);
    return made;
}

ProbeInstance::Buses stereoBuses()
{
    return ProbeInstance::Buses()
        .withInput ("In", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Out", juce::AudioChannelSet::stereo(), true);
}
} // namespace

TEST (HostedPluginEffect, negotiatesStereoMonoAndKeyLayoutsAndRefusesTheRest)
{
    struct Case
    {
        const char* id;
        bool accepted, mono, key;
        int params;
    };
    // For a refused layout the fields after accepted are placeholders, because the loop moves on
    // before comparing them. The side layout is the only one here with a key input, and it gains
    // one parameter for choosing the key.
    const Case cases[] = {
        { "fake:S;layout=stereo", true, false, false, 0 },
        { "fake:M;layout=mono", true, true, false, 0 },
        { "fake:D;layout=discrete", true, true, false, 0 },
        { "fake:K;layout=side", true, false, true, 1 },
        { "fake:X;layout=multi", false, false, false, 0 },
        { "fake:N;layout=nooutputs", false, false, false, 0 },
        { "fake:I;layout=instrument", true, false, false, 0 },
    };
    for (const auto& c : cases)
    {
        auto [effect, fake] = make (c.id);
        EXPECT_EQ (effect->layoutAccepted, c.accepted) << c.id;
        if (! c.accepted)
            continue;
        EXPECT_EQ (effect->monoLayout, c.mono) << c.id;
        EXPECT_EQ (effect->hasKeyInput, c.key) << c.id;
        EXPECT_EQ (effect->numParams(), c.params) << c.id;
        // An effect without a key input reports -1, so callers can tell "no such parameter" from
        // index 0.
        EXPECT_EQ (effect->keyParamIndex(), c.key ? 0 : -1) << c.id;
        EXPECT_EQ (effect->mainChannels, c.mono ? 1 : 2) << c.id;
        // Outputs beyond the main one are turned off where the plug-in allows it.
        EXPECT_EQ (fake->getTotalNumOutputChannels(), c.mono ? 1 : 2) << c.id;
    }

    auto [keyed, fake] = make ("fake:K;layout=side");
    EXPECT_STREQ (keyed->paramInfo (0)->name, "Key Source");
    EXPECT_TRUE (keyed->paramInfo (0)->isKeySource());
    EXPECT_EQ (keyed->paramInfo (0)->max, 6000.0f);
    EXPECT_EQ (keyed->getParam (0), 0.0f);
}

// Usable plug-ins were refused: a mono key, extra outputs the plug-in will not
// disable, a single port named as the left channel.
TEST (HostedPluginEffect, layoutsOfRealPluginsAreAcceptedByWidthOrAsThePluginsOwn)
{
    using Set = juce::AudioChannelSet;
    // One channel wide but not equal to Set::mono(), because JUCE compares the channel types and
    // not just their number.
    const auto left = Set::channelSetWithChannels ({ Set::left });
    struct Case
    {
        const char* what;
        ProbeInstance::Buses buses;
        bool accepted;
        // An out of 0 means the output is as wide as the main input. Only the two cases with
        // unequal widths state it.
        int main, key, out = 0;
    };
    const Case cases[] = {
        { "mono with a mono key", ProbeInstance::Buses().withInput ("In", Set::mono(), true).withInput ("Key", Set::mono(), true).withOutput ("Out", Set::mono(), true), true, 1, 1 },
        { "stereo with a mono key", ProbeInstance::Buses().withInput ("In", Set::stereo(), true).withInput ("Key", Set::mono(), true).withOutput ("Out", Set::stereo(), true), true, 2, 1 },
        { "stereo with two extra outputs", ProbeInstance::Buses().withInput ("In", Set::stereo(), true).withOutput ("Out", Set::stereo(), true).withOutput ("Sends", Set::stereo(), true), true, 2, 0 },
        { "one port named left", ProbeInstance::Buses().withInput ("In", left, true).withOutput ("Out", left, true), true, 1, 0 },
        { "two discrete channels", ProbeInstance::Buses().withInput ("In", Set::discreteChannels (2), true).withOutput ("Out", Set::discreteChannels (2), true), true, 2, 0 },
        { "mono in, stereo out", ProbeInstance::Buses().withInput ("In", Set::mono(), true).withOutput ("Out", Set::stereo(), true), true, 1, 0, 2 },
        { "stereo in, mono out", ProbeInstance::Buses().withInput ("In", Set::stereo(), true).withOutput ("Out", Set::mono(), true), true, 2, 0, 1 },
        { "5.1", ProbeInstance::Buses().withInput ("In", Set::create5point1(), true).withOutput ("Out", Set::create5point1(), true), false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto [effect, probe] = makeProbe (c.buses);
        ASSERT_EQ (effect->layoutAccepted, c.accepted) << c.what;
        if (! c.accepted)
            continue;
        const int out = c.out > 0 ? c.out : c.main;
        EXPECT_EQ (effect->mainChannels, c.main) << c.what;
        EXPECT_EQ (effect->mainOutputChannels, out) << c.what;
        // A one-channel input alone is not a mono layout; the output must have one channel too.
        // Mono in with stereo out therefore expects false.
        EXPECT_EQ (effect->monoLayout, c.main == 1 && out == 1) << c.what;
        EXPECT_EQ (effect->keyChannels, c.key) << c.what;
        EXPECT_EQ (effect->hasKeyInput, c.key > 0) << c.what;

        // The main output comes back (a mono one on both sides; the second
        // output of a mono input had silence in); a mono key hears the key's average.
        effect->prepare (48000.0, 128);
        // A mono input receives the average of both sides, so two sides at 1.0 give 1.0 and an
        // output of 0.5. With a stereo input the right side is 0.5 and comes back as 0.25. The key
        // sides average to (0.25 + 0.75) / 2 = 0.5.
        std::vector<float> l (128, 1.0f), r (128, c.main == 1 ? 1.0f : 0.5f), keyL (128, 0.25f), keyR (128, 0.75f);
        effect->processWithKey (l.data(), r.data(), keyL.data(), keyR.data(), 128);
        // The buffer must hold the wider of inputs and outputs, and never fewer than two channels.
        // Stereo with a mono key gives 3, stereo with an extra stereo output gives 4, and plain
        // mono still gives 2.
        EXPECT_EQ (probe->lastNumChannels, juce::jmax (2, probe->getTotalNumInputChannels(), probe->getTotalNumOutputChannels())) << c.what;
        EXPECT_NEAR (sum (l), 128 * 0.5, 1e-4) << c.what;
        EXPECT_NEAR (sum (r), 128 * (out == 1 ? 0.5 : c.main == 1 ? 0.0
                                                                  : 0.25),
                     1e-4)
            << c.what;
        EXPECT_EQ (effect->badOutputBlocks.load(), 0) << c.what;
        if (c.key == 1)
        {
            // Key channels follow the main ones in the buffer, so the main width is also the index
            // of the first key channel: 1 for a mono main input, 2 for a stereo one. The expected
            // sum is 128 * 0.5 = 64.
            EXPECT_NEAR (probe->inputSums[(size_t) c.main], 128 * 0.5, 1e-4) << c.what;
        }
    }
}

TEST (HostedPluginEffect, sidechainHearsTheKeyOrFallsBackToTheMainInput)
{
    auto [effect, fake] = make ("fake:K;layout=side");
    effect->prepare (48000.0, 256);
    std::vector<float> left (256, 0.5f), right (256, -0.25f), keyL (256, 0.125f), keyR (256, 1.0f);

    // With no key at all, channels 2 and 3 carry copies of the main input, giving sums of 128 and
    // -64. Leaving them silent would give a sidechain nothing to react to.
    effect->processWithKey (left.data(), right.data(), nullptr, nullptr, 256);
    EXPECT_NEAR (fake->inputSums[2], 256 * 0.5, 1e-6);
    EXPECT_NEAR (fake->inputSums[3], 256 * -0.25, 1e-6);
    EXPECT_NEAR (sum (left), 256 * 0.25, 1e-6) << "main path is processed";

    // A key with only a left side is used for both key channels. The main buffers now hold the
    // output of the previous call, which does not matter because only the key sums are compared
    // from here on.
    effect->processWithKey (left.data(), right.data(), keyL.data(), nullptr, 256);
    EXPECT_NEAR (fake->inputSums[2], 256 * 0.125, 1e-6);
    EXPECT_NEAR (fake->inputSums[3], 256 * 0.125, 1e-6);

    effect->processWithKey (left.data(), right.data(), keyL.data(), keyR.data(), 256);
    EXPECT_NEAR (fake->inputSums[3], 256 * 1.0, 1e-6);
    EXPECT_EQ (fake->lastNumChannels, 4);
}

TEST (HostedPluginEffect, monoOnlyPluginGetsTheAverageAndFeedsBothOutputs)
{
    // A one-channel plug-in whose channel is named mono, and one whose channel is unnamed.
    for (const auto* id : { "fake:M;layout=mono", "fake:D;layout=discrete" })
    {
        auto [effect, fake] = make (id);
        effect->prepare (48000.0, 128);
        // The block of 100 is shorter than the 128 prepared, which must work as well. The average
        // is (1.0 + 0.5) / 2 = 0.75, and the plug-in halves it to the 0.375 expected on both
        // sides.
        std::vector<float> left (100, 1.0f), right (100, 0.5f);
        effect->process (left.data(), right.data(), 100);
        EXPECT_NEAR (fake->inputSums[0], 100 * 0.75, 1e-5) << id;
        for (int i = 0; i < 100; ++i)
        {
            ASSERT_FLOAT_EQ (left[(size_t) i], 0.375f) << id;
            ASSERT_FLOAT_EQ (right[(size_t) i], 0.375f) << id;
        }
    }
}

TEST (HostedPluginEffect, instrumentGetsSilenceQueuedMidiAndAllSoundOffAfterReset)
{
    auto [effect, fake] = make ("fake:I;layout=instrument");
    effect->prepare (48000.0, 512);
    auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    // The MIDI collector places a message by its time stamp, read as seconds on the high
    // resolution counter, hence the factor 0.001 on a value in milliseconds.
    note.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    effect->midiCollector->addMessageToQueue (note);

    std::vector<float> left (512, 0.9f), right (512, 0.9f);
    effect->process (left.data(), right.data(), 512);
    // The buffers went in at 0.9, so an exact zero shows that they were cleared before the plug-in
    // was called, and the 0.25 below is the instrument's own sound.
    EXPECT_EQ (fake->inputSums[0], 0.0) << "an instrument hears no input";
    EXPECT_EQ (fake->midiCount, 1);
    EXPECT_EQ (fake->midiStatus[0], 0x90);
    EXPECT_FLOAT_EQ (left[10], 0.25f);
    EXPECT_FLOAT_EQ (right[10], 0.25f);

    effect->reset();
    effect->process (left.data(), right.data(), 512);
    // The fake's count runs on across blocks: 1 note from before plus 16 messages, one for each
    // MIDI channel. The note keeps index 0, so the controllers sit at 1 to 16. Controller 120 is
    // All Sound Off. They reach the plug-in with the first block after reset().
    ASSERT_EQ (fake->midiCount, 17);
    for (int channel = 0; channel < 16; ++channel)
    {
        EXPECT_EQ (fake->midiStatus[(size_t) (1 + channel)], 0xB0 + channel);
        EXPECT_EQ (fake->midiController[(size_t) (1 + channel)], 120);
    }
}

TEST (HostedPluginEffect, longBlocksArriveInPreparedChunksAndThePlayHeadAdvances)
{
    auto [effect, fake] = make ("fake:S");
    effect->prepare (48000.0, 512);
    std::vector<float> left (1000, 0.5f), right (1000, 0.5f);
    effect->process (left.data(), right.data(), 1000);
    // A plug-in must not receive more samples than it was prepared for, so 1000 samples are split
    // into 512 and 488.
    ASSERT_EQ (fake->calls, 2);
    EXPECT_EQ (fake->callSizes[0], 512);
    EXPECT_EQ (fake->callSizes[1], 488);
    EXPECT_EQ (effect->head.samplePosition.load(), 1000);
    // The second chunk has to see its own start, 512, and not the start of the whole block. The
    // play head therefore moves on between chunks and reaches 1000 after the last.
    EXPECT_EQ (fake->lastPosition.getTimeInSamples().orFallback (-1), 512);
    EXPECT_FLOAT_EQ (left[999], 0.25f);
}

TEST (HostedPluginEffect, prepareUsesAtLeast64SamplesAndRepreparesOnlyOnAChange)
{
    auto [effect, fake] = make ("fake:S;latency=64");
    effect->prepare (44100.0, 32);
    // A request for 32 samples is raised to 64, and both the plug-in and the effect must hold the
    // raised value. If they differed, chunks would be cut to a size the plug-in was not prepared
    // for.
    EXPECT_EQ (fake->preparedBlock, 64);
    EXPECT_EQ (effect->blockSize, 64);
    EXPECT_EQ (fake->prepares, 1);
    // The same request must compare as unchanged even though 32 was raised to 64 the first time. A
    // new sample rate alone is enough to prepare again.
    effect->prepare (44100.0, 32);
    EXPECT_EQ (fake->prepares, 1);
    effect->prepare (48000.0, 32);
    EXPECT_EQ (fake->prepares, 2);
    EXPECT_EQ (fake->preparedRate, 48000.0);
    EXPECT_EQ (effect->latencySamples(), 64);

    auto [unprepared, other] = make ("fake:S");
    std::vector<float> left (10, 0.5f), right (10, 0.5f);
    unprepared->process (left.data(), right.data(), 10);
    EXPECT_EQ (left[0], 0.5f) << "unprepared effects pass audio through";
    EXPECT_EQ (other->calls, 0);
}

TEST (HostedPluginEffect, playHeadReportsTimeTempoAndBars)
{
    HostedPluginEffect::Head head;
    head.sampleRate = 48000.0;
    head.samplePosition = 96000;
    // Time comes from the samples, 96000 / 48000 = 2 seconds, while the musical position comes
    // from the flags. In 4/4 the last bar before beat 9.5 starts at beat 8.
    ProgramFlags::beatPosition = 9.5;
    ProgramFlags::programTempo = 90.0f;
    ProgramFlags::beatClockRunning = true;
    const auto info = head.getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 9.5);
    EXPECT_DOUBLE_EQ (*info->getBpm(), 90.0);
    EXPECT_TRUE (info->getIsPlaying());
    EXPECT_EQ (info->getTimeSignature()->numerator, 4);
    // These flags outlive the test, so the clock is stopped and moved back to zero before other
    // tests read it.
    ProgramFlags::beatPosition = 0.0;
    ProgramFlags::programTempo = 120.0f;
    ProgramFlags::beatClockRunning = false;
}

TEST (HostedPluginEffect, processingNeverAllocates)
{
    for (const auto* id : { "fake:S", "fake:K;layout=side", "fake:M;layout=mono" })
    {
        auto [effect, fake] = make (id);
        effect->prepare (48000.0, 512);
        std::vector<float> left (1200, 0.1f), right (1200, 0.1f), key (1200, 0.2f);
        // A first pass outside the guard lets one-time allocations happen uncounted. The 1200
        // samples exceed the prepared 512, so the counted calls also cover splitting, as 512, 512
        // and 176; the keyed call splits into 512 and 188.
        effect->process (left.data(), right.data(), 1200);
        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             {
            effect->process (left.data(), right.data(), 1200);
            effect->processWithKey (left.data(), right.data(), key.data(), key.data(), 700); });
        EXPECT_EQ (allocations, 0) << id;
    }
}

TEST (HostedPluginEffect, stateTextIsReadOnlyAfterAChangeAndRestoresIntoAnotherInstance)
{
    auto [effect, fake] = make ("fake:S");
    fake->state = "bright";
    const auto text = effect->getStateString();
    EXPECT_EQ (effect->getStateString(), text);
    // The second call was answered from the kept text. Asking a real plug-in for its state can be
    // slow, so a repeat without a change must not reach it.
    EXPECT_EQ (fake->stateReads, 1) << "no change reported: the plug-in is asked once";
    EXPECT_TRUE (effect->stateKey.startsWith ("#ps:"));
    EXPECT_EQ (HostedPluginEffect::resolveParamString (effect->stateKey), text);

    // The start of a gesture already counts as a change, so the next getStateString asks the
    // plug-in again although the fake's state is still the same.
    effect->audioProcessorParameterChangeGestureBegin (nullptr, 0);
    EXPECT_EQ (effect->changeCount.load(), 1);
    effect->getStateString();
    EXPECT_EQ (fake->stateReads, 2);

    auto [other, otherFake] = make ("fake:S");
    // Taking a state opens a quiet window. Plug-ins often report changes while loading one, and
    // counting those would mark a freshly loaded effect as edited.
    other->setStateString (text);
    EXPECT_EQ (otherFake->state, "bright");
    other->audioProcessorParameterChangeGestureEnd (nullptr, 0);
    other->audioProcessorChanged (nullptr, juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    EXPECT_EQ (other->changeCount.load(), 0) << "reports inside the quiet window are not counted";
    other->audioProcessorParameterChanged (nullptr, 0, 0.5f);
    // Moves the end of the window one millisecond into the past, which closes it without waiting.
    // The two reports that follow raise the count by one only.
    other->quietUntilMs = (int) (juce::Time::getMillisecondCounter() - 1);
    other->audioProcessorChanged (nullptr, juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    other->audioProcessorChanged (nullptr, juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
    EXPECT_EQ (other->changeCount.load(), 1);
}

namespace
{
/** A window host that owns the native windows it lists, installed while it lives. */
struct OwnWindows : PluginWindowHost
{
    OwnWindows() { install (this); }
    ~OwnWindows() override { uninstall (this); }
    // Matches by handle alone, so an empty list claims no window. The case of a foreign window
    // depends on that.
    bool windowHook (void* native) override { return std::find (owned.begin(), owned.end(), native) != owned.end(); }
    std::vector<void*> owned;
};

/** A window on the desktop whose content holds a focusable view, as a plug-in's editor. */
struct ViewWindow
{
    ViewWindow()
    {
        // JUCE gives the keyboard focus only to components that want it, and the cases focus
        // either of these two.
        for (auto* c : { &content, &view })
            c->setWantsKeyboardFocus (true);
        content.setBounds (0, 0, 200, 100);
        view.setBounds (10, 10, 50, 50);
        content.addAndMakeVisible (view);
        // This creates the native peer that native() reads its handle from; before it, getPeer()
        // returns null.
        content.addToDesktop (0);
        content.setVisible (true);
    }
    void* native() const { return content.getPeer()->getNativeHandle(); }

    // Members are destroyed in reverse order, so view goes before content, its parent.
    juce::Component content, view;
};
} // namespace

// A plug-in view inside an effect window kept the keyboard focus while the plug-in took a new
// state: nobody answered which windows are ours.
TEST (HostedPluginEffect, aNewStateTakesTheFocusFromAPluginViewInOneOfOurWindowsOnly)
{
    auto [source, sourceFake] = make ("fake:S");
    sourceFake->state = "bright";
    const auto text = source->getStateString();

    // The focus moves only when a host is installed, the window is one of its own, and the focused
    // component lies inside the content. Each of the other rows breaks one of these conditions and
    // expects the focus to stay.
    const struct
    {
        const char* name;
        bool hostInstalled, ours, focusOnContent, focusStays;
    } cases[] = {
        { "a view in one of our windows", true, true, false, false },
        { "a view in a window that is not ours", true, false, false, true },
        { "the content of our window itself", true, true, true, true },
        { "no window host", false, true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ViewWindow window;
        auto& focused = c.focusOnContent ? window.content : window.view;
        testkit::pumpFor (50);
        focused.grabKeyboardFocus();
        // The window system grants the focus asynchronously, so messages must be pumped until it
        // arrives. Without it the cases that expect a loss of focus would prove nothing, hence the
        // ASSERT below.
        testkit::pumpUntil ([&]
                            { return focused.hasKeyboardFocus (false); });
        ASSERT_TRUE (focused.hasKeyboardFocus (false)) << "the window did not take the focus on this display";

        std::optional<OwnWindows> host;
        if (c.hostInstalled)
        {
            // Built in place because the constructor registers the object's own address. The host
            // is declared after window, so it is uninstalled before that window is destroyed.
            host.emplace();
            if (c.ours)
                host->owned.push_back (window.native());
        }
        auto [effect, fake] = make ("fake:S");
        effect->setStateString (text);
        EXPECT_EQ (fake->state, "bright");
        EXPECT_EQ (focused.hasKeyboardFocus (false), c.focusStays);
    }
}

// Editors that change parameters without gestures lost the edit: the save kept the old text.
TEST (HostedPluginEffect, aParameterChangeWithoutGestureFromAnyThreadMakesTheNextSaveReadThePlugin)
{
    auto [effect, probe] = makeProbe (stereoBuses());
    const auto before = effect->getStateString();
    EXPECT_EQ (probe->stateReads.load(), 1);

    auto* meter = probe->getParameters()[1];
    // Same call as for the level below, but on a parameter in the output meter category. If it
    // counted, a plug-in with a moving meter would be asked for its state at every save.
    meter->setValueNotifyingHost (0.9f);
    EXPECT_EQ (effect->getStateString(), before) << "a meter moving is no edit";
    EXPECT_EQ (probe->stateReads.load(), 1);

    auto* level = probe->getParameters()[0];
    std::thread editor ([level]
                        { level->setValueNotifyingHost (0.25f); });
    // Joining first ensures that the change has been fully reported before the state is read;
    // otherwise the old text could still be the right answer.
    editor.join();
    const auto after = effect->getStateString();
    EXPECT_EQ (probe->stateReads.load(), 2);
    EXPECT_NE (after, before);

    auto [restored, restoredProbe] = makeProbe (stereoBuses());
    restored->setStateString (after);
    EXPECT_FLOAT_EQ (restoredProbe->getParameters()[0]->getValue(), 0.25f);
}

// A NaN stayed in plug-ins without a working reset (silenced block after block
// until the device restarted), and output of 1e24 passed the finite test.
TEST (HostedPluginEffect, badOutputIsSilencedAndThePluginIsPreparedAgainOnTheMessageThread)
{
    struct Case
    {
        const char* what;
        float input;
        bool bad;
    };
    // The probe halves its input, so the limit falls on the output: 2000.0 becomes 1000.0, exactly
    // +60 dBFS, and passes, while -2000.2 becomes -1000.1 and is refused. The negative value also
    // shows that the magnitude is compared.
    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), true },
        { "infinity", std::numeric_limits<float>::infinity(), true },
        { "beyond +60 dBFS", -2000.2f, true },
        { "at +60 dBFS", 2000.0f, false },
    };
    for (const auto& c : cases)
    {
        auto [effect, probe] = makeProbe (stereoBuses());
        effect->prepare (48000.0, 256);
        std::vector<float> left (256, 0.5f), right (256, 0.5f);
        left[10] = c.input;
        effect->process (left.data(), right.data(), 256);
        // 256 samples fit the prepared size, so the plug-in is called once and one bad block is
        // counted.
        EXPECT_EQ (effect->badOutputBlocks.load(), c.bad ? 1 : 0) << c.what;
        EXPECT_EQ (effect->isAwaitingRecovery(), c.bad) << c.what;
        if (! c.bad)
        {
            EXPECT_FLOAT_EQ (left[10], 1000.0f);
            continue;
        }
        // Only sample 10 of the left side was bad, yet both sides must be zero throughout: the
        // whole block is dropped, not just the offending samples.
        EXPECT_EQ (sum (left), 0.0) << c.what;
        EXPECT_EQ (sum (right), 0.0) << c.what;

        // Silent, without calling the plug-in, until the message thread acts;
        // the engine's reset from the audio thread leaves the plug-in alone meanwhile.
        const int calls = probe->calls.load(), resets = probe->resets.load();
        std::fill (left.begin(), left.end(), 0.5f);
        std::fill (right.begin(), right.end(), 0.5f);
        effect->process (left.data(), right.data(), 256);
        effect->reset();
        EXPECT_EQ (sum (left), 0.0) << c.what;
        EXPECT_EQ (probe->calls.load(), calls) << c.what;
        EXPECT_EQ (probe->resets.load(), resets) << c.what;

        // The recovery timer's tick releases and prepares the plug-in again.
        const int prepares = probe->prepares.load();
        // Recovery runs on a message-thread timer, so the loop has to be run here. Four tick
        // lengths leave room for a late timer, and exactly one recovery is expected, so later
        // ticks must find nothing to do.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (4 * HostedPluginEffect::recoveryTickMs);
        EXPECT_FALSE (effect->isAwaitingRecovery()) << c.what;
        EXPECT_EQ (effect->recoveries, 1) << c.what;
        EXPECT_EQ (probe->prepares.load(), prepares + 1) << c.what;
        EXPECT_GE (probe->releases.load(), 1) << c.what;
        // The left side was silenced and needs audio again. Only its sum is checked, and 0.5
        // halved over 256 samples gives 64.
        std::fill (left.begin(), left.end(), 0.5f);
        effect->process (left.data(), right.data(), 256);
        EXPECT_NEAR (sum (left), 256 * 0.25, 1e-6) << c.what << ": audio again after recovery";
        EXPECT_FALSE (effect->recoverIfAsked()) << "nothing left to do";
    }
}

TEST (HostedPluginEffect, malformedStateTextsLeaveThePluginAlone)
{
    auto [effect, fake] = make ("fake:S");
    fake->state = "kept";
    // The last one claims two billion bytes: decoding it must not allocate them.
    for (const auto* bad : { "", "not base64", "0.", "2000000000.abc", "-5.abc", "12" })
    {
        // The number before the dot is the claimed size in bytes. The texts cover none at all, a
        // missing dot, a size of zero, a huge one and a negative one. The effect is reused, so
        // each text must leave it fit for the next.
        effect->setStateString (bad);
        EXPECT_EQ (fake->state, "kept") << bad;
    }
}

TEST (HostedPluginStatePool, sameTextSameKeyCollidingTextsKeepTheirOwnKeys)
{
    const auto a = HostedPluginEffect::poolParamString ("state one");
    EXPECT_EQ (HostedPluginEffect::poolParamString ("state one"), a);
    // The empty text is not given a key: it maps to an empty one.
    EXPECT_TRUE (HostedPluginEffect::poolParamString ("").isEmpty());

    // "Az" and "B\x15" have the same 64-bit hash (h = h * 101 + c).
    const auto first = juce::String ("Az");
    // Both hashes are equal: 65 * 101 + 122 = 6687 for the first text and 66 * 101 + 21 = 6687 for
    // this one. The pool therefore has to compare the texts as well as the hashes.
    const auto second = juce::String ("B") + juce::String::charToString ((juce::juce_wchar) 0x15);
    ASSERT_EQ (first.hashCode64(), second.hashCode64());
    const auto keyFirst = HostedPluginEffect::poolParamString (first);
    const auto keySecond = HostedPluginEffect::poolParamString (second);
    // Regression: a hash hit returned the other plug-in's state.
    EXPECT_NE (keyFirst, keySecond);
    EXPECT_EQ (HostedPluginEffect::resolveParamString (keyFirst), first);
    EXPECT_EQ (HostedPluginEffect::resolveParamString (keySecond), second);
    // Asking again for the second text must find its own entry and not stop at the first one with
    // the same hash, nor add a third.
    EXPECT_EQ (HostedPluginEffect::poolParamString (second), keySecond);

    // The flag separates two results that the text alone cannot: text without the key prefix is
    // returned unchanged and counts as resolved, while an unknown key gives an empty text and
    // false.
    bool resolved = false;
    EXPECT_EQ (HostedPluginEffect::resolveParamString ("plain text", &resolved), "plain text");
    EXPECT_TRUE (resolved);
    EXPECT_EQ (HostedPluginEffect::resolveParamString ("#ps:ffffffffffff", &resolved), "");
    EXPECT_FALSE (resolved);
}

TEST (HostedPluginStatePool, evictsOnlyOldUnheldTextsAndNeverTheNewest)
{
    // Three texts of 400 characters exceed this limit and two do not, so the third insertion
    // already forces an eviction.
    HostedPluginEffect::setPoolLimitForTesting (1000);
    const auto text = [] (char c)
    { return juce::String::repeatedString (juce::String::charToString (c), 400); };
    const auto held = HostedPluginEffect::poolParamString (text ('h'));
    // The held text is the oldest of the three and would be the first to go by age alone. The hold
    // makes eviction pass over it and take the loose one.
    HostedPluginEffect::retainParamString (held);
    const auto loose = HostedPluginEffect::poolParamString (text ('l'));
    const auto newest = HostedPluginEffect::poolParamString (text ('n'));
    const auto newer = HostedPluginEffect::poolParamString (text ('m'));

    bool resolved = true;
    // Regression: eviction dropped keys that snapshots still held.
    EXPECT_EQ (HostedPluginEffect::resolveParamString (held, &resolved), text ('h'));
    EXPECT_TRUE (resolved);
    EXPECT_EQ (HostedPluginEffect::resolveParamString (loose, &resolved), "");
    EXPECT_FALSE (resolved) << "an evicted key is reported";
    EXPECT_EQ (HostedPluginEffect::resolveParamString (newer), text ('m'));

    // One text of 5000 characters is over the limit by itself. It must stay, or the key just
    // returned would already be useless to the caller.
    auto big = HostedPluginEffect::poolParamString (juce::String::repeatedString ("b", 5000));
    EXPECT_EQ (HostedPluginEffect::resolveParamString (big).length(), 5000) << "the newest always stays";
    // Balances the retain above, so the pool may drop the text again. The limit is then restored
    // because the pool is shared with everything else in the process.
    HostedPluginEffect::releaseParamString (held);
    HostedPluginEffect::setPoolLimitForTesting (HostedPluginEffect::poolLimitCharacters);
    (void) newest;
}
