// The strip's accessibility handler under a foreign modal dialog, and the list
// rebuilds that keep the current choices.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "ui/strip/StripInternals.h"

using Identity = StripFixture;

TEST_F (Identity, theStripIsSelectableAlwaysAndFocusableOnlyWhenNoForeignModalBlocksIt)
{
    auto& s = make();
    // One handler is kept through the whole test and asked for its state again each time, so the
    // state has to be worked out on request and not stored at creation.
    auto handler = s.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::showMenu));
    auto state = handler->getCurrentState();
    EXPECT_TRUE (state.isSelectable() && state.isFocusable());
    EXPECT_FALSE (state.isSelected());
    s.setSelected (true);
    EXPECT_TRUE (handler->getCurrentState().isSelected());

    juce::Component dialog;
    dialog.setBounds (0, 0, 200, 100);
    dialog.addToDesktop (0);
    dialog.setVisible (true);
    // False leaves the keyboard focus where it is, so the change below comes from the modal state
    // alone.
    dialog.enterModalState (false);
    state = handler->getCurrentState();
    // Selection must stay readable under the dialog; only the focus is withheld.
    EXPECT_TRUE (state.isSelectable() && state.isSelected());
    EXPECT_FALSE (state.isFocusable());

    // A modal that holds the strip does not block it.
    dialog.addAndMakeVisible (s);
    EXPECT_TRUE (handler->getCurrentState().isFocusable());
    // The strip belongs to the fixture and outlives this local dialog, so it is taken out first.
    // It is then outside the dialog again, and focusable only because the modal state has ended.
    dialog.removeChildComponent (&s);
    dialog.exitModalState (0);
    testkit::pumpFor (10);
    EXPECT_TRUE (handler->getCurrentState().isFocusable());
}

TEST_F (Identity, listRebuildsKeepTheChoicesUnlessNewOnesAreGiven)
{
    auto& s = make();
    s.refreshRoutingChoices (3, 1, false);
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    // The send's list must be filled before this: a combo box reports 0 for a selected id that is
    // not among its items.
    StripControls::sendBox (s, 2).setSelectedId (10, juce::dontSendNotification);
    // Zero for input or output and null for the sends mean "keep what is chosen".
    s.rebuildIoLists (0, 0, nullptr);
    EXPECT_EQ (StripControls::inputBox (s).getSelectedId(), 3);
    EXPECT_EQ (StripControls::outputBox (s).getSelectedId(), 1);
    EXPECT_EQ (StripControls::sendBox (s, 2).getSelectedId(), 10);
    // One id for each send, by index, so the 11 goes to send 1. The output is passed as 0 again
    // and is kept.
    const int sends[4] = { 1, 11, 1, 1 };
    s.rebuildIoLists (5, 0, sends);
    EXPECT_EQ (StripControls::inputBox (s).getSelectedId(), 5);
    EXPECT_EQ (StripControls::sendBox (s, 1).getSelectedId(), 11);
}

TEST_F (Identity, theFilterKnobsSpeakTheirValuesAndTheStripMenuOpensAtTheBottomBand)
{
    auto& s = make();
    // The menu's band: the strip's full width, 24 px at its bottom, or all of a shorter strip.
    s.setBounds (30, 40, 100, 800);
    // The strip ends at 40 + 800 = 840, so the band starts at 816. A strip of 16 px is shorter
    // than the band, which then shrinks to the strip instead of starting above it.
    EXPECT_EQ (StripInternals::of (s).identity.colourCallOutArea(), juce::Rectangle<int> (30, 816, 100, 24));
    s.setBounds (30, 40, 100, 16);
    EXPECT_EQ (StripInternals::of (s).identity.colourCallOutArea(), juce::Rectangle<int> (30, 40, 100, 16));

    juce::Component window;
    window.setBounds (0, 0, 120, 820);
    s.setBounds (0, 0, 100, 800);
    window.addAndMakeVisible (s);
    // JUCE gives a component an accessibility handler only when it is inside a window on the
    // desktop; without this both pointers below would be null.
    window.addToDesktop (0);
    window.setVisible (true);
    // Filter 0 is the high-pass and 1 the low-pass. The values are written to the model, so the
    // knobs must have followed it for the texts to match.
    ChannelModelTestAccess::setFilter (s.channel().model(), 0, 20.0);
    ChannelModelTestAccess::setFilter (s.channel().model(), 1, 123.456);
    auto* hpf = StripControls::hpfKnob (s).getAccessibilityHandler();
    auto* lpf = StripControls::lpfKnob (s).getAccessibilityHandler();
    ASSERT_TRUE (hpf != nullptr && hpf->getValueInterface() != nullptr && lpf != nullptr && lpf->getValueInterface() != nullptr);
    EXPECT_EQ (hpf->getValueInterface()->getCurrentValueAsString(), "off");
    EXPECT_EQ (lpf->getValueInterface()->getCurrentValueAsString(), "123.46 hertz");
    ChannelModelTestAccess::setFilter (s.channel().model(), 1, 20000.0);
    // Asks the slider's own text function this time, which must agree with what the screen reader
    // gets.
    EXPECT_EQ (StripControls::lpfKnob (s).getTextFromValue (StripControls::lpfKnob (s).getValue()), "off");
    // The window is local and goes before the strip, so the strip is taken out first.
    window.removeChildComponent (&s);
}
