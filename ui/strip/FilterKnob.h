#pragma once

// FilterKnob: the high-pass and low-pass cutoff knobs of a strip, a stepped
// rotary slider over a frequency in hertz. A plain press drags (Command for
// the fine drag), Shift + wheel moves by 5 % of the frequency (1 % with
// Command) and a plain wheel scrolls the strip, arrow keys step by whole hertz
// (tenths with Command, ten with Shift), and Return or a double-click opens a
// typed entry that takes "120", "1.5k" or "off". userGesture is set only while
// the knob's own gesture code changes the value: the strip carries those
// changes to linked channels. Message thread.

#include "ui/controls/SteppedSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FilterKnob : public KnobSteps::SteppedSlider
{
public:
    FilterKnob();
    ~FilterKnob() override;

    /** Set while the knob's mouse, wheel, key or typed-entry code changes the value. */
    bool userGesture = false;

    /** Opens the typed entry over the knob, in its parent; nothing without a parent or while one is open. */
    void beginEdit();

    /** Ends the typed entry, applying its text when commit is true; the editor goes on the next message-loop turn. */
    void endEdit (bool commit);

    /** The editor while the typed entry is open (or its removal is pending), else null. */
    juce::TextEditor* editor() const { return entry.get(); }
    bool endingEdit = false;

    /** The spoken and shown text of a cutoff: "off" at the end of the range (20.5 Hz and below for
        the high-pass, 19950 Hz and above for the low-pass), else the frequency and " hertz",
        with two decimals where one would hide more than 0.002 Hz. */
    static juce::String valueText (double hz, bool lowPass);

    /** The entry's first text for a frequency: "1.5k", "2k" from 1000 Hz up, else the rounded hertz. */
    static juce::String editText (double hz);

    /** The frequency a typed text asks for, or a value of 0 or below for none (empty, unreadable or not finite).
        offValue stands for "off". */
    static double parseTyped (const juce::String& text, double offValue);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    struct GestureScope
    {
        explicit GestureScope (FilterKnob& k) : knob (k), before (k.userGesture) { knob.userGesture = true; }
        ~GestureScope() { knob.userGesture = before; }
        FilterKnob& knob;
        bool before;
    };

    std::unique_ptr<juce::TextEditor> entry;
};
