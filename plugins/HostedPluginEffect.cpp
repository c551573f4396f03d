/*
 * Runs one hosted plug-in instance as an effect or an instrument, from settling its channel layout
 * to feeding it audio and keeping its state text. The constructor negotiates the buses, prepare
 * sizes the buffers, and processWithKey then passes the sound through in chunks no longer than the
 * prepared block. Output that is not finite or too loud silences the block and raises an atomic
 * request, which recoverIfAsked answers on the message thread while the audio thread keeps off the
 * instance; repeated failures switch the plug-in off until switchOnAgain or prepare. State travels
 * as base64 text through a process-wide pool, in which an effect holds the key of its present
 * text.
 */
#include "plugins/HostedPluginEffect.h"

#include "engine/core/ProgramFlags.h"
#include "platform/ScopedFlushToZero.h"
#include "plugins/PluginWindowHost.h"

#include <cmath>
#include <deque>
#include <map>
#include <mutex>

namespace
{
const ParamInfo keySourceInfo { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 };

// Reserved in prepare, so that the audio thread can fill midiBuffer up to this size without
// allocating; clearing the buffer between chunks keeps its storage.
constexpr size_t reservedMidiBytes = 2048;

/** The process-wide state pool: key -> full state text, in insertion order,
    with hold counts. Guarded by its own mutex (snapshots and effects may be
    released off the message thread by deferred deletion); never used by the
    audio threads. */
struct StatePool
{
    struct Entry
    {
        juce::String text;
        int holds = 0;
    };

    // Callers take this before they touch the members below; the pool's own methods do not lock.
    std::mutex lock;
    std::map<juce::String, Entry> entries;
    // Holds the keys of entries, oldest first. The two are added to and erased from together, and
    // a hit on a stored text does not renew its age.
    std::deque<juce::String> order;
    // The sum of the stored texts' lengths in characters, not bytes, kept in step by
    // poolParamString and the eviction.
    size_t totalCharacters = 0;
    size_t limitCharacters = HostedPluginEffect::poolLimitCharacters;

    static StatePool& get()
    {
        static StatePool pool;
        return pool;
    }

    // Drops entries from the oldest on until the pool fits its limit; the caller holds lock. With
    // a limit of 100 and texts of 60 (held), 30 and 40 characters, the total of 130 skips the
    // first, drops the second and stops at 100. Held texts alone can keep the total above the
    // limit.
    void evictUnheldOldest()
    {
        // The newest key always stays, and so does every held one.
        auto it = order.begin();
        // The size test stands before end() - 1, which is not valid on an empty deque.
        while (totalCharacters > limitCharacters && order.size() >= 2 && it != order.end() - 1)
        {
            auto entry = entries.find (*it);
            if (entry != entries.end() && entry->second.holds > 0)
            {
                ++it;
                continue;
            }
            if (entry != entries.end())
            {
                totalCharacters -= (size_t) entry->second.text.length();
                entries.erase (entry);
            }
            // Erasing from a deque invalidates its iterators, so the walk goes on from the one
            // erase returns.
            it = order.erase (it);
        }
    }
};

juce::String hashKey (const juce::String& text)
{
    // The prefix is what resolveParamString tells a key from a plain state text by.
    return "#ps:" + juce::String::toHexString ((juce::int64) (juce::uint64) text.hashCode64()).toLowerCase();
}

/** The set to ask for in place of wanted on a bus whose current set is
    current: any set of the same width counts as that width (LV2 ports without
    designations, a single port marked as the left channel). */
juce::AudioChannelSet sameWidthSet (const juce::AudioChannelSet& current, const juce::AudioChannelSet& wanted)
{
    // A disabled set is passed on as it is, so a bus meant to be off is not kept on by this rule.
    if (! wanted.isDisabled() && current.size() == wanted.size())
        return current;
    return wanted;
}

/** JUCE's base64 form is "<byte count>.<data>"; the count must fit the data,
    or decoding a stored text would allocate whatever the count says. */
bool isPlausibleBase64State (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 10)
        return false;
    // The dot's place bounds the count to ten digits, which fit the 64-bit value read below.
    const auto countText = text.substring (0, dot);
    if (! countText.containsOnly ("0123456789"))
        return false;
    const auto count = countText.getLargeIntValue();
    const auto dataCharacters = (juce::int64) text.length() - dot - 1;
    // Each character carries 6 bits, rounded up to whole bytes: 4 data characters give (24 + 7) /
    // 8 = 3, so a count of 1 to 3 passes and 4 is refused.
    return count > 0 && count <= (dataCharacters * 6 + 7) / 8;
}
} // namespace

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> HostedPluginEffect::Head::getPosition() const
{
    PositionInfo info;
    const auto samples = samplePosition.load();
    const auto beats = ProgramFlags::beatPosition.load (std::memory_order_relaxed);
    const auto tempo = (double) ProgramFlags::programTempo.load (std::memory_order_relaxed);
    // A beat position that is not finite would spread into the bar start as well, so both are
    // built from this value.
    const auto safeBeats = std::isfinite (beats) ? beats : 0.0;

    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (sampleRate > 0.0 ? (double) samples / sampleRate : 0.0);
    info.setBpm (std::isfinite (tempo) && tempo > 0.0 ? tempo : 120.0);
    info.setPpqPosition (safeBeats);
    // Four beats to the bar, as in the fixed time signature above: beat 9.5 gives floor (2.375) x
    // 4 = 8. Because floor rounds down, beat -1 belongs to the bar that starts at -4.
    info.setPpqPositionOfLastBarStart (std::floor (safeBeats / 4.0) * 4.0);
    info.setIsPlaying (ProgramFlags::beatClockRunning.load (std::memory_order_relaxed));
    return info;
}

