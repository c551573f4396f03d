// The video window without a file: its body's layout, the time text, the
// window's flags and controls, and the synchronisation step driven through a
// fake picture on an injected clock.

#include "media/ui/VideoWindow.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <cmath>

using RecorderUi::VideoWindow;

namespace
{
/** The picture behind control: a position that seeks move at once (or not, when seeksArrive is
    false), a playing flag and the calls made; a seek made while the sound plays notes the
    sound's position in froms (NaN for the others). */
struct FakePicture
{
    double position = 0.0;
    bool playing = false;
    bool seeksArrive = true;
    std::vector<double> seeks, froms, rates, aligns;
    int plays = 0, pauses = 0;

    void install (VideoWindow& window)
    {
        auto& c = window.control;
        c.getPosition = [this]
        { return position; };
        c.setPosition = [this] (double t)
        {
            seeks.push_back (t);
            froms.push_back (std::nan (""));
            if (seeksArrive)
                position = t;
        };
        c.setPositionPlaying = [this] (double t, double from)
        {
            seeks.push_back (t);
            froms.push_back (from);
            if (seeksArrive)
                position = t;
        };
        c.isPlaying = [this]
        { return playing; };
        c.play = [this]
        { playing = true, ++plays; };
        c.pause = [this]
        { playing = false, ++pauses; };
        c.setRate = [this] (double r)
        { rates.push_back (r); };
        c.align = [this] (double t)
        { aligns.push_back (t), position = t; };
    }
};

/** The picture as the real one runs, on the test's clock: its position moves with the time at
    its speed while it plays; a seek shows the old position until it arrives seekTakes later, and
    from then the picture runs from its target, or, for a seek made while the sound plays on,
    from where the sound is by then (never past the target); align moves the clock at once (not
    while a seek is on its way). */
struct RunningPicture
{
    explicit RunningPicture (const double& clock) : now (clock) {}

    const double& now;
    double seekTakes = 0.05;
    double anchor = 0.0, anchorTime = 0.0, speed = 1.0;
    bool playing = false, holding = false;
    double target = 0.0, arrival = 0.0, held = 0.0;
    /** The sound's position when a seek made while it plays was sent; NaN for other seeks. */
    double from = std::nan ("");

    void arrive()
    {
        if (holding && now >= arrival - 1e-9)
        {
            holding = false;
            anchor = std::isnan (from) ? target : playing ? std::min (target, from + speed * seekTakes)
                                                          : from;
            anchorTime = arrival;
        }
    }

    double position()
    {
        arrive();
        return holding ? held : anchor + (playing ? speed * (now - anchorTime) : 0.0);
    }

    void install (VideoWindow& window)
    {
        auto& c = window.control;
        c.getPosition = [this]
        { return position(); };
        c.setPosition = [this] (double t)
        {
            if (! holding)
                held = position();
            holding = true;
            target = t;
            from = std::nan ("");
            arrival = now + seekTakes;
        };
        c.setPositionPlaying = [this] (double t, double p)
        {
            if (! holding)
                held = position();
            holding = true;
            target = t;
            from = p;
            arrival = now + seekTakes;
        };
        c.isPlaying = [this]
        { return playing; };
        c.play = [this]
        {
            arrive();
            if (! playing && ! holding)
                anchorTime = now;
            playing = true;
        };
        c.pause = [this]
        {
            arrive();
            if (playing && ! holding)
                anchor = position();
            anchorTime = now;
            playing = false;
        };
        c.setRate = [this] (double r)
        {
            arrive();
            if (playing && ! holding)
            {
                anchor = position();
                anchorTime = now;
            }
            speed = r;
        };
        c.align = [this] (double t)
        {
            arrive();
            if (! holding)
                anchor = t, anchorTime = now;
        };
    }
};

/** A window whose follow state has seen a playing tick 0.05 s ago with no seek for long. */
void settle (VideoWindow& w, double now, double p, bool playing)
{
    w.lastTickTime = now - 0.05;
    w.lastPlayerPosition = playing ? p - 0.05 : p;
    w.wasPlaying = playing;
    w.lastSeekTime = w.lastPlayTime = now - 10.0;
}
} // namespace

