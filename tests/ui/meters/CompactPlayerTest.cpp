// The compact player over a Media window of generated songs: its layout at
// the widths that change it, its painting rules and display lines, the timer
// against the content, synthetic mouse, wheel and key events on its song
// list, the menus it builds, seeking and loading, and the remote-help gate
// of its choosers.

#include "document/RemoteHelpGate.h"
#include "engine/core/AudioEngine.h"
#include "media/player/SongStream.h"
#include "platform/A11y.h"
#include "tests/media/window/SongRig.h"
#include "tests/support/MessagePump.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MediaCompact.h"

#include <gtest/gtest.h>

using SideDocks::MediaCompact;

namespace juce
{
// GoogleTest finds this by argument-dependent lookup, so it has to stand in StringArray's own
// namespace. A failed comparison then prints the names as "a.wav|b.wav".
inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << a.joinIntoString ("|");
}
} // namespace juce

namespace
{
/** A panel over a SongRig's window. */
struct Compact : songtest::SongRig
{
    Compact()
    {
        MediaCompact::playlistCollapsed = false;
        // The content is looked up on each call and not stored, so the panel follows whatever
        // window the rig holds at that moment, or none.
        panel.getContent = [this]
        { return content.get(); };
    }
    ~Compact()
    {
        // The panel is a member and is destroyed right after this body, before SongRig's content.
        // From here on it can no longer reach the rig through its callback.
        panel.getContent = nullptr;
        MediaCompact::playlistCollapsed = false;
        // keyCommandLookup hands out a reference to one shared function. Left installed, it would
        // break the key test that starts by expecting no lookup.
        CompactPlayer::keyCommandLookup() = nullptr;
    }

    // Opens the songs, gives the panel its size and runs one timer step, in that order: the layout
    // gives the list its area, and the tick fills the rows from the content. A test can use
    // rowPoint straight afterwards.
    RecorderUi::Content& openWith (std::initializer_list<const char*> names, int w = 306, int h = 700)
    {
        auto& c = open (names);
        panel.setSize (w, h);
        panel.tick();
        return c;
    }

    /** A stream of seconds at rate standing for the row's song, loaded and playing (or not). */
    void fakeLoaded (int row, double seconds, double rate, bool playing)
    {
        const auto path = content->media.rows[(size_t) row].file;
        auto stream = std::make_shared<PlayerLib::SongStream> (path);
        // The length counts frames, not seconds: 225 seconds at 48000 give 10800000. The display
        // and seek tests get back to seconds through the rate stored beside it.
        stream->length.store ((int64_t) (seconds * rate));
        stream->rate.store (rate);
        engine.streamHolder = stream;
        // The loaded, the streamed and the selected song must all name the same path. With a
        // different selectedSong the panel takes it for a song cued beside the loaded one.
        content->player.currentSong = content->player.streamSong = content->selectedSong = path;
        engine.mediaPlaying.store (playing);
    }

    // The mouse is at the first point and was pressed at the second, both in panel coordinates. A
    // difference between them marks the event as dragged, so a release at the press point is a
    // plain click.
    juce::MouseEvent event (juce::Point<int> at, juce::Point<int> down, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel, &panel, now,
                                 down.toFloat(), now, clicks, at != down);
    }
    void press (juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        panel.mouseDown (event (at, at, mods, clicks));
    }
    // The middle of a 30-pixel row, less what has been scrolled away. With scrollOffset 60, row 2
    // lies at 2 * 30 + 15 - 60, which is 15 pixels below the list's top. A row scrolled out of
    // view gives a point outside the list.
    juce::Point<int> rowPoint (int row) const { return { 60, panel.listArea.getY() + row * 30 + 15 - (int) panel.scrollOffset }; }
    /** The on-screen right edge of column id in the strip. */
    int edgeOf (int id) const
    {
        // Column positions count from the strip's own start, so the 10-pixel inset is added and
        // the sideways scroll taken off. A column that is not visible is not found here and gives
        // -1.
        for (const auto& col : panel.visibleColumns())
            if (col.id == id)
                return panel.headerArea.getX() + 10 + col.x - juce::roundToInt (panel.columnScroll) + col.width;
        return -1;
    }
    // Cuts the paths down to file names, so that the expectations need not spell out the rig's
    // folder.
    juce::StringArray selectedNames() const
    {
        juce::StringArray names;
        for (const auto& f : CompactPlayer::selectedFiles (*content))
            names.add (juce::File (f).getFileName());
        return names;
    }

    MediaCompact panel;
};

// Twelve rows of 30 pixels make 360, more than the list shows in a panel 520 high, so the scroll
// tests have somewhere to go.
const std::initializer_list<const char*> twelve = { "a01.wav", "a02.wav", "a03.wav", "a04.wav", "a05.wav", "a06.wav",
                                                    "a07.wav", "a08.wav", "a09.wav", "a10.wav", "a11.wav", "a12.wav" };

/** The interface language for one scope. */
struct ScopedLanguage
{
    // uiLanguage is one shared atomic; in these tests 0 is English and 1 Indonesian. The
    // destructor puts the old value back even when an ASSERT leaves the test early.
    explicit ScopedLanguage (int language) : saved (uiLanguage.load()) { uiLanguage.store (language); }
    ~ScopedLanguage() { uiLanguage.store (saved); }
    const int saved;
};

// Empty rectangles pass. Only a side below zero fails, as a layout that takes off more than it has
// would produce.
bool nonNegative (const juce::Rectangle<int>& r)
{
    return r.getWidth() >= 0 && r.getHeight() >= 0;
}
} // namespace

//==================================================================================================
TEST (CompactPlayerLayout, keyWidthsAndToggleWidthsFollowThePanelWidth)
{
    // No content is connected here: the layout has to follow from the size alone.
    MediaCompact panel;
    struct Case
    {
        int w, key, autoGain, target, lyrics;
    };
    // Below 272 pixels the toggles stand two to a row (Auto Gain and its target, VIDEO and LYRICS).
    for (const auto& c : { Case { 182, 17, 79, 79, 79 }, Case { 197, 18, 86, 87, 87 }, Case { 198, 18, 87, 87, 87 }, Case { 306, 30, 88, 73, 58 },
                           Case { 332, 30, 96, 80, 64 } })
    {
        panel.setSize (c.w, 700);
        SCOPED_TRACE (c.w);
        // From 198 pixels on the key is (width - 36) / 9 rounded down: 306 gives 30. At 332 that
        // would be 32, but the key stops growing at 30. Below 198 the formula would give 16 at
        // 182, where 17 is expected, so the narrow form reckons differently.
        EXPECT_EQ (MediaCompact::keyWidthFor (c.w), c.key);
        EXPECT_EQ (panel.transportKeys[0]->getWidth(), c.key);
        EXPECT_EQ (panel.autoGainToggle.getWidth(), c.autoGain);
        EXPECT_EQ (panel.autoTargetButton.getWidth(), c.target);
        EXPECT_EQ (panel.lyricsToggle.getWidth(), c.lyrics);
        // Loop stands 4 pixels further from Next song than the keys before it stand apart.
        const int gap = panel.transportKeys[1]->getX() - panel.transportKeys[0]->getRight();
        EXPECT_EQ (gap, 2);
        EXPECT_EQ (panel.transportKeys[7]->getX() - panel.transportKeys[6]->getRight(), gap + 4);
    }
    EXPECT_EQ (MediaCompact::keyWidthFor (214), 19) << "(214 - 36) / 9 from 198 pixels on";
}

