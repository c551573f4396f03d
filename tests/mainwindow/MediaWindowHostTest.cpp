// The Media window on the real main window: the host record's answers (output
// summary, armed channels, player delay), opening, raising and closing the
// window, learned media actions without a window, and a generated song played
// through the engine from the song table.
#include "MainFixture.h"
#include "common/base/DataFolders.h"
#include "engine/core/OfflineAudioDevice.h"
#include "media/ui/RecorderContent.h"
#include "media/ui/RecorderWindow.h"
#include "mixer/RouteNames.h"
#include "platform/HostClock.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"

namespace
{
// Builds a real main window for each test. Songs are written to the folder that the Media window
// lists, so a test must write them before the window is built.
struct MediaHostWindow : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        main->setBounds (0, 0, 1200, 800);
    }

    juce::File playerFolder() const { return recordingFolder().getChildFile ("Player"); }

    // Writes a stereo 16-bit WAV at 48 kHz. The ASSERT ends this helper but not the calling test,
    // which would go on without the song.
    void writeSong (const juce::String& name, double seconds)
    {
        playerFolder().createDirectory();
        auto file = playerFolder().getChildFile (name);
        juce::WavAudioFormat wav;
        auto out = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Once created, the writer owns the stream, so the pointer gives it up to avoid a double
        // delete. The check above comes first: had no writer been made, out would still have to
        // free the stream.
        out.release();
        const int n = (int) (seconds * 48000.0);
        juce::AudioBuffer<float> buffer (2, n);
        // A sine of about 458 Hz (0.06 x 48000 / 2 pi) at half scale in both channels, well above
        // the 0.1 peak that the playback test waits for.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.06f));
        // The writer completes the file when it is destroyed at the end of this method, so the
        // song can be read once the call returns.
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    }
};
} // namespace

TEST_F (MediaHostWindow, theHostSummarisesOutputsListsArmedChannelsAndReportsNoDelayWhileNothingPlays)
{
    auto host = main->mediaControl.makeRecorderHost();
    // An id of 0 means that the slot has no output; with every slot at 0 the summary falls back to
    // the channel.
    for (auto& id : main->engine.playerOutIds)
        id.store (0);
    EXPECT_EQ (host.outputsSummary(), "Channel only");
    // A single output is shown by its name. From two slots more on, the summary gives the count,
    // and which slots are used (0, 2 and 5) doesn't matter.
    main->engine.playerOutIds[2].store (1);
    EXPECT_EQ (host.outputsSummary(), outputDisplayName (1));
    main->engine.playerOutIds[0].store (2);
    main->engine.playerOutIds[5].store (3);
    EXPECT_EQ (host.outputsSummary(), "3 outputs");

    auto* plain = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    auto* head = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    auto* unarmed = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    // Checked before use, as the lines below dereference these pointers.
    ASSERT_TRUE (plain != nullptr && head != nullptr && unarmed != nullptr);
    ChannelModelTestAccess::setArm (plain->channel().model(), true);
    ChannelModelTestAccess::setArm (head->channel().model(), true);
    // This strip is armed like the plain one, so its VCA links are what keeps it off the list.
    head->channel().setLink (&ChannelModel::Links::vcaHead, true);
    head->channel().setLink (&ChannelModel::Links::vcaFolder, true);
    const auto armed = host.armedChannels();
    ASSERT_EQ (armed.size(), 1u) << "a VCA head folder and unarmed strips are left out";
    EXPECT_EQ (armed[0].label, plain->channel().identity().name);
    // The id packs type and index into one number, counting from 1: type 4 with index 0 would give
    // 401.
    EXPECT_EQ (armed[0].id, plain->channel().identity().type * 100 + plain->channel().identity().index + 1);

    // A latency is set on purpose, so that the 0 below comes from nothing playing and not from an
    // empty path.
    main->engine.mediaPathLatency = 480;
    EXPECT_EQ (host.outputDelaySeconds(), 0.0) << "nothing plays";
    EXPECT_EQ (host.retroSources().front().id, 0);
}

namespace
{
// The tick source is a plain function pointer and can't carry state, so the time it returns is
// kept at namespace level.
std::atomic<uint64_t> stoodClock { 0 };
uint64_t stoodClockTicks() noexcept { return stoodClock.load(); }
} // namespace

