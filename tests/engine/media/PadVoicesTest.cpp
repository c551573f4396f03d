/*
 * Plays samples on the engine's pads and compares the rendered pads bus with gain and ramp values
 * worked out by hand. PadRig stores a sample and its settings into a pad's voice and the next
 * render call picks them up, so a test sets everything first, renders, then reads the bus copy and
 * the voice's own fields. The capture tests at the end run a bare EngineRig instead: they size the
 * record buffers, set the record state last and count the frames written block by block.
 */
#include "../core/EngineTestSupport.h"
#include "engine/media/RecordSourceCodes.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;

namespace
{
/** A sample whose left frame i holds i and right holds -i (reads the position back). */
std::shared_ptr<PadSample> rampSample (int frames, double rate)
{
    auto s = std::make_shared<PadSample>();
    s->left.resize ((size_t) frames);
    s->right.resize ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        s->left[(size_t) i] = (float) i;
        s->right[(size_t) i] = (float) -i;
    }
    s->sampleRate = rate;
    s->length = frames;
    return s;
}

// With a flat sample, whatever differs from value in the output comes from a gain or a ramp, not
// from the read position.
std::shared_ptr<PadSample> constantSample (int frames, float value, double rate = 48000.0)
{
    auto s = std::make_shared<PadSample>();
    s->left.assign ((size_t) frames, value);
    s->right.assign ((size_t) frames, value);
    s->sampleRate = rate;
    s->length = frames;
    return s;
}

struct PadRig
{
    PadRig()
    {
        rig.start();
        rig.engine.pads.normalize.store (false);
    }

    // The owner keeps the sample alive while the voice reads it through the raw pointer. Replacing
    // the owner may free the old sample before the pointer changes, so call this between blocks,
    // not while one renders.
    void load (int pad, std::shared_ptr<PadSample> s)
    {
        auto& v = rig.engine.pads.pads[(size_t) pad];
        v.owner = s;
        v.sample.store (s.get());
    }

    void trigger (int pad, float level = 1.0f) { rig.engine.pads.pads[(size_t) pad].trigger.store (level); }

    /** Renders one block and returns the pads bus (left, then right). */
    std::pair<std::vector<float>, std::vector<float>> render (int n)
    {
        rig.render (n);
        const auto& bus = rig.engine.padsBus;
        return { std::vector<float> (bus.getReadPointer (0), bus.getReadPointer (0) + n),
                 std::vector<float> (bus.getReadPointer (1), bus.getReadPointer (1) + n) };
    }

    PadVoice& voice (int pad) { return rig.engine.pads.pads[(size_t) pad]; }

    EngineRig rig { 48000.0, 512 }; // blockMax 1024
};
} // namespace

TEST (PadVoices, playsTheRangeFromStartToEndWithRampsAtBothEnds)
{
    PadRig p;
    p.load (0, rampSample (48000, 48000.0));
    // 0.25 and 0.75 of 48000 frames give a range from 12000 up to 36000.
    p.voice (0).start.store (0.25f);
    p.voice (0).end.store (0.75f);
    p.trigger (0);

    std::vector<float> left, right;
    for (int b = 0; b < 25; ++b)
    {
        auto [l, r] = p.render (1000);
        left.insert (left.end(), l.begin(), l.end());
        right.insert (right.end(), r.begin(), r.end());
    }
    // Frames 12000 .. 35998 play: 23999 output frames, then silence.
    for (int k : { 0, 1, 50, 95, 96, 1000, 20000, 23900 })
    {
        const float fadeIn = std::min ((float) k / 96.0f, 1.0f);
        // The release counts down to frame 36000 over 96 frames. At k = 23900 the position is
        // 35900 and 100 / 96 is clamped to 1, so that index is still just ahead of the ramp.
        const float fadeOut = std::min ((36000.0f - (12000.0f + (float) k)) / 96.0f, 1.0f);
        EXPECT_NEAR (left[(size_t) k], fadeIn * fadeOut * (12000.0f + (float) k), 0.02f) << k;
        EXPECT_NEAR (right[(size_t) k], -left[(size_t) k], 1e-6f) << k;
    }
    EXPECT_NEAR (left[23998], (2.0f / 96.0f) * 35998.0f, 0.05f); // the last frame, deep in the release ramp
    for (size_t k = 23999; k < left.size(); ++k)
        ASSERT_EQ (left[k], 0.0f) << k;
    EXPECT_EQ (p.voice (0).playing.load(), 0);
    EXPECT_FALSE (p.voice (0).active);
}

