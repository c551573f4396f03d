// The compact player's painting and its song list's mouse, wheel and keys.

#include "ui/meters/MediaCompact.h"

#include "engine/core/AudioEngine.h"
#include "media/player/WaveCache.h"
#include "media/ui/TransportLcd.h"
#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace SideDocks
{
namespace
{
// A chosen row's texts aim a little above the rule: the row's fill is not quite the selection
// colour everywhere (the faint row line), and the text lands between two steps of the search.
constexpr double chosenRowMargin = 0.1;

juce::Font font (float height, bool bold = false)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// Control is tested on its own so that it counts even where the command modifier is a different
// key, as on macOS. keyPressed relies on this to leave modified keys to others.
bool anyModifier (const juce::ModifierKeys& m)
{
    return Mods::shift (m) || Mods::command (m) || Mods::option (m) || m.isCtrlDown();
}

// The veil laid under the display's lines high on the panel: where the band's lightest shading
// (a brushed texture's sheen and its light streaks) holds a light bold line too near small
// text's ratio for the dots and thin strokes of its letters ("..."), the least black veil that
// gives them room; transparent elsewhere.
juce::Colour plateUnderLines (juce::Colour text, float topShare)
{
    // Asks for slightly more contrast than body text needs, because thin strokes lose some of it.
    // The background is judged at its lightest, the panel colour at this height with a faint white
    // on top, so the result holds on the darker parts of the band too.
    constexpr double room = bodyTextContrast + 0.3;
    const auto lightest = glassPanelColourAt (topShare).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 12));
    // A black veil helps a text that is lighter than its background; under a darker text it would
    // lower the contrast, so that case gets no veil, like a text that already has enough.
    if (perceivedBrightness (text) <= perceivedBrightness (lightest) || colourContrast (text, lightest) >= room)
        return juce::Colours::transparentBlack;
    constexpr int mostAlpha = 96;
    // Tries alpha 4, 8, 12 and so on up to 92 and takes the first that reaches the ratio, so the
    // glass is darkened no more than needed. If none does, 96 is used as the ceiling even though
    // the ratio may still be missed.
    for (int alpha = 4; alpha < mostAlpha; alpha += 4)
    {
        const auto veil = juce::Colours::black.withAlpha ((juce::uint8) alpha);
        if (colourContrast (text, lightest.overlaidWith (veil)) >= room)
            return veil;
    }
    return juce::Colours::black.withAlpha ((juce::uint8) mostAlpha);
}
} // namespace

// The gain that brings a song to the target loudness, held back so that its peak stays at or below
// -1 dB. With target -14, loudness -20 and peak -3 the wish is +6, but the peak leaves room for 2,
// so the text is "+2.0 dB". With peak -10 there is room for 9 and the text is "+6.0 dB".
juce::String MediaCompact::gainText (double target, bool known, double lufs, double peak)
{
    if (! known)
        return "-";
    double gain = 0.0;
    // A loudness of -69 or less counts as silence and keeps gain 0; otherwise target minus
    // loudness would ask for a huge boost.
    if (lufs > -69.0)
    {
        gain = target - lufs;
        // Skipped when the peak is -100 or lower, where it says nothing useful about headroom. The
        // cap can turn a boost into a cut: a peak of +1 allows at most -2 dB.
        if (peak > -100.0 && -1.0 - peak < gain)
            gain = -1.0 - peak;
        gain = juce::jlimit (-24.0, 12.0, gain);
    }
    // The plus sign starts above 0.05, so a tiny boost that rounds to zero reads "0.0 dB" and not
    // "+0.0 dB".
    return (gain > 0.05 ? "+" : "") + juce::String (gain, 1) + " dB";
}

juce::Colour MediaCompact::faintSeparator (juce::Colour border)
{
    // Keeps the border's colour and 70 percent of its alpha: alpha 100 becomes 70. A border that
    // is already translucent therefore stays fainter in proportion.
    return border.withAlpha ((juce::uint8) std::min (255L, std::lround (border.getAlpha() * 0.7)));
}

juce::Colour MediaCompact::brightSelection (juce::Colour s)
{
    // Moves a channel toward white, keeping 62.5 percent of its distance from 255: 55 becomes 130,
    // 0 becomes 95 and 255 stays as it is. The alpha of the selection is left alone.
    const auto lift = [] (juce::uint8 c)
    { return (juce::uint8) (int) (255.0 - 0.625 * (255.0 - c)); };
    return juce::Colour (lift (s.getRed()), lift (s.getGreen()), lift (s.getBlue()), s.getAlpha());
}