TEST (CompactPlayerLayout, theNarrowFormShowsEveryKeyWholeAndTheTogglesWithRoomForTheirWords)
{
    // At 182 pixels Shuffle ran past the right edge and the toggles read "AU...", "V" and "LY".
    for (const auto lang : { 0, 1 })
        for (const int w : { 182, 197, 240, 271, 306 })
        {
            // The language is set before the panel is built, so that its button texts are made in
            // that language. The widths fall on both sides of the two layout limits, 198 and 272
            // pixels.
            const ScopedLanguage language (lang);
            MediaCompact panel;
            panel.setSize (w, 700);
            SCOPED_TRACE (juce::String (w) + (lang == 1 ? " id" : " en"));
            // Each key has to lie wholly inside the panel less 3 pixels at the left and right, so
            // a key that touches the edge fails too.
            for (auto* key : panel.transportKeys)
                EXPECT_TRUE (panel.getLocalBounds().reduced (3, 0).contains (key->getBounds())) << key->getBounds().toString();
            for (auto* toggle : { &panel.autoGainToggle, &panel.videoToggle, &panel.lyricsToggle })
            {
                // The word starts 20 pixels in, after the lamp, in bold 10, and keeps 2 pixels at the right.
                const float word = juce::Font (10.0f, juce::Font::bold).getStringWidthFloat (toggle->getButtonText());
                EXPECT_LE (word + 22.0f, (float) toggle->getWidth()) << toggle->getButtonText();
                EXPECT_GE (toggle->getX(), 0);
                EXPECT_LE (toggle->getRight(), w);
            }
        }
}

TEST (CompactPlayerLayout, theTransportKeysKeepTheirPlaceWhenASongWithLyricsLoads)
{
    // The lyric line pushed the keys down, so a click meant for STOP landed on AUTO GAIN.
    for (const int w : { 182, 306 })
    {
        MediaCompact panel;
        // A hidden component answers getComponentAt with null, so the hit checks below need the
        // panel marked visible even without a window around it.
        panel.setVisible (true);
        panel.setSize (w, 700);
        // The centres are taken before the lyrics arrive. Centres measured afterwards would move
        // along with the keys and hide the shift.
        std::vector<juce::Point<int>> centres;
        for (auto* key : panel.transportKeys)
            centres.push_back (key->getBounds().getCentre());
        const auto autoGain = panel.autoGainToggle.getBounds();

        Karaoke::Lyrics sheet;
        // One line from 0 to 4 seconds with two timed words is enough to make the bar active.
        sheet.lines.push_back ({ 0.0, 4.0, { { "Down", 0.0, 0.5 }, { "by", 0.6, 1.0 } } });
        panel.subtitleBar.setLyrics (sheet);
        ASSERT_TRUE (panel.subtitleBar.active);
        ASSERT_TRUE (panel.subtitleBar.isVisible());
        EXPECT_FALSE (panel.subtitleBar.getBounds().intersects (panel.zoomWave.getBounds()));
        EXPECT_GT (panel.zoomWave.getHeight(), 15) << "the waveform stays readable";
        // getComponentAt asks who would receive the click, so this fails both when a key has moved
        // and when something else covers its place.
        for (int i = 0; i < panel.transportKeys.size(); ++i)
            EXPECT_EQ (panel.getComponentAt (centres[(size_t) i]), panel.transportKeys[i]) << "a click at key " << i << "'s place reaches it, at " << w;
        EXPECT_EQ (panel.autoGainToggle.getBounds(), autoGain);
    }
}

TEST (CompactPlayerLayout, theOpenKeyDrawsItsArrowsAndAColumnTheViewCutsToALetterShowsNoText)
{
    // The open key's sign is in no font here and drew an empty box.
    MediaCompact panel;
    panel.setSize (306, 700);
    EXPECT_TRUE (panel.openButton.getButtonText().isEmpty());
    // The image matches the button's 22 by 22 pixels and starts transparent, so any alpha found
    // below was painted by the button.
    juce::Image image (juce::Image::ARGB, 22, 22, true);
    {
        juce::Graphics g (image);
        panel.openButton.paintEntireComponent (g, false);
    }
    // The threshold of 100 leaves out the faint pixels along antialiased edges.
    const auto lit = [&] (int x, int y)
    { return image.getPixelAt (x, y).getAlpha() > 100; };
    EXPECT_TRUE (lit (6, 15) && lit (15, 6)) << "arrow heads at the lower left and upper right";
    EXPECT_TRUE (lit (11, 11) || lit (10, 11) || lit (11, 10)) << "the diagonal through the middle";
    EXPECT_FALSE (lit (6, 6) || lit (15, 15)) << "the other corners stay empty";

    struct Case
    {
        int textX, textWidth, viewRight, shown;
    };
    // The text gets what remains up to the view's right edge: starting at 270 it has 30 of its 100
    // pixels. At 276 the remaining 24 still show text, at 280 the remaining 20 show none, so the
    // cut-off lies between them.
    for (const auto& c : { Case { 10, 100, 300, 100 }, Case { 280, 100, 300, 0 }, Case { 270, 100, 300, 30 }, Case { 276, 100, 300, 24 },
                           Case { 400, 50, 300, 0 } })
        EXPECT_EQ (CompactPlayer::cellTextWidth (c.textX, c.textWidth, c.viewRight), c.shown) << c.textX;
}

TEST (CompactPlayerLists, theDateColumnNamesTheMonthInTheInterfaceLanguage)
{
    // The list wrote the C library's "Dec" in the Indonesian list.
    PlayerLib::SongRow song;
    // juce::Time counts months from 0, so 11 is December, and it reads these arguments as local
    // time. Formatted in local time again, the date is the 29th in whatever time zone the test
    // runs.
    song.added = juce::Time (2026, 11, 29, 14, 5).toMilliseconds();
    song.artist = "Mira Sol";
    song.plays = 3;
    for (const auto& [lang, date] : { std::pair { 0, "29 Dec 2026" }, std::pair { 1, "29 Des 2026" } })
    {
        const ScopedLanguage language (lang);
        // The second argument is a column id: 7 is the date added, 3 the artist and 8 the play
        // count.
        EXPECT_EQ (CompactPlayer::cellText (song, 7), date);
        EXPECT_EQ (CompactPlayer::cellText (song, 3), "Mira Sol");
        EXPECT_EQ (CompactPlayer::cellText (song, 8), "3");
    }
    song.plays = 0;
    EXPECT_EQ (CompactPlayer::cellText (song, 8), "") << "a song never played shows no count";
}

