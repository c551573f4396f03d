// The factory reset window: "Reset All" and its seven rows, "Recordings" on
// its own, the Reset button's state, the question's list of titles, the
// request file the shell reads at the next start, and the keys that hide it.

#include "hardware/ui/ResetWindow.h"

#include "common/base/FactoryReset.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Drives a real ResetWindow through its boxes, buttons and key handler and watches two results:
// the mask its callback delivers and the request text on disk. The fixture's callback appends each
// mask to a vector, so an empty vector means that no consent has come through. The question box
// and its buttons are found by their text, with null for no match. Box changes are sent
// synchronously, while the question and the button clicks need the message loop pumped before
// their effect is checked. The last test opens no window and follows a request from writeRequest()
// to the start-up reset.
juce::AlertWindow* findAlert (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title && alert->isVisible())
                return alert;
    return nullptr;
}

// Searches direct children only and needs the exact text. The null check comes before the text is
// read because the cast gives null for a child that is no button.
juce::Button* buttonOf (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

struct ResetWindowTest : ::testing::Test
{
    // The callback writes to masks, which is declared below and so is built after the window and
    // destroyed before it. It may therefore run only while a test body is active, not while the
    // window is being built or torn down.
    ResetWindow window { [this] (int mask)
                         { masks.push_back (mask); } };
    ResetWindow::Content& content = *window.getResetContent();
    std::vector<int> masks;

    // A reference cannot say "not found", so an unknown title records a failure and hands back the
    // Reset All box: the test runs on but already counts as failed.
    juce::ToggleButton& row (const juce::String& title)
    {
        for (auto& r : content.rows)
            if (r.box.getButtonText() == title)
                return r.box;
        ADD_FAILURE() << "no row " << title;
        return content.resetAllBox;
    }
};
} // namespace

TEST_F (ResetWindowTest, resetAllTicksTheSevenRowsAndTheButtonFollowsTheTicks)
{
    EXPECT_EQ (content.getWidth(), 520);
    EXPECT_EQ (content.getHeight(), 566);
    EXPECT_EQ (content.mask(), 0);
    EXPECT_FALSE (content.resetButton.isEnabled()) << "nothing ticked: no empty request";

    content.resetAllBox.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (content.mask(), 0x7f);
    EXPECT_FALSE (row ("Recordings").getToggleState());
    EXPECT_TRUE (content.resetButton.isEnabled());

    row ("Hardware").setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (content.resetAllBox.getToggleState()) << "one of the seven unticked";
    row ("Hardware").setToggleState (true, juce::sendNotificationSync);
    // This also shows that the automatic untick of Reset All left the other six rows alone. Had it
    // cleared them, Hardware would now be the only ticked row and Reset All would stay off.
    EXPECT_TRUE (content.resetAllBox.getToggleState()) << "all seven ticked one by one";

    content.resetAllBox.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (content.mask(), 0);
    row ("Recordings").setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (content.mask(), 128);
    EXPECT_TRUE (content.resetButton.isEnabled());
    EXPECT_FALSE (content.resetAllBox.getToggleState());
}

TEST_F (ResetWindowTest, theQuestionNamesTheTickedRowsAndConsentHandsOverTheMask)
{
    window.setVisible (true);
    row ("Scenes").setToggleState (true, juce::sendNotificationSync);
    row ("Settings").setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (content.tickedTitles(), juce::StringArray ({ "Settings", "Scenes" })) << "row order, not click order";
    EXPECT_TRUE (content.question().contains ("\n\nSettings, Scenes\n\n")) << content.question();

    // Cancel in the question: nothing happens.
    content.confirm();
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return findAlert ("Reset") != nullptr; },
                                     10000));
    auto* alert = findAlert ("Reset");
    ASSERT_NE (buttonOf (*alert, "Cancel"), nullptr);
    buttonOf (*alert, "Cancel")->triggerClick();
    // The box is looked up by title again on every turn. The alert pointer is not used after the
    // click, since closing the question may delete the box.
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return findAlert ("Reset") == nullptr; },
                                     10000));
    // One more pump gives a wrongly posted callback the chance to arrive before masks is checked.
    testkit::pumpPostedCalls();
    EXPECT_TRUE (masks.empty());
    EXPECT_TRUE (window.isVisible());

    // The second question relies on Cancel having left both ticks in place, as nothing is ticked
    // again here.
    content.confirm();
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return findAlert ("Reset") != nullptr; },
                                     10000));
    buttonOf (*findAlert ("Reset"), "Reset")->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ! masks.empty(); },
                                     10000));
    // Settings and Scenes together give 1 + 32 = 33. Comparing the whole vector also proves that
    // the callback ran exactly once over both questions.
    EXPECT_EQ (masks, std::vector<int> { 1 | 32 });
    EXPECT_FALSE (window.isVisible()) << "hidden before the reset goes on";
}