TEST (VideoTimeText, roundsToWholeSecondsAndPadsThem)
{
    const std::pair<double, const char*> cases[] = { { 0.0, "0:00" }, { 0.49, "0:00" }, { 59.5, "1:00" }, { 65.0, "1:05" }, { 3599.4, "59:59" }, { 4500.0, "75:00" }, { std::nan (""), "0:00" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (RecorderUi::formatMinSec (seconds), text) << seconds;
}

TEST (VideoShownPosition, subtractsTheOutputDelayLimitedToOneSecondWhilePlaying)
{
    struct Case
    {
        double position;
        bool playing;
        double latency;
        double shown;
    };
    const Case cases[] = { { 10.0, true, 0.3, 9.7 }, { 10.0, true, 2.5, 9.0 }, { 10.0, true, -1.0, 10.0 }, { 10.0, true, std::nan (""), 10.0 }, { 10.0, false, 0.3, 10.0 }, { 0.2, true, 0.5, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (RecorderUi::videoShownPosition (c.position, c.playing, [&c]
                                                     { return c.latency; }),
                     c.shown, 1e-9)
            << c.position << " " << c.latency;
    EXPECT_DOUBLE_EQ (RecorderUi::videoShownPosition (4.0, true, {}), 4.0) << "no delay callback";
}

TEST (VideoWindowSize, fitsTheVideoUnderNineHundredSixtyPixelsWithTheBar)
{
    EXPECT_EQ (VideoWindow::sizeForVideo (1920, 1080), juce::Rectangle<int> (960, 612));
    EXPECT_EQ (VideoWindow::sizeForVideo (640, 480), juce::Rectangle<int> (640, 552));
    EXPECT_EQ (VideoWindow::sizeForVideo (720, 576), juce::Rectangle<int> (720, 648));
    EXPECT_TRUE (VideoWindow::sizeForVideo (0, 480).isEmpty());
    EXPECT_TRUE (VideoWindow::sizeForVideo (640, -1).isEmpty());
}

TEST (VideoBodyLayout, placesTheKeysTogglesAndBarsByWidthAndMode)
{
    VideoWindow window;
    auto& body = window.body;

    // 600 px in the window: W = 580 - 56 - 82 = 442, keys of 40 with gaps of 5 from x 27.
    body.setSize (600, 432);
    EXPECT_EQ (body.barArea, juce::Rectangle<int> (0, 360, 600, 72));
    EXPECT_EQ (body.video.getBounds(), juce::Rectangle<int> (0, 0, 600, 360));
    EXPECT_EQ (body.previousKey.getBounds(), juce::Rectangle<int> (27, 394, 40, 34));
    EXPECT_EQ (body.back5Key.getX() - body.previousKey.getRight(), 5);
    EXPECT_EQ (body.loopKey.getX() - body.nextKey.getRight(), 13) << "8 extra pixels before Loop";
    EXPECT_EQ (body.shuffleKey.getRight() - body.previousKey.getX(), 408);
    EXPECT_EQ (body.pinToggle.getBounds(), juce::Rectangle<int> (538, 397, 52, 28));
    EXPECT_EQ (body.onTopToggle.getBounds(), juce::Rectangle<int> (458, 397, 76, 28));
    EXPECT_EQ (body.elapsedArea, juce::Rectangle<int> (10, 366, 56, 18));
    EXPECT_EQ (body.remainingArea, juce::Rectangle<int> (534, 366, 56, 18));
    EXPECT_EQ (body.positionBar.getBounds(), juce::Rectangle<int> (70, 368, 460, 14));
    EXPECT_EQ (body.timeRow, juce::Rectangle<int> (10, 366, 580, 18));

    // Narrow: under 210 px left for the keys they are 18 wide, 2 apart, from the row's left.
    body.setSize (300, 300);
    EXPECT_EQ (body.previousKey.getX(), 10);
    EXPECT_EQ (body.previousKey.getWidth(), 18);
    EXPECT_EQ (body.back5Key.getX() - body.previousKey.getRight(), 2);

    // Lower than the bar: the bar takes it all, the picture nothing.
    body.setSize (600, 50);
    EXPECT_EQ (body.barArea, juce::Rectangle<int> (0, 0, 600, 50));
    EXPECT_EQ (body.video.getHeight(), 0);

    // A subtitle line takes up to 46 px above the bar.
    Karaoke::Lyrics sheet;
    sheet.lines.push_back ({ 0.0, 100.0, { { "la", 0.0, 100.0 } } });
    body.subtitles.setLyrics (sheet);
    ASSERT_TRUE (body.subtitles.active);
    body.setSize (600, 432);
    EXPECT_EQ (body.subtitles.getBounds(), juce::Rectangle<int> (0, 314, 600, 46));
    EXPECT_EQ (body.video.getBounds(), juce::Rectangle<int> (0, 0, 600, 314));
    body.subtitles.setLyrics ({});
    EXPECT_FALSE (body.subtitles.isVisible()) << "the body lays itself out again when the line goes";
    EXPECT_EQ (body.video.getHeight(), 360);

    // Compact (pinned): a 36 px bar with only PIN.
    body.compact = true;
    body.onTopToggle.setVisible (false);
    body.setSize (520, 207);
    EXPECT_EQ (body.barArea, juce::Rectangle<int> (0, 171, 520, 36));
    EXPECT_EQ (body.pinToggle.getBounds(), juce::Rectangle<int> (458, 175, 52, 28));
    EXPECT_EQ (body.video.getBounds(), juce::Rectangle<int> (0, 0, 520, 171));
    EXPECT_TRUE (body.timeRow.isEmpty());
    for (auto* key : body.keys())
        EXPECT_FALSE (key->isVisible());
    EXPECT_FALSE (body.positionBar.isVisible());
    EXPECT_TRUE (body.pinToggle.isVisible());
}

TEST (VideoBodyLayout, theTogglesHoldTheirWordsInBothLanguages)
{
    // The Indonesian "SEMAT" was cut to "SEMA" on its 52-pixel toggle.
    for (const int lang : { 0, 1 })
    {
        const int saved = uiLanguage.load();
        uiLanguage.store (lang);
        VideoWindow window;
        uiLanguage.store (saved);
        auto& body = window.body;
        SCOPED_TRACE (lang);
        for (const bool compact : { false, true })
        {
            body.compact = compact;
            body.onTopToggle.setVisible (! compact);
            body.setSize (compact ? 520 : 600, compact ? 207 : 432);
            for (auto* toggle : { &body.pinToggle, &body.onTopToggle })
            {
                if (! toggle->isVisible())
                    continue;
                const float word = juce::Font (10.0f, juce::Font::bold).getStringWidthFloat (toggle->getButtonText());
                EXPECT_LE (20.0f + word + 2.0f, (float) toggle->getWidth()) << toggle->getButtonText();
                EXPECT_LE (toggle->getRight(), body.getWidth() - 10);
            }
            if (! compact)
            {
                EXPECT_LE (body.onTopToggle.getRight(), body.pinToggle.getX());
                EXPECT_LE (body.shuffleKey.getRight(), body.onTopToggle.getX());
            }
        }
    }
}

TEST (VideoBodyPaint, drawsBothTimesInTheWindowAndNoneWhenCompact)
{
    VideoWindow window;
    auto& body = window.body;
    body.setSize (600, 432);
    body.shownPosition = 75.0;
    body.songLength = 70.0;
    const auto render = [&body]
    {
        juce::Image image (juce::Image::ARGB, 600, 432, true);
        juce::Graphics g (image);
        body.paint (g);
        return image;
    };
    const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> r)
    {
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    const auto withTimes = render();
    EXPECT_EQ (withTimes.getPixelAt (300, 100), juce::Colour (0xff000000)) << "the picture area is black";
    body.compact = true;
    const auto without = render();
    EXPECT_GT (differing (withTimes, without, body.elapsedArea), 10);
    EXPECT_GT (differing (withTimes, without, body.remainingArea), 10);
}

TEST (VideoWindowControls, flagsKeysTogglesAndThePositionBar)
{
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    VideoWindow window;
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getWidth(), 640);
    EXPECT_EQ (window.getHeight(), 432);
    EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 520);
    EXPECT_EQ (window.getConstrainer()->getMinimumHeight(), 207);
    EXPECT_EQ (window.getConstrainer()->getMaximumWidth(), 7680);
    EXPECT_EQ (window.getConstrainer()->getMaximumHeight(), 4392);
    EXPECT_EQ (window.getContentComponent(), &window.body);
    EXPECT_EQ (window.getName(), "Video");
    EXPECT_EQ (window.body.video.getTitle(), "Video picture");
    const int flags = window.getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);

    std::vector<int> actions;
    window.onTransport = [&actions] (int a)
    { actions.push_back (a); };
    for (auto* key : window.body.keys())
        key->triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&actions]
                                     { return actions.size() == 9; }));
    EXPECT_EQ (actions, (std::vector<int> { 0, 7, 2, 1, 3, 8, 4, 5, 6 }));
    EXPECT_EQ (window.body.playKey.learnTarget, "app/mediaPlay");
    EXPECT_TRUE (window.body.back5Key.learnTarget.isEmpty());

    std::vector<bool> onTop, pin;
    window.onOnTopChanged = [&onTop] (bool on)
    { onTop.push_back (on); };
    window.onPinChanged = [&pin] (bool on)
    { pin.push_back (on); };
    window.body.onTopToggle.triggerClick();
    window.body.pinToggle.triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return ! onTop.empty() && ! pin.empty(); }));
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_EQ (onTop, std::vector<bool> { true });
    EXPECT_EQ (pin, std::vector<bool> { true });
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Video window on top");
    window.body.onTopToggle.triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return onTop.size() == 2; }));
    EXPECT_FALSE (window.isAlwaysOnTop());
    EXPECT_EQ (sink.entries.back().text, "Video window not on top");

    // The bar seeks on the user's moves: at once outside a drag, at the drag's end inside one;
    // values the follow step sets without notification seek nothing.
    std::vector<double> seeks;
    window.onSeek = [&seeks] (double t)
    { seeks.push_back (t); };
    auto& bar = window.body.positionBar;
    bar.setRange (0.0, 100.0, 0.0);
    bar.setValue (20.0, juce::dontSendNotification);
    bar.setValue (30.0, juce::sendNotificationSync);
    window.dragging = true;
    bar.setValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ (seeks, std::vector<double> { 30.0 });
    bar.onDragEnd();
    EXPECT_FALSE (window.dragging);
    EXPECT_EQ (seeks, (std::vector<double> { 30.0, 40.0 }));
    EXPECT_EQ (bar.getTextFromValue (65.0), "1:05");

    // Closing only asks the owner.
    int closes = 0;
    window.onClose = [&closes]
    { ++closes; };
    window.closeButtonPressed();
    EXPECT_EQ (closes, 1);
    A11y::setSink (previous);
}

