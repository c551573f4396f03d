#pragma once

// Feeds a stereo signal through a block processor in blocks of seeded random
// length 1..maxBlock (or a fixed length), in place, like a device would.
//
//     testkit::BlockRunner runner (512, 1234);
//     runner.run (left, right, [&] (float* l, float* r, int n) { fx.process (l, r, n); });

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace testkit
{
class BlockRunner
{
public:
    /** maxBlock is the largest block; seed fixes the sequence of lengths. */
    BlockRunner (int maxBlockIn, uint32_t seedIn, bool randomLengths = true)
        : maxBlock (std::max (1, maxBlockIn)), seed (seedIn), random (randomLengths) {}

    template <typename Fn>
    void run (std::vector<float>& left, std::vector<float>& right, Fn&& process) const
    {
        std::mt19937 rng (seed);
        std::uniform_int_distribution<int> length (1, maxBlock);
        const size_t total = std::min (left.size(), right.size());
        size_t pos = 0;
        while (pos < total)
        {
            const int n = (int) std::min<size_t> ((size_t) (random ? length (rng) : maxBlock), total - pos);
            process (left.data() + pos, right.data() + pos, n);
            pos += (size_t) n;
        }
    }

    uint32_t getSeed() const noexcept { return seed; }

private:
    int maxBlock;
    uint32_t seed;
    bool random;
};
} // namespace testkit