//==============================================================================
HostedPluginEffect::HostedPluginEffect (std::unique_ptr<juce::AudioPluginInstance> instanceToUse, int typeCode, bool instrument)
    : midiCollector (std::make_shared<juce::MidiMessageCollector>()),
      instance (std::move (instanceToUse)),
      code (typeCode),
      isInstrument (instrument)
{
    if (instance == nullptr)
        return;
    // The layout comes first: countExtraOutputs reads layoutAccepted and the buses in use, and the
    // key parameter depends on the hasKeyInput found there.
    negotiateLayout();
    countExtraOutputs();
    if (hasKeyInput)
        setParamsToDefaults();
    instance->addListener (this);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        recoveryTimer.startTimer (recoveryTickMs);
}

// Takes the instance apart from the outside in. The timer and the listener go first so that
// neither reaches a half-released object, and the play head is taken away because it is a member
// of this effect. Clearing the state key last gives up the hold on the pooled text, which may then
// be evicted.
HostedPluginEffect::~HostedPluginEffect()
{
    recoveryTimer.stopTimer();
    if (instance != nullptr)
    {
        instance->removeListener (this);
        instance->setPlayHead (nullptr);
        instance->releaseResources();
    }
    workBuffer.setSize (0, 0);
    instance.reset();
    midiCollector.reset();
    setStateKey ({});
}

void HostedPluginEffect::countExtraOutputs()
{
    extraPairs = 0;
    if (! isInstrument || ! layoutAccepted)
        return;
    // Every output channel of the layout in use, on any bus, beyond the main
    // pair (a mono main bus is the pair's first output only).
    const auto layout = instance->getBusesLayout();
    if (layout.outputBuses.isEmpty())
        return;
    int outputs = 0;
    for (const auto& bus : layout.outputBuses)
        outputs += bus.size();
    firstExtraChannel = juce::jmin (2, layout.outputBuses[0].size());
    const int maxPairs = (maxExtraOutput - 2) / 2;
    // Rounds an odd channel up to a whole pair. A stereo main bus with three stereo buses beside
    // it has 8 outputs and gives (8 - 2 + 1) / 2 = 3 pairs; with one mono bus beside it, (3 - 2 +
    // 1) / 2 = 1 pair, whose second channel stays silent. maxPairs caps the result.
    extraPairs = juce::jlimit (0, maxPairs, (outputs - firstExtraChannel + 1) / 2);
}

// Applies change to a copy of the current layout and sets it only when the plug-in says it
// supports the result. As change starts from the layout of the moment, sameWidthSet compares with
// what the buses have now.
bool HostedPluginEffect::tryLayout (const std::function<void (juce::AudioProcessor::BusesLayout&)>& change)
{
    auto layout = instance->getBusesLayout();
    change (layout);
    return instance->checkBusesLayoutSupported (layout) && instance->setBusesLayout (layout);
}

