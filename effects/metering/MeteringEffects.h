#pragma once

// effects/metering: the built-in metering, analysis and utility effects
// (meter, meter suite, VU meter, spectrum, tempo detector, test tone,
// utility), the feedback killer, the voice denoiser and Cable Out (the output
// router with its shared extra output devices).
//
// Depends on effects/core, the engine's cross-device FIFO and tempo analysis,
// and platform/ (the output-device provider); nothing here includes a
// juce_gui_* header. Create functions run on the message thread; the effects
// they make are processed on the audio thread or one worker at a time (see
// effects/core/InsertEffect.h). Cable Out's extra devices run their own
// device threads (see CableOut.h).
//
// Each create function allocates its effect with every parameter at its
// default, stores it in out (ownership passes to the caller; never null on
// return) and returns the parameter count.

#include "effects/metering/CableOut.h"
#include "effects/metering/FrequencyAnalyserEffect.h"
#include "effects/metering/MeterEffect.h"
#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/VuMeterEffect.h"

#include <memory>

class InsertEffect;

int createTempoDetect (std::unique_ptr<InsertEffect>& out); // code 12
int createMeter (std::unique_ptr<InsertEffect>& out); // code 13
int createSpectrum (std::unique_ptr<InsertEffect>& out); // code 14
int createTestTone (std::unique_ptr<InsertEffect>& out); // code 27
int createVoiceDenoise (std::unique_ptr<InsertEffect>& out); // code 30
int createCableOut (std::unique_ptr<InsertEffect>& out); // code 31
int createVuMeter (std::unique_ptr<InsertEffect>& out); // code 43
int createUtility (std::unique_ptr<InsertEffect>& out); // code 49
int createFeedbackKiller (std::unique_ptr<InsertEffect>& out); // code 54
int createMeterSuite (std::unique_ptr<InsertEffect>& out); // code 115

/** The meter host's form: a new Meter Suite (entered in meterSuiteInstances)
    with every parameter at its default. Message thread. */
std::unique_ptr<MeterSuiteEffect> createMeterSuite();
