#pragma once

// KnobCell: a small labelled knob for a value of the whole chain (the input
// and output trims). It is bound to the model through a getter and a setter
// rather than to an effect parameter: a short name above the shared effect
// knob, the formatted value below it, and the spoken value after each change
// (after the drag for mouse drags). Message thread.

#include "ui/controls/EffectKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ChannelStrip
{
struct Bind
{
    std::function<float()> get;
    std::function<void (float)> set;
    ParamInfo info;
};

class KnobCell : public juce::Component
{
public:
    static constexpr int cellWidth = 66, cellHeight = 78;

    KnobCell (Bind bind, const juce::String& title, const juce::String& shortName);
    ~KnobCell() override;

    /** Pulls the model value in; a difference of 0.0001 or less changes nothing. */
    void refresh();
    void resized() override;
    void lookAndFeelChanged() override;

    EffectKnob& getKnob() { return knob; }
    const juce::Label& getNameLabel() const { return nameLabel; }
    const juce::Label& getValueLabel() const { return valueLabel; }

private:
    juce::String formatted() const;
    void announce() const;

    Bind bind;
    EffectKnob knob;
    juce::Label nameLabel, valueLabel;
    juce::String title;
    bool updating = false;
};
} // namespace ChannelStrip
