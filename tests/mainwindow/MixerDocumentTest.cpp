// The mixer document on the real main window: the two forms as this window
// writes them, an apply that brings back removed, renamed and surplus strips
// with their engine channels, undo through the window, the title of the
// enclosing window and select all.

#include "FxChainEditor.h"
#include "MainFixture.h"

#include "engine/core/ProgramFlags.h"

namespace
{
juce::StringArray keysOf (const juce::var& state)
{
    juce::StringArray keys;
    for (auto& p : state.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    return keys;
}

juce::StringArray stripNames (MainComponent& main)
{
    juce::StringArray names;
    for (auto* s : main.strips)
        names.add (s->name);
    return names;
}

/** A state of the window with strip k's settings edited. */
juce::var withSettings (MainComponent& main, int k, const std::function<void (ChannelSettings&)>& edit)
{
    auto state = main.captureMixerState (true).clone();
    auto entry = state["strips"][k].clone();
    auto settings = main.strips[k]->captureSettings();
    edit (settings);
    entry.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));
    state["strips"].getArray()->set (k, entry);
    return state;
}

int insertCode (ChannelStrip& strip, int slot)
{
    auto& effect = strip.insertEffects[(size_t) slot];
    return effect != nullptr ? effect->typeCode() : 0;
}

constexpr int eqCode = 3, compressorCode = 4, delayCode = 6, limiterCode = 9;

/** The button of that title inside the component, null when there is none. */
juce::Button* buttonTitled (juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTitle() == title)
            return button;
        if (auto* found = buttonTitled (*child, title))
            return found;
    }
    return nullptr;
}

bool registered (MainComponent& main, ChannelStrip& strip)
{
    const auto& channels = main.engine.channels;
    return std::find (channels.begin(), channels.end(), &strip.engineChannel) != channels.end();
}
} // namespace

using MainDocument = MainFixture;

TEST_F (MainDocument, theWindowWritesBothFormsInTableOrder)
{
    main = std::make_unique<MainComponent>();
    const auto scene = main->captureMixerState (true);
    juce::String expected = "strips trackGroups tempo ";
    if (main->deviceManager.createStateXml() != nullptr)
        expected << "audioDevice ";
    expected << "ioNames ducking playerVolumeDb toolbarKey hardware";
    EXPECT_EQ (keysOf (scene).joinIntoString (" "), expected);
    EXPECT_EQ (scene["strips"].size(), 8);
    EXPECT_EQ ((double) scene["playerVolumeDb"], 0.0);
    EXPECT_EQ (scene["hardware"]["devices"][0]["name"].toString(), "Offline Device");

    const auto working = main->captureMixerState (false);
    EXPECT_EQ (keysOf (working).joinIntoString (" "), "strips trackGroups tempo samplePads");
    EXPECT_EQ (MixerDocument::toJson (working), MixerDocument::toJson (main->captureMixerState (false)));
}

TEST_F (MainDocument, applyBringsBackTheCapturedStrips)
{
    main = std::make_unique<MainComponent>();
    const auto before = main->captureMixerState (false);
    const auto names = stripNames (*main);

    main->strips[0]->name = "Renamed";
    main->strips.remove (5); // Aux 1
    main->addChannel (ChannelStrip::Instrument);
    main->strips.move (0, 3);
    main->applyMixerState (before);

    // At once the captured state; the strip taken away goes once it has faded out.
    EXPECT_EQ (MixerDocument::toJson (main->captureMixerState (false)), MixerDocument::toJson (before));
    EXPECT_TRUE (testkit::pumpUntil ([this, &names]
                                     { return stripNames (*main) == names; }));
    EXPECT_EQ (stripNames (*main), names);
    EXPECT_EQ (MixerDocument::toJson (main->captureMixerState (false)), MixerDocument::toJson (before));
    for (auto* strip : main->strips)
    {
        EXPECT_TRUE (registered (*main, *strip)) << strip->name;
        EXPECT_EQ (strip->getParentComponent(), &main->stripContainer) << strip->name;
        EXPECT_EQ (strip->engineChannel.loadGainTarget.load(), 1.0f) << strip->name;
    }
    EXPECT_FALSE (main->isApplyingMixerState());

    ProgramFlags::tempoSource.store (2);
    main->applyMixerState (juce::JSON::parse (R"({"strips": [{"type": 4, "index": 1, "name": "Master"}], "tempo": 999})"));
    EXPECT_EQ (main->currentTempoBpm, 300.0);
    EXPECT_EQ (ProgramFlags::programTempo.load(), 300.0f);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), 0);
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return main->strips.size() == 1; }));
    EXPECT_EQ (main->strips.size(), 1);
}

