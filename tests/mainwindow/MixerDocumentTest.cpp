// The mixer document on the real main window: the two forms as this window
// writes them, an apply that brings back removed, renamed and surplus strips
// with their engine channels, undo through the window, the title of the
// enclosing window and select all; every way an edit reaches the mixer moves
// the stamp the change check trusts, and an idle check captures nothing; the
// selection a user's fader drag spreads over outlives Ctrl+Z and the redo keys.

#include "FxChainEditor.h"
#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "engine/core/ProgramFlags.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/FakePluginFormat.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Lists the property names of a captured state in the order they are stored, so that joining them
// pins the order as well as the set. The state must hold an object, since its dynamic object is
// used without a check.
juce::StringArray keysOf (const juce::var& state)
{
    juce::StringArray keys;
    for (auto& p : state.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    return keys;
}

// Reads the names in the order of the mixer's strips, so comparing two lists also catches a strip
// that came back in the wrong place.
juce::StringArray stripNames (MainComponent& main)
{
    juce::StringArray names;
    for (auto* s : main.mixer.strips)
        names.add (s->channel().identity().name);
    return names;
}

/** A state of the window with strip k's settings edited. */
juce::var withSettings (MainComponent& main, int k, const std::function<void (ChannelSettings&)>& edit)
{
    // A juce::var shares its object and array by reference, so the state is cloned before it is
    // edited. The strip's entry is cloned too and set back into the array at the end.
    auto state = main.document->captureMixerState (true).clone();
    auto entry = state["strips"][k].clone();
    // The settings come from the live channel, not from the captured entry, so k has to mean the
    // same strip in mixer.strips and in the state's "strips" array. Only what the edit touches
    // then differs from the running mixer.
    auto settings = main.mixer.strips[k]->channel().captureSettings();
    edit (settings);
    entry.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));
    state["strips"].getArray()->set (k, entry);
    return state;
}

// Gives the type code of the effect in a slot, with 0 for an empty slot, so a test can compare one
// number without a null check of its own.
int insertCode (ChannelStrip& strip, int slot)
{
    auto& effect = strip.channel().effects()[(size_t) slot];
    return effect != nullptr ? effect->typeCode() : 0;
}

constexpr int eqCode = 3, compressorCode = 4, delayCode = 6, limiterCode = 9;

/** The button of that title inside the component, null when there is none. */
juce::Button* buttonTitled (juce::Component& parent, const juce::String& title)
{
    // Searches depth first: a child is tested before its own children are, and the first match
    // ends the search. A title that occurs twice therefore yields the button met first.
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTitle() == title)
            return button;
        if (auto* found = buttonTitled (*child, title))
            return found;
    }
    return nullptr;
}

/** An effect in slot k of the strip, as a user's choice puts it there. */
InsertEffect& place (ChannelStrip& s, int k, int code, std::unique_ptr<InsertEffect> effect)
{
    // The slot gets an item for this code before that code is set as its choice. The effect itself
    // is moved into the channel last, and the reference returned is to the object the channel now
    // owns.
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, code, "Effect");
    StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
    s.channel().setInsertEffect (k, std::move (effect));
    return *s.channel().effects()[(size_t) k];
}

/** Runs the change check as the main timer does once a change has rested: a check past any
    interval sees it, and one more half a second later takes the step. */
void checkUntilRested (MixerDocument& document)
{
    document.noteUserInput(); // not folded into the starting point
    for (int pass = 0; pass < 2; ++pass)
    {
        // Both clocks are set back instead of waiting. The first pass notices the change and
        // starts its rest, so the shift of pendingSince has to be repeated in the second pass,
        // where 1000 ms covers the half second of rest and the step is taken.
        document.lastCheckTime -= 10000;
        document.pendingSince -= 1000;
        document.runChangeCheck();
    }
}

// Looks for the strip's own engine channel by address. An equal but separate engine channel would
// not count, which is how a strip rebuilt without being registered would show up.
bool registered (MainComponent& main, ChannelStrip& strip)
{
    const auto& channels = main.engine.channels;
    return std::find (channels.begin(), channels.end(), &strip.channel().engine()) != channels.end();
}
} // namespace

using MainDocument = MainFixture;

TEST_F (MainDocument, theWindowWritesBothFormsInTableOrder)
{
    main = std::make_unique<MainComponent>();
    const auto scene = main->document->captureMixerState (true);
    juce::String expected = "strips trackGroups tempo ";
    // Whether there is a device state depends on the machine the test runs on, so the key is
    // expected only when the device manager has one to write.
    if (main->deviceManager.createStateXml() != nullptr)
        expected << "audioDevice ";
    expected << "ioNames ducking playerVolumeDb toolbarKey hardware";
    EXPECT_EQ (keysOf (scene).joinIntoString (" "), expected);
    EXPECT_EQ (scene["strips"].size(), 8);
    EXPECT_EQ ((double) scene["playerVolumeDb"], 0.0);
    EXPECT_EQ (scene["hardware"]["devices"][0]["name"].toString(), "Offline Device");

    // The working form leaves out the device, names, ducking and toolbar entries and carries the
    // sample pads instead. Undo compares this form, so two captures of an unchanged mixer must
    // give the same text, as the last line checks.
    const auto working = main->document->captureMixerState (false);
    EXPECT_EQ (keysOf (working).joinIntoString (" "), "strips trackGroups tempo samplePads");
    EXPECT_EQ (MixerDocument::toJson (working), MixerDocument::toJson (main->document->captureMixerState (false)));
}

