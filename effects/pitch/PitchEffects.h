#pragma once

// effects/pitch: the pitch family. Shared cores: PitchShiftCore (pitch
// detection and overlap-add voices), PitchCorrectorCore (the shifter with
// aligned dry rings), the harmony analysis (chroma, chord, key). Effects: the
// harmoniser (17), transposer (32), voice changer (55), pitch corrector (56)
// and DJ FX (116).
//
// Depends on effects/core and the header-only program flags of the engine;
// nothing here includes a juce_gui_* header. The create functions run on the
// message thread; the effects they make are processed on the audio thread or
// one worker at a time (see effects/core/InsertEffect.h).
//
// Each create function allocates its effect with every parameter at its
// default, stores it in out (ownership passes to the caller; never null on
// return) and returns the parameter count.

#include "effects/pitch/HarmonizerEffect.h"
#include "effects/pitch/PitchCorrectorEffect.h"

#include <memory>

class InsertEffect;

int createHarmonizer (std::unique_ptr<InsertEffect>& out); // code 17
int createTransposerEffect (std::unique_ptr<InsertEffect>& out); // code 32
int createVoiceChanger (std::unique_ptr<InsertEffect>& out); // code 55
int createPitchCorrector (std::unique_ptr<InsertEffect>& out); // code 56
int createDjFx (std::unique_ptr<InsertEffect>& out); // code 116
