#pragma once

// A test's way to what only the channel and the mixer write of a channel model: the insert slots'
// bookkeeping, with which a fixture sets up a slot's state (a plug-in remembered as missing, an
// effect placed without the engine) that no entry point makes as directly, and the setters of
// the controls an edit carries (ChannelModelInternals), with which a fixture puts a model in a
// state before the entry point under test runs.

#include "mixer/ChannelModel.h"
#include "mixer/ChannelModelInternals.h"

struct ChannelModelTestAccess : ChannelModelInternals
{
    static ChannelInserts& inserts (ChannelModel& model) noexcept { return model.inserts(); }
};
