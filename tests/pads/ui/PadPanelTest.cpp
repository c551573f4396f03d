// The pad panel: its layout, construction from the kit, selection, the fold
// of the waveform view, keys, gains, menus, drags, drops and its timer.

#include "pads/ui/PadPanel.h"
#include "control/LearnHost.h"
#include "pads/ui/PadStopMenu.h"
#include "platform/A11y.h"
#include "tests/pads/ui/PadUiFixture.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <map>
#include <set>

#include <unistd.h>

namespace
{
struct UndoRecorder : WindowHost
{
    std::vector<bool> calls;
    void mixerUndoHook (bool redo) override { calls.push_back (redo); }
};

// Looks a key up in a table the test fills. An empty answer means that no command owns the key.
struct CommandKeys : LearnHost
{
    std::map<int, juce::String> commands;
    juce::String commandForKeyHook (const LearnKeyPress& key) override
    {
        const auto found = commands.find (key.keyCode);
        return found != commands.end() ? found->second : juce::String();
    }
};

struct PadPanelTest : PadUiFixture
{
    // changes counts the kit's change reports, and portListings counts how often the panel asks
    // for the MIDI inputs.
    int changes = 0, portListings = 0;
    juce::Array<juce::MidiDeviceInfo> inputs;
    std::unique_ptr<PadPanel> panel;

    PadPanelTest()
    {
        pads.onChange = [this]
        { ++changes; };
    }

    // Drops the panel first, while the kit and the members its callbacks use still exist.
    ~PadPanelTest() override { panel.reset(); }

    PadPanel& make()
    {
        // A second call builds the new panel before it destroys the old one, so a reference from
        // an earlier make must not be used afterwards.
        panel = std::make_unique<PadPanel> (pads);
        // Replaces the device listing, so the results depend on inputs and not on the machine's
        // own MIDI devices.
        panel->listMidiInputs = [this]
        {
            ++portListings;
            return inputs;
        };
        // Sends recorded takes to a folder under the fixture's home.
        panel->takeFiles = [this]
        { return PadRecording::TakeFiles { home.root().getChildFile ("Recording") }; };
        return *panel;
    }

    std::set<int> selected() const { return panel->selection; }

    // The text character is left at 0, so the panel can tell keys apart only by code and
    // modifiers.
    static juce::KeyPress key (int code, int mods = 0) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }

    // Calls the timer callback directly, so a test can count exact ticks without waiting.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            panel->timerCallback();
    }
};
} // namespace

TEST_F (PadPanelTest, laysOutTheHeaderGridAndEditorAtTheOpeningSize)
{
    // The file's presence alone means that the wave view is shown. It has to exist before make,
    // because the panel looks for it while it is built.
    padWaveShownFile().create();
    auto& p = make();
    ASSERT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 728, 764));
    EXPECT_FALSE (p.waveFolded);

    // The buttons are 179 pixels apart, 173 wide with a gap of 6. The last one is 2 pixels wider
    // so that the row ends at 720, 8 short of the panel's edge.
    const int bankX[] = { 8, 187, 366, 545 }, bankW[] = { 173, 173, 173, 175 };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (p.bankButtons[k].getBounds(), juce::Rectangle<int> (bankX[k], 43, bankW[k], 26)) << k;
    // All four banks share the same sixteen places. Pad 21 is in column 21 % 4 = 1 and row (21 /
    // 4) % 4 = 1, which puts it at (188, 190), just like pad 5.
    for (int i : { 0, 5, 15, 21, 63 })
        EXPECT_EQ (p.cells[(size_t) i]->getBounds(), juce::Rectangle<int> (8 + 180 * (i % 4), 74 + 116 * ((i / 4) % 4), 172, 108)) << i;
    EXPECT_EQ (p.padTitleLabel.getY(), 554);
    EXPECT_EQ (p.waveEdit.getBounds(), juce::Rectangle<int> (8, 580, 712, 146));
    EXPECT_EQ (p.noteLabel.getBounds(), juce::Rectangle<int> (8, 732, 66, 28));
    // 664 + 56 = 720, the same right edge as the grid and the wave view.
    EXPECT_EQ (p.recTimeLabel.getBounds(), juce::Rectangle<int> (664, 732, 56, 28));

    // The header, from the right: More, Pin, Listing, the master readout and knob, Redo, Undo.
    EXPECT_EQ (p.moreButton.getBounds(), juce::Rectangle<int> (688, 8, 30, 28));
    EXPECT_EQ (p.pinButton.getX(), 658);
    EXPECT_EQ (p.listingButton.getX(), 628);
    EXPECT_EQ (p.masterValueLabel.getBounds(), juce::Rectangle<int> (562, 0, 56, 44));
    EXPECT_EQ (p.masterKnob.getBounds(), juce::Rectangle<int> (538, 11, 22, 22));
    EXPECT_EQ (p.redoButton.getX(), 496);
    EXPECT_EQ (p.undoButton.getX(), 466);
    // From the left: Stop, Vel, Norm, "MIDI In", the input box, "Ch", the channel box, then the hint.
    EXPECT_EQ (p.stopAllButton.getBounds(), juce::Rectangle<int> (10, 8, 30, 28));
    EXPECT_EQ (p.velocityButton.getBounds(), juce::Rectangle<int> (44, 9, 44, 26));
    EXPECT_EQ (p.normalizeButton.getX(), 92);
    EXPECT_EQ (p.midiPortBox.getBounds(), juce::Rectangle<int> (202, 9, 112, 26));
    EXPECT_EQ (p.midiChannelBox.getBounds(), juce::Rectangle<int> (344, 9, 52, 26));
    EXPECT_EQ (p.hintLabel.getBounds(), juce::Rectangle<int> (12, 530, 704, 20)); // between the grid and the editor
    EXPECT_TRUE (p.titleLabel.getBounds().isEmpty());
}

