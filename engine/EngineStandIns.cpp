// Services of other subsystems that the callback calls. Each function keeps
// the contract the callback relies on (which bus it fills, what it leaves
// alone) with the least behaviour that lets a block render; the subsystem
// that owns the service replaces the body. Audio thread; nothing here
// allocates or blocks.

#include "engine/AudioEngine.h"