TEST (CompactPlayerLayout, foldedLeavesTheHeadingAndACollapsedListStopsAtTheButtonRow)
{
    MediaCompact panel;
    panel.setSize (306, 700);
    EXPECT_FALSE (panel.listArea.isEmpty());
    EXPECT_TRUE (panel.searchBox.isVisible());

    // The list state is static, so the second toggle below also puts it back for later tests.
    panel.toggleList();
    EXPECT_TRUE (panel.listArea.isEmpty());
    EXPECT_TRUE (panel.headerArea.isEmpty());
    EXPECT_FALSE (panel.searchBox.isVisible());
    EXPECT_FALSE (panel.sortButton.isVisible());
    EXPECT_TRUE (panel.addButton.isVisible());
    EXPECT_GT (panel.playlistHeading.getWidth(), 92) << "the list heading may grow to 150 when collapsed";
    EXPECT_LE (panel.playlistHeading.getWidth(), 150);
    panel.toggleList();
    EXPECT_LE (panel.playlistHeading.getWidth(), 92);

    panel.toggleFold();
    EXPECT_TRUE (panel.folded);
    // Folded, the 22-pixel heading spans the panel and the two square buttons lie over its right
    // end: 306 - 22 = 284 for unpin and 284 - 22 = 262 for open.
    EXPECT_EQ (panel.heading.getBounds(), juce::Rectangle<int> (0, 0, 306, 22));
    EXPECT_EQ (panel.unpinButton.getBounds(), juce::Rectangle<int> (284, 0, 22, 22));
    EXPECT_EQ (panel.openButton.getBounds(), juce::Rectangle<int> (262, 0, 22, 22));
    EXPECT_EQ (panel.heading.caption, "Show Media");
    for (juce::Component* c : std::initializer_list<juce::Component*> { &panel.volumeSlider, &panel.zoomWave, &panel.searchBox, &panel.addButton, panel.transportKeys[3] })
        EXPECT_FALSE (c->isVisible());

    panel.toggleFold();
    // The panel is unfolded and its list open again, so the sweep covers the full layout, from no
    // size at all upwards. ASSERT stops at the first bad size instead of reporting hundreds.
    for (int w = 0; w <= 400; w += 7)
        for (int h : { 0, 15, 60, 200, 700 })
        {
            panel.setSize (w, h);
            for (auto* child : panel.getChildren())
                ASSERT_TRUE (nonNegative (child->getBounds())) << w << " x " << h << " " << child->getTitle();
            // The limit lets an area reach 10 pixels past the bottom, and treats a panel lower
            // than its heading as 22 pixels high.
            for (const auto& r : { panel.volLabelArea, panel.volValueArea, panel.lcdArea, panel.waveArea, panel.listArea, panel.headerArea })
                ASSERT_TRUE (nonNegative (r) && r.getBottom() <= std::max (h, 22) + 10) << w << " x " << h;
        }
}

//==================================================================================================
TEST (CompactPlayerPaint, gainTextsDerivedColoursThumbAndTimes)
{
    // The gain is target minus loudness, limited so that peak plus gain stays at or below -1. Here
    // -14 + 20 is 6, and the peak of -8 rises to -2, within the limit. A peak of -3 leaves room
    // for only 2 dB.
    EXPECT_EQ (MediaCompact::gainText (-14.0, true, -20.0, -8.0), "+6.0 dB");
    EXPECT_EQ (MediaCompact::gainText (-14.0, true, -20.0, -3.0), "+2.0 dB") << "the peak is held at -1 dBTP";
    // A loudness of -70 gets no gain at all. The plain difference would be 56 dB, which the peak
    // would still have cut to +2.0.
    EXPECT_EQ (MediaCompact::gainText (-14.0, true, -70.0, -3.0), "0.0 dB");
    // With the flag false the two measured numbers count for nothing, and a dash stands in place
    // of a gain.
    EXPECT_EQ (MediaCompact::gainText (-14.0, false, 0.0, 0.0), "-");
    EXPECT_EQ (MediaCompact::gainText (-14.0, true, -14.04, -100.0), "0.0 dB") << "+0.04 gets no plus sign";
    // Turning down is not held back by the peak: -23 + 5 is -18, although the peak lies above 0.
    EXPECT_EQ (MediaCompact::gainText (-23.0, true, -5.0, 1.0), "-18.0 dB");

    // The separator keeps 70 percent of the alpha it is given: 255 becomes 178.5, rounded to 179,
    // and 128 becomes 89.6, rounded to 90.
    EXPECT_EQ (MediaCompact::faintSeparator (juce::Colour (0xff151517)).getAlpha(), 179);
    EXPECT_EQ (MediaCompact::faintSeparator (juce::Colour (0x80151517)).getAlpha(), 90);
    const auto bright = MediaCompact::brightSelection (juce::Colour (0xff70a0e0));
    // Each channel keeps 0.625 of its distance from white, and the fraction is dropped: 0x70 is
    // 112, which is 143 short of 255, so 255 - 89.375 gives 165.
    EXPECT_EQ (bright.getRed(), (int) (255 - 0.625 * (255 - 0x70)));
    EXPECT_EQ (bright.getGreen(), (int) (255 - 0.625 * (255 - 0xa0)));
    EXPECT_EQ (bright.getBlue(), (int) (255 - 0.625 * (255 - 0xe0)));
    EXPECT_EQ (bright.getAlpha(), 255);

    EXPECT_EQ (MediaCompact::autoThumb (juce::Colour (0xff333338)).getARGB(), 0xff8b8f9bu) << "dark panels get a light thumb";
    EXPECT_EQ (MediaCompact::autoThumb (juce::Colour (0xffe0e0e4)).getARGB(), 0xff20242eu);
    // Brightness weighs green most: pure green 0xa0 is bright enough, pure blue 0xff is not.
    EXPECT_EQ (MediaCompact::autoThumb (juce::Colour (0xff00a000)).getARGB(), 0xff20242eu);
    EXPECT_EQ (MediaCompact::autoThumb (juce::Colour (0xff0000ff)).getARGB(), 0xff8b8f9bu);

    EXPECT_EQ (SideDocks::formatMinSecPadded (0.0), "00:00");
    // Seconds are cut and not rounded. Further down, minutes run on past 59 because there is no
    // hour field, and a negative time reads as zero.
    EXPECT_EQ (SideDocks::formatMinSecPadded (65.9), "01:05");
    EXPECT_EQ (SideDocks::formatMinSecPadded (6000.0), "100:00");
    EXPECT_EQ (SideDocks::formatMinSecPadded (-3.0), "00:00");
}

TEST (CompactPlayerPaint, withoutAContentTheDisplayReadsNoSongLoadedAndPaintingIsSafe)
{
    MediaCompact panel;
    panel.setSize (306, 700);
    // getContent has not been set, the state of a panel that has no Media window to look at.
    panel.tick();
    const auto [line1, line2] = panel.lcdLines();
    EXPECT_EQ (line1, "No song loaded");
    EXPECT_EQ (line2, "00:00 / 00:00");
    EXPECT_EQ (panel.listChooser.getButtonText(), juce::String (juce::CharPointer_UTF8 ("All Songs  \xe2\x96\xbe")));
    juce::Image image (juce::Image::ARGB, 306, 700, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    // The columns come from the content's table, so without a content there are none to show.
    EXPECT_TRUE (panel.visibleColumns().empty());
}

TEST (CompactPlayerPaint, theDisplayNamesThePlayingSongAndTheWaveformShownBesideIt)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav" });
    // The library is keyed by what resolvePath returns, so the test asks for the key the same way
    // before it edits the entry.
    const auto key = c.media.resolvePath (juce::File (rig.fileOf ("Song A.wav")));
    c.media.library.songs[key].title = "Alpha";
    c.media.library.songs[key].artist = "The Band";
    rig.fakeLoaded (rig.rowOf ("Song A.wav"), 225.0, 48000.0, true);
    // 80 seconds in frames, shown as 01:20. The faked length of 225 seconds gives the 03:45 after
    // it.
    rig.engine.mediaPosition.store ((int64_t) (80.0 * 48000.0));
    auto [line1, line2] = rig.panel.lcdLines();
    EXPECT_EQ (line1, "NOW PLAYING: Alpha - The Band");
    EXPECT_EQ (line2, "01:20 / 03:45");

    // Only the selection moves, and the engine goes on with Song A. The times therefore stay with
    // Song A, while Song B, which was given no title, appears under its file name without the
    // ending.
    c.selectedSong = rig.fileOf ("Song B.wav");
    std::tie (line1, line2) = rig.panel.lcdLines();
    EXPECT_EQ (line2, juce::String (juce::CharPointer_UTF8 ("01:20 / 03:45   \xc2\xb7   Waveform: Song B")));

    // Without an artist the " - " has to go as well.
    c.media.library.songs[key].artist = {};
    c.selectedSong = rig.fileOf ("Song A.wav");
    EXPECT_EQ (CompactPlayer::nowPlayingText (c), "Alpha");
    c.media.library.songs.erase (key);
    EXPECT_EQ (CompactPlayer::nowPlayingText (c), "Song A") << "a song the library lacks shows its file name";

    // Painted: the loaded row carries the green triangle in the "#" column.
    rig.panel.tick();
    juce::Image image (juce::Image::ARGB, rig.panel.getWidth(), rig.panel.getHeight(), true);
    juce::Graphics g (image);
    rig.panel.paintEntireComponent (g, false);
    // 18 pixels in and 15 down is a point inside the mark, at half the height of the 30-pixel row.
    // The list is not scrolled, so the row number alone gives the height.
    const auto at = rig.panel.listArea.getTopLeft() + juce::Point<int> (13 + 5, 30 * rig.rowOf ("Song A.wav") + 15);
    const auto px = image.getPixelAt (at.x, at.y);
    // Asking for green at least 41 above red, and not for one exact colour, lets the shade of the
    // mark change.
    EXPECT_GT (px.getGreen(), px.getRed() + 40) << "a green play mark on the playing row";
}