// Pins the key field the editor labelled "Key" but never showed: no learned key, no learn from the editor.
TEST_F (PadPanelTest, theKeyFieldSitsBesideItsLabelShowsTheKeyAndLearnsItsNext)
{
    // Runs once for each interface language, since the words' widths decide how the row is laid
    // out.
    for (const int lang : { 0, 1 })
    {
        const int saved = uiLanguage.load();
        uiLanguage.store (lang);
        auto& p = make();
        SCOPED_TRACE (lang);
        // The key is written straight into the kit. selectPad then brings it into the editor.
        pads.pads[0].key = 'Q';
        p.selectPad (0, {});
        ASSERT_TRUE (p.keyButton.isVisible());
        EXPECT_EQ (p.keyButton.getButtonText(), "Q");
        EXPECT_EQ (p.keyButton.getY(), p.keyLabel.getY() + 2);
        EXPECT_GE (p.keyButton.getX(), p.keyLabel.getRight());
        EXPECT_LE (p.keyButton.getX(), p.keyLabel.getRight() + 2) << "beside its label";
        const juce::Component* row[] = { &p.noteLabel, &p.noteEditor, &p.ccLabel, &p.ccEditor, &p.learnButton, &p.keyLabel,
                                         &p.keyButton, &p.resetWindowButton, &p.recordSourceBox, &p.recButton, &p.recTimeLabel };
        // Neighbours may touch but not overlap: each control has to end at or before the left edge
        // of the next.
        for (size_t i = 0; i + 1 < std::size (row); ++i)
            EXPECT_LE (row[i]->getRight(), row[i + 1]->getX()) << i << " runs into the next";
        // The prompt is wider than a single letter. The button needs this width from the start,
        // because its bounds must stay the same when the learn begins.
        const auto learnWidth = ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (tr ("Press key"));
        EXPECT_GE ((float) p.keyButton.getWidth(), learnWidth + 8.0f) << "the learn text fits";

        // A click starts the learn (the field says so); the learned key then shows and the prompt goes.
        const auto bounds = p.keyButton.getBounds();
        p.keyButton.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_TRUE (p.keyButton.getToggleState());
        EXPECT_EQ (p.keyButton.getButtonText(), tr ("Press key"));
        EXPECT_EQ (p.keyButton.getBounds(), bounds) << "the row does not move while learning";
        EXPECT_EQ (p.hintLabel.getText(), tr ("Press a computer key (Backspace = clear, Esc = cancel)"));
        // A lower-case key is stored in upper case, so w and W mean the same pad.
        EXPECT_TRUE (p.keyPressed (key ('w')));
        EXPECT_EQ (pads.pads[0].key, 'W');
        EXPECT_EQ (p.keyButton.getButtonText(), "W");
        EXPECT_EQ (p.hintLabel.getText(), tr ("Drag = move pad"));
        uiLanguage.store (saved);
    }
}

TEST_F (PadPanelTest, theEditorsFirstRowFitsItsKeysWordsInBothLanguagesWithoutOverlap)
{
    // "Ganti Nama" was squeezed: the title and the figures took 400 pixels and the row ran out.
    for (const int lang : { 0, 1 })
    {
        const int saved = uiLanguage.load();
        uiLanguage.store (lang);
        auto& p = make();
        // The texts and widths are settled while the panel is built, so the language can be put
        // back at once.
        uiLanguage.store (saved);
        SCOPED_TRACE (lang);
        const juce::Component* row[] = { &p.foldArrow, &p.padTitleLabel, &p.sampleInfoLabel, &p.chokeLabel, &p.chokeBox, &p.renameButton, &p.playButton, &p.clearButton };
        for (size_t i = 0; i + 1 < std::size (row); ++i)
            EXPECT_LE (row[i]->getRight(), row[i + 1]->getX()) << i << " runs into the next";
        EXPECT_LE (p.clearButton.getRight(), p.getWidth() - 8);
        for (auto* key : { &p.renameButton, &p.playButton, &p.clearButton })
        {
            // Each button must leave at least 12 pixels around its word.
            const float word = ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (key->getButtonText());
            EXPECT_LE (word + 12.0f, (float) key->getWidth()) << key->getButtonText();
        }
        // The 10 pixels are the border of 5 that a JUCE label keeps by default on its left and on
        // its right.
        EXPECT_LE (p.chokeLabel.getFont().getStringWidthFloat (p.chokeLabel.getText()) + 10.0f, (float) p.chokeLabel.getWidth());
        EXPECT_GE (p.sampleInfoLabel.getWidth(), 150) << "room for \"0.10 s   48000 Hz   play 0.10 s\"";
    }
}

TEST_F (PadPanelTest, everyHintReadsWholeOnOneLineAndCoversNoPadOrEditorInBothLanguages)
{
    // In the header only 56 pixels were left: "Drag = mo..." and "Press a co...".
    const int saved = uiLanguage.load();
    for (const int lang : { 0, 1 })
        for (const bool folded : { true, false })
        {
            uiLanguage.store (lang);
            // The hint's place depends on the fold, so the flag file is set for each case before
            // the panel is built.
            if (folded)
                padWaveShownFile().deleteFile();
            else
                padWaveShownFile().create();
            auto& p = make();
            SCOPED_TRACE (juce::String (lang) + (folded ? " folded" : " shown"));
            // Checks the text and then its room: the width and height inside the label's border
            // must hold the whole line, the label must lie within the panel, and no other visible
            // child may overlap it.
            const auto expectWhole = [&p] (const juce::String& expected)
            {
                const auto& hint = p.hintLabel;
                EXPECT_EQ (hint.getText(), expected);
                const auto border = hint.getBorderSize();
                EXPECT_LE (hint.getFont().getStringWidthFloat (hint.getText()), (float) (hint.getWidth() - border.getLeftAndRight())) << expected;
                EXPECT_GE ((float) (hint.getHeight() - border.getTopAndBottom()), hint.getFont().getHeight()) << expected;
                EXPECT_TRUE (p.getLocalBounds().contains (hint.getBounds()));
                for (auto* child : p.getChildren())
                    if (child != &hint && child->isVisible())
                    {
                        EXPECT_FALSE (child->getBounds().intersects (hint.getBounds())) << child->getTitle() << " under " << expected;
                    }
            };
            expectWhole (tr ("Drag = move pad"));
            p.selectAll();
            // The number is put in front of the translated part, so only the words after it come
            // from tr.
            expectWhole ("16" + tr (" selected: knob moves all"));
            p.startMidiLearn (2);
            expectWhole (tr ("Play a MIDI note or move a controller"));
            p.learnButton.setToggleState (false, juce::dontSendNotification);
            p.startKeyLearn (2);
            expectWhole (tr ("Press a computer key (Backspace = clear, Esc = cancel)"));
        }
    uiLanguage.store (1);
    // Shows that language 1 really has its own words. Otherwise the second round above would only
    // repeat the English one.
    EXPECT_EQ (tr ("Drag = move pad"), "Seret = pindahkan pad");
    uiLanguage.store (saved);
}

