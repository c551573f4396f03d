#pragma once

// KnobBank: the labelled knobs a dedicated effect editor shows for some of
// its effect's parameters. Each cell is a knob with the value under it and
// the parameter's name in capitals under that, 62 x 71 pixels from the corner
// given to add. Knob moves are written straight into the effect's parameter;
// refresh pulls the values back (presets, undo, MIDI) and greys out a cell
// whose switch parameter is in another position. Message thread.
//
// It lives in EffectEditors so it never meets the per-band cell record of
// ui/controls, which has the same plain name.

#include "ui/controls/EffectKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace EffectEditors
{
class KnobBank
{
public:
    static constexpr int cellWidth = 62, cellHeight = 71;

    struct Cell
    {
        explicit Cell (const ParamInfo& info) : knob (info) {}
        EffectKnob knob;
        juce::Label valueLabel;
        juce::Label nameLabel;
        int paramIndex = 0;
    };

    KnobBank (InsertEffect& effect, juce::Component& parent) : effect (effect), parent (parent) {}
    ~KnobBank();

    /** Adds a cell for the parameter at the area's top-left corner (its size is ignored). */
    void add (int paramIndex, juce::Rectangle<int> area);
    void refresh();

    std::function<juce::String (int, double)> valueText;
    std::function<void (int)> onChange;
    InsertEffect& effect;
    juce::Component& parent;
    juce::OwnedArray<Cell> cells;

private:
    juce::String textFor (int paramIndex, double value) const;
};
} // namespace EffectEditors
