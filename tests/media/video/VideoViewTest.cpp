// The picture view on real files: loading and its answers, exact seeks checked
// by pixels against the ffmpeg command's own frames, the clock's rate and
// pause, and tearing down while the worker decodes.

#include "media/ui/VideoView.h"
#include "tests/media/video/VideoFixtures.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using RecorderUi::VideoView;

namespace
{
struct Answer
{
    bool arrived = false;
    bool onMessageThread = false;
    juce::Result result = juce::Result::ok();
};

/** Loads file into view and pumps until the answer comes; false when it never does. */
bool load (VideoView& view, const juce::File& file, Answer& answer)
{
    view.loadAsync (juce::URL (file),
                    [&answer] (const juce::URL&, juce::Result result)
                    {
                        answer.arrived = true;
                        answer.onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                        answer.result = result;
                    });
    return testkit::pumpUntil ([&answer]
                               { return answer.arrived; },
                               20000);
}

/** Pumps until the view shows a frame of time near seconds. */
bool waitForFrameAt (VideoView& view, double seconds)
{
    return testkit::pumpUntil ([&view, seconds]
                               { return view.currentFrame().isValid() && std::abs (view.currentFrameTime() - seconds) < 0.021; },
                               10000);
}

double differenceToReference (const VideoView& view, const juce::File& file, double seconds)
{
    const auto reference = videotest::Files::get().referenceFrame (file, seconds);
    auto image = view.currentFrame();
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<uint8_t> shown;
    for (int y = 0; y < image.getHeight(); ++y)
        shown.insert (shown.end(), data.getLinePointer (y), data.getLinePointer (y) + image.getWidth() * 4);
    return videotest::meanDifference (shown.data(), reference, shown.size());
}
} // namespace

TEST (VideoView, loadsAPatternFileAndShowsTheExactFramesOfItsSeeks)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok) << "the ffmpeg command could not make the test files";
    videotest::ManualClock clock;
    VideoView view (clock.function());
    view.setSize (480, 270);
    Answer answer;
    ASSERT_TRUE (load (view, files.hd, answer));
    EXPECT_TRUE (answer.onMessageThread);
    ASSERT_TRUE (answer.result.wasOk()) << answer.result.getErrorMessage();
    EXPECT_EQ (view.getVideoNativeSize(), juce::Rectangle<int> (1920, 1080));
    EXPECT_TRUE (view.getMessage().isEmpty());

    ASSERT_TRUE (waitForFrameAt (view, 0.0));
    EXPECT_LT (differenceToReference (view, files.hd, 0.0), 3.0);
    const auto first = view.currentFrame().createCopy();

    // Paused seeks show the frame nearest the target, also going backwards: it matches the
    // command's frame there much better than the frames either side of it.
    for (const double target : { 3.0, 1.0, 4.51 })
    {
        const double nearest = std::round (target * 25.0) / 25.0;
        view.setPlayPosition (target);
        ASSERT_TRUE (waitForFrameAt (view, nearest)) << target;
        EXPECT_DOUBLE_EQ (view.getPlayPosition(), target);
        const double here = differenceToReference (view, files.hd, nearest);
        EXPECT_LT (here, 3.0) << target;
        for (const double side : { nearest - 0.04, nearest + 0.04 })
            EXPECT_LT (here * 2.0, differenceToReference (view, files.hd, side)) << target << " beside " << side;
    }
    // A second in the picture is another than the first.
    EXPECT_GT (differenceToReference (view, files.hd, 0.0), 10.0);
    EXPECT_EQ (first.getPixelAt (960, 540).getAlpha(), 255) << "frames are opaque";
}

TEST (VideoView, filesWithoutAPictureAnswerWithAFailureText)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    struct Case
    {
        juce::File file;
        const char* what;
    };
    const Case cases[] = {
        { files.junk, "junk bytes named .mp4" },
        { files.audioOnly, "sound only in a .m4v" },
        { files.brokenPicture, "sound with an undecodable picture" },
        { files.dir.getChildFile ("missing.mp4"), "no file" },
    };
    for (const auto& c : cases)
    {
        VideoView view;
        view.setSize (320, 180);
        Answer answer;
        ASSERT_TRUE (load (view, c.file, answer)) << c.what;
        EXPECT_TRUE (answer.onMessageThread) << c.what;
        EXPECT_TRUE (answer.result.failed()) << c.what;
        EXPECT_TRUE (answer.result.getErrorMessage().isNotEmpty()) << c.what;
        EXPECT_EQ (view.getMessage(), answer.result.getErrorMessage()) << c.what;
        EXPECT_FALSE (view.isVideoOpen()) << c.what;
        EXPECT_TRUE (view.getVideoNativeSize().isEmpty()) << c.what;
        // A failed view still answers the player operations harmlessly.
        view.setPlayPosition (2.0);
        view.play();
        EXPECT_FALSE (view.isPlaying()) << c.what;
    }
}