//==================================================================================================
TEST (VideoFollowStep, speedFollowsTheDriftWithBothPlaying)
{
    struct Case
    {
        double drift, rateBefore, rateAfter;
    };
    // Normal speed within half a frame of a 25 fps video (0.02 s); a correction runs until the
    // picture is within 0.005 s, at the larger step beyond 0.1 s.
    const Case cases[] = {
        { -0.015, 1.0, 1.0 },
        { 0.019, 1.0, 1.0 },
        { -0.025, 1.0, 1.05 },
        { -0.07, 1.0, 1.05 },
        { -0.11, 1.0, 1.15 },
        { 0.2, 1.0, 0.85 },
        { 0.09, 0.85, 0.95 },
        { -0.4, 1.0, 1.15 },
        { 0.025, 1.0, 0.95 },
        { 0.4, 1.0, 0.85 },
        { -0.004, 1.05, 1.0 },
        { -0.01, 1.05, 1.05 },
        { -0.04, 1.05, 1.05 },
        { 0.03, 1.05, 1.0 },
        { -0.03, 0.95, 1.0 },
        { -0.5, 1.05, 1.15 },
        { 0.5, 0.95, 0.85 },
        { -0.019, 1.15, 1.05 },
    };
    for (const auto& c : cases)
    {
        VideoWindow window;
        FakePicture picture;
        picture.install (window);
        const double now = 500.0, p = 20.0;
        settle (window, now, p, true);
        window.rate = c.rateBefore;
        picture.playing = true;
        picture.position = p + c.drift;
        window.synchronise (now, p, true);
        EXPECT_DOUBLE_EQ (window.rate, c.rateAfter) << c.drift << " at " << c.rateBefore;
        EXPECT_EQ (picture.rates.empty(), c.rateAfter == c.rateBefore) << "speed set only on a change, " << c.drift;
        EXPECT_TRUE (picture.seeks.empty()) << c.drift;
        EXPECT_NEAR (window.drift, c.drift, 1e-9);
    }
}

