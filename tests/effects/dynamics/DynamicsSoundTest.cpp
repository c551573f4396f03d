// The dynamics effects whose arithmetic was rewritten for speed sound as they
// did before: their renders are compared with stored ones from the build before
// the rewrite (tests/support/effects/SoundReference.h says how to record them).

#include "effects/dynamics/DynamicsEffects.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

namespace
{
using testkit::SoundCase;

constexpr SoundCase rewritten[] = {
    // Both channels' crossovers in two lanes, the four bands' gain computers in
    // four (log10 and exp by approximations within about 3e-7).
    { 28, &createMultibandComp, testkit::SoundMatch::within },
    // The true-peak dot products as twelve lanes (kernels x channels), summed in tap order.
    { 9, &createLimiter, testkit::SoundMatch::bitExact },
};
} // namespace

TEST (DynamicsSound, RewrittenEffectsMatchTheirStoredRenders)
{
    for (const auto& c : rewritten)
        EXPECT_TRUE (testkit::soundMatchesReference (c.code, c.create, c.match));
}
