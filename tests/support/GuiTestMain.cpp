// GoogleTest entry for binaries that create components or windows. Under a
// bare X server JUCE's windowing needs Xlib's thread support switched on
// before any connection, and an X error must not end the process.

#include "tests/support/AllocationGuard.h"
#include "tests/support/StallWatch.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

void prepareX11ForTests();

int main (int argc, char** argv)
{
    prepareX11ForTests();

    testing::InitGoogleTest (&argc, argv);
    testkit::AllocationGuard::installCounter();
    testkit::installStallWatch();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
