// The docked pad listing: its layout at the narrow widths, the master volume,
// key learn, recording into a pad, and its rows: clicks, the grip, drops, the
// selection, moving pads and what a row paints.

#include "pads/ui/PadDock.h"
#include "control/LearnHost.h"
#include "pads/PadPalette.h"
#include "pads/ui/PadCell.h"
#include "platform/A11y.h"
#include "tests/pads/ui/PadUiFixture.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <map>

namespace
{
// Stands in for the program's command table: the map gives a key code its command name, and a key
// that is not in the map gets an empty string. Modifiers are ignored in the lookup.
struct CommandKeys : LearnHost
{
    std::map<int, juce::String> commands;
    juce::String commandForKeyHook (const LearnKeyPress& key) override
    {
        const auto found = commands.find (key.keyCode);
        return found != commands.end() ? found->second : juce::String();
    }
};

// Builds a dock on the fixture's kit and drives it mostly by calling its handlers directly.
// Callbacks end in counters and spoken texts end in the sink, so a test can read the effect of a
// step straight after it.
struct PadDockTest : PadUiFixture
{
    // The first counts the kit's change notices, the others the dock's three callbacks in the
    // order the constructor passes them.
    int changes = 0, pins = 0, editors = 0, hides = 0;
    A11y::RecordingSink sink;
    // Members are initialised in the order they are declared, so the sink exists before its
    // address is installed, and both come before the dock, whose announcements it collects.
    A11y::Sink* previousSink = A11y::setSink (&sink);
    std::unique_ptr<PadDock> dock;

    PadDockTest()
    {
        pads.onChange = [this]
        { ++changes; };
        dock = std::make_unique<PadDock> (
            pads, [this]
            { ++pins; },
            [this]
            { ++editors; },
            [this]
            { ++hides; });
        // Takes are written to a folder under the fixture's home root.
        dock->takeFiles = [this]
        { return PadRecording::TakeFiles { home.root().getChildFile ("Recording") }; };
        parent->addAndMakeVisible (*dock);
        dock->setBounds (0, 0, 300, 700);
    }

    ~PadDockTest() override
    {
        // The dock goes first, while the counters its callbacks touch and the sink it speaks to
        // are still alive. The previous sink must be back before this body ends, since the members
        // die right after it and the global pointer would be left dangling.
        dock.reset();
        A11y::setSink (previousSink);
    }

    juce::String lastAnnouncement() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    // Calls the timer's handler directly, so a test decides how many ticks pass and waits for no
    // real time.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            dock->timerCallback();
    }

    static juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }

    // Rows count from 0 while the texts name a bank of 16 and a place in it: row 40 is 2 * 16 + 8,
    // so "C9".
    PadListButton& row (int pad) { return *dock->rows[(size_t) pad]; }

    // Sends the press without a release, at half the height of a 38 px row. After a press on the
    // grip the drag stays open until the test sends mouseUp.
    void press (int pad, float x, juce::ModifierKeys mods = { juce::ModifierKeys::leftButtonModifier })
    {
        row (pad).mouseDown (mouseAt (row (pad), { x, 19.0f }, mods));
    }

    /** A handle drag that ends over the row boundary y (listing content coordinates). */
    void dragTo (int fromPad, int contentY)
    {
        // x 12 lies in the grip, which reaches to x 33.
        press (fromPad, 12.0f);
        // The dock takes screen positions. Going through the content component includes the
        // current scroll offset, so contentY means the same row wherever the listing is scrolled.
        const auto screen = dock->content.localPointToGlobal (juce::Point<int> (40, contentY));
        dock->dragMove (screen);
        // The release is reported at the grip it started from, yet the pads land where dragMove
        // last pointed: the target comes from the drag and not from the release.
        row (fromPad).mouseUp (mouseAt (row (fromPad), { 12.0f, 19.0f }));
    }
};
} // namespace