TEST (PadVoices, aSampleAtAnotherRateAdvancesByTheRateRatio)
{
    PadRig p;
    p.load (0, rampSample (48000, 44100.0));
    p.trigger (0);
    const auto [l, r] = p.render (1000);
    // 44100 / 48000 = 0.91875 sample frames per output frame. Output 100 reads position 91.875,
    // and on a ramp interpolation gives just that value, where the nearest frame would give 92.
    // The checks begin after the 96 attack frames.
    for (int k : { 100, 500, 999 })
        EXPECT_NEAR (l[(size_t) k], (float) k * 0.91875f, 1e-3f) << k;
    EXPECT_NEAR (p.voice (0).position, 1000.0 * 0.91875, 1e-9);
}

TEST (PadVoices, velocityPadGainAndNormalisingGainMultiply)
{
    PadRig p;
    auto s = constantSample (48000, 0.5f);
    s->normGain = 2.0f;
    p.load (0, s);
    p.rig.engine.pads.normalize.store (true);
    p.voice (0).gainLinear.store (0.8f);
    p.trigger (0, 0.5f);
    const auto [l, r] = p.render (512);
    EXPECT_NEAR (l[300], 0.5f * 0.8f, 1e-6f); // 0.5 x 0.8 x 2.0 = 0.8 of the sample's 0.5
    EXPECT_NEAR (p.voice (0).peak.load(), 0.4f, 1e-6f);
    EXPECT_EQ (p.voice (0).playing.load(), 1);
}

TEST (PadVoices, chokeStopAllAndRetriggerFadeTheOldNoteOverSixtyFourFrames)
{
    // Pad 0 sounds at 1.0; pad 1 (same choke group 2) starts at 0.5.
    PadRig p;
    p.load (0, constantSample (48000, 1.0f));
    p.load (1, constantSample (48000, 0.5f));
    p.voice (0).choke.store (2);
    p.voice (1).choke.store (2);
    p.trigger (0);
    p.render (512);
    p.trigger (1);
    const auto [l, r] = p.render (512);
    // The choked note falls from full level over 64 frames while the new one rises over 96: at i =
    // 32 that is 0.5 + 0.5 x 32 / 96 = 0.667.
    for (int i : { 0, 10, 32, 63 })
        EXPECT_NEAR (l[(size_t) i], (64.0f - (float) i) / 64.0f + 0.5f * (float) i / 96.0f, 1e-5f) << i;
    EXPECT_NEAR (l[200], 0.5f, 1e-6f);
    EXPECT_EQ (p.voice (0).playing.load(), 0);
    EXPECT_EQ (p.voice (1).playing.load(), 1);

    // Stop all: every sounding pad fades out over 64 frames.
    p.load (2, constantSample (48000, 0.25f));
    p.trigger (2);
    p.render (512);
    p.rig.engine.pads.stopAll.store (true);
    const auto [l2, r2] = p.render (512);
    EXPECT_NEAR (l2[0], 0.75f, 1e-5f);
    EXPECT_NEAR (l2[32], 0.75f * 0.5f, 1e-5f);
    for (size_t i = 64; i < 512; ++i)
        ASSERT_EQ (l2[i], 0.0f) << i;
    for (int pad = 0; pad < 3; ++pad)
        EXPECT_EQ (p.voice (pad).playing.load(), 0) << pad;

    // Retrigger of a sounding pad: new note at once, the old one fades under it.
    p.trigger (1);
    p.render (512);
    p.trigger (1);
    const auto [l3, r3] = p.render (512);
    EXPECT_NEAR (l3[0], 0.5f, 1e-5f); // old note's last frame at full declick; new note starts at 0
    // 48 frames in, the old note gives 0.125 and the new one 0.25.
    EXPECT_NEAR (l3[48], 0.5f * 16.0f / 64.0f + 0.5f * 48.0f / 96.0f, 1e-5f);
}