TEST (VideoView, aNewerLoadSupersedesAnOlderOneAndCloseClearsThePicture)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    VideoView view;
    Answer older, newer;
    view.loadAsync (juce::URL (files.hd), [&older] (const juce::URL&, juce::Result)
                    { older.arrived = true; });
    ASSERT_TRUE (load (view, files.small, newer));
    EXPECT_TRUE (newer.result.wasOk());
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (older.arrived) << "the superseded load never answers";
    EXPECT_EQ (view.getVideoNativeSize(), juce::Rectangle<int> (640, 480));

    ASSERT_TRUE (waitForFrameAt (view, 0.0));
    view.closeVideo();
    EXPECT_FALSE (view.currentFrame().isValid());
    EXPECT_FALSE (view.isVideoOpen());

    // A load closed before its answer never answers either.
    Answer closed;
    view.loadAsync (juce::URL (files.small), [&closed] (const juce::URL&, juce::Result)
                    { closed.arrived = true; });
    view.closeVideo();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (closed.arrived);
}

TEST (VideoViewThreads, theClockRunsAtThePlaySpeedAndStopKeepsThePosition)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    videotest::ManualClock clock;
    VideoView view (clock.function());
    Answer answer;
    ASSERT_TRUE (load (view, files.hd, answer));
    ASSERT_TRUE (answer.result.wasOk());

    // While the seek is on its way the position stays where the picture is; the seek's frame
    // starts the clock from the target.
    view.setPlayPosition (1.0);
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 0.0);
    view.setPlaySpeed (1.05);
    view.play();
    EXPECT_TRUE (view.isPlaying());
    ASSERT_TRUE (waitForFrameAt (view, 1.0));
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 1.0);
    clock.advance (2.0);
    EXPECT_NEAR (view.getPlayPosition(), 3.10, 1e-9);
    // The frames follow the clock: the one due at 3.10 s comes.
    EXPECT_TRUE (testkit::pumpUntil ([&view]
                                     { return std::abs (view.currentFrameTime() - 3.10) < 0.03; },
                                     10000))
        << view.currentFrameTime();

    view.stop();
    EXPECT_FALSE (view.isPlaying());
    clock.advance (5.0);
    EXPECT_NEAR (view.getPlayPosition(), 3.10, 1e-9);
    // A speed set while stopped is kept for the next start.
    view.setPlaySpeed (0.95);
    EXPECT_NEAR (view.getPlayPosition(), 3.10, 1e-9);
    view.play();
    clock.advance (1.0);
    EXPECT_NEAR (view.getPlayPosition(), 4.05, 1e-9);
    // Not a speed: ignored.
    view.setPlaySpeed (std::nan (""));
    view.setPlaySpeed (-1.0);
    EXPECT_DOUBLE_EQ (view.getPlaySpeed(), 0.95);
}

