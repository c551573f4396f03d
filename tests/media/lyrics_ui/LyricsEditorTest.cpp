// The lyrics editor on a stored sheet: its line commands, saving, reverting
// and following the file, the regenerate answer and the language choosers
// (always for the song it was opened for), and the rows' time and words
// fields and nudges.

#include "media/ui/LyricsEditor.h"
#include "LyricsRig.h"

using namespace lyricstest;
using Karaoke::LyricsEditor;
using RowComp = Karaoke::LyricsEditor::RowComp;

namespace
{
/** An editor over a stored sheet of the song "a.wav", with the questions answered by the test. */
struct EditorRig : LyricsRig
{
    // The jobs are copied into the base, not moved, because their keys are still needed below to
    // settle the engine before the editor is built.
    explicit EditorRig (Karaoke::Lyrics sheet, std::vector<Karaoke::Job> jobs = {}) : LyricsRig (jobs)
    {
        player.key = "a.wav";
        player.title = "Song A";
        juce::StringArray keys;
        for (const auto& j : jobs)
            keys.add (j.key);
        // The editor receives only the feed and this file, so the sheet the tests inspect is the
        // one it read back from disk, not the object passed in.
        file = store (player.key, std::move (sheet));
        settle (keys);
        editor = std::make_unique<LyricsEditor> (player.feed(), file);
        // With the timer stopped, following the file and moving the highlight happen only where a
        // test calls timerCallback() itself.
        editor->stopTimer();
        // Stands in for the message box: the text is recorded and the callback kept, so a test
        // chooses when to answer and can do so even after the editor is gone. Calling answer (1)
        // goes ahead, answer (0) cancels.
        editor->showBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> done)
        {
            asked.add (options.getMessage());
            answer = std::move (done);
        };
    }

    // Selecting a row also makes an announcement, which matters to tests that look at the last
    // text or count the entries.
    void select (int row) { editor->lineList.selectRow (row); }
    // The index is not checked, so line must be one the sheet holds.
    juce::String textOf (int line) const { return Karaoke::joinWords (editor->sheet.lines[(size_t) line].words); }
    // The list has a component only for rows it has laid out, and gives null for others. Tests
    // that use rows therefore size the editor first.
    RowComp* row (int r) { return dynamic_cast<RowComp*> (editor->lineList.getComponentForRowNumber (r)); }

    FakePlayer player;
    juce::File file;
    // Declared after player so that it is destroyed before it: the editor works through the
    // player's feed for as long as it lives.
    std::unique_ptr<LyricsEditor> editor;
    juce::StringArray asked;
    std::function<void (int)> answer;
};
} // namespace