std::pair<juce::String, juce::String> MediaCompact::lcdLines() const
{
    auto* c = content();
    juce::String status, song;
    if (c != nullptr)
    {
        if (c->recorder.isRecordingTakes())
            status = tr ("Recording");
        else
            status = juce::File (CompactPlayer::shownFile (*c)).getFileNameWithoutExtension();
        if (status != tr ("Recording"))
            song = CompactPlayer::nowPlayingText (*c);
    }
    const auto line1 = song.isNotEmpty() ? tr ("NOW PLAYING: ") + song : status.isNotEmpty() ? status
                                                                                             : tr ("No song loaded");

    // Two sources for the times. With a loaded song they come from the media input: at 48000 Hz,
    // position 1440000 of 2880000 frames reads "00:30 / 01:00". Without a song text the total is
    // the length of the shown waveform and elapsed stays 0. Both rates are tested before dividing,
    // as 0 means unknown.
    double elapsed = 0.0, total = 0.0;
    const bool loaded = c != nullptr && c->isCurrentSongLoaded();
    if (song.isNotEmpty())
    {
        if (loaded)
        {
            const auto [frames, rate] = CompactPlayer::loadedLength (*c);
            if (rate > 0.0)
            {
                elapsed = (double) c->host.mediaInput->mediaPosition.load() / rate;
                total = (double) frames / rate;
            }
        }
    }
    else if (c != nullptr && c->waveform.sampleRate > 0.0)
        total = (double) c->waveform.totalFrames / c->waveform.sampleRate;
    auto line2 = formatMinSecPadded (elapsed) + " / " + formatMinSecPadded (total);
    if (song.isNotEmpty() && loaded && CompactPlayer::shownFile (*c).isNotEmpty() && CompactPlayer::shownFile (*c) != c->player.currentSong)
        line2 += juce::String (juce::CharPointer_UTF8 ("   \xc2\xb7   ")) + tr ("Waveform: ") + status;
    return { line1, line2 };
}

//==================================================================================================
void MediaCompact::paint (juce::Graphics& g)
{
    // The glass is drawn before the fold test, so a folded panel keeps its background behind the
    // heading and skips all the rest.
    fillGlassPanel (g, getLocalBounds(), 5.0f);
    if (folded)
        return;
    auto* c = content();

    // The texts lie on the panel's glass: each is kept readable on the band it covers.
    const auto onGlass = [this] (juce::uint32 colour, juce::Rectangle<int> area)
    { return readableOnGlassIn (juce::Colour (colour), bodyTextContrast, getLocalBounds(), area); };
    g.setFont (font (11.0f));
    g.setColour (onGlass (textDim, volLabelArea));
    g.drawText (tr ("VOL"), volLabelArea, juce::Justification::centredLeft, true);
    g.setColour (onGlass (textDim, volValueArea));
    g.drawText (juce::String (volumeSlider.getValue(), 1) + " dB", volValueArea, juce::Justification::centredRight, true);

    const auto [line1, line2] = lcdLines();
    // The first line takes up to 19 pixels and the second gets what is left, so in a very low area
    // the second line disappears first.
    const int top = std::min (lcdArea.getHeight(), 19);
    const auto titleColour = onGlass (textNormal, lcdArea.withHeight (top));
    // The veil is chosen for the title colour at the height where the display starts, and must be
    // painted before the two lines. The max keeps a panel of height 0 from dividing by zero.
    if (const auto plate = plateUnderLines (titleColour, (float) lcdArea.getY() / (float) std::max (1, getHeight())); ! plate.isTransparent())
    {
        g.setColour (plate);
        g.fillRoundedRectangle (lcdArea.toFloat().expanded (3.0f, 1.0f), 3.0f);
    }
    g.setColour (titleColour);
    g.setFont (font (14.0f, true));
    g.drawFittedText (line1, lcdArea.withHeight (top), juce::Justification::centredLeft, 1, 0.8f);
    g.setColour (onGlass (textDim, lcdArea.withTrimmedTop (top)));
    g.setFont (font (12.0f));
    g.drawText (line2, lcdArea.withTrimmedTop (top), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (sectionBorder));
    // A one-pixel rule along the top of the list; its height becomes 0 when the list area is
    // empty, so no stray line shows.
    g.fillRect (listArea.withHeight (listArea.isEmpty() ? 0 : 1));

    if (c != nullptr && headerArea.getWidth() > 0 && headerArea.getHeight() > 0)
        paintStrip (g, *c);
    if (c != nullptr)
        paintRows (g, *c);

    // The drop mark is two pixels high and straddles the top edge of row dropRow. With dropRow 3
    // and a scroll offset of 45 it starts 3 * 30 - 45 - 1 = 44 pixels below the list's top. A
    // dropRow equal to rowCount puts it under the last row.
    if (dropRow >= 0)
    {
        g.setColour (brightSelection (juce::Colour (selection)));
        g.fillRect (listArea.getX(), listArea.getY() + rowHeight * dropRow - juce::roundToInt (scrollOffset) - 1, listArea.getWidth(), 2);
    }
    // Passing false asks about the panel itself, so the frame does not appear while a child such
    // as the search box has the focus.
    if (hasKeyboardFocus (false))
    {
        g.setColour (brightSelection (juce::Colour (selection)));
        g.drawRect (listArea, 1);
    }
}

