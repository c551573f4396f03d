// The subtitle bar against the process's lyrics engine: its status per
// making state, the current-line rule, reading the lyric file again only on a
// new modification time, its active flag, and the word lighting in a snapshot.

#include "media/ui/SubtitleBar.h"
#include "LyricsRig.h"

using namespace lyricstest;
using Karaoke::LyricsState;
using Karaoke::SubtitleBar;

TEST (SubtitleBar, showsAStatusPerStateWhileTheSongHasNoLyricFile)
{
    LyricsRig rig;
    FakePlayer player;
    SubtitleBar bar;
    // The feed's lambdas point into the player, so the player is declared before the bar and
    // outlives it.
    bar.feed = player.feed();

    // The player's key is still empty, which stands for no song.
    bar.update();
    EXPECT_FALSE (bar.active) << "no song";
    EXPECT_TRUE (bar.statusText.isEmpty());

    // The first three fields are set on the engine; the last two are what the bar should then
    // show.
    struct Case
    {
        LyricsState state;
        const char* message;
        float progress;
        const char* shown;
        bool active;
    };
    // While making, a message from the engine takes the place of the percentage text. Ready
    // without a file shows no text but still counts as active; only none leaves the bar inactive.
    const Case cases[] = {
        { LyricsState::none, "", 0.0f, "", false },
        { LyricsState::waiting, "", 0.0f, "The lyrics are waiting their turn", true },
        { LyricsState::making, "", 0.42f, "Making the lyrics 42 %", true },
        { LyricsState::making, "Downloading the speech model 10 %", 0.1f, "Downloading the speech model 10 %", true },
        { LyricsState::failed, "The song could not be read.", 0.0f, "The song could not be read.", true },
        { LyricsState::ready, "", 1.0f, "", true },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        player.key = "song" + juce::String (n++) + ".wav";
        if (c.state != LyricsState::none)
            rig.setState (player.key, c.state, c.message, c.progress);
        bar.update();
        EXPECT_EQ (bar.statusText, c.shown) << (int) c.state;
        EXPECT_EQ (bar.active, c.active) << (int) c.state;
        EXPECT_EQ (bar.currentLine, -1);
    }

    // Once the file exists the sung line replaces the status on the next tick.
    Karaoke::Lyrics sheet;
    // The key is still that of the last case, song5.wav, and the player stands at 0.0, so a line
    // starting at 0.0 is current at once.
    sheet.lines.push_back (lineOf (0.0, { "la", "la" }));
    rig.store (player.key, sheet);
    bar.update();
    EXPECT_TRUE (bar.statusText.isEmpty());
    EXPECT_EQ (bar.currentLine, 0);
}

TEST (SubtitleBar, theCurrentLineIsTheLastThatHasStartedInFileOrder)
{
    LyricsRig rig;
    FakePlayer player;
    SubtitleBar bar;
    bar.feed = player.feed();
    player.key = "a.wav";
    Karaoke::Lyrics sheet;
    for (double start : { 10.0, 20.0, 30.0, 25.0 })
        sheet.lines.push_back (lineOf (start, { "x" }));
    rig.store (player.key, sheet);

    // The fourth line starts before the third: the scan stops at the first later start.
    const std::pair<double, int> cases[] = { { 0.0, -1 }, { 9.999, -1 }, { 10.0, 0 }, { 19.999, 0 }, { 20.0, 1 }, { 27.0, 1 }, { 30.0, 3 }, { 1.0e6, 3 } };
    for (const auto& [at, expected] : cases)
    {
        player.position = at;
        bar.update();
        EXPECT_EQ (bar.currentLine, expected) << at;
    }
    // Comparisons with NaN are false, so an unguarded scan for a later start would never stop and
    // would end on the last line. Taken as 0, the position lies before the first line.
    player.position = std::nan ("");
    bar.update();
    EXPECT_EQ (bar.currentLine, -1) << "a position that is no number counts as 0";
}

