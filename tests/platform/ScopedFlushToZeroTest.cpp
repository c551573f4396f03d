#include "platform/ScopedFlushToZero.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace
{
// Kept out of line so the compiler cannot fold the product at compile time.
__attribute__ ((noinline)) float multiply (float a, float b)
{
    volatile float x = a, y = b;
    return x * y;
}
} // namespace

TEST (ScopedFlushToZero, flushesDenormalsOnlyWhileInScope)
{
    const float tiny = FLT_MIN;
    ASSERT_NE (multiply (tiny, 0.5f), 0.0f) << "denormals are already flushed outside the guard";
    {
        platform::ScopedFlushToZero guard;
        EXPECT_EQ (multiply (tiny, 0.5f), 0.0f);
    }
    EXPECT_NE (multiply (tiny, 0.5f), 0.0f);
}
