/*
 * Feeds constants, ramps and tones into Cable Out effects and the engine's router, and checks what
 * fake output devices capture at the far end. A test first opens a device by name with setDevice,
 * then finds the fake behind it. Each process or writeOutput call puts samples into a FIFO, and
 * renderBlocks makes the device take them out, so the two sides have to be advanced in step.
 * Effects and routes that name the same device share one instance, which sums them and closes with
 * its last user. Private mode lives in the process-wide RoomBridge, so a test that turns it on
 * must turn it off again.
 */
#include "MeteringTestSupport.h"
#include "effects/metering/MeteringEffects.h"
#include "engine/core/RoomBridge.h"
#include "platform/OutputDeviceProvider.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

namespace
{
using namespace metering_test;

// The whole binary uses the fake devices, rendered only when a test pumps
// them; the provider is chosen at its first use, after static initialisation.
const bool fakeDevicesChosen = (setenv ("ZANTU_OUTPUT_DEVICES", "fake-manual", 1), true);

// Indices for setParamClamped. They must follow the order of the effect's own parameters: gain 1
// is 0, mode 1, gain 2 is 2, delay 1 is 3.
enum
{
    pGain1,
    pMode,
    pGain2,
    pDelay1
};

constexpr int block = 256;

CableOut::Sink& sink (const std::unique_ptr<InsertEffect>& fx)
{
    return as<CableOut::Sink> (fx);
}

/** Runs blocks of a constant through the effects, then one device block, so
    the device side keeps pace with the mixer side. */
void pump (std::initializer_list<std::pair<InsertEffect*, float>> sources, platform::FakeOutputDevice& device, int blocks)
{
    std::vector<float> l (block), r (block);
    for (int b = 0; b < blocks; ++b)
    {
        for (auto [fx, value] : sources)
        {
            // Refilled for each effect and block, since process works in place and may change the
            // buffers. The right side is the negated left, so swapped or mixed channels would
            // show.
            std::fill (l.begin(), l.end(), value);
            std::fill (r.begin(), r.end(), -value);
            fx->process (l.data(), r.data(), block);
        }
        // Rendered after all sources have written, so the device finds a block from each of them.
        device.renderBlocks (1);
    }
}

TEST (CableOut, FakeDevicesAreListed)
{
    ASSERT_TRUE (fakeDevicesChosen);
    const auto names = listOutputDeviceNames();
    EXPECT_TRUE (names.contains ("Fake Cable 1"));
    EXPECT_TRUE (names.contains ("Fake Mono"));
}

TEST (CableOut, ClockedFakeDeviceCallsBackFromItsOwnThreadUntilStopped)
{
    struct Counter final : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int, const juce::AudioIODeviceCallbackContext&) override
        {
            ++blocks;
            // Once true it stays true, so a single callback from another thread is enough.
            onOtherThread = onOtherThread || std::this_thread::get_id() != testThread;
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        std::atomic<int> blocks { 0 };
        std::atomic<bool> onOtherThread { false };
        // Taken when the counter is constructed, which happens on the test's thread.
        std::thread::id testThread = std::this_thread::get_id();
    } counter;

    platform::FakeOutputDevice device (platform::fakeOutputDeviceSpecs().front(), true);
    juce::BigInteger outputs;
    outputs.setRange (0, 2, true);
    ASSERT_EQ (device.open ({}, outputs, 0.0, 256), juce::String());
    device.start (&counter);
    for (int wait = 0; wait < 2000 && counter.blocks.load() < 5; ++wait) // up to 10 s on a loaded machine
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    device.stop();
    const int afterStop = counter.blocks.load();
    EXPECT_GE (afterStop, 5);
    EXPECT_TRUE (counter.onOtherThread.load());
    // At 48 kHz, 256 samples last about 5.3 ms, so a clock still running would call back several
    // times in this pause.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (counter.blocks.load(), afterStop);
}

