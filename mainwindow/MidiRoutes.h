#pragma once

// The MIDI router's routes as the strips make them: the strips decide which
// instrument plug-in hears which port, the router only runs the routes.
// Message thread.

#include "control/MidiRouter.h"

#include <vector>

class ChannelStrip;

/** The routes of one rebuild, in the order tried: each Instrument strip whose first slot holds
    an instrument plug-in and that has a MIDI port; the pads; MIDI learn; the sync source while a
    sync port is chosen (matched by its identifier). */
std::vector<MidiRouter::Route> buildMidiRoutes (const std::vector<ChannelStrip*>& strips, AudioEngine& engine);
