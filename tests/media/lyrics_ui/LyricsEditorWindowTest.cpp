// The lyrics editor window: its title while there are edits, Ctrl+S and
// Ctrl+W (and the Alt variants doing nothing), the close question's three
// answers, and a save that fails keeping the window and its edits.

#include "media/ui/LyricsEditorWindow.h"
#include "LyricsRig.h"

using namespace lyricstest;
using Karaoke::LyricsEditorWindow;

namespace
{
// Members are destroyed in reverse order, so the window goes before the player whose feed lambdas
// it was given, and the base class's temporary folder goes last. Keep the player declared above
// the window.
struct WindowRig : LyricsRig
{
    explicit WindowRig (Karaoke::Lyrics sheet = twelveLines())
    {
        player.key = "a.wav";
        // The sheet has to be on disk before the window is built, because the window is handed the
        // finished file. It is stored under the same key that the player's feed reports.
        file = store (player.key, std::move (sheet));
        window = std::make_unique<LyricsEditorWindow> (player.feed(), file);
        window->onClose = [this]
        { ++closes; };
        // Stands in for the real message box: nothing appears, and the callback is kept so that a
        // test can answer when it likes. The questions pile up in asked, while buttons holds only
        // the captions of the latest box.
        editor().showBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> done)
        {
            asked.add (options.getMessage());
            buttons.clear();
            for (int i = 0; i < options.getNumButtons(); ++i)
                buttons.add (options.getButtonText (i));
            answer = std::move (done);
        };
        // The tests pump messages, which would let the editor's timer tick between two checks.
        editor().stopTimer();
    }

    // Valid only while the window exists; after window.reset() this would dereference null.
    Karaoke::LyricsEditor& editor() { return *window->editor(); }
    // The key goes in both as key code and as typed character, so 's' and 'W' keep their case. The
    // result tells whether the window took the key, not whether a save or close succeeded.
    bool press (int key, int mods) { return window->keyPressed (juce::KeyPress (key, juce::ModifierKeys (mods), (juce::juce_wchar) key)); }

    FakePlayer player;
    juce::File file;
    std::unique_ptr<LyricsEditorWindow> window;
    // onClose only counts, so the window outlives a close and one test can close it several times.
    int closes = 0;
    juce::StringArray asked, buttons;
    std::function<void (int)> answer;
};

constexpr int ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;
} // namespace

TEST (LyricsEditorWindow, theTitleMarksEditsAndCtrlSSaves)
{
    WindowRig rig;
    auto& w = *rig.window;
    EXPECT_EQ (w.getName(), "Lyrics editor");
    EXPECT_EQ (rig.editor().getWidth(), 780) << "the window takes the editor's size";
    EXPECT_EQ (rig.editor().getHeight(), 520);
    // Focus arrives through the message loop, hence the pumping; true also accepts focus on a
    // child of the list.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.editor().lineList.hasKeyboardFocus (true); }))
        << "the list has the keyboard once the window is up";

    rig.editor().shiftAll (0.5);
    EXPECT_EQ (w.getName(), "Lyrics editor *");
    EXPECT_FALSE (rig.press ('s', alt));
    EXPECT_FALSE (rig.press ('s', ctrl | alt));
    EXPECT_TRUE (rig.editor().changed) << "Alt variants do nothing";
    EXPECT_TRUE (rig.press ('s', ctrl));
    EXPECT_FALSE (rig.editor().changed);
    EXPECT_EQ (w.getName(), "Lyrics editor");
    // The first line started at 10.0 and moved by 0.5. The tolerance leaves room for the rounding
    // of times in the text file.
    EXPECT_NEAR (Karaoke::parseLrc (rig.file.loadFileAsString()).lines[0].start, 10.5, 0.006);

    // Without edits Ctrl+W closes at once; Alt+W does nothing.
    EXPECT_FALSE (rig.press ('w', alt));
    EXPECT_EQ (rig.closes, 0);
    // The capital letter is deliberate: with Caps Lock the shortcut has to work as well. The save
    // above cleared the edits, so no question comes up.
    EXPECT_TRUE (rig.press ('W', ctrl));
    EXPECT_EQ (rig.closes, 1);
    EXPECT_TRUE (rig.asked.isEmpty());
}