TEST_F (MainDocument, applyBringsBackTheCapturedStrips)
{
    main = std::make_unique<MainComponent>();
    // Taken before any of the edits below. The four edits cover a strip to rename, one to
    // recreate, one to take away and an order to restore, all in a single apply.
    const auto before = main->document->captureMixerState (false);
    const auto names = stripNames (*main);

    main->mixer.strips[0]->setChannelName ("Renamed");
    main->mixer.channels.remove (main->mixer.channels[5]); // Aux 1
    main->mixer.addChannel (ChannelStrip::Instrument);
    main->mixer.channels.move (0, 3);
    main->document->applyMixerState (before);

    // At once the captured state; the strip taken away goes once it has faded out.
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), MixerDocument::toJson (before));
    // The surplus instrument strip stays in mixer.strips while it fades, although the capture
    // above no longer reports it. The names can therefore only be compared after messages have run
    // for a while.
    EXPECT_TRUE (testkit::pumpUntil ([this, &names]
                                     { return stripNames (*main) == names; }));
    EXPECT_EQ (stripNames (*main), names);
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), MixerDocument::toJson (before));
    // A recreated strip needs more than the right settings: its engine channel must be in the
    // engine's list, its component must sit in the strip container, and its load gain must be
    // aimed at 1, or it would stay silent.
    for (auto* strip : main->mixer.strips)
    {
        EXPECT_TRUE (registered (*main, *strip)) << strip->channel().identity().name;
        EXPECT_EQ (strip->getParentComponent(), &main->stripContainer) << strip->channel().identity().name;
        EXPECT_EQ (strip->channel().engine().loadGainTarget.load(), 1.0f) << strip->channel().identity().name;
    }
    EXPECT_FALSE (main->isApplyingMixerState());

    // Set to a value other than 0 first, so that the 0 expected after the apply shows that the
    // apply reset it.
    ProgramFlags::tempoSource.store (2);
    // A sparse state is accepted: one strip without settings, and a tempo out of range. The 999 is
    // limited to 300, and that figure reaches both the tempo control and the program-wide flag.
    // The other seven strips leave once they have faded.
    main->document->applyMixerState (juce::JSON::parse (R"({"strips": [{"type": 4, "index": 1, "name": "Master"}], "tempo": 999})"));
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 300.0);
    EXPECT_EQ (ProgramFlags::programTempo.load(), 300.0f);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), 0);
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return main->mixer.strips.size() == 1; }));
    EXPECT_EQ (main->mixer.strips.size(), 1);
}

TEST_F (MainDocument, undoAndTitleRunThroughTheWindow)
{
    main = std::make_unique<MainComponent>();
    juce::DocumentWindow window ("", juce::Colours::black, juce::DocumentWindow::allButtons);
    // The window only borrows the main component, which the fixture owns. It is detached again at
    // the end of the test, before the local window goes out of scope.
    window.setContentNonOwned (main.get(), true);

    main->document->updateWindowTitle();
    EXPECT_EQ (window.getName(), "Zantu Mix Duvu - Untitled");

    main->mixer.strips[1]->setChannelName ("Bass");
    main->document->pushUndoIfChanged();
    // One snapshot is the starting point and the other is the rename, so a single undo leads back
    // to the default name.
    EXPECT_EQ (main->document->undoSnapshots.size(), 2u);
    main->document->undo();
    EXPECT_EQ (main->mixer.strips[1]->channel().identity().name, "Audio 2");
    EXPECT_TRUE (main->document->canRedo());
    // An undo is itself a change against the saved state, so the title gains its star without any
    // separate call to update it.
    EXPECT_EQ (window.getName(), "Zantu Mix Duvu - Untitled *");
    main->document->redo();
    EXPECT_EQ (main->mixer.strips[1]->channel().identity().name, "Bass");

    window.clearContentComponent();
}