TEST (VideoFollowStep, pausedPlayerSeeksThePictureAtMostEveryThreeTenths)
{
    for (const double off : { 0.04, 0.05 })
    {
        VideoWindow window;
        FakePicture picture;
        picture.install (window);
        picture.playing = true;
        double now = 300.0;
        // At 2 s the picture 0.04 s ahead reads as a drift a hair above 0.04 in doubles.
        const double p = 2.0;
        settle (window, now, p, false);
        // The picture stays off by the same amount however often it is sent to p.
        picture.seeksArrive = false;
        picture.position = p + off;
        std::vector<double> seekTimes;
        for (int tick = 0; tick < 20; ++tick, now += 0.05)
        {
            const auto before = picture.seeks.size();
            window.synchronise (now, p, false);
            if (picture.seeks.size() > before)
                seekTimes.push_back (now);
        }
        EXPECT_FALSE (picture.playing) << "the picture pauses with the player";
        EXPECT_EQ (picture.pauses, 1);
        if (off <= 0.04)
        {
            EXPECT_TRUE (seekTimes.empty()) << off;
            continue;
        }
        ASSERT_FALSE (seekTimes.empty());
        EXPECT_DOUBLE_EQ (seekTimes.front(), 300.0);
        for (size_t i = 1; i < seekTimes.size(); ++i)
            EXPECT_GT (seekTimes[i] - seekTimes[i - 1], 0.3);
        for (const auto t : picture.seeks)
            EXPECT_DOUBLE_EQ (t, p);
        for (const auto from : picture.froms)
            EXPECT_TRUE (std::isnan (from)) << "a standing picture seeks to its frame exactly";
    }
}

