// The metering-family effects whose arithmetic was rewritten for speed sound as
// they did before: their renders are compared with stored ones from the build
// before the rewrite (tests/support/effects/SoundReference.h says how to record
// them).

#include "effects/metering/MeteringEffects.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

namespace
{
using testkit::SoundCase;

constexpr SoundCase rewritten[] = {
    // The frame transforms are RadixTwoFft (float rounding differs from the
    // framework's transform).
    { 30, &createVoiceDenoise, testkit::SoundMatch::within },
};
} // namespace

TEST (MeteringSound, RewrittenEffectsMatchTheirStoredRenders)
{
    for (const auto& c : rewritten)
        EXPECT_TRUE (testkit::soundMatchesReference (c.code, c.create, c.match));
}
