// The keyboard focus line of buttons and boxes: shown where Tab put the focus, not where a
// mouse press did.

#include "ui/look/FocusLine.h"

#include "tests/support/MessagePump.h"
#include "tests/ui/look/LookFixture.h"

namespace
{
struct FocusLine : LookFixture
{
    void SetUp() override
    {
        LookFixture::SetUp();
        for (auto* c : std::initializer_list<juce::Component*> { &a, &b, &box })
        {
            c->setLookAndFeel (&lf);
            window.addAndMakeVisible (*c);
        }
        a.setBounds (10, 10, 80, 24);
        b.setBounds (100, 10, 80, 24);
        box.setBounds (190, 10, 90, 24);
        box.addItem ("One", 1);
        window.setBounds (100, 100, 300, 50);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }));
        // A press of an earlier test would count as the cause of the next focus change.
        testkit::pumpFor (ZantuLook::focusByMouseMs + 50);
        // The window gave its first control the focus when it came up; the watcher starts now.
        ZantuLook::showsFocusLine (a);
        juce::Component::unfocusAllComponents();
        testkit::pumpPostedCalls();
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        for (auto* c : std::initializer_list<juce::Component*> { &a, &b, &box })
            c->setLookAndFeel (nullptr);
        testkit::pumpFor (20);
        LookFixture::TearDown();
    }

    /** The colour just inside the control's left edge, half way down. */
    static juce::Colour edge (juce::Component& c) { return render (c).getPixelAt (1, c.getHeight() / 2); }

    static bool isFocusBlue (juce::Colour colour)
    {
        const juce::Colour blue (accentBlue);
        return std::abs (colour.getRed() - blue.getRed()) < 40 && std::abs (colour.getBlue() - blue.getBlue()) < 40
               && std::abs (colour.getGreen() - blue.getGreen()) < 40;
    }

    ZantuMixLookAndFeel lf;
    juce::Component window;
    juce::TextButton a { "A" }, b { "B" };
    juce::ComboBox box;
};
} // namespace

TEST_F (FocusLine, theControlTheKeyboardReachesIsOutlinedAndAClickedOneIsNot)
{
    // Tab from the window's first control to the next (the buttons drew no sign of the focus).
    a.grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ZantuLook::showsFocusLine (a); }));
    EXPECT_TRUE (isFocusBlue (edge (a))) << edge (a).toDisplayString (true);
    EXPECT_FALSE (isFocusBlue (edge (b))) << "a control without the focus has no line";

    juce::KeyboardFocusTraverser traverser;
    ASSERT_EQ (traverser.getNextComponent (&a), &b);
    b.grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ZantuLook::showsFocusLine (b); }));
    EXPECT_TRUE (isFocusBlue (edge (b)));
    EXPECT_FALSE (isFocusBlue (edge (a))) << "the line leaves with the focus";

    box.grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ZantuLook::showsFocusLine (box); }));
    EXPECT_TRUE (isFocusBlue (edge (box))) << edge (box).toDisplayString (true);

    // A press on A gives it the focus, and no line.
    auto* peer = window.getPeer();
    const juce::Point<float> at (30.0f, 20.0f);
    const auto t = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, t + 1);
    ASSERT_TRUE (a.hasKeyboardFocus (false));
    testkit::pumpPostedCalls();
    EXPECT_FALSE (ZantuLook::showsFocusLine (a));
    EXPECT_FALSE (isFocusBlue (edge (a))) << edge (a).toDisplayString (true);
}