TEST_F (ResetWindowTest, escapeAndCtrlWHideTheWindowWithItsTicksKept)
{
    using M = juce::ModifierKeys;
    row ("Presets").setToggleState (true, juce::sendNotificationSync);
    // Escape counts only without Shift. Ctrl+W counts in either letter case and tolerates Shift,
    // but Alt or a missing Ctrl turns it into another key.
    const struct
    {
        juce::KeyPress key;
        bool hides;
    } cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::escapeKey, M::shiftModifier, 0), false },
        { juce::KeyPress ('w', M::ctrlModifier, 0), true },
        { juce::KeyPress ('W', M::ctrlModifier | M::shiftModifier, 0), true },
        { juce::KeyPress ('w', M::ctrlModifier | M::altModifier, 0), false },
        { juce::KeyPress ('w'), false },
    };
    for (const auto& c : cases)
    {
        // Shown afresh for every key, so a hidden window can only be the work of the key just
        // sent.
        window.setVisible (true);
        window.keyPressed (c.key);
        EXPECT_EQ (! window.isVisible(), c.hides) << c.key.getTextDescription();
    }
    // The plain 'w' of the last case left the window visible, so Cancel has something to hide.
    // triggerClick() only posts the click, hence the pump after it.
    content.cancelButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_FALSE (window.isVisible());
    window.setVisible (true);
    EXPECT_TRUE (row ("Presets").getToggleState());
    EXPECT_EQ (content.mask(), 16);
}

TEST (ResetRequest, theFileHoldsTheMaskAndTheNextStartMovesWhatItNames)
{
    testkit::TempDataFolder temp;
    const auto folders = makeDataFolders();
    const auto request = folders.libraryFolder.getChildFile (ResetWindow::requestFileName);

    ASSERT_TRUE (ResetWindow::writeRequest (folders.libraryFolder, 127));
    EXPECT_EQ (request.loadFileAsString(), "127") << "no line end";
    // The second write has to replace the first; appending would leave "127128".
    ASSERT_TRUE (ResetWindow::writeRequest (folders.libraryFolder, 128));
    EXPECT_EQ (request.loadFileAsString(), "128");

    // The shell's start-up reset reads the same file and moves the recordings alone.
    ASSERT_TRUE (folders.musicFolder.getChildFile ("Recording").createDirectory());
    ASSERT_TRUE (folders.musicFolder.getChildFile ("Recording/take.wav").replaceWithText ("x"));
    const int level = FactoryReset::readRequestLevel (request);
    EXPECT_EQ (level, 128);
    const auto backup = performFactoryReset (folders, level, juce::Time::currentTimeMillis());
    // The take turns up in the backup under its old relative path, so the reset moves recordings
    // rather than deleting them.
    EXPECT_TRUE (backup.getChildFile ("Music/Recording/take.wav").existsAsFile());
    EXPECT_FALSE (folders.musicFolder.getChildFile ("Recording").exists());

    // A folder that cannot be made (a file stands in its place) fails.
    const auto blocked = temp.root().getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("a file"));
    EXPECT_FALSE (ResetWindow::writeRequest (blocked.getChildFile ("ZantuMixDuvu"), 1));
}