TEST (CableOut, TwoEffectsShareOneDeviceThatPlaysTheirSumAndClosesAfterBoth)
{
    {
        // The effects live in this inner scope so that both are gone before the last check looks
        // for the device.
        auto a = make (createCableOut, 48000.0, block);
        auto b = make (createCableOut, 48000.0, block);
        ASSERT_TRUE (sink (a).setDevice (0, "Fake Cable 1"));
        ASSERT_TRUE (sink (b).setDevice (0, "Fake Cable 1"));
        EXPECT_TRUE (sink (a).isDeviceOpen (0));
        EXPECT_EQ (sink (a).output (0).device, sink (b).output (0).device) << "one shared device";

        auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 1");
        ASSERT_NE (device, nullptr);
        pump ({ { a.get(), 0.1f }, { b.get(), 0.2f } }, *device, 40);
        const auto left = device->captured (0), right = device->captured (1);
        ASSERT_EQ (left.size(), (size_t) 40 * block);
        // The last sample is compared, because the capture starts with silence until the FIFO is
        // primed. Left is 0.1 + 0.2 = 0.3, and right is the same negated.
        EXPECT_NEAR (left.back(), 0.3f, 1e-5);
        EXPECT_NEAR (right.back(), -0.3f, 1e-5);

        b.reset();
        EXPECT_NE (platform::findOpenFakeOutputDevice ("Fake Cable 1"), nullptr) << "the other effect keeps it open";
        // The device pointer is still valid because the first effect holds the device open.
        // Dropping the old capture keeps the earlier 0.3 out of the next check.
        device->clearCapture();
        pump ({ { a.get(), 0.1f } }, *device, 10);
        EXPECT_NEAR (device->captured (0).back(), 0.1f, 1e-5);
    }
    EXPECT_EQ (platform::findOpenFakeOutputDevice ("Fake Cable 1"), nullptr);
}

TEST (CableOut, FailuresKeepTheNameAndReportNotOpen)
{
    auto fx = make (createCableOut, 48000.0, block);
    EXPECT_FALSE (sink (fx).setDevice (1, "No Such Device"));
    EXPECT_EQ (sink (fx).getDeviceName (1), "No Such Device");
    EXPECT_FALSE (sink (fx).isDeviceOpen (1));

    EXPECT_FALSE (sink (fx).setDevice (2, "Fake Busy")) << "open returned an error";
    EXPECT_FALSE (sink (fx).isDeviceOpen (2));

    // An empty name means no device. Choosing it counts as success and clears the stored name.
    EXPECT_TRUE (sink (fx).setDevice (1, ""));
    EXPECT_EQ (sink (fx).getDeviceName (1), "");
    EXPECT_EQ (sink (fx).getDeviceName (7), sink (fx).getDeviceName (3)) << "k is clamped";
}

TEST (CableOut, ThirtyThirdOutputOnOneDeviceIsReportedNotOpen)
{
    std::vector<std::unique_ptr<InsertEffect>> effects;
    // 8 effects with 4 outputs each fill all 32 slots of the shared device, so the next output is
    // the 33rd.
    for (int e = 0; e < 8; ++e)
    {
        effects.push_back (make (createCableOut, 48000.0, block));
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE (sink (effects.back()).setDevice (k, "Fake Wide"));
    }
    auto extra = make (createCableOut, 48000.0, block);
    EXPECT_FALSE (sink (extra).setDevice (0, "Fake Wide"));
    EXPECT_FALSE (sink (extra).isDeviceOpen (0));
    // The refused output keeps the name, so the same choice can be tried again once slots are
    // free.
    EXPECT_EQ (sink (extra).getDeviceName (0), "Fake Wide");

    effects.pop_back(); // frees four slots; Refresh (setDevice again) now succeeds
    EXPECT_TRUE (sink (extra).setDevice (0, "Fake Wide"));
    EXPECT_TRUE (sink (extra).isDeviceOpen (0));
}

TEST (CableOut, GainAtMinus60SendsSilence)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 1"));
    fx->setParamClamped (pGain1, -60.0f);
    auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 1");
    ASSERT_NE (device, nullptr);
    pump ({ { fx.get(), 0.5f } }, *device, 40);
    // A plain -60 dB gain is 0.001 and would leave 0.5 * 0.001 = 0.0005, far above this limit. The
    // bottom of the range therefore has to mean fully off.
    EXPECT_LT (std::abs (device->captured (0).back()), 1e-6f);
}