TEST_F (MainDocument, theFxChainSlotPanelsUndoAndRedoTheMixersLastStep)
{
    // Pins the slot panels' Undo and Redo doing nothing: they asked a hook the window never filled.
    main = std::make_unique<MainComponent>();
    // This chain stands alone and sits in no strip of the mixer. If its slot buttons change a
    // strip's name, the request must have travelled from the panel to the main window's document.
    auto chain = fxchainui::makeChainWithGate();
    auto editor = fxchainui::makeChainEditor (*chain);
    ASSERT_NE (editor, nullptr);
    auto* undo = buttonTitled (*editor, "Slot 1 Undo");
    auto* redo = buttonTitled (*editor, "Slot 1 Redo");
    ASSERT_NE (undo, nullptr);
    ASSERT_NE (redo, nullptr);
    ASSERT_TRUE (undo->isVisible() && redo->isVisible()) << "a used slot shows its Undo and Redo";

    main->mixer.strips[1]->setChannelName ("Bass");
    main->document->pushUndoIfChanged();
    // triggerClick only posts the click, so the button's action runs while messages are pumped.
    // Without the wait the name would be read before the undo happened.
    undo->triggerClick();
    runMessages (20);
    EXPECT_EQ (main->mixer.strips[1]->channel().identity().name, "Audio 2") << "the slot panel's Undo took the rename back";
    EXPECT_TRUE (main->document->canRedo());
    redo->triggerClick();
    runMessages (20);
    EXPECT_EQ (main->mixer.strips[1]->channel().identity().name, "Bass") << "and its Redo made it again";

    // A fader move through the document is one step the slot panel takes back too.
    auto* strip = main->mixer.strips[2];
    // The synchronous notification runs the fader's listeners before setValue returns, so the
    // channel already holds -12 dB when the document is asked for a step on the next line.
    StripControls::fader (*strip).setValue (-12.0, juce::sendNotificationSync);
    main->document->pushUndoIfChanged();
    undo->triggerClick();
    runMessages (20);
    EXPECT_EQ (strip->channel().captureSettings().fader, 0.0);
    EXPECT_EQ (main->mixer.strips[1]->channel().identity().name, "Bass") << "one step back, not two";

    // The editor was made for the chain, so it is taken down while both the chain and the main
    // window still exist.
    editor.reset();
}

TEST_F (MainDocument, faderChangeIsOneUndoStepAndRestoresWithoutFade)
{
    main = std::make_unique<MainComponent>();
    auto* strip = main->mixer.strips[2];
    // The flag is global and the capture and the apply both run under it. Its value is noted
    // before the first capture, so that a change left behind by either would be seen at the end.
    const bool fullBefore = capturePluginStateInFull;
    const auto before = main->document->captureMixerState (false);
    StripControls::fader (*strip).setValue (-12.0, juce::sendNotificationSync);
    ASSERT_EQ (strip->channel().captureSettings().fader, -12.0);
    main->document->pushUndoIfChanged();
    EXPECT_EQ (main->document->undoSnapshots.size(), 2u);

    main->document->undo();
    EXPECT_EQ (strip->channel().captureSettings().fader, 0.0);
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), MixerDocument::toJson (before));
    // Only a swapped insert aims the load gain at 0. With the same inserts before and after, the
    // target stays at 1 and no fade-in is left waiting.
    EXPECT_EQ (strip->channel().engine().loadGainTarget.load(), 1.0f) << "a fader change swaps no insert";
    EXPECT_EQ (main->document->pendingFadeIns.size(), 0u);
    EXPECT_EQ (capturePluginStateInFull, fullBefore) << "the capture and the apply put the flag back";
    // A count above 0 would mean that a bulk apply was entered and not left again.
    EXPECT_EQ (ChannelStrip::bulkApplyDepth, 0);
}

TEST_F (MainDocument, swappedInsertsFadeTheStripDownAndUpAfter80ms)
{
    main = std::make_unique<MainComponent>();
    // Each round fills the slot with a compressor, then swaps it for a delay, so the second apply
    // replaces one running effect with another. The second round starts from the live mixer and so
    // still carries the delay in slot 1.
    for (int slot : { 1, 5 })
    {
        auto* strip = main->mixer.strips[0];
        main->document->applyMixerState (withSettings (*main, 0, [slot] (ChannelSettings& s)
                                                       { s.insertId[(size_t) slot] = compressorCode; }));
        // 200 ms of messages outlast the 80 ms until the fade up, so the first swap has settled
        // and cannot be mistaken for the one checked below.
        runMessages (200);
        ASSERT_EQ (insertCode (*strip, slot), compressorCode) << slot;

        main->document->applyMixerState (withSettings (*main, 0, [slot] (ChannelSettings& s)
                                                       { s.insertId[(size_t) slot] = delayCode; }));
        // Right after the apply the new effect is already in place while the gain is aimed at 0.
        // The way back up to 1 comes later from the message loop, hence the second wait.
        EXPECT_EQ (insertCode (*strip, slot), delayCode) << slot;
        EXPECT_EQ (strip->channel().engine().loadGainTarget.load(), 0.0f) << slot;
        EXPECT_EQ (main->mixer.strips[1]->channel().engine().loadGainTarget.load(), 1.0f) << "unchanged strips are not faded";
        runMessages (200);
        EXPECT_EQ (strip->channel().engine().loadGainTarget.load(), 1.0f) << slot;
    }

    main->document->applyMixerState (withSettings (*main, 0, [] (ChannelSettings& s)
                                                   { s.fader = -4.0; }));
    EXPECT_EQ (main->mixer.strips[0]->channel().engine().loadGainTarget.load(), 1.0f) << "a fader change is not faded";
    EXPECT_EQ (main->mixer.strips[0]->channel().captureSettings().fader, -4.0);
}