TEST_F (PadDockTest, narrowDocksDropTheSwitchesThenNarrowTheRecordButtonAndAShortDockHasNoListing)
{
    const struct
    {
        int width;
        bool full;
        int margin, recordWidth;
    } widths[] = { { 300, true, 10, 52 }, { 239, false, 10, 52 }, { 169, false, 6, 44 } };
    for (const auto& c : widths)
    {
        // setSize lays the children out before it returns, so the bounds can be read at once.
        dock->setSize (c.width, 700);
        for (auto* part : { (juce::Component*) &dock->velocityButton, (juce::Component*) &dock->normalizeButton,
                            (juce::Component*) &dock->statusLabel, (juce::Component*) &dock->masterLabel })
            EXPECT_EQ (part->isVisible(), c.full) << c.width << " px: " << part->getTitle();
        EXPECT_EQ (dock->recordButton.getX(), c.margin) << c.width;
        EXPECT_EQ (dock->recordButton.getWidth(), c.recordWidth) << c.width;
        EXPECT_EQ (dock->masterDbLabel.getRight(), c.width - c.margin) << c.width;
        // The bottom strip is 74 px high and starts at 626; 6 px of padding and a 2 px inset put
        // the button at 634.
        EXPECT_EQ (dock->recordButton.getY(), 700 - 74 + 6 + 2);
        // The listing gets what the 40 px header and the 74 px bottom strip leave: 700 - 114 = 586
        // px.
        EXPECT_EQ (dock->viewport.getBounds(), juce::Rectangle<int> (0, 40, c.width, 700 - 114));
    }
    dock->setSize (300, 700);
    EXPECT_EQ (dock->normalizeButton.getRight(), 300 - 10);
    EXPECT_EQ (dock->velocityButton.getRight(), dock->normalizeButton.getX() - 4);
    // The header is laid out from the right: More covers 266 to 294, which leaves 6 px to the
    // edge, and Hide ends where More begins.
    EXPECT_EQ (dock->moreButton.getBounds(), juce::Rectangle<int> (266, 7, 28, 26));
    EXPECT_EQ (dock->hideButton.getRight(), 266);
    EXPECT_TRUE (dock->editorButton.getBounds().isEmpty()) << "docked, the editor is in the More menu";

    // Docked, four buttons take 112 px: the title needs 111 beside them.
    dock->setSize (12 + 112 + 111, 700);
    EXPECT_TRUE (dock->titleLabel.isVisible());
    // One pixel less than the title needs, so it is hidden rather than cut short.
    dock->setSize (12 + 112 + 110, 700);
    EXPECT_FALSE (dock->titleLabel.isVisible());

    // Header and bottom strip need 114 px together, so 113 would leave the listing a height of -1;
    // it has to stop at 0.
    dock->setSize (200, 113);
    EXPECT_EQ (dock->viewport.getHeight(), 0);
    dock->setSize (200, 20);
    EXPECT_EQ (dock->recordButton.getHeight(), 4) << "a 20 px dock keeps an 8 px row, inset 2";

    dock->setSize (300, 700);
    // Rows lie at fixed multiples of 38 px and span the whole 300 px, so no width is given up to a
    // scroll bar although the 2432 px of content overflow the 586 px view.
    for (int pad : { 0, 1, 40, 63 })
        EXPECT_EQ (row (pad).getBounds(), juce::Rectangle<int> (0, 38 * pad, 300, 38));
    EXPECT_EQ (dock->content.getHeight(), 64 * 38);
}

TEST_F (PadDockTest, theMasterReadoutTheSilentFloorAndASyncThatWritesNothingBack)
{
    // The linear value is 10^(dB / 20): -6 dB gives 0.501. The floor is the exception: -96 dB
    // would compute to about 1.58e-5 but has to be a true 0, and the tolerance of 1e-5 is small
    // enough to tell the two apart. 0.04 dB rounds to "0.0 dB" and shows no plus sign, although
    // its gain is above 1.
    const struct
    {
        float db;
        const char* text;
        float linear;
    } cases[] = { { -96.0f, "-inf", 0.0f }, { -95.4f, "-95.4 dB", 1.6982e-5f }, { -6.0f, "-6.0 dB", 0.501187f }, { 0.0f, "0.0 dB", 1.0f }, { 0.04f, "0.0 dB", 1.004616f }, { 6.0f, "+6.0 dB", 1.995262f } };
    for (const auto& c : cases)
    {
        // Takes the path of a user's turn of the knob, which has to reach the kit's dB value, its
        // linear gain and the readout together.
        dock->masterKnob.setLevelFromUser (c.db);
        EXPECT_FLOAT_EQ (pads.masterGain, c.db);
        EXPECT_NEAR (pads.masterGainLinear.load(), c.linear, 1e-5f) << c.db;
        EXPECT_EQ (dock->masterDbLabel.getText(), c.text) << c.db;
    }
    // Comparisons with NaN are false, so a plain test against the floor would let it through to
    // the number formatting.
    EXPECT_EQ (PadDock::masterText (std::numeric_limits<float>::quiet_NaN()), "-inf");

    // The kit changed elsewhere: the refresh moves the knob and writes nothing back.
    pads.masterGain = -12.0f;
    // Deliberately not the exact gain of -12 dB, which is about 0.2512. If the refresh wrote back,
    // the recomputed value would replace 0.25 and the comparison below would see it.
    pads.masterGainLinear.store (0.25f);
    const int before = changes;
    dock->refresh();
    EXPECT_FLOAT_EQ (dock->masterKnob.getLevel(), -12.0f);
    EXPECT_FLOAT_EQ (pads.masterGainLinear.load(), 0.25f) << "the sync wrote into the kit";
    EXPECT_EQ (changes, before);
    EXPECT_EQ (dock->masterDbLabel.getText(), "-12.0 dB");

    // Changed behind the dock's back: the refresh has to carry the kit's state to the buttons, and
    // the click after it has to carry the button's state to the kit.
    pads.velocity.store (false);
    pads.normalize.store (false);
    dock->refresh();
    EXPECT_FALSE (dock->velocityButton.getToggleState());
    // triggerClick only posts the click, so nothing has happened until the messages are pumped.
    dock->velocityButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (pads.velocity.load());
}

