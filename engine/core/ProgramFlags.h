#pragma once

// Program-wide values the audio thread reads without a lock. There is one
// program and one clock, so these are process-wide by nature; each is a
// single atomic word written by its named owner:
//
//   liveMode         setup menu (settings key "liveMode"); look-ahead effects
//   processing64     setup menu ("processing64", initially set); copied into
//                    the callback's double summing, read by the limiter
//   duckingEnabled   toolbar ducking switch (initially on); Ducking effect
//   pdcEnabled       setup menu (off at every start); delay compensation
//   panLawDb         settings "panLawDb", limited to -6..-3 dB
//   programTempo     BPM 30..300: the user, the tempo detector or MIDI clock
//   tempoSource      0 user, 1 tempo detector, 2 external MIDI clock
//   beatPosition     beats; written once per block by the audio thread
//   beatClockRunning true while the beat position advances
//   beatResetRequest tap tempo: the next block restarts the clock at beat 0

#include <atomic>
#include <cstdint>

namespace ProgramFlags
{
inline std::atomic<bool> liveMode { false };
inline std::atomic<bool> processing64 { true };
inline std::atomic<bool> duckingEnabled { true };
inline std::atomic<bool> pdcEnabled { false };
inline std::atomic<float> panLawDb { -6.0f };

inline std::atomic<float> programTempo { 120.0f };
inline std::atomic<int32_t> tempoSource { 0 };
inline std::atomic<double> beatPosition { 0.0 };
inline std::atomic<bool> beatClockRunning { false };
inline std::atomic<bool> beatResetRequest { false };

enum TempoSource : int32_t
{
    tempoFromUser = 0,
    tempoFromDetector = 1,
    tempoFromMidiClock = 2
};
} // namespace ProgramFlags
