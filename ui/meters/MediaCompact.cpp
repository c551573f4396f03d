/*
 * Runs the compact player in the sidebar: a foldable panel that mirrors and drives the larger
 * media content object returned by content(). The constructor wires child controls to callbacks
 * that look content() up anew and do nothing, or give a neutral value, when it is null. State
 * flows back the other way by polling: a timer calls tick() while the panel shows, and it copies
 * search text, toggles, volume and waveform into the controls without notifications, so no
 * callback loops arise. rowSongs holds indices into media.rows, and scrollOffset, scrollTarget and
 * rowCount describe the list drawn from them. resized() lays everything out from top to bottom and
 * ends by clamping the scroll state to the new sizes.
 */
#include "ui/meters/MediaCompact.h"

#include "engine/core/AudioEngine.h"
#include "media/import/ImportSources.h"
#include "media/player/WaveCache.h"
#include "media/ui/TransportLcd.h"
#include "media/ui/VolumeKnob.h"
#include "platform/A11y.h"
#include "platform/PlatformPaths.h"
#include "ui/controls/Mods.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace SideDocks
{
namespace
{
// The UTF-8 pointer type is needed because a juce::String built from a plain char pointer expects
// ASCII. The spaces separate the arrow from the word beside it; refreshLabels() trims them off
// when the arrow stands alone.
const juce::String downArrow = juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbc "));
const juce::String upArrow = juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb2 "));
const juce::String chooserArrow = juce::String (juce::CharPointer_UTF8 ("  \xe2\x96\xbe"));

juce::Colour theme (juce::uint32 argb)
{
    return juce::Colour (argb);
}

// Gives the options for both popup menus of the panel. With a target the menu is placed at that
// component, with null at the mouse position.
juce::PopupMenu::Options bigMenu (juce::Component* target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    return target != nullptr ? options.withTargetComponent (target) : options.withMousePosition();
}
} // namespace

// Truncates to whole seconds and never rolls minutes over into hours: 3725.9 becomes 3725, which
// gives 62 and 5, so "62:05". Negative, infinite and NaN input reads "00:00".
juce::String formatMinSecPadded (double seconds)
{
    // The test has to come before the cast, since converting NaN or infinity to an integer is
    // undefined behaviour.
    if (! std::isfinite (seconds) || seconds < 0.0)
        seconds = 0.0;
    const auto s = (juce::int64) seconds;
    return juce::String (s / 60).paddedLeft ('0', 2) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
}

// The order of this table is the order of transportKeys, and other methods rely on the positions:
// tick() treats 3 as Play and 4 as Record, refreshLabels() treats 7 as Loop and 8 as Shuffle, and
// resized() puts a wider gap before 7. Moving or inserting an entry means changing those indices
// and the nine in keyWidthFor() too.
const MediaCompact::KeySpec MediaCompact::keySpecs[9] = {
    { 0, "Previous song", 0, "app/mediaPrev" },
    { 1, "Back 5 seconds", 7, "" },
    { 2, "Stop", 2, "app/mediaStop" },
    { 3, "Play", 1, "app/mediaPlay" },
    { 4, "Record", 3, "app/mediaRec" },
    { 5, "Forward 5 seconds", 8, "" },
    { 6, "Next song", 4, "app/mediaNext" },
    { 7, "Loop", 5, "app/mediaLoop" },
    { 8, "Shuffle", 6, "app/mediaShuffle" },
};

//==================================================================================================
MediaCompact::MediaCompact()
    : autoGainToggle (tr ("AUTO GAIN")), videoToggle (tr ("VIDEO")), lyricsToggle (tr ("LYRICS"))
{
    setTitle (tr ("Media Player (compact)"));

    heading.caption = tr ("Hide Media");
    heading.setTitle (tr ("Hide Media"));
    // Equals the two 22 pixel keys, open and unpin, that resized() places over the right end of
    // the heading.
    heading.rightReserve = 44;
    heading.onClick = [this]
    { toggleFold(); };
    heading.setTooltip (tr ("Click: fold or open the compact Player"));
    addAndMakeVisible (heading);

    openButton.setTitle (tr ("Open the Media window"));
    openButton.setTooltip (tr ("Open the Media window"));
    openButton.onClick = [this]
    {
        if (onOpenMediaWindow != nullptr)
            onOpenMediaWindow();
    };
    unpinButton.setTitle (tr ("Unpin the Player"));
    unpinButton.setTooltip (tr ("Unpin the Player from the sidebar"));
    unpinButton.onClick = [this]
    {
        if (onUnpin != nullptr)
            onUnpin();
    };
    addAndMakeVisible (openButton);
    addAndMakeVisible (unpinButton);

    // The lyric line pulls its data through these two functions. With no song loaded they give an
    // empty path and position 0.
    subtitleBar.feed.path = [this]
    {
        auto* c = content();
        return c != nullptr && c->isCurrentSongLoaded() ? c->media.resolvePath (juce::File (c->player.currentSong)) : juce::String();
    };
    subtitleBar.feed.position = [this]
    {
        auto* c = content();
        return c != nullptr && c->isCurrentSongLoaded() ? c->positionSeconds() : 0.0;
    };
    // Going active or inactive changes how the height is shared between the lyric line and the
    // waveform, so the panel lays itself out first and then tells its owner.
    subtitleBar.onActiveChanged = [this]
    {
        resized();
        if (onLayoutChanged != nullptr)
            onLayoutChanged();
    };
    // Added hidden; resized() shows it while it is active and the panel is open.
    addChildComponent (subtitleBar);

    for (const auto& spec : keySpecs)
    {
        auto* key = transportKeys.add (new RecorderUi::ProKey (tr (spec.label), spec.kind));
        key->setTitle (tr (spec.label));
        key->setTooltip (tr (spec.label));
        key->learnTarget = spec.learnId;
        // The action number is captured by value, so the handler needs nothing from the loop once
        // the constructor has returned.
        key->onClick = [this, action = spec.action]
        {
            if (auto* c = content())
                c->runMediaAction (action);
        };
        // The Play key alone also answers a right click, with a menu attached to the key itself.
        if (spec.kind == RecorderUi::ProKey::play)
            key->setRightClick ([this, key]
                                {
                                    if (auto* c = content())
                                        c->showPlayMenu (key); });
        addAndMakeVisible (key);
    }

    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volumeSlider.setRange (-60.0, 6.0, 0.1);
    // The modifier argument makes a single click with Alt (Option) held return the slider to 0 dB.
    volumeSlider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    volumeSlider.titleOverride = tr ("Playback volume in dB");
    volumeSlider.textProvider = [this]
    { return RecorderUi::volumeText (volumeSlider.getValue()); };
    volumeSlider.parser = [] (const juce::String& text, double& value)
    { return RecorderUi::parseDecibels (text, value); };
    volumeSlider.setTitle (tr ("Playback volume"));
    volumeSlider.setTooltip (tr ("Playback volume (Shift + scroll changes it, double-click = type the dB, Option + click = 0 dB)"));
    volumeSlider.setTextValueSuffix (" dB");
    volumeSlider.setValue (0.0, juce::dontSendNotification);
    volumeSlider.onValueChange = [this]
    {
        // Passes the value on to the knob of the main player at once, which makes that knob the
        // one source of the volume. tick() copies the knob back without a notification, so the two
        // do not trigger each other in a circle.
        if (auto* c = content())
            c->volumeKnob.setValue (juce::jlimit (-60.0, 6.0, volumeSlider.getValue()), juce::sendNotificationSync);
        repaint (volValueArea);
    };
    addAndMakeVisible (volumeSlider);

    autoGainToggle.setTitle (tr ("Auto Gain"));
    autoGainToggle.setTooltip (tr ("Auto Gain: every song plays at the same loudness (the target), its true peak at -1 dBTP at most. No limiter: the dynamics stay."));
    autoGainToggle.onClick = [this]
    {
        if (auto* c = content())
            c->setAutoGain (autoGainToggle.getToggleState());
    };
    autoTargetButton.setTooltip (tr ("The loudness target of Auto Gain"));
    autoTargetButton.setTitle (tr ("Auto Gain target"));
    autoTargetButton.onClick = [this]
    {
        if (auto* c = content())
            c->showAutoTargetMenu (&autoTargetButton);
    };
    videoToggle.setTooltip (tr ("Video: shows or hides the picture of the video song that is loaded (MP4, MOV, M4V)."));
    videoToggle.setTitle (tr ("Show video"));
    videoToggle.onClick = [this]
    {
        if (auto* c = content())
            c->video.showVideo (videoToggle.getToggleState());
    };
    lyricsToggle.setTooltip (tr ("Lyrics: a black window with the lyrics of the song that is loaded, lit as they are sung (songs in the Karaoke playlist get their lyrics made)."));
    lyricsToggle.setTitle (tr ("Show lyrics"));
    lyricsToggle.onClick = [this]
    {
        if (auto* c = content())
            c->lyrics.compactShowLyrics (lyricsToggle.getToggleState());
    };
    // The button flips its own state before onClick runs, so the handlers above read the new state
    // from getToggleState(). refreshLabels() later sets the toggles from the real state, which
    // takes a toggle back if the request had no effect.
    for (auto* toggle : { &autoGainToggle, &videoToggle, &lyricsToggle })
        toggle->setClickingTogglesState (true);
    for (juce::Component* child : std::initializer_list<juce::Component*> { &autoGainToggle, &autoTargetButton, &videoToggle, &lyricsToggle })
        addAndMakeVisible (child);

    playlistHeading.setTooltip (tr ("Click: fold or open the song list"));
    playlistHeading.onClick = [this]
    { toggleList(); };
    listChooser.setTooltip (tr ("Which list: All Songs, Recordings, Imported or a playlist"));
    listChooser.setTitle (tr ("Playlist"));
    listChooser.onClick = [this]
    {
        auto* c = content();
        if (c == nullptr)
            return;
        // The menu is asynchronous and this handler returns before a choice is made, so the data
        // that belongs to the menu is held in shared pointers. The callback then reads the chosen
        // id against the same row indices the menu was built with.
        auto rowIndices = std::make_shared<std::vector<int>>();
        auto shown = std::make_shared<juce::String>();
        auto menu = CompactPlayer::viewMenu (*c, *rowIndices, *shown);
        using Safe = juce::Component::SafePointer<juce::Component>;
        // Both the content and this panel may be deleted while the menu is open. The content is
        // therefore held by a SafePointer, the panel by a WeakReference, and each is tested before
        // use.
        menu.showMenuAsync (bigMenu (&listChooser), [content = Safe (c), panel = juce::WeakReference<MediaCompact> (this), rowIndices, shown] (int id)
                            {
                                auto* c = dynamic_cast<RecorderUi::Content*> (content.getComponent());
                                if (c == nullptr)
                                    return;
                                CompactPlayer::applyViewMenuResult (*c, id, *rowIndices, *shown, [panel]
                                                                    {
                                                                        if (auto* p = panel.get())
                                                                        {
                                                                            // Another list starts at its top. The animation is
                                                                            // stopped and offset and target are set together, so
                                                                            // that no later tick moves the list towards the old
                                                                            // target.
                                                                            p->stopSmooth();
                                                                            p->scrollOffset = p->scrollTarget = 0.0f;
                                                                            p->rebuildRows();
                                                                            p->refreshLabels();
                                                                            p->repaint();
                                                                        } }); });
    };
    addButton.setButtonText (tr ("OPEN"));
    addButton.setTitle (tr ("Open songs"));
    addButton.setTooltip (tr ("Adds songs (WAV, AIFF, FLAC, MP3, M4A, and video: MP4, MOV, M4V) to the playlist shown. You can also drop files or folders on the Player."));
    addButton.onClick = [this]
    {
        // The target playlist is worked out at the click and handed over as a string, so a change
        // of view while the file dialog is open does not redirect the import.
        if (auto* c = content())
            chooseFiles (CompactPlayer::targetPlaylist (*c));
    };
    sortButton.setButtonText (tr ("SORT"));
    sortButton.setTitle (tr ("Sort by"));
    sortButton.setDescription (tr ("Sort the songs like the columns of the Media window: #, Name, Artist, Album, Genre, Duration, Date Added, Plays. The same choice again = the other direction."));
    sortButton.setTooltip (tr ("Sort by: #, Name, Artist, Album, Genre, Duration, Date Added or Plays (the same as the Media window). Choose it again to reverse."));
    sortButton.onClick = [this]
    {
        auto* c = content();
        if (c == nullptr)
            return;
        using Safe = juce::Component::SafePointer<juce::Component>;
        CompactPlayer::sortMenu (*c).showMenuAsync (bigMenu (&sortButton), [content = Safe (c), panel = juce::WeakReference<MediaCompact> (this)] (int id)
                                                    {
                                                        auto* c = dynamic_cast<RecorderUi::Content*> (content.getComponent());
                                                        // An id of 0 is what JUCE reports when a menu is
                                                        // dismissed without a choice; the order then stays
                                                        // as it was.
                                                        if (c == nullptr || id <= 0)
                                                            return;
                                                        CompactPlayer::compactSortByColumn (*c, id);
                                                        if (auto* p = panel.get())
                                                        {
                                                            p->stopSmooth();
                                                            p->scrollOffset = p->scrollTarget = 0.0f;
                                                            p->rebuildRows();
                                                            p->repaint();
                                                        } });
    };
    for (juce::Component* child : std::initializer_list<juce::Component*> { &playlistHeading, &listChooser, &addButton, &sortButton })
        addAndMakeVisible (child);

    searchBox.setTextToShowWhenEmpty (tr ("Search songs"), theme (textDim));
    searchBox.setJustification (juce::Justification::centred);
    searchBox.setTitle (tr ("Search songs"));
    searchBox.setDescription (tr ("Title, artist, album or genre. Return = play the first song, Esc = clear"));
    searchBox.setTooltip (tr ("Search: title, artist, album or genre. Return = play the first song, Esc = clear."));
    searchBox.setFont (juce::Font (14.0f));
    searchBox.onTextChange = [this]
    { searchChanged(); };
    searchBox.onReturnKey = [this]
    { searchReturn(); };
    searchBox.onEscapeKey = [this]
    {
        // The explicit searchChanged() carries the emptied text to the shared search and brings
        // the whole list back from its top.
        searchBox.clear();
        searchChanged();
    };
    addAndMakeVisible (searchBox);

    for (auto* bar : { &columnScrollBar, &rowScrollBar })
    {
        // Auto-hide is off because this class decides itself when the bars show: resized() for the
        // rows, updateColumnScroll() for the columns.
        bar->setAutoHide (false);
        bar->addListener (this);
    }
    applyScrollBarColours();
    columnScrollBar.setTitle (tr ("Song list columns scroll bar"));
    // Starts hidden; updateColumnScroll() shows it once the columns are wider than the space for
    // them.
    addChildComponent (columnScrollBar);
    rowScrollBar.setTitle (tr ("Song list scroll bar"));
    addAndMakeVisible (rowScrollBar);

    zoomWave.onSeek = [this] (double seconds)
    {
        if (auto* c = content())
            CompactPlayer::seekOrLoad (*c, seconds);
    };
    zoomWave.getPosition = [this]
    {
        auto* c = content();
        // With no content the playhead lies far before the start of a song instead of at 0, which
        // would be a real position.
        return c != nullptr ? CompactPlayer::playheadSeconds (*c) : -1.0e9;
    };
    addAndMakeVisible (zoomWave);

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // Started last, when the children the ticks work on have been set up.
    startTimer (1000 / timerHz);
}

MediaCompact::~MediaCompact()
{
    columnScrollBar.removeListener (this);
    rowScrollBar.removeListener (this);
}

//==================================================================================================
void MediaCompact::toggleFold()
{
    // The caption names what a click will do next, so it reads "Show Media" while folded. The fold
    // state itself goes to screen readers through the description and the announcement.
    folded = ! folded;
    heading.folded = folded;
    heading.setDescription (folded ? tr ("collapsed") : tr ("expanded"));
    A11y::announce (tr ("Media Player") + (folded ? tr (" collapsed") : tr (" expanded")));
    heading.caption = folded ? tr ("Show Media") : tr ("Hide Media");
    heading.setTitle (heading.caption);
    heading.repaint();
    resized();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

void MediaCompact::toggleList()
{
    // The owner is told first, as it may give the panel another height. resized() is then called
    // directly because JUCE does not call it when the bounds stay the same, yet the children still
    // have to be shown or hidden.
    playlistCollapsed = ! playlistCollapsed;
    A11y::announce (tr ("Playlist") + (playlistCollapsed ? tr (" collapsed") : tr (" expanded")));
    refreshLabels();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
    resized();
    repaint();
}

// The 20 pixels are the eight gaps of 2 plus the extra 4 before Loop. At width 198 the result is
// (182 - 20) / 9 = 18; at 190 it is still (190 - 28) / 9 = 18, at 189 it drops to 17, and from 306
// on it stays at the cap of 30.
int MediaCompact::keyWidthFor (int w)
{
    // Below 198 pixels the keys are 18 wide while the nine of them and their gaps fit with
    // 4 pixels to spare at each side, narrower when they would not.
    const int o = std::max (w - 16, 0);
    return w - 16 < 182 ? juce::jlimit (0, 18, (w - 8 - 20) / 9) : std::min ((o - 20) / 9, 30);
}

// Stacks the sections with two running values: y is the next free top and R the height left. Each
// section takes at most what R still holds, so in a short panel the lower sections shrink to
// nothing instead of getting negative sizes. The call can re-enter itself once through
// updateColumnScroll().
void MediaCompact::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto nn = [] (int v)
    { return std::max (v, 0); };

    // 1. The heading row with the two keys at its right end.
    const int h = std::min (H, headingHeight);
    heading.setBounds (0, 0, W, h);
    // The keys are placed from the right edge inwards: at width 300 unpin starts at 278 and open
    // at 256. In a very narrow panel the second key gets only what the first one leaves.
    const int w1 = std::min (W, 22);
    unpinButton.setBounds (W - w1, 0, w1, h);
    const int w2 = std::min (W - w1, 22);
    openButton.setBounds (W - w1 - w2, 0, w2, h);

    // 2. What shows.
    const bool open = ! folded, listShown = open && ! playlistCollapsed;
    for (auto* key : transportKeys)
        key->setVisible (open);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &volumeSlider, &autoGainToggle, &autoTargetButton, &videoToggle, &lyricsToggle, &playlistHeading, &addButton, &zoomWave })
        c->setVisible (open);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &listChooser, &sortButton, &searchBox, &rowScrollBar })
        c->setVisible (listShown);

    // 3. Folded: the heading only.
    if (folded)
    {
        subtitleBar.setVisible (false);
        columnScrollBar.setVisible (false);
        // Emptied so that no area keeps the geometry of the open panel while only the heading
        // shows.
        volLabelArea = volValueArea = lcdArea = waveArea = listArea = headerArea = {};
        return;
    }

    // 4. The running top and what is left.
    int y = h, R = H - h;
    // G is the width inside margins of 10 pixels, O the width inside margins of 8. Both stop at 0
    // in a panel narrower than its margins.
    const int G = std::max (W - 20, 0), O = std::max (W - 16, 0);

    // 5. Volume.
    {
        const int r = nn (std::min (R, 26)), v = std::max (r - 8, 0);
        // Label and value take up to 56 pixels at the two ends and the slider gets the rest. At
        // width 300, G is 280, the slider runs from 66 to 234 and the value from 234 to 290.
        const int a = std::min (G, 56);
        const int b = nn (std::min (G - a, 56));
        volLabelArea = { 10, y + 4, a, v };
        volValueArea = { G + 10 - b, y + 4, b, v };
        volumeSlider.setBounds (a + 10, y + 4, nn (G - a - b), v);
        y += r;
        R -= r;
    }
    // 6. The display.
    {
        const int m = R <= 0 ? 0 : std::min (R, 36);
        lcdArea = { 10, y, G, m };
        y += m;
        R -= m;
    }
    // 7. The lyric line. It takes its height from the waveform's, so the keys below keep their
    // place when a song with lyrics loads (a click meant for a key must not land on another).
    int lyricHeight = 0;
    if (subtitleBar.active)
    {
        lyricHeight = nn (std::min (R, lyricLineHeight));
        subtitleBar.setBounds (8, y + 1, O, std::max (lyricHeight - 2, 0));
        subtitleBar.setVisible (true);
        y += lyricHeight;
        R -= lyricHeight;
    }
    else
        subtitleBar.setVisible (false);
    // 8. The waveform.
    {
        // The lyric height taken above is subtracted here, so both rows together come to
        // waveRowHeight with or without lyrics, as long as the panel is tall enough.
        const int t = nn (std::min (R, waveRowHeight - lyricHeight));
        waveArea = { 10, y + 3, G, std::max (t - 6, 0) };
        zoomWave.setBounds (waveArea);
        y += t;
        R -= t;
    }
    // 9. The transport keys: seven, then Loop and Shuffle as a pair.
    {
        const int k = keyWidthFor (W);
        const int t = nn (std::min (R, 38)), kh = std::max (t - 12, 0);
        // Centres the row of keys. At width 300 the keys are 29 wide and the row is 9 * 29 + 20 =
        // 281, so x starts at 142 - 140 + 8 = 10. Loop then starts at 231 after the wider gap, and
        // Shuffle ends at 291.
        int x = O / 2 - (9 * k + 20) / 2 + 8;
        for (int i = 0; i < transportKeys.size(); ++i)
        {
            if (i == 7)
                x += 4;
            transportKeys[i]->setBounds (x, y + 6, k, kh);
            x += k + 2;
        }
        y += t;
        R -= t;
    }
    // 10. Auto Gain, its target, VIDEO and LYRICS: one row, or two where one would cut their words.
    if (W < twoToggleRowsBelow)
    {
        const int t = nn (std::min (R, 28)), bh = std::max (t - 6, 0), by = y + 3;
        // Two equal columns with 4 pixels between them. The right one takes the remainder, so an
        // odd pixel goes there and the row still ends exactly at the margin.
        const int half = std::max ((G - 4) / 2, 0);
        autoGainToggle.setBounds (10, by, half, bh);
        autoTargetButton.setBounds (14 + half, by, nn (G - half - 4), bh);
        y += t;
        R -= t;
        const int t2 = nn (std::min (R, 28)), bh2 = std::max (t2 - 6, 0), by2 = y + 3;
        videoToggle.setBounds (10, by2, half, bh2);
        lyricsToggle.setBounds (14 + half, by2, nn (G - half - 4), bh2);
        y += t2;
        R -= t2;
    }
    else
    {
        // Scales the preferred widths 96, 80 and 64 down in a narrow panel; the scale reaches 1 at
        // width 332. VIDEO has no width of its own and fills what remains. At 332 it starts at 194
        // and is 60 wide, 4 short of LYRICS at 258.
        const float s = std::min ((float) std::max (W - 32, 0) / 300.0f, 1.0f);
        const int t = nn (std::min (R, 28)), bh = std::max (t - 6, 0), by = y + 3;
        const int a = std::min (G, juce::roundToInt (96.0f * s));
        autoGainToggle.setBounds (10, by, a, bh);
        const int g1 = std::min (G - a, 4);
        int M = G - a - g1;
        const int n = std::min (M, juce::roundToInt (80.0f * s));
        autoTargetButton.setBounds (10 + a + g1, by, n, bh);
        const int g2 = std::min (M - n, 4);
        M -= n + g2;
        const int p = std::min (M, juce::roundToInt (64.0f * s));
        lyricsToggle.setBounds (G + 10 - p, by, p, bh);
        const int gap = std::min (M - p, 4);
        videoToggle.setBounds (10 + a + g1 + n + g2, by, nn (M - p - gap), bh);
        y += t;
        R -= t;
    }
    // 11. The list heading, the chooser, SORT and OPEN.
    {
        const int t = nn (std::min (R, 28)), bh = std::max (t - 6, 0), by = y + 3;
        const int q = std::min (O, 56);
        addButton.setBounds (O - q + 8, by, q, bh);
        // L is the width still free to the left of the keys already placed. At width 300 with the
        // list open, OPEN starts at 236 and SORT at 180, the heading takes its limit of 92 and the
        // chooser gets 72. Without SORT, the heading of a collapsed list may grow to 150, which
        // makes room for the song count.
        int L = O - q;
        L -= std::min (L, 4);
        int limit = 150;
        if (! playlistCollapsed)
        {
            const int sw = std::min (L, 52);
            L -= sw;
            sortButton.setBounds (8 + L, by, sw, bh);
            L -= std::min (L, 4);
            limit = 92;
        }
        const int z = std::min (limit, L);
        // Compared before setBounds() overwrites the old width. refreshLabels() changes texts but
        // does not lay out, so the call below cannot recurse.
        const bool headingWidthChanged = playlistHeading.getWidth() != z;
        playlistHeading.setBounds (8, by, z, bh);
        if (headingWidthChanged)
            refreshLabels(); // the heading's text follows its width
        const int g = std::min (L - z, 4);
        listChooser.setBounds (8 + z + g, by, nn (L - z - g), bh);
        y += t;
        R -= t;
    }
    // 12. A collapsed list stops here.
    if (playlistCollapsed)
    {
        columnScrollBar.setVisible (false);
        listArea = headerArea = {};
        rowScrollBar.setBounds (0, 0, 0, 0);
        return;
    }
    // 13. Search.
    {
        const int t = nn (std::min (R, 30));
        searchBox.setBounds (8, y + 3, O, std::max (t - 6, 0));
        y += t;
        R -= t;
    }
    // 14. The column strip.
    {
        const int t = nn (std::min (R, 22));
        headerArea = { 0, y, W, t };
        y += t;
        R -= t;
    }
    // 15. The column scroll bar at the bottom.
    if (columnScrollBar.isVisible())
    {
        // Taken from the bottom edge, so R shrinks but y does not move. Whether the bar shows is
        // still the state of the previous pass here; if the last step changes it,
        // updateColumnScroll() runs the whole layout again.
        const int t = nn (std::min (R, 10));
        columnScrollBar.setBounds (10, H - t + 1, G, std::max (t - 2, 0));
        R -= t;
    }
    // 16. The rows and their scroll bar.
    const int e = std::min (W, 10);
    rowScrollBar.setBounds (W - e + 1, y + 2, std::max (e - 2, 0), nn (R - 4));
    listArea = { 0, y, nn (W - e), nn (R) };
    // 17. Scroll state.
    clampScroll();
    updateColumnScroll();
    setRowScrollRange();
}