TEST_F (MainDocument, aSceneStateRebuildsTheMixerInAFreshWindow)
{
    main = std::make_unique<MainComponent>();
    // Each of these applies starts from a fresh capture of the running mixer, so the edits add up:
    // by the time the tempo is set, strips 0, 1 and 7 all carry their changes.
    main->document->applyMixerState (withSettings (*main, 0, [] (ChannelSettings& s)
                                                   {
        s.insertId[0] = compressorCode;
        s.insertId[5] = eqCode;
        s.fader = -3.5;
        s.panValue = -40.0; }));
    main->document->applyMixerState (withSettings (*main, 1, [] (ChannelSettings& s)
                                                   {
        s.outputId = 2; // Group 1
        s.insertId[0] = delayCode; }));
    main->document->applyMixerState (withSettings (*main, 7, [] (ChannelSettings& s)
                                                   { s.insertId[0] = limiterCode; }));
    main->document->applyMixerState ([this]
                                     {
        auto state = main->document->captureMixerState (true).clone();
        state.getDynamicObject()->setProperty ("tempo", 97.0);
        return state; }());
    runMessages (200);
    // Both forms are kept as text, so they no longer depend on the window that is destroyed next.
    const auto scene = MixerDocument::toJson (main->document->captureMixerState (true));
    const auto working = MixerDocument::toJson (main->document->captureMixerState (false));
    main.reset();

    main = std::make_unique<MainComponent>();
    const auto fresh = MixerDocument::toJson (main->document->captureMixerState (false));
    // Guards the comparison below: if a new window already matched the edited mixer, the test
    // would pass without the apply doing anything.
    ASSERT_NE (fresh, working);
    // The scene form is what goes in, and the working form is what is compared. A setting the
    // scene form dropped on the way would make the two texts differ.
    main->document->applyMixerState (juce::JSON::parse (scene));
    runMessages (200);
    EXPECT_EQ (MixerDocument::toJson (main->document->captureMixerState (false)), working);
    EXPECT_EQ (insertCode (*main->mixer.strips[0], 5), eqCode);
    EXPECT_EQ (insertCode (*main->mixer.strips[7], 0), limiterCode);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 97.0);
}

TEST_F (MainDocument, selectAllAnchorsTheFirstStrip)
{
    main = std::make_unique<MainComponent>();
    // A strip in the middle is selected first, so an anchor left over from an earlier selection
    // would be strip 4 and not the first strip.
    main->mixer.strips[4]->setSelected (true);
    main->document->selectAllChannels();
    ASSERT_EQ (main->mixer.selectionStrips().size(), (size_t) main->mixer.strips.size());
    for (int i = 0; i < main->mixer.strips.size(); ++i)
        EXPECT_EQ (main->mixer.selectionStrips()[(size_t) i], main->mixer.strips[i]);
    EXPECT_EQ (main->mixer.anchorStrip(), main->mixer.strips[0]);
    StripSelection::clearSelection (main->mixer.channels);
}