TEST_F (PadPanelTest, foldingMovesTheBottomRowAndANarrowPanelGivesNoNegativeWidths)
{
    auto& p = make();
    ASSERT_TRUE (p.waveFolded) << "no flag file: folded";
    // Folding takes away the wave view's 146 pixels and a gap of 6: 764 - 152 = 612, and the
    // bottom row moves up from 732 to 580.
    EXPECT_EQ (p.getHeight(), 612);
    EXPECT_EQ (p.noteLabel.getY(), 580);
    EXPECT_FALSE (p.waveEdit.isVisible());

    // Far smaller than the layout needs. Stop, the leftmost control, keeps its full 30 pixels,
    // while the channel box further right is left with no width at all.
    p.setBounds (0, 0, 150, 40);
    for (auto* child : p.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0) << child->getTitle();
        EXPECT_GE (child->getHeight(), 0) << child->getTitle();
    }
    EXPECT_EQ (p.stopAllButton.getWidth(), 30);
    EXPECT_EQ (p.midiChannelBox.getWidth(), 0);
}

TEST_F (PadPanelTest, foldingWritesAndDeletesTheFlagFileAndResizesThePanel)
{
    auto& p = make();
    int resizes = 0;
    p.onPanelResized = [&]
    { ++resizes; };
    p.setWaveFolded (false);
    // The flag file gets a short content here, but an empty file counts just as well when the
    // panel is built.
    EXPECT_EQ (padWaveShownFile().loadFileAsString(), "1");
    EXPECT_EQ (p.getHeight(), 764);
    EXPECT_TRUE (p.waveEdit.isVisible());
    EXPECT_FALSE (p.foldArrow.collapsed);
    p.setWaveFolded (false);
    EXPECT_EQ (resizes, 1) << "the same state twice changes nothing";

    // The arrow goes the same way as setWaveFolded: it deletes the file, shrinks the panel and
    // reports one more resize.
    p.foldArrow.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (p.waveFolded);
    EXPECT_FALSE (padWaveShownFile().exists());
    EXPECT_EQ (p.getHeight(), 612);
    EXPECT_EQ (resizes, 2);

    // "Reset Window" folds, then tells the window.
    p.setWaveFolded (false);
    int resets = 0;
    p.onResetWindow = [&]
    { ++resets; };
    p.resetWindowButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (p.waveFolded);
    EXPECT_EQ (resets, 1);

    // A folder named like the flag file counts as absent.
    panel.reset();
    // The fold just before deleted the flag file, which leaves its name free for a folder.
    padWaveShownFile().createDirectory();
    EXPECT_TRUE (make().waveFolded);
}

TEST_F (PadPanelTest, constructionShowsTheKitAndChangesNothing)
{
    // 12 dB lies above the knob's top of 6 dB. The knob shows 6, but the kit must keep 12, so
    // building the panel may not write the limited value back.
    pads.masterGain = 12.0f;
    pads.midiChannel = 16;
    pads.velocity.store (false);
    auto& p = make();
    EXPECT_FLOAT_EQ (p.masterKnob.getLevel(), 6.0f);
    EXPECT_FLOAT_EQ (pads.masterGain, 12.0f);
    EXPECT_EQ (p.midiChannelBox.getText(), "16");
    EXPECT_FALSE (p.velocityButton.getToggleState());
    EXPECT_TRUE (p.normalizeButton.getToggleState());
    // Filling the controls must not pass for an edit: a change report here would mean that merely
    // opening the panel altered the kit.
    EXPECT_EQ (changes, 0);
    for (int i = 0; i < SamplePads::numPads; ++i)
        EXPECT_EQ (p.cells[(size_t) i]->isVisible(), i < 16) << i;
    EXPECT_TRUE (p.bankButtons[0].getToggleState());
    EXPECT_EQ (p.padTitleLabel.getText(), "Pad A1");
    EXPECT_EQ (p.hintLabel.getText(), "Drag = move pad");

    // Choosing a bank selects its first pad: bank index 2 starts at 2 * 16 = 32.
    p.bankButtons[2].triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_FALSE (p.bankButtons[0].getToggleState());
    EXPECT_EQ (p.currentBank, 2);
    EXPECT_EQ (selected(), std::set<int> { 32 });
    EXPECT_TRUE (p.cells[32]->isVisible());
    EXPECT_FALSE (p.cells[0]->isVisible());
}