int MediaCompact::maxScroll() const
{
    // The furthest offset, at which the last row touches the bottom of the list. It is 0 when the
    // rows fit or there are none.
    return std::max (rowCount * rowHeight - listArea.getHeight(), 0);
}

void MediaCompact::clampScroll()
{
    scrollOffset = juce::jlimit (0.0f, (float) maxScroll(), scrollOffset);
}

void MediaCompact::setRowScrollRange()
{
    // Total and visible height are kept at 1 or more, so an empty list still gives the scroll bar
    // a valid range.
    const double total = std::max (rowCount * rowHeight, 1);
    const double visible = std::max (listArea.getHeight(), 1);
    const juce::Range<double> limits (0.0, total);
    auto range = limits.constrainRange (juce::Range<double> ((double) scrollOffset, (double) scrollOffset + std::min (visible, total)));
    // Sent without a notification: otherwise scrollBarMoved() would answer, and it stops a running
    // scroll animation and overwrites its target.
    if (rowScrollBar.getRangeLimit() != limits)
        rowScrollBar.setRangeLimits (limits, juce::dontSendNotification);
    if (rowScrollBar.getCurrentRange() != range)
        rowScrollBar.setCurrentRange (range, juce::dontSendNotification);
}

void MediaCompact::stopSmooth()
{
    // Ends an animation where it stands and puts the timer back to its normal rate. It leaves
    // scrollTarget alone, so callers set offset and target themselves afterwards.
    if (scrollAnimating)
    {
        scrollAnimating = false;
        startTimer (1000 / timerHz);
    }
}

