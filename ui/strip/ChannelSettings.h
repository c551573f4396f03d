#pragma once

// The settings record of one channel as the channel commands (reset, copy,
// paste) hand it around. This is the least form: the input and the
// construction defaults of the strip's controls; the full record (inserts,
// sends, pan matrix, sidechains) belongs to the channel state. Message thread.

#include <array>

struct ChannelSettings
{
    /** Input routing id; -1 keeps the strip's current input. */
    int input = -1;
    int output = -1;
    double gainDb = 0.0;
    bool phaseInvert = false;
    double hpfHz = 20.0;
    double lpfHz = 20000.0;
    double faderDb = 0.0;
    float pan = 0.0f;
    std::array<float, 4> sendDb { -96.0f, -96.0f, -96.0f, -96.0f };
    bool mute = false, solo = false, safe = false, arm = false;
};

namespace PresetParts
{
/** The six parts a channel copy or preset may hold, in bit order. */
constexpr int numParts = 6;
const char* partName (int part);
} // namespace PresetParts
