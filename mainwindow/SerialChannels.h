#pragma once

// The CPU panel's report of the channels the audio worker pool cannot spread,
// built by the main timer from the engine's per-channel times. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

/** One channel of a wave with its processing time in the last block (microseconds). */
struct SerialChannelTime
{
    int type = 0; // 0 Audio .. 4 Master
    int index = 0;
    float micros = 0.0f;
};
/** Which channels the worker pool cannot spread: "Serial channels: n, x.xx ms" and, when the
    largest is at least 5 us, the three largest in "  (Type index x.xx, ... ms)". Waves of two or
    more channels taking 60 us or more run on the pool and are left out. */
juce::String serialChannelsReport (const std::vector<std::vector<SerialChannelTime>>& waves);
