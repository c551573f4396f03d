#pragma once

// The parametric EQ of the engine benches set as a mix uses it: its high-pass on and its six
// bands cut or boosted. At its defaults every band stands at 0 dB and the EQ skips them, so a
// bench of it would time almost nothing (0.05 us a block against 2.2 us set).

#include "effects/core/InsertEffect.h"
#include "effects/eq/EqEffects.h"

#include <memory>
#include <utility>

namespace benchfx
{
/** Sets the high-pass (80 Hz, 12 dB/oct) and a gain on each of the six bands, at their default
    frequencies and shapes. Parameters the effect does not have are left alone. */
inline void setWorkingEq (InsertEffect& eq)
{
    const std::pair<const char*, float> values[] = { { "HP On", 1.0f }, { "HP Freq", 80.0f }, { "HP Slope", 0.0f }, { "B1 Gain", 3.0f }, { "B2 Gain", -2.5f }, { "B3 Gain", 2.0f }, { "B4 Gain", -3.0f }, { "B5 Gain", 1.5f }, { "B6 Gain", 2.5f } };
    for (const auto& [name, value] : values)
        for (int i = 0; i < eq.numParams(); ++i)
            if (const auto* info = eq.paramInfo (i); info != nullptr && juce::String (info->name) == name)
                eq.setParamClamped (i, value);
}

/** Sets the EQ as setWorkingEq does when the effect is the parametric EQ; others are left alone. */
inline void setWorkingIfEq (InsertEffect* effect)
{
    if (effect != nullptr && isEqEffect (*effect))
        setWorkingEq (*effect);
}

/** createEqEffect with the EQ set to work (a maker the benches' tables take). */
inline int createWorkingEq (std::unique_ptr<InsertEffect>& out)
{
    const int result = createEqEffect (out);
    if (out != nullptr)
        setWorkingEq (*out);
    return result;
}
} // namespace benchfx
