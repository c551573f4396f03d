// The Lyrics display and window without the Media window: messages by state,
// the clock text, the count-in, the text size buttons, the current line
// following a player, and Escape with full screen.

#include "media/ui/LyricsWindow.h"
#include "LyricsRig.h"

using namespace lyricstest;
using Karaoke::LyricsDisplay;
using Karaoke::LyricsState;

TEST (LyricsDisplay, showsAMessagePerStateAndTheClock)
{
    LyricsRig rig;
    FakePlayer player;
    LyricsDisplay display (player.feed());
    // With the timer stopped, a tick happens only where the test calls timerCallback itself.
    display.stopTimer();

    display.timerCallback();
    EXPECT_EQ (display.message, "No song is loaded.");
    EXPECT_EQ (display.timeText, "0:00");

    // Each row gives state, engine message, progress and the text expected. A failure shows the
    // engine's own message, and progress 0.42 becomes 42 %.
    const std::tuple<LyricsState, const char*, float, const char*> cases[] = {
        { LyricsState::none, "", 0.0f, "Put this song in the Karaoke playlist to make its lyrics." },
        { LyricsState::waiting, "", 0.0f, "The lyrics are waiting their turn" },
        { LyricsState::making, "", 0.42f, "Making the lyrics 42 %" },
        { LyricsState::failed, "The song could not be read.", 0.0f, "The song could not be read." },
        { LyricsState::ready, "", 1.0f, "" },
    };
    int n = 0;
    for (const auto& [state, message, progress, shown] : cases)
    {
        // A new key for each case keeps the state set for one song from reaching the next. The
        // none case sets nothing, because a song the engine doesn't know already has that state.
        player.key = "s" + juce::String (n++) + ".wav";
        if (state != LyricsState::none)
            rig.setState (player.key, state, message, progress);
        display.timerCallback();
        EXPECT_EQ (display.message, shown) << (int) state;
    }

    player.title = "Night Song";
    // 3725.9 s is 62 whole minutes (3720 s) and 5.9 s: the fraction is cut, and minutes run past
    // 59 instead of turning into hours.
    player.position = 3725.9;
    display.timerCallback();
    EXPECT_EQ (display.titleText, "Night Song");
    EXPECT_EQ (display.timeText, "62:05");
    EXPECT_EQ (Karaoke::lyricsClockText (59.99), "0:59");
}

TEST (LyricsDisplay, countsInWithThreeTwoAndOneDotBeforeTheFirstLine)
{
    // Pairs of seconds left and dots. Inside the open range from 0 to 4 the seconds are rounded up
    // and held to three: 3.9 gives 3, 2.01 gives 3, 2.0 gives 2. Both ends give none.
    const std::pair<double, int> cases[] = { { 4.0, 0 }, { 3.9, 3 }, { 2.01, 3 }, { 2.0, 2 }, { 1.5, 2 }, { 1.0, 1 }, { 0.5, 1 }, { 0.0, 0 }, { -1.0, 0 } };
    for (const auto& [d, dots] : cases)
        EXPECT_EQ (Karaoke::countInDots (d), dots) << d;

    // Drawn: gold dots above the waiting first line only inside the last four seconds.
    LyricsRig rig;
    FakePlayer player;
    player.key = "a.wav";
    rig.store (player.key, { {}, {}, true, { lineOf (10.0, { "first", "line" }) } });
    LyricsDisplay display (player.feed());
    display.stopTimer();
    display.setSize (900, 390);
    // Moves the player, ticks the display and counts gold pixels in a snapshot. At height 390 only
    // rows 0 to 164 are scanned (390 / 2 - 30 = 165), which keeps the middle of the display out of
    // the count.
    const auto goldAbove = [&] (double position)
    {
        player.position = position;
        display.timerCallback();
        const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        int gold = 0;
        for (int y = 0; y < image.getHeight() / 2 - 30; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() > 170 && c.getBlue() < 140)
                    ++gold;
        return gold;
    };
    // The line starts at 10 s, so 6.1 leaves 3.9 s and shows dots, while 6.0 leaves exactly 4 s
    // and shows none.
    EXPECT_GT (goldAbove (6.1), 30);
    EXPECT_EQ (goldAbove (6.0), 0);
}