// Finds a layout the process code can feed and records its widths. Returning early, without
// layoutAccepted, leaves the effect unprepared: prepare stops before it touches the instance and
// processWithKey leaves the audio as it came.
void HostedPluginEffect::negotiateLayout()
{
    const int numInputs = instance->getBusCount (true);
    const int numOutputs = instance->getBusCount (false);
    if (numOutputs == 0)
        return;

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto disabledSet = juce::AudioChannelSet::disabled();

    if (isInstrument)
    {
        // Further output buses on first (their outputs go to Aux channels), then off.
        const auto withMainOut = [&] (const juce::AudioChannelSet& set, bool extraBuses)
        {
            // set and extraBuses are captured by value because this lambda outlives the call of
            // withMainOut whose parameters they are.
            return [&, set, extraBuses] (juce::AudioProcessor::BusesLayout& layout)
            {
                for (auto& bus : layout.inputBuses)
                    bus = disabledSet;
                for (int i = 1; i < layout.outputBuses.size(); ++i)
                {
                    // A further bus that is already on keeps its set; one that is off gets the
                    // default the plug-in declares for it.
                    auto& bus = layout.outputBuses.getReference (i);
                    if (! extraBuses)
                        bus = disabledSet;
                    else if (bus.isDisabled())
                        if (const auto* declared = instance->getBus (false, i))
                            bus = declared->getDefaultLayout();
                }
                layout.outputBuses.getReference (0) = sameWidthSet (layout.outputBuses[0], set);
            };
        };
        const bool extraBuses = numOutputs > 1;
        if ((extraBuses && tryLayout (withMainOut (stereo, true))) || tryLayout (withMainOut (stereo, false)))
        {
            layoutAccepted = true;
            monoLayout = false;
        }
        else if ((extraBuses && tryLayout (withMainOut (mono, true))) || tryLayout (withMainOut (mono, false)))
        {
            layoutAccepted = true;
            monoLayout = true;
        }
        else
        {
            // With neither stereo nor mono accepted, an instrument still runs on its present
            // layout as long as it has an output channel.
            layoutAccepted = instance->getTotalNumOutputChannels() > 0;
        }
        return;
    }

    if (numInputs == 0)
        return;

    const bool side = numInputs >= 2;
    // Taken before the attempts, so that the last choice can go back to it whatever they left
    // behind.
    const auto ownLayout = instance->getBusesLayout();
    const auto attempt = [&] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out, const juce::AudioChannelSet& key)
    {
        return tryLayout ([&] (juce::AudioProcessor::BusesLayout& layout)
                          {
            for (int i = 1; i < layout.outputBuses.size(); ++i)
                layout.outputBuses.getReference (i) = disabledSet;
            for (int i = 2; i < layout.inputBuses.size(); ++i)
                layout.inputBuses.getReference (i) = disabledSet;
            // The main buses keep a set of their own that has the wanted width, so the widths
            // recorded from the choice below hold for the layout in use.
            layout.inputBuses.getReference (0) = sameWidthSet (layout.inputBuses[0], in);
            layout.outputBuses.getReference (0) = sameWidthSet (layout.outputBuses[0], out);
            if (side)
                layout.inputBuses.getReference (1) = sameWidthSet (layout.inputBuses[1], key); });
    };

    struct Choice
    {
        bool needsSide;
        juce::AudioChannelSet in, out, key;
    };
    // Equal widths first; then a mono input fed the channel's sum, or a mono
    // output fed to both sides.
    const Choice choices[] = {
        { true, stereo, stereo, stereo },
        { true, mono, mono, stereo },
        { true, stereo, stereo, mono },
        { true, mono, mono, mono },
        { false, stereo, stereo, disabledSet },
        { false, mono, mono, disabledSet },
        { false, mono, stereo, disabledSet },
        { false, stereo, mono, disabledSet },
    };
    // The first layout accepted wins. A plug-in with a second input is offered the four keyed
    // choices first, then the others, whose disabled key set turns that input off; one without it
    // starts at the fifth.
    for (const auto& choice : choices)
    {
        if (choice.needsSide && ! side)
            continue;
        if (attempt (choice.in, choice.out, choice.key))
        {
            layoutAccepted = true;
            mainChannels = choice.in.size();
            mainOutputChannels = choice.out.size();
            monoLayout = mainChannels == 1 && mainOutputChannels == 1;
            keyChannels = choice.key.size();
            hasKeyInput = keyChannels > 0;
            return;
        }
    }

    // Last choice: the plug-in's own layout, when its main input and output
    // each have one or two channels. Extra buses it will not disable stay on:
    // the work buffer holds every channel, extra inputs get silence (or the
    // key on a second input of one or two channels) and extra outputs are
    // dropped.
    const int ownIn = ownLayout.inputBuses.isEmpty() ? 0 : ownLayout.inputBuses[0].size();
    const int ownOut = ownLayout.outputBuses.isEmpty() ? 0 : ownLayout.outputBuses[0].size();
    if (ownIn < 1 || ownIn > 2 || ownOut < 1 || ownOut > 2)
        return;
    if (instance->getBusesLayout() != ownLayout && ! instance->setBusesLayout (ownLayout))
        return;
    layoutAccepted = true;
    mainChannels = ownIn;
    mainOutputChannels = ownOut;
    monoLayout = ownIn == 1 && ownOut == 1;
    const int ownKey = ownLayout.inputBuses.size() >= 2 ? ownLayout.inputBuses[1].size() : 0;
    // A second input of another width is not used as a key. Its channels still exist in the work
    // buffer and are cleared with the other extra inputs.
    keyChannels = ownKey == 1 || ownKey == 2 ? ownKey : 0;
    hasKeyInput = keyChannels > 0;
}

