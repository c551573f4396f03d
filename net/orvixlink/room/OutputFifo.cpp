/*
 * Keeps decoded stereo frames in a linear buffer that is compacted on append instead of wrapping,
 * so interpolation reads neighbours without index arithmetic. Appending advances the write index
 * and resampling the read index, which stays at least 1.
 */
#include "net/orvixlink/room/OutputFifo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamzo::orvixlink
{
OutputFifo::OutputFifo() : data (new float[2 * (size_t) capacity])
{
    reset();
}

void OutputFifo::reset()
{
    std::fill (data.get(), data.get() + 2 * capacity, 0.0f);
    // Frame 0 stays silent as the left neighbour of the first real frame.
    readIndex = writeIndex = 1;
    fraction = 0.0;
}

void OutputFifo::append (const float* frames, int n)
{
    if (n <= 0)
        return;
    if (readIndex > capacity / 2 || (readIndex >= 2 && writeIndex + n > capacity))
    {
        // Read 5000 and write 6000 become 1 and 1001, so the level is unchanged.
        const int32_t first = readIndex - 1;
        // A fast step can carry the reader past the last written frame; nothing valid is left then.
        const int32_t count = std::max (writeIndex - first, 1);
        std::memmove (data.get(), data.get() + 2 * first, sizeof (float) * 2 * (size_t) count);
        readIndex = 1;
        writeIndex = count;
    }
    const int fit = std::min (n, capacity - writeIndex);
    if (fit <= 0)
        return;
    std::memcpy (data.get() + 2 * writeIndex, frames, sizeof (float) * 2 * (size_t) fit);
    writeIndex += fit;
}

void OutputFifo::crossfadeTail (const float* frames, int n)
{
    // The three frames from the read index on are left alone. Read 10 and write 20 allow at most 7
    // frames, 13 to 19.
    const int m = std::min (writeIndex - readIndex - 3, n);
    if (m < 1)
        return;
    for (int i = 0; i < m; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos ((i + 1) * M_PI / (m + 1));
        float* f = data.get() + 2 * (writeIndex - m + i);
        const float* g = frames + 2 * (n - m + i);
        for (int c = 0; c < 2; ++c)
            f[c] = (float) (f[c] * (1.0 - w) + g[c] * w);
    }
}

int OutputFifo::resample (float* output, int n, double step)
{
    int produced = 0;
    const float* d = data.get();
    // Interpolation needs two frames beyond the read index; when they run out, the rest of output
    // is left unwritten.
    while (produced < n && readIndex + 2 < writeIndex)
    {
        const auto t = (float) fraction;
        for (int c = 0; c < 2; ++c)
        {
            const float p0 = d[2 * (readIndex - 1) + c], p1 = d[2 * readIndex + c];
            const float p2 = d[2 * (readIndex + 1) + c], p3 = d[2 * (readIndex + 2) + c];
            output[2 * produced + c] = p1
                                       + t * ((p2 - p0) * 0.5f + t * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + t * ((p3 - p0) * 0.5f + 1.5f * (p1 - p2))));
        }
        ++produced;
        fraction += step;
        // With fraction 0.75 and step 1.5, the reader moves 2 frames and keeps 0.25.
        const double whole = std::floor (fraction);
        readIndex += (int32_t) whole;
        fraction -= whole;
    }
    return produced;
}
} // namespace tamzo::orvixlink