//==================================================================================================
TEST (CompactPlayerTimer, mirrorsTheVolumeThePlayKeyAndFollowsANewSong)
{
    Compact rig;
    auto& c = rig.openWith (twelve, 306, 520);
    // Neither setValue notifies, so only the tick can carry a value across. The two differ by 0.04
    // dB here and by about 6 dB in the next step.
    c.volumeKnob.setValue (-6.0, juce::dontSendNotification);
    rig.panel.volumeSlider.setValue (-6.04, juce::dontSendNotification);
    rig.panel.tick();
    EXPECT_NEAR (rig.panel.volumeSlider.getValue(), -6.0, 0.051) << "0.05 dB or less is not mirrored";
    c.volumeKnob.setValue (-12.0, juce::dontSendNotification);
    rig.panel.tick();
    EXPECT_NEAR (rig.panel.volumeSlider.getValue(), -12.0, 1e-9);

    auto* play = rig.panel.transportKeys[3];
    // Row 11 is the last of the twelve and the list is put back to its top, so following the song
    // has to scroll.
    rig.fakeLoaded (11, 60.0, 48000.0, true);
    rig.panel.scrollOffset = rig.panel.scrollTarget = 0.0f;
    rig.panel.tick();
    EXPECT_TRUE (play->getToggleState());
    EXPECT_EQ (play->getTitle(), "Pause");
    const int fit = rig.panel.listArea.getHeight() / 30;
    const int maxScroll = std::max (12 * 30 - rig.panel.listArea.getHeight(), 0);
    // For the last row the scroll limit decides. A list of 180 pixels, say, fits 6 rows: centring
    // asks for (11 - 3) * 30 = 240, but 360 - 180 = 180 is as far as the list goes.
    EXPECT_FLOAT_EQ (rig.panel.scrollOffset, (float) std::min ((11 - fit / 2) * 30, maxScroll)) << "the new song's row stands about in the middle";
    EXPECT_EQ (rig.panel.playingRow, 11);

    // The song's row is already remembered as 11, so this tick has to leave the list where the
    // user put it.
    rig.panel.scrollOffset = rig.panel.scrollTarget = 0.0f;
    rig.panel.tick();
    EXPECT_FLOAT_EQ (rig.panel.scrollOffset, 0.0f) << "scrolling away from the same song is not undone";

    rig.engine.mediaPlaying.store (false);
    rig.panel.tick();
    EXPECT_FALSE (play->getToggleState());
    EXPECT_EQ (play->getTitle(), "Play");
}

TEST (CompactPlayerTimer, whileTheListScrollsSmoothlyTheOtherWorkRunsEveryFourthTick)
{
    Compact rig;
    rig.openWith (twelve, 306, 520);
    // The fourth field, false, means a notched wheel, whose scroll glides to its target. A smooth
    // wheel moves the list at once and would start no animation.
    const auto wheel = juce::MouseWheelDetails { 0.0f, -0.5f, false, false, false };
    rig.panel.mouseWheelMove (rig.event (rig.rowPoint (1), rig.rowPoint (1)), wheel);
    ASSERT_TRUE (rig.panel.scrollAnimating);
    // In whole numbers 1000 / 60 is 16 ms. Once the glide has ended the timer is back at 1000 /
    // 15, which is 66 ms.
    EXPECT_EQ (rig.panel.getTimerInterval(), 1000 / 60);

    // The follow step (and the rest) runs only on the fourth tick: it resets a stale playing row.
    rig.panel.tickCount = 0;
    int rebuilt = 0;
    for (int t = 1; t <= 8 && rig.panel.scrollAnimating; ++t)
    {
        // No song is loaded, so the follow step replaces the 99 whenever it runs. A 99 that
        // survives a tick means that the step was left out.
        rig.panel.playingRow = 99;
        rig.panel.tick();
        if (rig.panel.playingRow != 99)
        {
            ++rebuilt;
            EXPECT_EQ (t % 4, 0) << "tick " << t;
        }
    }
    // Without this the test would also pass if the other work never ran and the check inside the
    // loop was never reached.
    EXPECT_GE (rebuilt, 1);
    // The bound of 60 ticks keeps a glide that never settles from hanging the test.
    for (int t = 0; t < 60 && rig.panel.scrollAnimating; ++t)
        rig.panel.tick();
    EXPECT_FALSE (rig.panel.scrollAnimating);
    EXPECT_FLOAT_EQ (rig.panel.scrollOffset, rig.panel.scrollTarget);
    EXPECT_EQ (rig.panel.getTimerInterval(), 1000 / 15);
}

//==================================================================================================
TEST (CompactPlayerMouse, columnEdgesResizeWithinFourPixelsAndWidthsClamp)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav", "Song C.wav" }, 600);
    auto& header = c.table.getHeader();
    const int edge = rig.edgeOf (1), y = rig.panel.headerArea.getCentreY();
    // Both ends of the grip are tried, 4 pixels to either side of the edge. resizingColumn holds
    // the id of the column being resized, and 0 while there is none.
    for (int d : { -4, 4 })
    {
        rig.press ({ edge + d, y });
        EXPECT_EQ (rig.panel.resizingColumn, 1) << d;
        // Ends the resize, so that the next press is judged from a clean state.
        rig.panel.mouseUp (rig.event ({ edge + d, y }, { edge + d, y }));
    }
    rig.press ({ edge + 5, y });
    EXPECT_EQ (rig.panel.resizingColumn, 0);
    EXPECT_EQ (c.media.sortColumn, 1) << "the header records the sort on its next turn";
    testkit::pumpPostedCalls();
    EXPECT_EQ (c.media.sortColumn, 2) << "5 pixels right of the edge sorts by Name";

    const int nameEdge = rig.edgeOf (2);
    rig.press ({ nameEdge, y });
    ASSERT_EQ (rig.panel.resizingColumn, 2);
    rig.panel.mouseDrag (rig.event ({ nameEdge - 400, y }, { nameEdge, y }));
    EXPECT_EQ (header.getColumnWidth (2), 80) << "30 asked, then the table's own minimum of the column";
    // The same press is dragged far to the other side, where 600 pixels is the widest a column
    // gets.
    rig.panel.mouseDrag (rig.event ({ nameEdge + 800, y }, { nameEdge, y }));
    EXPECT_EQ (header.getColumnWidth (2), 600);
    rig.panel.mouseUp (rig.event ({ nameEdge + 800, y }, { nameEdge, y }));
    EXPECT_EQ (rig.panel.resizingColumn, 0);

    // The "#" column's own range reaches 30: a drag to 10 gives 30.
    const int hashEdge = rig.edgeOf (1);
    rig.press ({ hashEdge, y });
    rig.panel.mouseDrag (rig.event ({ hashEdge - 40, y }, { hashEdge, y }));
    EXPECT_EQ (header.getColumnWidth (1), 30);
    rig.panel.mouseUp (rig.event ({ hashEdge - 40, y }, { hashEdge, y }));
}

