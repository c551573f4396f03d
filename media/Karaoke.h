#pragma once

// media (library zantu_media): the media player's, the takes' and the lyrics'
// parts without a GUI, until each arrives whole: the lyrics engine's switch
// and worker (this header) and the recording choices (RecordFlags.h).
// Services layer: platform and the texts; no GUI. Each class names its
// threads.

#include "platform/BoundedWorker.h"

#include <atomic>

namespace Karaoke
{
/** The lyrics engine: its switch and its worker until the lyrics arrive. */
class Engine
{
public:
    static Engine& instance();
    void setEnabled (bool on) { enabled.store (on); }
    bool isEnabled() const { return enabled.load(); }
    /** Asks the worker to end and waits at most timeoutMs; true when it has ended. */
    bool stop (int timeoutMs) { return worker.stop (timeoutMs); }

    /** Where the lyrics jobs run. */
    BoundedWorker worker;

private:
    std::atomic<bool> enabled { true };
};
} // namespace Karaoke
