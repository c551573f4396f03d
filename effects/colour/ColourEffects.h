#pragma once

// effects/colour: the drive and colour insert effects (distortion, saturator,
// analog warmer, vazad ozovi, megaphone, bitcrusher, studio preamp, sub
// booster, tape stop, vinyl noise) and the oversampled drive stage several of
// them share. Depends on effects/core and the program-wide flags only.
//
// Two effect classes are public for their editors: StudioPreamp
// (StudioPreamp.h, for its model table) and the TapeStopEffect queries
// (TapeStopEffect.h). The shared 2x frame is in OversampledStage.h and the
// shaping blocks in ShapingBlocks.h.
//
// Create functions run on the message thread: each stores a new effect with
// every parameter at its default in out (never null) and returns the effect's
// parameter count. The effects themselves process on the audio thread.

#include "effects/core/InsertEffect.h"

#include <memory>

int createDistortion (std::unique_ptr<InsertEffect>& out); // 23
int createSaturator (std::unique_ptr<InsertEffect>& out); // 24
int createAnalogWarmer (std::unique_ptr<InsertEffect>& out); // 25
int createVinylNoise (std::unique_ptr<InsertEffect>& out); // 45
int createTapeStop (std::unique_ptr<InsertEffect>& out); // 46
int createBitcrusher (std::unique_ptr<InsertEffect>& out); // 67
int createSubBooster (std::unique_ptr<InsertEffect>& out); // 68
int createMegaphone (std::unique_ptr<InsertEffect>& out); // 69
int createVazadOzovi (std::unique_ptr<InsertEffect>& out); // 114
int createStudioPreamp (std::unique_ptr<InsertEffect>& out); // 121
