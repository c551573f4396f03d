// The Media window content's follow step with a real player stream: the
// window opens for a video song, keeps shut once the user closed it, pins
// through a fake sidebar, leaves the sidebar before it goes (also from the
// content's destructor); and the real picture keeps in step with a player
// clock the test runs.

#include "engine/core/AudioEngine.h"
#include "media/library/LibraryFile.h"
#include "media/player/RetroPlayer.h"
#include "media/ui/RecorderContent.h"
#include "tests/media/video/VideoFixtures.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using RecorderUi::Content;
using RecorderUi::VideoWindow;

namespace
{
/** The right sidebar as the content sees it: what pinVideo was given, and whether the window
    of a body taken out still existed at that moment. */
struct FakeSidebar
{
    juce::Component column;
    juce::Component* pinned = nullptr;
    juce::Component::SafePointer<VideoWindow> windowOfPinned;
    std::vector<bool> windowAliveAtUnpin;

    std::function<void (juce::Component*)> callback (Content*& content)
    {
        return [this, &content] (juce::Component* body)
        {
            if (body != nullptr)
            {
                column.addAndMakeVisible (*body);
                windowOfPinned = content != nullptr ? content->video.videoWindow.get() : nullptr;
            }
            else
            {
                windowAliveAtUnpin.push_back (windowOfPinned != nullptr && pinned != nullptr && pinned->getParentComponent() == &column);
                if (pinned != nullptr && pinned->getParentComponent() == &column)
                    column.removeChildComponent (pinned);
            }
            pinned = body;
        };
    }
};

struct VideoRig
{
    VideoRig() { folder.createDirectory(); }
    ~VideoRig()
    {
        testkit::pumpUntil ([]
                            { return RetroPlayer::liveRetirements() == 0; },
                            RetroPlayer::releaseDelayMs + 5000);
        RecorderUi::mediaWindowMemory() = {};
        folder.deleteRecursively();
    }

    RecorderUi::Host host (FakeSidebar& sidebar)
    {
        RecorderUi::Host h;
        h.mediaInput = &engine;
        h.playerFolder = [f = folder]
        { return f; };
        h.pinVideo = sidebar.callback (content);
        return h;
    }

    juce::File song (const juce::File& source, const juce::String& name) const
    {
        auto copy = folder.getChildFile (name);
        source.copyFileTo (copy);
        return copy;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-video-follow", "");
    AudioEngine engine;
    Content* content = nullptr;
};
} // namespace

TEST (VideoFollowContent, opensClosesAndPinsTheWindowWithTheLoadedSong)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    VideoRig rig;
    FakeSidebar sidebar;
    auto content = std::make_unique<Content> (rig.host (sidebar));
    rig.content = content.get();
    content->stopTimer();
    const auto video = rig.song (files.hd, "clip.mp4");
    const auto other = rig.song (files.small, "other.mov");
    const auto sound = rig.song (files.audioOnly, "sound.m4a");

    // No song: nothing; showing asks for a video song.
    content->video.showVideo (true);
    EXPECT_EQ (content->video.videoWindow, nullptr);
    EXPECT_EQ (content->statusLabel.getText(), "The song that is loaded has no video");