// The follow step moves the clock by a few frames at a seam (a new output delay, a seek that
// arrived early or late): without a seek, the picture waits on its frame or skips ahead.
TEST (VideoViewThreads, aClockMovedWithoutASeekWaitsOnItsFrameOrSkipsAhead)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    videotest::ManualClock clock;
    VideoView view (clock.function());
    Answer answer;
    ASSERT_TRUE (load (view, files.hd, answer));
    ASSERT_TRUE (answer.result.wasOk());
    view.setPlayPosition (2.0);
    view.play();
    ASSERT_TRUE (waitForFrameAt (view, 2.0));
    clock.advance (0.2);
    ASSERT_TRUE (waitForFrameAt (view, 2.2));

    // Back by 0.2 s: the frame at 2.2 s stays until the clock reaches the next one.
    view.setClockPosition (2.0);
    EXPECT_TRUE (view.isPlaying());
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 2.0);
    clock.advance (0.1);
    testkit::pumpFor (200);
    EXPECT_NEAR (view.currentFrameTime(), 2.2, 0.001) << "no earlier frame, and no later one before it is due";
    clock.advance (0.14);
    ASSERT_TRUE (waitForFrameAt (view, 2.24));

    // On by 0.3 s: the frames passed over are skipped, still without a seek.
    view.setClockPosition (view.getPlayPosition() + 0.3);
    EXPECT_NEAR (view.getPlayPosition(), 2.54, 1e-9);
    ASSERT_TRUE (waitForFrameAt (view, 2.54)) << view.currentFrameTime();

    // While a seek is on its way, its frame sets the clock.
    view.setPlayPosition (4.0);
    view.setClockPosition (1.0);
    ASSERT_TRUE (waitForFrameAt (view, 4.0));
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 4.0);
}

TEST (VideoViewThreads, viewsGoWhileTheirWorkerDecodes)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    for (int round = 0; round < 4; ++round)
    {
        auto clock = std::make_shared<videotest::ManualClock>();
        auto view = std::make_unique<VideoView> (clock->function());
        Answer answer;
        ASSERT_TRUE (load (*view, files.hd, answer));
        view->play();
        // Seeks in a row keep the worker busy; the view goes during one of them.
        for (int i = 0; i < round + 1; ++i)
        {
            clock->advance (0.3);
            view->setPlayPosition (0.7 * (i + 1));
            view->pollFrame();
        }
        view.reset();
    }
    // And a view that goes while its loader still opens the file.
    {
        auto view = std::make_unique<VideoView>();
        bool arrived = false;
        view->loadAsync (juce::URL (files.hd), [&arrived] (const juce::URL&, juce::Result)
                         { arrived = true; });
        view.reset();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_FALSE (arrived);
    }
}

TEST (VideoDecoder, picturesAbove3840By2160AreScaledDownToThatManyPixels)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    const auto big = files.dir.getChildFile ("big.mp4");
    ASSERT_TRUE (videotest::ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=5120x2880:rate=5:duration=0.4", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", big.getFullPathName() }));
    juce::String error;
    auto decoder = platform::media::VideoDecoder::open (big, error);
    ASSERT_NE (decoder, nullptr) << error;
    EXPECT_EQ (decoder->getWidth(), 5120);
    EXPECT_EQ (decoder->getHeight(), 2880);
    platform::media::VideoFrame frame;
    ASSERT_TRUE (decoder->next (frame));
    EXPECT_EQ (frame.width, 3840);
    EXPECT_EQ (frame.height, 2160);
    EXPECT_EQ (frame.pixels.size(), (size_t) 3840 * 2160 * 4);
    // The 1080p file keeps its size.
    auto hd = platform::media::VideoDecoder::open (files.hd, error);
    ASSERT_NE (hd, nullptr);
    ASSERT_TRUE (hd->next (frame));
    EXPECT_EQ (frame.width, 1920);
    EXPECT_EQ (frame.height, 1080);
}

TEST (VideoDecoder, aSeekGivesUpWhenToldAndTimesPastAnyFileAreSafe)
{
    auto& files = videotest::Files::get();
    ASSERT_TRUE (files.ok);
    juce::String error;
    auto decoder = platform::media::VideoDecoder::open (files.hd, error);
    ASSERT_NE (decoder, nullptr) << error;
    platform::media::VideoFrame frame;
    // A newer seek or a close sets the flag: the running seek stops at its next frame.
    const std::atomic<bool> stop { true };
    EXPECT_FALSE (decoder->seek (1.0, frame, &stop));
    const std::atomic<bool> go { false };
    ASSERT_TRUE (decoder->seek (1.0, frame, &go));
    EXPECT_NEAR (frame.pts, 1.0, 0.5 / decoder->getFrameRate() + 1e-6);
    // Far past any file: no overflow in the conversion to ticks (the sanitizer build checks).
    for (const double far : { 1.0e300, 9.3e18, 1.0e19 })
        (void) decoder->seek (far, frame);
    ASSERT_TRUE (decoder->seek (0.0, frame));
    EXPECT_NEAR (frame.pts, 0.0, 0.5 / decoder->getFrameRate() + 1e-6);
}