TEST_F (PadDockTest, keyLearnMovesAKeyClearsKeepsAndRefusesCommandKeys)
{
    CommandKeys commands;
    commands.commands['T'] = "tempo.tap";
    // 'T' is the one key with a command here; the other keys pressed in this test are free to be
    // learned.
    LearnHost::install (&commands);
    pads.pads[11].key = 'Q';
    pads.pads[4].key = 'K';

    // Returning false lets the key travel on to the parent components.
    EXPECT_FALSE (dock->keyPressed (key ('q'))) << "no learn running: the key goes on";
    // Starts the learn as a choice in the row's menu would, for row 4, which is "A5".
    dock->onMenuResult (4, PadMenuIds::keyLearn);
    EXPECT_TRUE (row (4).learningKey);
    EXPECT_EQ (lastAnnouncement(), "Pad A5: press a computer key, Backspace clears, Escape cancels");
    EXPECT_TRUE (dock->keyPressed (key ('q')));
    // A lower case 'q' is stored as 'Q'. That is also what makes it match the 'Q' held by pad 11,
    // so the key moves instead of being held twice. The old 'K' is simply replaced.
    EXPECT_EQ (pads.pads[4].key, 'Q');
    EXPECT_EQ (pads.pads[11].key, 0) << "pad 12 gave its key away";
    EXPECT_FALSE (row (4).learningKey);

    // Escape and Backspace have their special meaning only without modifiers. Shift+Escape and
    // Ctrl+Backspace are learned like other keys, and the pad stores the bare key code without the
    // modifier.
    const struct
    {
        juce::KeyPress press;
        int expected;
    } keys[] = {
        { key (juce::KeyPress::escapeKey), 'Q' },
        { key (juce::KeyPress::backspaceKey), 0 },
        { key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier), juce::KeyPress::escapeKey },
        { key (juce::KeyPress::backspaceKey, juce::ModifierKeys::ctrlModifier), juce::KeyPress::backspaceKey },
    };
    for (const auto& k : keys)
    {
        // Each case starts again from 'Q' and a learn in progress, so none depends on what the key
        // before it did.
        pads.pads[4].key = 'Q';
        dock->keyLearnPad = 4;
        // The key counts as used even when it cancels, so a cancelling Escape does not go on to
        // the parents.
        EXPECT_TRUE (dock->keyPressed (k.press));
        EXPECT_EQ (pads.pads[4].key, k.expected) << k.press.getTextDescription();
    }

    pads.pads[4].key = 'Q';
    dock->keyLearnPad = 4;
    EXPECT_TRUE (dock->keyPressed (key ('t')));
    EXPECT_EQ (pads.pads[4].key, 'Q') << "a command's key is refused";
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Shortcut already used");
    closeBoxes();
    // The host is a local of this test and has to be taken out before it goes out of scope.
    LearnHost::uninstall (&commands);
}