TEST (CableOut, SendOnlySilencesTheChannelButStillSends)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 1"));
    fx->setParamClamped (pMode, 1.0f);
    auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 1");
    ASSERT_NE (device, nullptr);

    std::vector<float> l (block, 0.5f), r (block, 0.5f);
    fx->process (l.data(), r.data(), block);
    // process silences the buffers in place, but the signal sent to the device is still the input
    // from before that.
    EXPECT_EQ (testkit::peak (l), 0.0);
    EXPECT_EQ (testkit::peak (r), 0.0);
    pump ({ { fx.get(), 0.5f } }, *device, 20);
    EXPECT_NEAR (device->captured (0).back(), 0.5f, 1e-5);
}

TEST (CableOut, MonoDeviceGetsTheLeftAndWideDeviceOnlyTwoChannels)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Mono"));
    ASSERT_TRUE (sink (fx).setDevice (1, "Fake Wide"));
    auto* mono = platform::findOpenFakeOutputDevice ("Fake Mono");
    auto* wide = platform::findOpenFakeOutputDevice ("Fake Wide");
    ASSERT_TRUE (mono != nullptr && wide != nullptr);

    std::vector<float> l (block), r (block);
    for (int b = 0; b < 20; ++b)
    {
        std::fill (l.begin(), l.end(), 0.25f);
        std::fill (r.begin(), r.end(), -0.25f);
        fx->process (l.data(), r.data(), block);
        mono->renderBlocks (1);
        wide->renderBlocks (1);
    }
    // A mix of both sides would be 0.25 - 0.25 = 0, so 0.25 shows that the mono device gets the
    // left channel alone.
    EXPECT_NEAR (mono->captured (0).back(), 0.25f, 1e-5);
    EXPECT_EQ (mono->captured (1).size(), 0u);
    EXPECT_EQ (wide->getActiveOutputChannels().countNumberOfSetBits(), 2) << "only the first two channels are opened";
    EXPECT_NEAR (wide->captured (0).back(), 0.25f, 1e-5);
    EXPECT_NEAR (wide->captured (1).back(), -0.25f, 1e-5);
}

TEST (CableOut, DelayChangeCrossfadesOverTwentyMilliseconds)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 1"));
    auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 1");
    ASSERT_NE (device, nullptr);

    // A ramp: a delay of d samples lowers it by d steps, a crossfade halves the slope.
    constexpr float step = 2e-5f;
    int64_t n = 0;
    std::vector<float> l (block), r (block);
    for (int b = 0; b < 60; ++b)
    {
        // The change comes at sample 20 * 256 = 5120, with the ramp already running through the
        // device.
        if (b == 20)
            fx->setParamClamped (pDelay1, 10.0f); // 480 samples
        // The counter runs on across blocks, so the ramp has no seams. It ends near 15360 * 2e-5 =
        // 0.31, well inside full scale.
        for (int i = 0; i < block; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) (n++) * step;
        fx->process (l.data(), r.data(), block);
        device->renderBlocks (1);
    }
    const auto out = device->captured (0);
    size_t first = 0;
    while (first < out.size() && out[first] <= 0.0f)
        ++first; // the device plays silence until the FIFO is primed
    int slowSamples = 0;
    // Starts a little after the first audible sample, so the edge out of silence is not measured.
    for (size_t i = first + 16; i < out.size(); ++i)
    {
        const float slope = out[i] - out[i - 1];
        // The crossfade gives up 480 steps over 960 samples, so the output rises by 1 - 480/960 =
        // half a step per sample. The band from a quarter to three quarters of a step catches that
        // slope and leaves out the normal one.
        if (slope < 0.75f * step && slope > 0.25f * step)
            ++slowSamples;
        EXPECT_GT (slope, 0.0f) << "no jump back at " << i;
    }
    // 20 ms at 48 kHz are 960 samples; the 8 allow for rounding at both ends of the fade.
    EXPECT_NEAR (slowSamples, 960, 8);
    // After the fade the ramp has its full slope again, only 480 samples late.
    EXPECT_NEAR (out.back() - out[out.size() - 2], step, step * 0.05f);
}