    // A video song opens the window, which fits itself to the picture once loaded.
    content->player.startStream (video.getFullPathName(), false);
    content->video.followVideo();
    ASSERT_NE (content->video.videoWindow, nullptr);
    EXPECT_EQ (content->statusLabel.getText(), "Video window opened");
    EXPECT_TRUE (content->video.videoWindow->isVisible());
    EXPECT_EQ (content->video.videoWindow->file, video.getFullPathName());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     {
                                         content->video.followVideo();
                                         return content->video.videoWindow->loaded; },
                                     20000));
    EXPECT_EQ (content->video.videoWindow->getWidth(), 960);
    EXPECT_EQ (content->video.videoWindow->getHeight(), 612);

    // The close button keeps this song's window shut; showing it again reopens it.
    content->video.videoWindow->closeButtonPressed();
    EXPECT_NE (content->video.videoWindow, nullptr) << "never destroyed inside its own close handler";
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (content->video.videoWindow, nullptr);
    EXPECT_EQ (content->video.closedVideoFile, video.getFullPathName());
    content->video.followVideo();
    EXPECT_EQ (content->video.videoWindow, nullptr);
    content->video.showVideo (true);
    ASSERT_NE (content->video.videoWindow, nullptr);
    EXPECT_TRUE (content->video.closedVideoFile.isEmpty());
    EXPECT_TRUE (content->videoKey.getToggleState());
    EXPECT_TRUE (content->videoKey.isEnabled());

    // PIN moves the body into the sidebar and saves the choice; a second press puts it back.
    content->video.videoWindow->body.pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return sidebar.pinned != nullptr; }));
    auto* window = content->video.videoWindow.get();
    EXPECT_EQ (sidebar.pinned, &window->body);
    EXPECT_TRUE (window->pinned && window->body.compact);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->body.onTopToggle.isVisible());
    EXPECT_EQ (window->getContentComponent(), nullptr);
    EXPECT_EQ (content->statusLabel.getText(), "Video pinned to the sidebar");
    {
        PlayerLib::Library saved;
        PlayerLib::loadLibrary (saved, rig.folder);
        EXPECT_TRUE (saved.videoPinned);
    }
    window->body.pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! window->pinned; }));
    EXPECT_EQ (sidebar.pinned, nullptr);
    EXPECT_EQ (window->getContentComponent(), &window->body);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->body.onTopToggle.isVisible());
    EXPECT_FALSE (content->media.library.videoPinned);

    // Pinned again (the choice kept), then a song without a picture: the body leaves the
    // sidebar while its window still exists, and the window goes.
    content->video.setVideoPinned (true, true);
    ASSERT_NE (sidebar.pinned, nullptr);
    content->player.startStream (sound.getFullPathName(), false);
    content->video.followVideo();
    EXPECT_EQ (content->video.videoWindow, nullptr);
    EXPECT_EQ (sidebar.pinned, nullptr);
    ASSERT_EQ (sidebar.windowAliveAtUnpin.size(), 2u);
    EXPECT_TRUE (sidebar.windowAliveAtUnpin.back());

    // The next video song opens pinned, as the choice says; the content's end unpins first.
    content->player.startStream (other.getFullPathName(), false);
    content->video.followVideo();
    ASSERT_NE (content->video.videoWindow, nullptr);
    EXPECT_TRUE (content->video.videoWindow->pinned);
    EXPECT_EQ (sidebar.pinned, &content->video.videoWindow->body);
    content.reset();
    rig.content = nullptr;
    EXPECT_EQ (sidebar.pinned, nullptr);
    ASSERT_EQ (sidebar.windowAliveAtUnpin.size(), 3u);
    EXPECT_TRUE (sidebar.windowAliveAtUnpin.back());
    EXPECT_EQ (sidebar.column.getNumChildComponents(), 0);
}

TEST (VideoFollowContent, mirrorsThePlayerOnTheKeysTimesAndBar)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    VideoRig rig;
    FakeSidebar sidebar;
    Content content (rig.host (sidebar));
    rig.content = &content;
    content.stopTimer();
    const auto video = rig.song (files.hd, "clip.mp4");
    content.player.startStream (video.getFullPathName(), false);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.engine.streamHolder != nullptr && rig.engine.streamHolder->length.load() > 0; },
                                     10000));
    content.media.library.loop = true;
    content.video.followVideo();
    ASSERT_NE (content.video.videoWindow, nullptr);
    auto& body = content.video.videoWindow->body;
    EXPECT_TRUE (body.loopKey.getToggleState());
    EXPECT_FALSE (body.playKey.getToggleState());
    EXPECT_NEAR (body.songLength, 6.0, 0.1);
    EXPECT_NEAR (body.positionBar.getMaximum(), body.songLength, 1e-9);

    // A user seek from the bar moves the player; the follow step shows it on the bar.
    body.positionBar.setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (content.positionSeconds(), 2.5, 1e-3);
    content.video.followVideo();
    EXPECT_NEAR (body.shownPosition, 2.5, 1e-3);
    EXPECT_NEAR (body.positionBar.getValue(), 2.5, 1e-3);
    // Beyond the end the seek stops at the last frame.
    body.positionBar.onValueChange = nullptr;
    content.video.videoWindow->onSeek (1.0e9);
    EXPECT_LT (content.positionSeconds(), body.songLength);
    content.video.videoWindow->onSeek (-4.0);
    EXPECT_DOUBLE_EQ (content.positionSeconds(), 0.0);

    // While the user drags, the bar keeps the user's value.
    content.video.videoWindow->dragging = true;
    body.positionBar.setValue (4.0, juce::dontSendNotification);
    content.video.followVideo();
    EXPECT_DOUBLE_EQ (body.positionBar.getValue(), 4.0);
}

