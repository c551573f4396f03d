#pragma once

// Per-thread scratch buffers of the engine: entry 0 belongs to the audio
// thread, entries 1..n to the workers. Buffer 0 has 16 channels (inner keys
// of composite inserts, pair j on 2j, 2j+1); buffers 1..7 are stereo:
// 1 summed or cleaned key, 2 extra sources or mono fold, 3 and 4 the two sides
// of an insert crossfade, 5 input crossfade or fade-in, 6 input delay output,
// 7 the filter on/off crossfade. Sized at device start (message thread).

#include <array>
#include <juce_audio_basics/juce_audio_basics.h>

struct ScratchSet
{
    static constexpr int numBuffers = 8;

    ScratchSet()
    {
        buffers[0].setSize (16, 0);
        for (size_t i = 1; i < (size_t) numBuffers; ++i)
            buffers[i].setSize (2, 0);
    }

    /** Gives every buffer blockMax samples (reallocates only on a change). */
    void prepare (int blockMax)
    {
        for (auto& b : buffers)
            if (b.getNumSamples() != blockMax)
                b.setSize (b.getNumChannels(), blockMax, false, true, false);
    }

    std::array<juce::AudioBuffer<float>, numBuffers> buffers;
};
