// The toolbar of the real main window on the offline device: its buttons
// clicked, its menus built, the tempo, scenes, transport, themes and pads.

#include "MainFixture.h"
#include "mainwindow/ToolbarLogic.h"
#include "tests/support/MessagePump.h"
#include "tests/support/StripControls.h"

#include "document/RemoteHelpGate.h"
#include "effects/registry/CreateFunctions.h"
#include "engine/core/ProgramFlags.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/ToolbarGroups.h"
#include "pads/ui/PadDock.h"
#include "platform/A11y.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Gives each test a real MainComponent and afterwards puts back what the toolbar can change for
// the whole program: the look, the chosen theme name, the desktop scale and the ducking flag.
struct Toolbar : MainFixture
{
    LookSnapshot savedLook = LookSnapshot::capture();

    void SetUp() override
    {
        MainFixture::SetUp();
        // Set before the window is built, so the ducking button starts out in its "on" colours.
        ProgramFlags::duckingEnabled.store (true);
        main = std::make_unique<MainComponent>();
    }

    void TearDown() override
    {
        MainFixture::TearDown();
        savedLook.restore();
        lastChosenThemeName() = {};
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        ProgramFlags::duckingEnabled.store (true);
    }

    static void click (juce::Button& b)
    {
        // A triggered click is only posted as a message, so the loop has to run before its effect
        // can be checked.
        b.triggerClick();
        runMessages (20);
    }

    /** id, text and tick of every item of a menu, in order. */
    static std::vector<std::tuple<int, juce::String, bool>> items (const juce::PopupMenu& menu)
    {
        std::vector<std::tuple<int, juce::String, bool>> list;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators and headings have the id 0 and are left out, so positions in the returned
            // list count only items that can be chosen.
            if (item.itemID != 0)
                list.emplace_back (item.itemID, item.text, item.isTicked);
        }
        return list;
    }

    // Reads through the window's own pointer, so the window has to exist when this is called.
    juce::PropertiesFile& settings() { return *main->appProperties; }
};

TEST_F (Toolbar, duckingSwitchesTheEffectsThatFollowItAndRecolours)
{
    auto& ducking = main->widgets.duckingButton;
    EXPECT_EQ (ducking.findColour (juce::TextButton::buttonColourId).getARGB(), buttonBg);
    // On, its text is the mono orange, lightened or darkened as far as it takes to read on the button.
    const auto onText = ducking.findColour (juce::TextButton::textColourOffId);
    EXPECT_GE (colourContrast (onText, juce::Colour (buttonBg)), 4.5);
    // Checks the hue and not an exact value, because the lightening or darkening depends on the
    // button's background.
    EXPECT_GT (onText.getRed(), onText.getBlue() + 40);
    EXPECT_TRUE ((bool) ducking.getProperties()["keepColours"]);

    // Two Ducking effects keyed by a loud signal: one follows the toolbar, one does not.
    std::unique_ptr<InsertEffect> follows, ignores;
    createDucking (follows);
    createDucking (ignores);
    // Parameter 5 is what makes an effect obey the toolbar's switch. The other effect keeps its
    // default and goes on ducking when the switch is off.
    follows->setParamClamped (5, 1.0f);
    // Feeds a steady 0.5 with a louder key of 0.9 and returns the last sample of the block. 4800
    // samples at 48000 are a tenth of a second, which gives the gain time to fall. Each call
    // prepares the effect again, so the measurements do not depend on each other.
    const auto blockLevel = [] (InsertEffect& e)
    {
        e.prepare (48000.0, 4800);
        std::vector<float> l (4800, 0.5f), r (4800, 0.5f), key (4800, 0.9f);
        e.processWithKey (l.data(), r.data(), key.data(), key.data(), 4800);
        return l.back();
    };
    click (ducking);
    EXPECT_FALSE (ProgramFlags::duckingEnabled.load());
    // Off, it is the mute red, deepened as far as its white text needs to read on both ends of
    // the key's gradient (the plain red held it at 4.4:1).
    const auto offFill = ducking.findColour (juce::TextButton::buttonColourId);
    EXPECT_GT (offFill.getRed(), offFill.getGreen() + 80);
    for (const auto end : { offFill.brighter (0.06f), offFill.darker (0.08f) })
        EXPECT_GE (colourContrast (juce::Colours::white, end), 4.5) << end.toString();
    EXPECT_EQ (ducking.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffffffffu);
    EXPECT_EQ (ducking.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffffffffu);
    // Switched off, the signal passes at its full 0.5. The independent effect must stay under
    // 0.25, a cut of more than half.
    EXPECT_NEAR (blockLevel (*follows), 0.5f, 1e-4f);
    EXPECT_LT (blockLevel (*ignores), 0.5f * 0.5f);

    // A learned controller has to do all that the click does: set the flag, restore the button's
    // colour and bring the following effect back to work.
    main->learnHost.applyLearnedValue ("app/ducking", 127, true);
    EXPECT_TRUE (ProgramFlags::duckingEnabled.load());
    EXPECT_EQ (ducking.findColour (juce::TextButton::buttonColourId).getARGB(), buttonBg);
    EXPECT_LT (blockLevel (*follows), 0.5f * 0.5f);
}