TEST (CompactPlayerMouse, rowDragsNeedFivePixelsTheOwnOrderAndNoSearch)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav", "Song C.wav", "Song D.wav" });
    const auto before = rig.rowNames();
    const auto from = rig.rowPoint (0);
    // The press alone selects the row. The drag that follows then moves the selected songs.
    rig.press (from);
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (before[0]));
    rig.panel.mouseDrag (rig.event (from + juce::Point<int> (0, 4), from));
    EXPECT_FALSE (rig.panel.draggingRows) << "4 pixels is not a drag";
    rig.panel.mouseDrag (rig.event (from + juce::Point<int> (0, 5), from));
    EXPECT_TRUE (rig.panel.draggingRows);
    // dropRow rounds to the nearest boundary: 44 pixels down is row 1 (44 + 15 = 59), 46 is row 2.
    rig.panel.mouseDrag (rig.event ({ from.x, rig.panel.listArea.getY() + 44 }, from));
    EXPECT_EQ (rig.panel.dropRow, 1);
    rig.panel.mouseDrag (rig.event ({ from.x, rig.panel.listArea.getY() + 46 }, from));
    EXPECT_EQ (rig.panel.dropRow, 2);
    // 110 pixels down plus half a row is 125, which is boundary 4. In a list of four rows that
    // lies behind the last one.
    rig.panel.mouseDrag (rig.event ({ from.x, rig.panel.listArea.getY() + 30 * 3 + 20 }, from));
    EXPECT_EQ (rig.panel.dropRow, 4) << "past the last row: the end";
    rig.panel.mouseUp (rig.event ({ from.x, rig.panel.listArea.getY() + 30 * 3 + 20 }, from));
    // dropRow counts boundaries in the list as it stood before the move: row 0 dropped at boundary
    // 4 ends up last, at index 3.
    const auto moved = juce::StringArray (before[1], before[2], before[3], before[0]);
    EXPECT_EQ (rig.rowNames(), moved);
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (before[0])) << "the moved song, a bare Player-folder key, is selected again";

    // Two songs onto row 0 keep their order and come first.
    rig.select ({ 2, 3 });
    rig.panel.tick();
    rig.press (rig.rowPoint (2));
    EXPECT_EQ (rig.selectedNames().size(), 2) << "a press on a selected row keeps the group";
    // 2 + 15 stays below one row height, so the drop is at boundary 0, and both rows go there as
    // one block.
    rig.panel.mouseDrag (rig.event ({ from.x, rig.panel.listArea.getY() + 2 }, rig.rowPoint (2)));
    EXPECT_EQ (rig.panel.dropRow, 0);
    rig.panel.mouseUp (rig.event ({ from.x, rig.panel.listArea.getY() + 2 }, rig.rowPoint (2)));
    EXPECT_EQ (rig.rowNames(), juce::StringArray (moved[2], moved[3], moved[0], moved[1]));
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (moved[2], moved[3]));
    // The status counts positions from 1, while dropRow counts from 0.
    EXPECT_EQ (c.statusLabel.getText(), "Moved to position 1");

    // A search or another order refuses the drag.
    for (int k = 0; k < 2; ++k)
    {
        if (k == 0)
            rig.panel.searchBox.setText ("Song", true);
        else
        {
            // Clears the search of the first round, so that in the second round only the order by
            // Name can refuse the drag.
            rig.panel.searchBox.setText ({}, true);
            c.media.sortColumn = 2;
        }
        // The text change arrives as a posted message. The tick after it brings the rows in line
        // with the new search or order.
        testkit::pumpPostedCalls();
        rig.panel.tick();
        const auto p = rig.rowPoint (1);
        rig.press (p);
        rig.panel.mouseDrag (rig.event (p + juce::Point<int> (0, 40), p));
        EXPECT_FALSE (rig.panel.draggingRows) << k;
        // -1 stands for no drop position.
        EXPECT_EQ (rig.panel.dropRow, -1);
        rig.panel.mouseUp (rig.event (p + juce::Point<int> (0, 40), p));
    }
}

