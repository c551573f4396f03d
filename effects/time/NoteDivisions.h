#pragma once

// The note divisions shared by every tempo-synced effect (delay time, the
// LFOs of the chorus, flanger, phaser, tremolo, auto pan and halo, the
// envelope shaper's cycle) and the rules that turn them into rates, times and
// LFO phases. One beat is a quarter note.
//
// Everything here is pure arithmetic, safe on any thread; effects read the
// tempo and beat clock (engine/core/ProgramFlags.h) once per block and pass them in.

#include <array>
#include <cstdint>

namespace noteDivisions
{
constexpr int count = 22;

/** Choice list of every note-division parameter (min 0, max 21, step 1). */
inline constexpr const char* choices = "1/128|1/64|1/32|1/16T|1/16|1/8T|1/16.|1/8|1/4T|1/8.|1/4|1/2T|1/4.|1/2|1/2.|1/1|2/1|4/1|8/1|16/1|32/1|64/1";

/** Length of each division in beats ("T" two thirds, "." one and a half times the plain value). */
inline constexpr std::array<float, count> beats { 0.03125f, 0.0625f, 0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f, 0.5f,
                                                  2.0f / 3.0f, 0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 3.0f, 4.0f,
                                                  8.0f, 16.0f, 32.0f, 64.0f, 128.0f, 256.0f };

/** Index of a note parameter value: rounded half away from zero, clamped to 0..21;
    a non-finite value gives 0. */
int indexFromParam (float value) noexcept;

/** Beats of the division a note parameter value selects. */
float beatsFromParam (float value) noexcept;

/** LFO frequency in Hz locked to the tempo: (bpm / 60) / beats, in double. The tempo is not
    clamped; a non-finite or non-positive tempo gives 0 Hz. */
double syncedRateHz (float tempoBpm, float divisionBeats) noexcept;

/** Delay time in ms: beats x 60000 / tempo with the tempo clamped to 20..400 BPM (a non-finite
    tempo counts as 120), in single precision, the result clamped to 1..180000 ms. */
float syncedDelayMs (float tempoBpm, float divisionBeats) noexcept;

/** Beat-locked phase in cycles of sample 0 of a block: beatPosition / beats. Non-finite gives 0. */
double beatLockedPhase (double beatPosition, float divisionBeats) noexcept;

/** Advances a free-running phase (cycles) by n x increment and reduces it modulo 1024 with the
    sign kept, which leaves the position in the cycle unchanged and keeps the double's precision. */
double advanceFreePhase (double phase, int numSamples, double increment) noexcept;

/** A tempo-locked LFO over one block: the phase in cycles of its first sample and the
    per-sample increment. */
struct BlockPhase
{
    double start = 0.0, increment = 0.0;
};

/** The block phase of an LFO synced to the note division a parameter value selects:
    beatLockedPhase and syncedRateHz / sampleRate of that division. */
BlockPhase syncedBlockPhase (float divisionParam, float tempoBpm, double beatPosition, double sampleRate) noexcept;
} // namespace noteDivisions