// Between two ticks that followed by speed, a drift that moved by more than twice the tolerated
// 0.02 s beyond what the speed explains is a step of the sound: the picture's clock takes the
// player's position at once. A smaller move, a drift within 0.02 s or past 0.3 s, or a tick
// that did not follow is left to the speed.
TEST (VideoFollowStep, aStepOfTheSoundPastTwiceTheToleratedDriftMovesTheClockAtOnce)
{
    struct Case
    {
        double driftBefore, driftAfter, rateBefore;
        bool following, aligned;
        double rateAfter;
    };
    const Case cases[] = {
        { 0.0, -0.05, 1.0, true, true, 1.0 },
        { 0.0, 0.045, 1.0, true, true, 1.0 },
        { 0.0, -0.09, 1.0, true, true, 1.0 },
        { 0.01, 0.08, 1.0, true, true, 1.0 },
        // At 1.05 for 0.05 s the drift moves by 0.0025 s of itself: 0.05 s more is a step.
        { -0.03, -0.0775, 1.05, true, true, 1.0 },
        { -0.2, -0.1925, 1.15, true, false, 1.15 },
        { 0.0, -0.035, 1.0, true, false, 1.05 },
        { 0.0, 0.03, 1.0, true, false, 0.95 },
        { 0.035, -0.015, 1.0, true, false, 1.0 },
        { 0.0, 0.35, 1.0, true, false, 0.85 },
        { 0.0, -0.05, 1.0, false, false, 1.05 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.driftBefore) + " to " + juce::String (c.driftAfter) + " at " + juce::String (c.rateBefore));
        VideoWindow window;
        FakePicture picture;
        picture.install (window);
        const double now = 700.0, p = 12.0;
        settle (window, now, p, true);
        window.following = c.following;
        window.drift = c.driftBefore;
        window.rate = c.rateBefore;
        picture.playing = true;
        picture.position = p + c.driftAfter;
        window.synchronise (now, p, true);
        EXPECT_EQ (picture.aligns, c.aligned ? std::vector<double> { p } : std::vector<double> {});
        EXPECT_NEAR (window.drift, c.aligned ? 0.0 : c.driftAfter, 1e-9);
        EXPECT_DOUBLE_EQ (window.rate, c.rateAfter);
        EXPECT_TRUE (picture.seeks.empty());
        EXPECT_TRUE (window.following);
    }
}