// Runs the line commands one after another on the same sheet, so each step starts from the rows
// and the selection the previous one left. Inserting a command in the middle shifts the
// expectations after it.
TEST (LyricsEditor, splitMergeDeleteAndInsertEditTheSheet)
{
    Karaoke::Lyrics sheet;
    // lineOf gives each word one second, so this line runs from 10.0 to 15.0 and "three" starts at
    // 12.0.
    sheet.lines.push_back (lineOf (10.0, { "one", "two", "three", "four", "five" }));
    sheet.lines.push_back (lineOf (20.0, { "six" }));
    EditorRig rig (sheet);
    auto& e = *rig.editor;
    e.setSize (780, 520);
    // Counts the calls, not the edits: the callback comes when the editor goes from unchanged to
    // changed. Nothing here saves or reverts, so the count stays 1 to the end.
    int flags = 0;
    e.onChangedFlag = [&]
    { ++flags; };

    e.splitLine();
    EXPECT_EQ (rig.lastText(), "Select a line first");
    EXPECT_FALSE (e.changed);

    rig.select (0);
    e.splitLine();
    // Five words split as 5 / 2 = 2 and 3. The second half starts with its own first word, at
    // 12.0, and the first half now ends there.
    ASSERT_EQ (e.sheet.lines.size(), 3u);
    EXPECT_EQ (rig.textOf (0), "one two");
    EXPECT_EQ (rig.textOf (1), "three four five");
    EXPECT_DOUBLE_EQ (e.sheet.lines[1].start, 12.0);
    EXPECT_DOUBLE_EQ (e.sheet.lines[0].end, 12.0);
    EXPECT_DOUBLE_EQ (e.sheet.lines[1].end, 15.0);
    EXPECT_EQ (e.lineList.getSelectedRow(), 0) << "the selection stays on the first half";
    EXPECT_EQ (rig.lastText(), "Line split");
    EXPECT_TRUE (e.changed);
    EXPECT_EQ (flags, 1);
    ASSERT_NE (rig.row (2), nullptr) << "every row carries a row component";
    // "six" was row 1 before the split, so this also shows that the row components were refreshed
    // for the new order.
    EXPECT_EQ (rig.row (2)->wordsField.getText(), "six");

    // One word: nothing to split, nothing said.
    const auto said = rig.announcements.entries.size();
    rig.select (2);
    e.splitLine();
    EXPECT_EQ (e.sheet.lines.size(), 3u);
    EXPECT_EQ (rig.announcements.entries.size(), said + 1) << "only the selection was announced";

    rig.select (1);
    // Joins the selected line to the one above, which takes over its end, 15.0. The selection then
    // moves up to the joined line.
    e.mergeUp();
    ASSERT_EQ (e.sheet.lines.size(), 2u);
    EXPECT_EQ (rig.textOf (0), "one two three four five");
    EXPECT_DOUBLE_EQ (e.sheet.lines[0].end, 15.0);
    EXPECT_EQ (e.lineList.getSelectedRow(), 0);
    // The moved selection is announced after the command's own message, so "Lines joined" is the
    // second text from the end.
    EXPECT_EQ (rig.texts()[rig.texts().size() - 2], "Lines joined");
    e.mergeUp();
    EXPECT_EQ (e.sheet.lines.size(), 2u) << "the first line has nothing above";

    rig.select (0);
    // The new line starts where the selected one ends and lasts one second, 15.0 to 16.0, with
    // "..." as its words. It becomes the selected line, so deleteLine() below removes it again.
    e.insertBelow();
    ASSERT_EQ (e.sheet.lines.size(), 3u);
    EXPECT_EQ (rig.textOf (1), "...");
    EXPECT_DOUBLE_EQ (e.sheet.lines[1].start, 15.0);
    EXPECT_DOUBLE_EQ (e.sheet.lines[1].end, 16.0);
    EXPECT_EQ (e.lineList.getSelectedRow(), 1);
    EXPECT_EQ (rig.lastText(), "Line added");

    e.deleteLine();
    EXPECT_EQ (e.sheet.lines.size(), 2u);
    EXPECT_EQ (rig.textOf (1), "six");
    EXPECT_EQ (rig.lastText(), "Line deleted");

    e.lineList.deselectAllRows();
    e.insertBelow();
    EXPECT_EQ (rig.textOf (0), "...") << "without a selection at the top, from 0";
    EXPECT_DOUBLE_EQ (e.sheet.lines[0].start, 0.0);
    EXPECT_EQ (flags, 1) << "the flag was already set";
}

