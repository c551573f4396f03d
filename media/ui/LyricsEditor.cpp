/*
 * Edits one song's timed lyric sheet in memory and writes it back to its lyric file. load() fills
 * the sheet, the list shows its lines through RowComp rows that change it directly, and the
 * buttons change it through methods that go through sheetEdited(). The changed flag ties this
 * together: edits set it, a load, a save or an accepted regenerate clears it, and while it is set
 * the timer does not reload the file. The song key is taken once at construction, so when the
 * player moves to another song the editor keeps its sheet but stops following and seeking.
 */
#include "media/ui/LyricsEditor.h"

#include "media/lyrics/Engine.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace Karaoke
{
namespace
{
/** Moves a line and all its words by seconds. */
void moveLine (Line& line, double seconds)
{
    // There is no clamp here: callers limit the amount so that the line's start does not fall
    // below 0.
    line.start += seconds;
    line.end += seconds;
    for (auto& w : line.words)
    {
        w.start += seconds;
        w.end += seconds;
    }
}

juce::Colour withAlpha (juce::uint32 argb, juce::uint8 alpha)
{
    // Replaces the top byte, so 0xff112233 with alpha 0x80 becomes 0x80112233.
    return juce::Colour ((argb & 0x00ffffffu) | ((juce::uint32) alpha << 24));
}

/** The chooser item of a language code: its order in the list + 1, 0 when not listed. */
int itemOfCode (const juce::String& code)
{
    // The first listed code is item 2: item 1 is the "Default" entry of the song's box, and 0 is a
    // combo box's "nothing selected".
    const int index = lyricsLanguageCodes().indexOf (code);
    return index < 0 ? 0 : index + 2;
}

// The reverse of itemOfCode: item 2 gives the first code. Items 0 and 1 and ids past the list give
// an empty string.
juce::String codeOfItem (int id)
{
    const auto& codes = lyricsLanguageCodes();
    return id >= 2 && id - 2 < codes.size() ? codes[id - 2] : juce::String();
}

juce::String defaultItemText (const juce::String& code)
{
    return tr ("Default") + " (" + languageName (code) + ")";
}

juce::MessageBoxOptions question (juce::Component* owner, const juce::String& title, const juce::String& text)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle (title)
        .withMessage (text)
        .withAssociatedComponent (owner);
}
} // namespace

//==================================================================================================
LyricsEditor::RowComp::RowComp (LyricsEditor& e) : editor (e)
{
    for (auto* field : { &timeField, &wordsField })
    {
        field->setFont (juce::Font (13.0f));
        field->setMultiLine (false);
        field->setReturnKeyStartsNewLine (false);
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff151412));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff0b0a09));
        // The fields stay dark in every theme, so their text stays light.
        field->setColour (juce::TextEditor::textColourId, juce::Colour (0xffe8e8ec));
        field->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffe8e8ec));
        addAndMakeVisible (*field);
    }
    timeField.setJustification (juce::Justification::centredRight);
    // Return and loss of focus both apply the field. Return followed by leaving it does not apply
    // twice, because applyTime() remembers the text it accepted.
    timeField.onReturnKey = timeField.onFocusLost = [this]
    { applyTime(); };
    wordsField.onReturnKey = wordsField.onFocusLost = [this]
    { applyWords(); };
    addAndMakeVisible (earlierButton);
    addAndMakeVisible (laterButton);
    earlierButton.onClick = [this]
    { step (nudgeFor (-0.1, juce::ModifierKeys::getCurrentModifiers())); };
    laterButton.onClick = [this]
    { step (nudgeFor (0.1, juce::ModifierKeys::getCurrentModifiers())); };
}

double LyricsEditor::RowComp::nudgeFor (double seconds, juce::ModifierKeys mods)
{
    // The command key (Ctrl outside macOS) makes a step ten times finer: -0.1 becomes -0.01. The
    // sign, and so the direction, is kept.
    return mods.isCommandDown() ? seconds / 10.0 : seconds;
}

LyricsEditor::RowComp::~RowComp() = default;