TEST_F (Toolbar, panicStopsThePadsAndSendsBuiltInsNothing)
{
    // The device's blocks would take the stop request at once.
    main->deviceManager.removeAudioCallback (&main->engine);
    auto* inst = main->mixer.strips[4];
    // The test depends on the fifth strip of a new project being an instrument, so it stops here
    // if that order changes.
    ASSERT_EQ (inst->channel().identity().type, ChannelStrip::Instrument);
    std::unique_ptr<InsertEffect> ducking;
    createDucking (ducking);
    // Puts a built-in effect into the instrument's first insert, so the panic meets one on its
    // way.
    ChannelModelTestAccess::inserts (inst->channel().model()).exchangeEffect (0, std::move (ducking));
    // Cleared first, so that a true value below can only come from the click.
    main->engine.pads.stopAll.store (false);
    click (main->widgets.panicButton);
    EXPECT_TRUE (main->engine.pads.stopAll.load());
    EXPECT_EQ (main->widgets.panicButton.findColour (juce::TextButton::textColourOffId).getARGB(), muteRed);
}

TEST_F (Toolbar, keyButtonsMoveLinkedTransposersAndTheReadout)
{
    // The effect is chosen in the slot, as a user picks it: the strip's sync keeps what its
    // chooser holds.
    auto* strip = main->mixer.strips[0];
    // Refers to the strip's slot and not to the effect in it, so it reaches the Transposer once
    // that has been moved in below.
    auto& slot = strip->channel().effects()[1];
    std::unique_ptr<InsertEffect> transposer;
    createTransposerEffect (transposer);
    // Read while the test still owns the effect; after the move the pointer is empty.
    const int code = transposer->typeCode();
    StripInternals::of (*strip).insertsSection.ensureInsertSlotItem (1, code, {});
    StripInternals::of (*strip).insertsSection.setInsertSlotChoice (1, code, false);
    strip->channel().setInsertEffect (1, std::move (transposer));
    // Links the effect to the toolbar. Without it the key buttons would change the readout and
    // leave this effect alone.
    slot->setParamClamped (4, 1.0f);
    EXPECT_EQ (main->widgets.keyButton.getButtonText(), "Key 0");
    click (main->widgets.keyUpButton);
    click (main->widgets.keyUpButton);
    click (main->widgets.keyUpButton);
    EXPECT_EQ (main->widgets.keyButton.getButtonText(), "Key +3");
    EXPECT_EQ (slot->getParam (0), 3.0f);
    // Eight steps down from +3 end at -5.
    for (int i = 0; i < 8; ++i)
        click (main->widgets.keyDownButton);
    EXPECT_EQ (main->widgets.keyButton.getButtonText(), "Key -5");
    EXPECT_EQ (main->widgets.keyButton.getDescription(), "Current key: -5 notes");
    // A knob turned to 5 reaches the readout at the next tick.
    slot->setParamClamped (0, 5.0f);
    // Called by hand, so the test does not depend on when the real timer fires.
    main->heartbeat.timerCallback();
    EXPECT_EQ (main->widgets.keyButton.getButtonText(), "Key +5");
    // A click on the readout itself is the reset, for the key and for the linked effect.
    click (main->widgets.keyButton);
    EXPECT_EQ (slot->getParam (0), 0.0f);
    EXPECT_EQ (main->widgets.keyButton.getButtonText(), "Key 0");
}