TEST (LyricsEditorWindow, closingWithEditsAsksAndEachAnswerDoesItsPart)
{
    WindowRig rig;
    auto& editor = rig.editor();

    // Cancel (or Escape): nothing, the edits stay.
    editor.shiftAll (0.5);
    EXPECT_TRUE (rig.press ('w', ctrl));
    ASSERT_EQ (rig.asked, juce::StringArray ({ "Save the changes to the lyrics?" }));
    EXPECT_EQ (rig.buttons, juce::StringArray ({ "Save", "Don't Save", "Cancel" }));
    // Answers don't follow the caption order from zero: Save is 1, Don't Save is 2, and the last
    // button, Cancel, is 0, which is also what a dismissed box gives.
    rig.answer (0);
    EXPECT_EQ (rig.closes, 0);
    EXPECT_TRUE (editor.changed);

    // Don't Save: closes, the file untouched.
    const auto before = rig.file.loadFileAsString();
    rig.window->closeButtonPressed();
    rig.answer (2);
    EXPECT_EQ (rig.closes, 1);
    EXPECT_EQ (rig.file.loadFileAsString(), before);

    // Save: writes, then closes.
    rig.window->closeButtonPressed();
    rig.answer (1);
    EXPECT_EQ (rig.closes, 2);
    EXPECT_FALSE (editor.changed);
    EXPECT_NE (rig.file.loadFileAsString(), before);

    // An answer that comes after the window went does nothing.
    editor.shiftAll (0.5);
    // The new shift is needed for a fresh question; with no edits the window would close without
    // asking and the old answer would be copied.
    rig.window->closeButtonPressed();
    auto late = rig.answer;
    // From here the editor reference dangles, so the checks below read only the rig's own counter.
    rig.window.reset();
    late (1);
    EXPECT_EQ (rig.closes, 2);
}

TEST (LyricsEditorWindow, aFailedSaveKeepsTheWindowOpenWithItsEdits)
{
    WindowRig rig;
    auto& editor = rig.editor();
    editor.shiftAll (0.5);

    // The "Lyrics" folder cannot take a file: read-only, and (for a user who may write anywhere)
    // a plain file in the folder's place.
    const auto lyrics = rig.file.getParentDirectory();
    const auto moved = rig.folder.getChildFile ("Lyrics moved");
    // Moved rather than deleted, so the stored file can come back later; the new place is inside
    // the rig's folder and is cleaned up with it.
    ASSERT_TRUE (lyrics.moveFileTo (moved));
    ASSERT_TRUE (lyrics.replaceWithText ("not a folder"));

    rig.window->closeButtonPressed();
    // Stops the test if nothing was asked, since calling an empty std::function throws.
    ASSERT_EQ (rig.asked.size(), 1);
    rig.answer (1);
    EXPECT_EQ (rig.closes, 0) << "the window stays";
    EXPECT_TRUE (editor.changed);
    EXPECT_EQ (rig.window->getName(), "Lyrics editor *");
    // The failure arrives as a second box after the question, and the same text also goes to the
    // screen reader.
    EXPECT_EQ (rig.asked[1], "The lyrics could not be saved.");
    EXPECT_EQ (rig.lastText(), "The lyrics could not be saved.");
    EXPECT_NEAR (editor.sheet.lines[0].start, 10.5, 1e-9) << "the edits are kept";

    EXPECT_TRUE (rig.press ('s', ctrl));
    EXPECT_TRUE (editor.changed);
    // The plain file has to go before the folder can take its path back. Then rig.file points at
    // the stored file again and the same shortcut succeeds.
    lyrics.deleteFile();
    ASSERT_TRUE (moved.moveFileTo (lyrics));
    EXPECT_TRUE (rig.press ('s', ctrl));
    EXPECT_FALSE (editor.changed);
}

TEST (LyricsEditorWindow, tabbingThroughTheRowsChangesNothing)
{
    Karaoke::Lyrics sheet;
    // Starts and word lengths in hundredths make any rounding to tenths show up in the checks at
    // the end.
    for (double start : { 12.35, 14.07, 15.99 })
        sheet.lines.push_back (lineOf (start, { "la", "di", "da" }, 0.37));
    WindowRig rig (sheet);
    auto& editor = rig.editor();
    // A list box has components only for rows on show, so a null here would mean the first row
    // isn't laid out.
    auto* first = dynamic_cast<Karaoke::LyricsEditor::RowComp*> (editor.lineList.getComponentForRowNumber (0));
    ASSERT_NE (first, nullptr);
    first->timeField.grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return first->timeField.hasKeyboardFocus (false); }));
    int fieldsVisited = 0;
    // Sixteen steps bound the walk in case the focus goes round in circles. Pumping after each
    // step lets the focus-lost handling of the field just left run before the next move.
    for (int i = 0; i < 16; ++i)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr)
            break;
        fieldsVisited += dynamic_cast<juce::TextEditor*> (focused) != nullptr ? 1 : 0;
        focused->moveKeyboardFocusToSibling (true);
        testkit::pumpPostedCalls();
    }
    // Takes the focus out of the last visited field too, so that its leaving is covered by the
    // checks.
    editor.lineList.grabKeyboardFocus();
    testkit::pumpPostedCalls();
    // Without this, a walk that never reached a text field would pass as changing nothing.
    EXPECT_GE (fieldsVisited, 4);
    EXPECT_FALSE (editor.changed);
    EXPECT_EQ (rig.window->getName(), "Lyrics editor");
    EXPECT_DOUBLE_EQ (editor.sheet.lines[0].start, 12.35) << "not cut to the tenths the field shows";
    // Third line, second word: 15.99 + 0.37 = 16.36.
    EXPECT_NEAR (editor.sheet.lines[2].words[1].start, 16.36, 1e-9);
}