TEST (SubtitleBar, readsTheLyricFileAgainOnlyWhenItsTimeOrSizeChanges)
{
    LyricsRig rig;
    FakePlayer player;
    SubtitleBar bar;
    bar.feed = player.feed();
    player.key = "a.wav";
    Karaoke::Lyrics sheet;
    sheet.lines.push_back (lineOf (0.0, { "first" }));
    const auto file = rig.store (player.key, sheet);
    ASSERT_TRUE (file.existsAsFile());
    // A fixed time a minute back, which can be put on the file again after each rewrite; otherwise
    // a rewrite would bring its own new time.
    const auto stamp = juce::Time (juce::Time::currentTimeMillis() - 60000);
    file.setLastModificationTime (stamp);

    bar.update();
    bar.update();
    // Two ticks, one read: the second finds time and size as they were.
    EXPECT_EQ (bar.sheetReads, 1);

    // Rewritten under the same time and size: not read.
    sheet.lines[0].words[0].text = "fresh";
    rig.store (player.key, sheet);
    // Has to come before the tick, or the bar would see the time of the rewrite itself.
    file.setLastModificationTime (stamp);
    bar.update();
    EXPECT_EQ (bar.sheetReads, 1);
    EXPECT_EQ (bar.sheet.lines[0].words[0].text, "first");

    // Now only the time differs, and that alone brings in the text written earlier.
    file.setLastModificationTime (stamp + juce::RelativeTime::seconds (5));
    bar.update();
    bar.update();
    EXPECT_EQ (bar.sheetReads, 2);
    EXPECT_EQ (bar.sheet.lines[0].words[0].text, "fresh");

    // Same time, other size: a change all the same.
    sheet.lines[0].words[0].text = "second";
    rig.store (player.key, sheet);
    file.setLastModificationTime (stamp + juce::RelativeTime::seconds (5));
    bar.update();
    EXPECT_EQ (bar.sheetReads, 3);
    EXPECT_EQ (bar.sheet.lines[0].words[0].text, "second");

    // Another song without lyrics drops the sheet.
    player.key = "b.wav";
    bar.update();
    EXPECT_TRUE (bar.sheet.lines.empty());
    // The remembered file is cleared along with the sheet.
    EXPECT_EQ (bar.lyricsFile, juce::File());
}

TEST (SubtitleBar, onActiveChangedFiresOncePerChange)
{
    LyricsRig rig;
    FakePlayer player;
    SubtitleBar bar;
    bar.feed = player.feed();
    int calls = 0;
    bar.onActiveChanged = [&]
    { ++calls; };
    // Stored while the player has no key, so the file's existence alone must not activate the bar.
    rig.store ("a.wav", { {}, {}, true, { lineOf (0.0, { "x" }) } });

    bar.update();
    EXPECT_EQ (calls, 0) << "inactive from the start";
    player.key = "a.wav";
    // The first tick turns the bar active; the other two find it so already and must not call
    // again.
    for (int i = 0; i < 3; ++i)
        bar.update();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (bar.active);
    // This key has neither a file nor an engine state, so the bar goes inactive, which is the
    // second change.
    player.key = "unknown.wav";
    bar.update();
    bar.update();
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (bar.active);
}

namespace
{
// The low blue limit keeps white and grey out.
bool isGold (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 170 && c.getBlue() < 140;
}
// Needs blue above 180 where gold needs it below 140, so no pixel can be both. Dim pixels at the
// edges of letters fail both tests and aren't counted.
bool isLightGrey (juce::Colour c)
{
    return c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180;
}
} // namespace

TEST (SubtitleBar, wordsReachedAreGoldAndTheRestLightGrey)
{
    LyricsRig rig;
    FakePlayer player;
    SubtitleBar bar;
    bar.feed = player.feed();
    bar.setSize (400, 28);
    // Handed over directly, without a file or a song key, so only the position decides what is
    // lit.
    bar.setLyrics ({ {}, {}, true, { lineOf (0.0, { "Under", "the", "silver", "moon" }) } });

    // The second word just reached: the first two words gold, the last two not.
    player.position = 1.0;
    bar.update();
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // The start values would satisfy the order check even with no pixels found, so the two counts
    // below must be checked as well.
    int goldRight = -1, greyLeft = 10000, gold = 0, grey = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (isGold (c))
                goldRight = std::max (goldRight, x), ++gold;
            else if (isLightGrey (c))
                greyLeft = std::min (greyLeft, x), ++grey;
        }
    EXPECT_GT (gold, 20);
    EXPECT_GT (grey, 20);
    // Compares the rightmost gold pixel with the leftmost grey one.
    EXPECT_LT (goldRight, greyLeft) << "lit words come first, never mixed";
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff000000));

    // A line far too long is scaled down as a whole: nothing is drawn in the 12 px margins.
    juce::StringArray many;
    for (int i = 0; i < 40; ++i)
        many.add ("word" + juce::String (i));
    bar.setLyrics ({ {}, {}, true, { lineOf (0.0, many) } });
    // No tick comes between, so setLyrics by itself must make the new line ready to draw.
    const auto longImage = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    int lit = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 400; ++x)
            if (longImage.getPixelAt (x, y).getBrightness() > 0.3f)
            {
                ++lit;
                // Allows 2 px on each side of the 12 px margins for the soft edges of letters.
                EXPECT_TRUE (x >= 10 && x < 390) << x;
            }
    // An empty image would pass the margin check without testing anything.
    EXPECT_GT (lit, 20);
}
