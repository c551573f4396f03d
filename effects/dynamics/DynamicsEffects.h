#pragma once

// effects/dynamics: the built-in dynamics effects (compressor, compander,
// expander, gate, bus compressor, limiter, loudness target, ducking,
// multiband compressor, de-esser, sibilance control, hum remover).
//
// Depends on effects/core and the header-only program flags of the engine;
// nothing here includes a juce_gui_* header. The create functions run on the
// message thread; the effects they make are processed on the audio thread or
// one worker at a time (see effects/core/InsertEffect.h).
//
// Each create function allocates its effect with every parameter at its
// default, stores it in out (ownership passes to the caller; never null on
// return) and returns the parameter count.

#include <memory>

class InsertEffect;

int createCompressor (std::unique_ptr<InsertEffect>& out); // code 4
int createCompander (std::unique_ptr<InsertEffect>& out); // code 10
int createExpander (std::unique_ptr<InsertEffect>& out); // code 16
int createGate (std::unique_ptr<InsertEffect>& out); // code 2
int createBusComp (std::unique_ptr<InsertEffect>& out); // code 44
int createLimiter (std::unique_ptr<InsertEffect>& out); // code 9
int createLoudnessTarget (std::unique_ptr<InsertEffect>& out); // code 52
int createDucking (std::unique_ptr<InsertEffect>& out); // code 29
int createMultibandComp (std::unique_ptr<InsertEffect>& out); // code 28
int createDeEsser (std::unique_ptr<InsertEffect>& out); // code 11
int createSibilanceControl (std::unique_ptr<InsertEffect>& out); // code 79
int createHumRemover (std::unique_ptr<InsertEffect>& out); // code 51