// Cuts to tenths and does not round: 75.48 gives 75 whole seconds and 4 tenths, shown as "1:15.4".
// Negative and non-finite times show as "0:00.0".
juce::String LyricsEditor::RowComp::timeText (double seconds)
{
    const double x = std::isfinite (seconds) ? std::max (seconds, 0.0) : 0.0;
    const double s = std::floor (x);
    // The cap keeps the conversion to a 64-bit integer in range for huge times.
    const auto whole = (juce::int64) std::min (s, 1.0e12);
    const int tenths = juce::jlimit (0, 9, (int) std::floor ((x - s) * 10.0));
    return juce::String::formatted ("%lld:%02d.%d", (long long) (whole / 60), (int) (whole % 60), tenths);
}

// Accepts plain seconds or minutes:seconds: "90" gives 90, "1:15.4" gives 60 + 15.4 = 75.4, and
// "1:75" gives 135, as the seconds part has no upper limit. An empty side of the colon is refused.
// On false the output is left untouched.
bool LyricsEditor::RowComp::parseTime (const juce::String& typed, double& seconds)
{
    const auto t = typed.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.:"))
        return false;
    double value = 0.0;
    const int colon = t.indexOfChar (':');
    if (colon < 0)
    {
        value = t.getDoubleValue();
    }
    else
    {
        const auto m = t.substring (0, colon), r = t.substring (colon + 1);
        if (m.isEmpty() || r.isEmpty())
            return false;
        double minutes = 0.0;
        for (auto c : m)
        {
            if (c < '0' || c > '9')
                break;
            minutes = minutes * 10.0 + (double) (c - '0');
        }
        value = minutes * 60.0 + r.getDoubleValue();
    }
    if (! std::isfinite (value) || value < 0.0)
        return false;
    seconds = value;
    return true;
}

Line* LyricsEditor::RowComp::line()
{
    // Looked up afresh on each call, because the sheet's vector can move its lines on an insert or
    // erase and can shrink below this row. Don't keep the pointer across such a change; null means
    // the row no longer has a line.
    auto& lines = editor.sheet.lines;
    return row >= 0 && row < (int) lines.size() ? &lines[(size_t) row] : nullptr;
}

void LyricsEditor::RowComp::showTime()
{
    if (auto* l = line())
    {
        // The text put in the field is remembered so that applyTime() can tell typing from merely
        // leaving the field.
        shownTime = timeText (l->start);
        timeField.setText (shownTime, juce::dontSendNotification);
    }
}

// Also called on a reused component, so whatever depends on the row number or the line is set
// again here. The texts are set without notification, as filling a field is not an edit.
void LyricsEditor::RowComp::setRow (int r)
{
    row = r;
    auto* l = line();
    if (l == nullptr)
        return;
    showTime();
    shownWords = joinWords (l->words);
    wordsField.setText (shownWords, juce::dontSendNotification);
    const auto base = tr ("Line ") + juce::String (row + 1);
    timeField.setTitle (base + tr (" time"));
    wordsField.setTitle (base + tr (" text"));
    earlierButton.setTitle (base + tr (" earlier"));
    laterButton.setTitle (base + tr (" later"));
    timeField.setTooltip (tr ("When the line starts (m:ss.t). Return sets it."));
    wordsField.setTooltip (tr ("The words of the line. Return keeps your change."));
    earlierButton.setTooltip (tr ("0.1 seconds earlier (Cmd / Ctrl: 0.01)"));
    laterButton.setTooltip (tr ("0.1 seconds later (Cmd / Ctrl: 0.01)"));
}

void LyricsEditor::RowComp::mouseDown (const juce::MouseEvent&)
{
    // The component covers its list row and receives the click itself, so it has to pass the
    // selection on to the list.
    if (row >= 0)
        editor.lineList.selectRow (row);
}

void LyricsEditor::RowComp::resized()
{
    auto area = getLocalBounds();
    // Fixed widths come off both ends and the words take the rest. A row 500 wide leaves 488 after
    // the insets; the buttons and gaps use 57 on the right, the time and its gap 72 on the left,
    // so the words get 359.
    area = juce::Rectangle<int> (area.getX() + 6, area.getY() + 4, std::max (0, area.getWidth() - 12), std::max (0, area.getHeight() - 8));
    const auto cutRight = [&area] (int w)
    { return area.removeFromRight (std::min (w, area.getWidth())); };
    const auto cutLeft = [&area] (int w)
    { return area.removeFromLeft (std::min (w, area.getWidth())); };
    laterButton.setBounds (cutRight (24));
    cutRight (3);
    earlierButton.setBounds (cutRight (24));
    cutRight (6);
    timeField.setBounds (cutLeft (64));
    cutLeft (8);
    wordsField.setBounds (area);
}