TEST_F (MainDocument, scenesAndTheProjectFileRunThroughTheWindowsMenus)
{
    juce::StringArray shown;
    // Messages and file choosers go through static hooks, replaced here before the window is made.
    // Titles are recorded instead of shown, and no dialog blocks the test.
    MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String&)
    { shown.add (title); };
    std::vector<SceneFileRequest> choosers;
    juce::File chooseNext;
    // The chooser answers at once with whatever chooseNext holds at that moment, because it is
    // captured by reference. The file must therefore be set before the action that asks for it.
    MainSceneHost::chooserLauncher() = [&] (const SceneFileRequest& request, std::function<void (const juce::File&)> done)
    {
        choosers.push_back (request);
        done (chooseNext);
    };

    main = std::make_unique<MainComponent>();
    ASSERT_EQ (main->sceneDocument->scenes.size(), 1u);
    EXPECT_EQ (main->widgets.sceneBox.getItemId (0), SceneDocument::importFromOtherSceneId);
    EXPECT_EQ (main->widgets.sceneBox.getText(), "Init Scene");

    // A second scene with Audio 1 at -9 dB, stored through the window; untitled, so Save As.
    main->document->applyMixerState (withSettings (*main, 0, [] (ChannelSettings& s)
                                                   { s.fader = -9.0; }));
    // The chosen name ends in .txt, yet the project is expected as Gig.zantulite: saving puts the
    // project's own extension in place of the one picked.
    chooseNext = home->root().getChildFile ("Gig.txt");
    main->sceneBoxControl.confirmAndStoreScene ("Loud");
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_TRUE (choosers[0].save);
    const auto project = home->root().getChildFile ("Gig.zantulite");
    ASSERT_TRUE (project.existsAsFile());
    EXPECT_EQ (main->document->currentFile, project);
    EXPECT_FALSE (main->document->unsavedChanges);
    EXPECT_EQ (main->widgets.storeSceneButton.getButtonText(), "Saved");
    EXPECT_EQ (main->widgets.sceneBox.getText(), "Loud");

    // The File menu: recent files from 1000, the scene submenu in its own range.
    juce::PopupMenu fileMenu;
    std::function<void (int)> handler;
    // While these pointers are set, showFileMenu hands over its menu and its handler. The pointers
    // are cleared straight after, and the kept handler lets the test choose an item by its id.
    main->commandsControl.captureMenu = &fileMenu;
    main->commandsControl.captureHandler = &handler;
    main->commandsControl.showFileMenu();
    main->commandsControl.captureMenu = nullptr;
    main->commandsControl.captureHandler = nullptr;
    std::vector<int> ids;
    // The second argument makes the iterator enter submenus, which is where the scene items are.
    // Entries with id 0, such as separators, cannot be chosen and are skipped.
    for (juce::PopupMenu::MenuItemIterator it (fileMenu, true); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back (it.getItem().itemID);
    EXPECT_NE (std::find (ids.begin(), ids.end(), 1000), ids.end()) << "the project is the first recent file";
    EXPECT_NE (std::find (ids.begin(), ids.end(), SceneDocument::fileMenuSceneOffset + SceneDocument::sceneMenuBase), ids.end());

    // Recalling the first scene from the File menu brings back its fader.
    handler (SceneDocument::fileMenuSceneOffset + SceneDocument::sceneMenuBase);
    EXPECT_EQ (main->sceneDocument->activeScene, 0);
    EXPECT_EQ (main->mixer.strips[0]->channel().captureSettings().fader, 0.0);
    main->sceneDocument->saveFile();
    main.reset();

    // A fresh window opens the last project at start-up, on the scene that was active.
    main = std::make_unique<MainComponent>();
    ASSERT_EQ (main->sceneDocument->scenes.size(), 2u);
    EXPECT_EQ (main->sceneDocument->scenes[1].name, "Loud");
    EXPECT_EQ (main->document->currentFile, project);
    main->sceneDocument->recallScene (1);
    EXPECT_EQ (main->mixer.strips[0]->channel().captureSettings().fader, -9.0);

    // New: one "Init Scene", untitled; the unsaved mixer asks first.
    main->mixer.strips[0]->applySettings ([&]
                                          {
        auto s = main->mixer.strips[0]->channel().captureSettings();
        s.fader = -1.0;
        return s; }());
    main->sceneDocument->newFile();
    EXPECT_EQ (shown.joinIntoString ("|"), "Unsaved Changes") << "the sink answers Cancel: nothing happens";
    EXPECT_EQ (main->sceneDocument->scenes.size(), 2u);
    // The live mixer is written into the active scene before saving. Mixer, scene and file then
    // agree, and the second newFile goes through without a question.
    main->sceneDocument->scenes[main->sceneDocument->activeScene].state = main->document->captureMixerState (true);
    main->sceneDocument->saveFile();
    main->sceneDocument->newFile();
    ASSERT_EQ (main->sceneDocument->scenes.size(), 1u);
    EXPECT_EQ (main->document->currentFile, juce::File());
    EXPECT_EQ (main->mixer.strips.size(), 8);

    // A damaged project: "Open Failed", the document as it was.
    const auto damaged = home->root().getChildFile ("x.zantulite");
    // The property list breaks off after a key, so parsing cannot succeed. The scene count checked
    // below shows that the failed open left the current document in place.
    damaged.replaceWithText ("<?xml version=\"1.0\"?><plist><dict><key>scenes</key>");
    main->startupControl.openFile (damaged);
    EXPECT_EQ (shown[shown.size() - 1], "Open Failed");
    EXPECT_EQ (main->sceneDocument->scenes.size(), 1u);

    // Both hooks refer to local variables of this test, so they must be emptied before those
    // variables go out of scope.
    MainSceneHost::messageSink() = nullptr;
    MainSceneHost::chooserLauncher() = nullptr;
}

TEST_F (MainDocument, importedChannelsArriveAsNewStripsWithTheirRoutingRepaired)
{
    main = std::make_unique<MainComponent>();
    // The source scene: Audio 1 to Group 1, Audio 2 to Group 1 as well, an Aux fed by output 2
    // of Instrument 1, the Group itself.
    auto source = withSettings (*main, 0, [] (ChannelSettings& s)
                                { s.outputId = 2; });
    auto entries = source["strips"].clone();
    // Finds a strip's entry by its type and index, not by its position in the array. An empty var
    // comes back when there is no such entry.
    const auto entryOf = [&] (int type, int index)
    {
        for (const auto& e : *entries.getArray())
            if ((int) e["type"] == type && (int) e["index"] == index)
                return e;
        return juce::var();
    };
    auto aux = entryOf (2, 1).clone();
    auto auxSettings = aux["settings"].clone();
    // The input id packs the instrument's index times 128 plus the output number. Instrument 1
    // with output 2 gives 0x60000000 + 130, which is 0x60000082.
    auxSettings.getDynamicObject()->setProperty ("inputId", 0x60000000 + 128 * 1 + 2);
    aux.getDynamicObject()->setProperty ("settings", auxSettings);
    auto state = source.clone();
    state.getDynamicObject()->setProperty ("strips", juce::Array<juce::var> { entryOf (0, 1), entryOf (1, 1), aux, entryOf (3, 1) });
    main->sceneDocument->scenes.push_back ({ "Band", state, false });
    // Kept as text so that the check at the end can tell whether the import wrote its repaired
    // routing or new numbers back into the stored scene.
    const auto before = MixerDocument::toJson (main->sceneDocument->scenes[1].state);

    const auto items = ChannelImport::collect (main->sceneDocument->scenes[1].state);
    const auto rows = ChannelImport::buildRows (items, [] (const juce::String& t)
                                                { return t; });
    ASSERT_EQ (rows.rows.size(), 4u);
    // Parent is the position of another row: row 1 is the instrument, whose output feeds the Aux
    // in row 2.
    EXPECT_EQ (rows.rows[2].parent, 1) << "the Aux under its instrument";

    // Audio 1 with the Instrument and its Aux, without the Group.
    const int stripsBefore = main->mixer.strips.size();
    // The last list holds the chosen rows. Row 3, the Group, is left out, so the import has to
    // deal with an output that points to a strip it does not bring.
    main->mixer.importChannels (items, rows.order, { 0, 1, 2 });
    ASSERT_EQ (main->mixer.strips.size(), stripsBefore + 3);
    // The new strips are left selected, in the order of their rows, and that is how the test finds
    // them.
    ASSERT_EQ (main->mixer.selectionStrips().size(), 3u);
    auto* audio = main->mixer.selectionStrips()[0];
    auto* instrument = main->mixer.selectionStrips()[1];
    auto* importedAux = main->mixer.selectionStrips()[2];
    EXPECT_EQ (audio->channel().identity().index, 5) << "numbered above this mixer's Audio channels";
    EXPECT_EQ (instrument->channel().identity().index, 2);
    EXPECT_EQ (audio->channel().captureSettings().outputId, 26) << "its Group did not come along";
    // The Aux has to follow the instrument's new number. The instrument became index 2, so the id
    // moves from 0x60000082 to 0x60000000 + 256 + 2, which is 0x60000102. With the old id it would
    // listen to the instrument that was there before.
    EXPECT_EQ (importedAux->channel().captureSettings().inputId, 0x60000000 + 128 * instrument->channel().identity().index + 2);
    EXPECT_TRUE (main->document->unsavedChanges);
    EXPECT_EQ (MixerDocument::toJson (main->sceneDocument->scenes[1].state), before) << "the source scene is never changed";
    StripSelection::clearSelection (main->mixer.channels);
}

