/*
 * Collects typed text in a one-line editor and hands it to a callback when the entry is committed.
 * The inline editor manages its own end with a shared flag, while the two popup boxes go through
 * finish, which copies what it needs, closes the popup and only then calls back. Box and the
 * inline editor pass on raw text; DbEntryBox parses it first and drops text that gives no level.
 */
#include "ui/controls/ValueEntry.h"

#include "ui/controls/GlassPopup.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr int editorInset = 3;

juce::String typeHint()
{
    return tr ("Type the value. Return to set, Escape to cancel.");
}

void setUpEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false);
    editor.setJustification (juce::Justification::centred);
    editor.setSelectAllWhenFocused (true);
}

/** Focuses the editor and selects its text once the popup has taken the box in. */
void focusWhenShown (juce::TextEditor& editor)
{
    // The call is posted because the box may not be on screen yet when its parent changes. By the
    // time it runs the editor may be deleted or hidden, hence the weak pointer and the isShowing
    // check.
    juce::Component::SafePointer<juce::TextEditor> weak (&editor);
    juce::MessageManager::callAsync ([weak]
                                     {
        if (weak != nullptr && weak->isShowing())
        {
            weak->grabKeyboardFocus();
            weak->selectAll();
        } });
}
} // namespace

// The caller's text is rewritten too, trimmed and with points for commas, even when the result is
// false.
bool ValueEntry::parseNumber (juce::String& text, double& value)
{
    text = text.trim().replace (",", ".");

    const auto kept = text.retainCharacters ("+-0123456789.");
    if (kept.isEmpty() || kept == "-" || kept == "+")
        return false;

    auto result = kept.getDoubleValue();
    // The suffix is looked for after as many characters as were kept: "2.5 kHz" keeps 3, leaving "
    // kHz", which starts with k once trimmed.
    if (text.substring (kept.length()).trim().startsWithIgnoreCase ("k"))
        result *= 1000.0;

    if (! std::isfinite (result))
        return false;

    value = result;
    return true;
}

int ValueEntry::inlineWidthFor (int targetWidth)
{
    return targetWidth <= 50 ? 60 : targetWidth + 10;
}

void ValueEntry::openInline (juce::Component& target, const juce::String& text, const juce::String& title, Commit commit)
{
    auto* parent = target.getParentComponent();
    if (parent == nullptr)
        return;

    // The editor owns itself: it is deleted by a posted call when the entry ends.
    auto* editor = new juce::TextEditor();
    editor->setMultiLine (false, false);
    editor->setJustification (juce::Justification::centred);
    editor->setTitle (title);
    editor->setDescription (typeHint());
    editor->setText (text, false);
    parent->addAndMakeVisible (editor); // in front of the other children

    const auto w = inlineWidthFor (target.getWidth());
    // Centred over the target, also when wider than it: a target 40 wide at x = 100 gets an editor
    // 60 wide at x = 90.
    editor->setBounds (target.getX() + (target.getWidth() - w) / 2, target.getY() + (target.getHeight() - 22) / 2, w, 22);

    // Each of the three handlers holds its own copy of the lambda, so the flag is shared by
    // pointer. Whichever ends the entry first wins; the focus loss that follows Return or Escape
    // then does nothing.
    auto done = std::make_shared<bool> (false);
    auto end = [editor, done, commit] (bool commitIt)
    {
        if (*done)
            return;
        *done = true;
        const auto typed = editor->getText();
        juce::Component::SafePointer<juce::TextEditor> weak (editor);
        // Deletion has to wait because this runs inside one of the editor's own callbacks. If the
        // editor is gone by then, the weak pointer is null and the delete has no effect.
        juce::MessageManager::callAsync ([weak]
                                         { delete weak.getComponent(); });
        if (commitIt && commit)
            commit (typed);
    };
    editor->onReturnKey = [end]
    { end (true); };
    editor->onEscapeKey = [end]
    { end (false); };
    editor->onFocusLost = [end]
    { end (true); };

    editor->grabKeyboardFocus();
    editor->selectAll();
}

void ValueEntry::openPopup (juce::Component& target, const juce::String& text, const juce::String& title, Commit commit)
{
    GlassPopup::launch (std::make_unique<Box> (text, title, std::move (commit)), target.getScreenBounds());
}