void LyricsEditor::RowComp::applyTime()
{
    auto* l = line();
    // Leaving the field without typing keeps the start as it is (the field shows it cut to tenths).
    if (l == nullptr || timeField.getText() == shownTime)
        return;
    double value = 0.0;
    if (! parseTime (timeField.getText(), value))
    {
        // Unreadable input is dropped and the line's own time is shown again.
        showTime();
        return;
    }
    // The words move by the same amount as the start, so the timing inside the line is kept:
    // changing 10 to 12 moves a word at 10.5 to 12.5.
    moveLine (*l, std::max (value - l->start, -l->start));
    // Adding a difference can leave a tiny rounding error, so the start is set to exactly the
    // typed value.
    l->start = value;
    // Keeps the accepted text as the new baseline; a later loss of focus then finds nothing to
    // apply.
    shownTime = timeField.getText();
    // setChanged() returns early when the flag is already set, so the repaints below are needed
    // for a second edit to show.
    editor.setChanged (true);
    editor.lineList.repaint();
    editor.repaint();
}

void LyricsEditor::RowComp::applyWords()
{
    auto* l = line();
    if (l == nullptr)
        return;
    const auto t = wordsField.getText().trim();
    // Unchanged words must stop here, since going on would replace their individual times with
    // even ones.
    if (t == joinWords (l->words))
        return;
    juce::StringArray tokens;
    tokens.addTokens (t, " \t", "");
    tokens.removeEmptyStrings (true);
    tokens.trim();
    const int n = tokens.size();
    if (n < 1)
    {
        // A line keeps at least one word: an emptied field shows the words again.
        shownWords = joinWords (l->words);
        wordsField.setText (shownWords, juce::dontSendNotification);
        return;
    }
    // New words share the line's time evenly, and the line is lengthened if that gives less than
    // 0.3 seconds a word. Three words on a line from 10.0 to 10.5 move its end to 10.9 and start
    // at 10.0, 10.3 and 10.6.
    l->end = std::max (l->end, l->start + 0.3 * n);
    const double d = (l->end - l->start) / n;
    l->words.clear();
    for (int i = 0; i < n; ++i)
        l->words.push_back ({ tokens[i], l->start + i * d, l->start + (i + 1) * d });
    shownWords = joinWords (l->words);
    editor.setChanged (true);
    editor.lineList.repaint();
    editor.repaint();
}

void LyricsEditor::RowComp::step (double seconds)
{
    auto* l = line();
    if (l == nullptr)
        return;
    // Stops at the beginning of the song: a step of -0.1 on a line starting at 0.04 moves it by
    // -0.04, to 0.
    moveLine (*l, std::max (seconds, -l->start));
    editor.setChanged (true);
    showTime();
    editor.lineList.repaint();
    editor.repaint();
}