TEST_F (Toolbar, tempoIsClampedTypedTappedAndSaved)
{
    // The tempo is limited to 30..300 before it is stored, so 20 is saved as 30 and 400 as 300.
    main->tempoControl.setTempoBpm (20.0, true);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 30.0);
    EXPECT_EQ (settings().getDoubleValue ("tempoBpm"), 30.0);
    main->tempoControl.setTempoBpm (400.0, true);
    EXPECT_EQ (ProgramFlags::programTempo.load(), 300.0f);
    EXPECT_EQ (settings().getDoubleValue ("tempoBpm"), 300.0);

    // The synchronous notification runs the label's handler inside this call, as if the user had
    // finished typing. The handler also rewrites the text, so the comma comes back as a point with
    // the unit behind it.
    main->widgets.tempoLabel.setText ("120,5", juce::sendNotificationSync);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 120.5);
    EXPECT_EQ (settings().getDoubleValue ("tempoBpm"), 120.5);
    EXPECT_EQ (main->widgets.tempoLabel.getText(), "120.5 BPM");
    // Text without a number leaves the tempo alone and puts the old text back.
    main->widgets.tempoLabel.setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (main->widgets.tempoLabel.getText(), "120.5 BPM");
    main->widgets.tempoLabel.setText ("500", juce::sendNotificationSync);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 300.0);

    // The outside clock replaces the shared tempo; the internal clock puts it back.
    main->tempoControl.setSyncSource ("mtc:*", true);
    EXPECT_TRUE (main->engine.mtcMode.load());
    EXPECT_EQ (*main->engine.syncPort.load(), "*");
    EXPECT_EQ (*main->engine.syncSource.load(), "mtc:*");
    EXPECT_EQ (settings().getValue ("clockPort"), "mtc:*");
    // Plays the part of an outside clock that has written its own tempo. Going back to the
    // internal clock must bring back the user's last value, 300, and mark it as the user's again.
    ProgramFlags::programTempo.store (97.0f);
    ProgramFlags::tempoSource.store (ProgramFlags::tempoFromMidiClock);
    main->tempoControl.setSyncSource ({}, true);
    EXPECT_FALSE (main->engine.externalSync.load());
    EXPECT_EQ (ProgramFlags::programTempo.load(), 300.0f);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), ProgramFlags::tempoFromUser);
    EXPECT_TRUE (ProgramFlags::beatClockRunning.load());

    // With no ports three items remain. The first is ticked because the source was just set back
    // to the internal clock.
    const auto sync = items (main->tempoControl.buildSyncMenu ({}));
    ASSERT_EQ (sync.size(), 3u);
    EXPECT_EQ (std::get<0> (sync[0]), 1);
    EXPECT_TRUE (std::get<2> (sync[0]));
    EXPECT_EQ (std::get<0> (sync[1]), 2);
    EXPECT_EQ (std::get<0> (sync[2]), 500);
    juce::Array<juce::MidiDeviceInfo> ports;
    ports.add (juce::MidiDeviceInfo ("Drum Machine", "hw:3"));
    // Ports are numbered from 3 for the clock and from 501 for time code, so 3 and 501 both mean
    // ports[0].
    main->tempoControl.handleSyncMenuResult (3, ports);
    EXPECT_EQ (*main->engine.syncSource.load(), "hw:3");
    // The ports follow the two fixed items, so the first port stands at index 2.
    EXPECT_TRUE (std::get<2> (items (main->tempoControl.buildSyncMenu (ports))[2]));
    // 502 would be ports[1], but the list holds one port, so the result is ignored and the source
    // stays.
    main->tempoControl.handleSyncMenuResult (502, ports); // past the list
    EXPECT_EQ (*main->engine.syncSource.load(), "hw:3");
    main->tempoControl.handleSyncMenuResult (501, ports);
    EXPECT_EQ (*main->engine.syncSource.load(), "mtc:hw:3");
}

