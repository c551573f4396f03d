#pragma once

// Karaoke::LyricsEditorWindow: the window of the lyrics editor for one song's
// lyric file. Its title carries " *" while the editor holds unsaved edits;
// Ctrl+S saves, Ctrl+W closes, and closing with edits asks Save / Don't Save /
// Cancel (through the editor's showBox seam). A save that fails keeps the
// window open with its edits. The window never deletes itself: its close
// paths run onClose, which posts the owner's step. Message thread.

#include "media/ui/LyricsEditor.h"

namespace Karaoke
{
class LyricsEditorWindow : public juce::DocumentWindow
{
public:
    LyricsEditorWindow (Feed feed, juce::File lyricFile);
    ~LyricsEditorWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    LyricsEditor* editor() const { return dynamic_cast<LyricsEditor*> (getContentComponent()); }

    std::function<void()> onClose;
};
} // namespace Karaoke
