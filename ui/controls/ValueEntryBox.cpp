/*
 * Lets the user type a number: the constructor fills and wires the text editor, readNumber turns
 * its text into a value, and finish hands that on and closes the popup.
 */
#include "ui/controls/ValueEntryBox.h"

#include "ui/controls/ValueEntry.h"

#include <cmath>

ValueEntryBox::ValueEntryBox (const juce::String& text, std::function<void (double)> commit)
    : editor (juce::String()), onCommit (std::move (commit))
{
    editor.setText (text, false);
    editor.setJustification (juce::Justification::centred);
    editor.setSelectAllWhenFocused (true);
    editor.onReturnKey = [this]
    { finish (true); };
    editor.onEscapeKey = [this]
    { finish (false); };
    addAndMakeVisible (editor);
    setSize (width, height);
}

ValueEntryBox::~ValueEntryBox() = default;

std::optional<double> ValueEntryBox::readNumber (const juce::String& text)
{
    const auto cleaned = text.retainCharacters ("+-0123456789.,").replaceCharacter (',', '.');
    // Without this test a lone "-" would be read as 0 and committed.
    if (! cleaned.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = cleaned.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

void ValueEntryBox::finish (bool commit)
{
    // Closing the popup deletes this box: take what the commit needs first, and commit once only.
    const auto number = commit ? readNumber (editor.getText()) : std::nullopt;
    auto callback = std::move (onCommit);
    // A moved-from std::function may still hold something, so it is emptied explicitly; a second
    // finish then finds no callback.
    onCommit = nullptr;

    if (number.has_value() && callback)
        callback (*number);
    ValueEntry::closeEnclosingPopup (*this);
}

void ValueEntryBox::resized()
{
    editor.setBounds (getLocalBounds().reduced (3));
}

void ValueEntryBox::parentHierarchyChanged()
{
    // Focus can only be taken once the box is on screen, so it is asked for later by message; the
    // weak pointer covers a box deleted before that message runs.
    juce::Component::SafePointer<juce::TextEditor> weak (&editor);
    juce::MessageManager::callAsync ([weak]
                                     {
        if (weak != nullptr && weak->isShowing())
        {
            weak->grabKeyboardFocus();
            weak->selectAll();
        } });
}
