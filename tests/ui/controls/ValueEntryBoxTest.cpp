/*
 * Checks how a small entry box reads and commits a typed number, and how the popup around it is
 * placed, replaced and closed. finish() ends an entry: it commits through the callback if asked
 * to, and closes the window the box sits in. Windows disappear only once messages are pumped, so
 * the tests watch a SafePointer or GlassPopup::current() until it turns null. The backdrop test
 * changes the shared menu style and hook, and resets both at its end.
 */
#include "ui/controls/ValueEntryBox.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// Letters ahead of the number are dropped, a comma counts as the decimal point, and reading stops
// where the number cannot go on: 5-3 gives 5 and 1.2.3 gives 1.2. Without a digit the result is
// empty and not 0, which keeps it apart from a typed zero.
TEST (ValueEntryBox, readsTheNumberAtTheStartOfTheCleanedText)
{
    const struct
    {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        { "12 dB", 12.0 },
        { "1,5", 1.5 },
        { "k20", 20.0 },
        { "1.2.3", 1.2 },
        { "5-3", 5.0 },
        { "-", std::nullopt },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "-6.5 dB", -6.5 },
        { "+3", 3.0 },
        { "2,25", 2.25 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ValueEntryBox::readNumber (c.text), c.expected) << c.text;
}

TEST (ValueEntryBox, commitsAtMostOnceAndNothingWithoutADigit)
{
    std::vector<double> commits;
    // This box sits in no popup, so finish() also has to work with nothing to close.
    ValueEntryBox box ("0.0", [&] (double v)
                       { commits.push_back (v); });
    EXPECT_EQ (box.getWidth(), 84);
    EXPECT_EQ (box.getHeight(), 28);
    box.getEditor().setText ("7", false);
    box.finish (true);
    box.finish (true);
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits[0], 7.0);

    ValueEntryBox cancelled ("3", [&] (double v)
                             { commits.push_back (v); });
    cancelled.finish (false);
    ValueEntryBox dash ("-", [&] (double v)
                        { commits.push_back (v); });
    dash.finish (true);
    EXPECT_EQ (commits.size(), 1u);
}

TEST (ValueEntryBox, closesTheCallOutBoxItSitsIn)
{
    juce::Component anchor;
    anchor.setBounds (300, 300, 40, 40);
    anchor.addToDesktop (0);
    anchor.setVisible (true);
    auto content = std::make_unique<ValueEntryBox> ("1", [] (double) {});
    // Taken before the move, since the call-out owns the content afterwards. The pointer is dead
    // once the call-out has closed.
    auto* box = content.get();
    auto& callOut = juce::CallOutBox::launchAsynchronously (std::move (content), anchor.getScreenBounds(), nullptr);
    juce::Component::SafePointer<juce::Component> weak (&callOut);
    box->finish (false);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return weak == nullptr; }));
}

TEST (GlassPopup, opensBelowTheAnchorOrAboveItNearTheFootOfTheUserArea)
{
    const auto area = GlassPopup::userAreaFor ({ 115, 215 });
    // Makes sure the popup fits below the first anchor, which needs 200 + 30 + 2 + 40 = 272 px.
    ASSERT_GE (area.getHeight(), 400);

    const juce::Rectangle<int> anchor (area.getX() + 100, area.getY() + 200, 30, 30);
    GlassPopup::launch (std::make_unique<ValueEntryBox> ("1", [] (double) {}), anchor);
    auto* popup = GlassPopup::current();
    ASSERT_NE (popup, nullptr);
    // The 84 x 28 box gains 6 px on each side, giving 96 x 40. It is centred on the anchor, 100 +
    // 15 - 48 = 67, and starts 2 px below it, 200 + 30 + 2 = 232.
    EXPECT_EQ (popup->getScreenBounds(), juce::Rectangle<int> (area.getX() + 67, area.getY() + 232, 96, 40));
    EXPECT_TRUE (popup->isCurrentlyModal());
    EXPECT_TRUE (popup->isAlwaysOnTop());

    // Near the foot: above the anchor; a second launch ends the first.
    juce::Component::SafePointer<GlassPopup> first (popup);
    // Ends flush with the foot of the area, so nothing fits below it.
    const juce::Rectangle<int> low (area.getX() + 100, area.getBottom() - 30, 30, 30);
    GlassPopup::launch (std::make_unique<ValueEntryBox> ("2", [] (double) {}), low);
    auto* second = GlassPopup::current();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first.getComponent());
    EXPECT_EQ (second->getScreenBounds().getY(), low.getY() - 40 - 2);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return first == nullptr; }));

    // Escape with Shift is not the popup's; Escape alone closes it.
    EXPECT_FALSE (second->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (second->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() == nullptr; }));
}

TEST (GlassPopup, keepsItsLeftEdgeInsideTheUserArea)
{
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    // Centring would put the left edge at 10 - 48 = -38, so it is held at 0.
    EXPECT_EQ (GlassPopup::placeBeside ({ 96, 40 }, { 0, 100, 20, 20 }, area).getX(), 0);
    EXPECT_EQ (GlassPopup::placeBeside ({ 96, 900 }, { 0, 100, 20, 20 }, area).getHeight(), 800);
    // Wider than the area. Keeping the right edge inside would need 1000 - 1200 = -200, so the
    // left limit has to win.
    EXPECT_EQ (GlassPopup::placeBeside ({ 1200, 40 }, { 500, 100, 20, 20 }, area).getX(), 0);
}

TEST (GlassPopup, handsTheBackdropHookThreeDelayedCallsOnlyWithAMenuStyle)
{
    const auto savedStyle = menuStyle;
    std::vector<int> modes;
    // Refers to the local modes, so it must not stay installed after the test.
    menuBackdropHook = [&] (juce::Component&, int mode, bool)
    { modes.push_back (mode); };

    for (const auto style : { 0, 2 })
    {
        modes.clear();
        menuStyle = style;
        const auto area = GlassPopup::userAreaFor ({ 300, 300 });
        GlassPopup::launch (std::make_unique<ValueEntryBox> ("1", [] (double) {}), { area.getX() + 300, area.getY() + 300, 30, 30 });
        ASSERT_TRUE (testkit::pumpPastTimers (300)); // the calls at 0, 60 and 250 ms have come
        EXPECT_EQ (modes, style == 0 ? std::vector<int>() : std::vector<int> ({ 3, 3, 3 })) << "style " << style;
        if (auto* popup = GlassPopup::current())
            popup->exitModalState (0);
        // Lets the popup go before the next style is set, so that no call of the old round lands
        // in the new list.
        testkit::pumpUntil ([]
                            { return GlassPopup::current() == nullptr; });
    }

    // A popup closed before the delayed calls come is skipped.
    modes.clear();
    GlassPopup::launch (std::make_unique<ValueEntryBox> ("1", [] (double) {}), { 300, 300, 30, 30 });
    GlassPopup::current()->exitModalState (0);
    ASSERT_TRUE (testkit::pumpPastTimers (300));
    // menuStyle is still 2 from the loop, so the hook is live. The call at 0 ms may still get
    // through, but those at 60 and 250 ms must find the popup gone.
    EXPECT_LE (modes.size(), 1u);

    menuBackdropHook = nullptr;
    menuStyle = savedStyle;
}