juce::String HostedPluginEffect::name() const
{
    return instance != nullptr ? instance->getName() : juce::String ("Plug-In");
}

// The index is not looked at: this class describes one parameter, the key source.
const ParamInfo* HostedPluginEffect::paramInfo (int) const
{
    return &keySourceInfo;
}

int HostedPluginEffect::latencySamples() const
{
    return instance != nullptr ? juce::jmax (0, instance->getLatencySamples()) : 0;
}

// Readies the instance and the buffers for blocks of up to maxBlockSize. A rate that is not finite
// or not positive returns before anything changes, so an earlier preparation stays in force. The
// same rate and block on a healthy plug-in only restart the recovery counters; the plug-in keeps
// its sound and the play head its position.
void HostedPluginEffect::prepare (double rate, int maxBlockSize)
{
    const int b = juce::jmax (minBlockSize, maxBlockSize);
    if (! std::isfinite (rate) || rate <= 0.0)
        return;
    // A failed plug-in is prepared again by the next prepare (a device restart).
    const bool wasFailed = failed.exchange (false);
    failedRecoveries = 0;
    recoveredSincePrepare = false;
    goodSamplesSinceRecovery.store (0, std::memory_order_relaxed);
    if (prepared && layoutAccepted && ! wasFailed && juce::approximatelyEqual (rate, preparedRate) && b == preparedBlock)
        return;

    // Stays false when no layout was accepted, which is what makes processWithKey return at once.
    prepared = false;
    blockSize = b;
    head.sampleRate = rate;
    head.samplePosition.store (0);
    sampleRate.store (rate);
    if (! layoutAccepted)
        return;

    instance->releaseResources();
    instance->setRateAndBufferSizeDetails (rate, b);
    instance->setPlayHead (&head);
    // The collector places messages by sample and so has to know the rate before process first
    // asks it for a block.
    midiCollector->reset (rate);
    instance->prepareToPlay (rate, b);
    ++prepares;

    // At least two, because the process code takes pointers to channels 0 and 1 even of a mono
    // plug-in. Inputs and outputs share the channels, so the larger count decides: 2 main and 2
    // key inputs with 2 outputs need 4.
    const int channels = juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    if (workBuffer.getNumChannels() != channels || workBuffer.getNumSamples() != b)
    {
        workBuffer.setSize (channels, b);
        workBuffer.clear();
    }
    midiBuffer.ensureSize (reservedMidiBytes);
    if (extraOutputs.getNumChannels() != 2 * extraPairs || extraOutputs.getNumSamples() != b)
        extraOutputs.setSize (2 * extraPairs, b);
    extraOutputs.clear();

    preparedRate = rate;
    preparedBlock = b;
    prepared = true;
    // Lowered after the instance and the buffers are ready; a request from before this preparation
    // is thereby settled.
    recoveryAsked.store (false, std::memory_order_release);
}

// Prepares the plug-in afresh after bad output and returns true when it did. False means that
// nothing was asked for, or that the plug-in has just been given up.
bool HostedPluginEffect::recoverIfAsked()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! recoveryAsked.load (std::memory_order_acquire) || instance == nullptr)
        return false;
    // The last recovery failed when the output went bad again before a second of good audio.
    const auto goodSamples = goodSamplesSinceRecovery.load (std::memory_order_relaxed);
    // Only failures in a row add up. At 48000 Hz, output that goes bad after 24000 good samples
    // counts as a failed recovery, while 48000 or more set the count back to 0. The first request
    // after a prepare does not count, as no recovery came before it.
    if (recoveredSincePrepare && goodSamples < (juce::int64) preparedRate)
        ++failedRecoveries;
    else
        failedRecoveries = 0;
    if (failedRecoveries >= maxFailedRecoveries)
    {
        // Never again by itself: only switching it on or a new prepare tries once more.
        failed.store (true, std::memory_order_release);
        recoveryAsked.store (false, std::memory_order_release);
        return false;
    }
    prepareAgain();
    ++recoveries;
    recoveredSincePrepare = true;
    // Lowered last: while it is up the audio thread writes silence and leaves the instance to this
    // thread.
    recoveryAsked.store (false, std::memory_order_release);
    return true;
}

