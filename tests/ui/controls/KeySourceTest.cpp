/*
 * Checks how an effect's key source is shown and chosen in the generic editor's cell, in the box
 * with its "+" button, and in the rows for extra sources. The tests set the fake effect's
 * parameter, its keyOptions callback and its extraKeySources slots, then refresh the control and
 * compare what it shows. In the other direction, selecting a combo item writes the parameter.
 * Combo ids are the source number plus 1, because a ComboBox uses id 0 for no selection, while the
 * extra rows use the number plus 10.
 */
#include "FakeEffect.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/controls/KeySearch.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// With "@key" as its choices, the generic editor makes a KeySource cell for this parameter. The
// maximum leaves room for the source numbers used here, which go up to 50.
ParamInfo keyParam()
{
    ParamInfo p;
    p.name = "Key Source";
    p.max = 6000;
    p.step = 1;
    p.choices = "@key";
    p.section = "KEY";
    return p;
}

// Gives each item as "id=text", with " (off)" after a disabled one, so one comparison covers ids,
// names, order and enabled state. Separators do not appear, as ComboBox does not count them as
// items.
juce::StringArray itemsOf (const juce::ComboBox& combo)
{
    juce::StringArray items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (juce::String (combo.getItemId (i)) + "=" + combo.getItemText (i) + (combo.isItemEnabled (combo.getItemId (i)) ? "" : " (off)"));
    return items;
}

// Number, name and whether it may be chosen. There is no source 17, which the test of a removed
// source relies on.
std::vector<KeyOption> sources()
{
    return { { 0, "Internal", true }, { 18, "Vocal", true }, { 25, "Bass", false }, { 40, "Drums", true } };
}
} // namespace

TEST (GenericEditorKeySource, shortAndFullListsAndTheChoiceWrite)
{
    FakeEffect fx (920, "Ducking", { keyParam() });
    GenericEffectEditor editor (fx);
    auto& cell = editor.getCell (0);
    ASSERT_EQ (cell.kind, GenericEffectEditor::ParamKnob::Kind::KeySource);

    // Value 0: one item, Internal, selected; the "+" in the plain button colour.
    EXPECT_EQ (itemsOf (cell.keyCombo), juce::StringArray ({ "1=Internal" }));
    EXPECT_EQ (cell.keyCombo.getSelectedId(), 1);
    EXPECT_EQ (cell.extraButton.getButtonText(), "+");
    EXPECT_EQ (cell.extraButton.findColour (juce::TextButton::buttonColourId), juce::Colour (buttonBg));

    int provided = 0;
    fx.keyOptions = [&]
    {
        ++provided;
        return sources();
    };
    editor.fillKeyCombo (cell, 0, true);
    EXPECT_EQ (itemsOf (cell.keyCombo), juce::StringArray ({ "1=Internal", "19=Vocal", "26=Bass (off)", "41=Drums" }));

    // Choosing the item with id 18 writes 17.
    cell.keyCombo.setSelectedId (19, juce::sendNotificationSync);
    EXPECT_EQ (fx.getParam (0), 18.0f);

    // Opening again without a change of sources or of the choice does not rebuild the combo.
    editor.fillKeyCombo (cell, 0, true);
    cell.keyCombo.changeItemText (41, "marker");
    editor.fillKeyCombo (cell, 0, true);
    EXPECT_EQ (provided, 3);
    EXPECT_EQ (cell.keyCombo.getItemText (3), "marker");

    // The short list names the current source from the last full list.
    editor.fillKeyCombo (cell, 0, false);
    EXPECT_EQ (itemsOf (cell.keyCombo), juce::StringArray ({ "1=Internal", "19=Vocal" }));
}

TEST (GenericEditorKeySource, aRemovedSourceShowsAsNotAvailableSelectedAfterASeparator)
{
    FakeEffect fx (920, "Ducking", { keyParam() });
    // No entry of sources() has the number 17, so the editor itself must add its item, with id 18.
    fx.setParamClamped (0, 17.0f);
    fx.keyOptions = []
    { return sources(); };
    GenericEffectEditor editor (fx);
    auto& cell = editor.getCell (0);
    EXPECT_EQ (itemsOf (cell.keyCombo), juce::StringArray ({ "1=Internal", "18=(not available)" }));

    editor.fillKeyCombo (cell, 0, true);
    const auto items = itemsOf (cell.keyCombo);
    EXPECT_EQ (items[items.size() - 1], "18=(not available)");
    EXPECT_EQ (cell.keyCombo.getSelectedId(), 18);
    EXPECT_EQ (cell.keyCombo.getNumItems(), 5);

    fx.keyLabel = [] (int code)
    { return code == 17 ? juce::String ("Old Guitar") : juce::String(); };
    editor.fillKeyCombo (cell, 0, false);
    EXPECT_EQ (itemsOf (cell.keyCombo), juce::StringArray ({ "1=Internal", "18=Old Guitar" }));
}

TEST (GenericEditorKeySource, thePlusButtonCountsTheExtraSourcesAtTheNextRefresh)
{
    FakeEffect fx (920, "Ducking", { keyParam() });
    GenericEffectEditor editor (fx);
    auto& cell = editor.getCell (0);
    fx.extraKeySources[0].store (18);
    fx.extraKeySources[1].store (40);
    // The timer is called by hand, so no message loop is needed. The extras need not show at the
    // first tick, only by the fifteenth.
    for (int tick = 0; tick < 15; ++tick)
        editor.timerCallback();
    EXPECT_EQ (cell.extraButton.getButtonText(), "+2");
    // Tinted towards the accent, and opaque, so its text is judged on the fill really painted.
    const auto fill = cell.extraButton.findColour (juce::TextButton::buttonColourId);
    const auto distance = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
    EXPECT_TRUE (fill.isOpaque());
    EXPECT_LT (distance (fill, juce::Colour (accentBlue)), distance (juce::Colour (buttonBg), juce::Colour (accentBlue)));
}

