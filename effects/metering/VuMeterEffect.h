#pragma once

// VuMeterEffect: the interface the VU meter's editor reads. The needle
// readings and lamps are published through the base's readouts (0, 1: left
// and right reading in dB relative to the calibration level; 2, 3: the lamps,
// 0.0 or 1.0); the editor's timer calls these queries on the message thread.

#include "effects/core/InsertEffect.h"

class VuMeterEffect : public InsertEffect
{
public:
    /** Reading in dB relative to the calibration level of channel & 1. */
    virtual float needleDb (int channel) const = 0;
    /** True while the peak lamp of channel & 1 is lit. */
    virtual bool peakLamp (int channel) const = 0;
};