// The player's position moves once a block: the delay the Video window subtracts from it is the
// output delay less the time since the latest block started, at most a block less.
TEST_F (MediaHostWindow, theDelayWhilePlayingCountsTheTimeSinceTheLatestBlockStarted)
{
    auto& engine = main->engine;
    main->deviceManager.removeAudioCallback (&engine); // this test's clock alone moves the blocks
    // The block is 1024 frames. The last two arguments both enter the expected path below.
    OfflineAudioDevice device (2, 2, 48000.0, 1024, 512);
    // Hands the engine the device's rate and sizes without any block being run.
    engine.audioDeviceAboutToStart (&device);
    engine.mediaPathLatency = 480;
    // A silent take of 0.1 s gives the player something to hold; its content plays no part in the
    // delay.
    auto take = std::make_shared<RetroRecorder::Take>();
    take->rate = 48000.0;
    take->buffer.setSize (2, 4800);
    engine.takeHolder = take;
    engine.mediaPlaying.store (true);
    engine.setTickSource (&stoodClockTicks);
    const auto host = main->mediaControl.makeRecorderHost();
    // 2016 frames at 48 kHz, which is 42 ms.
    const double path = (480.0 + 512.0 + 1024.0) / 48000.0;

    struct Case
    {
        // Expected delays: 42 ms at the block's start, 37 after 5 ms and 21 after 21 ms. After 500
        // ms only one block's 21.33 ms is taken off, leaving 20.67.
        double sinceBlockMs, delayMs;
    };
    // A block of 1024 frames is 21.33 ms; a device that has stopped calling adds no more.
    for (const auto c : { Case { 0.0, path * 1000.0 }, Case { 5.0, path * 1000.0 - 5.0 }, Case { 21.0, path * 1000.0 - 21.0 },
                          Case { 500.0, path * 1000.0 - 1024.0 / 48.0 } })
    {
        // Any start other than 0 would do, because 0 stands for no block yet.
        const uint64_t blockStart = 7'000'000'000ull;
        engine.previousCallbackTicks.store (blockStart);
        // Ticks are nanoseconds here: 5 ms adds 5,000,000.
        stoodClock.store (blockStart + (uint64_t) (c.sinceBlockMs * 1.0e6));
        EXPECT_NEAR (host.outputDelaySeconds() * 1000.0, c.delayMs, 1.0e-6) << c.sinceBlockMs << " ms after the block started";
    }
    // With no block start to count from, nothing is subtracted and the full path is reported.
    engine.previousCallbackTicks.store (0);
    EXPECT_NEAR (host.outputDelaySeconds(), path, 1.0e-12) << "no block yet";
    engine.mediaPlaying.store (false);
    EXPECT_EQ (host.outputDelaySeconds(), 0.0) << "nothing plays";
    // The engine lives on after this test's body, so it gets the real clock back.
    engine.setTickSource (&platform::HostClock::nowTicks);
}

TEST_F (MediaHostWindow, showRaisesOneWindowClosingHidesItWhilePinnedAndDeletesItOtherwise)
{
    main->mediaControl.showRecorder (true);
    // Kept as a raw pointer to compare identity. It dangles once the unpinned close has run, so
    // nothing below that point uses it.
    auto* first = main->panels[PanelNames::mediaWindow].get();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_NE (dynamic_cast<RecorderUi::Window*> (first), nullptr);
    EXPECT_EQ (first->getWidth(), RecorderUi::Window::firstWidth);
    main->mediaControl.showRecorder (true);
    EXPECT_EQ (main->panels[PanelNames::mediaWindow].get(), first) << "a second open raises the same window";

    main->mediaControl.playerPinned = true;
    // Closing is posted rather than done inside the button's own handler, so the calls have to be
    // pumped before the result shows.
    first->closeButtonPressed();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    ASSERT_EQ (main->panels[PanelNames::mediaWindow].get(), first);
    EXPECT_FALSE (first->isVisible()) << "pinned: only hidden";

    main->mediaControl.playerPinned = false;
    first->closeButtonPressed();
    // Both closes are queued before either runs. The second then finds the window gone and must
    // cope with that.
    first->closeButtonPressed();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (main->panels[PanelNames::mediaWindow], nullptr) << "closed twice before the posted step ran: deleted once";

    main->mediaControl.showRecorder (true);
    EXPECT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::mediaWindow]->isVisible());
}

