// One pad tile: presses, the drag threshold, drops, the gain knob, the pad
// menu's items and effects, the accessible texts and the painting.

#include "pads/ui/PadCell.h"
#include "common/base/DataFolders.h"
#include "document/RemoteHelpGate.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "pads/ui/PadFace.h"
#include "platform/PlatformPaths.h"
#include "tests/pads/ui/PadUiFixture.h"
#include "tests/support/StrongestContrast.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
// Drives a PadCell by calling its handlers directly with made-up mouse events, file lists and menu
// ids, then checks the kit in pads, the cell's own flags and the records its callbacks fill.
// makeCell wires any cell to the same records, so counts add up over all the cells of a test. The
// painting tests render a cell into an image and measure pixels at places worked out from its size
// of 172 by 108. Values stored straight into pads do not reach the cell's texts until it is
// painted or updateDescription is called.
struct PadCellTest : PadUiFixture
{
    // Members are built in the order they are declared, so makeCell runs here before selects,
    // moves and the rest exist. It may store callbacks that capture this but must not touch those
    // members.
    std::unique_ptr<PadCell> cell = makeCell (17);
    std::vector<std::pair<int, juce::ModifierKeys>> selects;
    std::vector<juce::Point<int>> moves, ends;
    juce::Array<juce::File> dropped, importedFolders;
    int fileCalls = 0, folderCalls = 0, changes = 0;

    PadCellTest()
    {
        pads.onChange = [this]
        { ++changes; };
    }

    std::unique_ptr<PadCell> makeCell (int index)
    {
        auto c = std::make_unique<PadCell> (pads, index);
        c->setBounds (0, 0, 172, 108);
        c->onSelect = [this] (int i, const juce::ModifierKeys& m)
        { selects.push_back ({ i, m }); };
        c->onDragMove = [this] (int, juce::Point<int> p)
        { moves.push_back (p); };
        c->onDragEnd = [this] (int, juce::Point<int> p)
        { ends.push_back (p); };
        c->onFilesDropped = [this] (int, const juce::Array<juce::File>& files)
        {
            // The list is overwritten by each call, so the count is what tells a call with an
            // empty list from no call.
            ++fileCalls;
            dropped = files;
        };
        c->onImportFolders = [this] (int, const juce::Array<juce::File>& folders)
        {
            ++folderCalls;
            importedFolders = folders;
        };
        return c;
    }

    // Flattens a menu into short texts: the item id, then - if it is disabled and * if it is
    // ticked, so 2- is a disabled item 2 and 20* a ticked item 20. The iterator descends into
    // submenus; the entry that opens one is left out, as are separators.
    static juce::StringArray itemTexts (const juce::PopupMenu& m)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
            if (! it.getItem().isSeparator && it.getItem().subMenu == nullptr)
                texts.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? "" : "-") + (it.getItem().isTicked ? "*" : ""));
        return texts;
    }
};
} // namespace

TEST_F (PadCellTest, aDragStartsOnlyAtNinePixelsRounded)
{
    giveSample (17);
    cell->mouseDown (mouseAt (*cell, { 50, 50 }));
    EXPECT_FLOAT_EQ (pads.pads[17].trigger.load(), 1.0f) << "a left click plays the pad";
    // The travel from the press point is rounded before it is compared with 9: 8.4 gives 8 and is
    // no drag, 8.6 gives 9 and is one. Movement below the threshold is not reported.
    cell->mouseDrag (mouseAt (*cell, { 50.0f + 8.4f, 50 }, { juce::ModifierKeys::leftButtonModifier }, juce::Point<float> (50, 50)));
    EXPECT_FALSE (cell->dragging);
    EXPECT_TRUE (moves.empty());
    cell->mouseDrag (mouseAt (*cell, { 50.0f + 8.6f, 50 }, { juce::ModifierKeys::leftButtonModifier }, juce::Point<float> (50, 50)));
    EXPECT_TRUE (cell->dragging);
    ASSERT_EQ (moves.size(), 1u);
    cell->mouseUp (mouseAt (*cell, { 70, 60 }, {}, juce::Point<float> (50, 50)));
    EXPECT_FALSE (cell->dragging);
    ASSERT_EQ (ends.size(), 1u);
    // The end point is reported in screen coordinates, not in the cell's own.
    EXPECT_EQ (ends[0], cell->localPointToGlobal (juce::Point<int> (70, 60)));

    // A mouse-up without a drag reports nothing.
    cell->mouseDown (mouseAt (*cell, { 50, 50 }));
    cell->mouseUp (mouseAt (*cell, { 50, 50 }, {}));
    EXPECT_EQ (ends.size(), 1u);
}

