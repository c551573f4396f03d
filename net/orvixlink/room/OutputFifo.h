#pragma once

// The decoded audio of one member waiting to be played: 8192 stereo frames read
// at a fractional position with Catmull-Rom interpolation, so the pull can
// play slightly faster or slower than 48 kHz to follow the sender's clock and
// the host's rate. The frame before the read index is kept for interpolation.
// One thread; nothing allocates after construction.

#include <cstdint>
#include <memory>

namespace tamzo::orvixlink
{
class OutputFifo
{
public:
    static constexpr int32_t capacity = 8192;

    OutputFifo();

    void reset();
    /** Appends n stereo frames, moving the valid frames to the front first when the read index has
        passed half the buffer or the frames do not fit; what still does not fit is dropped. */
    void append (const float* frames, int n);
    /** Blends the last frames of the FIFO into the last of the n given frames (a raised-cosine
        fade towards them); the write index does not move. */
    void crossfadeTail (const float* frames, int n);
    /** Produces up to n output frames, advancing step input frames per output frame. */
    int resample (float* output, int n, double step);
    /** Frames available to the reader. */
    double level() const { return (double) (writeIndex - readIndex) - fraction; }

    int32_t readIndex = 1;
    int32_t writeIndex = 1;
    double fraction = 0.0;

private:
    std::unique_ptr<float[]> data;
};
} // namespace tamzo::orvixlink