TEST_F (PadDockTest, recWithoutASourceOpensTheMenuAndATakeScrollsItsRowIntoView)
{
    // Pressed as the button's click does it, and the menu looked for before any message runs:
    // a menu closes itself when no window of the program has the focus, which on a loaded
    // display may come and go while messages are pumped.
    dock->recordButton.setToggleState (true, juce::dontSendNotification);
    // A click flips the toggle before the handler runs, which is why the state is set by hand
    // first. With no source chosen the button has to fall back to off, as no take has begun.
    dock->recordClicked();
    EXPECT_FALSE (dock->recordButton.getToggleState());
    EXPECT_EQ (pads.recState.load(), SamplePads::recIdle);
    // The call returns true if a menu was open and closes it too, so it serves as both the check
    // and the clean-up.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the source menu opened";
    testkit::pumpPostedCalls();

    // The second source has no name and the id -1. It must leave neither an item nor a separator
    // in the menu, since either would add an entry to the joined text.
    pads.listRecordSources = []
    { return std::vector<KeyOption> { { 101, "Vocal", false }, { -1, "", false } }; };
    juce::StringArray items;
    const auto sourceMenu = dock->buildSourceMenu();
    for (juce::PopupMenu::MenuItemIterator it (sourceMenu); it.next();)
        items.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    // Source 101 appears as item 102; JUCE keeps the menu result 0 for a menu closed without a
    // choice.
    EXPECT_EQ (items.joinIntoString ("|"), "102:Vocal");
    // With true the choice goes straight on into a take instead of only remembering the source.
    dock->onSourceMenuResult (102, true);
    EXPECT_EQ (pads.recSourceChoice, 102);
    EXPECT_EQ (pads.recPad, 0) << "no pad selected: the first empty pad";
    EXPECT_TRUE (dock->recordButton.getToggleState());
    dock->recordButton.triggerClick(); // off: stop asked for
    testkit::pumpPostedCalls();
    // The dock only asks for the stop; the recording side has to confirm it. No audio runs here,
    // so the state is put back to idle by hand before the next take.
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopRequested);
    pads.recState.store (SamplePads::recIdle);

    // A selected pad takes precedence over the first empty one. The source chosen above is
    // remembered, so this click records without opening the menu.
    dock->selectOnly (40);
    dock->recordButton.triggerClick();
    testkit::pumpPostedCalls();
    ASSERT_EQ (pads.recState.load(), SamplePads::recRecording);
    EXPECT_EQ (pads.recPad, 40);
    {
        const auto button = render (dock->recordButton);
        const auto centre = button.getPixelAt (button.getWidth() / 2, 3);
        EXPECT_GT (centre.getRed(), centre.getGreen() + 40) << "Rec lights red while recording";
    }
    EXPECT_EQ (lastAnnouncement(), "Recording into pad C9");

    // The audio thread's part: 0.2 s of a steady tone, then the stop.
    std::fill_n (pads.recLeft.begin(), 9600, 0.4f);
    std::fill_n (pads.recRight.begin(), 9600, 0.4f);
    // The count is published after the samples are in place. 9600 samples read as 0.2 s, so the
    // take runs at 48 kHz.
    pads.recWritten.store (9600);
    ticks (1);
    EXPECT_EQ (dock->statusLabel.getText(), "0.2 s");
    // The next tick finds the stopped take, makes it the pad's sample, resets the button and the
    // status and scrolls to the row.
    pads.recState.store (SamplePads::recStopped);
    // Back at the top the view covers 0 to 586, so row 40, at 1520 to 1558, starts out of sight.
    dock->viewport.setViewPosition (0, 0);
    ticks (1);
    ASSERT_NE (pads.pads[40].sample.load(), nullptr);
    EXPECT_FALSE (dock->recordButton.getToggleState());
    EXPECT_EQ (dock->statusLabel.getText(), "");
    EXPECT_EQ (lastAnnouncement(), "Recorded into pad C9");
    const auto visible = dock->viewport.getViewArea();
    EXPECT_LE (visible.getY(), row (40).getY()) << visible.toString();
    // The row is below the view, so the smallest scroll that shows it whole aligns the bottoms:
    // the view then runs from 972 to 1558.
    EXPECT_EQ (visible.getBottom(), row (40).getBottom()) << "scrolled no further than needed";
    EXPECT_EQ (dock->selection, (std::set<int> { 40 }));
    EXPECT_TRUE (row (40).getTitle().startsWith ("Pad C9, Rec_"));
}