TEST (CableOut, PrivateModeSendsSilenceWhileTheFifoKeepsRunning)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 1"));
    auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 1");
    ASSERT_NE (device, nullptr);
    // Primes the FIFO with audible signal, so the silence later comes from private mode and not
    // from an empty start.
    pump ({ { fx.get(), 0.3f } }, *device, 12);

    auto& bridge = RoomBridge::get();
    bridge.privateMode.store (true);
    const auto writtenBefore = sink (fx).output (0).fifo.written.load();
    std::vector<float> l (block, 0.3f), r (block, 0.3f);
    fx->process (l.data(), r.data(), block);
    EXPECT_EQ (l, std::vector<float> (block, 0.3f)) << "the channel in the mixer is not affected";
    device->renderBlocks (1);
    pump ({ { fx.get(), 0.3f } }, *device, 12);
    // 13 blocks: the single process call above and the 12 pumped ones. Silence is written in place
    // of audio, so the count grows by 13 * 256 = 3328.
    EXPECT_EQ (sink (fx).output (0).fifo.written.load(), writtenBefore + (uint64_t) (13 * block));
    // Exactly zero is expected, since the 12 further blocks have flushed the audio queued before
    // the switch.
    EXPECT_EQ (device->captured (0).back(), 0.0f);

    // Switched back here for the check below and for the tests that run afterwards in the same
    // process.
    bridge.privateMode.store (false);
    device->clearCapture();
    pump ({ { fx.get(), 0.3f } }, *device, 8);
    EXPECT_NEAR (device->captured (0).back(), 0.3f, 1e-5) << "primed FIFO: audio is back within its latency";
}

TEST (CableOut, DeviceAtAnotherRatePlaysInTune)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 2")); // 44.1 kHz, 512-sample blocks
    auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 2");
    ASSERT_NE (device, nullptr);

    const auto tone = testkit::sine (1000.0, 48000.0, 48000 * 2, 0.5f);
    std::vector<float> l (480), r (480);
    double produced = 0.0, consumed = 0.0;
    for (size_t pos = 0; pos + 480 <= tone.size(); pos += 480)
    {
        std::copy (tone.begin() + (long) pos, tone.begin() + (long) pos + 480, l.begin());
        r = l;
        fx->process (l.data(), r.data(), 480);
        produced += 480.0 / 48000.0;
        // The device lags the mixer by at least 30 ms, so the FIFO always holds a reserve. A mixer
        // block is 10 ms and a device block about 11.6 ms: the first one is rendered after five
        // mixer blocks, when 50 - 30 = 20 ms are due.
        while (consumed + 512.0 / 44100.0 <= produced - 0.03)
        {
            device->renderBlocks (1);
            consumed += 512.0 / 44100.0;
        }
    }
    const auto out = device->captured (0);
    // Two seconds of tone give roughly 87000 device samples. Requiring 44100 makes sure the tail
    // below fits and lies past the start.
    ASSERT_GT (out.size(), (size_t) 44100);
    const std::span<const float> tail (out.data() + out.size() - 32768, 32768);
    // Samples passed on without conversion would sound at 1000 * 44100 / 48000 = 918.75 Hz. The
    // FFT bins are about 1.35 Hz wide, so 2 Hz is a close tolerance.
    EXPECT_NEAR (testkit::fftPeakFrequency (tail, 44100.0), 1000.0, 2.0);
    EXPECT_NEAR (testkit::peak (tail), 0.5, 0.01);
}

