/*
 * Exercises the four lists of port-name fields held by IoRows: mono and stereo, with inputs in the
 * left column and outputs in the right. The fixture fills them once, counts the Return and change
 * callbacks, and starts in the mono view. The tests then switch views, read heights and bounds,
 * and drive one field directly, pumping messages until its callback has been counted.
 */
#include "document/ui/IoRows.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray labels (const juce::String& prefix, int count, bool pairs)
{
    juce::StringArray list;
    // With pairs, the numbers run two by two: i = 1 gives "3-4", where single ports give "2".
    for (int i = 0; i < count; ++i)
        list.add (prefix + juce::String (pairs ? 2 * i + 1 : i + 1) + (pairs ? "-" + juce::String (2 * i + 2) : juce::String()));
    return list;
}

/** 8 mono inputs, 2 mono outputs, 4 input pairs, 1 output pair, as a small device gives. */
struct RowsFixture : ::testing::Test
{
    RowsFixture()
    {
        rows.setSize (400, 10);
        auto onReturn = [this]
        { ++returns; };
        auto onChange = [this]
        { ++changes; };
        rows.addRows (rows.monoInRows, labels ("In ", 8, false), { "Vocal", "Guitar" }, onReturn, onChange);
        rows.addRows (rows.monoOutRows, labels ("Out ", 2, false), {}, onReturn, onChange);
        rows.addRows (rows.stereoInRows, labels ("In ", 4, true), {}, onReturn, onChange);
        rows.addRows (rows.stereoOutRows, labels ("Out ", 1, true), { "Main" }, onReturn, onChange);
        rows.setStereo (false);
    }
    IoRows rows;
    int returns = 0, changes = 0;
};
} // namespace

TEST_F (RowsFixture, eachViewShowsItsOwnFieldsAndSizesToTheLongerList)
{
    // A row takes 30 pixels and the view 6 more, so the longer list decides: 8 inputs give 8 * 30
    // + 6 = 246, and below 4 pairs give 4 * 30 + 6 = 126.
    EXPECT_EQ (rows.getHeight(), 246);
    EXPECT_TRUE (rows.monoInRows[7]->isVisible());
    EXPECT_FALSE (rows.stereoInRows[0]->isVisible());

    rows.setStereo (true);
    EXPECT_EQ (rows.getHeight(), 126);
    EXPECT_FALSE (rows.monoOutRows[0]->isVisible());
    EXPECT_TRUE (rows.stereoOutRows[0]->isVisible());

    // Columns 194 wide at width 400, hidden fields placed as well.
    EXPECT_EQ (rows.stereoInRows[3]->getBounds(), juce::Rectangle<int> (0, 90, 194, 26));
    EXPECT_EQ (rows.stereoOutRows[0]->getBounds(), juce::Rectangle<int> (206, 0, 194, 26));
    EXPECT_EQ (rows.monoOutRows[1]->getBounds(), juce::Rectangle<int> (206, 30, 194, 26));
}

TEST_F (RowsFixture, fieldsStartFromTheNamesSilentlyAndCallBack)
{
    EXPECT_EQ (rows.monoInRows[1]->getText(), "Guitar");
    EXPECT_EQ (rows.monoInRows[2]->getText(), "") << "fewer names than labels leave the rest empty";
    EXPECT_EQ (rows.stereoOutRows[0]->getText(), "Main");
    EXPECT_EQ (changes, 0) << "the names are set without notification";

    auto& field = *rows.monoInRows[2];
    EXPECT_EQ (field.getTextToShowWhenEmpty(), "In 3");
    EXPECT_EQ (field.getTitle(), "In 3 name");
    field.setText ("Keys", true);
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return changes == 1; }));
    EXPECT_EQ (field.getTitle(), "In 3 name") << "the title stays the label's whatever the field holds";

    EXPECT_TRUE (field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return returns == 1; }));

    // Rows follow the labels, so a name without a label adds no field and the list stays at eight.
    rows.addRows (rows.monoInRows, {}, { "ignored" }, {}, {});
    EXPECT_EQ (rows.monoInRows.size(), 8u);
}
