#pragma once

// The free-standing child controls of a channel strip: the pan control, the
// preset box, the smooth viewport of the slot lists and the divider handle
// (the filter knob has its own file). Each is the least working form the strip needs (members,
// callback slots, defaults and painting); their mouse and key gestures are
// filled in with the strip's mouse handling. Message thread.

#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/controls/SteppedSlider.h"
#include "ui/strip/FilterKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The pan (and stereo width) control of a strip: a horizontal bar, or a knob
    when knobAreaHeight is above 0. */
class PanKnob : public juce::Component, public juce::SettableTooltipClient
{
public:
    PanKnob();
    ~PanKnob() override;

    /** Every live pan control, in construction order. */
    static std::vector<PanKnob*>& liveKnobs();

    float pan = 0.0f; // -100..100, whole steps
    float width = 100.0f; // 0..100
    bool widthMode = false;

    /** Knob mode: the knob is drawn in an area moved down by knobTop and as
        much shorter; 0 height means slider mode. Set by the strip layout. */
    int knobAreaHeight = 0;
    int knobTop = 0;

    std::function<void (float)> onPanDelta;
    std::function<void (float)> onWidthDelta;
    std::function<void (int)> onModeOperation;
    std::function<void (bool)> onReset;
    std::function<void (juce::PopupMenu&)> onLearnMenu;
    std::function<void (int)> onLearnResult;

    /** Called after pan, width or mode changed (by the owner or a linked strip). */
    std::function<void()> onPanChange, onWidthChange, onModeChange;

    /** "C", "L 40", "R 100". */
    static juce::String panText (float pan);

    void paint (juce::Graphics& g) override;
    juce::MouseCursor getMouseCursor() override;
};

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

/** A viewport over a content component that the owner keeps, scroll bars off. */
class SmoothViewport : public juce::Viewport
{
public:
    SmoothViewport();

    bool smoothScroll = true;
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