// Repeats the preparation at the same rate and block size, so no buffer is resized, and adds a
// reset to drop what the plug-in still remembers. The play head's sample position runs on, unlike
// after prepare. The caller keeps recoveryAsked or failed up meanwhile, which holds the audio
// thread off the instance.
void HostedPluginEffect::prepareAgain()
{
    if (! prepared)
        return;
    instance->releaseResources();
    instance->setRateAndBufferSizeDetails (preparedRate, preparedBlock);
    midiCollector->reset (preparedRate);
    instance->prepareToPlay (preparedRate, preparedBlock);
    instance->reset();
    workBuffer.clear();
    extraOutputs.clear();
    ++prepares;
    goodSamplesSinceRecovery.store (0, std::memory_order_relaxed);
}

void HostedPluginEffect::switchOnAgain()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr || ! failed.load (std::memory_order_acquire))
        return;
    // The audio thread passes the input while failed is set, without touching the instance.
    prepareAgain();
    // The plug-in starts with a full set of attempts. The failed flag falls last, since the audio
    // thread calls the instance again once it sees it down.
    failedRecoveries = 0;
    recoveredSincePrepare = false;
    recoveryAsked.store (false, std::memory_order_release);
    failed.store (false, std::memory_order_release);
}

void HostedPluginEffect::reset()
{
    if (instance == nullptr)
        return;
    // While a recovery is pending the message thread may be preparing the plug-in.
    if (! recoveryAsked.load (std::memory_order_acquire))
        instance->reset();
    if (isInstrument)
    {
        // The collector expects time stamps in seconds of this same high-resolution counter. The
        // messages wait there and reach the instrument with a later processed block, so notes
        // still sounding are cut on all 16 MIDI channels.
        const auto stamp = juce::Time::getMillisecondCounterHiRes() * 0.001;
        for (int channel = 1; channel <= 16; ++channel)
        {
            auto message = juce::MidiMessage::allSoundOff (channel);
            message.setTimeStamp (stamp);
            midiCollector->addMessageToQueue (message);
        }
    }
}

// Without a key, a plug-in with a key input hears the channel itself there.
void HostedPluginEffect::process (float* left, float* right, int numSamples)
{
    processWithKey (left, right, nullptr, nullptr, numSamples);
}

