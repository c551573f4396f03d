#pragma once

// The search list that chooses a key (sidechain) source: a text field over the
// channels, narrowed down as the user types, Up and Down to move, Return or a
// click to pick, Escape to close. It opens in a call-out box next to the
// control. With a toggle function in place of a combo box it is a tickable
// multi-choice list that stays open while the user ticks rows.
//
// While a list is open its owner carries the property "keySearchOpen" = true,
// so that code refreshing the owner's items leaves them alone. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/ArrowSafeComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace KeySearch
{
struct Row
{
    int id = 0;
    juce::String name;
    bool enabled = true;
    bool ticked = false;
};

/** A combo box whose opening shows the search list instead of the popup menu. */
class Combo : public ArrowSafeComboBox
{
public:
    Combo();

    /** Runs just before the list opens, to refresh the items. */
    std::function<void()> beforeOpen;
};

/** Shows the search list for the box; nothing when it has no item with a positive id. */
void open (juce::ComboBox& combo);

/** The rows of an effect's extra key sources: a header "Extra key sources (n / capacity + 1)",
    "Clear extra sources" (id 1), then every source the effect offers (id = source + 10), ticked
    when it fills one of the offered slots; the main source is listed but cannot be ticked, and
    unticked sources are disabled while every offered slot is in use. */
std::vector<Row> buildExtraKeyRows (InsertEffect& effect, int keyParam);

/** What a click on an extra-source row does to the effect's slots (Clear, or tick and untick a
    source); returns the rows again. */
std::vector<Row> toggleExtraKeyRow (InsertEffect& effect, int keyParam, int rowId);

/** Opens the tickable list of extra key sources in a call-out box at the anchor; done runs after
    every change. The list holds the anchor weakly and closes without writing once the anchor is
    gone; it must be closed before the effect is deleted. */
void openExtra (juce::Component& anchor, InsertEffect& effect, int keyParam, std::function<void()> done);

class Content : public juce::Component, public juce::ListBoxModel
{
public:
    using ToggleFunction = std::function<std::vector<Row> (int id)>;

    static constexpr int rowHeight = 30;
    static constexpr int width = 320;

    /** The size for a number of rows: 320 wide, 30 px a row for 3 to 12 rows, plus 46. */
    static juce::Point<int> sizeFor (size_t rowCount);

    Content (juce::Component::SafePointer<juce::ComboBox> combo, std::vector<Row> rows,
             juce::Component::SafePointer<juce::Component> owner, ToggleFunction toggle = {});
    ~Content() override;

    void refilter (bool keepSelection);
    void pick (int row);

    const std::vector<Row>& getShownRows() const { return shownRows; }
    juce::TextEditor& getSearchField() { return edit; }
    juce::ListBox& getList() { return list; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override;
    juce::String getNameForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    class Edit : public juce::TextEditor
    {
    public:
        /** Asked first about every key; true ends the handling. */
        std::function<bool (const juce::KeyPress&)> onKey;

        bool keyPressed (const juce::KeyPress& key) override;
    };

private:
    bool arrowKey (const juce::KeyPress& key);
    bool isTicked (const Row& row) const;
    void closeCallOut();

    juce::Component::SafePointer<juce::ComboBox> combo;
    std::vector<Row> allRows, shownRows;
    juce::Component::SafePointer<juce::Component> owner;
    ToggleFunction toggle;

    Edit edit;
    juce::ListBox list;
};
} // namespace KeySearch

/** True while the combo's search list is open (its property "keySearchOpen"). */
bool isKeySearchOpen (const juce::ComboBox& combo);
