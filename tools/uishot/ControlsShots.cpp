// Shots of the shared controls: the key-source search list, the type-in
// boxes, the text field with its clear button, the transport and the undo
// and redo buttons.

#include "tools/uishot/UiShotRegistry.h"
#include "ui/controls/ClearableText.h"
#include "ui/controls/KeySearch.h"
#include "ui/controls/TransportButton.h"
#include "ui/controls/UndoRedoButton.h"
#include "ui/controls/ValueEntry.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

/** The search list as it shows in its call-out: a few channels, one unavailable, the box's choice ticked. */
class KeySearchShot : public juce::Component
{
public:
    KeySearchShot()
    {
        const char* names[] = { "Vocal Lead", "Vocal Harmony", "Guitar L", "Guitar R", "Kick", "Snare", "Bass DI", "Keys" };
        // Ids run from 101 to 108 in the order of the names, so 103 below is "Guitar L" and 105 is
        // "Kick".
        for (int i = 0; i < 8; ++i)
            combo.addItem (names[i], 101 + i);
        combo.setItemEnabled (103, false);
        combo.setSelectedId (105, juce::dontSendNotification);

        std::vector<KeySearch::Row> rows;
        // The enabled state is looked up by id, not index, and 101 + i repeats the numbering used
        // when the items were added. For i = 2 it asks about id 103 and gets false. Change both
        // places together.
        for (int i = 0; i < combo.getNumItems(); ++i)
            rows.push_back ({ combo.getItemId (i), combo.getItemText (i), combo.isItemEnabled (101 + i), false });
        content = std::make_unique<KeySearch::Content> (&combo, rows, &combo);
        addAndMakeVisible (*content);
        // The shot takes its size from the content, which therefore must have sized itself in its
        // constructor.
        setSize (content->getWidth(), content->getHeight());
    }

    void resized() override { content->setBounds (getLocalBounds()); }

private:
    // Declared before content, which keeps being handed pointers to this box, so that the box is
    // destroyed after it.
    juce::ComboBox combo;
    std::unique_ptr<KeySearch::Content> content;
};

/** A type-in box inside a popup frame, as the glass popup shows it. */
class PopupFrame : public juce::Component
{
public:
    // Takes ownership of inner, which must be non-null and already sized. The 12 added each way is
    // the 6 pixel margin on both sides that resized() takes off again, so the inner box keeps its
    // own size.
    explicit PopupFrame (std::unique_ptr<juce::Component> inner) : content (std::move (inner))
    {
        addAndMakeVisible (*content);
        setSize (content->getWidth() + 12, content->getHeight() + 12);
    }

    void paint (juce::Graphics& g) override
    {
        // Full alpha keeps the frame opaque even when the look's popup background is translucent.
        g.setColour (findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 8.0f);
    }

    void resized() override { content->setBounds (getLocalBounds().reduced (6)); }

private:
    std::unique_ptr<juce::Component> content;
};

std::unique_ptr<juce::Component> valueEntryShot()
{
    return std::make_unique<PopupFrame> (std::make_unique<ValueEntry::Box> ("2.5 kHz", tr ("Cutoff"), nullptr));
}

std::unique_ptr<juce::Component> dbEntryShot()
{
    return std::make_unique<PopupFrame> (std::make_unique<DbEntryBox> (-96.0f, -6.0f, nullptr));
}

std::unique_ptr<juce::TextEditor> textField (const juce::String& text, int width)
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setText (text, false);
    editor->setSize (width, 26);
    return editor;
}

/** Clear buttons appear in fields that hold text; narrow, read-only and empty fields show none. */
class ClearTextShot : public uishot::Board
{
public:
    ClearTextShot() : Board (2, 44)
    {
        auto& filled = add ("With text", textField ("Vocal Lead", 200));
        add ("Empty", textField ({}, 200));
        add ("Too narrow", textField ("Kick", 89));
        auto& readOnly = add ("Read-only", textField ("Master", 200));
        readOnly.setReadOnly (true);
        // Index 1 is the second child, the "Empty" field. This relies on the board holding the
        // fields as direct children in the order they were added, and the loop below needs a
        // non-null result.
        empty = dynamic_cast<juce::TextEditor*> (getChildComponent (1));
        for (auto* e : { &filled, empty })
            if (ClearableText::shouldAttach (*e, false))
                new ClearableText::ClearButton (*e);
    }

