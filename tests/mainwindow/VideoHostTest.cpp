// The video window on the real main window: a generated video song with a
// 1 kHz tone played from the Media window's song table, its picture moving in
// the video window while the engine's media input carries the tone, VIDEO
// closing and opening the window, and PIN moving the picture into the right
// column and back.
#include "MainFixture.h"
#include "common/base/DataFolders.h"
#include "media/ui/RecorderWindow.h"
#include "tests/support/MessagePump.h"

namespace
{
bool makeClip (const juce::File& file)
{
    juce::ChildProcess p;
    const juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=640x360:rate=25:duration=8", "-f", "lavfi", "-i",
                                  "sine=frequency=1000:sample_rate=48000:duration=8", "-c:v", "libx264", "-preset", "ultrafast",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file.getFullPathName() };
    return p.start (cmd) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
}
} // namespace

TEST_F (MainFixture, aVideoSongShowsItsMovingPictureWhileTheToneIsHeardAndPinsIntoTheRightColumn)
{
    main = std::make_unique<MainComponent>();
    main->setBounds (0, 0, 1200, 800);
    const auto folder = recordingFolder().getChildFile ("Player");
    folder.createDirectory();
    ASSERT_TRUE (makeClip (folder.getChildFile ("Clip.mp4")));

    main->mediaControl.showRecorder (true);
    auto& content = *main->mediaControl.recorderContent();
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.media.rows.size() == 1; },
                                     10000));
    content.cellDoubleClicked (0, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &content, &content, juce::Time(), {}, juce::Time(), 1, false));

    // The follow step opens the window for the video song; VIDEO closes it and opens it again.
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.video.videoWindow != nullptr; },
                                     10000));
    content.videoKey.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.video.videoWindow == nullptr; }));
    content.videoKey.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&content]
                                     { return content.video.videoWindow != nullptr; }));
    auto* window = content.video.videoWindow.get();
    EXPECT_TRUE (window->isVisible());

    // Moving frames, and the tone on the media input.
    auto& engine = main->engine;
    ASSERT_TRUE (testkit::pumpUntil ([window]
                                     { return window->loaded && window->body.video.currentFrameTime() > 0.5; },
                                     15000))
        << window->body.video.getMessage();
    const double seen = window->body.video.currentFrameTime();
    EXPECT_TRUE (testkit::pumpUntil ([window, seen]
                                     { return window->body.video.currentFrameTime() > seen + 0.5; },
                                     10000));
    EXPECT_TRUE (testkit::pumpUntil ([&engine]
                                     { return engine.mediaPeakL.load() > 0.1f; },
                                     10000))
        << "peak " << engine.mediaPeakL.load();
    EXPECT_LT (std::abs (window->drift), 0.5) << "the picture follows the player";

    // PIN: the body into the right column and back.
    window->body.pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->rightBar.video == &window->body; }));
    EXPECT_EQ (window->body.getParentComponent(), &main->rightBar);
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (main->rightBar.holdsPanel());
    EXPECT_GT (window->body.getHeight(), 0);
    window->body.pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->rightBar.video == nullptr; }));
    EXPECT_EQ (window->getContentComponent(), &window->body);
    EXPECT_TRUE (window->isVisible());

    // Pinned when the main window goes: the column gives the body up first.
    window->body.pinToggle.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->rightBar.video != nullptr; }));
    content.stopKey.triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    main.reset();
}
