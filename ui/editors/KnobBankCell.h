#pragma once

// KnobBank::Cell: one knob of a dedicated effect editor with its name and
// value labels and the parameter it writes. Message thread.

#include "ui/controls/EffectKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace KnobBank
{
struct Cell
{
    Cell (const ParamInfo& info, int parameter, int bandNumber = -1) : knob (info), param (parameter), band (bandNumber) {}

    EffectKnob knob;
    juce::Label nameLabel;
    juce::Label valueLabel;
    int param;
    /** The EQ band the cell belongs to, -1 for none (always shown). */
    int band;

    void setVisible (bool shown)
    {
        knob.setVisible (shown);
        nameLabel.setVisible (shown);
        valueLabel.setVisible (shown);
    }
};
} // namespace KnobBank
