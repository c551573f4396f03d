#pragma once

// A test's way to the insert slots' bookkeeping of a channel model, which only the channel and
// the mixer write: a fixture sets up a slot's state with it (a plug-in remembered as missing, an
// effect placed without the engine) that no entry point makes as directly.

#include "mixer/ChannelModel.h"

struct ChannelModelTestAccess
{
    static ChannelInserts& inserts (ChannelModel& model) noexcept { return model.inserts(); }
};
