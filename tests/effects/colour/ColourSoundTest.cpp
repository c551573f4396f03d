// The colour effects whose arithmetic was rewritten for speed sound as they did
// before: their renders are compared with stored ones from the build before the
// rewrite (tests/support/effects/SoundReference.h says how to record them).

#include "effects/colour/ColourEffects.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

namespace
{
using testkit::SoundCase;

constexpr SoundCase rewritten[] = {
    // The lane-parallel half-band oversampler renders as the framework's did; the
    // anti-aliased tanh over a run works in float four samples at a time, its
    // quotient formed without cancellation (AdaaTanh::quotientLanes), so the drive
    // effects are no longer bit-identical but stay near -140 dB.
    { 23, &createDistortion, testkit::SoundMatch::within },
    { 24, &createSaturator, testkit::SoundMatch::within },
    { 25, &createAnalogWarmer, testkit::SoundMatch::within },
    { 68, &createSubBooster, testkit::SoundMatch::bitExact },
    { 69, &createMegaphone, testkit::SoundMatch::within },
    { 121, &createStudioPreamp, testkit::SoundMatch::bitExact }, // and both channels in two lanes
    // Its shaping also uses a rational tanh within 4e-7 of the library's and, in
    // the tape style, an atan within 2e-7 (below -115 dB against the stored renders).
    { 114, &createVazadOzovi, testkit::SoundMatch::within },
};
} // namespace

TEST (ColourSound, RewrittenEffectsMatchTheirStoredRenders)
{
    for (const auto& c : rewritten)
        EXPECT_TRUE (testkit::soundMatchesReference (c.code, c.create, c.match));
}

TEST (ColourSound, VinylNoiseMatchesItsStoredRendersWithItsRandomSourcesOff)
{
    // Its crackle, hiss and rumble come from per-instance random seeds, so they are
    // held off (in the stored renders too); what is left is what the rewrite
    // touched: the tick, the hum and its harmonics, and the warp's delay sweep.
    const testkit::ParamOverride quiet[] = { { 0, 0.0f }, { 6, -80.0f }, { 8, -80.0f } };
    EXPECT_TRUE (testkit::soundMatchesReference (45, &createVinylNoise, testkit::SoundMatch::within, -90.0, quiet));
}