//==================================================================================================
std::vector<CompactPlayer::Column> MediaCompact::visibleColumns() const
{
    // Reads order, visibility and widths from the header of the main table, so the compact list
    // follows what is set there. Each x is the sum of the widths before it: widths 40, 200 and 120
    // start at 0, 40 and 240. Without content the result is empty.
    std::vector<CompactPlayer::Column> columns;
    auto* c = content();
    if (c == nullptr)
        return columns;
    auto& header = c->table.getHeader();
    int x = 0;
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const int id = header.getColumnIdOfIndex (i, true);
        const int w = header.getColumnWidth (id);
        columns.push_back ({ id, x, w });
        x += w;
    }
    return columns;
}

int MediaCompact::columnsTotal() const
{
    const auto columns = visibleColumns();
    return columns.empty() ? 0 : columns.back().x + columns.back().width;
}

int MediaCompact::columnViewWidth() const
{
    auto* c = content();
    const bool gain = c != nullptr && c->media.library.autoGain;
    // A width of 300 leaves 270 for the columns, or 214 while Auto Gain is on, which reserves 56
    // more. The result never falls below 40.
    return std::max (getWidth() - 30 - (gain ? 56 : 0), 40);
}

// Shows the column bar only when the columns do not fit and the list is open, then clamps the
// scroll and updates the bar. A change of visibility calls resized(), which calls back here; that
// inner pass finds the bar already as wanted, which ends the recursion.
void MediaCompact::updateColumnScroll()
{
    const int total = columnsTotal(), visible = columnViewWidth();
    if (total <= visible || folded)
    {
        if (columnScrollBar.isVisible())
        {
            columnScrollBar.setVisible (false);
            resized();
        }
    }
    else if (columnScrollBar.isVisible() != ! playlistCollapsed)
    {
        columnScrollBar.setVisible (! playlistCollapsed);
        resized();
    }
    // With columns 500 wide and 270 visible the scroll may run from 0 to 230. When everything fits
    // the limit is 0, so an old offset is reset.
    const float upper = total - visible < 1 ? 0.0f : (float) (total - visible);
    columnScroll = juce::jlimit (0.0f, upper, columnScroll);
    const juce::Range<double> limits (0.0, std::max (1, total));
    const auto range = limits.constrainRange (juce::Range<double> (columnScroll, columnScroll + visible));
    if (columnScrollBar.getRangeLimit() != limits)
        columnScrollBar.setRangeLimits (limits, juce::dontSendNotification);
    if (columnScrollBar.getCurrentRange() != range)
        columnScrollBar.setCurrentRange (range, juce::dontSendNotification);
}

