#pragma once

// Karaoke::LyricsEditor: the content of the lyrics editor window. It holds
// the whole lyric sheet of one song in memory and writes it back only on
// Save; its list shows one editable row per line (RowComp: the start time,
// the words, and nudges of 0.1 s), the side panel previews the line playing
// now and the next one and holds the line commands (split, merge, delete,
// insert, shift all) and the two lyrics-language choosers. While it holds no
// edits it follows the file on disk, so lyrics made again appear by
// themselves. The song's key and title are taken when the editor opens:
// regenerating and the song's language always act on that song, and the
// player's position and seeking count only while that song is loaded.
// Messages go to the screen reader (A11y); the only questions are asked
// through the showBox seam. A 20 Hz timer, message thread.

#include "media/ui/KaraokeFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Karaoke
{
class LyricsEditor : public juce::Component, public juce::Timer, public juce::ListBoxModel
{
public:
    static constexpr int defaultWidth = 780, defaultHeight = 520, timerHz = 20, rowHeight = 34;
    static constexpr juce::uint32 playingRowColour = 0xff3a3220;

    /** One line of the list: its start time, its words and two nudge buttons. */
    class RowComp : public juce::Component
    {
    public:
        explicit RowComp (LyricsEditor& editor);
        ~RowComp() override;
        void mouseDown (const juce::MouseEvent&) override;
        void resized() override;

        /** Binds the row to line r and shows it. */
        void setRow (int r);
        /** Moves the line to the time typed, when it differs from the one shown; a bad text is put back. */
        void applyTime();
        /** Replaces the words by those typed, spread evenly over the line (at least 0.3 s each). */
        void applyWords();
        /** Nudges the line by seconds, never before 0. */
        void step (double seconds);

        /** A nudge button's step: a tenth of it with the command key (Ctrl) held. */
        static double nudgeFor (double seconds, juce::ModifierKeys mods);
        /** "m:ss.t", tenths cut; negative times show 0:00.0. */
        static juce::String timeText (double seconds);
        /** The seconds of a typed time ("75", "1:15", "01:15.0"); false for anything else. */
        static bool parseTime (const juce::String& text, double& seconds);

        LyricsEditor& editor;
        int row = -1;
        juce::TextEditor timeField, wordsField;
        juce::TextButton earlierButton { "-" }, laterButton { "+" };

    private:
        Line* line();
        void showTime();
        /** The texts setRow (or a nudge) last put in the fields. */
        juce::String shownTime, shownWords;
    };

    using BoxSeam = std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)>;

    LyricsEditor (Feed feed, juce::File lyricFile);
    ~LyricsEditor() override;

    /** Writes the sheet to the lyric file; false (and an error shown) when it could not be written. */
    bool save();
    /** Reads the lyric file again and drops every edit. */
    void load();
    /** Asks whether the lyrics are to be made again; on yes asks the lyrics engine. */
    void askRegenerate();
    void setChanged (bool on);

    // Commands of the buttons.
    void playFromLine();
    void revert();
    void splitLine();
    void mergeUp();
    void deleteLine();
    void insertBelow();
    void shiftAll (double seconds);
    void songLanguageChosen();
    void defaultLanguageChosen();

    /** The line at the list's first selected row, or -1. */
    int selectedLine() const;
    /** True while the player has the song the editor was opened for. */
    bool followsSong() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void timerCallback() override;

    std::function<void()> onChangedFlag;
    Feed feed;
    juce::File lyricFile;
    /** The song the editor was opened for: its key in the lyrics engine and its title. */
    juce::String songKey, songTitle;
    juce::int64 loadedTime = 0;
    Lyrics sheet;
    bool changed = false;
    /** The file is there but could not be read: saving would replace lyrics never shown. */
    bool unreadable = false;
    double position = 0.0;
    int currentLine = -2;
    juce::Rectangle<int> titleArea, panelArea, previewArea;
    juce::ListBox lineList;
    juce::TextButton playFromLineButton, regenerateButton, revertButton, saveButton, splitButton, mergeUpButton,
        deleteButton, insertBelowButton, shiftEarlierButton, shiftLaterButton;
    juce::Label songLanguageLabel, defaultLanguageLabel;
    juce::ComboBox songLanguageBox, defaultLanguageBox;
    /** Shows the questions and the save error; the shared message box near the mouse by default. */
    BoxSeam showBox;

private:
    void sheetEdited();
};
} // namespace Karaoke
