// The colour effects whose arithmetic was rewritten for speed sound as they did
// before: their renders are compared with stored ones from the build before the
// rewrite (tests/support/effects/SoundReference.h says how to record them).

#include "effects/colour/ColourEffects.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

namespace
{
struct SoundCase
{
    int code;
    CreateFunction create;
    testkit::SoundMatch match;
};

constexpr SoundCase rewritten[] = {
    // The lane-parallel half-band oversampler renders as the framework's did.
    { 23, &createDistortion, testkit::SoundMatch::bitExact },
    { 24, &createSaturator, testkit::SoundMatch::bitExact },
    { 25, &createAnalogWarmer, testkit::SoundMatch::bitExact },
    { 68, &createSubBooster, testkit::SoundMatch::bitExact },
    { 69, &createMegaphone, testkit::SoundMatch::bitExact },
    { 121, &createStudioPreamp, testkit::SoundMatch::within }, // and both channels in two lanes
    // Its shaping also uses a rational tanh within 4e-7 of the library's.
    { 114, &createVazadOzovi, testkit::SoundMatch::within },
};
} // namespace

TEST (ColourSound, RewrittenEffectsMatchTheirStoredRenders)
{
    for (const auto& c : rewritten)
        EXPECT_TRUE (testkit::soundMatchesReference (c.code, c.create, c.match));
}