void MediaCompact::syncRowScrollBar()
{
    updateColumnScroll();
    setRowScrollRange();
}

// Filters media.rows by the trimmed search text into rowSongs, as indices and not copies. They
// stay valid only for the rowsVersion they were built from, so code that uses them between two
// rebuilds checks them against the current size.
void MediaCompact::rebuildRows()
{
    auto* c = content();
    const auto q = searchBox.getText().trim();
    // The timer asks 15 times a second: the same rows under the same search give the same list.
    if (c != nullptr && c->media.rowsVersion == builtRowsVersion && q == builtSearch && (int) rowSongs.size() == rowCount)
        return;
    rowSongs.clear();
    // Without content the stored version is -1 and the early return above is not taken, so the
    // list empties.
    builtRowsVersion = c != nullptr ? c->media.rowsVersion : -1;
    builtSearch = q;
    const int n = c != nullptr ? (int) c->media.rows.size() : 0;
    for (int k = 0; k < n; ++k)
    {
        const auto& r = c->media.rows[(size_t) k];
        // One matching field is enough, case is ignored, and an empty search keeps all rows. Of
        // the path only the part after the last slash counts, so a folder name does not match.
        if (q.isEmpty() || r.title.containsIgnoreCase (q) || r.artist.containsIgnoreCase (q) || r.album.containsIgnoreCase (q)
            || r.genre.containsIgnoreCase (q) || r.file.fromLastOccurrenceOf ("/", false, false).containsIgnoreCase (q))
            rowSongs.push_back (k);
    }
    rowCount = (int) rowSongs.size();
}

