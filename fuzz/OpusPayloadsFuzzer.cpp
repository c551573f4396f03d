// fuzz_opus_payloads: the room's audio decoder on any payload: Opus decode,
// FEC recovery and concealment, the FEC probe, and PCM payloads of any length.
// The output must stay finite and the concealment state inside its history. The payload
// and the output end at inaccessible pages, so that the Opus library (which ASan does not
// see into) faults at once on a read or write past them.

#include "fuzz/GuardedBuffer.h"
#include "net/orvixlink/room/AudioDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tamzo::orvixlink;

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static AudioDecoder decoder;
    if (size < 3)
        return 0;
    static const int frameChoices[] = { 120, 240, 480, 960, 16, 2880, 1, 100 };
    const int frames = frameChoices[data[0] & 7];
    const int mode = (data[0] >> 3) & 3;
    const int channels = (data[0] >> 5) & 1 ? 1 : 2;
    const bool reset = (data[0] >> 6) & 1;
    static fuzzkit::GuardedBuffer payloadBuffer, output;
    const uint8_t* payload = payloadBuffer.copy (data + 1, size - 1);
    const int bytes = (int) size - 1;

    const size_t samples = 2 * (size_t) frames;
    float* const out = output.take<float> (samples);
    (void) packetHasFec (payload, bytes);
    if (reset)
        decoder.reset();
    if (data[1] & 1)
    {
        if (! decoder.decodeFec (payload, bytes, frames, out))
            decoder.conceal (frames, out);
    }
    else
    {
        decoder.decode (mode, payload, bytes, frames, out, channels);
    }
    for (size_t i = 0; i < samples; ++i)
        if (! std::isfinite (out[i]))
            fail ("decoded output is not finite");
    if (decoder.historyLength < 0 || decoder.historyLength > AudioDecoder::historyFrames)
        fail ("history length out of range");
    if (decoder.historyLength > 1 && decoder.concealed > 0 && (decoder.readPos < 0 || decoder.readPos >= decoder.historyLength))
        fail ("read position outside the history");
    return 0;
}