TEST_F (MainDocument, fileNewGivesTheMasterItsOutputAtOnceAndNothingSettlesLater)
{
    // The default channels' Master stood on output 1 until its output was chosen later (at
    // start-up, or by a rebuild of its lists after File > New): the untouched mixer counted as
    // changed, so New asked to save it, and a click after New marked the new project changed.
    main = std::make_unique<MainComponent>();
    main->sceneDocument->newFile();
    EXPECT_FALSE (main->document->unsavedChanges) << "New asked to save an untouched mixer";
    ASSERT_EQ (main->mixer.strips.size(), 8);
    ASSERT_EQ (main->sceneDocument->scenes.size(), 1u);
    auto* master = findStrip (*main, ChannelStrip::Master, 1);
    ASSERT_NE (master, nullptr);
    // Checked before any messages have run, so the output must come from newFile itself and not
    // from something that happens later.
    EXPECT_EQ (master->outputIds()[0], main->startupControl.startup.defaultMasterOut);
    const auto fresh = juce::JSON::toString (main->document->captureMixerState (false));
    // A second and a half lets timers and posted messages do their work. If any of them still
    // adjusted the new mixer, the text or the unsaved flag would change.
    runMessages (1500);
    EXPECT_EQ (juce::JSON::toString (main->document->captureMixerState (false)), fresh);
    EXPECT_FALSE (main->document->unsavedChanges);
}