// Pulls texts and toggle states from the content into the controls. It runs on ordinary ticks, so
// texts are set and repainted only when they differ, and toggles change without a notification so
// that their click handlers do not run.
void MediaCompact::refreshLabels()
{
    auto* c = content();
    // Stays the name when no side row matches both the current view and its key. Headers, the
    // new-playlist row and the import folder are skipped because they are not lists that can be
    // shown.
    juce::String viewName = tr ("All Songs");
    if (c != nullptr)
        for (const auto& r : c->media.sideRows)
            if (! r.header && ! r.newPlaylist && ! r.importFolder && r.view == c->media.view && r.key == c->media.viewKey)
            {
                viewName = r.label;
                break;
            }

    auto text = (playlistCollapsed ? upArrow : downArrow) + tr ("PLAYLIST");
    // Counts media.rows, not rowSongs, which this panel has filtered by its own search text.
    if (playlistCollapsed)
        text << " (" << (c != nullptr ? (int) c->media.rows.size() : 0) << ")";
    // A heading squeezed by a narrow player (OPEN and SORT keep their widths) keeps its arrow
    // alone rather than a squeezed word; its title still names it. The width is the text area
    // the look gives a key's text (4 px each side, 11 px semibold).
    if (playlistHeading.getWidth() > 0
        && ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (text) > (float) (playlistHeading.getWidth() - 8))
        text = (playlistCollapsed ? upArrow : downArrow).trim();
    if (playlistHeading.getButtonText() != text)
    {
        playlistHeading.setButtonText (text);
        playlistHeading.repaint();
    }
    playlistHeading.setTitle (tr ("Playlist") + (playlistCollapsed ? tr (", collapsed") : tr (", expanded")));
    const auto chooserText = viewName + chooserArrow;
    if (listChooser.getButtonText() != chooserText)
    {
        listChooser.setButtonText (chooserText);
        listChooser.repaint();
    }
    listChooser.setDescription (viewName);

    if (c == nullptr)
        return;
    autoGainToggle.setToggleState (c->media.library.autoGain, juce::dontSendNotification);
    if (transportKeys.size() >= 8)
        transportKeys[7]->setToggleState (c->media.library.loop, juce::dontSendNotification);
    if (transportKeys.size() >= 9)
        transportKeys[8]->setToggleState (c->shuffleKey.getToggleState(), juce::dontSendNotification);
    // VIDEO and LYRICS follow whether their windows exist, so closing a window elsewhere turns the
    // toggle off at the next refresh.
    videoToggle.setToggleState (c->video.videoWindow != nullptr, juce::dontSendNotification);
    lyricsToggle.setToggleState (c->lyrics.lyricsWindow != nullptr, juce::dontSendNotification);
    // Without a loaded video song the toggle is disabled and dimmed.
    const bool video = c->isCurrentSongLoaded() && PlayerLib::isVideoName (c->player.currentSong);
    videoToggle.setEnabled (video);
    const float alpha = video ? 1.0f : 0.45f;
    if (videoToggle.getAlpha() != alpha)
        videoToggle.setAlpha (alpha);
    // Rounded for display only: a target of -13.6 reads "-14 LUFS".
    const auto n = juce::String (juce::roundToInt (c->media.library.autoTarget));
    const auto target = n + " LUFS";
    if (autoTargetButton.getButtonText() != target)
    {
        autoTargetButton.setButtonText (target);
        autoTargetButton.repaint();
    }
    autoTargetButton.setDescription (tr ("Target") + " " + target);
}

