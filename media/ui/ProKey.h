#pragma once

// The media player's own buttons: RecorderUi::ProKey, a glossy transport key
// with a white glyph that looks pressed while held or on, a right-click menu
// (its own, or the learn menu of its target) and an accessibility handler
// that offers that menu; and RecorderUi::ProToggle, a small labelled toggle
// with an LED dot. Used by the Media window, the compact player and the video
// window; their owners set the texts and actions and repaint them from their
// timers (the record key's ring blinks by the millisecond counter and does not
// repaint itself). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RecorderUi
{
class ProKey : public juce::Button
{
public:
    enum Kind
    {
        previous = 0,
        back5 = 1,
        stop = 2,
        play = 3,
        record = 4,
        forward5 = 5,
        next = 6,
        loop = 7,
        shuffle = 8
    };

    /** name: the translated key name, also its text and accessible title. */
    explicit ProKey (const juce::String& name, int kind = play);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Sets the key's own right-click action and renews its accessibility handler. */
    void setRightClick (std::function<void()> action);

    /** Learn target such as "app/mediaPlay"; empty for a key without a learn menu. */
    juce::String learnTarget;
    /** Run on a right click or Control-click in place of the learn menu. Change it through setRightClick. */
    std::function<void()> onRightClick;
    int kind = play;
    /** The millisecond counter the record ring blinks by (tests give their own). */
    std::function<juce::uint32()> clockMs;

    /** The property that marks a record key standing for the retrospective recorder. */
    static constexpr const char* retroProperty = "retro";

private:
    bool swallowRelease = false;
    bool menuOnRelease = false;
};

class ProToggle : public juce::Button
{
public:
    explicit ProToggle (const juce::String& name);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** A toggle's width: at least minWidth, and room for its lamp, its word and 4 pixels after it. */
int toggleWidthFor (const ProToggle& toggle, int minWidth);

/** The colour the ProToggle's text takes on its lit face: dark on a bright face, else white. */
juce::Colour toggleTextOn (juce::Colour face);
} // namespace RecorderUi
