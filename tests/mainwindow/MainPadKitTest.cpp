// The main window's pad kit: kept in the settings across a restart, carried by
// the mixer state, and an old state without a kit leaving the live one alone.

#include "MainFixture.h"

#include "pads/PadSampleLoading.h"
#include "pads/ui/PadPanel.h"
#include "tests/support/XDesktop.h"

namespace
{
juce::File writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, 480);
    for (int i = 0; i < 480; ++i)
        buffer.setSample (0, i, 0.25f);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, 480);
    return file;
}

/** 0.1 s of sound followed by 0.9 s of silence. */
juce::File writeHit (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, 48000);
    buffer.clear();
    for (int i = 0; i < 4800; ++i)
        buffer.setSample (0, i, 0.5f);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, 48000);
    return file;
}
} // namespace

using MainPadKit = MainFixture;

TEST_F (MainPadKit, theKitComesBackAfterARestart)
{
    const auto kick = writeTone (home->root().getChildFile ("Kick.wav"));
    main = std::make_unique<MainComponent>();
    auto& pads = main->engine.pads;
    ASSERT_TRUE (loadPadSample (pads, 5, kick)); // runs onChange
    pads.pads[5].gain = -70.0f;
    pads.pads[5].gainLinear.store (std::pow (10.0f, -3.5f));
    pads.masterGain = -3.0f;
    pads.onChange();
    runMessages (150); // the main timer writes the kit into the settings
    main.reset();

    main = std::make_unique<MainComponent>();
    const auto& pad = main->engine.pads.pads[5];
    ASSERT_NE (pad.sample.load(), nullptr);
    EXPECT_EQ (pad.path, kick.getFullPathName());
    EXPECT_EQ (pad.gain, -70.0f);
    EXPECT_GT (pad.gainLinear.load(), 0.0f);
    EXPECT_EQ (main->engine.pads.masterGain, -3.0f);
}

TEST_F (MainPadKit, anAppliedMixerStateLoadsItsKit)
{
    const auto kick = writeTone (home->root().getChildFile ("Kick.wav"));
    main = std::make_unique<MainComponent>();
    auto& pads = main->engine.pads;
    ASSERT_TRUE (loadPadSample (pads, 2, kick));
    const auto withKick = main->document->captureMixerState (false).clone();
    ASSERT_TRUE (withKick["samplePads"]["pads"].isArray());

    // A state from before the kit had its JSON form names no kit: the live one stays.
    auto old = withKick.clone();
    old.getDynamicObject()->setProperty ("samplePads", juce::var (new juce::DynamicObject()));
    main->document->applyMixerState (old);
    runMessages (200);
    EXPECT_NE (pads.pads[2].sample.load(), nullptr);

    auto empty = withKick.clone();
    empty.getDynamicObject()->setProperty ("samplePads", juce::JSON::parse (R"({"pads": []})"));
    main->document->applyMixerState (empty);
    runMessages (200);
    EXPECT_EQ (pads.pads[2].sample.load(), nullptr);

    main->document->applyMixerState (withKick);
    runMessages (200);
    ASSERT_NE (pads.pads[2].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[2].path, kick.getFullPathName());
}

TEST_F (MainPadKit, thePadEditorShowsThePanelAndItsEditsAreUndoneThroughTheWindow)
{
    const auto kick = writeHit (home->root().getChildFile ("Hit.wav"));
    main = std::make_unique<MainComponent>();
    auto& pads = main->engine.pads;
    main->padsControl.showPadEditorWindow();
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    auto* panel = main->panels[PanelNames::padWindow]->panel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), PadPanel::panelWidth);

    // A sample dropped on a pad plays from its key.
    panel->cells[2]->filesDropped ({ kick.getFullPathName() }, 0, 0);
    ASSERT_NE (pads.pads[2].sample.load(), nullptr);
    pads.pads[2].key = 'Q';
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('q')));
    // The offline device's thread may take the trigger first: then the pad sounds (its sample
    // lasts a second) from the end of the block that took it, which a loaded machine can hold
    // back between the two.
    const float pending = pads.pads[2].trigger.exchange (0.0f);
    EXPECT_TRUE (pending == 1.0f || testkit::pumpUntil ([&pads]
                                                        { return pads.pads[2].playing.load() != 0; },
                                                        5000))
        << "trigger " << pending;
    main->document->pushUndoIfChanged();

    // Auto trim from the pad's menu, then Ctrl+Z in the panel.
    panel->cells[2]->handleMenuResult (PadMenuIds::autoTrim);
    const float trimmed = pads.pads[2].end.load();
    ASSERT_LT (trimmed, 1.0f);
    main->document->pushUndoIfChanged();
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    runMessages (200);
    EXPECT_FLOAT_EQ (pads.pads[2].end.load(), 1.0f);

    // Clear, undone by the panel's Undo button.
    panel->selectPad (2, {});
    panel->clearButton.triggerClick();
    runMessages (50);
    ASSERT_EQ (pads.pads[2].sample.load(), nullptr);
    main->document->pushUndoIfChanged();
    panel->undoButton.triggerClick();
    runMessages (200);
    ASSERT_NE (pads.pads[2].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[2].path, kick.getFullPathName());

    // A controller learned on a cell's knob moves the pad's gain; the panel's knob follows.
    main->learnHost.applyLearnedValue ("pads/gain5", 127, false);
    panel->timerCallback();
    EXPECT_FLOAT_EQ (panel->cells[5]->gainKnob.getLevel(), 6.0f);
}