void MediaCompact::scrollToRow (int row)
{
    // Moves the list just far enough to show the whole row and leaves it alone if the row is
    // already in view. Say rows are 20 high and the list 100 high at offset 0: row 7 spans 140 to
    // 160, so the offset becomes 60 and the row sits at the bottom. A row above the view lands at
    // the top.
    const int top = row * rowHeight, largest = maxScroll(), height = listArea.getHeight();
    if ((float) top < scrollOffset)
    {
        scrollOffset = (float) std::min (std::max (top, 0), largest);
        stopSmooth();
        scrollTarget = scrollOffset;
    }
    else if ((float) (top + rowHeight) > scrollOffset + (float) height)
    {
        scrollOffset = (float) juce::jlimit (0, largest, top + rowHeight - height);
        stopSmooth();
        scrollTarget = scrollOffset;
    }
    clampScroll();
}

void MediaCompact::addDroppedFiles (RecorderUi::Content& c, const juce::StringArray& files)
{
    c.songImport.importFiles (files, CompactPlayer::targetPlaylist (c), false);
}

// Picks a thumb that stands out from the background, using a weighted brightness from 0 to 1 in
// which green counts most. Pure red gives about 0.49 and gets the light thumb, pure green about
// 0.83 and gets the dark one.
juce::Colour MediaCompact::autoThumb (juce::Colour bg)
{
    const double r = bg.getFloatRed(), g = bg.getFloatGreen(), b = bg.getFloatBlue();
    const double brightness = std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
    return juce::Colour (brightness < 0.5 ? 0xff8b8f9bu : 0xff20242eu);
}