TEST_F (PadCellTest, aRightClickSelectsWithoutPlayingAndAnEmptyPadIsOnlySelected)
{
    giveSample (17);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    cell->mouseDown (mouseAt (*cell, { 50, 50 }, right));
    ASSERT_EQ (selects.size(), 1u);
    EXPECT_EQ (selects[0].first, 17);
    EXPECT_TRUE (selects[0].second.isRightButtonDown());
    EXPECT_FLOAT_EQ (pads.pads[17].trigger.load(), 0.0f);
    closeBoxes();
    juce::PopupMenu::dismissAllActiveMenus();

    auto empty = makeCell (3);
    empty->mouseDown (mouseAt (*empty, { 50, 50 }));
    EXPECT_EQ (selects.size(), 2u);
    EXPECT_FLOAT_EQ (pads.pads[3].trigger.load(), 0.0f);
    // A press above the cell (negative y) is nobody's.
    empty->mouseDown (mouseAt (*empty, { 50, -1 }));
    EXPECT_EQ (selects.size(), 2u);
}

TEST_F (PadCellTest, dropsPassFoldersAloneOrTheAudioFilesInOrder)
{
    const auto a = tone ("in/a.wav"), b = tone ("in/b.wav");
    const auto text = home.root().getChildFile ("in/notes.txt");
    text.replaceWithText ("x");
    const auto folder = home.root().getChildFile ("kits");
    folder.createDirectory();

    // One usable entry is enough for the cell to take an interest: an audio file beside a text
    // file, or a folder. A text file alone or an empty list is turned down.
    EXPECT_FALSE (cell->isInterestedInFileDrag ({}));
    EXPECT_FALSE (cell->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (cell->isInterestedInFileDrag ({ text.getFullPathName(), b.getFullPathName() }));
    EXPECT_TRUE (cell->isInterestedInFileDrag ({ folder.getFullPathName() }));

    cell->fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (cell->fileHover);
    // A folder in the drop takes precedence: it goes to onImportFolders, and the WAVs beside it
    // are not passed on.
    cell->filesDropped ({ b.getFullPathName(), folder.getFullPathName(), a.getFullPathName() }, 0, 0);
    EXPECT_EQ (folderCalls, 1);
    EXPECT_EQ (fileCalls, 0);
    EXPECT_EQ (importedFolders, juce::Array<juce::File> { folder });
    EXPECT_FALSE (cell->fileHover);

    cell->filesDropped ({ b.getFullPathName(), text.getFullPathName(), a.getFullPathName() }, 0, 0);
    EXPECT_EQ (fileCalls, 1);
    EXPECT_EQ (dropped, (juce::Array<juce::File> { b, a }));
    // A relative path is left out even with an audio extension. The callback still runs, so
    // fileCalls goes up while the list is empty.
    cell->filesDropped ({ text.getFullPathName(), "relative/x.wav" }, 0, 0);
    EXPECT_EQ (fileCalls, 2);
    EXPECT_TRUE (dropped.isEmpty()) << "unsupported files reach the panel as an empty list";
}

// Ogg Vorbis is read by the pads, and was left out of the chooser.
TEST_F (PadCellTest, anOggVorbisSampleIsOfferedDroppedAndLoaded)
{
    const auto ogg = home.root().getChildFile ("in/tone.ogg");
    ASSERT_TRUE (ogg.getParentDirectory().createDirectory());
    juce::ChildProcess ffmpeg;
    ASSERT_TRUE (ffmpeg.start (juce::StringArray { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                   "sine=frequency=440:duration=0.5", "-c:a", "libvorbis", ogg.getFullPathName() }));
    ASSERT_TRUE (ffmpeg.waitForProcessToFinish (30000));
    ASSERT_TRUE (ogg.existsAsFile());

    for (const auto* name : { "tone.ogg", "a.wav", "a.aif", "a.aiff", "a.flac", "a.mp3" })
        EXPECT_TRUE (juce::WildcardFileFilter (sampleWildcard(), {}, {}).isFileSuitable (home.root().getChildFile (name))) << name;
    EXPECT_TRUE (cell->isInterestedInFileDrag ({ ogg.getFullPathName() }));
    // This local kit hides the fixture's, so the load leaves the fixture's pads and counters
    // alone.
    SamplePads pads;
    ASSERT_TRUE (loadPadSample (pads, 0, ogg));
}

TEST_F (PadCellTest, accessibleTextsNameThePadAndItsMidi)
{
    // Pads are numbered from 0 in banks of 16: 17 / 16 = 1 gives bank B, and 17 % 16 + 1 gives pad
    // 2. Note 53 is 17 semitones above note 36, which the cell calls C1, so an octave and five
    // semitones up is F2.
    EXPECT_EQ (cell->getTitle(), "Pad B2, empty");
    EXPECT_EQ (cell->getDescription(), "MIDI note 53 F2");
    giveSample (17);
    pads.pads[17].note.store (36);
    pads.pads[17].cc.store (20);
    pads.pads[17].key = 'Q';
    pads.pads[17].choke.store (2);
    cell->selected = true;
    cell->updateDescription();
    EXPECT_EQ (cell->getTitle(), "Pad B2, Kick");
    EXPECT_EQ (cell->getDescription(), "MIDI note 36 C1, CC 20, key Q, choke group 2, selected");
    // -1 stands for no note or CC, 0 for no key and no choke group. Unset values drop out of the
    // description, apart from the note, whose absence is spelled out.
    pads.pads[17].note.store (-1);
    pads.pads[17].cc.store (-1);
    pads.pads[17].key = 0;
    pads.pads[17].choke.store (0);
    cell->selected = false;
    render (*cell); // painting refreshes the texts
    EXPECT_EQ (cell->getDescription(), "No MIDI note");
    EXPECT_EQ (cell->gainKnob.getTitle(), "Pad B2 volume");

    // The press action selects and plays.
    parent->addAndMakeVisible (*cell);
    // JUCE gives a component no handler until it is inside a native window, which is why the cell
    // was added to parent first.
    auto* handler = cell->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (selects.size(), 1u);
    EXPECT_FLOAT_EQ (pads.pads[17].trigger.load(), 1.0f);
}

// At the bottom of the range, -95.8 still gives a linear gain above 0, while -95.9 gives exactly
// 0. The decibel value is kept as set in both cases.
TEST_F (PadCellTest, theGainKnobWritesTheKitUnlessSyncing)
{
    std::vector<float> deltas;
    cell->onGainDelta = [&] (int, float d)
    { deltas.push_back (d); };
    cell->gainKnob.setLevelFromUser (-95.8f);
    EXPECT_FLOAT_EQ (pads.pads[17].gain, -95.8f);
    EXPECT_GT (pads.pads[17].gainLinear.load(), 0.0f);
    cell->gainKnob.setLevelFromUser (-95.9f);
    EXPECT_EQ (pads.pads[17].gainLinear.load(), 0.0f);
    EXPECT_EQ (deltas.size(), 2u);
    EXPECT_EQ (changes, 2);

    // The flag marks a level that comes from the kit. While it is set, moving the knob must not
    // write back, or a refresh would count as an edit; the kit stays at -95.9 though the knob is
    // set to 3.
    cell->syncingGain = true;
    cell->gainKnob.setLevel (3.0f);
    cell->syncingGain = false;
    EXPECT_FLOAT_EQ (pads.pads[17].gain, -95.9f);
    EXPECT_EQ (changes, 2);
}

TEST_F (PadCellTest, theMenuOffersWhatThePadAllows)
{
    // An empty pad: nothing to clear, trim or rename; note 53 set, no CC, no key.
    EXPECT_EQ (itemTexts (cell->buildMenu()).joinIntoString (" "), "1 10 2- 5- 6- 7 8 3 4- 9- 20* 21 22 23 24 25 26 27 28");
    giveSample (17);
    pads.pads[17].cc.store (20);
    pads.pads[17].key = 'Q';
    pads.pads[17].colour = 5;
    pads.pads[17].note.store (-1);
    // The sample turns on items 2, 5 and 6, the CC item 4 and the key item 9, while the missing
    // note turns off item 3. Colours start at id 21, so colour 5 moves the tick from 20 to 26.
    EXPECT_EQ (itemTexts (cell->buildMenu()).joinIntoString (" "), "1 10 2 5 6 7 8 3- 4 9 20 21 22 23 24 25 26* 27 28");
}

TEST_F (PadCellTest, menuItemsEditThePadAndKeepItsSettings)
{
    giveSample (17);
    pads.pads[17].gain = -4.0f;
    pads.pads[17].key = 'Q';
    pads.pads[17].cc.store (20);
    cell->gainKnob.setLevel (2.0f); // out of step with the kit on purpose; writes the kit
    // Written past the knob, so the kit says -4 while the knob still shows 2. Clearing the pad
    // later has to bring the two together from the kit's side.
    pads.pads[17].gain = -4.0f;

    // The colour items are consecutive, so the offset from colourFirst is the colour's index; -1
    // means the default colour.
    cell->handleMenuResult (PadMenuIds::colourFirst + 2);
    EXPECT_EQ (pads.pads[17].colour, 2);
    cell->handleMenuResult (PadMenuIds::colourDefault);
    EXPECT_EQ (pads.pads[17].colour, -1);
    cell->handleMenuResult (PadMenuIds::removeCc);
    EXPECT_EQ (pads.pads[17].cc.load(), -1);

    cell->handleMenuResult (PadMenuIds::autoTrim);
    EXPECT_EQ (selects.size(), 1u) << "the editor shows the trimmed pad";

    cell->handleMenuResult (PadMenuIds::clearPad);
    EXPECT_EQ (pads.pads[17].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[17].key, 'Q');
    EXPECT_FLOAT_EQ (pads.pads[17].gain, -4.0f);
    EXPECT_FLOAT_EQ (cell->gainKnob.getLevel(), -4.0f) << "the knob follows the kit without writing back";

    cell->handleMenuResult (PadMenuIds::importFolder);
    EXPECT_EQ (folderCalls, 1);
    EXPECT_TRUE (importedFolders.isEmpty());
}

TEST_F (PadCellTest, paintingShowsSoundingSelectionAndKeyBadge)
{
    giveSample (17);
    const auto idle = render (*cell);
    cell->sounding = true;
    const auto playing = render (*cell);
    EXPECT_GT (brightness (playing, 86, 60), brightness (idle, 86, 60) + 0.02f);
    cell->sounding = false;

    // No badge without a key; with one, its outline at the top right.
    pads.pads[17].key = 'Q';
    const auto keyed = render (*cell);
    const int badgeRight = 172 - 9 - 1; // the badge ends 9 pixels from the right edge
    EXPECT_GT (brightness (keyed, badgeRight, 17), brightness (idle, badgeRight, 17) + 0.1f);

    // The selection outline is the accent colour, full when primary.
    cell->selected = cell->primary = true;
    const auto selectedImage = render (*cell);
    const auto edge = selectedImage.getPixelAt (86, 0);
    const auto accent = juce::Colour (accentBlue);
    // The wide tolerance leaves room for an edge blended with what lies under it. The check
    // against red then rules out a white or grey edge.
    EXPECT_NEAR (edge.getBlue(), accent.getBlue(), 40);
    EXPECT_GT (edge.getBlue(), edge.getRed());

    // An empty, selected, primary pad keeps the accent outline.
    auto empty = makeCell (4);
    empty->selected = empty->primary = true;
    const auto emptyImage = render (*empty);
    EXPECT_GT (emptyImage.getPixelAt (86, 0).getBlue(), emptyImage.getPixelAt (86, 0).getRed());
}

TEST_F (PadCellTest, numbersAndNamesReadOnEveryPadColourRestingAndLit)
{
    // Small bold texts on the pads' own colours: yellow pads' names stood at 3.7:1, a lit
    // teal's at 4.2:1, and the numbers on blue at 4.1:1, where neither near-white nor near-black
    // reads. Each reads at 4.5:1 on what lies around it, which keeps the pad's own hue.
    const auto ground = [] (const juce::Image& image, juce::Rectangle<float> line, std::span<const juce::Rectangle<float>> clearOf)
    {
        // The ring two pixels out from the glyphs' boxes, clear of the ink of every line.
        const auto outer = line.expanded (2.0f).getSmallestIntegerContainer();
        // Averages the pixels of a narrow band: inside the line's box grown by 2, outside every
        // box in clearOf grown by 1. That keeps out glyph edges softened by antialiasing, which
        // would pull the average towards the text.
        float r = 0.0f, g = 0.0f, b = 0.0f, n = 0.0f;
        for (int y = outer.getY(); y < outer.getBottom(); ++y)
            for (int x = outer.getX(); x < outer.getRight(); ++x)
                if (std::none_of (clearOf.begin(), clearOf.end(), [x, y] (juce::Rectangle<float> box)
                                  { return box.expanded (1.0f).getSmallestIntegerContainer().contains (x, y); }))
                {
                    const auto c = image.getPixelAt (x, y);
                    r += c.getFloatRed();
                    g += c.getFloatGreen();
                    b += c.getFloatBlue();
                    n += 1.0f;
                }
        return juce::Colour::fromFloatRGBA (r / n, g / n, b / n, 1.0f);
    };
    const auto hueApart = [] (juce::Colour a, juce::Colour b)
    {
        // Hue runs in a circle from 0 to 1, so 0.98 and 0.01 are 0.03 apart, not 0.97.
        const float d = std::abs (a.getHue() - b.getHue());
        return std::min (d, 1.0f - d);
    };
    // These fonts and the positions below must match what the cell paints with, as the text boxes
    // are worked out again here and not asked of the cell.
    const juce::Font numberFont (13.0f, juce::Font::bold), nameFont (PadCell::nameFontHeight, juce::Font::bold);
    // Pads 17 and 25 show the numbers 2 and 10, one digit and two; the names take one line and
    // two.
    for (const int index : { 17, 25 })
        for (const auto* name : { "Clap", "Applause room take" })
            for (int colour = 0; colour < 8; ++colour)
                for (const bool lit : { false, true })
                {
                    giveSample (index, 48000, 0.5f, name);
                    pads.pads[(size_t) index].colour = colour;
                    auto pad = makeCell (index);
                    pad->sounding = lit;
                    const auto image = render (*pad);
                    const auto padColour = juce::Colour (padPalette()[(size_t) colour].argb);
                    const auto where = juce::String (padPalette()[(size_t) colour].name) + (lit ? ", lit, " : ", resting, ") + name;

                    const auto number = juce::String (index % 16 + 1);
                    const juce::Rectangle<float> numberLine (14.0f, 7.0f, numberFont.getStringWidthFloat (number), numberFont.getHeight());
                    const auto underNumber = ground (image, numberLine, { &numberLine, 1 });
                    EXPECT_GE (testkit::strongestContrast (image, numberLine.getSmallestIntegerContainer(), underNumber), 4.5) << "number, " << where;
                    // Holding the hue within 0.03 of the palette's means the contrast cannot be
                    // gained by turning the ground into another colour.
                    EXPECT_LT (hueApart (underNumber, padColour), 0.03f) << "number, " << where;

                    juce::GlyphArrangement layout;
                    layout.addFittedText (nameFont, name, 14.0f, 108.0f - 48.0f, 172.0f - 54.0f, 38.0f, juce::Justification::bottomLeft, 2, 0.9f);
                    const auto lines = padTextLines (layout);
                    ASSERT_EQ (lines.size(), juce::String (name).contains (" ") ? 2u : 1u) << where;
                    for (const auto& line : lines)
                    {
                        const auto underName = ground (image, line, lines);
                        EXPECT_GE (colourContrast (juce::Colours::white, underName), 4.5) << "name, " << where;
                        EXPECT_LT (hueApart (underName, padColour), 0.03f) << "name, " << where;
                    }
                }
}

TEST_F (PadCellTest, loadSampleOpensNoChooserWhileARemoteSupporterIsInControl)
{
    auto& gate = OrvixLinkHelp::gate();
    int told = 0;
    gate.on = true;
    gate.control = true;
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    gate.fileDialogHook = [&told]
    { ++told; };
    cell->handleMenuResult (PadMenuIds::loadSample);
    EXPECT_EQ (cell->chooser, nullptr);
    EXPECT_EQ (told, 1);
    // The gate outlives this test while its hook refers to the local told, so it must be reset
    // before the function ends. The checks above are EXPECT, which do not return early and skip
    // it.
    gate = {};
}

TEST_F (PadCellTest, theGainKnobsLearnMenuLearnsThePadsGainPath)
{
    auto five = makeCell (5);
    parent->addAndMakeVisible (*five);
    ASSERT_TRUE (five->gainKnob.onPopupMenu != nullptr);
    // The menu opens in a window of its own, so a rise in the desktop's component count shows that
    // it has arrived, and the newest component is the last.
    const int before = juce::Desktop::getInstance().getNumComponents();
    five->gainKnob.onPopupMenu();
    ASSERT_TRUE (testkit::pumpUntil ([before]
                                     { return juce::Desktop::getInstance().getNumComponents() > before; },
                                     10000));
    auto* menu = juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1);
    // The first item under the heading is the learn item; Return chooses it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return FaderMidi::pendingLearn() != nullptr; },
                                     10000));
    // The path uses the pad's index from 0, so it says 5 where the tile shows 6.
    EXPECT_EQ (FaderMidi::pendingLearn()->target, "pads/gain5");
    // The pending learn is global state and would otherwise still be there for a later test.
    FaderMidi::cancelLearn (false);
}