// A shift moves all lines by one shared amount, cut down so that the earliest start does not go
// below 0. This keeps the gaps between lines and words.
TEST (LyricsEditor, shiftMovesEveryLineAndNeverBeforeZero)
{
    Karaoke::Lyrics sheet;
    sheet.lines.push_back (lineOf (0.2, { "a", "b" }));
    sheet.lines.push_back (lineOf (5.0, { "c" }));
    EditorRig rig (sheet);
    auto& e = *rig.editor;

    // The first line starts at 0.2, so only 0.2 of the 0.5 is taken: 5.0 becomes 4.8, and the word
    // "b" goes from 1.2 to 1.0.
    e.shiftAll (-0.5);
    EXPECT_NEAR (e.sheet.lines[0].start, 0.0, 1e-9);
    EXPECT_NEAR (e.sheet.lines[0].words[1].start, 1.0, 1e-9);
    EXPECT_NEAR (e.sheet.lines[1].start, 4.8, 1e-9);
    EXPECT_EQ (rig.lastText(), "All lines 0.5 seconds earlier");
    e.shiftAll (-0.5);
    EXPECT_NEAR (e.sheet.lines[1].start, 4.8, 1e-9) << "a line at 0 holds the others";
    e.shiftAll (0.5);
    EXPECT_NEAR (e.sheet.lines[0].start, 0.5, 1e-9);
    // The last line now starts at 4.8 + 0.5 = 5.3 and its single word lasts one second.
    EXPECT_NEAR (e.sheet.lines[1].end, 6.3, 1e-9);
    EXPECT_EQ (rig.lastText(), "All lines 0.5 seconds later");
}

TEST (LyricsEditor, saveWritesWhatTheReaderReadsBackAndTheFileIsFollowedOnlyWithoutEdits)
{
    auto sheet = twelveLines();
    EditorRig rig (sheet);
    auto& e = *rig.editor;
    rig.select (3);
    e.splitLine();
    // Changed straight in the sheet, without a words field, so the comparison below shows that
    // save() writes the sheet itself.
    e.sheet.lines[0].words[0].text = "Over";
    ASSERT_TRUE (e.save());
    EXPECT_FALSE (e.changed);
    EXPECT_EQ (rig.lastText(), "Lyrics saved");

    const auto text = rig.file.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto back = Karaoke::parseLrc (text);
    ASSERT_EQ (back.lines.size(), e.sheet.lines.size());
    EXPECT_TRUE (back.complete);
    for (size_t i = 0; i < back.lines.size(); ++i)
    {
        EXPECT_EQ (Karaoke::joinWords (back.lines[i].words), Karaoke::joinWords (e.sheet.lines[i].words));
        // Rounding a time to hundredths of a second moves it by at most 0.005, which this
        // tolerance allows for.
        EXPECT_NEAR (back.lines[i].start, e.sheet.lines[i].start, 0.006);
        for (size_t w = 0; w < back.lines[i].words.size(); ++w)
            EXPECT_NEAR (back.lines[i].words[w].start, e.sheet.lines[i].words[w].start, 0.006);
    }
    // The save has just given the file a new time. The editor has to take that as known, or each
    // save would be followed by a reload.
    e.timerCallback();
    EXPECT_EQ (e.sheet.lines.size(), 13u) << "its own write is not read back as a change";

    // A new file on disk is read while there are no edits ...
    Karaoke::Lyrics other;
    other.lines.push_back (lineOf (1.0, { "fresh" }));
    rig.store (rig.player.key, other);
    // The file was written moments ago, and a coarse file clock could give both writes the same
    // time. Moving it ahead makes the change certain to be noticed.
    rig.file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() + 5000));
    e.timerCallback();
    ASSERT_EQ (e.sheet.lines.size(), 1u);
    EXPECT_EQ (rig.textOf (0), "fresh");

    // ... and left alone while there are; Revert then reads it.
    e.shiftAll (0.5);
    rig.store (rig.player.key, twelveLines());
    // Has to lie beyond the 5 seconds set before, so that only the unsaved shift can be what keeps
    // the editor from reading the file.
    rig.file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() + 10000));
    e.timerCallback();
    EXPECT_EQ (e.sheet.lines.size(), 1u);
    EXPECT_TRUE (e.changed);
    // Revert goes to the file as it is now, with twelve lines, not back to the one-line sheet the
    // edits began from.
    e.revert();
    EXPECT_EQ (e.sheet.lines.size(), 12u);
    EXPECT_FALSE (e.changed);
    EXPECT_EQ (rig.lastText(), "Reverted");
}