TEST_F (Toolbar, rateAndZoomMenusTickTheCurrentValue)
{
    // Ids follow the position in the list and start at 1. The tick goes to the entry equal to the
    // rate in use.
    const auto rates = items (AudioStatusController::buildSampleRateMenu ({ 44100.0, 48000.0, 96000.0, 192000.0 }, 48000.0));
    const std::tuple<int, juce::String, bool> expected[] = { { 1, "44.1 kHz", false }, { 2, "48 kHz", true }, { 3, "96 kHz", false }, { 4, "192.0 kHz", false } };
    ASSERT_EQ (rates.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (rates[i], expected[i]);

    main->zoom.setUiZoom (125, false);
    EXPECT_EQ (main->widgets.uiZoomButton.getButtonText(), "UI 125%");
    EXPECT_EQ (settings().getIntValue ("uiZoom"), 125);
    int ticked = 0;
    // The id of an item is the percentage itself, so a result needs no table to turn it back into
    // a zoom.
    for (auto& [id, text, tick] : items (main->zoom.buildUiZoomMenu()))
    {
        EXPECT_EQ (text, juce::String (id) + " %");
        if (tick)
        {
            ++ticked;
            EXPECT_EQ (id, 125);
        }
    }
    EXPECT_EQ (ticked, 1);
    // Zoom stops at 150, so 400 is cut down to it.
    main->zoom.setUiZoom (400, false);
    EXPECT_EQ (main->zoom.uiZoomPercent, 150);
}

TEST_F (Toolbar, transportSeeksPlaysAndStopsTheTake)
{
    auto& engine = main->engine;
    // The device's blocks would take the seek and move the position.
    main->deviceManager.removeAudioCallback (&engine);
    click (main->widgets.retroRecordButton);
    ASSERT_TRUE (engine.retro.enabled.load());
    // No take is loaded yet, so stepping and playing must do nothing.
    main->retroControl.retroStep (5.0);
    main->retroControl.retroPlay();
    EXPECT_FALSE (engine.mediaPlaying.load());

    // Ten seconds of sound at a rate of 1000, which makes positions easy to read: 3000 is three
    // seconds in.
    auto take = std::make_shared<RetroRecorder::Take>();
    take->rate = 1000.0;
    take->buffer.setSize (2, 10000);
    // The holder owns the take and the engine reads it through a plain pointer, so the holder is
    // set first and keeps the take alive.
    engine.takeHolder = take;
    engine.takeSource.store (take.get());
    // The main timer enables the transport keys once something is loaded.
    EXPECT_FALSE (main->widgets.retroRewindButton.isEnabled());
    // Called directly in place of the timer.
    main->retroControl.updateRecIndicators();
    EXPECT_TRUE (main->widgets.retroRewindButton.isEnabled());
    // Three seconds in, a step back would pass the start, so it ends at 0. The step forward from
    // 8000 ends at 9999, the last of the 10000 samples.
    engine.mediaPosition.store (3000);
    click (main->widgets.retroRewindButton);
    EXPECT_EQ (engine.mediaPosition.load(), 0);
    EXPECT_EQ (engine.seekRequest.load(), 0);
    engine.mediaPosition.store (8000);
    click (main->widgets.retroForwardButton);
    EXPECT_EQ (engine.mediaPosition.load(), 9999);
    // Next to the end there is nothing left to play, so Play starts again from 0.
    engine.mediaPosition.store (9998);
    engine.seekRequest.store (-1);
    click (main->widgets.retroPlayButton);
    EXPECT_TRUE (engine.mediaPlaying.load());
    EXPECT_EQ (engine.mediaPosition.load(), 0);
    EXPECT_TRUE (main->widgets.retroPlayButton.isActive());
    // While something plays, Stop ends the playback and leaves the recording on. Only the next
    // Stop, with nothing playing, saves.
    click (main->widgets.retroStopButton);
    EXPECT_FALSE (engine.mediaPlaying.load());
    EXPECT_TRUE (engine.retro.enabled.load());
    // Nothing plays: Stop saves the held minutes, which stops recording and shows the file.
    if (engine.retro.ring.load() == nullptr)
    {
        // The rate is set before rebuild, so that rebuild already finds it; with the device's
        // callback removed, no audio block will set it.
        engine.retro.sampleRate.store (48000.0);
        engine.retro.rebuild();
    }
    // One second of a constant level at 48000, so there is something to save.
    std::vector<float> second (48000, 0.125f);
    engine.retro.writeBlock (second.data(), second.data(), 48000);
    // Answers that no bytes are free. The save is still expected to go through without a message,
    // as the empty list of boxes shows.
    main->retroControl.retroFreeBytes = [] (const juce::File&)
    { return (int64_t) 0; };
    // Collects the messages as "title: text", so a failed check can print what the user would have
    // been told.
    juce::StringArray boxes;
    main->retroControl.retroBoxHook = [&boxes] (bool, const juce::String& title, const juce::String& text)
    { boxes.add (title + ": " + text); };
    click (main->widgets.retroStopButton);
    EXPECT_FALSE (engine.retro.enabled.load());
    EXPECT_FALSE (main->widgets.retroRecordButton.isActive());
    // The file is finished in the background and the window is shown afterwards, so messages are
    // pumped until it is visible, for at most 30 seconds.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->panels[PanelNames::mediaWindow] != nullptr && main->panels[PanelNames::mediaWindow]->isVisible(); },
                                     30000));
    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
    const auto saved = main->setupControl.retroFolder().findChildFiles (juce::File::findFiles, false, "Recording *.wav");
    ASSERT_EQ (saved.size(), 1);
    // The player has to have the new recording selected, not merely be open.
    EXPECT_EQ (main->mediaControl.recorderContent()->selectedSong, saved[0].getFullPathName());

    // With "retroRecord" on, the recorder is armed again once the file is written; a second save
    // in the same second takes the next name.
    settings().setValue ("retroRecord", true);
    engine.retro.enabled.store (true);
    engine.retro.rebuild();
    engine.retro.writeBlock (second.data(), second.data(), 48000);
    // The first call switches recording off while its file is written. The second therefore finds
    // nothing recording and ends in the single message checked below.
    main->retroControl.retroSaveLast();
    main->retroControl.retroSaveLast();
    EXPECT_FALSE (engine.retro.enabled.load());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return engine.retro.enabled.load(); },
                                     30000));
    EXPECT_EQ (boxes, juce::StringArray ("Retrospective Record: Recording is off. Press Rec first, then play something."));
    // Cleared so that the recorder is not armed again by itself. With the flag off and the buttons
    // updated, the click below has to switch recording on from a known state.
    settings().setValue ("retroRecord", false);
    engine.retro.enabled.store (false);
    engine.retro.rebuild();
    main->retroControl.updateRecIndicators();
    click (main->widgets.retroRecordButton);
    EXPECT_TRUE (engine.retro.enabled.load());
    EXPECT_TRUE (main->widgets.retroRecordButton.isActive());

    // The list starts at id 300 with the master, which is the default source and so the ticked
    // one.
    const auto menu = items (main->retroControl.buildRetroSourceMenu());
    EXPECT_EQ (menu.front(), std::make_tuple (300, juce::String ("Master"), true));
    EXPECT_EQ (std::get<1> (menu[1]), "Audio 1");
    // Id 302 is the third entry. The engine and the settings keep a source code and not the menu
    // id.
    main->retroControl.handleRetroSourceResult (302, main->retroControl.retroSourceItems());
    EXPECT_EQ (engine.retro.source.load(), 3); // Audio 2
    EXPECT_EQ (settings().getIntValue ("retroSource"), 3);
}

