#pragma once

// The invitation bell: a short two-note chime that the invitation banner
// rings when a new invitation arrives and when a remote-help supporter
// starts asking to connect. The chime is made by the program itself the
// first time it is needed, kept as "orvixlink-invite-bell.wav" (48 kHz, mono,
// 16-bit, 1.6 s) in the program's data folder, and played from there in the
// program, through a platform::BellPlayer on the shared output: no process
// is started and nothing reaches a shell. Message thread.

#include "platform/BellPlayer.h"

#include <atomic>
#include <vector>

/** Whether the bell rings. Set from the setting "orvixBellOn" whenever a client is made and
    flipped by MainComponent::toggleOrvixBell; true at start. */
extern std::atomic<bool> orvixBellEnabled;

namespace OrvixLinkBell
{
constexpr const char* fileName = "orvixlink-invite-bell.wav";
constexpr int sampleRateHz = 48000;
constexpr int lengthSamples = 76800;
constexpr float peakLevel = 0.6f;
/** The chime plays at 0.7 of its level. */
constexpr float playGain = 0.7f;

/** Rings once, unless the bell is off: the file in the program's data folder on the
    installed player. Failures make no sound and report nothing. */
void play();

/** The same for a folder and a player of the caller's. */
void ring (const juce::File& folder, platform::BellPlayer& player);

/** The chime's lengthSamples samples: two notes (784 and 1175 Hz) with a short echo, faded out
    over the last 2400 samples and normalised to a peak of peakLevel; empty if it has no level. */
std::vector<float> makeChime();

/** Writes the chime as a WAV file, through a temporary file moved over the target; false when
    it could not be made or written (the target is then left as it was). */
bool writeFile (const juce::File& file);

/** The player play() uses; null restores the shared output's. Returns the previous one. */
platform::BellPlayer* setPlayer (platform::BellPlayer* player);
} // namespace OrvixLinkBell
