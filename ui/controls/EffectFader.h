#pragma once

// EffectFader: the linear slider of effect editors. Its owner sets style,
// range, interval and suffix; the fader adds a default (Option-click, Delete),
// typed entry (double-click, Return) in a glass popup and a fixed help line.
// Changes it makes itself are notified synchronously. Message thread.

#include "ui/controls/Defaultable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EffectFader : public juce::Slider, public Defaultable
{
public:
    EffectFader() = default;

    /** The value of an Option-click and of Backspace or Delete. */
    double defaultValue = 0.0;
    /** Above 0: whole numbers keep one decimal in the entry box. */
    int keepDecimal = 1;

    /** Opens the typed entry for the fader. */
    void openEntryBox();

    void setToDefault() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;

private:
    bool suppressMouse = false;
};
