#pragma once

// The plug-in search popup's content: a search field, buttons that choose where
// to search (everything, the built-in effects, the Audio Units, the VST3
// plug-ins), the list of matches with a format badge on each row, and a key
// hint. It knows nothing of effects: the caller hands it PluginSearch::Entry
// rows and a callback, and a pick reports the row's id after the popup (a
// GlassPopup or a CallOutBox) has closed. Message thread only.
//
// Kinds: 1 built-in effect, 2 Audio Unit, 3 VST3, 4 LV2 (searched only in the
// mode "All", which has no button of its own for LV2); any other kind shows and
// matches as VST3.

#include "plugins/PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace PluginSearch
{
/** How a kind is shown and which typed words select it. */
struct KindStyle
{
    const char* badge;
    juce::uint32 colour;
    int badgeWidth;
    /** Space-separated words; a typed word equal to one of them selects the kind. */
    const char* words;
};

/** The style of a kind (VST3's for any unknown kind). */
const KindStyle& styleOf (int kind);

class SearchPanel : public juce::Component,
                    private juce::TextEditor::Listener,
                    private juce::ListBoxModel,
                    private juce::KeyListener
{
public:
    static constexpr int panelWidth = 460, panelHeight = 540;

    /** startMode 0..3 is preselected; hideBuiltIn leaves out the "Default" button (pass
        a startMode other than 1 then). onPick may be empty. */
    SearchPanel (std::vector<Entry> entries, int startMode, bool hideBuiltIn, std::function<void (int)> onPick);
    ~SearchPanel() override;

    /** Filters and orders the rows for the current text and mode, selects row 0. */
    void refilter();
    /** Closes the host and posts onPick with the selected row's id; nothing without a selection. */
    void pickSelected();
    /** Ends the modal state of the GlassPopup above (when it is in front), else dismisses a CallOutBox above. */
    void closeHost();
    /** The row's second line: maker, then the translated category. */
    static juce::String detailText (const Entry& entry);
    /** Makes mode current (a click on its button, or Tab). */
    void setMode (int newMode);

    void parentHierarchyChanged() override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    // Read by the tests.
    const std::vector<Entry> entries;
    juce::Array<int> shown;
    int mode = 0;
    const std::function<void (int)> onPick;
    juce::TextEditor searchBox;
    juce::OwnedArray<juce::TextButton> modeButtons;
    juce::Array<int> buttonModes;
    juce::Label hint;
    juce::ListBox list;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchPanel)
};
} // namespace PluginSearch