// Draws the column names with the same 10-pixel inset and rounded scroll that columnEdgeAt and
// mouseDown use for their hit tests. A change to one of these must be made in all of them, or
// clicks land beside the drawn edges.
void MediaCompact::paintStrip (juce::Graphics& g, RecorderUi::Content& c)
{
    g.setColour (juce::Colour (stripColour));
    g.fillRect (headerArea);
    g.setColour (juce::Colour (sectionBorder));
    g.fillRect (headerArea.getX(), headerArea.getBottom() - 1, headerArea.getWidth(), 1);
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (headerArea.reduced (10, 0));
    const int S = juce::roundToInt (columnScroll);
    g.setFont (font (12.0f, true));
    for (const auto& col : visibleColumns())
    {
        const int x = headerArea.getX() + 10 + col.x - S, w = col.width;
        const bool sorted = col.id == c.media.sortColumn;
        // The header strip stays dark in every theme.
        g.setColour (readableOn (juce::Colour (sorted ? textNormal : textDim), juce::Colour (stripColour)));
        const auto name = col.id == 1 ? juce::String ("#") : tr (CompactPlayer::columnName (col.id));
        // The text loses 6 pixels of padding, and 12 more for the arrow in the sorted column: a
        // sorted column 80 wide leaves 62 for its name. The result is then cut to the visible
        // strip and may be 0, in which case the name is left out.
        const int tw = CompactPlayer::cellTextWidth (x + 3, std::max (std::max (w - 6, 0) - (sorted ? 12 : 0), 0), headerArea.getRight() - 10);
        if (tw > 0)
            g.drawText (name, x + 3, headerArea.getY(), tw, headerArea.getHeight(), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (sectionBorder));
        g.fillRect (x + w - 1, headerArea.getY() + 4, 1, std::max (headerArea.getHeight() - 8, 0));
        if (sorted)
        {
            // The arrow is centred 9 pixels left of the column's right edge, inside the 12 pixels
            // kept free above. It points up for ascending and down for descending.
            const float cx = (float) (x + w - 9), mid = (float) headerArea.getCentreY();
            juce::Path p;
            if (c.media.sortForwards)
                p.addTriangle (cx - 3.0f, mid + 2.0f, cx + 3.0f, mid + 2.0f, cx, mid - 3.0f);
            else
                p.addTriangle (cx - 3.0f, mid - 2.0f, cx + 3.0f, mid - 2.0f, cx, mid + 3.0f);
            g.setColour (readableOn (juce::Colour (textNormal), juce::Colour (stripColour)));
            g.fillPath (p);
        }
    }
}

