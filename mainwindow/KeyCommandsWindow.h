#pragma once

// The Key Commands window: every action of the catalogue and every learned key
// with its present key, narrowed by a search field. A row is given a new key by
// pressing it (a key another command has is taken over only when the user
// agrees), a key is removed, or every changed key is put back to its default.
// Every change is saved at once through onChanged; there is no Apply.
//
// Rows keep their own copies of ids and texts, never pointers into the
// catalogue, whose rows are replaced when it is rebuilt (a language change);
// keys are read live through LearnActions::keyTextFor when rows are painted.
// Message thread only.

#include "control/KeyCommandTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace KeyCommandsUi
{
class Content : public juce::Component,
                public juce::ListBoxModel,
                public juce::TextEditor::Listener
{
public:
    static constexpr int rowHeight = 28;
    static constexpr int width = 680, height = 520;

    /** One line of the list: a category heading (empty id) or an entry with its own texts. */
    struct Row
    {
        juce::String id, category, name; // category in English, shown through tr; name as nameShownAsIs says
        juce::String heading; // the translated category of a heading row
        bool nameShownAsIs = false; // a name made in the interface language, or a learned one
        bool isHeading() const { return id.isEmpty(); }
        /** The name as the list shows it. */
        juce::String shownName() const;
    };

    /** The list, which offers every key to a running capture before handling it itself. */
    class Box : public juce::ListBox
    {
    public:
        explicit Box (Content& owner);
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        Content& owner;
    };

    Content();
    ~Content() override;

    std::function<void()> onChanged, onClose;

    juce::TextEditor search;
    std::unique_ptr<Box> list;
    juce::Label status;
    juce::TextButton resetAllButton, closeButton;
    std::vector<Row> rows;
    std::vector<KeyCommands::Learned> learnedEntries;
    int captureRow = -1;

    /** Rows from the catalogue, the learned keys and the filter; ends any capture. */
    void rebuild();
    /** The status line (a conflict in red) and a refresh of the list. */
    void updateStatus();
    /** "no key" or the key with modifier symbols, for spoken texts. */
    static juce::String describeKey (const juce::String& id);
    /** False once the user changed the entry's key; learned keys always count as default, a
        pad's key as default while it has none. */
    static bool hasDefaultKey (const juce::String& id);

    void startCapture (int row);
    /** A key pressed while the list has the focus; true when the capture took it. */
    bool captureKey (const juce::KeyPress& key);
    void removeKey (int row);
    /** Asks, then puts every command back to its default key (pad and learned keys stay). */
    void resetAll();

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    int getNumRows() override;
    juce::String getNameForRow (int row) override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int row) override;
    void deleteKeyPressed (int row) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    const Row* commandRow (int row) const;
    void finishChange();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

class Window : public juce::DocumentWindow
{
public:
    Window();
    void closeButtonPressed() override;

    std::function<void()> onCloseRequest;
    Content* content = nullptr;
};

/** The icon form of a key text ("- none -" for none). */
juce::String keyIconText (const juce::String& keyText);
} // namespace KeyCommandsUi