TEST (ExtraKeySources, rowsCountTheMainSourceAndTheCapacity)
{
    FakeEffect fx (920, "Test", { keyParam() });
    fx.setParamClamped (0, 18.0f);
    fx.keyOptions = []
    {
        auto list = sources();
        list.push_back ({ 50, "Keys", true });
        return list;
    };

    auto rows = KeySearch::buildExtraKeyRows (fx, 0);
    // The header, the clear row and one row for each of the five sources. The main source counts
    // towards the capacity, hence "1 / 3" before any extra is set.
    ASSERT_EQ (rows.size(), 7u);
    EXPECT_TRUE (rows[6].enabled);
    EXPECT_EQ (rows[0].name, "Extra key sources (1 / 3)");
    EXPECT_FALSE (rows[0].enabled);
    EXPECT_EQ (rows[1].id, 1);
    EXPECT_FALSE (rows[1].enabled); // nothing to clear
    EXPECT_EQ (rows[3].name, "Vocal  (main)");
    EXPECT_FALSE (rows[3].enabled);
    EXPECT_FALSE (rows[4].enabled); // Bass may not be chosen

    // Source 40 takes slot 0 and source 0 takes slot 1. Since 0 is a real source, a free slot
    // holds -1 instead.
    rows = KeySearch::toggleExtraKeyRow (fx, 0, 40 + 10);
    rows = KeySearch::toggleExtraKeyRow (fx, 0, 0 + 10);
    EXPECT_EQ (fx.extraKeySources[0].load(), 40);
    EXPECT_EQ (fx.extraKeySources[1].load(), 0);
    EXPECT_EQ (rows[0].name, "Extra key sources (3 / 3)");
    // At capacity the ticked rows stay enabled for unticking, the others are disabled.
    EXPECT_TRUE (rows[2].ticked && rows[2].enabled);
    EXPECT_TRUE (rows[5].ticked && rows[5].enabled);
    EXPECT_FALSE (rows[6].ticked || rows[6].enabled);
    rows = KeySearch::toggleExtraKeyRow (fx, 0, 25 + 10); // no free slot: nothing changes
    EXPECT_EQ (fx.extraKeySources[2].load(), -1);

    rows = KeySearch::toggleExtraKeyRow (fx, 0, 40 + 10); // unticks
    // Slot 0 is freed while slot 1 keeps its source; the slots are not moved up.
    EXPECT_EQ (fx.extraKeySources[0].load(), -1);
    rows = KeySearch::toggleExtraKeyRow (fx, 0, -1); // the header changes nothing
    EXPECT_EQ (fx.extraKeySources[1].load(), 0);
    // Id 1 is the clear row: it frees the remaining slot and is then disabled again, with nothing
    // left to clear.
    rows = KeySearch::toggleExtraKeyRow (fx, 0, 1);
    EXPECT_EQ (fx.extraKeySources[1].load(), -1);
    EXPECT_FALSE (rows[1].enabled);

    std::unique_ptr<InsertEffect> ducking;
    createInsertEffect (ducking, 29);
    ASSERT_NE (ducking, nullptr);
    EXPECT_EQ (KeySearch::buildExtraKeyRows (*ducking, ducking->keyParamIndex())[0].name, "Extra key sources (1 / 8)");
}

TEST (KeySourceBox, showsTheCurrentSourceAndCountsTheExtraOnes)
{
    FakeEffect fx (920, "Test", { keyParam() });
    KeySourceBox box (fx, 0);
    box.setSize (160, 24);
    EXPECT_EQ (itemsOf (box.getCombo()), juce::StringArray ({ "1=Internal (input)" }));
    // The button takes the right 34 px (160 - 34 = 126), and a 3 px gap leaves 123 for the combo.
    EXPECT_EQ (box.getExtraButton().getBounds(), juce::Rectangle<int> (126, 0, 34, 24));
    EXPECT_EQ (box.getCombo().getBounds(), juce::Rectangle<int> (0, 0, 123, 24));

    fx.keyOptions = []
    { return sources(); };
    fx.setParamClamped (0, 25.0f);
    box.refresh (true);
    // A disabled choice that is current stays pickable.
    EXPECT_EQ (itemsOf (box.getCombo()), juce::StringArray ({ "1=Internal (input)", "19=Vocal", "26=Bass", "41=Drums" }));
    box.getCombo().setSelectedId (41, juce::sendNotificationSync);
    EXPECT_EQ (fx.getParam (0), 40.0f);

    // Only slot 3 is filled and the button says "+1", so it counts filled slots wherever they are.
    fx.extraKeySources[3].store (18);
    box.refresh (false);
    EXPECT_EQ (box.getExtraButton().getButtonText(), "+1");
}

TEST (KeySourceBox, leavesTheComboAloneWhileItsListIsOpen)
{
    FakeEffect fx (920, "Test", { keyParam() });
    KeySourceBox box (fx, 0);
    // Setting the property by hand imitates an open search list. While it is set, refresh() must
    // leave the selection alone; the value 18 appears as id 19 only at the refresh after it is
    // cleared.
    box.getCombo().getProperties().set ("keySearchOpen", true);
    fx.setParamClamped (0, 18.0f);
    box.refresh (false);
    EXPECT_EQ (box.getCombo().getSelectedId(), 1);
    box.getCombo().getProperties().set ("keySearchOpen", false);
    box.refresh (false);
    EXPECT_EQ (itemsOf (box.getCombo()), juce::StringArray ({ "1=Internal (input)", "19=(not available)" }));
}
