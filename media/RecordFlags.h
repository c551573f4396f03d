#pragma once

// The recording choices the engine's takes read from any thread, set by the
// main window from the settings. Atomics; any thread.

#include <atomic>

namespace RecordFlags
{
/** Recording files are 32-bit float (setting "rec32Float"). */
inline std::atomic<bool> float32Files { true };
} // namespace RecordFlags