    // The board's layout runs first and the field sizes are put back afterwards; the other way
    // round the layout would have the last word. The narrow field is recognised by its text, so
    // "Kick" and 89 must match the values given in the constructor.
    void resized() override
    {
        Board::resized();
        for (auto* child : getChildren())
            if (auto* e = dynamic_cast<juce::TextEditor*> (child))
                e->setSize (e->getText() == "Kick" ? 89 : 200, 26);
    }

private:
    juce::TextEditor* empty = nullptr;
};

/** Keeps a small control at its own size at the left of a board cell, so the caption keeps the cell's width. */
template <typename ControlType>
class Holder : public juce::Component
{
public:
    Holder (std::unique_ptr<ControlType> c, int w, int h) : control (std::move (c)), width (w), height (h)
    {
        addAndMakeVisible (*control);
    }

    // Ignores the size of the cell and uses the fixed one. A cell wider than the control leaves
    // empty space at its right.
    void resized() override { control->setBounds (0, 0, width, height); }

    // Lets callers reach the control through the holder, as in *add (...), to set its state after
    // it has been placed.
    ControlType& operator*() { return *control; }

private:
    std::unique_ptr<ControlType> control;
    int width, height;
};

// Only ControlType is named by the caller; the remaining arguments are deduced and forwarded to
// its constructor. held<UndoRedoButton> (28, 28, true) builds UndoRedoButton (true) in a 28 by 28
// holder.
template <typename ControlType, typename... Args>
std::unique_ptr<Holder<ControlType>> held (int w, int h, Args&&... args)
{
    return std::make_unique<Holder<ControlType>> (std::make_unique<ControlType> (std::forward<Args> (args)...), w, h);
}

class TransportShot : public uishot::Board
{
public:
    TransportShot() : Board (5, 44)
    {
        const char* names[] = { "Record", "Play", "Stop", "Rewind", "Forward" };
        // kind is both the index into names and the button's kind, so the names must stay in the
        // order of the TransportButton constants. Record and Play are shown active, Forward
        // disabled, and the other two in their normal state.
        for (int kind = 0; kind < 5; ++kind)
        {
            auto& b = *add (tr (names[kind]), held<RetroUi::TransportButton> (34, 28, kind, names[kind]));
            if (kind == RetroUi::TransportButton::record || kind == RetroUi::TransportButton::play)
                b.setActive (true);
            if (kind == RetroUi::TransportButton::forward)
                b.setEnabled (false);
        }
    }
};

class UndoRedoShot : public uishot::Board
{
public:
    UndoRedoShot() : Board (3, 44)
    {
        add (tr ("Undo"), held<UndoRedoButton> (28, 28, false));
        add (tr ("Redo"), held<UndoRedoButton> (28, 28, true));
        // The same redo button as the one before it, disabled, so both states can be compared side
        // by side.
        auto& off = *add (tr ("Nothing to redo"), held<UndoRedoButton> (28, 28, true));
        off.setEnabled (false);
    }
};

const uishot::Registration keySearch ({ "controls.key-search", { 360, 340 }, Placement::window, []
                                        { return std::make_unique<KeySearchShot>(); } });
const uishot::Registration valueEntry ({ "controls.value-entry", { 200, 120 }, Placement::window, valueEntryShot });
const uishot::Registration dbEntry ({ "controls.db-entry", { 200, 120 }, Placement::window, dbEntryShot });
const uishot::Registration clearText ({ "controls.clear-text", { 480, 140 }, Placement::fill, []
                                        { return std::make_unique<ClearTextShot>(); } });
const uishot::Registration transport ({ "controls.transport", { 420, 80 }, Placement::fill, []
                                        { return std::make_unique<TransportShot>(); } });
const uishot::Registration undoRedo ({ "controls.undo-redo", { 420, 80 }, Placement::fill, []
                                       { return std::make_unique<UndoRedoShot>(); } });
} // namespace
