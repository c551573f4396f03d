// The main window's mixer host after an applied mixer: a Media player in use
// (its window open, or a song playing) and Sample Pads on show (their window or
// dock) keep a channel through a scene recall, an undo or redo and a project
// load, given back as opening them gives it and only when it really went; the
// giving back takes no undo step of its own and leaves the scenes as stored.

#include "tests/mainwindow/ChannelsFixture.h"

#include "common/base/DataFolders.h"
#include "media/ui/RecorderContent.h"
#include "tests/support/MessagePump.h"

namespace
{
// The fixture counts channel strips and spoken messages, and can put a real song on the Media
// player. The tests bring the player or the pads into use, replace the live mixer by a recall, an
// undo, a redo, a direct apply or a project load, and then compare three things: how many channels
// stand, how often an addition was announced, and the stored scene's JSON. The channel counts are
// mostly read straight after the replacement, before the message loop runs, so a channel given
// back only on a later turn would fail.
struct PlayerChannels : ChannelsFixture
{
    /** The channels of that name that are not on their way out. */
    int standing (const juce::String& name) const
    {
        // A removed strip can stay in the list for a while with its channel marked as removing.
        // Leaving those out lets a test count at once, without calling settle() first.
        int n = 0;
        for (auto* s : main->mixer.strips)
            n += s->channel().identity().name == name && ! s->channel().isRemoving() ? 1 : 0;
        return n;
    }

    // Matches the whole text and counts since the sink was last cleared, so callers either clear
    // it first or compare with an earlier count.
    int timesHeard (const juce::String& text) const
    {
        return (int) std::count_if (sink.entries.begin(), sink.entries.end(), [&text] (const A11y::RecordingSink::Entry& e)
                                    { return e.text == text; });
    }

    /** Lets removals under way finish, as the message loop does between a user's actions. */
    static void settle() { testkit::pumpPastTimers (120); }

    // Reads the stored scene, not the live mixer, so a channel given back to the mixer must not
    // show up here. The index has to be that of an existing scene.
    juce::String sceneJson (int n) const { return MixerDocument::toJson (main->sceneDocument->scenes[(size_t) n].state); }

    /** Opens the Media window with its button and plays a three-second song from its table, as
        a user's action (the change check makes it a step rather than folding it into the
        starting point). */
    void openMediaAndPlay()
    {
        main->document->noteUserInput();
        const auto folder = recordingFolder().getChildFile ("Player");
        folder.createDirectory();
        {
            // This block ends before the window opens: destroying the writer completes the WAV
            // header and closes the file, so the player finds a whole song.
            juce::WavAudioFormat wav;
            auto out = folder.getChildFile ("Tone.wav").createOutputStream();
            ASSERT_NE (out, nullptr);
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            // The writer owns the stream once it has been created, so the pointer gives it up here
            // to avoid a double delete. Had creation failed, the check above would return with the
            // pointer still owning it.
            out.release();
            juce::AudioBuffer<float> buffer (2, 3 * 48000);
            // A sine at half of full scale, the same in both channels: 0.06 radians a sample at
            // 48000 samples a second is about 458 Hz.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.06f));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        // The click is delivered through the message loop, so the window is waited for, and its
        // pointer tested before its visibility.
        main->widgets.mediaButton.triggerClick();
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return main->panels[PanelNames::mediaWindow] != nullptr && main->panels[PanelNames::mediaWindow]->isVisible(); }));
        auto& content = *main->mediaControl.recorderContent();
        // Row 0 must be in the table before it is double-clicked below.
        ASSERT_TRUE (testkit::pumpUntil ([&content]
                                         { return content.media.rows.size() == 1; }));
        content.cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &content, &content, juce::Time(), {}, juce::Time(), 1, false));
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return main->mediaControl.recorderContent()->playerPlaying(); }));
    }
};
} // namespace