TEST (PadVoices, padsOfOneChokeGroupTriggeredTogetherBothStart)
{
    PadRig p;
    p.load (0, constantSample (48000, 0.5f));
    p.load (1, constantSample (48000, 0.25f));
    p.voice (0).choke.store (1);
    p.voice (1).choke.store (1);
    p.trigger (0);
    p.trigger (1);
    const auto [l, r] = p.render (512);
    // 0.5 + 0.25: pads starting in the same block must be spared by their group. If pad 1 choked
    // pad 0, frame 200 would read 0.25.
    EXPECT_NEAR (l[200], 0.75f, 1e-6f);
    EXPECT_EQ (p.voice (0).playing.load(), 1);
    EXPECT_EQ (p.voice (1).playing.load(), 1);
}

TEST (PadVoices, masterGainRampsAcrossOneBlockThenHolds)
{
    PadRig p;
    p.load (0, constantSample (48000, 1.0f));
    p.trigger (0);
    p.render (256); // past the attack ramp
    p.rig.engine.pads.masterGainLinear.store (0.5f);
    const auto [l, r] = p.render (256);
    // Frame k - 1 has taken k of 256 steps: 0.875 at k = 64, and the target 0.5 on the block's
    // last frame.
    for (int k : { 1, 64, 128, 256 })
        EXPECT_NEAR (l[(size_t) k - 1], 1.0f - 0.5f * (float) k / 256.0f, 1e-5f) << k;
    const auto [l2, r2] = p.render (256);
    EXPECT_NEAR (l2[0], 0.5f, 1e-6f);
    EXPECT_NEAR (l2[255], 0.5f, 1e-6f);
    // An exact comparison: the gain must land on the target itself, not near it, so that the next
    // block has nothing left to ramp.
    EXPECT_EQ (p.rig.engine.pads.masterGainCurrent, 0.5f);
}

TEST (PadVoices, aReplacedSampleSilencesTheVoiceAtTheNextBlockWithoutAFade)
{
    PadRig p;
    p.load (0, constantSample (48000, 1.0f));
    p.trigger (0);
    p.render (512);
    const float peakBefore = p.voice (0).peak.load();
    // The first sample may be freed here, so the voice cannot go on reading it for a fade-out and
    // has to stop dead.
    p.load (0, constantSample (48000, 0.3f));
    const auto [l, r] = p.render (512);
    EXPECT_EQ (testkit::peak (l), 0.0);
    EXPECT_EQ (p.voice (0).playing.load(), 0);
    EXPECT_EQ (p.voice (0).peak.load(), peakBefore);
}