// Processes left and right in place; the same pointer for both means a mono channel. A plain
// stereo effect works directly on the caller's buffers, anything else goes through workBuffer,
// where inputs, key and outputs share channels. Both ways end in checkOutputRealTime, which judges
// the block as a whole.
void HostedPluginEffect::processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples)
{
    if (! prepared || left == nullptr || right == nullptr || numSamples <= 0)
        return;
    if (failed.load (std::memory_order_acquire))
    {
        // Switched off: the input passes (an instrument is silent), never a bad sample.
        clearExtraOutputs (numSamples);
        if (isInstrument || hasBadSample (left, numSamples) || (left != right && hasBadSample (right, numSamples)))
        {
            juce::FloatVectorOperations::clear (left, numSamples);
            juce::FloatVectorOperations::clear (right, numSamples);
        }
        return;
    }
    // The extra outputs are silenced too, or their readers would get the last block again.
    if (recoveryAsked.load (std::memory_order_acquire))
    {
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        clearExtraOutputs (numSamples);
        return;
    }

    platform::ScopedFlushToZero ftz;

    // The short way needs two separate buffers and a plug-in of exactly two channels: with left
    // equal to right its outputs would overwrite each other, and further channels would have no
    // memory behind them.
    if (! isInstrument && mainChannels == 2 && mainOutputChannels == 2 && ! hasKeyInput && left != right && workBuffer.getNumChannels() == 2)
    {
        // The plug-in was prepared for at most blockSize samples a call. With 512, a block of 1200
        // is handed over as 512, 512 and 176.
        for (int offset = 0; offset < numSamples; offset += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - offset);
            float* channels[2] = { left + offset, right + offset };
            juce::AudioBuffer<float> view (channels, 2, n);
            midiBuffer.clear();
            instance->processBlock (view, midiBuffer);
            head.samplePosition.fetch_add (n);
        }
        checkOutputRealTime (left, right, numSamples);
        return;
    }

    const int numChannels = workBuffer.getNumChannels();
    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - offset);
        float* c0 = workBuffer.getWritePointer (0);
        float* c1 = workBuffer.getWritePointer (1);

        if (isInstrument)
        {
            juce::FloatVectorOperations::clear (c0, n);
            juce::FloatVectorOperations::clear (c1, n);
        }
        else if (mainChannels == 1)
        {
            // A mono input takes the sum at -6 dB (on a mono channel, the channel itself).
            for (int i = 0; i < n; ++i)
                c0[i] = (left[offset + i] + right[offset + i]) * 0.5f;
        }
        else
        {
            juce::FloatVectorOperations::copy (c0, left + offset, n);
            juce::FloatVectorOperations::copy (c1, right + offset, n);
        }

        // The plug-in wrote its last outputs into these same channels, so without this they would
        // come back as input on the extra buses.
        for (int ch = mainChannels; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (workBuffer.getWritePointer (ch), n);

        if (hasKeyInput && numChannels >= mainChannels + keyChannels)
        {
            // A missing key falls back to the channel's own signal, and a key with only a left
            // side feeds both. It is read before this chunk's output overwrites left and right.
            const float* sideL = keyL != nullptr ? keyL : left;
            const float* sideR = keyR != nullptr ? keyR : (keyL != nullptr ? keyL : right);
            float* k0 = workBuffer.getWritePointer (mainChannels);
            if (keyChannels == 2)
            {
                juce::FloatVectorOperations::copy (k0, sideL + offset, n);
                juce::FloatVectorOperations::copy (workBuffer.getWritePointer (mainChannels + 1), sideR + offset, n);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    k0[i] = (sideL[offset + i] + sideR[offset + i]) * 0.5f;
            }
        }

        // A plug-in may leave MIDI of its own in the buffer, which must not return as input with
        // the next chunk.
        midiBuffer.clear();
        if (isInstrument)
            midiCollector->removeNextBlockOfMessages (midiBuffer, n);

        juce::AudioBuffer<float> view (workBuffer.getArrayOfWritePointers(), numChannels, n);
        instance->processBlock (view, midiBuffer);
        // Has to come before the next chunk, which reuses the work buffer.
        takeExtraOutputs (offset, n);

        // negotiateLayout records an instrument's width in monoLayout alone, and an effect's
        // output width in mainOutputChannels, which may differ from its input's.
        const bool monoOutput = isInstrument ? monoLayout : mainOutputChannels == 1;
        if (left == right && ! monoOutput)
        {
            // A stereo output on a mono channel: the sum at -6 dB.
            for (int i = 0; i < n; ++i)
                left[offset + i] = (c0[i] + c1[i]) * 0.5f;
        }
        else
        {
            // A mono output feeds both sides.
            juce::FloatVectorOperations::copy (left + offset, c0, n);
            if (right != left)
                juce::FloatVectorOperations::copy (right + offset, monoOutput ? c0 : c1, n);
        }
        head.samplePosition.fetch_add (n);
    }
    checkOutputRealTime (left, right, numSamples);
}

// Channel k counts from the first one after the main pair, so pair p lies at 2p and 2p + 1.
// Callers must expect null: before a preparation, for an unknown channel, or for a block longer
// than the kept one.
const float* HostedPluginEffect::extraOutputChannel (int k, int numSamples) const noexcept
{
    // A block longer than the kept one was processed in chunks whose outputs were not all kept.
    return prepared && k >= 0 && k < extraOutputs.getNumChannels() && numSamples >= 0 && numSamples <= extraOutputs.getNumSamples()
               ? extraOutputs.getReadPointer (k)
               : nullptr;
}

// Keeps one chunk's extra outputs at their place in the block. With 512 samples kept, the chunk at
// offset 512 of a longer block no longer fits and is left out.
void HostedPluginEffect::takeExtraOutputs (int offset, int numSamples) noexcept
{
    if (extraPairs == 0 || offset + numSamples > extraOutputs.getNumSamples())
        return;
    // Rounding up to pairs can leave a kept channel with no output behind it; that one is not
    // written and stays as cleared.
    const int available = juce::jmin (extraOutputs.getNumChannels(), workBuffer.getNumChannels() - firstExtraChannel);
    for (int k = 0; k < available; ++k)
        juce::FloatVectorOperations::copy (extraOutputs.getWritePointer (k) + offset, workBuffer.getReadPointer (firstExtraChannel + k), numSamples);
}

void HostedPluginEffect::clearExtraOutputs (int numSamples) noexcept
{
    const int n = juce::jmin (numSamples, extraOutputs.getNumSamples());
    for (int k = 0; k < extraOutputs.getNumChannels() && n > 0; ++k)
        juce::FloatVectorOperations::clear (extraOutputs.getWritePointer (k), n);
}

