#pragma once

// Create functions of the built-in effects, one per made row of the built-in
// effect table (effects/core/BuiltInEffects.h). Each allocates its effect with
// default parameters, stores it in out (ownership passes to the caller) and
// returns its parameter count. They run on the message thread only.
//
// The families define them in their own libraries; a declaration here costs
// nothing until the registry refers to the function, so a family registers an
// effect by giving it a row in the built-in table and putting the function's
// name into the registry's list of makers (EffectRegistry.cpp).

#include <memory>

class InsertEffect;

// Dynamics
int createGate (std::unique_ptr<InsertEffect>& out);
int createCompressor (std::unique_ptr<InsertEffect>& out);
int createLimiter (std::unique_ptr<InsertEffect>& out);
int createCompander (std::unique_ptr<InsertEffect>& out);
int createDeEsser (std::unique_ptr<InsertEffect>& out);
int createExpander (std::unique_ptr<InsertEffect>& out);
int createMultibandComp (std::unique_ptr<InsertEffect>& out);
int createDucking (std::unique_ptr<InsertEffect>& out);
int createVoiceDenoise (std::unique_ptr<InsertEffect>& out);
int createVocalReverb (std::unique_ptr<InsertEffect>& out);
int createBusComp (std::unique_ptr<InsertEffect>& out);
int createHumRemover (std::unique_ptr<InsertEffect>& out);
int createLoudnessTarget (std::unique_ptr<InsertEffect>& out);
int createFeedbackKiller (std::unique_ptr<InsertEffect>& out);
int createVoiceChanger (std::unique_ptr<InsertEffect>& out);
int createSibilanceControl (std::unique_ptr<InsertEffect>& out);

// Metering and utility
int createTempoDetect (std::unique_ptr<InsertEffect>& out);
int createMeter (std::unique_ptr<InsertEffect>& out);
int createSpectrum (std::unique_ptr<InsertEffect>& out);
int createTestTone (std::unique_ptr<InsertEffect>& out);
int createCableOut (std::unique_ptr<InsertEffect>& out);
int createVuMeter (std::unique_ptr<InsertEffect>& out);
int createUtility (std::unique_ptr<InsertEffect>& out);
int createMeterSuite (std::unique_ptr<InsertEffect>& out);

// EQ and colour
int createEqEffect (std::unique_ptr<InsertEffect>& out);
int createDistortion (std::unique_ptr<InsertEffect>& out);
int createSaturator (std::unique_ptr<InsertEffect>& out);
int createAnalogWarmer (std::unique_ptr<InsertEffect>& out);
int createEq32Effect (std::unique_ptr<InsertEffect>& out);
int createVinylNoise (std::unique_ptr<InsertEffect>& out);
int createTapeStop (std::unique_ptr<InsertEffect>& out);
int createPassiveEq (std::unique_ptr<InsertEffect>& out);
int createBitcrusher (std::unique_ptr<InsertEffect>& out);
int createSubBooster (std::unique_ptr<InsertEffect>& out);
int createMegaphone (std::unique_ptr<InsertEffect>& out);
int createConsoleEq (std::unique_ptr<InsertEffect>& out);
int createBassContour (std::unique_ptr<InsertEffect>& out);
int createVazadOzovi (std::unique_ptr<InsertEffect>& out);
int createStudioPreamp (std::unique_ptr<InsertEffect>& out);

// Time, modulation and pitch
int createReverbEffect (std::unique_ptr<InsertEffect>& out);
int createDelay (std::unique_ptr<InsertEffect>& out);
int createChorus (std::unique_ptr<InsertEffect>& out);
int createHarmonizer (std::unique_ptr<InsertEffect>& out);
int createAutoPan (std::unique_ptr<InsertEffect>& out);
int createEnvShaper (std::unique_ptr<InsertEffect>& out);
int createPhaser (std::unique_ptr<InsertEffect>& out);
int createFlanger (std::unique_ptr<InsertEffect>& out);
int createTremolo (std::unique_ptr<InsertEffect>& out);
int createTransposerEffect (std::unique_ptr<InsertEffect>& out);
int createGateReverb (std::unique_ptr<InsertEffect>& out);
int createNonLinReverb (std::unique_ptr<InsertEffect>& out);
int createPitchCorrector (std::unique_ptr<InsertEffect>& out);
int createSampleDelay (std::unique_ptr<InsertEffect>& out);
int createAutoWah (std::unique_ptr<InsertEffect>& out);
int createPlateReverb (std::unique_ptr<InsertEffect>& out);
int createDimensionChorus (std::unique_ptr<InsertEffect>& out);
int createDigitalHall (std::unique_ptr<InsertEffect>& out);
int createHalo (std::unique_ptr<InsertEffect>& out);
int createDjFx (std::unique_ptr<InsertEffect>& out);

// Channel Strip composites: the registry defines these itself, over the forms
// in effects/fxchain/FxChainEffects.h, giving them registryEffectFactory().
int createStripEffect (std::unique_ptr<InsertEffect>& out);
int createStripG (std::unique_ptr<InsertEffect>& out);
