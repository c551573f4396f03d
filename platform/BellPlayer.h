#pragma once

// Short notification sounds played from a WAV file beside the mixer. The
// player of the program plays in-process on a device manager of its own,
// opened on the shared output (SharedOutput.h), never on the mixer's device;
// no process is started and nothing reaches a shell. A sound that is still
// playing is cut off by the next one. Message thread, apart from the audio
// callback of the sound's own device.

#include <juce_core/juce_core.h>

namespace platform
{
class BellPlayer
{
public:
    virtual ~BellPlayer() = default;
    /** Plays the WAV file once at gainLinear; a file that cannot be read or a shared output
        that cannot be opened plays nothing and reports nothing. */
    virtual void play (const juce::File& wavFile, float gainLinear) = 0;
};

/** The program's player on the shared output, made on first use and deleted with the
    framework's shutdown (DeletedAtShutdown). */
BellPlayer& sharedOutputBellPlayer();
} // namespace platform
