#pragma once

// An effect with no parameters and no sound, of the type code it is made with: a slot's
// occupant where only its presence and its code count.

#include "effects/core/InsertEffect.h"

class StandInEffect final : public InsertEffect
{
public:
    explicit StandInEffect (int code) : code (code) {}
    int typeCode() const override { return code; }
    juce::String name() const override { return "stand-in"; }
    int numParams() const override { return 0; }
    const ParamInfo* paramInfo (int) const override { return nullptr; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}

private:
    int code;
};