// Whether the edits are given up hangs on two things, the answer and the engine accepting the
// song. The changed flag is cleared only when both say yes.
TEST (LyricsEditor, regenerateIsAnnouncedOnlyWhenTheEngineQueuedIt)
{
    // "a.wav" is in the playlist (its audio is missing, so the engine fails it at once).
    EditorRig rig (twelveLines(), { { "a.wav", "/nonexistent/a.wav", "Song A" } });
    auto& e = *rig.editor;

    // An unsaved edit is made first, so that the changed flag shows whether an answer dropped it.
    e.shiftAll (0.5);
    e.askRegenerate();
    ASSERT_EQ (rig.asked, juce::StringArray ({ "Make the lyrics again from the song? Your changes to them are replaced." }));
    rig.answer (0);
    EXPECT_TRUE (e.changed) << "Cancel";

    e.askRegenerate();
    rig.answer (1);
    EXPECT_FALSE (e.changed);
    EXPECT_EQ (rig.lastText(), "Making the lyrics again");
    rig.settle ({ "a.wav" });

    // Out of the playlist: nothing is queued, and the editor says how to get lyrics made.
    LyricsRig::engine().setLibrary (rig.folder, {});
    // The accepted answer above cleared the flag, so a fresh edit is needed to show that a refused
    // one leaves it set.
    e.shiftAll (0.5);
    e.askRegenerate();
    rig.answer (1);
    EXPECT_TRUE (e.changed);
    EXPECT_EQ (rig.lastText(), "Put this song in the Karaoke playlist to make its lyrics.");

    // An answer after the editor went does nothing.
    e.askRegenerate();
    auto late = rig.answer;
    // The kept callback outlives the editor it came from. It has to notice that the editor is
    // gone, since answer 1 would otherwise act on a destroyed object.
    rig.editor.reset();
    late (1);
}

// The editor stays tied to the song it was opened for. Playback actions wait until that song is
// loaded again, while language and regenerate go on acting on it whatever the player holds.
TEST (LyricsEditor, anotherLoadedSongLeavesRegenerateLanguageAndSeekOnTheFirst)
{
    EditorRig rig (twelveLines(), { { "a.wav", "/nonexistent/a.wav", "Song A" }, { "b.wav", "/nonexistent/b.wav", "Song B" } });
    auto& e = *rig.editor;
    auto& engine = LyricsRig::engine();
    // Item 1 stands for "use the default", and the languages follow from id 2 in the order of
    // lyricsLanguageCodes(). The default chooser has no item 1, as it cannot refer to itself.
    EXPECT_EQ (e.songLanguageBox.getSelectedId(), 1);
    EXPECT_EQ (e.songLanguageBox.getItemText (0), "Default (Auto (detect))");
    EXPECT_EQ (e.defaultLanguageBox.getSelectedId(), 2);
    EXPECT_EQ (e.defaultLanguageBox.indexOfItemId (1), -1);

    rig.player.key = "b.wav";
    rig.player.title = "Song B";
    rig.player.position = 14.5;
    e.timerCallback();
    EXPECT_EQ (e.currentLine, -1) << "the highlight follows only the song being edited";
    rig.select (2);
    e.playFromLine();
    EXPECT_TRUE (rig.player.seeks.empty());

    const int german = Karaoke::lyricsLanguageCodes().indexOf ("de") + 2;
    // The synchronous notification runs the change handler before the call returns, so the engine
    // can be checked on the next line.
    e.songLanguageBox.setSelectedId (german, juce::sendNotificationSync);
    EXPECT_EQ (engine.languageOf ("a.wav"), "de");
    EXPECT_TRUE (engine.languageOf ("b.wav").isEmpty());
    ASSERT_EQ (rig.asked.size(), 1) << "a language change asks to make the lyrics again";
    // Edited after the question was put but before it is answered: the answer clears the flag as
    // it stands at that moment.
    e.shiftAll (0.5);
    rig.answer (1);
    EXPECT_FALSE (e.changed);
    EXPECT_EQ (rig.lastText(), "Making the lyrics again");
    // Its own job had already failed while the rig settled. Queueing it again would have changed
    // this state.
    EXPECT_EQ (engine.stateOf ("b.wav"), Karaoke::LyricsState::failed) << "the other song was not queued";
    rig.settle ({ "a.wav" });
    EXPECT_TRUE (rig.texts().contains ("Lyrics language: " + Karaoke::languageName ("de")));

    // The default language renames item 1 and asks nothing.
    const int french = Karaoke::lyricsLanguageCodes().indexOf ("fr") + 2;
    e.defaultLanguageBox.setSelectedId (french, juce::sendNotificationSync);
    EXPECT_EQ (engine.defaultLanguage(), "fr");
    EXPECT_EQ (e.songLanguageBox.getItemText (0), "Default (" + Karaoke::languageName ("fr") + ")");
    EXPECT_EQ (rig.asked.size(), 1);
    e.songLanguageBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (engine.languageOf ("a.wav").isEmpty()) << "item 1 removes the song's own language";
    // The default belongs to the engine, which outlasts this rig, and the texts expected at the
    // top of this test rely on "auto".
    engine.setDefaultLanguage ("auto");

    // Back on the first song: the highlight and Play from line act again.
    rig.player.key = "a.wav";
    e.timerCallback();
    EXPECT_EQ (e.currentLine, 1);
    e.playFromLine();
    EXPECT_EQ (rig.player.seeks, std::vector<double> { 18.5 }) << "the start of the selected line, shifted once";
}