void MediaCompact::applyScrollBarColours()
{
    // A theme colour with zero alpha counts as not set. The thumb is then derived from the section
    // background, and the track is the thumb at about 18 percent opacity.
    const auto thumb = juce::Colour (scrollThumb).getAlpha() != 0 ? juce::Colour (scrollThumb) : autoThumb (juce::Colour (sectionBg));
    const auto track = juce::Colour (scrollTrack).getAlpha() != 0 ? juce::Colour (scrollTrack) : thumb.withAlpha ((juce::uint8) 0x2e);
    for (auto* bar : { &columnScrollBar, &rowScrollBar })
    {
        bar->setColour (juce::ScrollBar::thumbColourId, thumb);
        bar->setColour (juce::ScrollBar::trackColourId, track);
        bar->setColour (juce::ScrollBar::backgroundColourId, thumb.withAlpha ((juce::uint8) 0x1a));
    }
}

//==================================================================================================
void MediaCompact::searchChanged()
{
    // The text is passed to the content first, so the rebuild below already works with whatever
    // that changes in the rows. The list then starts at its top, since the old offset belongs to
    // other rows.
    if (auto* c = content())
        c->media.setSearchText (searchBox.getText().trim(), false);
    stopSmooth();
    scrollOffset = scrollTarget = 0.0f;
    rebuildRows();
    syncRowScrollBar();
    A11y::announce (juce::String (rowCount) + tr (" songs"));
    repaint();
}

void MediaCompact::searchReturn()
{
    auto* c = content();
    if (c == nullptr || rowSongs.empty())
        return;
    // Takes the first row of the filtered list, which is an index into media.rows and need not be
    // 0.
    const int i = rowSongs.front();
    if (i >= 0 && i < (int) c->media.rows.size())
    {
        {
            // The guard is set only while the row is being selected and gets its old value back at
            // the end of the inner block, before the song starts.
            const juce::ScopedValueSetter<bool> guard (c->selectionGuard, true);
            c->table.selectRow (i);
        }
        c->cuePending = false;
        CompactPlayer::startSong (*c, c->media.rows[(size_t) i].file, true);
    }
    // Tested again because startSong() has run in between; the title is read only if the index
    // still fits.
    if (! rowSongs.empty() && rowSongs.front() >= 0 && rowSongs.front() < (int) c->media.rows.size())
        A11y::announce (c->media.rows[(size_t) rowSongs.front()].title);
}

void MediaCompact::chooseFiles (const juce::String& playlist)
{
    if (! CompactPlayer::fileDialogsAllowed())
        return;
    // Kept in a member because the dialog is asynchronous and its FileChooser has to outlive this
    // function.
    chooser = std::make_unique<juce::FileChooser> (tr ("Open audio or video files"), platform::PlatformPaths::musicRoot(), PlayerLib::importPatterns);
    constexpr int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [panel = juce::WeakReference<MediaCompact> (this), playlist] (const juce::FileChooser& fc)
                          {
                              auto* p = panel.get();
                              auto* c = p != nullptr ? p->content() : nullptr;
                              if (c == nullptr)
                                  return;
                              juce::StringArray paths;
                              for (const auto& f : fc.getResults())
                                  paths.add (f.getFullPathName());
                              // A cancelled dialog gives no results, so nothing is imported.
                              if (! paths.isEmpty())
                                  c->songImport.importFiles (paths, playlist, false); });
}

//==================================================================================================
void MediaCompact::timerCallback()
{
    // A hidden panel does no work; it catches up at the first tick after it shows again.
    if (isShowing())
        tick();
}