TEST_F (MainPadKit, aMoveInTheDockedListingIsOneUndoStep)
{
    const auto kick = writeHit (home->root().getChildFile ("Hit.wav"));
    const auto snare = writeHit (home->root().getChildFile ("Snare.wav"));
    main = std::make_unique<MainComponent>();
    auto& pads = main->engine.pads;
    main->padsControl.setPadsPinned (true);
    ASSERT_NE (main->panels[PanelNames::padDock], nullptr);
    auto& dock = *main->panels[PanelNames::padDock];
    dock.loadFiles (2, { kick, snare });
    ASSERT_EQ (pads.pads[3].name, "Snare");
    main->document->pushUndoIfChanged();

    dock.selectOnly (2);
    dock.selectPad (3, juce::ModifierKeys::shiftModifier);
    dock.dragMove (dock.content.localPointToGlobal (juce::Point<int> (40, 5)));
    dock.finishMove();
    ASSERT_EQ (pads.pads[0].name, "Hit");
    ASSERT_EQ (pads.pads[1].name, "Snare");
    main->document->pushUndoIfChanged();

    main->document->undo();
    runMessages (50);
    EXPECT_EQ (pads.pads[2].name, "Hit") << "one undo brings both pads back";
    EXPECT_EQ (pads.pads[3].name, "Snare");
    EXPECT_EQ (pads.pads[0].sample.load(), nullptr);
}

TEST_F (MainPadKit, pinnedPadsComeBackDockedAndTheWindowRemembersItsScale)
{
    main = std::make_unique<MainComponent>();
    main->padsControl.setPadsPinned (true);
    ASSERT_TRUE (main->padsControl.padDockShown);
    main.reset();

    main = std::make_unique<MainComponent>();
    ASSERT_NE (main->panels[PanelNames::padDock], nullptr) << "\"padDockShown\" brings the dock back";
    EXPECT_TRUE (main->padsControl.padDockShown);
    EXPECT_EQ (main->panels[PanelNames::padWindow], nullptr) << "the window is made on first use";

    main->padsControl.setPadsPinned (false);
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    EXPECT_FALSE (main->panels[PanelNames::padDock]->isVisible()) << "the dock is kept, hidden";
    main->panels[PanelNames::padWindow]->setScale (1.5f);
    main.reset();

    main = std::make_unique<MainComponent>();
    EXPECT_EQ (main->panels[PanelNames::padDock], nullptr);
    main->docks.showPads();
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    EXPECT_NEAR (main->panels[PanelNames::padWindow]->scale, 1.5f, 0.01f);
}

// Regression: a pad key learned in the pad window played only while that window had the focus.
// The key goes in where the window system hands keys to a window (its peer), after a real click
// on the mixer window took the focus there.
TEST_F (MainPadKit, aLearnedPadKeyPlaysItsPadFromTheMixerWindowButNotIntoATextField)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const auto hit = writeHit (home->root().getChildFile ("Hit.wav"));
    main = std::make_unique<MainComponent>();
    auto& pad = main->engine.pads.pads[2];
    main->padsControl.showPadEditorWindow();
    ASSERT_NE (main->panels[PanelNames::padWindow], nullptr);
    main->panels[PanelNames::padWindow]->panel()->cells[2]->filesDropped ({ hit.getFullPathName() }, 0, 0);
    ASSERT_NE (pad.sample.load(), nullptr);
    pad.key = 'Q';
    main->panels[PanelNames::padWindow]->setVisible (false);

    showInFront();
    // The pointer goes back where it was: a later test's menu would open under it.
    const auto pointerWas = juce::Desktop::getMousePosition();
    struct PointerBack
    {
        juce::Point<int> at;
        ~PointerBack() { xdesktop::movePointer (at.x, at.y); }
    } pointerBack { pointerWas };
    // A spot of the window's own background: a click there opens nothing.
    juce::Point<int> spot;
    for (int y = main->getHeight() / 2; y < main->getHeight() && spot.isOrigin(); y += 8)
        for (int x = 8; x < main->getWidth() && spot.isOrigin(); x += 8)
            if (main->getComponentAt (x, y) == main.get())
                spot = { x, y };
    ASSERT_FALSE (spot.isOrigin());
    spot = main->localPointToGlobal (spot);
    ASSERT_TRUE (xdesktop::click (spot.x, spot.y));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->hasKeyboardFocus (true); },
                                     5000));
    auto* peer = main->getPeer();
    ASSERT_NE (peer, nullptr);

    // The offline device's thread would take a trigger before the test reads it.
    main->deviceManager.closeAudioDevice();

    // Held down, the key plays the pad once; let go, it plays it again.
    pad.trigger.store (0.0f);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('q')));
    EXPECT_FLOAT_EQ (pad.trigger.exchange (0.0f), 1.0f) << "the pad was not played";
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('q')));
    EXPECT_FLOAT_EQ (pad.trigger.exchange (0.0f), 0.0f) << "auto-repeat of a held key";
    main->keysControl.heldPadKeys.clear();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('Q', juce::ModifierKeys::shiftModifier, 'Q')));
    EXPECT_FLOAT_EQ (pad.trigger.exchange (0.0f), 1.0f) << "the key with Shift";
    main->keysControl.heldPadKeys.clear();
    EXPECT_EQ (main->keysControl.padForKey (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0)), -1) << "Ctrl+Q is Quit, not the pad's key";

    // A text field of the window keeps its letters.
    juce::TextEditor field;
    main->addAndMakeVisible (field);
    field.setBounds (10, 10, 200, 24);
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_FALSE (main->keyPressed (juce::KeyPress ('q', {}, 'q'), &field)) << "the key is left to the field";
    peer->handleKeyPress (juce::KeyPress ('q', {}, 'q'));
    EXPECT_FLOAT_EQ (pad.trigger.load(), 0.0f);
    main->removeChildComponent (&field);
}
