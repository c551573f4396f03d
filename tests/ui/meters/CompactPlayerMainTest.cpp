// The compact player pinned into the real main window: it takes the right
// column, plays a generated song through the engine's media input, keeps
// working when the Media window closes and opens again, and a window set
// brings its folds back.

#include "common/base/DataFolders.h"
#include "tests/mainwindow/MainFixture.h"
#include "tests/support/MessagePump.h"

namespace
{
// Builds the real MainComponent on top of MainFixture. Pinning, or the panel's open button,
// creates the Media window, so the tests that need songs write them before they pin.
struct PinnedPlayer : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        main->setBounds (0, 0, 1400, 900);
        // The collapsed state is static and shared by the panels of every test in the process, so
        // it is reset on both sides of a test. The fold test below ends with it set to true.
        SideDocks::MediaCompact::playlistCollapsed = false;
    }
    void TearDown() override
    {
        SideDocks::MediaCompact::playlistCollapsed = false;
        MainFixture::TearDown();
    }

    juce::File playerFolder() const { return recordingFolder().getChildFile ("Player"); }

    // Writes a 16-bit stereo sine at 48 kHz; 3.0 seconds become 144000 frames. A step of 0.06
    // radians per sample is about 458 Hz, and the 0.5 amplitude stands well above the 0.1 peak the
    // first test waits for. A failed ASSERT returns from this helper only, not from the calling
    // test.
    void writeSong (const juce::String& name, double seconds)
    {
        playerFolder().createDirectory();
        auto file = playerFolder().getChildFile (name);
        juce::WavAudioFormat wav;
        auto out = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream once it exists, so the pointer lets go here to avoid a double
        // delete. Until the check has passed, out still owns the stream and frees it on failure.
        out.release();
        const int n = (int) (seconds * 48000.0);
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.06f));
        // The WAV header gets its final length when the writer is destroyed at the end of this
        // function, so the file is complete once writeSong returns.
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    }
};
} // namespace

TEST_F (PinnedPlayer, pinnedItTakesTheColumnAndPlaysASongThroughTheEngine)
{
    writeSong ("Tone.wav", 3.0);
    auto& panel = main->rightBar.player;
    main->mediaControl.setPlayerPinned (true);
    main->rightBar.showPanel (0);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getParentComponent(), &main->rightBar);
    EXPECT_GT (panel.getHeight(), 300);
    ASSERT_NE (panel.content(), nullptr) << "pinning builds the Media window hidden";

    panel.tick();
    ASSERT_EQ (panel.rowCount, 1);
    auto& engine = main->engine;
    // A click on the row cues the song (nothing plays, so it is loaded); Play then plays it.
    const auto at = juce::Point<int> (60, panel.listArea.getY() + 15);
    const auto now = juce::Time::getCurrentTime();
    // The point 15 pixels into the list is the middle of the first 30-pixel row. The last
    // argument, false, marks the mouse as not dragged, so the release counts as a click.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                  &panel, &panel, now, at.toFloat(), now, 1, false);
    panel.mouseDown (click);
    panel.mouseUp (click.withNewPosition (at.toFloat()));
    ASSERT_EQ (main->mediaControl.recorderContent()->player.currentSong, playerFolder().getChildFile ("Tone.wav").getFullPathName());
    EXPECT_FALSE (engine.mediaPlaying.load());
    panel.transportKeys[3]->triggerClick();
    // triggerClick only posts the click, so the queue has to be pumped before its effect can be
    // read.
    testkit::pumpPostedCalls();
    // 4800 frames are a tenth of a second. The position could advance over silence, so the peak
    // has to show sound as well.
    EXPECT_TRUE (testkit::pumpUntil ([&engine]
                                     { return engine.mediaPosition.load() > 4800 && engine.mediaPeakL.load() > 0.1f; },
                                     10000))
        << "position " << engine.mediaPosition.load();
    panel.tick();
    EXPECT_TRUE (panel.transportKeys[3]->getToggleState());
    EXPECT_TRUE (panel.lcdLines().first.startsWith ("NOW PLAYING: ")) << panel.lcdLines().first;

    panel.transportKeys[2]->triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_FALSE (engine.mediaPlaying.load()) << "Stop in the panel pauses the player";

    panel.unpinButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_FALSE (main->mediaControl.playerPinned);
    EXPECT_FALSE (panel.isVisible()) << "unpinned, the column no longer shows the panel";
}

TEST_F (PinnedPlayer, closingAndReopeningTheMediaWindowLeavesThePanelWorking)
{
    writeSong ("Tone.wav", 1.0);
    writeSong ("Other.wav", 1.0);
    auto& panel = main->rightBar.player;
    main->mediaControl.setPlayerPinned (true);
    panel.tick();
    ASSERT_EQ (panel.rowCount, 2);

    main->panels[PanelNames::mediaWindow].reset();
    EXPECT_EQ (panel.content(), nullptr);
    panel.tick();
    EXPECT_EQ (panel.rowCount, 0);
    EXPECT_EQ (panel.lcdLines().first, "No song loaded");
    // This click is still in the queue when the next check runs. The pump after the open click
    // delivers both in order, so Play runs first, with no content to act on.
    panel.transportKeys[3]->triggerClick();
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));

    panel.openButton.triggerClick();
    testkit::pumpPostedCalls();
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::mediaWindow]->isVisible());
    panel.tick();
    EXPECT_EQ (panel.rowCount, 2);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (main->mediaControl.recorderContent()->table.getNumSelectedRows(), 1);
}

TEST_F (PinnedPlayer, aWindowSetRestoresTheFolds)
{
    auto& panel = main->rightBar.player;
    main->mediaControl.setPlayerPinned (true);
    const auto open = main->docks.captureWindowSet();
    panel.toggleFold();
    panel.toggleList();
    const auto folded = main->docks.captureWindowSet();
    // A missing property reads as false, so this also fails when the set does not record the folds
    // at all.
    EXPECT_TRUE ((bool) folded.getProperty ("folds", {}).getProperty ("media", false));
    EXPECT_TRUE ((bool) folded.getProperty ("folds", {}).getProperty ("list", false));

    main->docks.applyWindowSet (open);
    EXPECT_FALSE (panel.folded);
    EXPECT_FALSE (SideDocks::MediaCompact::playlistCollapsed);
    EXPECT_EQ (panel.heading.caption, "Hide Media") << "folding goes through the heading's path";
    main->docks.applyWindowSet (folded);
    EXPECT_TRUE (panel.folded);
    EXPECT_TRUE (SideDocks::MediaCompact::playlistCollapsed);
    EXPECT_EQ (panel.heading.caption, "Show Media");
}
