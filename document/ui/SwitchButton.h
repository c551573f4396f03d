#pragma once

// The on/off switch of the wizards: a 30 x 16 track with a round thumb,
// centred in its bounds; its value is the button's toggle state. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class SwitchButton : public juce::Button
{
public:
    SwitchButton();
    ~SwitchButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};