TEST_F (PadPanelTest, masterReadoutAndTheNoteFieldsFollowTheirRules)
{
    auto& p = make();
    struct Case
    {
        float db;
        const char* text;
    };
    // The edges are what matter: 0.04 rounds to 0.0 and gets no plus sign, -95.5 already reads as
    // -inf, and -95.4 is still a number.
    for (const auto& c : { Case { 0.0f, "0.0 dB" }, Case { 2.0f, "+2.0 dB" }, Case { -6.0f, "-6.0 dB" }, Case { 0.04f, "0.0 dB" },
                           Case { -95.5f, "-inf" }, Case { -95.4f, "-95.4 dB" }, Case { 6.0f, "+6.0 dB" } })
    {
        pads.masterGain = c.db;
        p.updateMasterReadout();
        EXPECT_EQ (p.masterValueLabel.getText(), c.text) << c.db;
    }

    // A number above the MIDI range is limited to 127, while a blank field stores -1, which stands
    // for no note.
    p.noteEditor.setText ("300");
    p.commitNote();
    EXPECT_EQ (pads.pads[0].note.load(), 127);
    p.noteEditor.setText ("  ");
    p.commitNote();
    EXPECT_EQ (pads.pads[0].note.load(), -1);
    p.ccEditor.setText ("42");
    p.commitCc();
    EXPECT_EQ (pads.pads[0].cc.load(), 42);
    // The fields refuse a fourth character and anything but digits.
    p.noteEditor.setText ({});
    // The letter is dropped first and the digits 12345 are then cut to three, which leaves 123.
    p.noteEditor.insertTextAtCaret ("1a2345");
    EXPECT_EQ (p.noteEditor.getText(), "123");
}

TEST_F (PadPanelTest, selectionFollowsModifiersAndBanks)
{
    auto& p = make();
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier);
    p.selectPad (5, {});
    EXPECT_EQ (selected(), std::set<int> { 5 });
    // Shift selects the range between the anchor and the clicked pad in either direction. The
    // anchor stays at 5, so another Shift click would start from there again, while the editor
    // moves to pad 2.
    p.selectPad (2, shift);
    EXPECT_EQ (selected(), (std::set<int> { 2, 3, 4, 5 }));
    EXPECT_EQ (p.anchorPad, 5);
    EXPECT_EQ (p.selectedPad, 2);
    EXPECT_EQ (p.hintLabel.getText(), "4 selected: knob moves all");
    // Ctrl takes pad 3 out of the selection and still makes it the anchor. The editor stays on pad
    // 2, which is still selected.
    p.selectPad (3, ctrl);
    EXPECT_EQ (selected(), (std::set<int> { 2, 4, 5 }));
    EXPECT_EQ (p.anchorPad, 3);
    EXPECT_EQ (p.selectedPad, 2);

    p.selectPad (7, {});
    // Ctrl on the last selected pad does not remove it, so the selection is not left empty.
    p.selectPad (7, ctrl);
    EXPECT_EQ (selected(), std::set<int> { 7 }) << "the only selected pad stays";

    // A selection does not span banks: Ctrl on a pad of another bank shows that bank and starts
    // over with this pad alone.
    p.selectPad (20, ctrl);
    EXPECT_EQ (p.currentBank, 1);
    EXPECT_EQ (selected(), std::set<int> { 20 });
    EXPECT_TRUE (p.cells[20]->isVisible());
    EXPECT_FALSE (p.cells[7]->isVisible());
    // The Ctrl click set the anchor to 20, so Shift on 18 selects 18 to 20.
    p.selectPad (18, shift);
    EXPECT_EQ (selected(), (std::set<int> { 18, 19, 20 }));

    // A Shift click into another bank leaves no anchor; the next Shift click selects one pad.
    p.selectPad (40, shift);
    EXPECT_EQ (p.anchorPad, -1);
    p.selectPad (44, shift);
    EXPECT_EQ (selected(), std::set<int> { 44 });
    EXPECT_EQ (p.anchorPad, -1);

    // Select all takes the bank shown and keeps the editor's pad.
    EXPECT_TRUE (p.keyPressed (key ('a', juce::ModifierKeys::ctrlModifier)));
    // Bank index 2 holds pads 32 to 47. All sixteen are selected, and pad 44 stays the one in the
    // editor.
    EXPECT_EQ (selected().size(), 16u);
    EXPECT_EQ (*selected().begin(), 32);
    EXPECT_EQ (p.selectedPad, 44);
    EXPECT_EQ (p.hintLabel.getText(), "16 selected: knob moves all");
    EXPECT_TRUE (p.cells[33]->selected);
    EXPECT_TRUE (p.cells[44]->primary);
}

TEST_F (PadPanelTest, aHeldPadKeyTriggersOnceAndPadKeysOfOtherBanksKeepTheSelection)
{
    auto& p = make();
    pads.pads[1].key = 'Q';
    pads.pads[40].key = 'W';
    EXPECT_TRUE (p.keyPressed (key ('q')));
    // Reads the trigger and clears it in one step, so that a further trigger would show up in the
    // next check.
    EXPECT_FLOAT_EQ (pads.pads[1].trigger.exchange (0.0f), 1.0f);
    EXPECT_EQ (p.selectedPad, 1);
    // The repeat is consumed, so the call returns true, but it must not trigger the pad a second
    // time. Only after a release does the key count as a new press.
    EXPECT_TRUE (p.keyPressed (key ('q'))); // auto-repeat
    EXPECT_FLOAT_EQ (pads.pads[1].trigger.load(), 0.0f);
    p.keyStateChanged (false); // released
    // Shift does not stop a pad key from triggering.
    EXPECT_TRUE (p.keyPressed (key ('Q', juce::ModifierKeys::shiftModifier)));
    EXPECT_FLOAT_EQ (pads.pads[1].trigger.exchange (0.0f), 1.0f);
    p.keyStateChanged (false);

    EXPECT_TRUE (p.keyPressed (key ('w')));
    EXPECT_FLOAT_EQ (pads.pads[40].trigger.load(), 1.0f);
    // Pad 40 lies in another bank: it sounds, but neither the bank shown nor the editor's pad
    // changes.
    EXPECT_EQ (p.currentBank, 0);
    EXPECT_EQ (p.selectedPad, 1);
    // A key that no pad owns, and a pad's key held with Alt, return false, which leaves them to
    // other handlers.
    EXPECT_FALSE (p.keyPressed (key ('x')));
    EXPECT_FALSE (p.keyPressed (key ('q', juce::ModifierKeys::altModifier)));
}