void ValueEntry::closeEnclosingPopup (juce::Component& inside)
{
    if (auto* popup = inside.findParentComponentOfClass<GlassPopup>())
    {
        // Only a popup that is still modal is told to exit, so closing it a second time has no
        // effect.
        if (popup->isCurrentlyModal())
            popup->exitModalState (0);
        return;
    }
    if (auto* callOut = inside.findParentComponentOfClass<juce::CallOutBox>())
        callOut->dismiss();
}

ValueEntry::Box::Box (const juce::String& text, const juce::String& title, Commit commit) : onCommit (std::move (commit))
{
    setUpEditor (editor);
    editor.setTitle (title);
    editor.setDescription (typeHint());
    editor.setText (text, false);
    editor.onReturnKey = [this]
    { finish (true); };
    editor.onEscapeKey = [this]
    { finish (false); };
    addAndMakeVisible (editor);
    setSize (width, height);
}

void ValueEntry::Box::resized()
{
    editor.setBounds (getLocalBounds().reduced (editorInset));
}

void ValueEntry::Box::parentHierarchyChanged()
{
    // Taking the focus here rather than in the constructor matters, since an editor without a
    // showing parent cannot hold it.
    focusWhenShown (editor);
}

void ValueEntry::Box::finish (bool commit)
{
    // Closing the popup may delete this box: take what is needed first.
    const auto typed = editor.getText();
    auto callback = onCommit;
    closeEnclosingPopup (*this);
    if (commit && callback)
        callback (typed);
}

DbEntryBox::DbEntryBox (float floorDb, float currentDb, std::function<void (double)> commit)
    : onCommit (std::move (commit)), floor (floorDb)
{
    setUpEditor (editor);
    editor.setText (initialText (floorDb, currentDb), false);
    editor.onReturnKey = [this]
    { finish (true); };
    editor.onEscapeKey = [this]
    { finish (false); };
    addAndMakeVisible (editor);
    setSize (ValueEntry::Box::width, ValueEntry::Box::height);
}

// With a floor of -60, -59.5 shows "-inf" and -59.4 shows "-59.4". parseLevel reads "-inf" as the
// floor, so Return on the untouched text sets exactly -60.
juce::String DbEntryBox::initialText (double floorDb, double currentDb)
{
    if (! std::isfinite (currentDb) || currentDb <= floorDb + 0.5)
        return "-inf";
    return juce::String (currentDb, 1);
}

void DbEntryBox::resized()
{
    editor.setBounds (getLocalBounds().reduced (editorInset));
}

void DbEntryBox::parentHierarchyChanged()
{
    focusWhenShown (editor);
}

void DbEntryBox::finish (bool commit)
{
    const auto typed = editor.getText();
    auto callback = onCommit;
    // The floor is copied along with the callback because parsing happens after the popup has
    // closed, when this box may no longer exist.
    const auto floorDb = floor;
    ValueEntry::closeEnclosingPopup (*this);
    if (commit && callback)
        if (const auto level = DbEntryParsing::parseLevel (typed, floorDb))
            callback (*level);
}

std::optional<double> DbEntryParsing::parseLevel (const juce::String& typed, double floorDb)
{
    auto s = typed.trim().toLowerCase();
    // "-6 dB" becomes "-6", and a bare "db" becomes empty, which is rejected below.
    if (s.endsWith ("db"))
        s = (s.length() < 3 ? juce::String() : s.dropLastCharacters (2)).trim();

    // Starting at the floor lets the silence words need no assignment of their own.
    auto value = floorDb;
    if (s == "-inf" || s == "inf" || s == "off" || s == "-oo")
    {
        // silence: the floor
    }
    else if (s.isNotEmpty() && s.containsOnly ("+-0123456789.,"))
    {
        value = s.replace (",", ".").getDoubleValue();
        if (! std::isfinite (value))
            return std::nullopt;
    }
    else
    {
        return std::nullopt;
    }

    // Numbers out of range are limited, not refused: with a floor of -60, "20" gives 12 and "-200"
    // gives -60. floorDb must not exceed 12.
    return juce::jlimit (floorDb, 12.0, value);
}
