// The wheel as the X server delivers it: button 4 (the wheel turned away from the user) raises a
// fader and a knob, button 5 lowers them, and "reverseWheel" swaps the two. The events go
// through xdotool to a real window on the test's X display, so the deltas are the ones the
// framework makes of real X button events, not numbers a test chose.

#include "tests/support/MessagePump.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/KnobFlags.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
struct Window : juce::Component
{
    Window()
    {
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setValue (0.0, juce::dontSendNotification);
        addAndMakeVisible (fader);
        fader.setBounds (10, 10, 30, 246);
        addAndMakeVisible (knob);
        knob.setBounds (60, 10, 44, 44);
        knob.setValue (50.0, juce::dontSendNotification);
        setBounds (100, 100, 160, 280);
        addToDesktop (0);
        setVisible (true);
    }

    static ParamInfo gain()
    {
        ParamInfo p;
        p.name = "Gain";
        p.min = 0.0f;
        p.max = 100.0f;
        return p;
    }

    FaderSection::FaderSlider fader;
    EffectKnob knob { gain() };
};

/** Moves the pointer to (x, y) of the window and clicks the button there, Shift held if asked. */
bool xClick (const juce::Component& window, juce::Point<int> at, int button, bool shift)
{
    const auto id = juce::String ((juce::uint64) (juce::pointer_sized_uint) window.getWindowHandle());
    juce::StringArray argv { "xdotool", "mousemove", "--sync", "--window", id, juce::String (at.x), juce::String (at.y) };
    if (shift)
        argv.addArray ({ "keydown", "shift" });
    argv.addArray ({ "click", juce::String (button) });
    if (shift)
        argv.addArray ({ "keyup", "shift" });
    juce::ChildProcess p;
    return p.start (argv) && p.waitForProcessToFinish (10000) && p.getExitCode() == 0;
}
} // namespace

TEST (WheelOnX11, awayFromTheUserRaisesAndReverseWheelSwapsIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    Window window;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return window.isShowing() && window.getPeer() != nullptr; },
                                     5000));
    testkit::pumpUntil ([]
                        { return false; },
                        200); // the window mapped before the first event

    const struct
    {
        int button;
        bool reverse;
        double faderStep, knobStep;
    } cases[] = {
        { 4, false, 1.0, 2.0 },
        { 5, false, -1.0, -2.0 },
        { 4, true, -1.0, -2.0 },
        { 5, true, 1.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        reverseWheel = c.reverse;
        window.fader.setValue (-10.0, juce::dontSendNotification);
        window.knob.setValue (50.0, juce::dontSendNotification);

        // The fader moves with Shift (a plain wheel scrolls the strip); the knob with none.
        ASSERT_TRUE (xClick (window, { 25, 130 }, c.button, true)) << "xdotool failed";
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return window.fader.getValue() != -10.0; },
                                         10000))
            << "button " << c.button << " never reached the fader";
        EXPECT_NEAR (window.fader.getValue(), -10.0 + c.faderStep, 1.0e-9) << "button " << c.button << " reverse " << c.reverse;

        ASSERT_TRUE (xClick (window, { 82, 32 }, c.button, false)) << "xdotool failed";
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return window.knob.getValue() != 50.0; },
                                         10000))
            << "button " << c.button << " never reached the knob";
        EXPECT_NEAR (window.knob.getValue(), 50.0 + c.knobStep, 1.0e-9) << "button " << c.button << " reverse " << c.reverse;
    }
    reverseWheel = false;
}