TEST (LyricsEditorRows, typedTimesAreReadOrRejected)
{
    // Outer spaces are dropped and reading is lenient about extras: "1:2:3" gives 1 * 60 + 2 = 62
    // with the third part ignored, "1.5:30" counts whole minutes only, 60 + 30 = 90, and " 1.2.3 "
    // stops at the second point.
    const std::pair<const char*, double> good[] = { { "75", 75.0 }, { "1:15", 75.0 }, { "01:15.0", 75.0 }, { "1:2:3", 62.0 }, { "1.5:30", 90.0 }, { "2.5", 2.5 }, { " 1.2.3 ", 1.2 }, { ".", 0.0 } };
    for (const auto& [text, seconds] : good)
    {
        // Starts at a value no good text yields, so a parser that returns true without writing the
        // result is caught.
        double value = -1.0;
        EXPECT_TRUE (RowComp::parseTime (text, value)) << text;
        EXPECT_NEAR (value, seconds, 1e-9) << text;
    }
    // A colon needs something on both sides, and signs, letters and inner spaces are refused.
    for (const char* bad : { "", ":30", "1:", "-3", "1a", "abc", "1 2" })
    {
        double value = -1.0;
        EXPECT_FALSE (RowComp::parseTime (bad, value)) << bad;
    }
    // Only one decimal is shown, so the text can hold less than the stored start: 12.35 appears as
    // 0:12.3. Negative times show as zero.
    const std::pair<double, const char*> shown[] = { { 75.25, "1:15.2" }, { 12.35, "0:12.3" }, { 600.0, "10:00.0" }, { -3.0, "0:00.0" } };
    for (const auto& [seconds, text] : shown)
        EXPECT_EQ (RowComp::timeText (seconds), text);
}