void MediaCompact::tick()
{
    if (scrollAnimating)
    {
        // Each step covers 30 percent of the remaining distance: from 100 pixels away it leaves
        // 70, then 49, then about 34. Below half a pixel it snaps to the target, here after 15
        // steps, because the distance would otherwise only keep shrinking.
        scrollOffset += (scrollTarget - scrollOffset) * 0.3f;
        if (std::abs (scrollTarget - scrollOffset) < 0.5f)
        {
            scrollOffset = scrollTarget;
            scrollAnimating = false;
            startTimer (1000 / timerHz);
        }
        clampScroll();
        updateColumnScroll();
        setRowScrollRange();
        repaint (listArea.getIntersection (getLocalBounds()));
        // While the list glides only the list is repainted; the full refresh below runs on one in
        // four of these ticks.
        if (++tickCount % 4 != 0)
            return;
    }

    auto* c = content();
    if (c != nullptr)
    {
        // The waveform: copied only when the Media window's view changed.
        if (c->waveform.dataVersion != shownWaveStamp)
        {
            // Stored before either branch, so an empty waveform also sets its text only once per
            // data version.
            shownWaveStamp = c->waveform.dataVersion;
            if ((CompactPlayer::shownFile (*c).isNotEmpty() || c->recorder.isRecordingTakes()) && ! c->waveform.peaks.empty())
                zoomWave.setPeaks (c->waveform.peaks, c->waveform.sampleRate, c->waveform.totalFrames, c->waveform.samplesPerPeak,
                                   c->waveform.needsRemake);
            else
                zoomWave.showText (c->waveform.emptyText);
        }
    }
    zoomWave.updatePlayhead();
    if (c != nullptr)
    {
        // Takes over a search typed elsewhere, but not while this box or a child of it has the
        // focus, which would replace the text under the user's fingers. No notification is sent,
        // since searchChanged() would throw the list back to its top.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != &searchBox && ! searchBox.isParentOf (focused) && searchBox.getText().trim() != PlayerLib::sharedSearchText())
            searchBox.setText (PlayerLib::sharedSearchText(), juce::dontSendNotification);
    }
    // Has to run before the search for the playing row, which walks rowSongs and rowCount.
    rebuildRows();
    refreshLabels();

    // Follow the loaded song: a new one stands about in the middle of the list.
    int row = -1;
    if (c != nullptr)
        for (int i = 0; i < rowCount; ++i)
            if (rowSongs[(size_t) i] < (int) c->media.rows.size() && c->media.rows[(size_t) rowSongs[(size_t) i]].file == c->player.currentSong
                && c->player.currentSong.isNotEmpty())
            {
                row = i;
                break;
            }
    // Acts only when the row of the loaded song changes, so a user who scrolls away is not pulled
    // back at each tick. Filtering or sorting can change the row too. -1 stands for no song or one
    // that is not in the filtered list.
    if (row != playingRow)
    {
        playingRow = row;
        const float height = (float) listArea.getHeight();
        if (row >= 0 && ! scrollAnimating
            && ((float) (row * rowHeight) < scrollOffset || (float) (row * rowHeight + rowHeight) > scrollOffset + height))
        {
            // With nine whole rows in view the song gets four rows above it. If fewer than two
            // fit, it goes to the top.
            const int fit = listArea.getHeight() / rowHeight;
            const int first = row - (fit >= 2 ? fit / 2 : 0);
            scrollOffset = scrollTarget = first < 0 ? 0.0f : (float) juce::jlimit (0, maxScroll(), first * rowHeight);
        }
    }
    // Repeated here because the rebuild may have left fewer rows than the old offset needs.
    clampScroll();
    updateColumnScroll();
    setRowScrollRange();
    applyScrollBarColours();

    if (c != nullptr)
    {
        // The tolerance is half of the slider's 0.1 step, so rounding to a step does not count as
        // a change.
        if (std::abs (volumeSlider.getValue() - c->volumeKnob.getValue()) > 0.05)
            volumeSlider.setValue (c->volumeKnob.getValue(), juce::dontSendNotification);
        if (transportKeys.size() >= 5)
        {
            auto* play = transportKeys[3];
            const bool playing = CompactPlayer::isPlaying (*c);
            if (play->getToggleState() != playing)
            {
                play->setToggleState (playing, juce::dontSendNotification);
                // The title changes along with the state, so screen readers name what the key will
                // do now.
                play->setTitle (playing ? tr ("Pause") : tr ("Play"));
            }
            auto* rec = transportKeys[4];
            rec->setToggleState (c->recorder.isRecordingTakes(), juce::dontSendNotification);
            if (c->recorder.isRecordingTakes())
                rec->repaint();
        }
    }
    repaint();
}

// Reached when the user moves a bar, as the updates made by this class send no notification. For
// the rows, target and offset are set together and the animation is stopped, or it would pull the
// list away from the thumb.
void MediaCompact::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    if (bar == &columnScrollBar)
    {
        columnScroll = juce::jlimit (0.0f, (float) std::max (columnsTotal() - columnViewWidth(), 0), (float) start);
        repaint();
    }
    else if (bar == &rowScrollBar)
    {
        stopSmooth();
        scrollOffset = scrollTarget = juce::jlimit (0.0f, (float) maxScroll(), (float) start);
        repaint();
    }
}

//==================================================================================================
bool MediaCompact::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One folder or one importable file among the dragged items is enough to accept the drag. A
    // folded panel refuses it, and so does an empty list of paths.
    for (const auto& path : files)
    {
        const juce::File f (path);
        if (f.isDirectory())
            return ! folded;
        if (f.existsAsFile() && PlayerLib::isImportableName (f.getFileName()))
            return ! folded;
    }
    return false;
}

void MediaCompact::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void MediaCompact::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void MediaCompact::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared here as well as in fileDragExit(), since a drop also ends the drag. The paths are
    // then passed on unfiltered, including items that did not themselves qualify above.
    fileDragOver = false;
    repaint();
    if (auto* c = content())
        addDroppedFiles (*c, files);
}
} // namespace SideDocks