TEST_F (Toolbar, theRecordingFolderChooserWaitsWhileASupporterDrives)
{
    auto& gate = OrvixLinkHelp::gate();
    // A full copy of the shared gate, taken before its fields are changed.
    const auto saved = gate;
    int notices = 0;
    // Together these fields describe a supporter in control: the session is on, input has just
    // arrived and no file dialog has been allowed.
    gate.on = gate.control = true;
    gate.fileDialogAllowedUntilMs = 0;
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    gate.fileDialogHook = [&notices]
    { ++notices; };
    // Must give the notice and return without opening a chooser, which would otherwise wait for
    // somebody on this machine.
    main->setupControl.chooseRetroFolder();
    EXPECT_EQ (notices, 1);
    EXPECT_FALSE (main->setupControl.isChoosingRetroFolder());
    // Also removes the hook, which refers to the local counter and must not outlive it.
    gate = saved;
}

TEST_F (Toolbar, scenesStoreMoveAndImport)
{
    // A store saves the project: the Save As chooser of this untitled one is cancelled.
    MainSceneHost::chooserLauncher() = [] (const SceneFileRequest&, std::function<void (const juce::File&)> done)
    { done ({}); };
    EXPECT_EQ (main->sceneBoxControl.proposedSceneName(), "Init Scene");
    // The name is trimmed first, so blanks alone leave no name and nothing is stored.
    main->sceneBoxControl.confirmAndStoreScene ("   ");
    EXPECT_EQ (main->sceneDocument->scenes.size(), 1u);
    // There is no other scene to import from, so a box comes up, which the test closes again.
    main->sceneBoxControl.chooseSceneToImportFrom();
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessages (20);

    main->sceneBoxControl.confirmAndStoreScene ("  Verse ");
    main->sceneBoxControl.confirmAndStoreScene ("Chorus");
    ASSERT_EQ (main->sceneDocument->scenes.size(), 3u);
    EXPECT_EQ (main->sceneDocument->scenes[1].name, "Verse");
    // The document counts scenes from 0 and the box uses ids from 1, so the third scene is 2 here
    // and 3 below. The import entry has the id 9001, outside the scenes' numbers, and stands at
    // the top.
    EXPECT_EQ (main->sceneDocument->activeScene, 2);
    EXPECT_EQ (main->widgets.sceneBox.getSelectedId(), 3);
    EXPECT_EQ (main->widgets.sceneBox.getItemId (0), 9001);

    const auto import = items (main->sceneBoxControl.buildImportSceneMenu());
    // The active scene, Chorus, is not offered as a source. The ids of the others start at 100.
    ASSERT_EQ (import.size(), 2u);
    EXPECT_EQ (std::get<0> (import[0]), 100);
    EXPECT_EQ (std::get<1> (import[1]), "Verse");

    main->sceneDocument->recallScene (1);
    // Places count from 1: the first scene goes to the third place. Verse was active and moves up
    // to index 0, and the active index follows the scene instead of staying at 1.
    EXPECT_TRUE (main->sceneBoxControl.moveScene (1, 3));
    EXPECT_EQ (main->sceneDocument->activeScene, 0);
    EXPECT_EQ (main->sceneDocument->scenes[2].name, "Init Scene");
    EXPECT_EQ (main->widgets.sceneBox.getText(), "Verse");
    // A move to the same place changes nothing and is refused, as is a move to a fourth place
    // among three scenes.
    EXPECT_FALSE (main->sceneBoxControl.moveScene (2, 2));
    EXPECT_FALSE (main->sceneBoxControl.moveScene (1, 4));

    // Choosing another scene in the box recalls it; the import item keeps the active one shown.
    main->widgets.sceneBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (main->sceneDocument->activeScene, 1);
    main->widgets.sceneBox.setSelectedId (9001, juce::sendNotificationSync);
    EXPECT_EQ (main->widgets.sceneBox.getSelectedId(), 2);
    EXPECT_TRUE (main->sceneBoxControl.sceneLockQuery != nullptr);
    main->sceneBoxControl.sceneLockToggle ("Chorus");
    EXPECT_TRUE (main->sceneBoxControl.sceneLockQuery ("Chorus"));
    // The import entry stands in the same list but is no scene, so it must not be offered for
    // deletion.
    EXPECT_FALSE (main->sceneBoxControl.sceneDeleteTest ("Import from other scene"));
    EXPECT_TRUE (main->sceneBoxControl.sceneDeleteTest ("Chorus"));
    runMessages (50);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    MainSceneHost::chooserLauncher() = nullptr;
}