//==================================================================================================
LyricsEditor::LyricsEditor (Feed f, juce::File file)
    : feed (std::move (f)), lyricFile (std::move (file))
{
    songKey = feed.pathNow();
    songTitle = feed.titleNow();
    showBox = [] (const juce::MessageBoxOptions& options, std::function<void (int)> done)
    { DialogUtil::showMessageBoxNearMouse (options, std::move (done)); };

    setSize (defaultWidth, defaultHeight);
    setTitle (tr ("Lyrics editor"));
    lineList.setModel (this);
    lineList.setRowHeight (rowHeight);
    lineList.setTitle (tr ("Lyric lines"));
    addAndMakeVisible (lineList);

    struct Info
    {
        juce::TextButton* button;
        const char* text;
        const char* tooltip;
        std::function<void()> command;
    };
    // The table holds the untranslated texts; the loop below translates them and wires up the
    // buttons. A further button needs an entry here and a place in resized().
    const Info infos[] = {
        { &playFromLineButton, "Play from line", "Jump the song to the start of the selected line.", [this]
          { playFromLine(); } },
        { &regenerateButton, "Regenerate", "Make the lyrics again from the song. Your changes are replaced.", [this]
          { askRegenerate(); } },
        { &revertButton, "Revert", "Throw the changes away and read the saved lyrics again.", [this]
          { revert(); } },
        { &saveButton, "Save", "Write the lyrics. The Lyrics window shows them at once.", [this]
          { save(); } },
        { &splitButton, "Split", "Cut the selected line into two at its middle.", [this]
          { splitLine(); } },
        { &mergeUpButton, "Merge up", "Join the selected line to the one above it.", [this]
          { mergeUp(); } },
        { &deleteButton, "Delete", "Delete the selected line.", [this]
          { deleteLine(); } },
        { &insertBelowButton, "Insert below", "Add an empty line under the selected one.", [this]
          { insertBelow(); } },
        { &shiftEarlierButton, "Shift -0.5 s", "Move every line 0.5 seconds earlier.", [this]
          { shiftAll (-0.5); } },
        { &shiftLaterButton, "Shift +0.5 s", "Move every line 0.5 seconds later.", [this]
          { shiftAll (0.5); } },
    };
    for (const auto& info : infos)
    {
        info.button->setButtonText (tr (info.text));
        info.button->setTitle (tr (info.text));
        info.button->setTooltip (tr (info.tooltip));
        info.button->onClick = info.command;
        addAndMakeVisible (*info.button);
    }

    songLanguageLabel.setText (tr ("Lyrics language"), juce::dontSendNotification);
    defaultLanguageLabel.setText (tr ("Default for all songs"), juce::dontSendNotification);
    for (auto* label : { &songLanguageLabel, &defaultLanguageLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colour (textDim));
        label->setFont (juce::Font (11.0f, juce::Font::bold));
        addAndMakeVisible (*label);
    }

    auto& engine = Engine::instance();
    const auto& codes = lyricsLanguageCodes();
    // Item 1 stands for "no language of its own" and names the current default; the codes follow
    // from item 2 in both boxes, matching itemOfCode() and codeOfItem().
    songLanguageBox.addItem (defaultItemText (engine.defaultLanguage()), 1);
    for (int k = 0; k < codes.size(); ++k)
    {
        songLanguageBox.addItem (languageName (codes[k]), k + 2);
        defaultLanguageBox.addItem (languageName (codes[k]), k + 2);
    }
    const auto own = songKey.isNotEmpty() ? engine.languageOf (songKey) : juce::String();
    const int ownItem = own.isNotEmpty() ? itemOfCode (own) : 0;
    // A song without its own language, or with one that is not listed, shows the default item. The
    // choice is made silently, as a change notice would lead to the regenerate question.
    songLanguageBox.setSelectedId (ownItem > 0 ? ownItem : 1, juce::dontSendNotification);
    const int defaultItem = itemOfCode (engine.defaultLanguage());
    defaultLanguageBox.setSelectedId (defaultItem >= 3 ? defaultItem : 2, juce::dontSendNotification);
    songLanguageBox.setTitle (tr ("Lyrics language of this song"));
    songLanguageBox.setTooltip (tr ("The language the lyrics of this song are written in. Auto guesses it from the parts with the most singing. After a change the lyrics can be made again."));
    defaultLanguageBox.setTitle (tr ("Default lyrics language"));
    defaultLanguageBox.setTooltip (tr ("The language for songs that have no language of their own (Auto = guessed from the singing)."));
    songLanguageBox.onChange = [this]
    { songLanguageChosen(); };
    defaultLanguageBox.onChange = [this]
    { defaultLanguageChosen(); };
    addAndMakeVisible (songLanguageBox);
    addAndMakeVisible (defaultLanguageBox);

    // The sheet is read before the timer starts, so the first tick compares the file with a real
    // loadedTime.
    load();
    startTimerHz (timerHz);
}

LyricsEditor::~LyricsEditor()
{
    // The list is a member and outlives this body, so it is detached from its model before the
    // editor's parts are destroyed.
    stopTimer();
    lineList.setModel (nullptr);
}

bool LyricsEditor::followsSong() const
{
    // Guards what ties the sheet to the player: without it the preview and the current line would
    // follow the position of a different song, and playFromLine() would seek in it.
    return songKey.isNotEmpty() && feed.pathNow() == songKey;
}