TEST (LyricsWindowBody, textSizeButtonsStepWithinTheLimits)
{
    LyricsRig rig;
    FakePlayer player;
    Karaoke::LyricsWindow::Body body (player.feed());
    body.display.stopTimer();
    // The scale is shared by the whole process rather than held by the body, so the test sets it
    // first and puts it back to 1 when done.
    Karaoke::lyricsTextScale = 1.0f;
    for (int i = 0; i < 3; ++i)
        body.smallerButton.triggerClick();
    // triggerClick only posts the click; the scale changes once the messages have run. Three steps
    // of 0.15 take 1.0 to 0.55.
    testkit::pumpPostedCalls();
    EXPECT_NEAR (Karaoke::lyricsTextScale, 0.55f, 1e-5f);
    body.smallerButton.triggerClick();
    body.smallerButton.triggerClick();
    testkit::pumpPostedCalls();
    // One more step would give 0.40, so the lower limit of 0.5 holds, and the second click stays
    // there.
    EXPECT_FLOAT_EQ (Karaoke::lyricsTextScale, 0.5f);

    Karaoke::lyricsTextScale = 1.0f;
    for (int i = 0; i < 13; ++i)
        Karaoke::stepLyricsTextScale (1);
    // 1.0 + 13 x 0.15 = 2.95; the next step would reach 3.10 and is held at 3.0.
    EXPECT_NEAR (Karaoke::lyricsTextScale, 2.95f, 1e-4f);
    Karaoke::stepLyricsTextScale (1);
    EXPECT_FLOAT_EQ (Karaoke::lyricsTextScale, 3.0f);
    Karaoke::lyricsTextScale = 1.0f;

    // The strip: Edit at the left, Full Screen, A+ and A- from the right.
    body.setSize (900, 420);
    EXPECT_EQ (body.editButton.getBounds(), juce::Rectangle<int> (8, 3, 70, 24));
    // Right edge at 782 + 110 = 892, 8 px inside the width of 900. A+ ends at 776, 6 px before
    // this button, and A- at 732, 4 px before A+. The strip is 30 px high, leaving 390 for the
    // display.
    EXPECT_EQ (body.fullScreenButton.getBounds(), juce::Rectangle<int> (782, 3, 110, 24));
    EXPECT_EQ (body.biggerButton.getBounds(), juce::Rectangle<int> (736, 3, 40, 24));
    EXPECT_EQ (body.smallerButton.getBounds(), juce::Rectangle<int> (692, 3, 40, 24));
    EXPECT_EQ (body.display.getBounds(), juce::Rectangle<int> (0, 30, 900, 390));
}

TEST (LyricsDisplay, theCurrentLineFollowsThePlayerAndIsAnnounced)
{
    LyricsRig rig;
    FakePlayer player;
    player.key = "a.wav";
    auto sheet = twelveLines();
    rig.store (player.key, sheet);
    LyricsDisplay display (player.feed());
    display.stopTimer();

    // Before the first line at 10 s there is no current line, yet no message either, since the
    // sheet has been found.
    player.position = 5.0;
    display.timerCallback();
    EXPECT_EQ (display.currentLine, -1);
    EXPECT_TRUE (display.message.isEmpty());
    for (int i = 0; i < 12; ++i)
    {
        // Half a second into line i, from 10.5 up to 54.5. The second tick at the same position
        // would reveal a line announced twice.
        player.position = 10.0 + 4.0 * i + 0.5;
        display.timerCallback();
        display.timerCallback();
        EXPECT_EQ (display.currentLine, i);
    }
    // Far beyond the last word, which ends at 54 + 4 x 0.6 = 56.4 s.
    player.position = 500.0;
    display.timerCallback();
    EXPECT_EQ (display.currentLine, 11) << "the last line stays";

    juce::StringArray expected;
    for (const auto& line : sheet.lines)
        expected.add (Karaoke::joinWords (line.words));
    // Comparing the whole list also proves the order, and that neither the wait at 5 s nor the
    // jump to 500 s said anything.
    EXPECT_EQ (rig.texts(), expected) << "each line announced once, as it starts";
}

TEST (LyricsWindow, escapeLeavesFullScreenAndThenAsksToClose)
{
    LyricsRig rig;
    FakePlayer player;
    Karaoke::LyricsWindow window (player.feed());
    int closes = 0;
    // The window is a local here, so its owner's callback may only count.
    window.onClose = [&]
    { ++closes; };
    EXPECT_EQ (window.getName(), "Lyrics");
    EXPECT_EQ (window.getContentComponent(), window.body);

    window.body->fullScreenButton.triggerClick();
    // The click is posted, so full screen comes some time later.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return window.isFullScreen(); }));
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // Escape counts only without modifiers; this press must leave full screen on for the next one.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (window.keyPressed (escape));
    EXPECT_FALSE (window.isFullScreen());
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (window.keyPressed (escape));
    EXPECT_EQ (closes, 1) << "the window asks its owner; it never deletes itself";
    // Keys the window has no use for are reported as not handled.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('a')));
}