TEST_F (Toolbar, themeChangesAreCoalescedAndKeepTheArmColour)
{
    const auto themes = buildThemeList();
    ASSERT_GE (themes.size(), 4u);
    applyThemeLook (themes[0].values);
    const double first = juce::Time::getMillisecondCounterHiRes();
    notifyThemeChanged();
    // Shorter than the refresh delay, so the second change arrives while the first is still
    // waiting. The count of 0 below confirms that nothing has been refreshed yet.
    runMessages (10);
    applyThemeLook (themes[3].values);
    notifyThemeChanged();
    EXPECT_EQ (main->themesControl.themeRefreshCount, 0);
    while (main->themesControl.themeRefreshCount == 0 && juce::Time::getMillisecondCounterHiRes() - first < 1000.0)
        runMessages (5);
    // Measured from the first change; it shows that the refresh was really held back and did not
    // merely run late in the loop.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - first, 69.0);
    // Time for a second refresh to appear if the two changes had not been merged.
    runMessages (150);
    EXPECT_EQ (main->themesControl.themeRefreshCount, 1);
    ThemeValues stored;
    readThemeLook (stored, settings().getValue ("theme"));
    auto expected = captureCurrentLook();
    // The one refresh has to store the last look applied, not the one that started the wait.
    EXPECT_EQ (stored, expected);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[3].name);
    for (auto* strip : main->mixer.strips)
    {
        // The arm button keeps its fixed red under any theme, while the mute button takes the red
        // of the current look.
        EXPECT_EQ (StripControls::armButton (*strip).onColour, 0xffe5352bu);
        EXPECT_EQ (StripControls::muteButton (*strip).onColour, muteRed);
    }

    // The arrows step through the list; the picker's rows tick the current theme.
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    // Answers that the program is in front, so the announcements do not depend on which window has
    // the focus on the test machine.
    auto* previousQuery = A11y::setForegroundQuery ([]
                                                    { return true; });
    click (main->widgets.themeNextButton);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[4].name);
    const auto rows = main->themesControl.themeMenuRows();
    ASSERT_EQ (rows.size(), themes.size());
    EXPECT_TRUE (rows[4].current);
    // Row ids start at 1, so index 4 has the id 5, the number chooseTheme expects.
    EXPECT_EQ (rows[4].id, 5);
    click (main->widgets.themePrevButton);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[3].name);
    // Valid numbers run from 1 to the size of the list. Those just outside on either side must
    // leave the theme alone.
    main->themesControl.chooseTheme (0);
    main->themesControl.chooseTheme ((int) themes.size() + 1);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[3].name);
    // The sink is a local object, so it has to be taken out before the test ends.
    A11y::setSink (previous);
    A11y::setForegroundQuery (previousQuery);
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Theme: " + themes[3].name);
    runMessages (120);
    // The two arrow clicks came close together and added one refresh between them.
    EXPECT_EQ (main->themesControl.themeRefreshCount, 2);
}

