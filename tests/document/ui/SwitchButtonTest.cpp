#include "document/ui/SwitchButton.h"

#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

namespace
{
/** The switch drawn at 30 x 16 on black; returns the picture. */
juce::Image render (bool on, bool enabled)
{
    juce::Component parent;
    SwitchButton button;
    parent.setBounds (0, 0, 30, 16);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 30, 16);
    button.setToggleState (on, juce::dontSendNotification);
    parent.setEnabled (enabled); // a disabled parent disables the switch
    juce::Image image (juce::Image::ARGB, 30, 16, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    button.paintEntireComponent (g, false);
    return image;
}

juce::Colour over (juce::Colour c, float alpha) { return juce::Colours::black.interpolatedWith (c.withAlpha (1.0f), alpha); }

void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 3) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3) << what;
}
} // namespace

TEST (SwitchButton, trackAndThumbFollowTheStateAndTheEnabledChain)
{
    // Probes: the track between thumb and border, left (x 24 when off) or right (x 6 when on);
    // the thumb's centre at x 8 (off) or x 22 (on).
    const auto onEnabled = render (true, true);
    expectNear (onEnabled.getPixelAt (6, 8), juce::Colour (accentBlue), "on: accent track");
    expectNear (onEnabled.getPixelAt (22, 8), juce::Colours::white, "on: thumb right");

    const auto onDisabled = render (true, false);
    expectNear (onDisabled.getPixelAt (6, 8), over (juce::Colour (accentBlue), 0.4f), "disabled on: track at 40 %");
    expectNear (onDisabled.getPixelAt (22, 8), over (juce::Colour (accentBlue), 0.4f).interpolatedWith (juce::Colours::white, 0.5f),
                "disabled on: thumb at 50 %");

    const auto offDisabled = render (false, false);
    expectNear (offDisabled.getPixelAt (24, 8), juce::Colour (faderTrack), "disabled off: full faderTrack");
    expectNear (offDisabled.getPixelAt (8, 8), juce::Colour (faderTrack).interpolatedWith (juce::Colours::white, 0.5f),
                "disabled off: thumb left at 50 %");
}