TEST_F (MainDocument, everyEditMovesTheStampAndBecomesAStepWhileIdleChecksCaptureNothing)
{
    // A path the stamp missed would lose its undo step without a trace.
    main = std::make_unique<MainComponent>();
    auto& document = *main->document;
    auto& strip = *findStrip (*main, 0, 2);
    auto& eq = place (strip, 0, eqCode, Channel::effectCreator (eqCode));
    constexpr int chainCode = 37, hostedCode = 0x40000101;
    auto& chain = place (strip, 1, chainCode, fxchainui::makeChainWithGate());
    // Casting to a reference throws if the slot holds anything else, so a wrong effect stops the
    // test here. The reference to the fake plug-in inside lets a case below change its state
    // directly.
    auto& hosted = dynamic_cast<HostedPluginEffect&> (
        place (strip, 2, hostedCode,
               std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Fake")),
                                                     hostedCode, false)));
    auto& plugin = dynamic_cast<fakeplugins::FakeInstance&> (*hosted.instance);
    auto& keyed = place (strip, 3, compressorCode, Channel::effectCreator (compressorCode));
    ASSERT_GE (keyed.keyParamIndex(), 0) << "a capture carries the extra key sources of an effect with a key input";
    // A copy of the groups, put back at the end of the test, since group 41 is added only so that
    // its name can be edited.
    const auto groupsBefore = main->mixer.channels.groups.list;
    main->mixer.channels.groups.list.push_back ({ 41, "Drums", 0xff336699, false });
    strip.channel().setIdentityField (&ChannelModel::Identity::group, 41);
    // Everything placed so far is taken in as a step and allowed to rest. Otherwise the first case
    // would find the setup mixed with its own edit.
    main->document->pushUndoIfChanged();
    checkUntilRested (document);

    // A missing stamp reads as 0 here, and two missing stamps would look equal. That is why the
    // test requires a value before it compares any.
    const auto stamp = [this]
    { return main->mixerHost.workingFormStamp().value_or (0); };
    // Runs five checks, each moved past the interval, and returns how many of them captured the
    // mixer. The result is 0 only if the unmoved stamp was enough for all five.
    const auto idleChecksCapture = [&document]
    {
        const int before = document.changeCheckCaptures;
        for (int check = 0; check < 5; ++check)
        {
            document.lastCheckTime -= 10000;
            document.runChangeCheck();
        }
        return document.changeCheckCaptures - before;
    };
    ASSERT_TRUE (main->mixerHost.workingFormStamp().has_value());
    // The window's timers run (the strip sync, the readouts, the change check) and what their
    // first ticks settle is taken in; then they run on, and a mixer at rest moves nothing. (The
    // change check's interval follows the cost of a capture, so on a slow machine the window's
    // own check may not come within the first wait.)
    runMessages (400);
    checkUntilRested (document);
    runMessages (400);
    EXPECT_EQ (idleChecksCapture(), 0) << "a mixer at rest";

    // Builds the address under which a learned control finds its target: the channel's key, a
    // slash, then the path, such as "pan" or "fx0/" with the parameter's name.
    const auto learned = [&strip] (const juce::String& path)
    { return strip.channelKey() + "/" + path; };
    const auto* eqParam = eq.paramInfo (1);
    ASSERT_NE (eqParam, nullptr);
    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    // The cases run in order on the same mixer, and each edit stays in place for the next. Every
    // edit must therefore give a value that differs from the current one, or no stamp and no step
    // would follow.
    const Case cases[] = {
        { "a fader gesture", [&]
          { StripControls::fader (strip).setValue (-12.0, juce::sendNotificationSync); } },
        { "the web remote", [&]
          { main->webRemoteControl.handleCommand (juce::JSON::parse ("{\"c\":\"fader\",\"t\":0,\"i\":1,\"db\":-30}")); } },
        { "a learned control", [&]
          { main->learnHost.applyLearnedValue (learned ("pan"), 20, false); } },
        { "the arm switch", [&]
          { StripControls::armButton (strip).setToggleState (true, juce::sendNotificationSync); } },
        { "a rename", [&]
          { strip.setChannelName ("Bass"); } },
        { "an editor window's size", [&]
          { strip.channel().model().setEditorSize (0, { 420, 300 }); } },
        { "an effect parameter as its editor stores it", [&]
          { eq.params[1].store (eq.getParam (1) == eqParam->max ? eqParam->min : eqParam->max); } },
        { "an effect parameter from learn", [&]
          { main->learnHost.applyLearnedValue (learned ("fx0/" + juce::String (eqParam->name)), 17, false); } },
        { "an effect's key source", [&]
          { keyed.extraKeySources[0].store (4); } },
        { "an effect's preset name", [&]
          { eq.presetName = "Warm"; } },
        { "an FX Chain inner effect", [&]
          {
              // Moves the parameter to its maximum, or to its minimum if it already stands there,
              // so the value is sure to change whatever the default is.
              chain.forEachInnerEffect ([] (InsertEffect& inner, const InsertEffect::ParamSetter& set)
                                        {
                  const auto* info = inner.paramInfo (0);
                  set (0, inner.getParam (0) == info->max ? info->min : info->max); });
          } },
        { "a hosted plug-in's own state", [&]
          {
              // The new state is in place before the plug-in reports it, so a listener that reads
              // the state on the notice finds the changed one.
              plugin.state = "changed";
              plugin.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
          } },
        { "the tempo", [&]
          { main->mixerHost.setTempo (97.0); } },
        { "a group's name", [&]
          { main->mixer.channels.groups.list.back().name = "Kit"; } },
        { "a sample pad", [&]
          { main->engine.pads.pads[3].name = "Snare"; } },
    };
    for (const auto& c : cases)
    {
        // The stamp and the number of steps are read just before the edit. Afterwards the stamp
        // only has to differ, while the history must have grown by exactly one: no more for an
        // edit that touches several values, no less for one that was overlooked.
        const auto before = stamp();
        const auto steps = document.undoSnapshots.size();
        c.edit();
        EXPECT_NE (stamp(), before) << c.what;
        checkUntilRested (document);
        EXPECT_EQ (document.undoSnapshots.size(), steps + 1) << c.what << ": its step";
        EXPECT_EQ (idleChecksCapture(), 0) << c.what << ": at rest again";
    }
    juce::MemoryBlock held;
    // The settings refer to the plug-in's state by a key. Resolving the key gives Base64 text,
    // which decodes to the very bytes the fake plug-in reported.
    ASSERT_TRUE (held.fromBase64Encoding (HostedPluginEffect::resolveParamString (hosted.stateKey)));
    EXPECT_EQ (held.toString(), "changed") << "the steps hold the plug-in's state as it reported it";
    EXPECT_TRUE (document.undoJson.contains (hosted.stateKey));
    EXPECT_TRUE (document.undoJson.contains ("Snare"));

    main->mixer.channels.groups.list = groupsBefore;
}

