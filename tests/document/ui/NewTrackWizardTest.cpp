/*
 * Drives a NewTrackWizard through its own controls and checks what it shows, announces, paints and
 * hands to its create callback; a table test at the end covers the consecutive port functions. The
 * fixture fixes the device size, records announcements in a sink and collects the created
 * requests. Tests go through choose and type, then read the controls directly. Clicks and created
 * requests arrive by message, so those tests pump the message loop before they look.
 */
#include "document/ui/NewTrackWizard.h"

#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** An 8-in, 8-out device; one Master exists, 16 Groups may be added. */
struct NewTrackWizardFixture : ::testing::Test
{
    // Runs after the members are built, so the sink holds nothing from the wizard's own
    // construction.
    NewTrackWizardFixture() { A11y::setSink (&sink); }
    // The body runs before the members are destroyed, so the sink is detached while it still
    // exists. The port counts are globals and must go back for later tests.
    ~NewTrackWizardFixture() override
    {
        A11y::setSink (nullptr);
        deviceInputCount = savedIn;
        deviceOutputCount = savedOut;
    }

    // Setting the selection from code does not call back, so selectType has to follow by hand.
    void choose (int card)
    {
        wizard.typeCards.setSelected (card);
        wizard.selectType();
    }
    // The direct refreshTotals lets a test read the totals at once, without pumping messages.
    void type (const juce::String& text) { wizard.countEditor.setText (text, true), wizard.refreshTotals(); }

    // Members initialise in declaration order: the old counts must be saved here, before the next
    // line overwrites them.
    int savedIn = deviceInputCount, savedOut = deviceOutputCount;
    int devicesSet = (deviceInputCount = 8, deviceOutputCount = 8); // before the wizard fills its boxes
    A11y::RecordingSink sink;
    // Declared before the wizard, so it outlives the callback that writes to it.
    std::vector<NewTrackRequest> created;
    // The first callback is the room left for a type: 0 for Master, 16 for Group, 128 for the
    // others. The last one copies the list, so tests can read it after the call.
    NewTrackWizard wizard { [] (int t)
                            { return t == TrackType::master ? 0 : t == TrackType::group ? 16
                                                                                        : 128; },
                            [] (int)
                            { return 3; },
                            [this] (const std::vector<NewTrackRequest>& list)
                            { created = list; } };
};
} // namespace

TEST_F (NewTrackWizardFixture, opensOnAudioWithNothingToCreateAndTheFooterInPlace)
{
    EXPECT_EQ (wizard.getWidth(), 680);
    EXPECT_EQ (wizard.typeCards.getSelected(), TrackType::audio);
    EXPECT_EQ (wizard.countEditor.getText(), "0");
    EXPECT_EQ (wizard.inputBox.getSelectedId(), 17);
    EXPECT_EQ (wizard.outputBox.getSelectedId(), 1);
    EXPECT_TRUE (wizard.inputAscendingSwitch.getToggleState());
    EXPECT_FALSE (wizard.outputAscendingSwitch.getToggleState());
    EXPECT_FALSE (wizard.createButton.isEnabled());
    EXPECT_EQ (wizard.createButton.getButtonText(), "Create");

    // The count controls sit 4 px apart (294 + 30 + 4 = 328) and the two buttons 8 px apart (466 +
    // 86 + 8 = 560). Create ends at 656, 24 px from the right edge of 680.
    EXPECT_EQ (wizard.lessButton.getBounds(), juce::Rectangle<int> (294, 340, 30, 34));
    EXPECT_EQ (wizard.countEditor.getBounds(), juce::Rectangle<int> (328, 340, 48, 34));
    EXPECT_EQ (wizard.moreButton.getBounds(), juce::Rectangle<int> (380, 340, 30, 34));
    EXPECT_EQ (wizard.cancelButton.getBounds(), juce::Rectangle<int> (466, 340, 86, 34));
    EXPECT_EQ (wizard.createButton.getBounds(), juce::Rectangle<int> (560, 340, 96, 34));
}

TEST_F (NewTrackWizardFixture, eachTypeEnablesItsOwnControlsAndKeepsItsCount)
{
    type ("12");
    choose (TrackType::aux);
    type ("3");
    // The button shows the sum over the types: 12 Audio and 3 Aux.
    EXPECT_EQ (wizard.createButton.getButtonText(), "Create 15");
    EXPECT_TRUE (wizard.createButton.isEnabled());

    choose (TrackType::instrument);
    EXPECT_FALSE (wizard.inputBox.isEnabled());
    EXPECT_FALSE (wizard.inputAscendingSwitch.isEnabled());
    EXPECT_EQ (wizard.inputNote, "MIDI input is chosen on the channel strip.");

    choose (TrackType::group);
    // indexOfItemId gives -1 when no item has that id. The same id is found again once Audio is
    // chosen below, so the list depends on the type.
    EXPECT_EQ (wizard.outputBox.indexOfItemId (2), -1) << "a Group is not routed to a Group from here";
    EXPECT_TRUE (wizard.outputBox.isEnabled());

    choose (TrackType::audio);
    EXPECT_EQ (wizard.countEditor.getText(), "12");
    EXPECT_NE (wizard.outputBox.indexOfItemId (2), -1);
}