// The comparison is negated on purpose: written as level > limit, a NaN would pass as good.
// Infinity is over the limit, and a level equal to it still passes.
bool HostedPluginEffect::hasBadSample (const float* samples, int numSamples) noexcept
{
    // One comparison catches both: a NaN fails every comparison.
    for (int i = 0; i < numSamples; ++i)
        if (! (std::abs (samples[i]) <= maxOutputLevel))
            return true;
    return false;
}

// One bad sample on the main or an extra output silences the whole block on every output, since
// the others come from the same plug-in. A good block adds its length to the count that
// recoverIfAsked measures a recovery by.
void HostedPluginEffect::checkOutputRealTime (float* left, float* right, int numSamples) noexcept
{
    bool extraBad = false;
    const int extraSamples = juce::jmin (numSamples, extraOutputs.getNumSamples());
    for (int k = 0; k < extraOutputs.getNumChannels() && ! extraBad; ++k)
        extraBad = hasBadSample (extraOutputs.getReadPointer (k), extraSamples);
    if (! extraBad && ! hasBadSample (left, numSamples) && (left == right || ! hasBadSample (right, numSamples)))
    {
        const auto good = goodSamplesSinceRecovery.load (std::memory_order_relaxed);
        // The count stops growing here, far from overflow; it is only compared with one second of
        // samples.
        if (good < ((juce::int64) 1 << 40))
            goodSamplesSinceRecovery.store (good + numSamples, std::memory_order_relaxed);
        return;
    }
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);
    clearExtraOutputs (numSamples);
    badOutputBlocks.fetch_add (1, std::memory_order_relaxed);
    // Raised once this block is done with the instance, so the message thread can start preparing
    // it when it sees the request.
    recoveryAsked.store (true, std::memory_order_release);
}

//==============================================================================
void HostedPluginEffect::countChange() noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    // Zero stands for no quiet window. If the window ends at 100, just after the counter wraps,
    // and now is 4294967290, the distance is 106 and the change is ignored; at 150 it is -50 and
    // the change counts.
    const auto quiet = (juce::uint32) quietUntilMs.load();
    // Signed distance of the 32-bit counters, computed without signed overflow.
    if (quiet == 0 || (juce::int32) (quiet - now) <= 0)
        changeCount.fetch_add (1);
}

void HostedPluginEffect::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // The parameter list is fixed once the instance exists, so reading it here
    // (on whatever thread the plug-in reports from) takes no lock.
    if (instance != nullptr)
    {
        const auto& parameters = instance->getParameters();
        if (auto* parameter = juce::isPositiveAndBelow (parameterIndex, parameters.size()) ? parameters.getUnchecked (parameterIndex) : nullptr)
        {
            using Category = juce::AudioProcessorParameter::Category;
            // Meters move with the sound and are no settings. Counting them would make
            // getStateString fetch the whole state again on nearly every call.
            switch (parameter->getCategory())
            {
                case Category::inputMeter:
                case Category::outputMeter:
                case Category::compressorLimiterGainReductionMeter:
                case Category::expanderGateGainReductionMeter:
                case Category::analysisMeter:
                case Category::otherMeter:
                    return;
                default:
                    break;
            }
        }
    }
    countChange();
}

void HostedPluginEffect::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // A report of something else alone, such as a new latency, does not make the cached text
    // stale.
    if (details.programChanged || details.nonParameterStateChanged)
        countChange();
}

// Returns the cached text until a change has been counted, as asking a plug-in for its state can
// be slow. The count is read before the state is: a change that arrives during the fetch leaves
// stateTextCount behind, and the next call fetches again.
juce::String HostedPluginEffect::getStateString()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto count = changeCount.load();
    if (count != stateTextCount && instance != nullptr)
    {
        juce::MemoryBlock block;
        instance->getStateInformation (block);
        stateText = block.isEmpty() ? juce::String() : block.toBase64Encoding();
        setStateKey (poolParamString (stateText));
        stateTextCount = count;
    }
    return stateText;
}