namespace
{
/** A user's hand on the window: a left-button drag from a fader's handle and key presses, given
    to the window's peer as the window system gives them. Each gesture comes a while after the
    last, so no press counts as a double click. */
struct WindowHand
{
    explicit WindowHand (MainComponent& m) : main (m) {}

    /** Drags the strip's fader from its handle by dy pixels (up is negative). */
    void dragFader (ChannelStrip& strip, float dy)
    {
        // The assertions in this helper end only the helper, not the test that called it. The
        // caller therefore checks for itself that the drag moved the fader.
        auto& fader = StripControls::fader (strip);
        auto* peer = main.getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (fader.isShowing());
        // The peer takes positions relative to the window, so the handle is worked out in the
        // fader, at half its width and at the height of its current value, and then converted to
        // the main component.
        const auto handle = main.getLocalPoint (&fader, juce::Point<float> (fader.getWidth() * 0.5f, fader.getPositionOfValue (fader.getValue())));
        ASSERT_EQ (main.getComponentAt (handle.roundToInt()), &fader) << "the handle lies under the pointer";
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
        {
            clockMs += 20;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, clockMs);
        };
        // Two seconds on the event clock separate this press from the last one. The clock is only
        // counted up, 20 ms for each event, so nothing really waits.
        clockMs += 2000;
        // The pointer first arrives without a button, then presses at the same spot. Four moves
        // follow, at 10, 20, 30 and 40 pixels for a dy of 40, and the last event lets go of the
        // button at the end point.
        send (handle, {});
        send (handle, left);
        for (int step = 1; step <= 4; ++step)
            send (handle.translated (0.0f, dy * (float) step / 4.0f), left);
        send (handle.translated (0.0f, dy), {});
    }

    // Returns whether the window used the key, so false means either no peer or a key that nothing
    // handled.
    bool press (const juce::KeyPress& key)
    {
        auto* peer = main.getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    MainComponent& main;
    juce::int64 clockMs = juce::Time::currentTimeMillis();
};

double faderDb (ChannelStrip& strip) { return strip.channel().captureSettings().fader; }
} // namespace

// Regression: an undo or redo deselected every channel (the applied snapshot rebuilds the
// mixer), so after Ctrl+Z the next fader move of one selected channel reached it alone.
TEST_F (MainDocument, theSelectedChannelsStaySelectedThroughUndoAndRedoSoTheNextFaderMoveSpreads)
{
    // The gestures need a real window with a peer, so without a display the test is skipped and
    // does not fail.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    main = std::make_unique<MainComponent>();
    showInFront();
    auto* audio1 = findStrip (*main, ChannelStrip::Audio, 1);
    auto* audio2 = findStrip (*main, ChannelStrip::Audio, 2);
    ASSERT_TRUE (audio1 != nullptr && audio2 != nullptr);
    auto& chosen = main->mixer.channels.selection();
    chosen.clear();
    audio1->setSelected (true);
    audio2->setSelected (true);
    WindowHand hand (*main);

    // The order matters: the selection is later compared with a list that has Audio 1 first and
    // Audio 2 second.
    const auto selectBoth = [&]
    {
        chosen.clear();
        audio1->setSelected (true);
        audio2->setSelected (true);
    };
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 0);
    const struct
    {
        const char* what;
        bool redo;
        juce::KeyPress key;
    } steps[] = {
        { "Ctrl+Z", false, ctrlZ },
        { "Ctrl+Shift+Z", true, juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0) },
        { "Ctrl+Y", true, juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0) },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        selectBoth();
        const auto from1 = faderDb (*audio1), from2 = faderDb (*audio2);
        hand.dragFader (*audio1, 40.0f);
        ASSERT_NE (faderDb (*audio1), from1) << "the drag moved the fader";
        // Compares how far each fader moved in dB and not where it stands, since after several
        // rounds the two need not be level.
        ASSERT_NEAR (faderDb (*audio2) - from2, faderDb (*audio1) - from1, 1.0e-6) << "the selected channels move together";
        main->document->pushUndoIfChanged();
        // A redo needs something to redo, so the drag is undone through the document first. The
        // strips are selected again because only the key press is under test here, not this
        // preparing undo.
        if (step.redo)
        {
            main->document->undo();
            selectBoth();
        }

        const auto before = faderDb (*audio1);
        ASSERT_TRUE (hand.press (step.key));
        // The key must be taken and the fader must move. Otherwise an intact selection would prove
        // nothing, as no snapshot would have been applied.
        ASSERT_NE (faderDb (*audio1), before) << "the key stepped the mixer";
        EXPECT_EQ (chosen.channels(), (std::vector<Channel*> { &audio1->channel(), &audio2->channel() }));

        const auto db1 = faderDb (*audio1), db2 = faderDb (*audio2);
        // Dragged the other way and only half as far, from wherever the key press left the faders.
        // The first strip has to move, or the equal distances on the next line would be two zeros.
        hand.dragFader (*audio1, -20.0f);
        ASSERT_NE (faderDb (*audio1), db1);
        EXPECT_NEAR (faderDb (*audio2) - db2, faderDb (*audio1) - db1, 1.0e-6) << "the next move reaches both";
        // Closes this drag as a step of its own, so the next round's drag does not share a step
        // with it.
        main->document->pushUndoIfChanged();
    }
}
