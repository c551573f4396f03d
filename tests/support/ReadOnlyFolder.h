#pragma once

// Folders that really take no new file, for tests that must see a write
// fail. Mode bits do not stop root (as CI runs the tests), so for root the
// object also drops CAP_DAC_OVERRIDE, the capability that passes over them,
// from the effective set of the thread that makes it. Capabilities belong to
// each thread, and a thread starts with those of the thread that starts it:
// make the object before the threads whose writes are to fail (a server and
// its pool), on the thread that starts them.

#include <juce_core/juce_core.h>

#include <vector>

namespace testkit
{
class ReadOnlyFolder
{
public:
    ReadOnlyFolder();
    /** Puts the folders' modes back, then the thread's capability. */
    ~ReadOnlyFolder();

    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

    /** Mode 0555 (true) or 0755 (false); true when the mode was set. */
    bool setReadOnly (const juce::File& folder, bool readOnly);
    /** Whether this thread can make a file in the folder now (what the test relies on). */
    static bool takesNewFiles (const juce::File& folder);

private:
    bool droppedOverride = false;
    std::vector<juce::File> changed;
};
} // namespace testkit