// Gives the plug-in a stored state. Text that is empty, implausible or not decodable is ignored,
// and the present state, text and key stay as they were.
void HostedPluginEffect::setStateString (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (text.isEmpty() || instance == nullptr || ! isPlausibleBase64State (text))
        return;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (text) || block.isEmpty())
        return;

    // Opened before the state is set, so that the changes a plug-in reports in answer to it are
    // not taken for edits. An end time that falls on 0 becomes 1, because 0 means no window.
    auto quiet = juce::Time::getMillisecondCounter() + (juce::uint32) quietWindowMs;
    quietUntilMs.store ((int) (quiet == 0 ? 1u : quiet));

    if (juce::MessageManager::existsAndIsCurrentThread())
        clearPluginFocus();

    instance->setStateInformation (block.getData(), (int) block.getSize());
    // The given text is kept instead of one fetched back, so getStateString returns it unaltered
    // until a change is counted.
    stateText = text;
    setStateKey (poolParamString (text));
    stateTextCount = changeCount.load();
}

// Takes the keyboard focus from a component inside a plug-in window and leaves focus elsewhere
// alone. The windows are found by asking PluginWindowHost about each peer's native handle.
void HostedPluginEffect::clearPluginFocus()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr)
        return;
    auto& windows = PluginWindowHost::current();
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        if (peer == nullptr || ! windows.windowHook (peer->getNativeHandle()))
            continue;
        auto& content = peer->getComponent();
        // Focus inside the window but not on its own frame belongs to the plug-in's view.
        if (focused != &content && content.isParentOf (focused))
            focused->giveAwayKeyboardFocus();
    }
}

// Keeps one hold in the pool for a stateKey that is not empty. Setting the same key again changes
// nothing, so holds do not pile up.
void HostedPluginEffect::setStateKey (const juce::String& key)
{
    if (key == stateKey)
        return;
    // The new key is held before the old one is let go: releasing runs the eviction, which could
    // drop a new key that is an old entry nobody holds.
    if (key.isNotEmpty())
        retainParamString (key);
    if (stateKey.isNotEmpty())
        releaseParamString (stateKey);
    stateKey = key;
}

//==============================================================================
juce::String HostedPluginEffect::poolParamString (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    auto& pool = StatePool::get();
    std::lock_guard<std::mutex> guard (pool.lock);

    // A hash hit only counts when the stored text is the same; a different
    // text with the same hash takes the next free suffixed key.
    const auto base = hashKey (text);
    auto key = base;
    // Tries the base key, then base-1, base-2 and so on, until it meets the same text or a free
    // key.
    for (int probe = 1;; ++probe)
    {
        const auto found = pool.entries.find (key);
        if (found == pool.entries.end())
            break;
        if (found->second.text == text)
            return key;
        key = base + "-" + juce::String (probe);
    }

    // Starts without a hold. As the newest entry it survives the eviction below, but the caller
    // must retain the key before later texts push it out.
    pool.entries[key] = StatePool::Entry { text, 0 };
    pool.order.push_back (key);
    pool.totalCharacters += (size_t) text.length();
    pool.evictUnheldOldest();
    return key;
}

// Turns a key back into its text; text without the key prefix is returned as it is. An unknown or
// evicted key gives an empty string, and only resolved tells that from a state that is really
// empty.
juce::String HostedPluginEffect::resolveParamString (const juce::String& text, bool* resolved)
{
    if (resolved != nullptr)
        *resolved = true;
    if (! text.startsWith ("#ps:"))
        return text;

    auto& pool = StatePool::get();
    std::lock_guard<std::mutex> guard (pool.lock);
    const auto found = pool.entries.find (text);
    if (found == pool.entries.end())
    {
        if (resolved != nullptr)
            *resolved = false;
        return {};
    }
    return found->second.text;
}

// A key the pool does not know is ignored, so holding it does not bring its text back.
void HostedPluginEffect::retainParamString (const juce::String& key)
{
    auto& pool = StatePool::get();
    std::lock_guard<std::mutex> guard (pool.lock);
    const auto found = pool.entries.find (key);
    if (found != pool.entries.end())
        ++found->second.holds;
}

// Lowering the limit evicts at once. The pool belongs to the process, so the new limit holds for
// the other effects too until it is set again.
void HostedPluginEffect::setPoolLimitForTesting (size_t characters)
{
    auto& pool = StatePool::get();
    std::lock_guard<std::mutex> guard (pool.lock);
    pool.limitCharacters = characters;
    pool.evictUnheldOldest();
}

// The count does not go below zero, so a surplus release does no harm to later holds. The eviction
// runs here as well, because the entry just let go may be what kept the pool over its limit.
void HostedPluginEffect::releaseParamString (const juce::String& key)
{
    auto& pool = StatePool::get();
    std::lock_guard<std::mutex> guard (pool.lock);
    const auto found = pool.entries.find (key);
    if (found != pool.entries.end() && found->second.holds > 0)
        --found->second.holds;
    pool.evictUnheldOldest();
}