// Pins the follow step that read a new output delay as a drift: after a sound server went from
// 4096 samples to 256 the picture stayed 0.24 s late and was brought back by its speed over
// seconds. The shown position steps with the delay, and the picture with it on that tick.
TEST (VideoFollowContent, aNewOutputDelayMovesThePictureWithTheShownPosition)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    VideoRig rig;
    FakeSidebar sidebar;
    Content content (rig.host (sidebar));
    rig.content = &content;
    content.stopTimer();
    double path = 0.256;
    content.host.outputDelaySeconds = [&path]
    { return path; };
    content.player.startStream (rig.song (files.hd, "clip.mp4").getFullPathName(), false);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     {
                                         content.video.followVideo();
                                         return content.video.videoWindow != nullptr && content.video.videoWindow->loaded; },
                                     20000));
    auto& window = *content.video.videoWindow;
    const double rate = content.loadedLength().second;
    ASSERT_GT (rate, 0.0);

    // The player plays on a clock of the test's; the picture is one that follows its commands.
    double now = 1000.0, position = 1.0;
    window.clock = [&now]
    { return now; };
    double picture = position - path;
    bool picturePlays = true;
    double pictureRate = 1.0;
    window.control.getPosition = [&]
    { return picture; };
    window.control.setPosition = [&] (double t)
    { picture = t; };
    window.control.isPlaying = [&]
    { return picturePlays; };
    window.control.play = [&]
    { picturePlays = true; };
    window.control.pause = [&]
    { picturePlays = false; };
    window.control.setRate = [&] (double r)
    { pictureRate = r; };
    window.control.align = [&] (double t)
    { picture = t; };
    window.lastTickTime = now - 0.05, window.lastPlayerPosition = position - path - 0.05, window.wasPlaying = true;
    window.lastSeekTime = window.lastPlayTime = now - 10.0;
    rig.engine.mediaPlaying.store (true);
    const auto tick = [&]
    {
        now += 0.05, position += 0.05;
        if (picturePlays)
            picture += 0.05 * pictureRate;
        rig.engine.mediaPosition.store ((int64_t) std::llround (position * rate));
        content.video.followVideo();
    };
    for (int i = 0; i < 10; ++i)
        tick();
    ASSERT_LT (std::abs (window.drift), 0.02);

    // 4096 samples to 256, then back: each step shows on the picture at once.
    for (const double next : { 0.016, 0.256 })
    {
        path = next;
        for (int i = 0; i < 6; ++i)
        {
            tick();
            EXPECT_LT (std::abs (window.drift), 0.02) << "delay " << next << ", tick " << i;
            EXPECT_LT (std::abs (picture - (position - path)), 0.02) << "delay " << next << ", tick " << i;
        }
    }
    rig.engine.mediaPlaying.store (false);
}

TEST (VideoFollowPicture, theRealPictureKeepsInStepWithAPlayerClock)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    VideoWindow window;
    window.showFile (files.hd);
    ASSERT_TRUE (testkit::pumpUntil ([&window]
                                     { return window.loaded; },
                                     20000));
    // The player: a position that runs with the real time from where the test puts it.
    const auto now = []
    { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
    double origin = now(), from = 0.0;
    const auto player = [&]
    { return from + now() - origin; };
    const auto run = [&] (double seconds)
    {
        double worst = 0.0;
        const double end = now() + seconds;
        while (now() < end)
        {
            window.synchronise (now(), player(), true);
            if (end - now() < 0.5)
                worst = std::max (worst, std::abs (window.body.video.getPlayPosition() - player()));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
        return worst;
    };
    EXPECT_LT (run (3.0), 0.06) << "after 3 s of play";
    // The user jumps back to 0.5 s. The first seek aims 0.25 s ahead, more than this decoder
    // needs, and the picture's clock takes the player's position when it arrives.
    from = 0.5;
    origin = now();
    EXPECT_LT (run (4.5), 0.06) << "after a jump";
    EXPECT_GT (window.body.video.getPlayPosition(), 4.5) << "the picture ran on";
    // How long this machine takes to seek is its own (a loaded one takes longer than the first
    // guess); the lead has learned from it either way.
    EXPECT_NE (window.seekLead, 0.25) << "the seek lead learned from the seeks' times";
}

TEST (VideoFollowPicture, aPictureThatCannotBeDecodedSaysSoInTheWindow)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    VideoWindow window;
    std::vector<bool> results;
    window.onLoaded = [&results] (juce::Result r)
    { results.push_back (r.wasOk()); };
    window.showFile (files.brokenPicture);
    ASSERT_TRUE (testkit::pumpUntil ([&results]
                                     { return ! results.empty(); },
                                     20000));
    EXPECT_EQ (results, std::vector<bool> { false });
    EXPECT_FALSE (window.loaded);
    EXPECT_TRUE (window.body.video.getMessage().startsWith ("The picture of this video cannot be shown.")) << window.body.video.getMessage();
    EXPECT_EQ (window.getWidth(), VideoWindow::defaultWidth) << "no resize for a picture that never came";

    // Another song in its place clears the text; a good file loads.
    window.showFile (files.small);
    EXPECT_TRUE (window.body.video.getMessage().isEmpty());
    ASSERT_TRUE (testkit::pumpUntil ([&results]
                                     { return results.size() == 2; },
                                     20000));
    EXPECT_TRUE (results.back());
    EXPECT_TRUE (window.loaded);
    EXPECT_EQ (window.getBounds().withPosition (0, 0), juce::Rectangle<int> (640, 552));
}