TEST_F (PadPanelTest, undoAndRedoKeysGoThroughTheWindowHost)
{
    auto& p = make();
    EXPECT_FALSE (p.keyPressed (key ('z', juce::ModifierKeys::ctrlModifier))) << "no host: left to others";
    UndoRecorder host;
    WindowHost::install (&host);
    EXPECT_TRUE (p.keyPressed (key ('z', juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (p.keyPressed (key ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (p.keyPressed (key ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier)));
    p.undoButton.triggerClick();
    p.redoButton.triggerClick();
    // The button clicks are only posted so far. They must be handled while the host is still
    // installed.
    testkit::pumpPostedCalls();
    WindowHost::uninstall (&host);
    // Ctrl+Z gives false and Ctrl+Shift+Z true, the Alt combination adds nothing, and the two
    // buttons add false and true.
    EXPECT_EQ (host.calls, (std::vector<bool> { false, true, false, true }));
}

TEST_F (PadPanelTest, keyLearnAssignsClearsCancelsAndRefusesCommandKeys)
{
    CommandKeys commands;
    // T belongs to an ordinary command and must be refused. P belongs to a pad command, which does
    // not count as a conflict.
    commands.commands['T'] = "tempo.tap";
    commands.commands['P'] = "pad.7";
    LearnHost::install (&commands);
    auto& p = make();
    // Pad 4 owns Q, so that learning Q on pad 1 later shows the key moving from one pad to the
    // other.
    pads.pads[4].key = 'Q';
    pads.pads[1].key = 'K';

    p.startKeyLearn (1);
    EXPECT_TRUE (p.keyButton.getToggleState());
    EXPECT_EQ (p.keyButton.getButtonText(), "Press key");
    EXPECT_EQ (p.hintLabel.getText(), "Press a computer key (Backspace = clear, Esc = cancel)");
    EXPECT_TRUE (p.keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_EQ (pads.pads[1].key, 'K') << "Escape keeps the old key";
    EXPECT_FALSE (p.keyButton.getToggleState());
    EXPECT_EQ (p.keyButton.getButtonText(), "K");
    const auto promptGone = [&p]
    { return p.hintLabel.getText() == "Drag = move pad"; };
    EXPECT_TRUE (promptGone()) << "Escape";

    // A second click on the field ends the learn too.
    p.startKeyLearn (1);
    // The field is already on while learning, so this click turns it off and cancels.
    p.keyButton.triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (p.keyButton.getToggleState());
    EXPECT_TRUE (promptGone()) << "a second click";

    p.startKeyLearn (1);
    EXPECT_TRUE (p.keyPressed (key ('q')));
    EXPECT_EQ (pads.pads[1].key, 'Q');
    EXPECT_EQ (pads.pads[4].key, 0) << "a key belongs to one pad";

    p.startKeyLearn (1);
    // A refused key is still consumed and still ends the learn. Only the pad's key stays as it
    // was.
    EXPECT_TRUE (p.keyPressed (key ('t')));
    EXPECT_EQ (pads.pads[1].key, 'Q') << "a command's key is refused";
    EXPECT_FALSE (p.keyButton.getToggleState());
    EXPECT_TRUE (promptGone()) << "a refused key";
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Shortcut already used");
    // Closes the warning so that the remaining learns do not run behind a modal box.
    closeBoxes();

    p.startKeyLearn (1);
    EXPECT_TRUE (p.keyPressed (key ('p'))); // another pad's key is no conflict
    EXPECT_EQ (pads.pads[1].key, 'P');

    p.startKeyLearn (1);
    EXPECT_TRUE (p.keyPressed (key (juce::KeyPress::backspaceKey)));
    // Plain Backspace stores 0, which means no key. With a modifier, as below, it is learned as a
    // key itself.
    EXPECT_EQ (pads.pads[1].key, 0);
    EXPECT_TRUE (promptGone()) << "Backspace";
    p.startKeyLearn (1);
    EXPECT_TRUE (p.keyPressed (key (juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (pads.pads[1].key, juce::KeyPress::backspaceKey) << "Shift-Backspace is a key like any other";
    LearnHost::uninstall (&commands);
}

TEST_F (PadPanelTest, aSelectionsKnobMovesEveryPadAndAltResetsThem)
{
    auto& p = make();
    pads.pads[2].gain = 5.0f;
    // The gain was written straight into the kit, so the knobs have to be brought up to date
    // before one of them is moved.
    p.refreshPadGains();
    p.selectPad (0, {});
    p.selectPad (2, juce::ModifierKeys::shiftModifier);
    auto& knob = p.cells[1]->gainKnob;
    // The knob goes from 0 to 3, and each selected pad moves by that difference rather than to
    // that value: pad 0 goes to 3, and pad 2 from 5 to 8, which is cut to 6.
    knob.setLevelFromUser (3.0f);
    EXPECT_FLOAT_EQ (pads.pads[0].gain, 3.0f);
    EXPECT_FLOAT_EQ (pads.pads[1].gain, 3.0f);
    EXPECT_FLOAT_EQ (pads.pads[2].gain, 6.0f) << "capped at +6 dB";
    EXPECT_FLOAT_EQ (p.cells[2]->gainKnob.getLevel(), 6.0f);
    // The linear factor has to follow the decibels: 3 dB is 10^(3/20), about 1.41.
    EXPECT_NEAR (pads.pads[0].gainLinear.load(), std::pow (10.0f, 3.0f / 20.0f), 1e-5);

    // Alt with a press on one selected knob sets the whole selection back to 0 dB, a factor of 1.
    knob.mouseDown (mouseAt (knob, { 11, 11 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    for (int i : { 0, 1, 2 })
    {
        EXPECT_FLOAT_EQ (pads.pads[(size_t) i].gain, 0.0f) << i;
        EXPECT_FLOAT_EQ (pads.pads[(size_t) i].gainLinear.load(), 1.0f) << i;
    }

    // A pad outside the selection moves alone.
    p.cells[8]->gainKnob.setLevelFromUser (-10.0f);
    EXPECT_FLOAT_EQ (pads.pads[0].gain, 0.0f);

    // A gain changed elsewhere (a learned controller on "pads/gain5", the dock, an undo) reaches the knob.
    pads.pads[5].gain = -12.0f;
    // The timer compares the knobs with the kit, so a change made elsewhere appears one tick
    // later.
    ticks (1);
    EXPECT_FLOAT_EQ (p.cells[5]->gainKnob.getLevel(), -12.0f);
    pads.pads[5].gain = -12.04f;
    ticks (1);
    EXPECT_FLOAT_EQ (p.cells[5]->gainKnob.getLevel(), -12.0f) << "within 0.05 dB the knob is left alone";
}

TEST_F (PadPanelTest, aPadDroppedOnAnotherSwapsThemButTheKeysStay)
{
    auto& p = make();
    parent->setSize (800, 800);
    // The drag works in screen positions, so the panel is placed in a parent large enough to hold
    // all of it.
    parent->addAndMakeVisible (p);
    giveSample (0, 480, 0.5f, "Kick");
    giveSample (5, 480, 0.5f, "Snare");
    pads.pads[0].key = 'Q';
    pads.pads[5].key = 'W';
    pads.pads[0].gain = -3.0f;
    p.refreshPadGains();

    auto& from = *p.cells[0];
    const auto target = p.cells[5]->getScreenBounds().getCentre();
    // Marks the cell under the pointer as a drag would. endPadDrag has to clear the mark as well
    // as swap the pads.
    p.markDropTarget (target);
    EXPECT_TRUE (p.cells[5]->dropTarget);
    p.endPadDrag (0, target);
    EXPECT_FALSE (p.cells[5]->dropTarget);
    EXPECT_EQ (pads.pads[0].name, "Snare");
    EXPECT_EQ (pads.pads[5].name, "Kick");
    EXPECT_FLOAT_EQ (pads.pads[5].gain, -3.0f);
    EXPECT_FLOAT_EQ (p.cells[5]->gainKnob.getLevel(), -3.0f);
    // The name and the gain travel with the pad, but the computer keys stay in their places, so Q
    // still plays the first pad, now with the other sample.
    EXPECT_EQ (pads.pads[0].key, 'Q');
    EXPECT_EQ (pads.pads[5].key, 'W');
    EXPECT_EQ (p.selectedPad, 5);

    // On itself, or outside every visible cell, nothing changes.
    p.endPadDrag (0, from.getScreenBounds().getCentre());
    // Two pixels inside the panel's top-left corner lies the header, where there is no cell.
    p.endPadDrag (0, p.getScreenBounds().getTopLeft() + juce::Point<int> (2, 2));
    EXPECT_EQ (pads.pads[0].name, "Snare");
    parent->removeChildComponent (&p);
}

TEST_F (PadPanelTest, droppedFilesFillEmptyPadsUpToTheBanksEnd)
{
    auto& p = make();
    giveSample (15, 480, 0.5f, "Held");
    const auto a = tone ("d/a.wav"), b = tone ("d/b.wav"), c = tone ("d/c.wav"), d = tone ("d/d.wav");
    // Four files are dropped on pad 13 with pad 15 taken. The first two fill 13 and 14, and the
    // other two find no empty pad before the bank ends.
    p.loadDroppedFiles (13, { a, b, c, d });
    EXPECT_EQ (pads.pads[13].name, "a");
    EXPECT_EQ (pads.pads[14].name, "b");
    EXPECT_EQ (pads.pads[15].name, "Held");
    EXPECT_EQ (pads.pads[16].sample.load(), nullptr) << "the next bank is not touched";
    EXPECT_EQ (p.selectedPad, 13);

    // Dropped on the panel: the current bank's empty pads from its first.
    p.filesDropped ({ c.getFullPathName(), d.getFullPathName() }, 0, 0);
    EXPECT_EQ (pads.pads[0].name, "c");
    EXPECT_EQ (pads.pads[1].name, "d");
    EXPECT_TRUE (p.isInterestedInFileDrag ({ c.getFullPathName() }));
    EXPECT_FALSE (p.isInterestedInFileDrag ({ home.root().getChildFile ("none.wav").getFullPathName() }));

    // A link whose target is gone is taken, on the panel and on a pad, and the drop says why it
    // cannot be read.
    const auto deadLink = home.root().getChildFile ("d/moved.wav");
    // The link itself exists although its target does not, which sets it apart from the missing
    // file just above.
    ASSERT_EQ (::symlink (home.root().getChildFile ("elsewhere/moved.wav").getFullPathName().toRawUTF8(), deadLink.getFullPathName().toRawUTF8()), 0);
    const auto refusal = juce::String ("Cannot read \"moved.wav\": The file is a link whose target is gone.");
    // The panel and a single cell are separate drop targets, so both are tried through the same
    // interface.
    for (auto* target : { static_cast<juce::FileDragAndDropTarget*> (&p), static_cast<juce::FileDragAndDropTarget*> (p.cells[3].get()) })
    {
        // Clears the hint so that the second target cannot pass on the message left by the first.
        p.hintLabel.setText ({}, juce::dontSendNotification);
        EXPECT_TRUE (target->isInterestedInFileDrag ({ deadLink.getFullPathName() }));
        target->filesDropped ({ deadLink.getFullPathName() }, 0, 0);
        EXPECT_EQ (p.hintLabel.getText(), refusal);
    }
    EXPECT_EQ (pads.pads[3].sample.load(), nullptr);
}

TEST_F (PadPanelTest, theStopMenuShowsTheMappingAndTogglesItsLearn)
{
    juce::StringArray texts;
    // A built menu does not follow later changes of the kit, so it is built anew for each look. A
    // minus marks a disabled item.
    const auto read = [&]
    {
        texts.clear();
        const auto menu = PadStopMenu::build (pads);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text + (it.getItem().isEnabled ? "" : "-"));
    };
    read();
    EXPECT_EQ (texts[0], "Stop all pads: no MIDI");
    EXPECT_TRUE (texts.contains ("Clear MIDI-"));
    pads.stopNote.store (36);
    pads.stopCc.store (20);
    read();
    // Note 36 is written as C1, which is the naming where middle C, note 60, is C3.
    EXPECT_EQ (texts[0], "Stop all pads: Note C1, CC 20");
    EXPECT_TRUE (texts.contains ("Clear MIDI"));
    pads.stopNote.store (-1);
    read();
    EXPECT_EQ (texts[0], "Stop all pads: CC 20");

    A11y::RecordingSink sink;
    // The sink is a local object, so the previous one is kept and put back before the test ends.
    auto* previous = A11y::setSink (&sink);
    PadStopMenu::handleResult (pads, PadStopMenu::learnId);
    EXPECT_EQ (pads.learnIndex.load(), PadStopMenu::stopLearnIndex);
    read();
    EXPECT_EQ (texts[1], "Cancel MIDI Learn");
    // The same menu item arms the learn and, while it is armed, cancels it: the index goes back to
    // -1.
    PadStopMenu::handleResult (pads, PadStopMenu::learnId);
    EXPECT_EQ (pads.learnIndex.load(), -1);
    A11y::setSink (previous);
    ASSERT_EQ (sink.entries.size(), 1u) << "cancelling is not announced";
    EXPECT_EQ (sink.entries[0].priority, 50);

    PadStopMenu::handleResult (pads, PadStopMenu::clearId);
    EXPECT_EQ (pads.stopCc.load(), -1);
    // Only Clear reports a change. Arming and cancelling a learn leave the kit's mapping as it
    // was.
    EXPECT_EQ (changes, 1);
}

TEST_F (PadPanelTest, theMoreMenuAndItsResults)
{
    juce::StringArray texts;
    const auto menu = PadPanel::buildMoreMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "|" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
    // Pins each item's id along with the order, because onMoreMenuResult acts on the id alone.
    EXPECT_EQ (texts.joinIntoString (","), "1 Load kit,2 Save kit,|,5 Import Folder,|,3 Select all pads,4 Reset Window");

    // Starts with the wave view shown, so that the fold made by Reset Window can be seen.
    padWaveShownFile().create();
    auto& p = make();
    int resets = 0;
    p.onResetWindow = [&]
    { ++resets; };
    p.onMoreMenuResult (PadPanel::selectAllId);
    EXPECT_EQ (selected().size(), 16u);
    p.onMoreMenuResult (PadPanel::resetWindowId);
    EXPECT_TRUE (p.waveFolded);
    EXPECT_EQ (resets, 1);
}

TEST_F (PadPanelTest, midiInputsAreListedByIdentifierAndReadEveryThirtiethTick)
{
    auto& p = make();
    EXPECT_EQ (p.midiPortBox.getNumItems(), 0) << "no input: no items at all";
    // The middle input has no name. It will not be listed, but it keeps its place in the
    // numbering.
    inputs = { juce::MidiDeviceInfo ("A", "x"), juce::MidiDeviceInfo ("", "z"), juce::MidiDeviceInfo ("B", "y") };
    pads.midiPort = "y";
    // Starts the count afresh, so that only listings made by the ticks below are seen.
    portListings = 0;
    ticks (29);
    EXPECT_EQ (portListings, 0);
    ticks (1);
    EXPECT_EQ (portListings, 1);
    ASSERT_EQ (p.midiPortBox.getNumItems(), 3);
    EXPECT_EQ (p.midiPortBox.getItemText (0), "All ports");
    EXPECT_EQ (p.midiPortBox.getItemId (1), 2);
    // Id 1 is All ports and an input's id is its index plus 2: A gets 2, the unnamed input would
    // have 3, and B gets 4.
    EXPECT_EQ (p.midiPortBox.getItemId (2), 4) << "an input without a name moves no other id";
    // The kit stores the input's identifier, y, while the box shows its name, B.
    EXPECT_EQ (p.midiPortBox.getText(), "B");

    p.midiPortBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (pads.midiPort, "x");
    p.midiPortBox.setSelectedId (1, juce::sendNotificationSync);
    // All ports is stored as a star instead of an identifier.
    EXPECT_EQ (pads.midiPort, "*");
}

TEST_F (PadPanelTest, theTimerFollowsPlayingLevelsRetiredSamplesAndMidiLearn)
{
    auto& p = make();
    uint32_t now = 10000;
    // The clock reads a local variable, so the age of a retired sample is under the test's
    // control.
    pads.clockMs = [&now]
    { return now; };
    giveSample (3);
    giveSample (3); // the first is retired
    ASSERT_EQ (pads.retiredSamples.size(), 1u);

    pads.pads[3].playing.store (1);
    pads.pads[3].peak.store (0.8f);
    ticks (1);
    EXPECT_TRUE (p.cells[3]->sounding);
    EXPECT_FLOAT_EQ (p.cells[3]->level, 0.8f);
    pads.pads[3].playing.store (0);
    pads.pads[3].peak.store (0.0f);
    ticks (1);
    EXPECT_FALSE (p.cells[3]->sounding);
    // A falling level loses 15 percent per tick: 0.8 becomes 0.68.
    EXPECT_NEAR (p.cells[3]->level, 0.8f * 0.85f, 1e-6);
    // Small steps are not repainted, yet the level keeps falling until the bar goes out.
    ticks (60);
    // After 61 ticks of falling, the factor alone would still leave about 0.00004, so an exact
    // zero means that very small levels are set to 0.
    EXPECT_EQ (p.cells[3]->level, 0.0f);
    // The many ticks did not free the old sample because the clock stood still: its age goes by
    // clockMs, not by ticks.
    EXPECT_EQ (pads.retiredSamples.size(), 1u);
    now += 2501;
    ticks (1);
    EXPECT_TRUE (pads.retiredSamples.empty());

    // A MIDI learn from the cell ends when the MIDI route has stored the note.
    p.startMidiLearn (6);
    EXPECT_EQ (pads.learnIndex.load(), 6);
    EXPECT_TRUE (p.learnButton.getToggleState());
    p.selectPad (7, {});
    EXPECT_EQ (pads.learnIndex.load(), 7) << "an armed learn follows the selection";
    // Takes the MIDI route's part: it stores the note first and then sets the index to -1. The
    // timer sees the learn over while the button is still on, and it finishes the editor's side.
    pads.pads[7].note.store (60);
    pads.learnIndex.store (-1);
    // Earlier steps may have reported changes as well, so only the increase is checked.
    const int before = changes;
    ticks (1);
    EXPECT_FALSE (p.learnButton.getToggleState());
    EXPECT_EQ (changes, before + 1);
    EXPECT_EQ (p.noteEditor.getText(), "60");
    EXPECT_EQ (p.hintLabel.getText(), "Play a MIDI note or move a controller") << "the prompt stays until the selection changes";
}

TEST_F (PadPanelTest, recordingIntoTheSelectedPadLoadsTheTake)
{
    auto& p = make();
    pads.listRecordSources = []
    { return std::vector<KeyOption> { { 101, "Vocal", false }, { -1, "", false }, { 5001, "Sum 1", false } }; };
    // The source box is filled on the thirtieth tick. The entry with id -1 is left out, so two
    // items remain.
    ticks (30);
    ASSERT_EQ (p.recordSourceBox.getNumItems(), 2);
    // An item's id is the source id plus one: 101 becomes 102.
    EXPECT_EQ (p.recordSourceBox.getItemId (0), 102);

    p.selectPad (9, {});
    p.recButton.triggerClick();
    testkit::pumpPostedCalls();
    // With no source the button springs back, so it does not show a recording that never began.
    EXPECT_FALSE (p.recButton.getToggleState()) << "no source chosen: nothing starts";
    EXPECT_EQ (pads.recState.load(), SamplePads::recIdle);

    p.recordSourceBox.setSelectedId (102, juce::sendNotificationSync);
    EXPECT_EQ (pads.recSourceChoice, 102);
    p.recButton.triggerClick();
    testkit::pumpPostedCalls();
    ASSERT_EQ (pads.recState.load(), SamplePads::recRecording);
    EXPECT_EQ (pads.recPad, 9);

    // The audio thread's part, in blocks of 512 frames of a steady tone.
    for (int block = 0; block < 20; ++block)
    {
        // The frames go in behind those already written, and the count is raised only afterwards,
        // so it covers nothing but filled frames.
        const int written = pads.recWritten.load();
        std::fill_n (pads.recLeft.begin() + written, 512, 0.4f);
        std::fill_n (pads.recRight.begin() + written, 512, 0.4f);
        pads.recWritten.store (written + 512);
    }
    ticks (1);
    // 20 blocks of 512 are 10240 frames, about 0.21 s at 48000 Hz, and the readout shows one
    // decimal.
    EXPECT_EQ (p.recTimeLabel.getText(), "0.2 s");
    p.recButton.triggerClick(); // off: stop asked for
    testkit::pumpPostedCalls();
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopRequested);
    // The click only asked for the stop. This stands for the audio thread's answer, and the next
    // tick writes the take and loads it.
    pads.recState.store (SamplePads::recStopped);
    ticks (1);
    ASSERT_NE (pads.pads[9].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[9].sample.load()->length, 20 * 512);
    EXPECT_TRUE (pads.pads[9].name.startsWith ("Rec_"));
    render (*p.cells[9]);
    EXPECT_EQ (p.cells[9]->getTitle(), "Pad A10, " + pads.pads[9].name);
    EXPECT_EQ (p.recTimeLabel.getText(), "");
    EXPECT_EQ (p.selectedPad, 9);
}

TEST_F (PadPanelTest, theRenameDialogRenamesTheFileOrWarnsAndAGoneFileOpensNothing)
{
    auto& p = make();
    parent->addAndMakeVisible (p);
    const auto kick = tone ("s/Kick.wav");
    // Kept in the same folder so that its name is already taken when the second rename asks for
    // it.
    tone ("s/Snare.wav");
    // Loading from a file gives the pad a path, and the rename works on the file at that path.
    p.loadDroppedFiles (3, { kick });
    ASSERT_EQ (pads.pads[3].path, kick.getFullPathName());

    p.askRename (3);
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Rename sample");
    ASSERT_NE (box->getTextEditor ("name"), nullptr);
    EXPECT_EQ (box->getTextEditor ("name")->getText(), "Kick");
    // The spaces at both ends are trimmed, and the file keeps its extension: the result is Kick
    // 2.wav.
    box->getTextEditor ("name")->setText ("  Kick 2 ");
    answer (*box, 1);
    EXPECT_EQ (pads.pads[3].name, "Kick 2");
    EXPECT_TRUE (kick.getSiblingFile ("Kick 2.wav").existsAsFile());
    EXPECT_EQ (p.padTitleLabel.getText(), "Pad A4  -  Kick 2");

    // A name already taken is refused with a warning; the kit stays.
    p.askRename (3);
    box = modalBox();
    ASSERT_NE (box, nullptr);
    box->getTextEditor ("name")->setText ("Snare");
    answer (*box, 1);
    // The dialog has closed and the warning bears the same name, so the missing text field is what
    // tells the two apart.
    box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Rename sample");
    EXPECT_EQ (box->getTextEditor ("name"), nullptr) << "the warning, not the dialog";
    closeBoxes();
    EXPECT_EQ (pads.pads[3].name, "Kick 2");

    // Once the file is gone no dialog opens.
    kick.getSiblingFile ("Kick 2.wav").deleteFile();
    p.askRename (3);
    // Handles posted calls first, so a dialog opened with a delay would be found as well.
    testkit::pumpPostedCalls();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    parent->removeChildComponent (&p);
}
