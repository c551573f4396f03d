// The fallback tooltip's text for each kind of control, and the tip given only
// while the pointer is over the control, no window covers or blocks it and no
// menu or window opened since the pointer came.

#include "mainwindow/FallbackTooltipWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

TEST (FallbackTooltip, hintsFromTitlesAndKinds)
{
    juce::TextButton mute;
    mute.setTitle ("Mute");
    mute.setClickingTogglesState (true);
    mute.setDescription ("Silences the channel");
    juce::TextButton undo ("Undo");
    juce::TextButton own ("Own");
    own.setTooltip ("My own tip");
    juce::Slider untitled, gain;
    gain.setTitle ("Gain");
    juce::ComboBox output;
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
        EXPECT_EQ (EffectUi::FallbackTooltipWindow::hintFor (*c.component), c.tip) << c.tip;
}

TEST (FallbackTooltip, aTipOnlyWhileThePointerIsOverTheControlAndNoWindowCoversOrBlocksIt)
{
    EffectUi::FallbackTooltipWindow window;
    juce::Point<int> pointer;
    window.pointerPosition = [&pointer]
    { return pointer; };

    juce::Component mixer;
    juce::Slider fader;
    fader.setTitle ("Fader");
    mixer.setBounds (100, 100, 300, 300);
    mixer.addAndMakeVisible (fader);
    fader.setBounds (20, 20, 40, 200);
    mixer.addToDesktop (0);
    mixer.setVisible (true);
    const auto centre = fader.getScreenBounds().getCentre();

    pointer = centre;
    EXPECT_TRUE (window.getTipFor (fader).startsWith ("Fader")) << "over the fader";
    pointer = mixer.getScreenBounds().getBottomRight() + juce::Point<int> (40, 40);
    EXPECT_EQ (window.getTipFor (fader), "") << "the pointer has left the window";
    pointer = fader.getScreenBounds().getTopRight() + juce::Point<int> (30, 0);
    EXPECT_EQ (window.getTipFor (fader), "") << "the pointer is beside the fader";

    // Another of the program's windows opens above the fader (the New Channel dialog).
    pointer = centre;
    {
        juce::Component dialog;
        dialog.setBounds (fader.getScreenBounds().expanded (30));
        dialog.addToDesktop (0);
        dialog.setVisible (true);
        dialog.toFront (false);
        EXPECT_EQ (window.getTipFor (fader), "") << "a window covers the fader";
    }
    EXPECT_TRUE (window.getTipFor (fader).isNotEmpty()) << "uncovered again";

    // A window or a menu opened after the pointer came, away from the fader: the tip window stays
    // above every window and would be drawn over it, so the tip goes until it closes.
    ASSERT_TRUE (window.getTipFor (fader).isNotEmpty());
    {
        juce::Component later;
        later.setBounds (mixer.getScreenBounds().getRight() + 20, 100, 200, 200);
        later.addToDesktop (0);
        later.setVisible (true);
        EXPECT_EQ (window.getTipFor (fader), "") << "a window opened elsewhere";
        EXPECT_EQ (window.getTipFor (fader), "") << "and it stays gone while the window is open";
    }
    EXPECT_TRUE (window.getTipFor (fader).isNotEmpty()) << "the window closed";
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Item");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 900, 100, 1, 1 }));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return window.openWindows().size() >= 2; }));
        EXPECT_EQ (window.getTipFor (fader), "") << "a menu opened elsewhere";
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return window.openWindows().size() == 1; }));
    }
    EXPECT_TRUE (window.getTipFor (fader).isNotEmpty()) << "the menu closed";
    {
        // A window open before the pointer came to the control takes nothing away.
        juce::Component before;
        before.setBounds (mixer.getScreenBounds().getRight() + 20, 100, 200, 200);
        before.addToDesktop (0);
        before.setVisible (true);
        pointer = mixer.getScreenBounds().getBottomRight() + juce::Point<int> (40, 40);
        EXPECT_EQ (window.getTipFor (fader), "");
        pointer = centre;
        EXPECT_TRUE (window.getTipFor (fader).isNotEmpty());
    }

    // A modal window elsewhere blocks the mixer.
    juce::Component modal;
    modal.setBounds (700, 700, 100, 100);
    modal.addToDesktop (0);
    modal.setVisible (true);
    modal.enterModalState (false);
    EXPECT_EQ (window.getTipFor (fader), "");
    modal.exitModalState (0);
    EXPECT_TRUE (window.getTipFor (fader).isNotEmpty());
}