TEST_F (PadDockTest, theGripTheBodyAndTheRightButtonOfARow)
{
    giveSample (5);
    // x 34 is the first pixel of the body and x 33, pressed further down, the last one of the
    // grip.
    press (5, 34.0f);
    EXPECT_EQ (dock->selection, (std::set<int> { 5 }));
    EXPECT_EQ (dock->currentPad, 5);
    EXPECT_FLOAT_EQ (pads.pads[5].trigger.load(), 1.0f) << "a click in the body plays";
    // Cleared so that the next press shows whether it triggers the pad itself.
    pads.pads[5].trigger.store (0.0f);

    press (5, 33.0f);
    EXPECT_TRUE (row (5).handleDrag);
    EXPECT_FLOAT_EQ (pads.pads[5].trigger.load(), 0.0f) << "the grip does not play";
    row (5).mouseUp (mouseAt (row (5), { 33.0f, 19.0f }));
    EXPECT_FALSE (row (5).handleDrag);

    press (9, 60.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (dock->selection, (std::set<int> { 5 })) << "a right-click selects nothing";
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "it opens the menu";
    testkit::pumpPostedCalls();

    // The second Shift press selects from the earlier pad through the pressed one, both ends and
    // the empty pads between them included.
    press (5, 40.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    press (8, 40.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (dock->selection, (std::set<int> { 5, 6, 7, 8 }));

    // Ctrl on the only selected pad's grip empties the selection; the drag then moves nothing.
    press (2, 40.0f);
    // The name makes it visible if the pad is moved after all.
    giveSample (2, 100, 0.5f, "Snare");
    press (2, 12.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (dock->selection.empty());
    dock->dragMove (dock->content.localPointToGlobal (juce::Point<int> (40, 38 * 30)));
    row (2).mouseUp (mouseAt (row (2), { 12.0f, 19.0f }));
    EXPECT_EQ (pads.pads[2].name, "Snare");
    EXPECT_FALSE (dock->moveActive);

    // Keys: Return selects and plays, Down moves the selection, a modifier passes the key on.
    pads.pads[5].trigger.store (0.0f);
    EXPECT_TRUE (row (5).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FLOAT_EQ (pads.pads[5].trigger.load(), 1.0f);
    EXPECT_TRUE (row (5).keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (dock->selection, (std::set<int> { 6 }));
    // The unused key is handed back, so Shift+Down can still reach a parent.
    EXPECT_FALSE (row (5).keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
}

TEST_F (PadDockTest, droppedFilesFillTheNextEmptyPadsOfTheBankOnly)
{
    const auto a = tone ("a.wav"), b = tone ("b.wav"), c = tone ("c.wav");
    // Pad 14 is the last but one of bank A, so two files fit at 14 and 15 and the third is left
    // out instead of running over into bank B.
    row (14).filesDropped ({ a.getFullPathName(), b.getFullPathName(), c.getFullPathName() }, 0, 0);
    EXPECT_EQ (pads.pads[14].name, "a");
    EXPECT_EQ (pads.pads[15].name, "b");
    EXPECT_EQ (pads.pads[16].sample.load(), nullptr) << "pad 16 is in the next bank";

    // Pads 6 and 7 are taken, so of two files dropped on 5 the second skips them and lands on 8.
    giveSample (6, 100, 0.5f, "Six");
    giveSample (7, 100, 0.5f, "Seven");
    dock->loadFiles (5, { a, b });
    EXPECT_EQ (pads.pads[5].name, "a");
    EXPECT_EQ (pads.pads[6].name, "Six");
    EXPECT_EQ (pads.pads[7].name, "Seven");
    EXPECT_EQ (pads.pads[8].name, "b");

    EXPECT_TRUE (row (0).isInterestedInFileDrag ({ a.getFullPathName() }));
    // A folder is accepted as well as a sound file; a text file is not.
    EXPECT_TRUE (row (0).isInterestedInFileDrag ({ home.root().getFullPathName() }));
    const auto text = home.root().getChildFile ("notes.txt");
    text.replaceWithText ("x");
    EXPECT_FALSE (row (0).isInterestedInFileDrag ({ text.getFullPathName() }));
}

TEST_F (PadDockTest, movingPadsWithTheGripReordersAnnouncesAndSelectsTheirNewPlaces)
{
    // Different names let each pad be followed to its new place, and show that pads without a
    // sample move too.
    for (int pad = 0; pad < 64; ++pad)
        pads.pads[(size_t) pad].name = "p" + juce::String (pad);
    pads.pads[2].key = 'Z';

    press (2, 40.0f);
    press (3, 40.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ (dock->selection, (std::set<int> { 2, 3 }));
    const int before = changes;
    // Content y 5 is nearer to the boundary at 0 than to the one at 38. Pad 3 belongs to the
    // selection, so both selected pads move and keep their order.
    dragTo (3, 5); // nearest boundary 0
    EXPECT_EQ (pads.pads[0].name, "p2");
    EXPECT_EQ (pads.pads[1].name, "p3");
    EXPECT_EQ (pads.pads[2].name, "p0");
    EXPECT_EQ (pads.pads[3].name, "p1");
    EXPECT_EQ (pads.pads[2].key, 'Z') << "keys stay with their places";
    EXPECT_EQ (dock->selection, (std::set<int> { 0, 1 }));
    EXPECT_EQ (dock->currentPad, 0);
    EXPECT_EQ (lastAnnouncement(), "2 pads moved");
    EXPECT_GT (changes, before);
    // The highlight has to follow the pads to their new rows, and the drag's marks must be gone
    // after the drop.
    EXPECT_TRUE (row (0).recordSelected);
    EXPECT_FALSE (row (2).recordSelected);
    EXPECT_FALSE (row (0).moving);
    EXPECT_EQ (dock->content.overlayPainter, nullptr);

    // Two banks over row 40: a block at 40 and 41; the pads there take the places left.
    dock->selectOnly (2);
    dock->selectPad (20, juce::ModifierKeys::ctrlModifier);
    // y 1530 lies in row 40, which covers 1520 to 1558. The first move left "p0" at pad 2, which
    // is why that name arrives at 40.
    dragTo (20, 38 * 40 + 10);
    EXPECT_EQ (pads.pads[40].name, "p0");
    EXPECT_EQ (pads.pads[41].name, "p20");
    EXPECT_EQ (pads.pads[2].name, "p40");
    EXPECT_EQ (pads.pads[20].name, "p41");

    // Back where they were: nothing moves and nothing is announced.
    sink.entries.clear();
    // Emptied first, so that an announcement of this drag would stand out.
    dock->selectOnly (7);
    // y 276 is in row 7 itself (266 to 304), the place the pad already has.
    dragTo (7, 38 * 7 + 10);
    EXPECT_EQ (pads.pads[7].name, "p7");
    EXPECT_TRUE (sink.entries.empty());
}

TEST_F (PadDockTest, theMoveOverlayDrawsTheBlockAndGhostRows)
{
    dock->setSize (300, 700);
    dock->selectOnly (2);
    dock->selectPad (20, juce::ModifierKeys::ctrlModifier);
    // Pressed and not released, so the move is still open when the overlay is painted.
    press (20, 12.0f);
    dock->viewport.setViewPosition (0, 0);
    // The middle of row 8, which covers 304 to 342.
    dock->dragMove (dock->content.localPointToGlobal (juce::Point<int> (40, 38 * 8 + 19)));
    ASSERT_TRUE (dock->moveActive);
    EXPECT_TRUE (row (2).moving && row (20).moving);
    juce::Image image (juce::Image::ARGB, dock->content.getWidth(), dock->content.getHeight(), true);
    {
        juce::Graphics g (image);
        // Painting into an image of the content's full size shows rows that the viewport would
        // clip.
        dock->content.paintEntireComponent (g, true);
    }
    const auto accent = juce::Colour (accentBlue);
    EXPECT_EQ (image.getPixelAt (2, 38 * 8 + 10).withAlpha (1.0f), accent.withAlpha (1.0f)) << "the block's outline at row 8";
    // The two selected pads make a block of two rows, 304 to 380, so row 12 at y 456 must not show
    // the accent.
    EXPECT_EQ (image.getPixelAt (2, 38 * 12).withAlpha (1.0f).getARGB() == accent.withAlpha (1.0f).getARGB(), false);
    // Closes the drag that the press opened.
    dock->finishMove();
}

TEST_F (PadDockTest, rowsPaintTheBankEndAndTheirAccessibleTexts)
{
    const auto textDimColour = juce::Colour (textDim);
    // Pads 15 and 47 are the last of their banks and get a line near the bottom of the row. Pad 63
    // also ends a bank, but no bank follows it, and 14 is inside one.
    for (const auto& c : { std::pair<int, bool> { 47, true }, { 63, false }, { 15, true }, { 14, false } })
    {
        auto image = render (row (c.first));
        EXPECT_EQ (image.getPixelAt (150, 36) == textDimColour, c.second) << "pad " << c.first + 1;
    }

    giveSample (16, 100, 0.5f, "Kick");
    pads.pads[16].key = 'Q';
    // Set directly, so the texts have to be rebuilt by hand before they are read.
    row (16).playing = true;
    row (16).updateAccessibleText();
    EXPECT_EQ (row (16).getTitle(), "Pad B1, Kick");
    EXPECT_EQ (row (16).getDescription(), "Key Q. Playing. Press to play, right-click for the menu.");
    dock->selectOnly (3);
    EXPECT_EQ (row (3).getTitle(), "Pad A4, empty");
    EXPECT_EQ (row (3).getDescription(), "Selected for recording. Drop a sample file here, or right-click to load one.");
}

TEST_F (PadDockTest, theLitSwitchesAndTheEmptyRowsReadInEveryTheme)
{
    // The lit Vel, Norm and Rec keys keep their white text on the accent and the mute red: in
    // Classic the accent stood at 3.7:1 under it, the red at 4.4:1 everywhere. Off, their text
    // is the theme's, readable on Titanium's steel too. An empty row's "Empty" stood at
    // 2.7-2.9:1 on the dock.
    ZantuMixLookAndFeel look;
    dock->setLookAndFeel (&look);
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        // The theme's values go in first, since installColours takes no argument and draws on the
        // values in force; the dock is refreshed last, under the finished look.
        applyThemeLook (theme.values);
        look.installColours();
        dock->refresh();
        for (auto* key : { &dock->velocityButton, &dock->normalizeButton, &dock->recordButton })
            for (const bool lit : { true, false })
            {
                // No notification, so lighting the keys neither changes the kit nor starts a
                // recording.
                key->setToggleState (lit, juce::dontSendNotification);
                key->setSize (50, 24);
                // Ground and text are drawn into separate transparent images, so the text's colour
                // can be read without the ground mixed into it.
                juce::Image fill (juce::Image::ARGB, 50, 24, true), ink (juce::Image::ARGB, 50, 24, true);
                {
                    juce::Graphics g (fill);
                    look.drawButtonBackground (g, *key, {}, false, false);
                }
                {
                    juce::Graphics g (ink);
                    look.drawButtonText (g, *key, false, false);
                }
                // The text's colour is that of its most opaque pixel.
                juce::Colour text;
                // Smoothed glyph edges are partly transparent. The search starts from a default
                // colour with alpha 0, so the first visible pixel already beats it, and a key that
                // drew no text fails the check that follows.
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 50; ++x)
                        if (ink.getPixelAt (x, y).getAlpha() > text.getAlpha())
                            text = ink.getPixelAt (x, y);
                ASSERT_GT (text.getAlpha(), 200) << theme.name << ", " << key->getButtonText() << (lit ? " lit" : " off");
                // Sampled near the top, in the middle and near the bottom, as a fill may vary with
                // height. 4.5:1 is the WCAG AA minimum for normal text.
                for (const int y : { 2, 12, 21 })
                    EXPECT_GE (colourContrast (text.withAlpha (1.0f), fill.getPixelAt (3, y)), 4.5)
                        << theme.name << ", " << key->getButtonText() << (lit ? " lit: " : " off: ") << text.toString() << " on " << fill.getPixelAt (3, y).toString();
            }

        // An empty row, and a playing one, whose row is lightened: its label and name stood at
        // 4.0 and 4.5:1 on Titanium's. Each text's strongest pixel against the row's ground.
        giveSample (21, 100, 0.5f, "Applause");
        row (21).playing = true;
        for (const int pad : { 20, 21 })
        {
            auto& r = row (pad);
            juce::Image image (juce::Image::ARGB, r.getWidth(), r.getHeight(), true);
            {
                juce::Graphics g (image);
                // Rows are painted on an opaque ground as in the dock; over a transparent image
                // the contrast would be measured against nothing real.
                g.fillAll (juce::Colour (stripAreaBg));
                r.paintEntireComponent (g, true);
            }
            for (const auto& [from, to] : { std::pair<int, int> { 34, 64 }, { 66, 140 } })
            {
                // Taken close to the right edge, outside both text ranges, and after painting, so
                // it includes the lightening of a playing row.
                const auto ground = image.getPixelAt (r.getWidth() - 3, 6);
                // 1.0 is the contrast of two equal colours, the lowest there is.
                double most = 1.0;
                for (int y = 4; y < image.getHeight() - 4; ++y)
                    for (int x = from; x < to; ++x)
                        most = std::max (most, colourContrast (image.getPixelAt (x, y), ground));
                EXPECT_GE (most, 4.5) << theme.name << ", row " << pad + 1 << (from == 34 ? ", label" : ", name");
            }
        }
        row (21).playing = false;
    }
    // The theme values are global and would otherwise carry over into later tests.
    themeDefaults.restore();
    // The look dies with this test's body, while the dock lives on until the fixture is destroyed.
    dock->setLookAndFeel (nullptr);
}

// An empty row said "Empty" in English whatever the language shown.
TEST_F (PadDockTest, anEmptyRowSaysSoInTheLanguageShown)
{
    auto& r = row (20);
    // Paints the row with the language switched and puts the global setting back. Nothing is
    // refreshed in between, so the row has to look its word up while painting.
    const auto drawn = [&r] (int language)
    {
        const int saved = uiLanguage.load();
        uiLanguage.store (language);
        juce::Image image (juce::Image::ARGB, r.getWidth(), r.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (stripAreaBg));
            r.paintEntireComponent (g, true);
        }
        uiLanguage.store (saved);
        return image;
    };
    const auto english = drawn (0), indonesian = drawn (1);
    // Compares the columns from "from" up to but not including "to", over the full height of the
    // row.
    const auto differs = [&] (int from, int to)
    {
        for (int y = 0; y < english.getHeight(); ++y)
            for (int x = from; x < to; ++x)
                if (english.getPixelAt (x, y) != indonesian.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (66, 140)) << "the word for an empty pad";
    EXPECT_FALSE (differs (34, 64)) << "the pad's label stays";
}

TEST_F (PadDockTest, theHeaderFollowsItsPlaceAndTheMenusEndInTheEditor)
{
    EXPECT_EQ (dock->pinButton.getTitle(), "Unpin from the mixer");
    EXPECT_FALSE (dock->editorButton.isVisible());
    EXPECT_TRUE (dock->hideButton.isVisible());
    // In a window the pin button offers the way back to the mixer, the editor gets a button of its
    // own and Hide goes away.
    dock->setInWindow (true);
    EXPECT_EQ (dock->pinButton.getTitle(), "Pin to the mixer");
    EXPECT_EQ (dock->pinButton.icon, PadIcon::Pin);
    EXPECT_EQ (dock->editorButton.getTitle(), "Show the grid");
    EXPECT_TRUE (dock->editorButton.isVisible());
    EXPECT_FALSE (dock->hideButton.isVisible());

    juce::StringArray more;
    const auto moreMenu = dock->buildMoreMenu();
    // Separators are written as "-", so the joined text checks the grouping and the order too,
    // which does not follow the item ids.
    for (juce::PopupMenu::MenuItemIterator it (moreMenu); it.next();)
        more.add (it.getItem().isSeparator ? "-" : juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    EXPECT_EQ (more.joinIntoString ("|"), "1:Load kit|2:Save kit|4:Import Folder|-|3:Show the grid");

    dock->editorButton.triggerClick();
    dock->pinButton.triggerClick();
    testkit::pumpPostedCalls();
    // The editor can be reached in three ways, its button, the More menu and a row's menu, and all
    // share one callback, hence the count of 3.
    dock->onMoreMenuResult (PadDock::editorId);
    dock->onMenuResult (0, PadDock::editorMenuId);
    EXPECT_EQ (editors, 3);
    EXPECT_EQ (pins, 1);

    giveSample (0);
    pads.pads[0].note.store (40);
    dock->onMenuResult (0, PadMenuIds::removeNote);
    // -1 stands for no note, as 0 is a valid MIDI note.
    EXPECT_EQ (pads.pads[0].note.load(), -1);
    dock->onMenuResult (0, PadMenuIds::colourFirst + 3);
    EXPECT_EQ (pads.pads[0].colour, 3);
    dock->onMenuResult (0, PadMenuIds::clearPad);
    EXPECT_EQ (pads.pads[0].sample.load(), nullptr);
    EXPECT_EQ (row (0).getTitle(), "Pad A1, empty") << "every result refreshes the rows";
    dock->onMenuResult (0, PadMenuIds::midiLearn);
    // The learn target is the row's index counted from 0, so 0 means pad A1 and not "none".
    EXPECT_EQ (pads.learnIndex.load(), 0);
}
