#pragma once

// A small round button with a cross at the right end of a one-line text field
// that empties the field. The installer gives every qualifying field one at
// its first focus; an owner can also attach one directly. The button lives in
// the field and deletes itself with it. A field opts out with the property
// "noClearButton"; "clearButtonAttached" keeps it to one button. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ClearableText
{
/** Whether the field should get a button now (read-only, multi-line, password, disabled,
    narrower than 90 px when the width counts, opted out or already attached: no). */
bool shouldAttach (juce::TextEditor& editor, bool requireWidth);

class ClearButton : public juce::Button, private juce::TextEditor::Listener, private juce::ComponentListener
{
public:
    /** Attaches itself to the field and owns itself; create it with new after shouldAttach. */
    explicit ClearButton (juce::TextEditor& editor);
    ~ClearButton() override;

    /** The button's bounds in a field of this size. */
    static juce::Rectangle<int> boundsFor (int fieldWidth, int fieldHeight);

    void updateVisibility();
    void reposition();

    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void componentBeingDeleted (juce::Component&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;

    juce::TextEditor& editor;
    bool fieldBeingDeleted = false;
};

/** Gives each qualifying text field its button at its first focus. Its owner registers it
    with the desktop's focus listeners; it removes itself when destroyed. */
class Installer : public juce::FocusChangeListener
{
public:
    Installer() = default;
    ~Installer() override;

    void globalFocusChanged (juce::Component* focused) override;
};
} // namespace ClearableText
