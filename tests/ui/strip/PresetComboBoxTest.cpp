/*
 * Sends a three-item preset box a run of arrow keys and checks, after each, whether the box used
 * the key and which item is selected.
 */
#include "tests/ui/controls/ControlEvents.h"
#include "ui/strip/StripParts.h"

#include <gtest/gtest.h>

using namespace controltest;

TEST (PresetComboBox, leavesUpAndDownToTheWindowAndStepsOnlyWithCommand)
{
    PresetComboBox box;
    for (int i = 1; i <= 3; ++i)
        box.addItem ("Preset " + juce::String (i), i);
    box.setSelectedId (1, juce::dontSendNotification);
    int changes = 0;
    box.onChange = [&]
    { ++changes; };

    struct Case
    {
        int keyCode, mods;
        bool used;
        int selected;
    };
    // The rows build on each other's selection, so their order matters. Command steps at either
    // end are used but move nothing.
    const Case cases[] = {
        { juce::KeyPress::upKey, 0, false, 1 },
        { juce::KeyPress::downKey, 0, false, 1 },
        { juce::KeyPress::rightKey, 0, false, 1 },
        { juce::KeyPress::leftKey, command, true, 1 }, // the first item stays
        { juce::KeyPress::rightKey, command, true, 2 },
        { juce::KeyPress::rightKey, command, true, 3 },
        { juce::KeyPress::rightKey, command, true, 3 },
        { juce::KeyPress::leftKey, command, true, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (box.keyPressed (key (c.keyCode, c.mods)), c.used) << c.keyCode << " mods " << c.mods;
        EXPECT_EQ (box.getSelectedId(), c.selected) << c.keyCode << " mods " << c.mods;
    }
    // Only real moves notify: 1 to 2, 2 to 3 and 3 back to 2.
    EXPECT_EQ (changes, 3);
}