TEST (CompactPlayerMouse, aPlainClickOnAGroupKeepsItUntilReleasedWithoutDragging)
{
    Compact rig;
    rig.openWith ({ "Song A.wav", "Song B.wav", "Song C.wav" });
    const auto names = rig.rowNames();
    rig.select ({ 0, 1, 2 });
    const auto p = rig.rowPoint (1);
    // At the press it is still open whether a drag of the whole group follows, so the selection
    // has to stay. Only the release at the same point reduces it to the clicked row.
    rig.press (p);
    EXPECT_EQ (rig.selectedNames().size(), 3);
    rig.panel.mouseUp (rig.event (p, p));
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (names[1]));

    // Row 1 was clicked last and anchors the range, so Shift on row 2 selects rows 1 and 2.
    rig.press (rig.rowPoint (2), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    rig.panel.mouseUp (rig.event (rig.rowPoint (2), rig.rowPoint (2), juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (names[1], names[2]));
    rig.press (rig.rowPoint (1), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (names[2])) << "Ctrl-click toggles the row and opens no menu";
    // On macOS JUCE counts Ctrl with the left button as a popup click. Its menus run as modal
    // components, so a count of zero shows that none was opened.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (CompactPlayerMouse, theWheelScrollsRowsAndColumnsByItsUnits)
{
    Compact rig;
    rig.openWith (twelve, 306, 520);
    const auto at = rig.rowPoint (1);
    // The fields are deltaX, deltaY, reversed, smooth and inertial. A delta of -0.25 times 240
    // moves the list down by 60 pixels.
    rig.panel.mouseWheelMove (rig.event (at, at), { 0.0f, -0.25f, false, true, false });
    EXPECT_FLOAT_EQ (rig.panel.scrollOffset, 60.0f) << "240 pixels per unit at once for a smooth wheel";
    EXPECT_FALSE (rig.panel.scrollAnimating);
    rig.panel.mouseWheelMove (rig.event (at, at), { 0.0f, -0.25f, false, false, false });
    rig.panel.mouseWheelMove (rig.event (at, at), { 0.0f, -0.25f, false, false, false });
    EXPECT_TRUE (rig.panel.scrollAnimating);
    // The list stands at 60 and each notch adds 60, so the target is 180, or the furthest scroll
    // if that is less. Adding to scrollOffset instead would lose the first notch, because no tick
    // has moved the list between the two.
    EXPECT_FLOAT_EQ (rig.panel.scrollTarget, std::min (180.0f, (float) (12 * 30 - rig.panel.listArea.getHeight()))) << "two notches add up from the target";

    // The columns have to be wider than the view, or there would be nothing to scroll sideways and
    // the checks below would fail for the wrong reason.
    ASSERT_GT (rig.panel.columnsTotal(), rig.panel.columnViewWidth());
    rig.panel.mouseWheelMove (rig.event (at, at), { -0.5f, 0.0f, false, true, false });
    EXPECT_FLOAT_EQ (rig.panel.columnScroll, 200.0f) << "-400 pixels per unit sideways";
    // 0.25 times -400 is -100, which takes the columns from 200 back to 100.
    rig.panel.mouseWheelMove (rig.event (at, at, juce::ModifierKeys::shiftModifier), { 0.0f, 0.25f, false, true, false });
    EXPECT_FLOAT_EQ (rig.panel.columnScroll, 100.0f) << "Shift turns a vertical wheel sideways";
}

TEST (CompactPlayerMouse, fileDragsTakeFoldersAndPlayableFilesOnly)
{
    Compact rig;
    rig.openWith ({ "Song A.wav" });
    auto flac = rig.folder.getChildFile ("in/x.flac");
    // create also makes the missing "in" folder. The files stay empty, so the answer cannot rest
    // on their audio data, only on name and existence.
    flac.create();
    auto hidden = rig.folder.getChildFile ("in/.x.mp3");
    hidden.create();
    auto text = rig.folder.getChildFile ("in/notes.txt");
    text.create();
    struct Case
    {
        juce::StringArray files;
        bool wanted;
    };
    // One playable file is enough for a mixed drag. The dot file is refused in spite of its .mp3
    // ending, and the missing file in spite of .wav.
    for (const auto& c : { Case { { rig.folder.getChildFile ("in").getFullPathName() }, true }, Case { { flac.getFullPathName() }, true },
                           Case { { hidden.getFullPathName() }, false }, Case { { text.getFullPathName() }, false },
                           Case { { text.getFullPathName(), flac.getFullPathName() }, true },
                           Case { { rig.folder.getChildFile ("in/missing.wav").getFullPathName() }, false } })
        EXPECT_EQ (rig.panel.isInterestedInFileDrag (c.files), c.wanted) << c.files.joinIntoString (",");
    rig.panel.toggleFold();
    EXPECT_FALSE (rig.panel.isInterestedInFileDrag ({ flac.getFullPathName() })) << "a folded panel refuses drops";
}

TEST (CompactPlayerMouse, aDoubleClickPlaysAndARightClickOpensTheSongMenu)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav" });
    // The last argument makes this the second click of a double-click. The song is loaded within
    // the press itself, without a release, while playback may start later and is waited for.
    rig.press (rig.rowPoint (rig.rowOf ("Song B.wav")), juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (c.player.currentSong, rig.fileOf ("Song B.wav"));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.engine.mediaPlaying.load(); }));

    // A menu that was already open would satisfy the wait below, so the count has to start at
    // zero. The wait after the dismissal is there for the same reason.
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    rig.press (rig.rowPoint (0), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }))
        << "the song menu opens";
    juce::PopupMenu::dismissAllActiveMenus();
    testkit::pumpUntil ([]
                        { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });

    // A right-click on the column strip opens the column menu and sorts nothing.
    rig.press ({ rig.edgeOf (2) - 40, rig.panel.headerArea.getCentreY() }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    EXPECT_EQ (c.media.sortColumn, 1);
    juce::PopupMenu::dismissAllActiveMenus();
    testkit::pumpUntil ([]
                        { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

//==================================================================================================
TEST (CompactPlayerLists, rebuildRowsFiltersFiveFieldsIgnoringCase)
{
    Compact rig;
    auto& c = rig.openWith ({ "Alpha.wav", "beta song.wav", "Gamma.wav" });
    auto& songs = c.media.library.songs;
    songs[c.media.resolvePath (juce::File (rig.fileOf ("Alpha.wav")))].genre = "Rock";
    songs[c.media.resolvePath (juce::File (rig.fileOf ("Gamma.wav")))].artist = "Delta Crew";
    // The tags were written straight into the library, so the list is refreshed before the rows
    // are searched for them.
    c.media.refreshSongList ({});
    struct Case
    {
        const char* q;
        int count;
    };
    // "  delta " finds the artist Delta Crew only once its spaces are trimmed, and "song.wav"
    // finds the end of a file name.
    for (const auto& t : { Case { "", 3 }, Case { "ROCK", 1 }, Case { "  delta ", 1 }, Case { "song.wav", 1 }, Case { "zantu-songs", 0 }, Case { "a", 3 },
                           Case { "nothing", 0 } })
    {
        // Without a notification the box's own handler stays out of it, and the direct call to
        // rebuildRows is what applies the text.
        rig.panel.searchBox.setText (t.q, juce::dontSendNotification);
        rig.panel.rebuildRows();
        EXPECT_EQ (rig.panel.rowCount, t.count) << "'" << t.q << "' (the folders of a path are not searched)";
    }
}

TEST (CompactPlayerLists, theSortMenuTicksTheColumnWithItsArrowAndTheSameChoiceReverses)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav" });
    // The menu is built anew on each call, because its tick and arrow are fixed when it is made.
    const auto menuTexts = [&]
    {
        juce::StringArray texts;
        const auto menu = CompactPlayer::sortMenu (c);
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
            texts.add (it.getItem().text + (it.getItem().isTicked ? " [x]" : ""));
        return texts;
    };
    auto texts = menuTexts();
    EXPECT_EQ (texts[0], "SORT BY");
    EXPECT_EQ (texts[1], juce::String (juce::CharPointer_UTF8 ("#  \xe2\x96\xb2 [x]")));
    EXPECT_EQ (texts[2], "Name");
    // One heading and eight columns.
    EXPECT_EQ (texts.size(), 9);

    CompactPlayer::compactSortByColumn (c, 2);
    // The table header reports a new order later through the message queue, so each choice is
    // pumped before its result is read.
    testkit::pumpPostedCalls();
    EXPECT_EQ (c.statusLabel.getText(), "Sort by Name, ascending");
    CompactPlayer::compactSortByColumn (c, 2);
    testkit::pumpPostedCalls();
    EXPECT_EQ (c.statusLabel.getText(), "Sort by Name, descending");
    EXPECT_EQ (menuTexts()[2], juce::String (juce::CharPointer_UTF8 ("Name  \xe2\x96\xbc [x]")));
    CompactPlayer::compactSortByColumn (c, 3);
    testkit::pumpPostedCalls();
    EXPECT_TRUE (c.media.sortForwards) << "another column starts ascending";
    // 12 becomes 8, which is Plays, and in the next line -3 becomes 1, which is "#".
    EXPECT_EQ (CompactPlayer::sortStatus (12, true), "Sort by Plays, ascending") << "an id outside 1-8 is clamped";
    EXPECT_EQ (CompactPlayer::sortStatus (-3, false), "Sort by #, descending");
}

TEST (CompactPlayerLists, theListChooserGroupsArtistsAlbumsAndGenresAndNamesPlaylistsOnce)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav" });
    auto& songs = c.media.library.songs;
    songs[c.media.resolvePath (juce::File (rig.fileOf ("Song A.wav")))].artist = "Mira";
    songs[c.media.resolvePath (juce::File (rig.fileOf ("Song B.wav")))].genre = "Folk";
    rig.addPlaylist ("Road Trip");
    std::vector<int> indices;
    juce::String shown;
    // viewMenu fills indices as it builds the menu: id n stands for indices[n - 1], which in turn
    // is an index into sideRows. applyViewMenuResult needs that same array to understand the
    // chosen id.
    const auto menu = CompactPlayer::viewMenu (c, indices, shown);

    juce::StringArray top, sub;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        // The endings make the kind of each entry part of its text: " >" for a submenu and " #"
        // for a section heading.
        top.add (item.text + (item.subMenu != nullptr ? " >" : "") + (item.isSectionHeader ? " #" : ""));
        if (item.subMenu != nullptr)
        {
            juce::PopupMenu::MenuItemIterator inner (*item.subMenu);
            while (inner.next())
                sub.add (inner.getItem().text);
        }
        if (item.itemID == PlayerLib::viewMenuAddFolder)
        {
            EXPECT_FALSE (item.isEnabled) << "no playlist is shown";
        }
    }
    EXPECT_EQ (top[0], "LIBRARY #");
    EXPECT_TRUE (top.contains ("ARTISTS >"));
    EXPECT_TRUE (top.contains ("GENRES >"));
    EXPECT_FALSE (top.contains ("ALBUMS >")) << "a group with no entries adds no submenu";
    // The entries of both submenus land in one list in menu order, so the artist comes before the
    // genre.
    EXPECT_EQ (sub, juce::StringArray ({ "Mira", "Folk" }));
    int headers = 0;
    for (const auto& t : top)
        headers += t == "PLAYLISTS #" ? 1 : 0;
    EXPECT_EQ (headers, 1);
    // This test did not add Karaoke. It stands directly below the heading and so marks where the
    // playlists begin.
    const int karaoke = top.indexOf ("Karaoke");
    EXPECT_EQ (top[karaoke - 1], "PLAYLISTS #") << "right before the first playlist";
    EXPECT_TRUE (top.contains ("Road Trip"));
    EXPECT_EQ (top[top.size() - 3], "+ New Playlist");
    EXPECT_EQ (top[top.size() - 2], "Import Folder as Playlist");
    EXPECT_EQ (top[top.size() - 1], "Add Folder to This Playlist");

    // Choosing the playlist shows it and runs the chooser's completion.
    int chosen = 0;
    // The ids start at 1 because a JUCE menu answers 0 when it is closed without a choice, hence
    // the - 1 in the lookup.
    for (int id = 1; id <= (int) indices.size(); ++id)
        if (c.media.sideRows[(size_t) indices[(size_t) id - 1]].label == "Road Trip")
            CompactPlayer::applyViewMenuResult (c, id, indices, shown, [&]
                                                { ++chosen; });
    EXPECT_EQ (chosen, 1);
    EXPECT_EQ (c.media.view, PlayerLib::playlistView);
    rig.panel.tick();
    EXPECT_EQ (rig.panel.listChooser.getButtonText(), juce::String (juce::CharPointer_UTF8 ("Road Trip  \xe2\x96\xbe")));
    EXPECT_EQ (CompactPlayer::targetPlaylist (c), "Road Trip");
}