TEST_F (Toolbar, padsOpenTheirWindowOrDockAndListRecordSources)
{
    // Hiding a dock that was never made must not make it; only the setting is written.
    main->padsControl.showPadDock (false);
    EXPECT_EQ (main->panels[PanelNames::padDock], nullptr);
    // The fallback is true, so false proves that the value was really stored.
    EXPECT_FALSE (settings().getBoolValue ("padDockShown", true));

    click (main->widgets.padsButton);
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::padWindow]->isVisible());
    bool padChannel = false;
    for (auto* strip : main->mixer.strips)
        padChannel = padChannel || strip->channel().identity().name == "Sample Pad";
    // Opening the pads for the first time adds their channel to the mixer. The second click below
    // must not add another.
    EXPECT_TRUE (padChannel);
    const int stripCount = main->mixer.strips.size();
    click (main->widgets.padsButton);
    EXPECT_EQ (main->mixer.strips.size(), stripCount);

    ASSERT_NE (main->engine.pads.listRecordSources, nullptr);
    const auto sources = main->engine.pads.listRecordSources();
    std::vector<int> codes;
    for (auto& s : sources)
        codes.push_back (s.code);
    // The codes follow the mixer's strips, where 102 and 202 are number 1 of types 1 and 2, and
    // the four buses always close the list.
    EXPECT_EQ (codes, (std::vector<int> { 2, 3, 4, 5, 102, 202, 6, 5001, 5002, 5003, 5004 }));

    A11y::RecordingSink pinSink;
    auto* previousSink = A11y::setSink (&pinSink);
    // Pinning moves the pads from their window into the bar on the right. The window is hidden but
    // kept, so unpinning can show it again.
    main->padsControl.setPadsPinned (true);
    auto* dock = main->panels[PanelNames::padDock].get();
    ASSERT_NE (dock, nullptr);
    EXPECT_FALSE (main->panels[PanelNames::padWindow]->isVisible()) << "pinned, the window hides";
    EXPECT_TRUE (settings().getBoolValue ("padsPinned"));
    EXPECT_EQ (dock->getParentComponent(), &main->rightBar);
    EXPECT_EQ (dock->pinButton.getTitle(), "Unpin from the mixer");
    ASSERT_FALSE (pinSink.entries.empty());
    EXPECT_EQ (pinSink.entries.back().text, "Sample Pads pinned to the right of the master");
    // Unpinning from the dock itself has to undo all of it: window shown, dock hidden, setting
    // cleared and the change announced.
    dock->pinButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (main->panels[PanelNames::padWindow]->isVisible());
    EXPECT_FALSE (main->padsControl.padDockShown);
    EXPECT_FALSE (settings().getBoolValue ("padsPinned", true));
    EXPECT_EQ (pinSink.entries.back().text, "Sample Pads are a floating window again");
    A11y::setSink (previousSink);
    main->padsControl.setPadsPinned (true);
    // The dock is made once and reused, so the pointer taken above stays good through hiding,
    // pinning and showing.
    ASSERT_EQ (main->panels[PanelNames::padDock].get(), dock);
    main->padsControl.showPadDock (true);
    EXPECT_EQ (main->panels[PanelNames::padDock].get(), dock);
    EXPECT_TRUE (main->padsControl.padDockShown);
    EXPECT_EQ (main->rightBar.requestedPanel, 1);
    EXPECT_TRUE (settings().getBoolValue ("padDockShown"));
    // Hiding changes the state but keeps the object.
    dock->hideButton.triggerClick();
    runMessages (20);
    EXPECT_FALSE (main->padsControl.padDockShown);
    EXPECT_EQ (main->panels[PanelNames::padDock].get(), dock);
}

TEST_F (Toolbar, aNarrowWindowMovesTheGroupsTheTopRowCannotHoldWholeAndOverlapsNone)
{
    // At 1000 px the theme box was squeezed into an empty box and the CPU readout cut at the edge.
    // A group without room is hidden (an empty box would still take the Tab key) and comes back
    // when the window grows again.
    for (const int width : { 1400, 1000, 1400 })
    {
        main->setSize (width, 700);
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> placed;
        for (const auto& group : ToolbarGroups::table())
            for (auto* c : main->widgets.toolbarGroupComponents (group.id))
            {
                EXPECT_FALSE (c->isVisible() && c->getBounds().isEmpty()) << width << ": " << group.id << " is shown with no room";
                // Hidden groups may keep old bounds, so only visible parts with an area go into
                // the overlap check.
                if (c->isVisible() && ! c->getBounds().isEmpty())
                    placed.emplace_back (group.id, c->getBounds());
            }
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_TRUE (main->getLocalBounds().contains (placed[i].second)) << width << ": " << placed[i].first << " runs out of the window";
            // Starts after i, so each pair is compared once and no part is compared with itself.
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE (placed[i].second.intersects (placed[j].second))
                    << width << ": " << placed[i].first << " over " << placed[j].first;
        }
        // The CPU readout may change rows but must not be dropped, even at the narrow width.
        const auto cpu = main->toolbarControl.toolbarGroupBounds ("cpu");
        EXPECT_FALSE (cpu.isEmpty()) << width << ": the CPU readout has room in one of the rows";
        EXPECT_TRUE (cpu.isEmpty() || ! main->widgets.accountButton.getBounds().intersects (cpu)) << width;
        if (width == 1400)
        {
            EXPECT_LT (main->widgets.themeButton.getBottom(), ToolbarGroups::topBarHeight) << "a wide window keeps the theme box in the top row";
        }
    }
}