// Pins a picture that ran on while the sound stood (the engine prepared again for a larger
// buffer): it came back early by the length of the pause.
TEST (VideoFollowStep, thePictureWaitsWhileTheSoundStandsAndGoesOnWithIt)
{
    VideoWindow window;
    FakePicture picture;
    picture.install (window);
    double now = 200.0, p = 40.0;
    settle (window, now, p, true);
    picture.playing = true;
    picture.position = p;
    window.synchronise (now, p, true);
    ASSERT_TRUE (picture.playing);

    // The player plays on, but its position stands for four ticks: the picture waits.
    for (int i = 0; i < 4; ++i)
    {
        now += 0.05;
        window.synchronise (now, p, true);
        EXPECT_FALSE (picture.playing) << "tick " << i;
    }
    EXPECT_EQ (picture.pauses, 1);
    EXPECT_EQ (picture.plays, 0);
    EXPECT_TRUE (picture.seeks.empty());
    EXPECT_TRUE (picture.rates.empty());

    // The sound goes on from where it stood, and the picture with it, without a seek.
    now += 0.05, p += 0.05;
    window.synchronise (now, p, true);
    EXPECT_TRUE (picture.playing);
    EXPECT_EQ (picture.plays, 1);
    EXPECT_TRUE (picture.seeks.empty());

    // A position that moves at a tenth of the speed stands as well; at half the speed it plays.
    now += 0.05, p += 0.005;
    window.synchronise (now, p, true);
    EXPECT_FALSE (picture.playing);
    now += 0.05, p += 0.025;
    window.synchronise (now, p, true);
    EXPECT_TRUE (picture.playing);
}