TEST_F (NewTrackWizardFixture, countingAnnouncesAndAnEmptyCreateRefuses)
{
    // The count is already 0: it stays there instead of going negative, and is still announced.
    // triggerClick only posts the click, hence the pump.
    wizard.lessButton.triggerClick();
    testkit::pumpFor (10);
    EXPECT_EQ (wizard.countEditor.getText(), "0");
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "0 Audio");

    wizard.create();
    // Leaves time for a wrongly posted callback to arrive before created is checked.
    testkit::pumpFor (20);
    EXPECT_TRUE (created.empty());
    EXPECT_EQ (sink.entries.back().text, "Nothing to create. Set a number of channels for at least one type.");

    // A count typed and then created reaches the callback with the stored controls.
    type ("2");
    // Changed without a notification, so the request can hold 3 only if the box itself is read on
    // create.
    wizard.inputBox.setSelectedId (3, juce::dontSendNotification);
    wizard.create();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ! created.empty(); }));
    ASSERT_EQ (created.size(), 1u);
    EXPECT_EQ (created[0].count, 2);
    EXPECT_EQ (created[0].input, 3);
    EXPECT_TRUE (created[0].inputAscending);
}

TEST_F (NewTrackWizardFixture, aLongPreviewShowsThreeRowsAndTheCountOfTheRestInTheFourthInsideItsBox)
{
    // "+ 2 more" was drawn over the "Group 4" row and ran past the bottom of the box.
    choose (TrackType::group);
    // Six Groups: three names, then one row that stands for the other three.
    type ("6");
    juce::Image image (juce::Image::ARGB, wizard.getWidth(), wizard.getHeight(), true);
    {
        // The block ends the Graphics before the pixels are read, as a renderer may finish its
        // drawing only then.
        juce::Graphics g (image);
        wizard.paintEntireComponent (g, true);
    }
    const auto box = wizard.getPreviewArea();
    // Rows of 18 px from 26 px below the box's top: names in the bright text, the count dimmed.
    const auto inkIn = [&] (int row, bool bright)
    {
        int n = 0;
        for (int y = box.getY() + 26 + 18 * row; y < box.getY() + 26 + 18 * (row + 1); ++y)
            for (int x = box.getX() + 12; x < box.getX() + 104; ++x)
            {
                const auto level = image.getPixelAt (x, y).getBrightness();
                // Smoothed edges of bright letters can fall in the dim range too. A dimmed row is
                // therefore proved by two checks: enough dim pixels and no bright ones.
                n += bright ? (level > 0.85f ? 1 : 0) : (level > 0.45f && level < 0.7f ? 1 : 0);
            }
        return n;
    };
    for (int row = 0; row < 3; ++row)
        EXPECT_GT (inkIn (row, true), 20) << "row " << row;
    EXPECT_EQ (inkIn (3, true), 0) << "no fourth name under the count";
    EXPECT_GT (inkIn (3, false), 20) << "the count of the rest";
    // Heading space and four rows need 26 + 72 = 98 px of box height.
    EXPECT_LE (box.getY() + 26 + 18 * 4, box.getBottom());
}

TEST (ConsecutivePorts, runsMoveOnUntilTheDeviceOrTheGroupsEnd)
{
    struct Case
    {
        bool input;
        int base, devicePorts;
        // Results for channels 0, 1 and 2 counted from base. Input 7 on 8 ports gives 7, 8 and
        // then 17, not 9; input 13 and output 9302 have nowhere to move on to and repeat.
        std::array<int, 3> expected;
    };
    for (auto c : { Case { true, 7, 8, { 7, 8, 17 } }, Case { true, 11, 8, { 11, 12, 17 } }, Case { true, 13, 8, { 13, 13, 13 } },
                    Case { true, 1009, 16, { 1009, 1010, 1011 } }, Case { false, 24, 8, { 24, 25, 26 } },
                    Case { false, 9302, 8, { 9302, 9302, 9302 } }, Case { false, 9, 8, { 9, 3005, 3006 } },
                    Case { false, 12, 8, { 12, 13, 26 } }, Case { false, 5, 8, { 5, 14, 15 } } })
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (c.input ? consecutiveInput (c.base, i, c.devicePorts) : consecutiveOutput (c.base, i, c.devicePorts), c.expected[(size_t) i])
                << (c.input ? "input " : "output ") << c.base << " channel " << i;
}
