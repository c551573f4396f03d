#pragma once

// zantu_effects_time: the reverbs, delays, modulation effects and envelope
// shaper, plus the vocal reverb built on the shared reverb core.
//
// Depends on effects/core (InsertEffect, biquads) and reads the program-wide
// tempo, beat clock and pan law from engine/core/ProgramFlags.h (header only).
// Shared cores with public headers beside this one: GateReverbCore.h (reverb
// core), NoteDivisions.h (note divisions and tempo sync), LfoWaves.h (LFO
// shapes) and EnvShaperEffect.h (the envelope shaper's editor interface).
//
// Threads: create functions, messageThreadTick and destruction on the message
// thread; prepare while the effect is not processed; reset and process on the
// audio thread (or one worker at a time).

#include <memory>

class InsertEffect;

// Each stores a new effect with default parameters in out (ownership passes to
// the caller) and returns its parameter count. Message thread.
int createReverbEffect (std::unique_ptr<InsertEffect>& out); // 5  "Reverb"
int createDelay (std::unique_ptr<InsertEffect>& out); // 6  "Delay"
int createChorus (std::unique_ptr<InsertEffect>& out); // 7  "Chorus"
int createAutoPan (std::unique_ptr<InsertEffect>& out); // 18 "Auto Pan"
int createEnvShaper (std::unique_ptr<InsertEffect>& out); // 20 "Envelope Shaper"
int createPhaser (std::unique_ptr<InsertEffect>& out); // 21 "Phaser"
int createFlanger (std::unique_ptr<InsertEffect>& out); // 22 "Flanger"
int createTremolo (std::unique_ptr<InsertEffect>& out); // 26 "Tremolo"
int createGateReverb (std::unique_ptr<InsertEffect>& out); // 38 "Gate Reverb"
int createNonLinReverb (std::unique_ptr<InsertEffect>& out); // 39 "Non-Lin Reverb"
int createVocalReverb (std::unique_ptr<InsertEffect>& out); // 40 "Vocal Reverb"
int createSampleDelay (std::unique_ptr<InsertEffect>& out); // 60 "Sample Delay"
int createAutoWah (std::unique_ptr<InsertEffect>& out); // 66 "Auto Wah"
int createPlateReverb (std::unique_ptr<InsertEffect>& out); // 73 "Plate Reverb"
int createDimensionChorus (std::unique_ptr<InsertEffect>& out); // 80 "Wide Chorus"
int createDigitalHall (std::unique_ptr<InsertEffect>& out); // 81 "Digital Hall"
int createHalo (std::unique_ptr<InsertEffect>& out); // 106 "Halo"
