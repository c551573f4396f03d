// GoogleTest entry of the networking library's tests: no framework, no display;
// the allocation counter linked in for the audio calls' checks.

#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testkit::AllocationGuard::installCounter();
    return RUN_ALL_TESTS();
}