TEST (LyricsEditorRows, fieldsAndNudgesEditTheirLine)
{
    Karaoke::Lyrics sheet;
    // Written out by hand because lineOf would give the word a full second, and the half second is
    // needed for the minimum length checked below.
    sheet.lines.push_back ({ 10.0, 10.5, { { "old", 10.0, 10.5 } } });
    sheet.lines.push_back (lineOf (12.35, { "twelve", "point" }));
    sheet.lines.push_back (lineOf (0.05, { "early" }));
    EditorRig rig (sheet);
    auto& e = *rig.editor;
    e.setSize (780, 520);
    auto* row0 = rig.row (0);
    auto* row1 = rig.row (1);
    auto* row2 = rig.row (2);
    ASSERT_TRUE (row0 != nullptr && row1 != nullptr && row2 != nullptr);
    EXPECT_EQ (row1->timeField.getText(), "0:12.3");

    // Applying a time field that was not edited changes nothing (12.35 stays, not 12.3).
    row1->applyTime();
    // The same holds for the words: applying an unedited field must not count as a change.
    row1->applyWords();
    EXPECT_DOUBLE_EQ (e.sheet.lines[1].start, 12.35);
    EXPECT_FALSE (e.changed);

    // A rejected time puts the shown start back and marks nothing.
    row1->timeField.setText ("1:", juce::dontSendNotification);
    // Set without a notification, so that the explicit applyTime() is what handles the text.
    row1->applyTime();
    EXPECT_EQ (row1->timeField.getText(), "0:12.3");
    EXPECT_FALSE (e.changed);

    // A typed start moves the line and its words together.
    row1->timeField.setText ("1:15", juce::dontSendNotification);
    row1->applyTime();
    EXPECT_DOUBLE_EQ (e.sheet.lines[1].start, 75.0);
    EXPECT_NEAR (e.sheet.lines[1].words[1].start, 76.0, 1e-9);
    EXPECT_TRUE (e.changed);

    // Three words over 10.0-10.5 s: at least 0.3 s each, so the line ends at 10.9 s.
    row0->wordsField.setText ("one  two three ", juce::dontSendNotification);
    // Repeated and trailing spaces make no empty words. Three words at 0.3 s need 0.9 s, more than
    // the 0.5 s the line had, so its end moves from 10.5 to 10.9.
    row0->applyWords();
    const auto& l0 = e.sheet.lines[0];
    ASSERT_EQ (l0.words.size(), 3u);
    EXPECT_NEAR (l0.end, 10.9, 1e-9);
    const double starts[] = { 10.0, 10.3, 10.6 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (l0.words[(size_t) i].start, starts[i], 1e-9);
        EXPECT_NEAR (l0.words[(size_t) i].end, starts[i] + 0.3, 1e-9);
    }
    row0->wordsField.setText ("   ", juce::dontSendNotification);
    row0->applyWords();
    EXPECT_EQ (l0.words.size(), 3u) << "an emptied field keeps the words";
    // The field is refilled from the stored words, joined by single spaces.
    EXPECT_EQ (row0->wordsField.getText(), "one two three");

    // Nudges: never before 0; the buttons take 0.01 s with Ctrl.
    row2->step (-0.1);
    // 0.05 - 0.1 would be negative, so the start stops at 0, and a further step leaves it there.
    EXPECT_DOUBLE_EQ (e.sheet.lines[2].start, 0.0);
    EXPECT_EQ (row2->timeField.getText(), "0:00.0");
    row2->step (-0.1);
    EXPECT_DOUBLE_EQ (e.sheet.lines[2].start, 0.0);
    EXPECT_EQ (RowComp::nudgeFor (0.1, juce::ModifierKeys()), 0.1);
    EXPECT_NEAR (RowComp::nudgeFor (-0.1, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)), -0.01, 1e-12);
    EXPECT_EQ (RowComp::nudgeFor (0.1, juce::ModifierKeys (juce::ModifierKeys::altModifier)), 0.1);

    // A row left behind by a deletion does nothing.
    e.sheet.lines.resize (1);
    row2->step (0.1);
    row2->applyTime();
    EXPECT_EQ (e.sheet.lines.size(), 1u);
}

