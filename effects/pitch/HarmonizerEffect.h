#pragma once

// HarmonizerEffect: the interface of the harmoniser (type code 17) that its
// editor reads. getState is called on the message thread while the audio
// thread runs; every field is read from its own atomic word, so a snapshot may
// mix values of different hops but never holds a torn value.

#include "effects/core/InsertEffect.h"
#include "effects/pitch/HarmonyAnalysis.h"

#include <array>
#include <cstdint>

class HarmonizerEffect : public InsertEffect
{
public:
    struct State
    {
        bool voiced = false;
        float note = 0.0f;
        int32_t heldNote = -1;
        int32_t keyRoot = -1;
        bool keyMinor = false;
        bool keyAuto = false;
        float keyConfidence = 0.0f;
        int32_t chordRoot = -1;
        int32_t chordQuality = 0;
        std::array<int32_t, 4> targetNotes { -1, -1, -1, -1 };
        std::array<float, 12> chroma {};
        double sampleRate = 48000.0;
        int32_t latency = 0;
    };

    virtual State getState() const = 0;

    /** The chord templates State::chordQuality indexes: name suffix ("" for major, "m", "7",
        "maj7", "m7", "sus4", "dim") and the tones above the root in semitones. */
    static const std::array<ChordType, 7>& chordTemplates() noexcept { return chordTypes; }
};
