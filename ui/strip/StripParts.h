#pragma once

// The free-standing child controls of a channel strip: the preset box and the
// divider handle (the filter knob, the pan control and the smooth viewport of
// the slot lists have their own files). Each is the least working form the strip needs (members,
// callback slots, defaults and painting); their mouse and key gestures are
// filled in with the strip's mouse handling. Message thread.

#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/controls/SteppedSlider.h"
#include "ui/strip/FilterKnob.h"
#include "ui/strip/PanKnob.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The channel preset box with the hooks of its menu rows. */
class PresetComboBox : public ArrowSafeComboBox
{
public:
    PresetComboBox();

    std::function<bool (const juce::String& name)> existsQuery;
    std::function<void (const juce::String& name)> deleteRequest;
    std::function<void (const juce::String& name)> renameRequest;
    std::function<void()> saveRequest;
    std::function<void()> revealRequest;
};

/** A divider line between two sections: a focusable strip 9 px high with the
    up-down resize cursor, holding the value it moves and its texts. */
class SplitHandle : public juce::Component
{
public:
    SplitHandle (std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String()> valueText,
                 const juce::String& title, const juce::String& help, int defaultValue, int direction, int arrowStep);

    std::function<int()> getValue;
    std::function<void (int)> setValue;
    std::function<juce::String()> valueText;
    /** A short text of the value ("INS 140 / SND 96 px"). */
    std::function<juce::String()> shortValueText;

    const int defaultValue;
    const int direction;
    const int arrowStep;

    juce::MouseCursor getMouseCursor() override { return juce::MouseCursor::UpDownResizeCursor; }
};
