// The Channel Strip renders as it did before its inner effects were rewritten
// for speed (stored renders, see tests/support/effects/SoundReference.h): its
// expander, compressor, EQ and limiter are the rewritten ones.

#include "effects/registry/CreateFunctions.h"
#include "tests/support/effects/SoundReference.h"

#include <gtest/gtest.h>

TEST (FxChainSound, ChannelStripMatchesItsStoredRendersWithinMinus90Db)
{
    EXPECT_TRUE (testkit::soundMatchesReference (42, &createStripG));
}