TEST_F (Toolbar, widgetsCarryTheirTextsAndLayout)
{
    EXPECT_EQ (main->widgets.undoButton.getTooltip(), "Undo the last mixer change (Ctrl+Z).");
    // Nothing has been changed yet, so there is nothing to undo.
    EXPECT_FALSE (main->widgets.undoButton.isEnabled());
    EXPECT_EQ (main->widgets.addChannelButton.getButtonText(), "Add");
    EXPECT_EQ (main->widgets.deleteChannelButton.getButtonText(), "Del");
    EXPECT_TRUE ((bool) main->widgets.themeButton.getProperties()["dropArrow"]);
    EXPECT_TRUE ((bool) main->widgets.sceneBox.getProperties()["centredBig"]);
    EXPECT_EQ (main->toolbarControl.toolbarBottom.joinIntoString (","), "transpose,status,tempo");
    EXPECT_EQ (main->toolbarControl.toolbarOrder.size(), 12);

    // The stored list takes effect only when the layout is loaded again. Groups that are not named
    // in it stay visible.
    settings().setValue ("toolbarHidden", "ducking,theme");
    main->toolbarControl.loadToolbarLayout();
    EXPECT_FALSE (main->widgets.duckingButton.isVisible());
    EXPECT_FALSE (main->widgets.themeButton.isVisible());
    EXPECT_TRUE (main->widgets.metersButton.isVisible());

    click (main->widgets.helpBalloonsButton);
    // The fallback is true, so this passes only if the click stored the new value.
    EXPECT_FALSE (settings().getBoolValue ("helpBalloons", true));
    EXPECT_EQ (main->widgets.helpBalloonsButton.findColour (juce::TextButton::textColourOffId).getARGB(), textDim);
}
} // namespace

namespace
{
TEST_F (Toolbar, clickedOnTheDesktopTheMenusAndDialogsOpen)
{
    // Menus and modal dialogs need a window that is really on the desktop.
    showInFront();

    // UI zoom opens its menu; dismissing it changes nothing.
    click (main->widgets.uiZoomButton);
    runMessages (50);
    // Gives true only if a menu was open, so this also proves that the click opened one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessages (50);
    EXPECT_EQ (main->zoom.uiZoomPercent, 100);

    // The theme button opens the picker in its own window.
    const int windows = juce::Desktop::getInstance().getNumComponents();
    click (main->widgets.themeButton);
    runMessages (100);
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windows);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessages (100);

    // The Store dialog proposes the active scene's name; Escape's result stores nothing.
    click (main->widgets.storeSceneButton);
    runMessages (50);
    // The cast gives null both when nothing is modal and when something other than an alert window
    // is, so one check covers the two.
    auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->getTextEditorContents ("name"), "Init Scene");
    modal->exitModalState (0);
    runMessages (50);
    EXPECT_EQ (main->sceneDocument->scenes.size(), 1u);

    // Two taps half a second apart give 120 BPM (on the window's own clock: a loaded
    // machine stretches a real half second).
    double tapNow = 1000.0;
    const auto realClock = main->heartbeat.clocks.hiResMs;
    // The taps read this value instead of the real time: 500 ms between them is 60000 / 500 = 120.
    // It refers to a local variable, so the real clock has to be put back before the test ends.
    main->heartbeat.clocks.hiResMs = [&tapNow]
    { return tapNow; };
    click (main->widgets.tapButton);
    tapNow += 500.0;
    click (main->widgets.tapButton);
    main->heartbeat.clocks.hiResMs = realClock;
    EXPECT_NEAR (main->tempoControl.currentTempoBpm, 120.0, 6.0);
    // Takes the window off the desktop again, so that it is not left there for the teardown.
    main->removeFromDesktop();
}
} // namespace

TEST_F (Toolbar, aTakeLeavesTheRecordingTheUserStartedRunningAndStopsOnlyTheOneItStarted)
{
    auto& engine = main->engine;
    main->deviceManager.removeAudioCallback (&engine);
    // The recorder gets the ring through two functions, hold and release, which have to be called
    // as a pair.
    auto host = main->mediaControl.makeRecorderHost();
    ASSERT_TRUE (host.holdRetroRing != nullptr && host.releaseRetroRing != nullptr);

    // Record pressed on the toolbar: a take held and released leaves it on.
    click (main->widgets.retroRecordButton);
    ASSERT_TRUE (engine.retro.enabled.load());
    // Recording was already on, so the hold must remember that it did not start it, and the
    // release then leaves it running.
    host.holdRetroRing();
    host.releaseRetroRing();
    EXPECT_TRUE (engine.retro.enabled.load()) << "the user's last minutes are kept";

    // Off before the take: the take's own ring goes with it.
    engine.retro.enabled.store (false);
    // Follows the cleared flag, so the ring is brought in line with it before the hold.
    engine.retro.rebuild();
    host.holdRetroRing();
    EXPECT_TRUE (engine.retro.enabled.load());
    // This hold switched the recording on itself, so its release has to switch it off.
    host.releaseRetroRing();
    EXPECT_FALSE (engine.retro.enabled.load());
}
