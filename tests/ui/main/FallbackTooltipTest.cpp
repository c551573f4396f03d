// The fallback tooltip's text for each kind of control.

#include "ui/main/FallbackTooltipWindow.h"

#include <gtest/gtest.h>

TEST (FallbackTooltip, hintsFromTitlesAndKinds)
{
    EffectUi::FallbackTooltipWindow window;

    // It has no button text, so "Mute" in the tip comes from the title; toggling selects the
    // on/off wording, and the description goes last.
    juce::TextButton mute;
    mute.setTitle ("Mute");
    mute.setClickingTogglesState (true);
    mute.setDescription ("Silences the channel");
    juce::TextButton undo ("Undo");
    juce::TextButton own ("Own");
    // Expected back word for word, with no click hint added.
    own.setTooltip ("My own tip");
    // With nothing to name it, the untitled slider must give an empty tip, not a bare drag hint.
    juce::Slider untitled, gain;
    gain.setTitle ("Gain");
    juce::ComboBox output;
    // Names the box in its tip, as no title is set.
    output.setTextWhenNothingSelected ("Choose output");
    juce::Label label;

    const struct
    {
        juce::Component* component;
        juce::String tip;
    } cases[] = {
        { &mute, "Mute: click to switch it on or off. Silences the channel" },
        { &undo, "Undo: click." },
        { &own, "My own tip" },
        { &untitled, "" },
        { &gain, "Gain: drag or scroll to change it (Ctrl = fine steps, double-click = default)." },
        { &output, "Choose output: click to choose." },
        { &label, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (window.getTipFor (*c.component), c.tip) << c.tip;
}
