#pragma once

// The learn menus of the toolbar's buttons: a popup click on a button opens
// the learn menu of its target, and the button's click that follows it is not
// taken as a click. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** Opens the learn menu of its target on a popup click on its button. */
class SingleButtonLearnClicker : public juce::MouseListener
{
public:
    SingleButtonLearnClicker (juce::Button& b, juce::String t) : button (b), target (std::move (t)) {}
    void mouseDown (const juce::MouseEvent& e) override;
    /** True once after a popup press: the button's click that follows it is not a click. */
    bool takePopupPress() { return std::exchange (popupPress, false); }
    juce::Button& button;
    juce::String target;
    bool popupPress = false;
};

/** The Tap button's learn menu ("app/tapTempo") on a popup click. */
class TapLearn : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    bool takePopupPress() { return std::exchange (popupPress, false); }
    bool popupPress = false;
};
