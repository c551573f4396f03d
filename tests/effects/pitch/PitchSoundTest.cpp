// The pitch effects whose arithmetic was rewritten for speed sound as they did
// before: their renders are compared with stored ones from the build before the
// rewrite (tests/support/effects/SoundReference.h says how to record them).

#include "effects/pitch/PitchEffects.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

namespace
{
using testkit::SoundCase;

// The pitch detector's difference function (Harmonizer, Pitch Corrector, Voice
// Changer) and the chord analyser's transform (Harmonizer).
constexpr SoundCase rewritten[] = {
    { 17, &createHarmonizer },
    { 55, &createVoiceChanger },
    { 56, &createPitchCorrector },
};
} // namespace

TEST (PitchSound, RewrittenEffectsMatchTheirStoredRendersWithinMinus90Db)
{
    for (const auto& c : rewritten)
        EXPECT_TRUE (testkit::soundMatchesReference (c.code, c.create));
}