TEST (PadVoices, outOfRangeKitValuesNeverReadOutsideTheSample)
{
    // Regression: start < 0 or end > 1 read outside the sample arrays, and a
    // rate of 0 never ended the voice. Run under ASan to see the reads.
    struct Case
    {
        const char* name;
        float start, end;
        double rate;
        // length is what the sample claims to hold, storedFrames what its arrays really hold.
        int length, storedFrames;
        bool plays;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last frame played is two below the end, as 35998 was for 36000, so a one-frame sample
    // has nothing to play. A range whose start lies above its end is empty, while NaN limits still
    // give sound. A rate that is zero, negative or NaN gives no usable step and must yield
    // silence.
    const Case cases[] = {
        { "start -1", -1.0f, 1.0f, 48000.0, 2000, 2000, true },
        { "end 5", 0.0f, 5.0f, 48000.0, 2000, 2000, true },
        { "start 2 end -3", 2.0f, -3.0f, 48000.0, 2000, 2000, false },
        { "NaN range", nan, nan, 48000.0, 2000, 2000, true },
        { "infinite range", -inf, inf, 48000.0, 2000, 2000, true },
        { "rate 0", 0.0f, 1.0f, 0.0, 2000, 2000, false },
        { "negative rate", 0.0f, 1.0f, -48000.0, 2000, 2000, false },
        { "NaN rate", 0.0f, 1.0f, (double) nan, 2000, 2000, false },
        { "one frame", 0.0f, 1.0f, 48000.0, 1, 1, false },
        { "length beyond the arrays", 0.0f, 1.0f, 48000.0, 1000000, 2000, true },
    };
    for (const auto& c : cases)
    {
        PadRig p;
        auto s = constantSample (c.storedFrames, 1.0f, c.rate);
        s->length = c.length;
        p.load (0, s);
        p.voice (0).start.store (c.start);
        p.voice (0).end.store (c.end);
        p.trigger (0);
        std::vector<float> all;
        // 8000 frames are four times the stored 2000, so a voice still active afterwards did not
        // stop at the end of its data.
        for (int b = 0; b < 8; ++b)
        {
            auto [l, r] = p.render (1000);
            all.insert (all.end(), l.begin(), l.end());
        }
        EXPECT_TRUE (testkit::allFinite (all)) << c.name;
        EXPECT_EQ (testkit::peak (all) > 0.0, c.plays) << c.name;
        EXPECT_FALSE (p.voice (0).active) << c.name << ": the voice must end";
        EXPECT_LE (testkit::peak (all), 1.0) << c.name;
    }
}

TEST (PadVoices, aNonFiniteTriggerOrGainNeverReachesTheBus)
{
    PadRig p;
    p.load (0, constantSample (48000, 1.0f));
    p.load (1, constantSample (48000, 1.0f));
    // Infinity or NaN times zero is NaN, so a ramp starting at 0 would not hide these values. They
    // enter at three separate places: the trigger level, the pad gain and the master gain.
    p.trigger (0, std::numeric_limits<float>::infinity());
    p.voice (1).gainLinear.store (std::numeric_limits<float>::quiet_NaN());
    p.trigger (1);
    p.rig.engine.pads.masterGainLinear.store (std::numeric_limits<float>::quiet_NaN());
    const auto [l, r] = p.render (512);
    EXPECT_TRUE (testkit::allFinite (l));
    EXPECT_EQ (p.voice (0).playing.load(), 0);
}

TEST (PadVoices, renderingAndCaptureAllocateNothing)
{
    PadRig p;
    for (int pad = 0; pad < SamplePads::numPads; ++pad)
    {
        p.load (pad, constantSample (4800, 0.01f));
        p.voice (pad).choke.store (pad % 3);
        p.trigger (pad);
    }
    auto& pads = p.rig.engine.pads;
    pads.recCapacity = 48000;
    pads.recLeft.assign (48000, 0.0f);
    pads.recRight.assign (48000, 0.0f);
    pads.recSource.store (RecordSourceCodes::encodeSumBus (1));
    pads.recState.store (SamplePads::recRecording);
    p.render (512);
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int b = 0; b < 20; ++b)
        {
            // 4800 frames last a little over nine blocks of 512. Triggering again every five
            // blocks therefore hits notes that have not run out, which brings in the fades of the
            // old notes.
            if (b % 5 == 0)
                for (int pad = 0; pad < SamplePads::numPads; ++pad)
                    p.trigger (pad);
            // The engine rig is rendered directly, since PadRig::render builds vectors and those
            // would be counted.
            p.rig.render (512);
        } });
    EXPECT_EQ (allocations, 0);
}

