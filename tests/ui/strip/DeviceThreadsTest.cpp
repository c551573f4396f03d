// Strips against a running device: the offline device's own clock thread
// renders the engine (through the device manager, as the program runs it)
// while the message thread ticks the strips' sync, changes their effects and
// settings and reads what the engine publishes back (meters, sidechain
// followers, the effects' meters and histories, the load figures and the
// dropout records). Run under the TSan build, every unguarded field shared by
// the two threads shows here. ZANTU_STRESS_TICKS caps the number of ticks.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "effects/core/SharedSamples.h"
#include "effects/metering/MeterEffect.h"
#include "effects/metering/MeterSuiteEffect.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/ProgramFlags.h"
#include "engine/core/RoutingIds.h"
#include "hardware/OfflineDeviceType.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/EngineBlocks.h"
#include "tests/support/StressCount.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{
constexpr int toneCode = 27, gateCode = 2, eqCode = 3, compressorCode = 4, delayCode = 6, limiterCode = 9, meterCode = 13, meterSuiteCode = 115;

struct DeviceStrips : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        savedPdc = ProgramFlags::pdcEnabled.load();
        ProgramFlags::processing64.store (true);
        engine.retro.enabled.store (false);
        mixerModel.playOn (engine);
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        addAudioDeviceTypes (manager);
        ASSERT_EQ (manager.initialise (8, 8, nullptr, true), juce::String());
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        manager.addAudioCallback (&engine);
    }

    void TearDown() override
    {
        manager.removeAudioCallback (&engine);
        manager.closeAudioDevice();
        unsetenv ("ZANTU_AUDIO_DEVICES");
        strips.clear();
        ProgramFlags::pdcEnabled.store (savedPdc);
        StripFixture::TearDown();
    }

    /** A Master to the first device pair, a strip playing the test tone into it and the given
        number of Audio strips on device input 1, all synced once. */
    void makeMixer (int audioStrips)
    {
        auto& master = make (ChannelStrip::Master, 1);
        master.refreshRoutingChoices (-1, RoutingIds::devicePairOneOutput, false);
        tone = &make (ChannelStrip::Audio, 1);
        tone->refreshRoutingChoices (RoutingIds::noInputId, RoutingIds::masterOneOutput, false);
        choose (*tone, 0, toneCode);
        for (int i = 0; i < audioStrips; ++i)
        {
            auto& s = make (ChannelStrip::Audio, i + 2);
            s.refreshRoutingChoices (18, RoutingIds::masterOneOutput, false);
        }
        tickAll();
    }

    static void choose (ChannelStrip& s, int k, int code)
    {
        StripInternals::of (s).insertsSection.suppressEditorOpen[(size_t) k] = true;
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, code, {});
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
    }

    /** One tick of the main window's timer as it touches the strips and the engine. */
    void tickAll()
    {
        tickMixer();
        engine.updateOrder();
        engine.updatePdc();
    }

    AudioEngine engine;
    juce::AudioDeviceManager manager;
    ChannelStrip* tone = nullptr;
    bool savedPdc = false;
};

using StripSyncThreads = DeviceStrips;
using MeterPublishingThreads = DeviceStrips;
} // namespace

TEST_F (StripSyncThreads, syncTicksAndEffectChangesRunAgainstTheDeviceThread)
{
    makeMixer (4);
    ASSERT_TRUE (testkit::waitForBlocks (engine, 4)) << "the device thread renders";

    std::mt19937 random (7);
    const std::array<int, 8> codes { 1, gateCode, eqCode, compressorCode, delayCode, limiterCode, meterCode, toneCode };
    const int ticks = testkit::stressCount (400);
    float loudest = -100.0f;
    for (int tick = 0; tick < ticks; ++tick)
    {
        // A change on one strip: its settings restored (inserts, sends, a filter that follows
        // another channel, the meter tap), a slot chosen, a bypass, a fader, or delay
        // compensation switched.
        auto& s = *strips[1 + (size_t) (random() % (strips.size() - 1))];
        switch (random() % 6)
        {
            case 0:
            {
                ChannelSettings settings = s.channel().captureSettings();
                for (int k = 0; k < 4; ++k)
                    settings.insertId[(size_t) k] = &s == tone && k == 0 ? toneCode : codes[random() % (codes.size() - 1)];
                settings.insertBypassed[1] = random() % 2 == 0;
                settings.fader = -(double) (random() % 30);
                settings.panValue = (double) (random() % 201) - 100.0;
                settings.sendId[0] = random() % 2 == 0 ? 1 : RoutingIds::masterOneOutput;
                settings.sendLevel[0] = -(double) (random() % 40);
                settings.hpf = 20.0 + (double) (random() % 400);
                settings.hpfSc.src = random() % 2 == 0 ? 0 : 2; // Audio 1 (the tone) as the key
                settings.hpfSc.amount = 50.0;
                settings.meterSrc = (int) (random() % 3);
                StripInternals::of (s).insertsSection.suppressEditorOpen.fill (true);
                s.applySettings (settings);
                break;
            }
            case 1:
                if (&s != tone)
                    choose (s, (int) (random() % 4), codes[random() % codes.size()]);
                break;
            case 2:
                ChannelModelTestAccess::setInsertBypassed (s.channel().model(), random() % 4, random() % 2 == 0);
                break;
            case 3:
                ChannelModelTestAccess::setFader (s.channel().model(), -(double) (random() % 60));
                break;
            case 4:
                ProgramFlags::pdcEnabled.store (random() % 2 == 0);
                break;
            default:
                StripControls::muteButton (s).setToggleState (random() % 4 == 0, juce::dontSendNotification);
                break;
        }
        tickAll();

        // The per-tick readers on the message thread.
        for (auto& strip : strips)
        {
            EXPECT_TRUE (std::isfinite (strip->meterLevels()[0]) && strip->meterLevels()[0] >= -100.0f) << "tick " << tick;
            EXPECT_TRUE (StripInternals::of (*strip).latencyLabel.getText().endsWith ("ms")) << "tick " << tick;
        }
        loudest = std::max (loudest, tone->meterLevels()[0]);
        ASSERT_TRUE (testkit::waitForBlocks (engine, 1)) << "tick " << tick;
    }

    EXPECT_GT (loudest, -40.0f) << "the tone reached its meter";
    EXPECT_EQ (engine.nonFiniteOutputCount.load(), 0);
    EXPECT_EQ (engine.channels.size(), strips.size());
    for (auto& strip : strips)
        for (int k = 0; k < 4; ++k)
        {
            const int chosen = StripControls::insertBox (*strip, k).getSelectedId();
            auto* effect = strip->channel().effects()[(size_t) k].get();
            EXPECT_EQ (effect != nullptr ? effect->typeCode() : 1, std::max (chosen, 1)) << strip->channel().identity().name << " slot " << k;
        }
}