TEST (CableOut, DeviceNamesRoundTripThroughStateValues)
{
    auto a = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (a).setDevice (2, "Fake Cable 2"));
    auto b = make (createCableOut, 48000.0, block);
    // Setting the values is enough to restore an output: the name is put together again and its
    // device is opened.
    for (int i = 0; i < a->stateValueCount(); ++i)
        b->setStateValue (i, a->stateValue (i));
    EXPECT_EQ (sink (b).getDeviceName (2), "Fake Cable 2");
    EXPECT_TRUE (sink (b).isDeviceOpen (2));
    EXPECT_EQ (sink (b).getDeviceName (0), "");

    // A 100-byte name is kept below 96 bytes, by whole characters.
    auto c = make (createCableOut, 48000.0, block);
    const juce::String longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 50); // 100 bytes
    EXPECT_FALSE (sink (c).setDevice (1, longName));
    auto d = make (createCableOut, 48000.0, block);
    // Each output owns 16 consecutive values, so those of output 1 are 16 to 31. A value carries 6
    // bytes, which gives 16 * 6 = 96 bytes per name.
    for (int i = 16; i < 32; ++i)
        d->setStateValue (i, c->stateValue (i));
    // 47 two-byte characters take 94 bytes. A 48th would reach 96, which is no longer below the
    // limit, and half a character is never kept.
    EXPECT_EQ (sink (d).getDeviceName (1), juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 47));
}

TEST (CableOut, BadStateValuesDecodeSafely)
{
    struct Case
    {
        const char* what;
        double first;
        juce::String expected;
    };
    // Bytes are packed low first: 65 + 256 * 66 = 16961 stands for "AB".
    const double ab = (double) 'A' + 256.0 * (double) 'B';
    // 2^48 is the first number that does not fit into six bytes. Values that cannot be packed
    // bytes end the name, and at index 0 that leaves it empty.
    for (const auto& c : { Case { "NaN ends the name", std::numeric_limits<double>::quiet_NaN(), "" },
                           Case { "infinity ends the name", std::numeric_limits<double>::infinity(), "" },
                           Case { "2^48 ends the name", 281474976710656.0, "" },
                           Case { "negative ends the name", -5.0, "" },
                           Case { "a plain value", ab, "AB" } })
    {
        auto fx = make (createCableOut, 48000.0, block);
        fx->setStateValue (0, c.first);
        // Zero bytes end the name, so only the first value decides the result.
        for (int i = 1; i < 16; ++i)
            fx->setStateValue (i, 0.0);
        EXPECT_EQ (sink (fx).getDeviceName (0), c.expected) << c.what;
    }

    // Bytes that are not UTF-8 are not taken as a name.
    auto fx = make (createCableOut, 48000.0, block);
    // 0xff and 0xfe never occur in UTF-8, so this name fits the number format but not the text
    // encoding.
    fx->setStateValue (0, (double) 0xff + 256.0 * 0xfe);
    for (int i = 1; i < 16; ++i)
        fx->setStateValue (i, 0.0);
    EXPECT_EQ (sink (fx).getDeviceName (0), "");
}

TEST (CableOut, ProcessAllocatesNothing)
{
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 1"));
    ASSERT_TRUE (sink (fx).setDevice (3, "Fake Mono"));
    // Devices and delay are set up outside the counted lambda, because only process has to do
    // without allocation. The delay is 12000 samples at 48 kHz, so the delay line is really in
    // use.
    fx->setParamClamped (pDelay1, 250.0f);
    std::vector<float> l (block, 0.1f), r (block, 0.1f);
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           {
                   for (int b = 0; b < 20; ++b)
                       fx->process (l.data(), r.data(), block); }),
               0);
}

// ---- the engine's routes ------------------------------------------------------------------

