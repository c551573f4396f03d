/*
 * Checks a searchable list, mainly by building its content directly and driving it through the
 * search field, the list and pick(). Typing filters the rows once messages have been pumped, arrow
 * keys sent to the field move the list's selection, and pick() takes an index into the shown rows.
 * A pick either writes to a combo box or, when a toggle callback is given, asks that callback for
 * the new rows.
 */
#include "ui/controls/KeySearch.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// The fields are id, name, enabled and ticked. Only row 102 is disabled, so a search for "backing"
// finds a row that cannot be selected.
std::vector<KeySearch::Row> channelRows()
{
    return { { 101, "Vocal Lead", true, false },
             { 102, "Backing Vocal", false, false },
             { 103, "lead GUITAR", true, false },
             { 104, "Drums", true, false } };
}

// The field reports typing through a posted message, as it does in the running program.
void type (KeySearch::Content& content, const juce::String& text)
{
    content.getSearchField().setText (text, true);
    testkit::pumpFor (20);
}

juce::KeyPress key (int code, int mods = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}
} // namespace

TEST (KeySearch, sizeFollowsTheRowCountBetweenThreeAndTwelveRows)
{
    // Each row adds 30 to a fixed 46: five rows give 5 * 30 + 46 = 196. Two rows are sized as
    // three (136) and twenty as twelve (406).
    EXPECT_EQ (KeySearch::Content::sizeFor (2), juce::Point<int> (320, 136));
    EXPECT_EQ (KeySearch::Content::sizeFor (5), juce::Point<int> (320, 196));
    EXPECT_EQ (KeySearch::Content::sizeFor (20), juce::Point<int> (320, 406));
}

TEST (KeySearch, wordsMatchInAnyCaseAndOrderAndTheFirstEnabledRowIsSelected)
{
    KeySearch::Content content (nullptr, channelRows(), nullptr);
    type (content, "LEAD vocal");
    ASSERT_EQ (content.getShownRows().size(), 1u);
    EXPECT_EQ (content.getShownRows()[0].id, 101);

    type (content, "vocal");
    ASSERT_EQ (content.getShownRows().size(), 2u);
    EXPECT_EQ (content.getList().getSelectedRow(), 0);

    type (content, "backing"); // only a disabled row
    EXPECT_EQ (content.getShownRows().size(), 1u);
    EXPECT_EQ (content.getList().getSelectedRow(), -1);

    type (content, "   ");
    EXPECT_EQ (content.getShownRows().size(), 4u);
}

TEST (KeySearch, arrowsMoveWithinTheListAndModifiedArrowsGoToTheField)
{
    KeySearch::Content content (nullptr, channelRows(), nullptr);
    auto& list = content.getList();
    auto& field = content.getSearchField();
    EXPECT_TRUE (field.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (list.getSelectedRow(), 0);
    EXPECT_TRUE (field.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (list.getSelectedRow(), 0);
    for (int i = 0; i < 6; ++i)
        field.keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow(), 3);

    list.selectRow (1);
    field.keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (list.getSelectedRow(), 1);
}

TEST (KeySearch, comboPickReAddsARemovedItemAndNotifiesSynchronously)
{
    juce::ComboBox combo;
    combo.addItem ("Vocal Lead", 101);
    combo.addItem ("Drums", 104);
    combo.setSelectedId (101, juce::dontSendNotification);
    int changes = 0;
    combo.onChange = [&]
    { ++changes; };

    {
        // The content marks the combo as open through this property for its own lifetime, so the
        // inner block has to end before the flag is read again below.
        KeySearch::Content content (&combo, { { 101, "Vocal Lead" }, { 104, "Drums" }, { 105, "Bass" } }, &combo);
        EXPECT_TRUE (static_cast<bool> (combo.getProperties()["keySearchOpen"]));
        EXPECT_EQ (content.getList().getSelectedRow(), 0); // the box's selection

        content.pick (2); // "Bass" is no longer in the box
        // No messages are pumped between the pick and this check, so onChange must have run inside
        // pick().
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (combo.getSelectedId(), 105);
        EXPECT_EQ (combo.getText(), "Bass");

        content.pick (7); // out of range: nothing
        EXPECT_EQ (changes, 1);
    }
    EXPECT_TRUE (combo.getProperties().contains ("keySearchOpen"));
    EXPECT_FALSE (static_cast<bool> (combo.getProperties()["keySearchOpen"]));
}

TEST (KeySearch, toggleModeStaysOpenAndKeepsTheFilterAndSelection)
{
    juce::Component owner;
    std::vector<int> toggled;
    auto rows = channelRows();
    KeySearch::Content content (nullptr, rows, &owner, [&] (int id)
                                {
        toggled.push_back (id);
        for (auto& r : rows)
            if (r.id == id)
                r.ticked = ! r.ticked;
        return rows; });

    // "lead" leaves 101 and 103, so shown row 1 is id 103 and not the second row of the full list.
    // The callback returns all four rows; two still showing means the filter was applied to them
    // again.
    type (content, "lead");
    ASSERT_EQ (content.getShownRows().size(), 2u);
    content.getList().selectRow (1);
    content.pick (1);
    EXPECT_EQ (toggled, std::vector<int> { 103 });
    ASSERT_EQ (content.getShownRows().size(), 2u);
    EXPECT_TRUE (content.getShownRows()[1].ticked);
    EXPECT_EQ (content.getList().getSelectedRow(), 1);

    content.pick (-1);
    EXPECT_EQ (toggled.size(), 1u);
}

TEST (KeySearch, openDoesNothingWithoutAPositiveItem)
{
    juce::ComboBox combo;
    combo.addSectionHeading ("Channels");
    combo.addItem ("Header", -1);
    // Neither entry has an id above zero, so the property that marks an open list is not set.
    KeySearch::open (combo);
    EXPECT_FALSE (combo.getProperties().contains ("keySearchOpen"));
}