//==============================================================================
namespace
{
/** A channel reading device pair 1 (held at the given values), routed nowhere. */
EngineChannel& addSourceChannel (EngineRig& rig, int type, int index, float left, float right, int n)
{
    // The input keeps these values for later blocks too, so n must cover the longest block the
    // test renders.
    rig.fillInput (0, left, n);
    rig.fillInput (1, right, n);
    return rig.add (type, index, 9, RoutingIds::noOutput);
}

void startCapture (SamplePads& pads, int32_t source, int32_t capacity)
{
    // The buffers must hold capacity frames, and be zeroed, before recording starts: a capture
    // without a source leaves them as they are, so their content becomes the recording.
    pads.recCapacity = capacity;
    pads.recLeft.assign ((size_t) capacity, 0.0f);
    pads.recRight.assign ((size_t) capacity, 0.0f);
    pads.recWritten.store (0);
    pads.recSource.store (source);
    pads.recPad = 5;
    // Set last, because this state is what lets the next block write into the buffers.
    pads.recState.store (SamplePads::recRecording);
}
} // namespace

TEST (PadCapture, aOneMinuteCaptureFinishesByItselfAtTheBufferEnd)
{
    EngineRig rig (48000.0, 2048); // blocks of up to 4096
    rig.start();
    addSourceChannel (rig, 1, 1, 0.25f, -0.5f, 4096);
    auto& pads = rig.engine.pads;
    ASSERT_EQ (pads.sampleRate, 48000.0);
    const auto capacity = (int32_t) (pads.sampleRate * 60.0);
    ASSERT_EQ (capacity, 2880000);
    // Code 102 names the channel added above: type 1 x 100 + index 1 + 1.
    startCapture (pads, 102, capacity);

    int blocks = 0;
    while (pads.recState.load() == SamplePads::recRecording && blocks < 800)
    {
        rig.render (4096);
        ++blocks;
    }
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopped);
    // Rounded up: 703 full blocks hold 2879488 frames, and block 704 adds the last 512 and drops
    // the rest of its 4096.
    EXPECT_EQ (blocks, (2880000 + 4095) / 4096);
    EXPECT_EQ (pads.recWritten.load(), 2880000);
    EXPECT_NEAR (pads.recLeft[1000], 0.25f, 1e-6f);
    EXPECT_NEAR (pads.recRight[2879999], -0.5f, 1e-6f);
}

TEST (PadCapture, aChannelNumberedFromOneHundredOnIsRecorded)
{
    // Regression: code 650 (Audio 150) decoded as type 6, index 49 and recorded silence.
    EngineRig rig;
    rig.start();
    addSourceChannel (rig, 0, 150, 0.5f, 0.5f, 512);
    auto& pads = rig.engine.pads;
    startCapture (pads, RecordSourceCodes::encodeChannel (0, 150), 4800);
    ASSERT_EQ (pads.recSource.load(), 650);
    rig.render (512);
    EXPECT_EQ (pads.recWritten.load(), 512);
    EXPECT_NEAR (pads.recLeft[100], 0.5f, 1e-6f);

    // A stop request finishes the capture at the next block; nothing more is written.
    pads.recState.store (SamplePads::recStopRequested);
    rig.render (512);
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopped);
    EXPECT_EQ (pads.recWritten.load(), 512);
}

TEST (PadCapture, aMissingSourceRecordsSilenceForTheCapturedTime)
{
    EngineRig rig;
    rig.start();
    auto& pads = rig.engine.pads;
    startCapture (pads, RecordSourceCodes::encodeChannel (2, 7), 1000);
    pads.recLeft.assign (1000, 9.0f); // shows what was written
    rig.render (512);
    EXPECT_EQ (pads.recWritten.load(), 512);
    rig.render (512);
    EXPECT_EQ (pads.recWritten.load(), 1000);
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopped);
    EXPECT_EQ (pads.recLeft[10], 9.0f); // no source: the buffers keep what they held
}
