#pragma once

// RetroPlayer::keepAlive: the retirement of a take and a player stream that the
// engine's media input no longer holds. The audio thread may still be reading
// them for the block in progress, so they are freed 3000 ms later, never at
// once: a take on the message thread, a stream on a short thread of its own
// (its destructor waits for the decoder, which may be inside a slow read).
// Live retirements are counted; at exit, once the device has stopped, the
// program frees the waiting ones at once and waits for all within a bound.

#include "engine/media/PlayerStream.h"
#include "engine/record/RetroRecorder.h"

#include <memory>

namespace RetroPlayer
{
constexpr int releaseDelayMs = RetroRecorder::releaseDelayMs;

/** Message thread. Either may be empty. Asks a player stream's decoder to
    stop at once and releases both after releaseDelayMs. */
void keepAlive (std::shared_ptr<const RetroRecorder::Take> take, std::shared_ptr<PlayerStream> stream);

/** Retirements whose objects are not freed yet. Any thread. */
int liveRetirements();

/** Message thread, after the audio device has stopped (nothing reads the
    retired objects any more): frees the retirements still waiting for their
    timer now and waits up to timeoutMs for every release to finish. True
    when none is left. */
bool finishRetirements (int timeoutMs);
} // namespace RetroPlayer