void LyricsEditor::setChanged (bool on)
{
    // The listener is told of real changes alone, so callers may set the same value repeatedly.
    if (on == changed)
        return;
    changed = on;
    repaint();
    if (onChangedFlag != nullptr)
        onChangedFlag();
}

// For edits that change the number of lines or the times of many. updateContent() makes the list
// ask for its rows again, which refills their fields through setRow().
void LyricsEditor::sheetEdited()
{
    setChanged (true);
    lineList.updateContent();
    lineList.repaint();
    repaint();
}

// Replaces the sheet and drops unsaved edits. A missing file gives an empty sheet that may be
// saved, while a file that exists but cannot be read sets unreadable, which makes save() refuse
// and so keeps the empty sheet from overwriting it.
void LyricsEditor::load()
{
    unreadable = false;
    if (lyricFile.existsAsFile())
    {
        auto read = tryReadLyricsFile (lyricFile);
        unreadable = ! read.has_value();
        sheet = read ? std::move (*read) : Lyrics {};
    }
    else
    {
        sheet = {};
    }
    // The timer compares against this time to notice that the file was written again.
    loadedTime = lyricsFileTimeMs (lyricFile);
    setChanged (false);
    lineList.updateContent();
    lineList.repaint();
    repaint();
}

bool LyricsEditor::save()
{
    // Announces and shows the reason and returns false. A refused save leaves the changed flag as
    // it was, so the edits stay in the sheet and can be saved later.
    const auto refuse = [this] (const juce::String& why)
    {
        A11y::announce (why);
        if (showBox != nullptr)
            showBox (juce::MessageBoxOptions()
                         .withIconType (juce::MessageBoxIconType::WarningIcon)
                         .withTitle (tr ("Lyrics editor"))
                         .withMessage (why)
                         .withButton (tr ("OK"))
                         .withAssociatedComponent (this),
                     [] (int) {});
        return false;
    };
    // While the song's lyrics are being made the engine writes the same file again and again:
    // a save now would be replaced by its next write.
    if (songKey.isNotEmpty() && Engine::instance().stateOf (songKey) == LyricsState::making)
        return refuse (tr ("The lyrics are still being made: save them once they are done."));
    if (unreadable)
        return refuse (tr ("The lyrics file could not be read, so it is left as it is."));
    sheet.complete = true;
    if (lyricFile == juce::File() || ! writeLyricsText (lyricFile, writeLrc (sheet)))
        return refuse (tr ("The lyrics could not be saved."));
    // Taking the time of our own write keeps the next tick from treating it as a change from
    // outside and loading the file again.
    loadedTime = lyricsFileTimeMs (lyricFile);
    setChanged (false);
    A11y::announce (tr ("Lyrics saved"));
    return true;
}

void LyricsEditor::askRegenerate()
{
    if (showBox == nullptr)
        return;
    showBox (question (this, tr ("Regenerate lyrics"), tr ("Make the lyrics again from the song? Your changes to them are replaced."))
                 // Results: Regenerate 1, Cancel (and Escape) 0.
                 .withButton (tr ("Regenerate"))
                 .withButton (tr ("Cancel")),
             [safe = juce::Component::SafePointer<LyricsEditor> (this)] (int result)
             {
                 if (result != 1 || safe == nullptr || safe->songKey.isEmpty())
                     return;
                 auto& engine = Engine::instance();
                 if (engine.regenerate (safe->songKey))
                 {
                     // Clearing the flag gives up the edits: the old sheet stays in view until the
                     // timer sees a new file time and loads the result, which it would not do
                     // while the flag is set.
                     safe->setChanged (false);
                     A11y::announce (tr ("Making the lyrics again"));
                 }
                 else if (engine.stateOf (safe->songKey) == LyricsState::making)
                 {
                     // Already being made: progress is a fraction, so 0.42 is announced as 42 %.
                     A11y::announce (tr ("Making the lyrics ") + juce::String (juce::roundToInt (engine.progressOf (safe->songKey) * 100.0f)) + " %");
                 }
                 else
                 {
                     A11y::announce (tr ("Put this song in the Karaoke playlist to make its lyrics."));
                 }
             });
}

