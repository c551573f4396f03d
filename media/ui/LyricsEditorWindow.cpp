/*
 * Wraps one LyricsEditor in a native window and turns keys and the close button into its save and
 * close steps. The editor holds the edit state; the window only reads it, for the title mark and
 * to decide whether closing needs a question. Every way out ends in onClose, so the owner alone
 * destroys the window.
 */
#include "media/ui/LyricsEditorWindow.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace Karaoke
{
LyricsEditorWindow::LyricsEditorWindow (Feed feed, juce::File lyricFile)
    : juce::DocumentWindow (tr ("Lyrics editor"), juce::Colour (bodyBg), juce::DocumentWindow::allButtons)
{
    // The window owns this object from setContentOwned on. The callback is stored in the editor it
    // points to, so that pointer cannot outlive its target.
    auto* content = new LyricsEditor (std::move (feed), std::move (lyricFile));
    content->onChangedFlag = [this, content]
    { setName (tr ("Lyrics editor") + (content->changed ? " *" : "")); };
    setUsingNativeTitleBar (true);
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (620, 360, 2400, 1600);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    // Focus is asked for in a later message, once the opening has run its course; the window may
    // be gone by then, hence the SafePointer.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LyricsEditorWindow> (this)]
                                     {
                                         if (safe != nullptr)
                                             if (auto* e = safe->editor())
                                                 e->lineList.grabKeyboardFocus(); });
}

LyricsEditorWindow::~LyricsEditorWindow() = default;

bool LyricsEditorWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // On Windows AltGr arrives as Ctrl+Alt, so that pair is left for typing characters.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const int code = key.getKeyCode();
    // With Ctrl held the text character may be a control code instead of the letter, so the key
    // code is tested too.
    const bool s = c == 's' || code == 'S' || code == 's';
    const bool w = c == 'w' || code == 'W' || code == 'w';
    if (s)
    {
        if (auto* e = editor())
        {
            e->save();
            return true;
        }
        return false;
    }
    if (w)
    {
        closeButtonPressed();
        return true;
    }
    return false;
}

void LyricsEditorWindow::closeButtonPressed()
{
    auto* e = editor();
    if (e == nullptr || ! e->changed || e->showBox == nullptr)
    {
        if (onClose != nullptr)
            onClose();
        return;
    }
    e->showBox (juce::MessageBoxOptions()
                    .withIconType (juce::MessageBoxIconType::WarningIcon)
                    .withTitle (tr ("Lyrics editor"))
                    .withMessage (tr ("Save the changes to the lyrics?"))
                    // Results: Save 1, Don't Save 2, Cancel (and Escape) 0.
                    .withButton (tr ("Save"))
                    .withButton (tr ("Don't Save"))
                    .withButton (tr ("Cancel"))
                    .withAssociatedComponent (this),
                [safe = juce::Component::SafePointer<LyricsEditorWindow> (this)] (int result)
                {
                    // Answer 2 skips the save and goes straight to onClose; answer 1 gets there
                    // only when save() returns true.
                    if (safe == nullptr || result == 0)
                        return;
                    // A save that failed keeps the window and its edits; the editor said why.
                    if (result == 1)
                        if (auto* editor = safe->editor(); editor != nullptr && ! editor->save())
                            return;
                    if (safe->onClose != nullptr)
                        safe->onClose();
                });
}
} // namespace Karaoke