TEST (CompactPlayerLists, headingTargetAndTheColumnMenu)
{
    Compact rig;
    auto& c = rig.openWith (twelve);
    // Collapsed, the heading gives the number of songs, since the rows are out of sight. Opened
    // again, it shows no number.
    rig.panel.toggleList();
    EXPECT_EQ (rig.panel.playlistHeading.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb2 PLAYLIST (12)")));
    rig.panel.toggleList();
    EXPECT_EQ (rig.panel.playlistHeading.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbc PLAYLIST")));

    // The button shows whole LUFS, so -14.4 reads as -14. refreshLabels is called directly,
    // without waiting for a tick.
    c.media.library.autoTarget = -14.4;
    rig.panel.refreshLabels();
    EXPECT_EQ (rig.panel.autoTargetButton.getButtonText(), "-14 LUFS");

    auto& header = c.table.getHeader();
    const auto columns = CompactPlayer::columnMenu (c);
    juce::PopupMenu::MenuItemIterator it (columns);
    while (it.next())
        if (it.getItem().itemID == 2)
        {
            EXPECT_TRUE (it.getItem().isTicked && ! it.getItem().isEnabled) << "Name can never be hidden";
        }
    // The function itself refuses to hide Name and does not rely on the disabled menu entry.
    CompactPlayer::applyColumnMenuResult (c, 2);
    EXPECT_TRUE (header.isColumnVisible (2));
    CompactPlayer::applyColumnMenuResult (c, 3);
    EXPECT_FALSE (header.isColumnVisible (3));
    // Name is widened while column 3 is still hidden, so the reset behind id 100 has both a width
    // and a visibility to undo.
    header.setColumnWidth (2, 400);
    CompactPlayer::applyColumnMenuResult (c, 100);
    EXPECT_TRUE (header.isColumnVisible (3));
    EXPECT_EQ (header.getColumnWidth (2), 230);
    EXPECT_EQ (header.getSortColumnId(), 1);
}

//==================================================================================================
TEST (CompactPlayerKeys, handleKeyAsksTheLookupAndDoesNothingWithoutIt)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav", "Song C.wav" });
    // commandModifier is Ctrl on Windows and Linux and Command on macOS.
    const juce::KeyPress ctrlA ('a', juce::ModifierKeys::commandModifier, 0);
    EXPECT_FALSE (CompactPlayer::handleKey (c, ctrlA)) << "no lookup installed";
    EXPECT_FALSE (rig.panel.keyPressed (ctrlA));
    EXPECT_EQ (rig.selectedNames().size(), 0);

    // Takes the place of a shortcut table: it turns a key press into a command name, and an empty
    // string means that the key belongs to no command.
    CompactPlayer::keyCommandLookup() = [] (const juce::KeyPress& k) -> juce::String
    {
        if (k == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
            return "edit.selectAll";
        if (k == juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0))
            return "edit.undo";
        return {};
    };
    EXPECT_TRUE (rig.panel.keyPressed (ctrlA));
    EXPECT_EQ (rig.selectedNames().size(), 3);
    EXPECT_EQ (c.statusLabel.getText(), "3 songs selected");

    A11y::RecordingSink sink;
    // The sink is a local object, so the previous one is put back before the ASSERT below, which
    // could otherwise leave the test with A11y still pointing at it.
    auto* previous = A11y::setSink (&sink);
    EXPECT_TRUE (rig.panel.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    A11y::setSink (previous);
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Nothing to undo in the Player");

    // Arrows without modifiers move the selection; the first row stays the first.
    const auto names = rig.rowNames();
    rig.select ({ 0 });
    rig.panel.tick();
    // At the top of the list the key is still taken, although the selection has nowhere to go, so
    // JUCE does not pass it on.
    EXPECT_TRUE (rig.panel.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (names[0]));
    EXPECT_TRUE (rig.panel.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (rig.selectedNames(), juce::StringArray (names[1]));
    // Answering false lets JUCE offer the key to the parent components.
    EXPECT_FALSE (rig.panel.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    rig.panel.toggleFold();
    EXPECT_FALSE (rig.panel.keyPressed (juce::KeyPress (juce::KeyPress::downKey))) << "a folded panel takes no keys";
}

//==================================================================================================
TEST (CompactPlayerSeek, seekOrLoadSeeksTheShownSongAndLandsOnTheLastFrame)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav" });
    // A rate other than 48000 shows that seconds become frames through the stream's own rate: 30
    // seconds are 1323000 frames here.
    rig.fakeLoaded (rig.rowOf ("Song A.wav"), 60.0, 44100.0, true);
    CompactPlayer::seekOrLoad (c, 30.0);
    EXPECT_EQ (rig.engine.mediaPosition.load(), 30 * 44100);
    EXPECT_EQ (rig.engine.seekRequest.load(), 30 * 44100);
    CompactPlayer::seekOrLoad (c, 500.0);
    // 60 seconds hold the frames 0 to 2645999, so a seek past the end stops at the length minus
    // one.
    EXPECT_EQ (rig.engine.mediaPosition.load(), 60 * 44100 - 1);
    CompactPlayer::seekOrLoad (c, -3.0);
    EXPECT_EQ (rig.engine.mediaPosition.load(), 0);
    EXPECT_NEAR (CompactPlayer::playheadSeconds (c), 0.0, 1e-9);

    // A cued song shown beside the playing one: no playhead, and a click loads it to start there.
    c.selectedSong = rig.fileOf ("Song B.wav");
    // A time this far below zero stands for no playhead.
    EXPECT_EQ (CompactPlayer::playheadSeconds (c), -1.0e9);
    CompactPlayer::seekOrLoad (c, 0.2);
    EXPECT_EQ (c.player.currentSong, rig.fileOf ("Song B.wav"));
    // The start waits in pendingSeek, in seconds. A value below zero means that none is waiting,
    // as the next test checks.
    EXPECT_DOUBLE_EQ (c.pendingSeek, 0.2);
}

TEST (CompactPlayerSeek, aRefusedStartLeavesNoPendingStartForTheNextSong)
{
    Compact rig;
    bool retroHolds = true;
    rig.folder.createDirectory();
    songtest::writeWav (rig.folder.getChildFile ("Song A.wav"));
    songtest::writeWav (rig.folder.getChildFile ("Song B.wav"));
    // The window is built by hand and not through openWith, because the host needs its
    // retroUsesPlayer hook before the Content is made from it.
    auto host = rig.host();
    // The flag is captured by reference, so setting it to false later lifts the refusal without a
    // new window.
    host.retroUsesPlayer = [&retroHolds]
    { return retroHolds; };
    rig.content = std::make_unique<RecorderUi::Content> (host);
    // The content's own timer is stopped, so that it cannot change pendingSeek or the status
    // between two calls.
    rig.content->stopTimer();
    auto& c = *rig.content;
    c.selectedSong = rig.fileOf ("Song B.wav");
    CompactPlayer::seekOrLoad (c, 12.0);
    EXPECT_LT (c.pendingSeek, 0.0) << "the Retrospective window holds the player: no start is kept";
    EXPECT_EQ (c.statusLabel.getText(), "Close the Retrospective recording window first: it is using the player.");
    retroHolds = false;
    CompactPlayer::seekOrLoad (c, 12.0);
    EXPECT_DOUBLE_EQ (c.pendingSeek, 12.0);
}

//==================================================================================================
TEST (CompactPlayerGate, openAndTheFolderActionsAskTheRemoteHelpGate)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav" });
    auto& gate = OrvixLinkHelp::gate();
    // The gate is one shared object. The copy also holds its earlier hook, and restoring it at the
    // end removes the lambda that points at the local hooked.
    const auto saved = gate;
    int hooked = 0;
    gate.fileDialogHook = [&hooked]
    { ++hooked; };
    struct Case
    {
        bool on, control;
        int32_t inputAgoMs;
        bool held;
    };
    const auto now = OrvixLinkHelp::Gate::nowMs();
    for (const auto& t : { Case { true, true, 100, true }, Case { true, true, 10000, false }, Case { true, false, 100, false }, Case { false, true, 100, false } })
    {
        gate.on = t.on;
        gate.control = t.control;
        gate.lastRemoteInputMs = now - t.inputAgoMs;
        // Zero clears an earlier permission, so that the answer depends on the case alone.
        gate.fileDialogAllowedUntilMs = 0;
        // Dialogs are held back when three things meet: the gate is on, control is given and
        // remote input is recent, 100 ms old here. Input from 10 seconds ago no longer counts.
        EXPECT_EQ (CompactPlayer::fileDialogsAllowed(), ! t.held) << t.on << t.control << t.inputAgoMs;
    }
    gate.on = gate.control = true;
    // The time is taken again because only recent input makes the gate hold.
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    // The cases above may have run the hook already, so the count starts over for the three
    // actions below.
    hooked = 0;
    rig.panel.addButton.triggerClick();
    testkit::pumpPostedCalls();
    std::vector<int> indices;
    juce::String shown;
    CompactPlayer::viewMenu (c, indices, shown);
    CompactPlayer::applyViewMenuResult (c, PlayerLib::viewMenuImportFolder, indices, shown, {});
    // "Karaoke" is passed as the list on show, because adding a folder needs a playlist to add it
    // to.
    CompactPlayer::applyViewMenuResult (c, PlayerLib::viewMenuAddFolder, indices, "Karaoke", {});
    EXPECT_GE (hooked, 3) << "OPEN and both folder actions go to the hook instead of a dialog";
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    gate = saved;
}

//==================================================================================================
TEST (CompactPlayerCue, aClickCuesBesideThePlayingSongOrLoadsWhenNothingPlays)
{
    Compact rig;
    auto& c = rig.openWith ({ "Song A.wav", "Song B.wav", "Song C.wav" });
    rig.fakeLoaded (rig.rowOf ("Song A.wav"), 60.0, 48000.0, true);
    struct Case
    {
        const char* clicked;
        bool playing;
        const char* loaded;
        const char* shown;
    };
    // Both rounds leave Song A loaded and playing. The first shows Song B beside it, and the
    // second brings the shown file back to Song A.
    for (const auto& t : { Case { "Song B.wav", true, "Song A.wav", "Song B.wav" }, Case { "Song A.wav", true, "Song A.wav", "Song A.wav" } })
    {
        const auto p = rig.rowPoint (rig.rowOf (t.clicked));
        rig.press (p);
        rig.panel.mouseUp (rig.event (p, p));
        EXPECT_EQ (c.player.currentSong, rig.fileOf (t.loaded)) << t.clicked << ": the playing song goes on";
        EXPECT_EQ (CompactPlayer::shownFile (c), rig.fileOf (t.shown)) << t.clicked;
        EXPECT_EQ (rig.engine.mediaPlaying.load(), t.playing);
    }
    // Song A stays loaded and only the playing flag changes, so it is the flag, and not an empty
    // player, that lets Song C load at once.
    rig.engine.mediaPlaying.store (false);
    const auto p = rig.rowPoint (rig.rowOf ("Song C.wav"));
    rig.press (p);
    rig.panel.mouseUp (rig.event (p, p));
    EXPECT_EQ (c.player.currentSong, rig.fileOf ("Song C.wav")) << "nothing plays: the song is loaded at once";
}

TEST (CompactPlayerSearch, typingFiltersReturnPlaysTheFirstMatchAndEscapeClears)
{
    Compact rig;
    auto& c = rig.openWith ({ "Alpha.wav", "Beta.wav", "Gamma.wav" });
    // The spaces try the trimming, and "ta" occurs in Beta alone of the three names.
    rig.panel.searchBox.setText ("  ta ", true);
    testkit::pumpPostedCalls();
    EXPECT_EQ (PlayerLib::sharedSearchText(), "ta") << "the Player's one search text, trimmed";
    EXPECT_EQ (rig.panel.rowCount, 1);
    rig.select ({ 0 });
    // The callback is called directly, so the test needs no keyboard focus on the box.
    rig.panel.searchBox.onReturnKey();
    EXPECT_EQ (c.player.currentSong, rig.fileOf ("Beta.wav")) << "Return plays the first row of the compact list";
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.engine.mediaPlaying.load(); }));

    // Escape has to clear the box, the shared text and the filter within this call, as no message
    // is pumped before the checks.
    rig.panel.searchBox.onEscapeKey();
    EXPECT_TRUE (rig.panel.searchBox.isEmpty());
    EXPECT_TRUE (PlayerLib::sharedSearchText().isEmpty());
    EXPECT_EQ (rig.panel.rowCount, 3);

    rig.panel.searchBox.setText ("zzz", true);
    testkit::pumpPostedCalls();
    EXPECT_EQ (rig.panel.rowCount, 0);
    const auto before = c.player.currentSong;
    rig.panel.searchBox.onReturnKey();
    EXPECT_EQ (c.player.currentSong, before) << "no match: Return does nothing";

    // The timer shows the Player's search again once the box has no focus.
    PlayerLib::sharedSearchText() = "Gam";
    // sharedSearchText gave out a reference, so the line above changed the search without touching
    // the box. The tick has to notice this by comparing the two.
    rig.panel.tick();
    EXPECT_EQ (rig.panel.searchBox.getText(), "Gam");
}