TEST (CableOutRouter, RouteAndEffectShareADeviceAndGainIsClamped)
{
    CableOut::Router router;
    router.prepare (48000.0);
    router.setGainDb (0, 1000.0f);
    EXPECT_EQ (router.routes[0].gainDb.load(), 12.0f) << "a huge stored gain is clamped, not inf";
    // NaN falls back to 0 dB, because a plain clamp has no sensible answer for it.
    router.setGainDb (0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (router.routes[0].gainDb.load(), 0.0f);
    router.setDelayMs (0, 5000.0f);
    EXPECT_EQ (router.routes[0].delayMs.load(), 1000.0f);
    // Back to no delay, so the route's samples reach the device as promptly as the effect's.
    router.setDelayMs (0, 0.0f);

    ASSERT_TRUE (router.setDevice (0, "Fake Cable 1"));
    EXPECT_EQ (router.routes[0].active.load(), 1);
    auto fx = make (createCableOut, 48000.0, block);
    ASSERT_TRUE (sink (fx).setDevice (0, "Fake Cable 1"));
    auto* device = platform::findOpenFakeOutputDevice ("Fake Cable 1");
    ASSERT_NE (device, nullptr);

    std::vector<float> bus (block, 0.05f), l (block), r (block);
    for (int b = 0; b < 30; ++b)
    {
        router.writeOutput (0, bus.data(), nullptr, block); // right missing: silence
        std::fill (l.begin(), l.end(), 0.1f);
        std::fill (r.begin(), r.end(), 0.1f);
        fx->process (l.data(), r.data(), block);
        device->renderBlocks (1);
    }
    // Left is 0.05 from the route plus 0.1 from the effect. The route passed no right channel, so
    // the right side below is the effect's 0.1 alone.
    EXPECT_NEAR (device->captured (0).back(), 0.15f, 1e-5);
    EXPECT_NEAR (device->captured (1).back(), 0.1f, 1e-5);

    // Private mode silences the engine's routes as well.
    RoomBridge::get().privateMode.store (true);
    device->clearCapture();
    for (int b = 0; b < 12; ++b)
    {
        // Both channels are given this time and the effect is not processed, so private mode is
        // what must silence the route.
        router.writeOutput (0, bus.data(), bus.data(), block);
        device->renderBlocks (1);
    }
    RoomBridge::get().privateMode.store (false);
    EXPECT_EQ (device->captured (0).back(), 0.0f);
}

TEST (CableOutRouter, InactiveRouteWritesNothingAndWritingAllocatesNothing)
{
    CableOut::Router router;
    router.prepare (48000.0);
    std::vector<float> bus (block, 0.5f);
    router.writeOutput (1, bus.data(), bus.data(), block);
    EXPECT_EQ (router.routes[1].output.fifo.written.load(), 0u);

    // The engine asks through its feed interface which routes take audio.
    OutputRouterFeed& feed = router;
    EXPECT_FALSE (feed.isRouteActive (1));
    // Activates the route by hand without a device, so the FIFO is written while nothing reads it.
    router.routes[1].active.store (1);
    EXPECT_TRUE (feed.isRouteActive (1));
    // Indices just outside the range, -1 and numRoutes, are answered with false instead of
    // reaching the array.
    EXPECT_FALSE (feed.isRouteActive (-1));
    EXPECT_FALSE (feed.isRouteActive (OutputRouterFeed::numRoutes));
    router.setDelayMs (1, 100.0f);
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           {
                   for (int b = 0; b < 20; ++b)
                       router.writeOutput (1, bus.data(), bus.data(), block); }),
               0);
    // The counter covers all 20 * 256 = 5120 samples, although no device took them out.
    EXPECT_EQ (router.routes[1].output.fifo.written.load(), (uint64_t) (20 * block));
}
} // namespace

// Regression: the shared device's callback waited on the spin lock the
// message thread holds while it edits the slots.
TEST (CableOut, DeviceCallbackNeverWaitsForTheSlotLock)
{
    CableOut::SharedDevice shared;
    shared.audioDeviceAboutToStart (nullptr);
    // Filled with ones, so the zeros checked at the end prove that the callback wrote silence and
    // did not leave the buffers as they were.
    std::vector<float> left (block, 1.0f), right (block, 1.0f);
    float* outputs[2] = { left.data(), right.data() };

    std::atomic<bool> finished { false };
    shared.lock.enter(); // as addOutput / removeOutput do on the message thread
    // Runs on its own thread: if it did wait for the lock, this thread could still go on and
    // release it.
    std::thread callback ([&]
                          {
                              shared.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, block, {});
                              finished = true; });
    for (int wait = 0; wait < 2000 && ! finished.load(); ++wait) // up to 10 s on a loaded machine
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // Read before the lock is released, since afterwards a waiting callback would finish too and
    // hide the wait.
    const bool finishedWhileHeld = finished.load();
    // Must come before join, which would otherwise hang on a callback that is still waiting for
    // the lock.
    shared.lock.exit();
    callback.join();

    EXPECT_TRUE (finishedWhileHeld) << "the callback waited for the message thread's lock";
    EXPECT_EQ (testkit::peak (left), 0.0);
    EXPECT_EQ (testkit::peak (right), 0.0);
}