int LyricsEditor::selectedLine() const
{
    const int r = lineList.getSelectedRow (0);
    // The selection is checked against the sheet too, so callers can index lines with a result
    // that is not -1.
    return r >= 0 && r < (int) sheet.lines.size() ? r : -1;
}

void LyricsEditor::playFromLine()
{
    const int i = selectedLine();
    if (i >= 0 && feed.seek != nullptr && followsSong())
        feed.seek (sheet.lines[(size_t) i].start);
}

void LyricsEditor::revert()
{
    load();
    A11y::announce (tr ("Reverted"));
}

void LyricsEditor::splitLine()
{
    const int i = selectedLine();
    if (i < 0)
    {
        A11y::announce (tr ("Select a line first"));
        return;
    }
    auto& lines = sheet.lines;
    auto& first = lines[(size_t) i];
    const size_t n = first.words.size();
    // A line of one word has nothing to split off.
    if (n < 2)
        return;
    Line second;
    // The earlier line gets the smaller half: of five words two stay and three move. If the line
    // runs from 10 to 20 and the third word starts at 13, the results are 10 to 13 and 13 to 20.
    second.words.assign (first.words.begin() + (std::ptrdiff_t) (n / 2), first.words.end());
    first.words.resize (n / 2);
    second.start = second.words.front().start;
    // The old end must be copied before the next line overwrites it.
    second.end = first.end;
    first.end = second.start;
    // The insert may reallocate the vector, after which the reference first is no longer valid, so
    // it comes after the last use of it.
    lines.insert (lines.begin() + i + 1, std::move (second));
    sheetEdited();
    A11y::announce (tr ("Line split"));
}

void LyricsEditor::mergeUp()
{
    const int i = selectedLine();
    if (i < 0)
    {
        A11y::announce (tr ("Select a line first"));
        return;
    }
    if (i == 0)
        return;
    auto& lines = sheet.lines;
    auto& above = lines[(size_t) i - 1];
    auto& line = lines[(size_t) i];
    // The words keep their own times, and the joined line runs from the upper line's start to the
    // lower one's end. Both references are finished with before the erase.
    above.words.insert (above.words.end(), line.words.begin(), line.words.end());
    above.end = line.end;
    lines.erase (lines.begin() + i);
    sheetEdited();
    A11y::announce (tr ("Lines joined"));
    // Selected after sheetEdited(), when the list already has the new row count.
    lineList.selectRow (i - 1);
}

void LyricsEditor::deleteLine()
{
    const int i = selectedLine();
    if (i < 0)
    {
        A11y::announce (tr ("Select a line first"));
        return;
    }
    sheet.lines.erase (sheet.lines.begin() + i);
    sheetEdited();
    A11y::announce (tr ("Line deleted"));
}

void LyricsEditor::insertBelow()
{
    const int i = selectedLine();
    // The new line starts where the selected one ends and lasts one second: below a line ending at
    // 12 it runs from 12 to 13. Without a selection it goes to the top, from 0 to 1. The "..."
    // gives it a word to show and replace.
    const double t = i >= 0 ? sheet.lines[(size_t) i].end : 0.0;
    Line line { t, t + 1.0, { { "...", t, t + 1.0 } } };
    const int at = i >= 0 ? i + 1 : 0;
    sheet.lines.insert (sheet.lines.begin() + at, std::move (line));
    sheetEdited();
    lineList.selectRow (at);
    A11y::announce (tr ("Line added"));
}

void LyricsEditor::shiftAll (double seconds)
{
    if (! sheet.lines.empty())
    {
        // The lines need not be in time order, so the earliest start is searched for.
        double earliest = sheet.lines.front().start;
        for (const auto& line : sheet.lines)
            earliest = std::min (earliest, line.start);
        // One amount is used for the whole sheet, so the gaps between lines survive the stop at 0.
        // With the earliest start at 0.2, a shift of -0.5 becomes -0.2 for each line.
        const double amount = std::max (seconds, -earliest);
        for (auto& line : sheet.lines)
            moveLine (line, amount);
    }
    sheetEdited();
    A11y::announce (seconds < 0.0 ? tr ("All lines 0.5 seconds earlier") : tr ("All lines 0.5 seconds later"));
}