// Paints just the rows that meet the list area. Two numberings meet here: i counts the compact
// list's rows, while s, read from rowSongs, is the row in the Media window's table and in
// media.rows. Selection, song data and the printed number all use s.
void MediaCompact::paintRows (juce::Graphics& g, RecorderUi::Content& c)
{
    if (listArea.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (listArea);
    const auto columns = visibleColumns();
    const int S = juce::roundToInt (columnScroll);
    const auto faint = faintSeparator (juce::Colour (sectionBorder));
    // Finds the first row in view and the pixel where it starts, often above the list's top. An
    // offset of 75 gives row 2, starting 15 pixels above the area; the clip hides the part that
    // sticks out.
    int i = (int) std::floor (scrollOffset / (float) rowHeight);
    int y = listArea.getY() - juce::roundToInt (scrollOffset - (float) (rowHeight * i));
    for (; i < rowCount && y < listArea.getBottom(); ++i, y += rowHeight)
    {
        const int s = rowSongs[(size_t) i];
        // rowSongs is built separately from media.rows, so an index may lie outside the current
        // rows. Such a row keeps its background and separator, but its song is not read.
        const bool valid = s >= 0 && s < (int) c.media.rows.size();
        const bool chosen = c.table.isRowSelected (s);
        // A chosen row's texts read on the selection colour.
        const auto rowText = [chosen] (juce::uint32 colour)
        { return chosen ? readableOn (juce::Colour (colour), juce::Colour (selection), bodyTextContrast + chosenRowMargin) : juce::Colour (colour); };
        if (chosen)
        {
            g.setColour (juce::Colour (selection));
            g.fillRect (listArea.getX(), y, listArea.getWidth(), rowHeight);
        }
        g.setColour (faint);
        g.fillRect (listArea.getX(), y + rowHeight - 1, listArea.getWidth(), 1);
        if (! valid)
            continue;
        const auto& song = c.media.rows[(size_t) s];
        const int x0 = listArea.getX() + 10;
        // Width left for the columns. With auto gain on, up to 56 pixels at the right are taken
        // for the gain text, which stays put while the columns scroll sideways; wa shrinks by that
        // amount, and the clip below keeps the columns from running under it.
        int wa = std::max (listArea.getWidth() - 20, 0);
        if (c.media.library.autoGain)
        {
            PlayerLib::Loudness loudness;
            const bool known = PlayerLib::readLoudness (c.loudnessCache, song.file, loudness);
            const int cw = std::min (wa, 56);
            g.setColour (rowText (textDim));
            g.setFont (font (11.0f));
            g.drawText (gainText (c.media.library.autoTarget, known, loudness.lufs, loudness.peakDb), x0 + wa - cw, y, cw, rowHeight,
                        juce::Justification::centredRight, true);
            wa -= cw;
        }
        const juce::Graphics::ScopedSaveState rowState (g);
        g.reduceClipRegion (x0, y, wa, rowHeight);
        // The test for an empty file matters when no song is current: without it a row with an
        // empty path would equal the empty current song and show as loaded.
        const bool loaded = song.file == c.player.currentSong && song.file.isNotEmpty();
        for (const auto& col : columns)
        {
            // The 13 is the header's 10-pixel inset plus its 3-pixel text gap, so that cells start
            // under their column's name.
            const int cx = listArea.getX() + 13 + col.x - S, cw = CompactPlayer::cellTextWidth (cx, std::max (col.width - 6, 0), x0 + wa);
            if (cx + col.width < x0 || cx > x0 + wa)
                continue;
            // A column too cut off for text is skipped, except column 1, whose triangle is a path
            // and needs no text width.
            if (cw <= 0 && col.id != 1)
                continue;
            g.setFont (font (col.id == 1 || col.id == 2 ? 14.0f : 12.0f));
            switch (col.id)
            {
                case 2:
                    g.setColour (rowText (textNormal));
                    g.drawFittedText (song.title, cx, y, cw, rowHeight, juce::Justification::centredLeft, 1, 0.8f);
                    break;
                case 1:
                    if (loaded)
                    {
                        juce::Path p;
                        p.addTriangle ((float) cx + 3.0f, (float) y + 10.0f, (float) cx + 3.0f, (float) y + 20.0f, (float) cx + 12.0f, (float) y + 15.0f);
                        g.setColour (juce::Colour (meterGreen));
                        g.fillPath (p);
                    }
                    else
                    {
                        g.setColour (rowText (textDim));
                        // Shows the place in the table, not in the filtered list: if a search
                        // leaves table row 4 as the first hit, it is still numbered 5.
                        g.drawText (juce::String (s + 1), cx, y, cw, rowHeight, juce::Justification::centredLeft, true);
                    }
                    break;
                case 3:
                case 4:
                case 5:
                case 6:
                case 7:
                case 8:
                {
                    const auto text = CompactPlayer::cellText (song, col.id);
                    g.setColour (rowText (textDim));
                    // Length and plays are right-aligned so that their digits line up from row to
                    // row.
                    const bool right = col.id == 6 || col.id == 8;
                    g.drawText (text, cx, y, cw, rowHeight, right ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
                    break;
                }
                default:
                    break;
            }
        }
    }
}

// Drawn over the children because they would otherwise cover parts of the outline. The inset of
// 1.5 keeps the 2-pixel stroke inside the panel.
void MediaCompact::paintOverChildren (juce::Graphics& g)
{
    if (! fileDragOver)
        return;
    g.setColour (juce::Colour (textNormal).withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (1.5f, 1.5f, (float) std::max (getWidth() - 3, 0), (float) std::max (getHeight() - 3, 0), 5.0f, 2.0f);
}

//==================================================================================================
int MediaCompact::columnEdgeAt (int x) const
{
    const int S = juce::roundToInt (columnScroll);
    for (const auto& col : visibleColumns())
    {
        const int right = headerArea.getX() + 10 + col.x - S + col.width;
        if (std::abs (x - right) <= 4)
            return col.id;
    }
    return 0;
}

void MediaCompact::mouseMove (const juce::MouseEvent& e)
{
    const bool edge = headerArea.contains (e.getPosition()) && columnEdgeAt (e.x) > 0;
    setMouseCursor (edge ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

// Decides what a press starts and records it for mouseDrag and mouseUp: resizingColumn for a
// header edge, pressedRow for a plain press on a row. Menu clicks and double-clicks leave
// pressedRow at -1, so the release that follows neither selects nor cues.
void MediaCompact::mouseDown (const juce::MouseEvent& e)
{
    auto* c = content();
    if (c == nullptr || folded)
        return;
    draggingRows = false;
    pressedRow = -1;
    pressPoint = e.getPosition();
    if (headerArea.contains (e.getPosition()))
    {
        if (Mods::popupClick (e))
        {
            using Safe = juce::Component::SafePointer<juce::Component>;
            // A target one pixel wide at the pointer's x but as high as the strip, so the menu
            // lines up with the header rather than with the pointer's y.
            const juce::Rectangle<int> area (e.getScreenX(), localPointToGlobal (headerArea.getPosition()).y, 1, headerArea.getHeight());
            ZantuMixLookAndFeel::beginBigMenuOnDefault();
            CompactPlayer::columnMenu (*c).showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (30).withTargetScreenArea (area),
                                                          [content = Safe (c), panel = juce::WeakReference<MediaCompact> (this)] (int id)
                                                          {
                                                              // The menu answers later, when the content or the
                                                              // panel may be gone, so both are held weakly and
                                                              // tested again. The content is changed first and
                                                              // does not depend on the panel still existing. An id
                                                              // of 0 means the menu was dismissed.
                                                              auto* c = dynamic_cast<RecorderUi::Content*> (content.getComponent());
                                                              if (c == nullptr || id <= 0)
                                                                  return;
                                                              CompactPlayer::applyColumnMenuResult (*c, id);
                                                              if (auto* p = panel.get())
                                                              {
                                                                  p->resized();
                                                                  p->setRowScrollRange();
                                                                  p->repaint();
                                                              } });
            return;
        }
        // The edge test has to come before the sort loop: the 4 pixels either side of an edge also
        // lie inside a column, and grabbing them would otherwise sort.
        if (const int id = columnEdgeAt (e.x); id > 0)
        {
            resizingColumn = id;
            resizeStartX = e.x;
            resizeStartWidth = c->table.getHeader().getColumnWidth (id);
            return;
        }
        const int S = juce::roundToInt (columnScroll);
        for (const auto& col : visibleColumns())
        {
            const int start = headerArea.getX() + 10 + col.x - S;
            if (e.x >= start && e.x < start + col.width)
            {
                // A sort gives the table's row indices new songs, so rowSongs must be rebuilt
                // before the next paint. The list also returns to its top, with offset and target
                // set together so that no scroll stays pending.
                CompactPlayer::compactSortByColumn (*c, col.id);
                stopSmooth();
                scrollOffset = scrollTarget = 0.0f;
                rebuildRows();
                repaint();
                return;
            }
        }
        return;
    }
    if (! listArea.contains (e.getPosition()))
        return;
    // The position within the whole list: 50 pixels below the list's top with an offset of 75
    // gives 125, which is row 4.
    const int p = (int) ((float) (e.y - listArea.getY()) + scrollOffset);
    if (p < -29)
        return;
    const int row = p / rowHeight;
    if (row >= rowCount)
        return;
    const int s = rowSongs[(size_t) row];
    if (s < 0)
        return;
    // The content receives the table row s, and column 2, the name, whatever column lies under the
    // pointer.
    if (Mods::popupClick (e))
        c->cellClicked (s, 2, e);
    else if (e.getNumberOfClicks() >= 2)
        c->cellDoubleClicked (s, 2, e);
    else
    {
        // A plain press on a row that is already selected changes nothing yet, since it may begin
        // a drag of the whole selection. If it turns out to be a click, mouseUp reduces the
        // selection to this row.
        if (! (c->table.isRowSelected (s) && ! Mods::shift (e.mods) && ! Mods::command (e.mods)))
            CompactPlayer::compactSelectRow (*c, s, e.mods);
        pressedRow = s;
        repaint();
    }
}

void MediaCompact::mouseDrag (const juce::MouseEvent& e)
{
    auto* c = content();
    if (resizingColumn > 0 && c != nullptr)
    {
        // The width is measured from the press, not from the last event, so rounding cannot add
        // up: a column of 120 grabbed at x 200 is 180 wide at x 260. It is held to 30..600, and
        // the sideways scroll is updated because the total width changes.
        int width = e.x + resizeStartWidth - resizeStartX;
        width = width <= 30 ? 30 : std::min (width, 600);
        c->table.getHeader().setColumnWidth (resizingColumn, width);
        updateColumnScroll();
        repaint();
        return;
    }
    // Rows can be moved only while the list shows its own order, ascending by column 1, with no
    // search text. In any other order or a filtered list, a drop position would not name a place
    // in the real list.
    if (c == nullptr || pressedRow < 0 || c->media.sortColumn != 1 || ! c->media.sortForwards || PlayerLib::sharedSearchText().isNotEmpty()
        || searchBox.getText().isNotEmpty())
        return;
    if (! draggingRows)
    {
        // A press that wanders less than 5 pixels still counts as a click. Once the drag has
        // begun, this distance is no longer tested, so going back to the start does not cancel it.
        if (e.getPosition().getDistanceFrom (pressPoint) < 5)
            return;
        draggingRows = true;
    }
    // Adding half a row makes the drop snap to the nearest gap: 44 pixels down gives 59, gap 1,
    // and 50 pixels gives 65, gap 2. The result runs from 0 to rowCount, where rowCount means
    // after the last row.
    const int t = (int) ((float) (e.y - listArea.getY()) + scrollOffset + 15.0f);
    dropRow = t < -29 ? 0 : std::min (rowCount, std::max (t, 0) / rowHeight);
    repaint();
}

void MediaCompact::mouseUp (const juce::MouseEvent& e)
{
    // Tested before the content is fetched, so a resize ends even if the content has gone, and its
    // release has no effect on rows.
    if (resizingColumn > 0)
    {
        resizingColumn = 0;
        return;
    }
    if (auto* c = content())
    {
        if (! draggingRows || dropRow < 0)
        {
            // Completes the plain click that mouseDown left open. Shift and command clicks were
            // fully handled on the press and must not be reduced to one row here.
            if (pressedRow >= 0 && ! Mods::shift (e.mods) && ! Mods::command (e.mods) && ! e.mouseWasDraggedSinceMouseDown())
                CompactPlayer::compactSelectRow (*c, pressedRow, e.mods, true);
        }
        else
        {
            // The drop row counts the compact list's rows; the table's rows are the same list when
            // it can be dragged (no search, its own order).
            const auto files = CompactPlayer::selectedFiles (*c);
            // Turns the gap into a table row. A drop below the last row has no entry in rowSongs,
            // so the size of media.rows stands for the end.
            const int target = dropRow < rowCount ? rowSongs[(size_t) dropRow] : (int) c->media.rows.size();
            if (! files.isEmpty())
                c->drag.moveSelection (files, target);
        }
        // Cueing waits for the release, so dragging rows to a new place does not cue the song
        // under the pointer.
        if (pressedRow >= 0 && ! draggingRows && c->cuePending)
            c->cueSelectedSong();
    }
    draggingRows = false;
    pressedRow = -1;
    dropRow = -1;
    repaint();
}

void MediaCompact::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    const bool inList = listArea.contains (e.getPosition()), inStrip = headerArea.contains (e.getPosition());
    const int total = columnsTotal(), visible = columnViewWidth();
    // Sideways scrolling needs columns wider than the view and either a mostly horizontal movement
    // or Shift with a vertical one. Without hidden columns the event goes on to the vertical
    // handling.
    if ((inList || inStrip) && total > visible && (std::abs (dx) > std::abs (dy) || (Mods::shift (e.mods) && dy != 0.0f)))
    {
        // Takes the stronger axis, so a Shift wheel works whether its movement arrives as vertical
        // or horizontal. A delta of 0.1 moves the columns by 40 pixels, toward the start when
        // positive.
        const float delta = std::abs (dy) > std::abs (dx) || dx == 0.0f ? dy : dx;
        columnScroll = juce::jlimit (0.0f, (float) std::max (total - visible, 0), columnScroll + delta * -400.0f);
        updateColumnScroll();
        repaint();
        return;
    }
    if (! inList || dy == 0.0f)
    {
        // The base class passes the event to the parent, so the wheel over the rest of the panel
        // can scroll whatever holds it.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const float largest = (float) maxScroll();
    // Smooth devices send many small steps, which are applied at once with the target kept equal
    // to the offset. A notched wheel sets a target instead and lets the faster timer move there.
    // In both, a dy of 0.25 is 0.25 * 8 * 30 = 60 pixels, or two rows.
    if (wheel.isSmooth)
    {
        stopSmooth();
        scrollOffset = scrollTarget = juce::jlimit (0.0f, largest, scrollOffset - dy * 8.0f * (float) rowHeight);
    }
    else
    {
        // During an animation the next notch adds to the target, not to the offset reached so far,
        // so quick notches count in full. The timer is already running then and is not started
        // again.
        const float base = scrollAnimating ? scrollTarget : scrollOffset;
        scrollTarget = juce::jlimit (0.0f, largest, base - dy * 8.0f * (float) rowHeight);
        if (! scrollAnimating)
        {
            scrollAnimating = true;
            startTimerHz (smoothHz);
        }
    }
    updateColumnScroll();
    setRowScrollRange();
    repaint();
}

// Returning false hands the key on to the parent. The shared commands are tried first because they
// may carry modifiers, which the test after them turns away.
bool MediaCompact::keyPressed (const juce::KeyPress& key)
{
    auto* c = content();
    if (c == nullptr || folded)
        return false;
    if (CompactPlayer::handleKey (*c, key))
    {
        repaint();
        return true;
    }
    if (anyModifier (key.getModifiers()))
        return false;
    const auto selected = c->table.getSelectedRows();
    // The topmost selected table row, or -1 with nothing selected; Return and Delete pass that
    // value on as it is.
    const int first = selected.isEmpty() ? -1 : selected[0];
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        c->returnKeyPressed (first);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        c->deleteKeyPressed (first);
        return true;
    }
    const bool up = key.getKeyCode() == juce::KeyPress::upKey, down = key.getKeyCode() == juce::KeyPress::downKey;
    if ((up || down) && rowCount > 0)
    {
        int row = -1;
        // Looks up the compact row that shows the selected table row. With rowSongs 2, 5, 9 and
        // row 5 selected, Down goes to 9, and Down again stays there. If nothing is selected or a
        // search hides the selected row, either arrow chooses the first row shown.
        for (int i = 0; i < rowCount; ++i)
            if (rowSongs[(size_t) i] == first)
                row = i;
        row = row < 0 ? 0 : juce::jlimit (0, rowCount - 1, row + (up ? -1 : 1));
        const int s = rowSongs[(size_t) row];
        CompactPlayer::compactSelectRow (*c, s, {});
        scrollToRow (row);
        syncRowScrollBar();
        // The panel paints its rows itself, so a screen reader has no row component to read; the
        // title is announced here. The index is checked because rowSongs may hold a row outside
        // the current songs.
        A11y::announce (s >= 0 && s < (int) c->media.rows.size() ? c->media.rows[(size_t) s].title : juce::String());
        repaint();
        return true;
    }
    return false;
}
} // namespace SideDocks
