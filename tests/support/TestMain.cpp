// GoogleTest entry for binaries without windows: a JUCE message manager for
// the whole process (one message-loop lifetime per binary), torn down after
// the last test.

#include "tests/support/AllocationGuard.h"
#include "tests/support/StallWatch.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testkit::AllocationGuard::installCounter();
    testkit::installStallWatch();

    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