TEST_F (PlayerChannels, aPlayingMediaWindowKeepsItsChannelThroughARecallUndoRedoAndUndoAgain)
{
    ASSERT_EQ (standing ("Media"), 0);
    // Taken before Media is opened, as the reference for the last check.
    const auto initScene = sceneJson (0);
    openMediaAndPlay();
    ASSERT_EQ (standing ("Media"), 1);
    ASSERT_EQ (timesHeard ("Media channel added"), 1);
    main->document->noteUserInput();
    main->document->pushUndoIfChanged();
    ASSERT_EQ (main->document->undoIndex, 1) << "opening Media was a step";

    auto& document = *main->document;
    // The order matters, as each row starts from the mixer and undo position the row before left.
    // Media is announced only where the applied state lacks it: for the recall and the undos to
    // before it was opened.
    const struct
    {
        const char* what;
        std::function<void()> act;
        /** The state applied had no Media channel: it is given back and told. */
        bool given;
    } steps[] = {
        { "the scene without Media recalled", [this]
          { main->sceneDocument->recallScene (0); },
          true },
        { "an undo to the step that opened Media", [&]
          { document.undo(); },
          false },
        { "an undo to before Media was opened", [&]
          { document.undo(); },
          true },
        { "a redo", [&]
          { document.redo(); },
          false },
        { "an undo again", [&]
          { document.undo(); },
          true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // The sink is not cleared between rows, so the row is judged by the difference.
        const auto heardBefore = timesHeard ("Media channel added");
        const auto snapshots = document.undoSnapshots.size();
        step.act();
        EXPECT_EQ (standing ("Media"), 1) << "the player plays into a channel";
        ASSERT_NE (main->mixer.mediaChannel(), nullptr);
        EXPECT_EQ (main->mixer.mediaChannel()->identity().name, "Media");
        EXPECT_EQ (timesHeard ("Media channel added"), heardBefore + (step.given ? 1 : 0));
        EXPECT_TRUE (main->mediaControl.recorderContent()->playerPlaying());
        // Picks the three undo rows by their label, so a reworded label would drop these checks
        // without failing.
        if (juce::String (step.what).startsWith ("an undo"))
        {
            EXPECT_EQ (document.undoSnapshots.size(), snapshots) << "no step of its own";
            EXPECT_TRUE (document.canRedo()) << "the redo list stays";
        }
        settle();
        // Counted again once delayed removals have run, which must not take the channel given
        // back.
        EXPECT_EQ (standing ("Media"), 1);
    }
    EXPECT_EQ (sceneJson (0), initScene) << "the scene is kept as it was stored";
}

TEST_F (PlayerChannels, onlyAPlayerInUseGetsItsChannelBack)
{
    openMediaAndPlay();
    const auto withMedia = main->document->captureMixerState (true);
    // Scene 0 was stored before Media was opened, so its state has no such channel.
    const auto withoutMedia = main->sceneDocument->scenes[0].state;
    auto& window = *main->panels[PanelNames::mediaWindow];
    auto& engine = main->engine;

    const struct
    {
        const char* what;
        bool windowOpen, playing;
        juce::var applied;
        int mediaAfter, heard;
    } rows[] = {
        { "a state with its Media channel", true, true, withMedia, 1, 0 },
        { "the window open, the song paused", true, false, withoutMedia, 1, 1 },
        { "the window closed, the song playing", false, true, withoutMedia, 1, 1 },
        { "the window closed, nothing playing", false, false, withoutMedia, 0, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Puts the Media channel back first, so each row starts with one to lose, even after a row
        // that ended with none.
        main->document->applyMixerState (withMedia);
        settle();
        ASSERT_EQ (standing ("Media"), 1);
        window.setVisible (row.windowOpen);
        // Set directly in the engine, apart from the window's visibility, so that each condition
        // is tried without the other.
        engine.mediaPlaying.store (row.playing);
        // Cleared after the preparation, so only the row's own apply is counted.
        sink.entries.clear();
        main->document->applyMixerState (row.applied);
        EXPECT_EQ (standing ("Media"), row.mediaAfter);
        EXPECT_EQ (timesHeard ("Media channel added"), row.heard);
        settle();
    }
}

TEST_F (PlayerChannels, aLoadedProjectGivesAnOpenMediaWindowItsChannel)
{
    const auto project = home->root().getChildFile ("Plain.zantulite");
    // Written before Media is opened, so the project's mixer lacks the channel.
    ASSERT_TRUE (main->sceneDocument->writeProjectFile (project));
    openMediaAndPlay();
    ASSERT_EQ (standing ("Media"), 1);
    sink.entries.clear();

    ASSERT_TRUE (main->sceneDocument->openFile (project));
    EXPECT_EQ (standing ("Media"), 1);
    EXPECT_TRUE (heard ("Media channel added"));
    EXPECT_FALSE (sceneJson (main->sceneDocument->activeScene).contains ("\"Media\"")) << "the project's scene is kept as read";
    EXPECT_FALSE (main->document->canUndo()) << "the loaded mixer, its channel given back, is the starting point";
}

TEST_F (PlayerChannels, shownSamplePadsKeepTheirChannelThroughARecall)
{
    const struct
    {
        const char* where;
        bool pinned;
    } places[] = { { "the Sample Pads window", false }, { "the Sample Pads dock", true } };
    for (const auto& place : places)
    {
        SCOPED_TRACE (place.where);
        rebuild();
        // Set before the click, which then shows the pads in the dock or in their window.
        main->padsControl.padsPinned = place.pinned;
        main->widgets.padsButton.triggerClick();
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return main->padsControl.padsShown(); }));
        ASSERT_EQ (standing ("Sample Pad"), 1);
        ASSERT_EQ (timesHeard ("Sample Pad channel added"), 1);
        const auto initScene = sceneJson (0);

        main->sceneDocument->recallScene (0);
        EXPECT_EQ (standing ("Sample Pad"), 1);
        ASSERT_NE (main->mixer.samplePadsChannel(), nullptr);
        EXPECT_TRUE (main->mixer.samplePadsChannel()->links().padsChannel);
        // One announcement from opening the pads and one from the recall.
        EXPECT_EQ (timesHeard ("Sample Pad channel added"), 2);
        EXPECT_EQ (sceneJson (0), initScene);

        // Hidden, the pads need no channel: the recalled scene alone decides.
        if (place.pinned)
            main->padsControl.showPadDock (false);
        else
            main->panels[PanelNames::padWindow]->setVisible (false);
        settle();
        main->sceneDocument->recallScene (0);
        settle();
        EXPECT_EQ (standing ("Sample Pad"), 0);
        EXPECT_EQ (timesHeard ("Sample Pad channel added"), 2);
    }
}