void LyricsEditor::songLanguageChosen()
{
    const int id = songLanguageBox.getSelectedId();
    if (songKey.isEmpty() || id == 0)
        return;
    // Item 1 stores an empty code, meaning the song has no language of its own. The language is
    // set before the question, so it stays set even if the user declines to regenerate.
    Engine::instance().setSongLanguage (songKey, id == 1 ? juce::String() : codeOfItem (id));
    A11y::announce (tr ("Lyrics language: ") + songLanguageBox.getText());
    askRegenerate();
}

void LyricsEditor::defaultLanguageChosen()
{
    const int id = defaultLanguageBox.getSelectedId();
    if (id <= 1)
        return;
    const auto code = codeOfItem (id);
    Engine::instance().setDefaultLanguage (code);
    // The song's box names the default in its first item, so that text has to follow the new
    // default. An empty code is named as "auto".
    songLanguageBox.changeItemText (1, defaultItemText (code.isEmpty() ? juce::String ("auto") : code));
    A11y::announce (tr ("Default lyrics language: ") + defaultLanguageBox.getText());
}

//==================================================================================================
void LyricsEditor::resized()
{
    // Each piece is cut from what is left and limited to it, so a very small window gives empty
    // areas and not negative sizes. The order of the cuts is the order on screen.
    const int W = getWidth(), H = getHeight();
    const int strip = std::min (H, 40);
    titleArea = juce::Rectangle<int> (10, 6, std::max (0, W - 20), std::max (0, strip - 12));
    auto buttons = titleArea;
    const auto fromRight = [&buttons] (juce::Button& b, int w)
    {
        b.setBounds (buttons.removeFromRight (std::min (w, buttons.getWidth())).withSizeKeepingCentre (std::min (w, buttons.getWidth()), std::min (28, buttons.getHeight())));
        buttons.removeFromRight (std::min (6, buttons.getWidth()));
    };
    fromRight (saveButton, 70);
    fromRight (revertButton, 70);
    fromRight (regenerateButton, 100);
    fromRight (playFromLineButton, 120);

    const int panelW = std::min (W, 210);
    panelArea = juce::Rectangle<int> (W - panelW, strip, panelW, std::max (0, H - strip));
    lineList.setBounds (0, strip, W - panelW, std::max (0, H - strip));

    auto panel = juce::Rectangle<int> (panelArea.getX() + 10, panelArea.getY() + 8, std::max (0, panelW - 20), std::max (0, panelArea.getHeight() - 16));
    const auto take = [&panel] (int h)
    { return panel.removeFromTop (std::min (h, panel.getHeight())); };
    previewArea = take (130);
    take (8);
    const auto pair = [&] (juce::Button& left, juce::Button& right)
    {
        auto row = take (28);
        // Two equal buttons with a gap of 4: a panel 190 wide gives 93 + 4 + 93.
        const int lw = std::max (0, std::min (row.getWidth(), row.getWidth() / 2 - 2));
        left.setBounds (row.removeFromLeft (lw));
        row.removeFromLeft (std::min (4, row.getWidth()));
        right.setBounds (row);
    };
    pair (splitButton, mergeUpButton);
    take (6);
    pair (deleteButton, insertBelowButton);
    take (14);
    pair (shiftEarlierButton, shiftLaterButton);
    take (16);
    songLanguageLabel.setBounds (take (16));
    songLanguageBox.setBounds (take (28));
    take (8);
    defaultLanguageLabel.setBounds (take (16));
    defaultLanguageBox.setBounds (take (28));
}

void LyricsEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    const auto section = juce::Colour (sectionBg);
    const auto darker = [] (juce::uint8 c)
    { return (juce::uint8) (int) (c * 0.8333333f); };
    g.setColour (juce::Colour (darker (section.getRed()), darker (section.getGreen()), darker (section.getBlue()), section.getAlpha()));
    g.fillRect (panelArea);
    g.setColour (juce::Colour (sectionBorder));
    g.fillRect (panelArea.getX(), panelArea.getY(), 1, panelArea.getHeight());

    auto title = titleArea;
    // The accent of a pale theme (Arctic) is too light on its window for the title.
    g.setColour (readableOn (juce::Colour (accentBlue), juce::Colour (bodyBg)));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (tr ("Lyrics") + (changed ? " *" : ""), title.removeFromLeft (std::min (110, title.getWidth())), juce::Justification::centredLeft, true);
    if (title.getWidth() - 360 > 0)
    {
        g.setColour (juce::Colour (textNormal));
        g.setFont (juce::Font (13.0f));
        g.drawText (songTitle, title.withWidth (title.getWidth() - 360), juce::Justification::centredLeft, true);
    }

    auto preview = previewArea;
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (tr ("Now"), preview.removeFromTop (std::min (16, preview.getHeight())), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (juce::Rectangle<int> (preview.getX(), preview.getY() + 2, preview.getWidth(), std::max (0, preview.getHeight() - 4)).toFloat(), 4.0f);

    // Uses the position stored by the last timer tick, and looks the line up again because the
    // sheet may have been edited since.
    const int idx = followsSong() ? currentLineAt (sheet, position) : -1;
    if (idx < 0)
        return;
    auto inner = juce::Rectangle<int> (preview.getX() + 6, preview.getY() + 8, std::max (0, preview.getWidth() - 12), std::max (0, preview.getHeight() - 16));
    // The current line gets the upper half but at least 36 pixels, if there are that many; the
    // next line gets the rest. Of 98 pixels each gets 49, of 50 they get 36 and 14.
    const int top = std::min (inner.getHeight(), std::max (36, inner.getHeight() / 2));
    g.setColour (juce::Colour (0xffffd75a));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText (joinWords (sheet.lines[(size_t) idx].words), inner.removeFromTop (top), juce::Justification::centred, 2);
    if (idx + 1 < (int) sheet.lines.size())
    {
        g.setColour (juce::Colour (0xff8a8a92));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText (joinWords (sheet.lines[(size_t) idx + 1].words), inner, juce::Justification::centred, 2);
    }
}

int LyricsEditor::getNumRows()
{
    return (int) sheet.lines.size();
}

void LyricsEditor::paintListBoxItem (int row, juce::Graphics& g, int, int, bool selected)
{
    // The first match wins: the line being sung hides the selection colour, and the selection
    // hides the stripe of odd rows.
    if (row == currentLine)
        g.fillAll (juce::Colour (playingRowColour));
    else if (selected)
        g.fillAll (withAlpha (selection, 0x59));
    else if (row % 2 == 1)
        g.fillAll (withAlpha (sectionBg, 0x80));
}

// The list hands over the row's old component, which must be either returned or deleted here; a
// returned one belongs to the list. Reusing it keeps the fields alive, and setRow() refills them
// for the new row.
juce::Component* LyricsEditor::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row < 0 || row >= (int) sheet.lines.size())
    {
        delete existing;
        return nullptr;
    }
    auto* comp = dynamic_cast<RowComp*> (existing);
    if (comp == nullptr)
    {
        delete existing;
        comp = new RowComp (*this);
    }
    comp->setRow (row);
    return comp;
}

void LyricsEditor::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0 && lastRowSelected < (int) sheet.lines.size())
        A11y::announce (tr ("Line ") + juce::String (lastRowSelected + 1) + ": " + joinWords (sheet.lines[(size_t) lastRowSelected].words));
}

void LyricsEditor::timerCallback()
{
    const bool follows = followsSong();
    // Stored for paint(), which does not ask the player itself.
    position = follows ? feed.positionNow() : 0.0;
    const int line = follows ? currentLineAt (sheet, position) : -1;
    // Playback asks for a repaint when the line changes, not on each tick, as the preview shows
    // lines and not the time.
    if (line != currentLine)
    {
        currentLine = line;
        lineList.repaint();
        repaint (previewArea.getIntersection (getLocalBounds()));
    }
    // Picks up a file written by someone else, such as the engine. Unsaved edits block this, so
    // they are not replaced behind the user's back; a save or revert lets it work again.
    if (! changed && lyricFile.existsAsFile() && lyricsFileTimeMs (lyricFile) != loadedTime)
        load();
    const bool hasRow = lineList.getSelectedRow (0) >= 0;
    for (auto* b : { &playFromLineButton, &splitButton, &mergeUpButton, &deleteButton, &insertBelowButton })
        b->setEnabled (hasRow);
    saveButton.setEnabled (changed);
    revertButton.setEnabled (changed);
}
} // namespace Karaoke