// Pins the "Load sample" chooser that opened in the program's working folder.
TEST_F (PadCellTest, theSampleChooserOpensInThePadsFolderElseTheMusicFolder)
{
    const auto music = platform::PlatformPaths::musicRoot();
    // Stops the test before the deletion below if the music folder is not inside the temporary
    // home.
    ASSERT_TRUE (music.isAChildOf (home.root())) << "the fixture's own music folder";
    samplePadsFolder().deleteRecursively();
    EXPECT_EQ (sampleChooserFolder(), music);
    ASSERT_TRUE (samplePadsFolder().createDirectory());
    EXPECT_EQ (sampleChooserFolder(), samplePadsFolder());
    EXPECT_NE (sampleChooserFolder(), juce::File::getCurrentWorkingDirectory());
    // exchange hands back the language in use, which is global and is put back at the end; 1
    // selects Indonesian.
    const int saved = uiLanguage.exchange (1);
    EXPECT_NE (tr ("Load sample"), "Load sample") << "the title has its Indonesian row";
    uiLanguage.store (saved);
}

TEST_F (PadCellTest, anIsDotStandsApartFromItsStemAt100And125Percent)
{
    // In the 14 px bold face the dot of an i joined its stem: "Kick" read "Klck", "Ride" "Rlde".
    for (const auto* name : { "Kick", "Ride" })
        for (const float scale : { 1.0f, 1.25f })
        {
            giveSample (17, 48000, 0.5f, name);
            auto pad = makeCell (17);
            // At 1.25 the image is 215 by 135. The scale is set on the graphics context and not on
            // the cell, so the cell still lays itself out as 172 by 108.
            juce::Image image (juce::Image::ARGB, juce::roundToInt (172 * scale), juce::roundToInt (108 * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                pad->paintEntireComponent (g, true);
            }
            juce::GlyphArrangement layout;
            layout.addFittedText (juce::Font (PadCell::nameFontHeight, juce::Font::bold), name, 14.0f, 108.0f - 48.0f, 172.0f - 54.0f, 38.0f,
                                  juce::Justification::bottomLeft, 2, 0.9f);
            // Glyph 1 is the i in both names. Its box is in the cell's units and has to be scaled
            // to the image's pixels.
            const auto box = (layout.getGlyph (1).getBounds() * scale).getSmallestIntegerContainer();
            const auto bright = [&image] (int x, int y)
            { return image.getPixelAt (x, y).getBrightness(); };
            // The stem's column: the brightest down the glyph's box.
            int stem = box.getX();
            float most = 0.0f;
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                float sum = 0.0f;
                for (int y = box.getY(); y < box.getBottom(); ++y)
                    sum += bright (x, y);
                if (sum > most)
                    std::tie (most, stem) = std::make_pair (sum, x);
            }
            // Between the dot's first white row and the stem's last, a row falls well towards the
            // pad's ground.
            int first = -1, last = -1;
            float white = 0.0f;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                white = std::max (white, bright (stem, y));
            // Rows within 0.03 of the brightest count as full ink. The first of them should lie in
            // the dot and the last in the stem, so the gap has to fall between them.
            for (int y = box.getY(); y < box.getBottom(); ++y)
                if (bright (stem, y) >= white - 0.03f)
                {
                    first = first < 0 ? y : first;
                    last = y;
                }
            ASSERT_GE (first, 0) << name << " at " << scale;
            const auto ground = bright (stem, box.getY() - 2);
            // Starts at full white and takes the darkest row from dot to stem. With ground 0.4 and
            // white 1.0 the limit is 0.4 + 0.6 * 0.6 = 0.76; a dot that runs into its stem stays
            // near 1.0 and fails.
            float gap = white;
            for (int y = first; y <= last; ++y)
                gap = std::min (gap, bright (stem, y));
            EXPECT_LE (gap, ground + 0.6f * (white - ground)) << name << " at " << scale << ": the dot joins the stem";
        }
}