TEST_F (MainDocument, undoAndTitleRunThroughTheWindow)
{
    main = std::make_unique<MainComponent>();
    juce::DocumentWindow window ("", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setContentNonOwned (main.get(), true);

    main->updateWindowTitle();
    EXPECT_EQ (window.getName(), "Zantu Mix Duvu - Untitled");

    main->strips[1]->name = "Bass";
    main->pushUndoIfChanged();
    EXPECT_EQ (main->document->undoSnapshots.size(), 2u);
    main->undo();
    EXPECT_EQ (main->strips[1]->name, "Audio 2");
    EXPECT_TRUE (main->canRedo());
    EXPECT_EQ (window.getName(), "Zantu Mix Duvu - Untitled *");
    main->redo();
    EXPECT_EQ (main->strips[1]->name, "Bass");

    window.clearContentComponent();
}

TEST_F (MainDocument, theFxChainSlotPanelsUndoAndRedoTheMixersLastStep)
{
    // Pins the slot panels' Undo and Redo doing nothing: they asked a hook the window never filled.
    main = std::make_unique<MainComponent>();
    auto chain = fxchainui::makeChainWithGate();
    auto editor = fxchainui::makeChainEditor (*chain);
    ASSERT_NE (editor, nullptr);
    auto* undo = buttonTitled (*editor, "Slot 1 Undo");
    auto* redo = buttonTitled (*editor, "Slot 1 Redo");
    ASSERT_NE (undo, nullptr);
    ASSERT_NE (redo, nullptr);
    ASSERT_TRUE (undo->isVisible() && redo->isVisible()) << "a used slot shows its Undo and Redo";

    main->strips[1]->name = "Bass";
    main->pushUndoIfChanged();
    undo->triggerClick();
    runMessages (20);
    EXPECT_EQ (main->strips[1]->name, "Audio 2") << "the slot panel's Undo took the rename back";
    EXPECT_TRUE (main->canRedo());
    redo->triggerClick();
    runMessages (20);
    EXPECT_EQ (main->strips[1]->name, "Bass") << "and its Redo made it again";

    // A fader move through the document is one step the slot panel takes back too.
    auto* strip = main->strips[2];
    strip->fader.setValue (-12.0, juce::sendNotificationSync);
    main->pushUndoIfChanged();
    undo->triggerClick();
    runMessages (20);
    EXPECT_EQ (strip->captureSettings().fader, 0.0);
    EXPECT_EQ (main->strips[1]->name, "Bass") << "one step back, not two";

    editor.reset();
}

TEST_F (MainDocument, faderChangeIsOneUndoStepAndRestoresWithoutFade)
{
    main = std::make_unique<MainComponent>();
    auto* strip = main->strips[2];
    const bool fullBefore = capturePluginStateInFull;
    const auto before = main->captureMixerState (false);
    strip->fader.setValue (-12.0, juce::sendNotificationSync);
    ASSERT_EQ (strip->captureSettings().fader, -12.0);
    main->pushUndoIfChanged();
    EXPECT_EQ (main->document->undoSnapshots.size(), 2u);

    main->undo();
    EXPECT_EQ (strip->captureSettings().fader, 0.0);
    EXPECT_EQ (MixerDocument::toJson (main->captureMixerState (false)), MixerDocument::toJson (before));
    EXPECT_EQ (strip->engineChannel.loadGainTarget.load(), 1.0f) << "a fader change swaps no insert";
    EXPECT_EQ (main->document->pendingFadeIns.size(), 0u);
    EXPECT_EQ (capturePluginStateInFull, fullBefore) << "the capture and the apply put the flag back";
    EXPECT_EQ (ChannelStrip::bulkApplyDepth, 0);
}

TEST_F (MainDocument, swappedInsertsFadeTheStripDownAndUpAfter80ms)
{
    main = std::make_unique<MainComponent>();
    for (int slot : { 1, 5 })
    {
        auto* strip = main->strips[0];
        main->applyMixerState (withSettings (*main, 0, [slot] (ChannelSettings& s)
                                             { s.insertId[(size_t) slot] = compressorCode; }));
        runMessages (200);
        ASSERT_EQ (insertCode (*strip, slot), compressorCode) << slot;

        main->applyMixerState (withSettings (*main, 0, [slot] (ChannelSettings& s)
                                             { s.insertId[(size_t) slot] = delayCode; }));
        EXPECT_EQ (insertCode (*strip, slot), delayCode) << slot;
        EXPECT_EQ (strip->engineChannel.loadGainTarget.load(), 0.0f) << slot;
        EXPECT_EQ (main->strips[1]->engineChannel.loadGainTarget.load(), 1.0f) << "unchanged strips are not faded";
        runMessages (200);
        EXPECT_EQ (strip->engineChannel.loadGainTarget.load(), 1.0f) << slot;
    }

    main->applyMixerState (withSettings (*main, 0, [] (ChannelSettings& s)
                                         { s.fader = -4.0; }));
    EXPECT_EQ (main->strips[0]->engineChannel.loadGainTarget.load(), 1.0f) << "a fader change is not faded";
    EXPECT_EQ (main->strips[0]->captureSettings().fader, -4.0);
}

TEST_F (MainDocument, aSceneStateRebuildsTheMixerInAFreshWindow)
{
    main = std::make_unique<MainComponent>();
    main->applyMixerState (withSettings (*main, 0, [] (ChannelSettings& s)
                                         {
        s.insertId[0] = compressorCode;
        s.insertId[5] = eqCode;
        s.fader = -3.5;
        s.panValue = -40.0; }));
    main->applyMixerState (withSettings (*main, 1, [] (ChannelSettings& s)
                                         {
        s.outputId = 2; // Group 1
        s.insertId[0] = delayCode; }));
    main->applyMixerState (withSettings (*main, 7, [] (ChannelSettings& s)
                                         { s.insertId[0] = limiterCode; }));
    main->applyMixerState ([this]
                           {
        auto state = main->captureMixerState (true).clone();
        state.getDynamicObject()->setProperty ("tempo", 97.0);
        return state; }());
    runMessages (200);
    const auto scene = MixerDocument::toJson (main->captureMixerState (true));
    const auto working = MixerDocument::toJson (main->captureMixerState (false));
    main.reset();

    main = std::make_unique<MainComponent>();
    const auto fresh = MixerDocument::toJson (main->captureMixerState (false));
    ASSERT_NE (fresh, working);
    main->applyMixerState (juce::JSON::parse (scene));
    runMessages (200);
    EXPECT_EQ (MixerDocument::toJson (main->captureMixerState (false)), working);
    EXPECT_EQ (insertCode (*main->strips[0], 5), eqCode);
    EXPECT_EQ (insertCode (*main->strips[7], 0), limiterCode);
    EXPECT_EQ (main->currentTempoBpm, 97.0);
}

TEST_F (MainDocument, selectAllAnchorsTheFirstStrip)
{
    main = std::make_unique<MainComponent>();
    main->strips[4]->setSelected (true);
    main->selectAllChannels();
    ASSERT_EQ (ChannelStrip::selectedStrips.size(), (size_t) main->strips.size());
    for (int i = 0; i < main->strips.size(); ++i)
        EXPECT_EQ (ChannelStrip::selectedStrips[(size_t) i], main->strips[i]);
    EXPECT_EQ (ChannelStrip::selectionAnchor, main->strips[0]);
    ChannelStrip::clearSelection();
}

TEST_F (MainDocument, scenesAndTheProjectFileRunThroughTheWindowsMenus)
{
    juce::StringArray shown;
    MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String&)
    { shown.add (title); };
    std::vector<SceneFileRequest> choosers;
    juce::File chooseNext;
    MainSceneHost::chooserLauncher() = [&] (const SceneFileRequest& request, std::function<void (const juce::File&)> done)
    {
        choosers.push_back (request);
        done (chooseNext);
    };

    main = std::make_unique<MainComponent>();
    ASSERT_EQ (main->scenes.size(), 1u);
    EXPECT_EQ (main->sceneBox.getItemId (0), SceneDocument::importFromOtherSceneId);
    EXPECT_EQ (main->sceneBox.getText(), "Init Scene");

    // A second scene with Audio 1 at -9 dB, stored through the window; untitled, so Save As.
    main->applyMixerState (withSettings (*main, 0, [] (ChannelSettings& s)
                                         { s.fader = -9.0; }));
    chooseNext = home->root().getChildFile ("Gig.txt");
    main->confirmAndStoreScene ("Loud");
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_TRUE (choosers[0].save);
    const auto project = home->root().getChildFile ("Gig.zantulite");
    ASSERT_TRUE (project.existsAsFile());
    EXPECT_EQ (main->currentFile(), project);
    EXPECT_FALSE (main->unsavedChanges());
    EXPECT_EQ (main->storeSceneButton.getButtonText(), "Saved");
    EXPECT_EQ (main->sceneBox.getText(), "Loud");

    // The File menu: recent files from 1000, the scene submenu in its own range.
    juce::PopupMenu fileMenu;
    std::function<void (int)> handler;
    main->captureMenu = &fileMenu;
    main->captureHandler = &handler;
    main->showFileMenu();
    main->captureMenu = nullptr;
    main->captureHandler = nullptr;
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (fileMenu, true); it.next();)
        if (it.getItem().itemID != 0)
            ids.push_back (it.getItem().itemID);
    EXPECT_NE (std::find (ids.begin(), ids.end(), 1000), ids.end()) << "the project is the first recent file";
    EXPECT_NE (std::find (ids.begin(), ids.end(), SceneDocument::fileMenuSceneOffset + SceneDocument::sceneMenuBase), ids.end());

    // Recalling the first scene from the File menu brings back its fader.
    handler (SceneDocument::fileMenuSceneOffset + SceneDocument::sceneMenuBase);
    EXPECT_EQ (main->activeScene, 0);
    EXPECT_EQ (main->strips[0]->captureSettings().fader, 0.0);
    main->saveFile();
    main.reset();

    // A fresh window opens the last project at start-up, on the scene that was active.
    main = std::make_unique<MainComponent>();
    ASSERT_EQ (main->scenes.size(), 2u);
    EXPECT_EQ (main->scenes[1].name, "Loud");
    EXPECT_EQ (main->currentFile(), project);
    main->recallScene (1);
    EXPECT_EQ (main->strips[0]->captureSettings().fader, -9.0);

    // New: one "Init Scene", untitled; the unsaved mixer asks first.
    main->strips[0]->applySettings ([&]
                                    {
        auto s = main->strips[0]->captureSettings();
        s.fader = -1.0;
        return s; }());
    main->newFile();
    EXPECT_EQ (shown.joinIntoString ("|"), "Unsaved Changes") << "the sink answers Cancel: nothing happens";
    EXPECT_EQ (main->scenes.size(), 2u);
    main->sceneDocument->scenes[main->activeScene].state = main->captureMixerState (true);
    main->saveFile();
    main->newFile();
    ASSERT_EQ (main->scenes.size(), 1u);
    EXPECT_EQ (main->currentFile(), juce::File());
    EXPECT_EQ (main->strips.size(), 8);

    // A damaged project: "Open Failed", the document as it was.
    const auto damaged = home->root().getChildFile ("x.zantulite");
    damaged.replaceWithText ("<?xml version=\"1.0\"?><plist><dict><key>scenes</key>");
    main->openFile (damaged);
    EXPECT_EQ (shown[shown.size() - 1], "Open Failed");
    EXPECT_EQ (main->scenes.size(), 1u);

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
    const auto entryOf = [&] (int type, int index)
    {
        for (const auto& e : *entries.getArray())
            if ((int) e["type"] == type && (int) e["index"] == index)
                return e;
        return juce::var();
    };
    auto aux = entryOf (2, 1).clone();
    auto auxSettings = aux["settings"].clone();
    auxSettings.getDynamicObject()->setProperty ("inputId", 0x60000000 + 128 * 1 + 2);
    aux.getDynamicObject()->setProperty ("settings", auxSettings);
    auto state = source.clone();
    state.getDynamicObject()->setProperty ("strips", juce::Array<juce::var> { entryOf (0, 1), entryOf (1, 1), aux, entryOf (3, 1) });
    main->scenes.push_back ({ "Band", state, false });
    const auto before = MixerDocument::toJson (main->scenes[1].state);

    const auto items = ChannelImport::collect (main->scenes[1].state);
    const auto rows = ChannelImport::buildRows (items, [] (const juce::String& t)
                                                { return t; });
    ASSERT_EQ (rows.rows.size(), 4u);
    EXPECT_EQ (rows.rows[2].parent, 1) << "the Aux under its instrument";

    // Audio 1 with the Instrument and its Aux, without the Group.
    const int stripsBefore = main->strips.size();
    main->importChannels (items, rows.order, { 0, 1, 2 });
    ASSERT_EQ (main->strips.size(), stripsBefore + 3);
    ASSERT_EQ (ChannelStrip::selectedStrips.size(), 3u);
    auto* audio = ChannelStrip::selectedStrips[0];
    auto* instrument = ChannelStrip::selectedStrips[1];
    auto* importedAux = ChannelStrip::selectedStrips[2];
    EXPECT_EQ (audio->index, 5) << "numbered above this mixer's Audio channels";
    EXPECT_EQ (instrument->index, 2);
    EXPECT_EQ (audio->captureSettings().outputId, 26) << "its Group did not come along";
    EXPECT_EQ (importedAux->captureSettings().inputId, 0x60000000 + 128 * instrument->index + 2);
    EXPECT_TRUE (main->unsavedChanges());
    EXPECT_EQ (MixerDocument::toJson (main->scenes[1].state), before) << "the source scene is never changed";
    ChannelStrip::clearSelection();
}

TEST_F (MainDocument, fileNewGivesTheMasterItsOutputAtOnceAndNothingSettlesLater)
{
    // The default channels' Master stood on output 1 until its output was chosen later (at
    // start-up, or by a rebuild of its lists after File > New): the untouched mixer counted as
    // changed, so New asked to save it, and a click after New marked the new project changed.
    main = std::make_unique<MainComponent>();
    main->newFile();
    EXPECT_FALSE (main->unsavedChanges()) << "New asked to save an untouched mixer";
    ASSERT_EQ (main->strips.size(), 8);
    ASSERT_EQ (main->scenes.size(), 1u);
    auto* master = findStrip (*main, ChannelStrip::Master, 1);
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->outputIds()[0], main->startup.defaultMasterOut);
    const auto fresh = juce::JSON::toString (main->captureMixerState (false));
    runMessages (1500);
    EXPECT_EQ (juce::JSON::toString (main->captureMixerState (false)), fresh);
    EXPECT_FALSE (main->unsavedChanges());
}
