// fuzz_jitter_push: arbitrary frames pushed into a receive buffer on both
// paths, with pulls of varying sizes in between. Each record of the input is
// a control byte (bit 0 the path, bit 1 a pull after it, bits 2-7 scale the
// block), a length byte pair and that many bytes; the first byte of a frame
// is forced to the audio kind half of the time so the insert rules are
// reached. No input may crash, read out of bounds or produce a non-finite
// sample.

#include "net/orvixlink/room/JitterBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tamzo::orvixlink;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto jb = std::make_unique<JitterBuffer>();
    std::vector<float> out (2 * 2048);
    std::vector<uint8_t> frame;
    uint64_t arrival = 0;
    size_t i = 0;
    while (i + 3 <= size)
    {
        const uint8_t control = data[i];
        const size_t length = (size_t) (data[i + 1] | (data[i + 2] << 8)) % 1500;
        i += 3;
        const size_t take = std::min (length, size - i);
        frame.assign (data + i, data + i + take);
        i += take;
        if (! frame.empty() && (control & 0x80) != 0)
            frame[0] = '0';
        arrival += 1000 + (control & 0x3c) * 250;
        jb->push (control & 1, frame.data(), (int) frame.size(), arrival);
        if ((control & 2) != 0)
        {
            const int block = 16 + (int) ((control >> 2) & 0x1f) * 64;
            jb->setHostRate ((control & 0x40) != 0 ? 44100.0 : 48000.0);
            jb->pull (out.data(), block);
            for (int k = 0; k < 2 * block; ++k)
                if (! std::isfinite (out[(size_t) k]))
                {
                    std::fprintf (stderr, "fuzz check failed: non-finite sample\n");
                    std::abort();
                }
        }
    }
    jb->pull (out.data(), 256);
    (void) jb->snapshot();
    (void) jb->makeReport();
    return 0;
}
