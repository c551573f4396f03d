#pragma once

// Small fixture helpers for the dynamics tests: make a prepared effect,
// set parameters by name, run stereo buffers (with or without a key) in
// blocks, and hold a program flag for the length of a test.

#include "effects/core/InsertEffect.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace dyntest
{
/** Creates the effect with fn and prepares it for rate and maxBlock. */
std::unique_ptr<InsertEffect> make (CreateFunction fn, double rate = 48000.0, int maxBlock = 512);

/** Index of the parameter called name; fails the test (and returns -1) if there is none. */
int paramIndex (const InsertEffect& fx, const char* name);

/** Sets the parameter called name through the clamping writer. */
void set (InsertEffect& fx, const char* name, float value);

/** Runs left/right through fx in place, in blocks of blockSize; keyL/keyR
    (same length, or null) go to processWithKey. */
void run (InsertEffect& fx, std::vector<float>& left, std::vector<float>& right, int blockSize = 512,
          const std::vector<float>* keyL = nullptr, const std::vector<float>* keyR = nullptr);

/** Readout index of fx (0 is reductionDb) as a plain float. */
inline float readout (const InsertEffect& fx, int index)
{
    return fx.readouts[(size_t) index].load();
}

/** The last n samples of x. */
inline std::span<const float> tail (const std::vector<float>& x, size_t n)
{
    return std::span<const float> (x).subspan (x.size() - n);
}

/** Sets a program-wide flag for the lifetime of the object and restores it after. */
template <typename T>
class ScopedFlag
{
public:
    ScopedFlag (std::atomic<T>& flagIn, T value) : flag (flagIn), saved (flagIn.load()) { flag.store (value); }
    ~ScopedFlag() { flag.store (saved); }

private:
    std::atomic<T>& flag;
    T saved;
};
} // namespace dyntest