TEST_F (MediaHostWindow, aLearnedPlayBuildsTheWindowHiddenAndADoubleClickedSongPlaysThroughTheEngine)
{
    // Written before the window exists, so that the table has the song in its first row when it is
    // built.
    writeSong ("Tone.wav", 3.0);
    ASSERT_EQ (main->panels[PanelNames::mediaWindow], nullptr);
    main->mediaControl.runMediaAction (1);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr) << "a learned action builds the window";
    EXPECT_FALSE (main->panels[PanelNames::mediaWindow]->isVisible());
    // The content belongs to the window, so this reference holds as long as the window isn't
    // closed.
    auto& content = *main->mediaControl.recorderContent();
    ASSERT_EQ (content.media.rows.size(), 1u);

    // triggerClick is posted, hence the wait. The window built hidden by the learned action is now
    // shown.
    main->widgets.mediaButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return main->panels[PanelNames::mediaWindow]->isVisible(); }));

    // The table's callback is called directly for row 0. The mouse event just fills the parameter,
    // with zero positions and a click count of 1.
    content.cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &content, &content, juce::Time(), {}, juce::Time(), 1, false));
    auto& engine = main->engine;
    // Both conditions are needed: the position passing 4800 frames (0.1 s) shows that the
    // transport moves, and the peak shows that sound gets through.
    EXPECT_TRUE (testkit::pumpUntil ([&engine]
                                     { return engine.mediaPosition.load() > 4800 && engine.mediaPeakL.load() > 0.1f; },
                                     10000))
        << "position " << engine.mediaPosition.load() << ", peak " << engine.mediaPeakL.load();

    content.stopKey.triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (engine.mediaPlaying.load()) << "Stop pauses";
    // Action 5 flips the loop flag, and the key in the window has to follow though it was never
    // clicked.
    main->mediaControl.runMediaAction (5);
    EXPECT_TRUE (content.media.library.loop) << "the learned Loop switches loop playback";
    EXPECT_TRUE (content.loopKey.getToggleState());
}

// Regression: the Media channel the Media window brings stood after whatever strip was
// selected, and a click on a strip's key selects it: a user who armed Audio 1 and then opened
// the Media window found it between Audio 1 and Audio 2. It stands last before the Master, by
// the Media button and by the learned media actions alike; a channel the user adds still goes
// after the selection.
TEST_F (MediaHostWindow, theMediaChannelStandsLastBeforeTheMasterWhateverStripIsSelected)
{
    // Looks the strip up by name at each call, through this->main, so it stays right after the
    // loop below replaces the main window. It gives -1 when there is no such strip.
    const auto positionOf = [this] (const juce::String& name)
    {
        for (int i = 0; i < main->mixer.strips.size(); ++i)
            if (main->mixer.strips[i]->channel().identity().name == name)
                return i;
        return -1;
    };
    const struct
    {
        const char* how;
        std::function<void (MainComponent&)> open;
    } ways[] = {
        { "the Media button", [] (MainComponent& m)
          { m.widgets.mediaButton.triggerClick(); } },
        { "a learned media action", [] (MainComponent& m)
          { m.mixer.ensureMediaChannel (false); } },
    };
    // Each way gets a fresh main window, since the Media channel added by the first would hide
    // what the second does.
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.how);
        main = std::make_unique<MainComponent>();
        auto* first = findStrip (*main, ChannelStrip::Audio, 1);
        ASSERT_NE (first, nullptr);
        StripSelection::clearSelection (main->mixer.channels);
        // The first Audio strip is selected because a channel placed after the selection would
        // then land in the wrong spot.
        first->setSelected (true);
        way.open (*main);
        ASSERT_TRUE (testkit::pumpPostedCalls());
        const int media = positionOf ("Media");
        ASSERT_GE (media, 0) << "no Media channel was added";
        // The Media strip is next to last: with 9 strips it would be at 7 and the Master at 8.
        ASSERT_EQ (media + 1, main->mixer.strips.size() - 1) << "the Media channel stands at " << media;
        EXPECT_EQ (main->mixer.strips.getLast()->channel().identity().type, ChannelStrip::Master);

        // Selected again, so that the next check doesn't depend on what opening the window did to
        // the selection.
        StripSelection::clearSelection (main->mixer.channels);
        first->setSelected (true);
        auto* added = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
        ASSERT_NE (added, nullptr);
        EXPECT_EQ (main->mixer.strips.indexOf (added), main->mixer.strips.indexOf (first) + 1) << "a channel the user adds follows the selection";
        // The window goes before the main window that it belongs to is replaced or torn down.
        main->panels[PanelNames::mediaWindow].reset();
    }
}