TEST_F (MeterPublishingThreads, theMeterValuesReadOnTheMessageThreadWhileTheDeviceRendersAreWhatItPlayed)
{
    makeMixer (1);
    auto& master = *strips[0];
    auto& keyed = *strips[2];
    choose (keyed, 0, compressorCode);
    choose (*tone, 1, eqCode);
    choose (*tone, 2, meterCode);
    tickAll();
    // The engine's monitor analyser on the Master, installed as the meter window installs it.
    {
        auto suite = Channel::effectCreator (meterSuiteCode);
        ASSERT_NE (dynamic_cast<MeterSuiteEffect*> (suite.get()), nullptr);
        suite->prepare (engine.currentRate.load(), engine.currentBlockMax.load());
        AudioEngine::ScopedEngineLock lock (engine, "setMonitorEffect");
        engine.monitorEffect = std::move (suite);
        engine.monitorEffectLive.store (engine.monitorEffect.get(), std::memory_order_release);
    }
    engine.setMonitorChannel (&master.channel().engine());
    // The keyed strip's high-pass follows the tone.
    ChannelModelTestAccess::setMeterSource (tone->channel().model(), 1); // pre-fader: the tone's own level
    auto keyedSettings = keyed.channel().captureSettings();
    keyedSettings.hpfSc.src = 2;
    keyedSettings.hpfSc.amount = 100.0;
    StripInternals::of (keyed).insertsSection.suppressEditorOpen.fill (true);
    keyed.applySettings (keyedSettings);
    tickAll();
    ASSERT_TRUE (testkit::waitForBlocks (engine, 8));

    auto* toneEffect = tone->channel().effects()[0].get();
    auto* eq = tone->channel().effects()[1].get();
    auto* compressor = keyed.channel().effects()[0].get();
    auto* meter = dynamic_cast<MeterEffect*> (tone->channel().effects()[2].get());
    auto& monitor = dynamic_cast<MeterSuiteEffect&> (*engine.monitorEffect);
    ASSERT_NE (toneEffect, nullptr);
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (compressor, nullptr);
    ASSERT_NE (meter, nullptr);

    const auto inRange = [] (float v, float low, float high)
    { return std::isfinite (v) && v >= low && v <= high; };
    const int ticks = testkit::stressCount (200);
    float toneMeterDb = -100.0f, masterMeterDb = -100.0f, toneOutPeak = 0.0f, followerLevel = -120.0f;
    float monitorPeak = 0.0f, scopePeak = 0.0f, meterScopePeak = 0.0f, analyserPeak = 0.0f;
    const auto newestPeak = [] (const std::vector<float>& ring, uint32_t end, uint32_t length)
    {
        float peak = 0.0f;
        for (uint32_t i = 1; i <= 64 && ring.size() == (size_t) length; ++i)
            peak = std::max (peak, std::abs (SharedSamples::load (ring[(end - i) & (length - 1)])));
        return peak;
    };
    uint32_t historyBefore = toneEffect->historyCount.load (std::memory_order_acquire);
    for (int tick = 0; tick < ticks; ++tick)
    {
        tickAll(); // the strips take their peak taps (exchange against 0)
        // The shown levels fall 1.5 dB on a tick that met no new block: the loudest shown counts.
        toneMeterDb = std::max (toneMeterDb, tone->meterLevels()[0]);
        masterMeterDb = std::max (masterMeterDb, master.meterLevels()[0]);

        // The effects' meters, readouts and level histories (editor and meter-window readers).
        toneOutPeak = std::max (toneOutPeak, toneEffect->outPeakL.exchange (0.0f));
        EXPECT_TRUE (inRange (toneEffect->outLevelDb.load(), -100.0f, 24.0f));
        EXPECT_TRUE (inRange (compressor->reductionDb(), -100.0f, 0.0f));
        const uint32_t count = toneEffect->historyCount.load (std::memory_order_acquire);
        if (count > 0)
        {
            EXPECT_TRUE (inRange (toneEffect->outHistory[(count - 1) & (InsertEffect::historyLength - 1)].load(), -100.0f, 24.0f));
        }
        // The rings the EQ's analyser and the Meter's scope draw from, newest samples first, as
        // their editors read them.
        analyserPeak = std::max (analyserPeak, newestPeak (eq->analyserRing, (uint32_t) eq->analyserPos.load (std::memory_order_acquire),
                                                           InsertEffect::analyserRingLength));
        meterScopePeak = std::max (meterScopePeak, newestPeak (meter->stereoRing[0], (uint32_t) meter->stereoWriteCount.load (std::memory_order_acquire),
                                                               MeterEffect::stereoRingLength));
        EXPECT_TRUE (inRange (meter->peakHold[0].exchange (0.0f), 0.0f, 1.0f));
        EXPECT_TRUE (inRange (meter->momentaryLufs.load(), -100.0f, 10.0f));
        EXPECT_TRUE (inRange (meter->truePeakDb.load(), -100.0f, 10.0f));

        // The monitor analyser's published measurements, as the meter strip and sidebar read them.
        monitorPeak = std::max (monitorPeak, monitor.peakSinceRead[0][0].exchange (0.0f));
        scopePeak = std::max (scopePeak, newestPeak (monitor.stereoRing[0], (uint32_t) monitor.stereoWriteCount.load (std::memory_order_acquire),
                                                     MeterSuiteEffect::stereoRingLength));
        EXPECT_TRUE (inRange (monitor.rmsDb[0].load(), -100.0f, 10.0f));
        EXPECT_TRUE (inRange (monitor.correlation.load(), -1.0f, 1.0f));
        EXPECT_TRUE (inRange (monitor.shortTermLufs.load(), -200.0f, 10.0f));
        const int seconds = monitor.loudnessHistoryCount.load (std::memory_order_acquire);
        if (seconds > 0)
        {
            EXPECT_TRUE (inRange (monitor.loudnessHistory[(size_t) ((seconds - 1) % MeterSuiteEffect::historyLength)].load(), -200.0f, 10.0f));
        }

        // The sidechain follower and the engine's load figures and dropout records.
        followerLevel = std::max (followerLevel, keyed.channel().engine().hpfSc.levelDb.load());
        EXPECT_TRUE (inRange (keyed.channel().engine().hpfSc.liveCutoff.load(), 0.0f, 24000.0f));
        EXPECT_TRUE (inRange (keyed.channel().engine().hpfSc.envelope.load(), 0.0f, 1.0f));
        EXPECT_TRUE (inRange (engine.callbackMicrosAvg.load(), 0.0f, 1.0e7f));
        EXPECT_TRUE (inRange (engine.peakLoad.load(), 0.0f, 1.0e4f));
        EXPECT_TRUE (inRange (engine.mediaPeakL.load(), 0.0f, 1.0f));
        std::array<DropoutRecord, 16> records;
        const int copied = engine.copyDropoutRecords (records.data(), (int) records.size());
        EXPECT_TRUE (copied >= 0 && copied <= (int) records.size());
        ASSERT_TRUE (testkit::waitForBlocks (engine, 2)) << "tick " << tick;
    }

    // The tone plays at -18 dB: the pre-fader tap the strip shows and the effect's own peak agree.
    EXPECT_NEAR (toneMeterDb, -18.0f, 0.5f);
    EXPECT_NEAR (20.0f * std::log10 (toneOutPeak), -18.0f, 0.5f);
    EXPECT_GT (toneEffect->historyCount.load() - historyBefore, 0u) << "the history moved while the test read it";
    EXPECT_GT (followerLevel, -40.0f) << "the follower heard its key";
    // The Master's strip meter, the monitor analyser's peak and both scope rings saw the same tone.
    EXPECT_GT (masterMeterDb, -40.0f);
    EXPECT_NEAR (20.0f * std::log10 (monitorPeak), masterMeterDb, 0.5f);
    EXPECT_NEAR (20.0f * std::log10 (scopePeak), masterMeterDb, 1.0f);
    EXPECT_NEAR (20.0f * std::log10 (analyserPeak), -18.0f, 1.0f);
    EXPECT_NEAR (20.0f * std::log10 (meterScopePeak), -18.0f, 1.0f);
}
