#pragma once

// FindChannelUi::Panel: the content of the Find Channel popup. A name field
// over the list of the offered channels whose names hold the typed text
// (trimmed, any case, in mixer order). Up and Down move through the list from
// the field, Return or a click chooses, Escape closes. The channels are taken
// once, as weak references: one deleted while the popup is open is neither
// painted nor chosen. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ChannelStrip;

namespace FindChannelUi
{
class Panel : public juce::Component, private juce::TextEditor::Listener, public juce::ListBoxModel
{
public:
    static constexpr int width = 320, height = 286, rowHeight = 30;

    /** The name field: its key handler sees each key before the editor does. */
    class Field : public juce::TextEditor
    {
    public:
        std::function<bool (const juce::KeyPress&)> keyHandler;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    Panel (std::vector<ChannelStrip*> candidates, std::function<void (ChannelStrip*)> onChoose);
    ~Panel() override;

    /** Up and Down without modifiers move the list's selection from the field. */
    void installFieldKeys();
    void refilter();
    void moveSelection (int step);
    void chooseSelected();
    void closePopup();

    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    int getNumRows() override { return (int) matches.size(); }
    juce::String getNameForRow (int row) override;
    void paintListBoxItem (int row, juce::Graphics&, int w, int h, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int) override { chooseSelected(); }

    /** The live strip of a match row, or null. */
    ChannelStrip* matchAt (int row) const;

    std::vector<juce::Component::SafePointer<ChannelStrip>> candidates;
    std::vector<juce::Component::SafePointer<ChannelStrip>> matches;
    std::function<void (ChannelStrip*)> onChoose;
    Field nameField;
    juce::ListBox matchList;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
};
} // namespace FindChannelUi