TEST (VideoFollowStep, aJumpSeeksAheadAndOneCatchUpSeekFollowsALateArrival)
{
    VideoWindow window;
    FakePicture picture;
    picture.install (window);
    picture.seeksArrive = false;
    double now = 100.0, p = 30.0;
    settle (window, now, p, true);
    window.rate = 1.05;
    picture.playing = true;
    picture.position = p - 0.04;
    window.synchronise (now, p, true);
    EXPECT_TRUE (picture.seeks.empty());
    EXPECT_TRUE (picture.rates.empty());

    // The user moves the player 10 s on.
    now += 0.05, p += 10.05;
    window.synchronise (now, p, true);
    ASSERT_EQ (picture.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ (picture.seeks[0], p + 0.25);
    EXPECT_DOUBLE_EQ (picture.froms[0], p) << "the picture runs on with the sound meanwhile";
    EXPECT_DOUBLE_EQ (window.rate, 1.0);
    EXPECT_EQ (picture.rates.back(), 1.0);
    EXPECT_TRUE (window.seekPending);
    EXPECT_EQ (window.catchUpSeeks, 1);

    // Still on its way: the following ticks leave it alone.
    for (int i = 0; i < 9; ++i)
    {
        now += 0.05, p += 0.05;
        window.synchronise (now, p, true);
    }
    EXPECT_EQ (picture.seeks.size(), 1u);

    // It arrives 0.5 s after it was sent, with the player 0.25 s further: 0.35 s lead learned,
    // and one catch-up seek to the player plus the 0.5 s the seek took.
    now += 0.05, p += 0.05;
    picture.position = picture.seeks[0] - 0.1;
    window.synchronise (now, p, true);
    EXPECT_NEAR (window.seekLead, 0.35, 1e-9);
    ASSERT_EQ (picture.seeks.size(), 2u);
    EXPECT_NEAR (picture.seeks[1], p + 0.5, 1e-9);
    EXPECT_DOUBLE_EQ (picture.froms[1], p);
    EXPECT_EQ (window.catchUpSeeks, 0);

    // The catch-up arrives off as well: no third seek; the picture's clock takes the player's
    // position, at normal speed.
    now += 0.5, p += 0.5;
    picture.position = picture.seeks[1] + 0.2;
    window.synchronise (now, p, true);
    EXPECT_EQ (picture.seeks.size(), 2u);
    EXPECT_FALSE (window.seekPending);
    EXPECT_EQ (picture.aligns, std::vector<double> { p });
    EXPECT_DOUBLE_EQ (window.rate, 1.0);
}

TEST (VideoFollowStep, aLargeDriftLastingThreeSecondsSeeksWithoutAJump)
{
    VideoWindow window;
    FakePicture picture;
    picture.install (window);
    double now = 50.0, p = 5.0;
    settle (window, now, p, true);
    window.lastSeekTime = window.lastPlayTime = now;
    window.rate = 0.85;
    picture.playing = true;
    double firstSeek = -1.0;
    for (int tick = 0; tick < 80 && firstSeek < 0.0; ++tick)
    {
        now += 0.05, p += 0.05;
        picture.position = p + 1.2;
        window.synchronise (now, p, true);
        if (! picture.seeks.empty())
            firstSeek = now;
    }
    ASSERT_GT (firstSeek, 0.0);
    EXPECT_GT (firstSeek - 50.0, 3.0);
    EXPECT_LE (firstSeek - 50.0, 3.05 + 1e-9);
    EXPECT_NEAR (picture.seeks[0], p + 0.25, 1e-9);
    EXPECT_DOUBLE_EQ (window.rate, 1.0);
}

TEST (VideoFollowStep, startingThePictureAndLearningTheSeekLeadWithinItsBounds)
{
    // The load completes with the song 4 s in: the first tick seeks to 4.25 and starts at 1.0.
    {
        VideoWindow window;
        FakePicture picture;
        picture.install (window);
        window.synchronise (10.0, 4.0, true);
        ASSERT_EQ (picture.seeks.size(), 1u);
        EXPECT_DOUBLE_EQ (picture.seeks[0], 4.25);
        EXPECT_EQ (picture.plays, 1);
        EXPECT_EQ (picture.rates, std::vector<double> { 1.0 });
        EXPECT_EQ (window.catchUpSeeks, 1);
        EXPECT_DOUBLE_EQ (window.lastPlayTime, 10.0);
    }
    // Seeks that arrive at once pull the lead down to 0.05, never below.
    {
        VideoWindow window;
        FakePicture picture;
        picture.install (window);
        picture.playing = false;
        for (int i = 0; i < 30; ++i)
        {
            window.seekPicture (1.0, 20.0 + i);
            window.synchronise (20.0 + i, 1.0, false);
        }
        EXPECT_DOUBLE_EQ (window.seekLead, 0.05);
    }
    // Slow ones that still arrive push it up to at most 1.5; one past 1.5 s teaches nothing.
    {
        VideoWindow window;
        FakePicture picture;
        picture.install (window);
        double now = 40.0;
        for (int i = 0; i < 40; ++i)
        {
            window.seekPicture (1.0, now);
            now += 1.5;
            window.synchronise (now, 1.0, false);
            EXPECT_LE (window.seekLead, 1.5);
        }
        EXPECT_GT (window.seekLead, 1.45);
        const double learned = window.seekLead;
        picture.seeksArrive = false;
        picture.position = 9.0;
        window.seekPicture (1.0, now);
        now += 1.6;
        window.synchronise (now, 1.0, false);
        EXPECT_DOUBLE_EQ (window.seekLead, learned);
        EXPECT_DOUBLE_EQ (window.seekSentTime, now) << "the seek was given up and a new one sent";
    }
    // A lead learned from slow seeks comes down again once seeks made while the sound plays take
    // 0.05 s: each lands on the sound, short of its target, and counts as arrived.
    {
        double now = 60.0, p = 10.0;
        VideoWindow window;
        RunningPicture picture (now);
        picture.install (window);
        picture.anchor = p, picture.anchorTime = now, picture.playing = true;
        settle (window, now, p, true);
        window.seekLead = 1.0;
        // The user moves the player 5 s on.
        now += 0.05, p += 5.05;
        window.synchronise (now, p, true);
        ASSERT_TRUE (window.seekPending);
        now += 0.05, p += 0.05;
        window.synchronise (now, p, true);
        EXPECT_FALSE (window.seekPending);
        EXPECT_NEAR (window.seekLead, 0.62, 1e-9);
        EXPECT_NEAR (picture.position(), p, 1e-9);
    }
}

// Pins the seams where the picture came out of step: the first flash after a loop restart came
// 120 ms early (the seek aimed ahead by its guessed time and the speed took the rest back over
// a second and more), and a new output delay left the picture that far off for as long.
TEST (VideoFollowStep, atALoopRestartAndANewOutputDelayThePictureIsInStepAtOnce)
{
    constexpr double tick = 0.05, songLength = 8.0, bound = 0.02;
    struct Seam
    {
        const char* what;
        double delayBefore, delayAfter, seekTakes;
        bool loopRestart;
        /** Ticks the sound stands while the engine is prepared for a larger buffer. */
        int standTicks;
    };
    const Seam seams[] = {
        { "a loop restart at 256 samples", 0.016, 0.016, 0.05, true, 0 },
        { "a loop restart at 4096 samples", 0.256, 0.256, 0.05, true, 0 },
        { "a loop restart with a seek slower than its lead", 0.016, 0.016, 0.4, true, 0 },
        { "4096 samples to 256", 0.256, 0.016, 0.05, false, 0 },
        { "256 samples to 4096, the sound standing meanwhile", 0.016, 0.256, 0.05, false, 6 },
    };
    for (const auto& seam : seams)
    {
        SCOPED_TRACE (seam.what);
        double now = 100.0;
        VideoWindow window;
        RunningPicture picture (now);
        picture.seekTakes = seam.seekTakes;
        picture.install (window);

        // In step to start with: the player 2 s before the end of the looped song (a longer
        // song's 6 s), the picture with the sound.
        const double length = seam.loopRestart ? songLength : 60.0;
        double position = 6.0, delay = seam.delayBefore;
        bool playing = true;
        picture.anchor = position - delay, picture.anchorTime = now, picture.playing = true;
        settle (window, now, position - delay, true);
        window.seekLead = 0.25;

        // The Media window's timer: the follow step, then the end of the song (Loop starts it
        // again from 0). The shown position is the player's less the delay, while it plays. A
        // new delay comes at tick 20 (halfway through the sound's standing, when it stands).
        constexpr int changeTick = 20;
        double restartTime = -1.0;
        int checked = 0;
        for (int t = 0; t < 120; ++t)
        {
            now += tick;
            const bool stands = ! seam.loopRestart && t >= changeTick && t < changeTick + seam.standTicks;
            if (! seam.loopRestart && t == changeTick + seam.standTicks / 2)
                delay = seam.delayAfter;
            if (playing && ! stands)
                position += tick;
            if (position >= length)
                position = length, playing = false;
            const double shown = playing ? std::max (0.0, position - delay) : position;
            window.synchronise (now, shown, playing);

            // From 0.5 s of the song heard after a restart (its first flash is at 1 s), and from
            // the second tick the sound moves on after a new delay, the picture is within the
            // bound it is held to in steady play.
            const bool due = seam.loopRestart ? restartTime > 0.0 && playing && shown >= 0.5 && shown < songLength - 0.5
                                              : t >= changeTick + seam.standTicks + (seam.standTicks > 0 ? 1 : 0);
            if (due)
            {
                ++checked;
                EXPECT_LE (std::abs (picture.position() - shown), bound) << "at " << shown << " s of the song, tick " << t;
            }
            if (! playing && seam.loopRestart)
            {
                position = 0.0, playing = true;
                restartTime = now;
            }
        }
        EXPECT_GT (checked, 30);
    }
}
