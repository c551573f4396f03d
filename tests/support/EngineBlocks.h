#pragma once

// Waiting on a device thread that renders the engine: the tests that run the message
// thread against real blocks step by the engine's own block count.

#include "engine/core/AudioEngine.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace testkit
{
/** Waits until the device has begun `count` more blocks (the engine counts a block as it
    begins: two mean one whole block in between); false after 10 s. */
inline bool waitForBlocks (const AudioEngine& engine, uint64_t count)
{
    const auto target = engine.callbackCount.load() + count;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (engine.callbackCount.load() < target)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
} // namespace testkit