// A loop's restart seen by the real picture on a clock the test moves: the frame 0.2 s into the
// song (a flash in a user's video) shows when the sound gets there and stays for one frame,
// whatever the seek's lead (0.25 s after an opening, more or less than the seek then takes),
// and no frame after the restart shows before its time. The seek takes its time on the test's
// clock: the picture is not looked at until it has passed.
TEST (VideoFollowPicture, theFrameJustAfterALoopRestartShowsInTimeAndForOneFrame)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    struct Case
    {
        double seekLead, seekTakes;
    };
    const Case cases[] = { { 0.25, 0.03 }, { 0.25, 0.1 }, { 0.15, 0.03 }, { 0.15, 0.1 }, { 0.05, 0.1 } };
    constexpr double songLength = 2.0, frame = 0.04, step = 1.0 / 120.0, flash = 0.2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lead " + juce::String (c.seekLead) + " s, the seek taking " + juce::String (c.seekTakes) + " s");
        videotest::ManualClock clock;
        VideoWindow window (clock.function());
        window.clock = clock.function();
        window.showFile (files.small);
        ASSERT_TRUE (testkit::pumpUntil ([&window]
                                         { return window.loaded; },
                                         20000));
        auto& view = window.body.video;
        // Waits (on the real clock) for the worker to have decoded what comes next.
        const auto decoded = [&view]
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + 5000.0;
            while (! view.hasFrameWaiting() && juce::Time::getMillisecondCounterHiRes() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        };

        double p = 1.0;
        bool restarted = false, leadSet = false;
        double flashOn = -1.0, flashOff = -1.0, worstAhead = 0.0;
        for (int i = 0; i < (int) std::lround (2.0 / step); ++i)
        {
            clock.advance (step);
            p += step;
            if (p >= songLength - 1e-9)
            {
                p -= songLength;
                restarted = true;
            }
            const double now = clock.now->load();
            if (i % 6 == 0)
            {
                if (restarted && ! leadSet)
                    window.seekLead = c.seekLead, leadSet = true; // what the lead is at this seam
                window.synchronise (now, p, true);
            }
            if (window.seekPending && now - window.seekSentTime < c.seekTakes - 1e-9)
                continue;
            decoded();
            if (! view.pollFrame() || ! restarted || p > 1.0)
                continue;
            const double shown = view.currentFrameTime();
            worstAhead = std::max (worstAhead, shown - p);
            if (std::abs (shown - flash) < 0.001 && flashOn < 0.0)
                flashOn = p;
            else if (flashOn >= 0.0 && flashOff < 0.0)
                flashOff = p;
        }
        ASSERT_TRUE (restarted);
        if (flashOn < 0.0)
        {
            ADD_FAILURE() << "the frame at 0.2 s never showed";
            continue;
        }
        EXPECT_LE (std::abs (flashOn - flash), 0.06) << "shown with the sound at " << flashOn;
        EXPECT_LE (flashOff - flashOn, frame + step + 1e-6) << "held from " << flashOn << " to " << flashOff;
        EXPECT_LE (worstAhead, frame / 2.0 + step + 1e-6);
    }
}
