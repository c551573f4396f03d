// The time effects whose arithmetic was rewritten for speed sound as they did
// before: their renders are compared with stored ones from the build before the
// rewrite (tests/support/effects/SoundReference.h says how to record them).

#include "effects/time/TimeEffects.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

namespace
{
using testkit::SoundCase;

constexpr SoundCase rewritten[] = {
    // The shared reverb core's block form: the network's damping, gains and mix in
    // float (they were double), the rest the same arithmetic per sample.
    { 5, &createReverbEffect, testkit::SoundMatch::within },
    { 38, &createGateReverb, testkit::SoundMatch::within },
    { 40, &createVocalReverb, testkit::SoundMatch::within },
    // The tap sums a chunk at a time, tap by tap: the same sums in the same order.
    { 39, &createNonLinReverb, testkit::SoundMatch::bitExact },
    // The smoothing and the voices' reads a chunk (under 1 ms) at a time (four
    // consecutive positions by vector loads), and the LFO sines by dsp::sin4
    // (within one unit in the last place of the library's).
    { 7, &createChorus, testkit::SoundMatch::within },
    // The tank and shimmer reads without an integer division per read, both of a
    // line's neighbours in one load; the tank LFO sines anchored once a chunk
    // (within about one unit in the last place of sinf) and the shimmer windows from
    // one cosine.
    { 106, &createHalo, testkit::SoundMatch::within },
};
} // namespace

TEST (TimeSound, RewrittenEffectsMatchTheirStoredRenders)
{
    for (const auto& c : rewritten)
        EXPECT_TRUE (testkit::soundMatchesReference (c.code, c.create, c.match));
}
