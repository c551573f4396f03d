/*
 * Checks what WizardFrame does for its pages: the footer and summary layout, the life of the
 * dialog, and the keys. TestWizard is the smallest page, with a number as its request. On create
 * the frame asks the page for a completion; an empty one keeps the dialog open, otherwise the
 * dialog goes and the completion runs from a later message. The dialog owns the page, so the tests
 * hold it by a SafePointer and pump messages until that turns null or the callback has run.
 */
#include "document/ui/WizardFrame.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** A page with no fields: its request is a number, and it may decline. */
class TestWizard : public WizardFrame
{
public:
    TestWizard() : WizardFrame ("Test", 680, 396) {}

    std::function<void (int)> onCreate;
    bool declines = false;
    int request = 7;

protected:
    // An empty function is the page's way to decline.
    std::function<void()> makeCompletion() override
    {
        if (declines)
            return {};
        // Captures copies and not the page itself, because the page is already deleted when the
        // completion runs from the dialog.
        return [callback = onCreate, record = request]
        {
            // Calling an empty std::function would throw.
            if (callback)
                callback (record);
        };
    }
    juce::String kickerText() const override { return "NEW TRACK"; }
    juce::String titleText() const override { return "Audio"; }
    juce::String descriptionText() const override { return {}; }
};

/** Opens a wizard in its dialog, as the main window does; returns a pointer that goes null
    when the dialog deletes it. */
juce::Component::SafePointer<TestWizard> openWizard (std::function<void (int)> onCreate, bool declines = false)
{
    auto wizard = std::make_unique<TestWizard>();
    wizard->onCreate = std::move (onCreate);
    wizard->declines = declines;
    // Taken before the move below, after which the unique_ptr no longer holds the page.
    juce::Component::SafePointer<TestWizard> pointer (wizard.get());
    WizardFrame::launch (std::move (wizard), "Test", nullptr);
    // Gives the dialog time to open before the test uses it.
    testkit::pumpFor (20);
    return pointer;
}
} // namespace

TEST (WizardFrame, footerFillsFromTheRightEdgeOfTheColumn)
{
    struct Case
    {
        // cancelRight is an absolute x, with the column starting at 220. For 576 the column ends
        // at 796: Create takes 700 to 796, and after 8 px Cancel takes 606 to 692.
        int width, createWidth, cancelWidth, cancelRight;
    };
    // 150: Create 96, an 8-pixel gap, Cancel 46; 90: Create takes all, Cancel gets nothing.
    for (auto c : { Case { 150, 96, 46, 220 + 46 }, Case { 90, 90, 0, 220 }, Case { 576, 96, 86, 220 + 576 - 104 } })
    {
        SCOPED_TRACE (c.width);
        const auto footer = layoutFooter (220, c.width, 748);
        EXPECT_EQ (footer.create, juce::Rectangle<int> (220 + c.width - c.createWidth, 748, c.createWidth, 34));
        EXPECT_EQ (footer.cancel.getWidth(), c.cancelWidth);
        EXPECT_EQ (footer.cancel.getRight(), c.cancelRight);
    }
}

TEST (WizardFrame, summaryRowsShareWhatHeightTheBoxHas)
{
    // Lower than 26: the heading alone, every row 0 high.
    for (const auto& [label, value] : summaryRowBoxes ({ 220, 500, 300, 25 }, 2))
    {
        EXPECT_EQ (label.getHeight(), 0);
        EXPECT_EQ (value.getHeight(), 0);
    }

    // Room for two rows and 10 pixels: the third row gets 10, the fourth none.
    const auto rows = summaryRowBoxes ({ 220, 500, 300, 26 + 36 + 10 }, 4);
    // The rows are inset by 12 px at each side and start 26 px down: x = 220 + 12, y = 500 + 26.
    // Of the inner width 300 - 24 = 276 the label gets 92 and the value the other 184.
    EXPECT_EQ (rows[0].first, juce::Rectangle<int> (232, 526, 92, 18));
    EXPECT_EQ (rows[0].second, juce::Rectangle<int> (324, 526, 276 - 92, 18));
    EXPECT_EQ (rows[1].first.getY(), 544);
    // Two full rows end at 562 and the box at 572.
    EXPECT_EQ (rows[2].first.getHeight(), 10);
    EXPECT_EQ (rows[3].first.getHeight(), 0);

    // A box narrower than the label column gives the value no width.
    EXPECT_EQ (summaryRowBoxes ({ 0, 0, 60, 60 }, 1)[0].second.getWidth(), 0);
}

TEST (WizardFrame, createEndsTheDialogFirstAndCallsBackFromItsOwnMessage)
{
    bool wizardGoneWhenCalled = false;
    // -1 stands for "not called yet"; the request sent is 42.
    int received = -1;
    // Declared ahead of openWizard because the callback reads it by reference. It is assigned
    // before create can trigger that callback.
    juce::Component::SafePointer<TestWizard> wizard;
    wizard = openWizard ([&] (int record)
                         {
        received = record;
        wizardGoneWhenCalled = wizard == nullptr; });
    ASSERT_NE (wizard, nullptr);
    ASSERT_NE (wizard->findParentComponentOfClass<juce::DialogWindow>(), nullptr);

    // Set after the dialog opened, so 42 arrives only if the request is read at create time.
    wizard->request = 42;
    wizard->create();
    EXPECT_EQ (received, -1) << "the callback never runs inside create";

    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return received != -1; }));
    EXPECT_EQ (received, 42);
    EXPECT_TRUE (wizardGoneWhenCalled);
}

TEST (WizardFrame, cancelEscapeAndADecliningPageNeverCallBack)
{
    int calls = 0;
    auto count = [&] (int)
    { ++calls; };

    auto cancelled = openWizard (count);
    ASSERT_NE (cancelled, nullptr);
    // The click is posted and the dialog closes later, hence the wait for the pointer to turn
    // null.
    cancelled->cancelButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return cancelled == nullptr; }));

    auto escaped = openWizard (count);
    ASSERT_NE (escaped, nullptr);
    auto* dialog = escaped->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (dialog, nullptr);
    // The page must leave Escape unhandled, so that it travels on to the dialog, which closes
    // itself.
    EXPECT_FALSE (escaped->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Called through Component, where keyPressed is public.
    EXPECT_TRUE (static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return escaped == nullptr; }));

    auto declined = openWizard (count, true);
    declined->create();
    // Time for a wrong close or callback to happen before the check.
    testkit::pumpFor (50);
    EXPECT_NE (declined, nullptr) << "a page that declines keeps its dialog open";
    // The dialog is still open and would otherwise outlive this test.
    declined->cancelButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return declined == nullptr; }));

    // Catches a callback posted late, after its dialog had gone.
    testkit::pumpFor (50);
    EXPECT_EQ (calls, 0);
}

TEST (WizardFrame, plainReturnCreatesAndReturnWithAModifierIsPassedOn)
{
    int calls = 0;
    TestWizard wizard; // outside a dialog: create still posts the callback
    wizard.onCreate = [&] (int)
    { ++calls; };

    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (wizard.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, mods, 0))) << mods;
    EXPECT_FALSE (wizard.keyPressed (juce::KeyPress ('a')));
    // Create only posts its callback, so a zero count means something only after pumping.
    testkit::pumpFor (20);
    EXPECT_EQ (calls, 0);

    EXPECT_TRUE (wizard.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return calls == 1; }));
}