// The title strip takes the top 40 pixels, the panel 210 at the right, and the list what remains:
// 780 - 210 = 570 wide and 520 - 40 = 480 high.
TEST (LyricsEditor, laysOutTheTitleStripListAndPanel)
{
    EditorRig rig (twelveLines());
    auto& e = *rig.editor;
    e.setSize (780, 520);
    EXPECT_EQ (e.titleArea, juce::Rectangle<int> (10, 6, 760, 28));
    // The buttons are placed from the right edge inwards with 6 pixels between them: Save starts
    // at 700, so Revert ends at 694.
    EXPECT_EQ (e.saveButton.getBounds(), juce::Rectangle<int> (700, 6, 70, 28));
    EXPECT_EQ (e.revertButton.getBounds(), juce::Rectangle<int> (624, 6, 70, 28));
    EXPECT_EQ (e.regenerateButton.getBounds(), juce::Rectangle<int> (518, 6, 100, 28));
    EXPECT_EQ (e.playFromLineButton.getBounds(), juce::Rectangle<int> (392, 6, 120, 28));
    EXPECT_EQ (e.panelArea, juce::Rectangle<int> (570, 40, 210, 480));
    EXPECT_EQ (e.lineList.getBounds(), juce::Rectangle<int> (0, 40, 570, 480));
    EXPECT_EQ (e.previewArea, juce::Rectangle<int> (580, 48, 190, 130));
    // Two columns share the panel's 190 pixels with a gap of 4: (190 - 4) / 2 = 93, so the second
    // starts at 580 + 93 + 4 = 677.
    EXPECT_EQ (e.splitButton.getBounds(), juce::Rectangle<int> (580, 186, 93, 28));
    EXPECT_EQ (e.mergeUpButton.getBounds(), juce::Rectangle<int> (677, 186, 93, 28));
    EXPECT_EQ (e.shiftLaterButton.getBounds(), juce::Rectangle<int> (677, 262, 93, 28));
    EXPECT_EQ (e.defaultLanguageBox.getBounds(), juce::Rectangle<int> (580, 374, 190, 28));

    // Tiny: nothing negative.
    e.setSize (30, 20);
    for (auto* child : e.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);

    // The row: the time field at the left, the nudges at the right, the words between.
    auto* row = rig.row (0);
    ASSERT_NE (row, nullptr);
    row->setSize (500, 34);
    EXPECT_EQ (row->timeField.getBounds(), juce::Rectangle<int> (6, 4, 64, 26));
    EXPECT_EQ (row->laterButton.getBounds(), juce::Rectangle<int> (470, 4, 24, 26));
    EXPECT_EQ (row->earlierButton.getBounds(), juce::Rectangle<int> (443, 4, 24, 26));
    // The words get what is left between the time field, which ends at 70, and the nudges from
    // 443: with gaps of 8 and 6 that is 78 to 437.
    EXPECT_EQ (row->wordsField.getBounds(), juce::Rectangle<int> (78, 4, 359, 26));
}

// A failed read leaves an empty sheet, which looks like a song without lines. The editor has to
// remember the difference, or saving would replace lyrics it never saw.
TEST (LyricsEditor, aFileThatCannotBeReadIsNeverSavedOver)
{
    EditorRig rig (twelveLines());
    auto& e = *rig.editor;
    // Larger than any lyric file the reader takes: it reads as nothing, not as an empty sheet.
    juce::MemoryBlock big (9 * 1024 * 1024, true);
    ASSERT_TRUE (rig.file.replaceWithData (big.getData(), big.getSize()));
    e.load();
    EXPECT_TRUE (e.sheet.lines.empty());
    // Gives the sheet a line and an edit, so that the refusal cannot be put down to having nothing
    // to save.
    e.insertBelow();
    EXPECT_FALSE (e.save());
    EXPECT_EQ (rig.file.getSize(), (juce::int64) big.getSize()) << "the file the editor could not read is left as it is";
    // The refusal is told through the same box as the questions, once, and needs no answer.
    ASSERT_EQ (rig.asked.size(), 1);
    EXPECT_EQ (rig.asked[0], "The lyrics file could not be read, so it is left as it is.");
}
