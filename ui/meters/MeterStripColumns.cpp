// The Meter Strip's channel meter columns: which strips get one, building
// them and keeping them in step with the mixer, what a column shows and how
// it paints, its mouse and keys, the source menu and the meter-width steps.

#include "ui/meters/MeterStripContent.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterStripPanels.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace MeterStripUi
{
namespace
{
// Gives each visible channel strip a Column with its name, a stereo level bar and a peak readout,
// and keeps the row in step with the mixer. A timer tick enters through updateColumns, which
// rebuilds the row when strips or names differ, stores new levels and repaints the bar ends that
// moved. Painting copies rows from two cached pictures, one with dark bars and one with full bars,
// so repainting and painting both rely on barPlaces and litTop for the same geometry. Clicks and
// keys open a source menu, whose answer is applied to one strip or to the whole row.
constexpr int nameHeight = 30, readoutHeight = 16, barTop = 30;
constexpr unsigned readoutTicks = 8;
// The readout floor is also the bottom of the bar scale, which runs from -60 to +6 dB, so a peak
// that lights nothing reads "-inf". silentDb lies well below both and stands in for a missing
// strip or a level that is not finite.
constexpr float silentDb = -100.0f, readoutFloorDb = -60.0f;
constexpr int silentTenths = -1000;
constexpr juce::uint32 readoutColour = 0xff94969e, nameColour = 0xffe8e8ec;
constexpr juce::uint32 wellCentre = 0xff0f2a24, wellEdge = 0xff050c0b, wellOutline = 0xff050607;
constexpr juce::uint32 barGreen = 0xff40c040;

// The index is the menu's item id minus one and the value sent as "meterSource"; anything other
// than 0 or 1 reads as post fader.
juce::String sourceName (int source)
{
    return source == 0 ? tr ("Input") : (source == 1 ? tr ("Pre fader") : tr ("Post fader"));
}

// Columns narrower than this write their name and readout a size smaller, and every name keeps
// nameSideGap pixels free at each side so that neighbouring names never touch.
constexpr int narrowColumnBelow = 40, nameSideGap = 2;

juce::Font nameFont (int columnWidth)
{
    return juce::Font (columnWidth < narrowColumnBelow ? 10.0f : 11.5f).withTypefaceStyle ("Semibold");
}

juce::Font readoutFont (int columnWidth) { return juce::Font (columnWidth < narrowColumnBelow ? 10.0f : 11.0f); }
} // namespace

//==================================================================================================
std::vector<ChannelStrip*> Content::meteredStrips() const
{
    // Strips keep the host's order, which becomes the column order. Without a strips callback the
    // row is simply empty.
    std::vector<ChannelStrip*> out;
    if (host.strips == nullptr)
        return out;
    for (auto* s : host.strips())
        if (s != nullptr && s->isVisible())
            out.push_back (s);
    return out;
}

// Builds the whole row anew rather than patching it, so held peaks of the old columns are not
// carried over. columnNames is filled in the same loop as columns, because updateColumns compares
// the two by the same index.
void Content::rebuildColumns()
{
    const auto columnStrips = meteredStrips();
    columnNames.clear();
    columns.clear();
    for (size_t i = 0; i < columnStrips.size(); ++i)
    {
        auto* strip = columnStrips[i];
        columnNames.add (strip->channel().identity().name);
        auto* column = columns.add (new Column (*this, strip, (int) i));
        holder.addAndMakeVisible (column);
    }
    // The Meter Suite input picker names the same channels: a rename or a new strip shows there
    // too, unless its menu is open (a rebuild would close it under the user's pointer).
    if (! sourceCombo.isPopupActive())
        refreshSuitePicker();

    if (! sizedOnce)
    {
        // The starting size, before the window (or the dock) places the body.
        sizedOnce = true;
        // For 10 strips at a width of 52 the row needs 10 * 52 + 16 = 536 pixels; with the panels
        // showing, 290 more make 826. The bottom bar's and the Large view's minimum widths can
        // raise that.
        const int cw = juce::jlimit (minMeterWidth, maxMeterWidth, meterWidth);
        const int a = juce::jmax ((int) columnStrips.size() * cw + 16, barMinWidth());
        const int b = panelsVisible() ? 290 : 0;
        setSize (juce::jmax (largeViewMinWidth(), a + b), 300);
        // setSize has already led to resized through JUCE, so the layout is not run again here,
        // and onWidthChanged is left for later rebuilds.
        return;
    }
    resized();
    if (onWidthChanged != nullptr)
        onWidthChanged();
}

// Runs once per timer tick in three stages of different cost: the comparison with the mixer every
// columnCheckTicks, the levels on each tick, and the readout text every readoutTicks.
void Content::updateColumns()
{
    if (tick % columnCheckTicks == 0)
    {
        const auto list = meteredStrips();
        // Through the columns' own safe pointers: a strip deleted and another made at
        // the same address with the same name still counts as a change.
        bool changed = list.size() != (size_t) columns.size();
        // The size comparison above has to come first: it ends this loop before it starts when the
        // lists differ in length, so the indices into columns and columnNames stay in range. A
        // renamed strip counts as a change because the name label is filled only when a column is
        // built.
        for (size_t i = 0; ! changed && i < list.size(); ++i)
            changed = columns[(int) i]->strip.getComponent() != list[i] || list[i]->channel().identity().name != columnNames[(int) i];
        if (changed)
            rebuildColumns();
    }

    const bool readout = tick % readoutTicks == 0;
    for (auto* column : columns)
    {
        // A strip can disappear between two comparisons with the mixer; until the next rebuild its
        // column falls to silence instead of reading a deleted object.
        auto* strip = column->strip.getComponent();
        const auto levels = strip != nullptr ? strip->meterLevels() : std::array<float, 2> { silentDb, silentDb };
        const float left = levels[0], right = levels[1];
        // Written as "not equal" so that a NaN always counts as moved.
        if (! (left == column->leftLevel) || ! (right == column->rightLevel))
        {
            // The old levels are kept aside because repaintMovedEnds compares them with the
            // members, which must already hold the new ones.
            const float oldLeft = column->leftLevel, oldRight = column->rightLevel;
            column->leftLevel = left;
            column->rightLevel = right;
            column->repaintMovedEnds (oldLeft, oldRight);
        }
        // The peak is gathered on each tick, though its text changes less often, so a short burst
        // between two readouts is still shown. NaN and infinity count as silence and cannot raise
        // it.
        column->heldPeak = juce::jmax (column->heldPeak, std::isfinite (left) ? left : silentDb, std::isfinite (right) ? right : silentDb);
        if (! readout)
            continue;
        const bool floor = column->heldPeak <= readoutFloorDb;
        // The peak in tenths of a dB decides whether the text has changed: -12.34 gives -123, and
        // a rise to -12.31 gives -123 again, so neither the label nor the accessibility texts are
        // touched. Peaks above the floor give keys of -600 or more, so silentTenths cannot be
        // mistaken for one of them.
        const int key = floor ? silentTenths : juce::roundToInt (std::round (column->heldPeak * 10.0f));
        if (key == column->shownPeakTenths)
            continue;
        column->shownPeakTenths = key;
        column->peakLabel.setText (floor ? juce::String ("-inf") : juce::String (column->heldPeak, 1), juce::dontSendNotification);
        column->updateTexts();
    }
}

// The host gets the clamped width, not the requested one. The columns are laid out before
// onWidthChanged runs, so its receiver finds the body already at the new meter width.
void Content::setMeterWidth (int width)
{
    meterWidth = juce::jlimit (minMeterWidth, maxMeterWidth, width);
    if (host.setZoom != nullptr)
        host.setZoom (meterWidth);
    resized();
    if (onWidthChanged != nullptr)
        onWidthChanged();
    A11y::announce (tr ("Meter width ") + juce::String (meterWidth));
}

// Returns true only for a width key pressed with Command or Ctrl; with false the caller lets the
// key travel on. Both characters of the plus and minus keys are taken, so Shift makes no
// difference on layouts that pair them.
bool Content::handleWidthKeys (int keyCode, juce::ModifierKeys modifiers)
{
    if (! modifiers.isCommandDown() && ! modifiers.isCtrlDown())
        return false;
    int width = 0;
    if (keyCode == '+' || keyCode == '=')
        width = widerMeterWidth (meterWidth);
    else if (keyCode == '-' || keyCode == '_')
        width = narrowerMeterWidth (meterWidth);
    else if (keyCode == '0')
        width = resetMeterWidth;
    else
        return false;
    setMeterWidth (width);
    return true;
}

//==================================================================================================
Content::Column::Column (Content& o, ChannelStrip* s, int i) : strip (s), index (i), owner (o)
{
    peakLabel.setText ("-inf", juce::dontSendNotification);
    peakLabel.setJustificationType (juce::Justification::centred);
    peakLabel.setColour (juce::Label::textColourId, juce::Colour (readoutColour));
    // A starting size only: resized picks the font again from the real column width. 40 is not
    // below narrowColumnBelow, so this is the larger of the two.
    peakLabel.setFont (readoutFont (narrowColumnBelow));
    // Clicks on the readout and the name fall through to the column, whose mouseDown tests the
    // readout's bounds itself. Both labels are also hidden from accessibility, as the column's own
    // title and description speak for them.
    peakLabel.setInterceptsMouseClicks (false, false);
    peakLabel.setAccessible (false);
    addAndMakeVisible (peakLabel);

    nameLines.setJustificationType (juce::Justification::centredBottom);
    nameLines.setColour (juce::Label::textColourId, juce::Colour (nameColour));
    nameLines.setFont (nameFont (narrowColumnBelow));
    nameLines.setBorderSize (juce::BorderSize<int> (0, nameSideGap, 1, nameSideGap));
    nameLines.setMinimumHorizontalScale (0.8f);
    nameLines.setInterceptsMouseClicks (false, false);
    nameLines.setAccessible (false);
    addAndMakeVisible (nameLines);

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // Its pictures carry the body's ground, so a moving bar's repaint stops at the column.
    setOpaque (true);
    updateTexts();
    nameLines.setText (s != nullptr ? s->channel().identity().name : juce::String(), juce::dontSendNotification);
}

void Content::Column::updateTexts()
{
    // Needs strip and index to be set, and heldPeak to be current. The third column on a strip
    // named Kick is titled "Meter 3, Kick"; the peak uses the same floor as the readout but is put
    // in words a screen reader can speak.
    const auto* s = strip.getComponent();
    const auto name = s != nullptr ? s->channel().identity().name : juce::String ("(deleted)");
    setTitle (tr ("Meter ") + juce::String (index + 1) + ", " + name);
    const auto peak = heldPeak <= readoutFloorDb ? juce::String ("minus infinity") : juce::String (heldPeak, 1);
    setDescription (tr ("Level in dB, peak ") + peak + tr (". Press Return, or right-click, to choose Input, Pre fader or Post fader."));
}

// The rows the well covers, used to clip repaints. At a height of 200 the bottom is 170 + 14 =
// 184, so the band is 30 to 184 and ends where the 16 pixel readout begins. At a height of 40
// nothing is left and the result is empty.
juce::Rectangle<int> Content::Column::barBand() const
{
    const int h = getHeight();
    const int bottom = juce::jmin (h, juce::jmax (h - 30, 16) + 14);
    if (getWidth() <= 0 || bottom - barTop < 1)
        return {};
    return { 0, barTop, getWidth(), bottom - barTop };
}

void Content::Column::resized()
{
    const int w = getWidth(), h = getHeight();
    // On a short column the name gets its height first and the readout takes what remains: at a
    // height of 40 that is 30 and 10.
    const int top = juce::jmin (h, nameHeight);
    nameLines.setFont (nameFont (w));
    peakLabel.setFont (readoutFont (w));
    peakLabel.setBorderSize (juce::BorderSize<int> (0, 1, 0, 1));
    nameLines.setBounds (0, 0, w, top);
    const int p = juce::jmin (h - top, readoutHeight);
    peakLabel.setBounds (0, h - p, w, p);
}

// The gradient spans the full bar whatever the level, so a colour marks a fixed level: red from +6
// to about -0.6 dB, yellow near -8.5, green from about -20.4 down. A gradient fitted to the filled
// part would shift colours as the level moved.
void Content::Column::drawBar (juce::Graphics& g, juce::Point<float> topLeft, juce::Point<float> size, float levelDb)
{
    const float x = topLeft.x, y = topLeft.y, w = size.x, h = size.y;
    juce::ColourGradient gradient (juce::Colour (muteRed), x, y, juce::Colour (barGreen), x, y + h, false);
    gradient.addColour (0.1, juce::Colour (muteRed));
    gradient.addColour (0.22, juce::Colour (soloYellow));
    gradient.addColour (0.4, juce::Colour (barGreen));
    g.setGradientFill (gradient);
    const float level = std::isfinite (levelDb) ? levelDb : silentDb;
    const float f = juce::jlimit (0.0f, 1.0f, (level + 60.0f) / 66.0f);
    g.fillRect (x, y + h - f * h, w, f * h);
}

// Where the two bars stand, shared by painting and repainting. At a width of 52 the left bar
// covers x 8 to 23 and the right 29 to 44; at 53 the odd pixel goes to the right bar. At a height
// of 200 both run from y 34 to 180. Sizes stop at 0 on tiny columns.
std::array<Content::Column::BarPlace, 2> Content::Column::barPlaces() const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float d = juce::jmax (H - 46.0f, 0.0f);
    const float iw = juce::jmax (W - 16.0f, 0.0f);
    const int bw = juce::jmax ((int) (iw - 6.0f) / 2, 0);
    const float bh = juce::jmax (d - 8.0f, 0.0f);
    const int rightX = bw + 14;
    const int rightW = juce::jmax ((int) (iw + 8.0f) - rightX, 0);
    return { BarPlace { 8, bw, 34.0f, 34.0f + bh }, BarPlace { rightX, rightW, 34.0f, 34.0f + bh } };
}

// The y at which the lit part starts, with fractions. On a bar from 34 to 180, -27 dB is half the
// scale and gives 107, and 0 dB gives about 47.3. Levels outside -60 to +6 dB stop at the bar's
// ends.
float Content::Column::litTop (const BarPlace& place, float levelDb)
{
    const float level = std::isfinite (levelDb) ? levelDb : silentDb;
    const float f = juce::jlimit (0.0f, 1.0f, (level + 60.0f) / 66.0f);
    return place.bottom - f * (place.bottom - place.top);
}

// Repaints just the rows between the old and the new bar end. A move from -27 to -24 dB on a bar
// from 34 to 180 changes the end from 107 to about 100.4, so rows 99 to 108 are repainted. The
// extra pixel at each side covers the partly lit row that paint draws.
juce::Rectangle<int> Content::Column::repaintMovedEnds (float oldLeftDb, float oldRightDb)
{
    const auto places = barPlaces();
    const std::array<std::pair<float, float>, 2> moves { std::pair { oldLeftDb, leftLevel }, std::pair { oldRightDb, rightLevel } };
    const auto band = barBand();
    juce::Rectangle<int> changed;
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& place = places[i];
        // Equal ends mean no visible change, as when both levels lie under -60 dB or above +6 dB,
        // so no repaint is asked for.
        const float a = litTop (place, moves[i].first), b = litTop (place, moves[i].second);
        if (a == b || place.width <= 0)
            continue;
        const int top = (int) std::floor (juce::jmin (a, b)) - 1, bottom = (int) std::ceil (juce::jmax (a, b)) + 1;
        const auto rows = juce::Rectangle<int> (place.x, top, place.width, bottom - top).getIntersection (band);
        if (rows.isEmpty())
            continue;
        repaint (rows);
        changed = changed.isEmpty() ? rows : changed.getUnion (rows);
    }
    lastRepaintArea = changed;
    return changed;
}

void Content::Column::refreshPictures()
{
    // The pictures depend on the size and on these two colours; if another colour that can change
    // enters them, it has to join this key or old pictures would stay. The size is compared with
    // the same minimum of 1 that creation uses, so an empty column does not rebuild on each paint.
    const std::array<juce::uint32, 2> colours { muteRed, soloYellow };
    if (unlit.isValid() && unlit.getWidth() == juce::jmax (1, getWidth()) && unlit.getHeight() == juce::jmax (1, getHeight()) && colours == pictureColours)
        return;
    pictureColours = colours;
    const float W = (float) getWidth(), H = (float) getHeight();
    const float d = juce::jmax (H - 46.0f, 0.0f);
    const int w = juce::jmax (1, getWidth()), h = juce::jmax (1, getHeight());
    const auto drawWell = [&] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (wellCentre), W / 2.0f, barTop + 1.2f * d, juce::Colour (wellEdge), W / 2.0f, barTop - 0.3f * d, true));
        g.fillRoundedRectangle (0.0f, (float) barTop, W, d, 3.0f);
        g.setColour (juce::Colour (wellOutline));
        g.drawRoundedRectangle (0.5f, barTop + 0.5f, juce::jmax (W - 1.0f, 0.0f), juce::jmax (d - 1.0f, 0.0f), 3.0f, 1.0f);
    };
    const auto drawGloss = [&] (juce::Graphics& g)
    {
        const float gh = juce::jmax (0.42f * d, 0.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x14), 0.0f, 31.5f, juce::Colours::white.withAlpha (0.0f), 0.0f, 31.5f + gh, false));
        g.fillRoundedRectangle (1.5f, 31.5f, juce::jmax (W - 3.0f, 0.0f), gh, 4.0f);
    };
    unlit = juce::Image (juce::Image::ARGB, w, h, true);
    lit = juce::Image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (unlit);
        drawWell (g);
        drawGloss (g);
    }
    {
        juce::Graphics g (lit);
        drawWell (g);
        // +6 dB is the top of the scale, so drawBar fills both bars completely; paint later shows
        // as much of them as the level calls for. The gloss goes on last, over the lit bars as
        // over the dark ones.
        for (const auto& place : barPlaces())
            drawBar (g, { (float) place.x, place.top }, { (float) place.width, place.bottom - place.top }, 6.0f);
        drawGloss (g);
    }
    unlit = onBody (unlit);
    lit = onBody (lit);
}

void Content::Column::paint (juce::Graphics& g)
{
    ++paintCount;
    // Has to run before the clip is computed, which uses the bounds of the unlit picture.
    refreshPictures();
    // Only the part of a picture inside the clip is drawn: an image drawn whole is clipped line
    // by line over its full height, which costs more than copying the few rows a tick changes.
    const auto clip = g.getClipBounds().getIntersection (unlit.getBounds());
    const auto copy = [&g, &clip] (const juce::Image& picture, juce::Rectangle<int> area)
    {
        area = area.getIntersection (clip);
        if (! area.isEmpty())
            g.drawImageAt (picture.getClippedImage (area), area.getX(), area.getY());
    };
    copy (unlit, clip);
    const std::array<float, 2> levels { leftLevel, rightLevel };
    const auto places = barPlaces();
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& place = places[i];
        // With an end at 47.3 the rows from 48 down are copied in full and row 47 is copied at an
        // opacity of about 0.7.
        const float top = litTop (place, levels[i]);
        const int bottom = (int) std::ceil (place.bottom);
        if (place.width <= 0 || ! (top < place.bottom))
            continue;
        // Whole rows of the lit picture, then the row the bar's end covers in part, at that share
        // (what an anti-aliased fill of the bar gives its top row).
        const int fullTop = (int) std::ceil (top);
        copy (lit, { place.x, fullTop, place.width, bottom - fullTop });
        if (const float share = (float) fullTop - top; share > 0.0f)
        {
            // Restores the opacity afterwards; without it the second bar would be drawn as faintly
            // as the first one's end row.
            juce::Graphics::ScopedSaveState save (g);
            g.setOpacity (share);
            copy (lit, { place.x, fullTop - 1, place.width, 1 });
        }
    }
}

void Content::Column::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showSourceMenu (true);
        return;
    }
    // A click on the readout, with 4 pixels of tolerance above and below, restarts the peak. The
    // text follows at the next readout tick, by which time the current level has already raised
    // the peak again.
    if (peakLabel.getBounds().expanded (0, 4).contains (e.getPosition()))
        heldPeak = silentDb;
}

bool Content::Column::keyPressed (const juce::KeyPress& key)
{
    if (owner.handleWidthKeys (key.getKeyCode(), key.getModifiers()))
        return true;
    // Return opens the menu too, as the column's description tells the user.
    const bool shiftF10 = key.getKeyCode() == juce::KeyPress::F10Key && key.getModifiers().isShiftDown();
    // Return counts only without modifiers, whereas F10 needs Shift and tolerates others. Since
    // showSourceMenu looks at Alt, Alt+Shift+F10 opens the menu for all channels and Alt+Return is
    // passed on.
    const bool plainReturn = key.getKeyCode() == juce::KeyPress::returnKey && ! key.getModifiers().isAnyModifierKeyDown();
    if (! shiftF10 && ! plainReturn)
        return false;
    showSourceMenu (false);
    return true;
}

juce::PopupMenu Content::Column::sourceMenu (bool allChannels) const
{
    juce::PopupMenu menu;
    const auto* s = strip.getComponent();
    menu.addSectionHeader (allChannels ? tr ("Meter Source - all channels") : tr ("Meter Source - ") + (s != nullptr ? s->channel().identity().name : juce::String()));
    // -1 matches no item, so a column whose strip is gone shows a menu with nothing ticked. Item
    // ids start at 1 because JUCE reports a dismissed menu as 0.
    const int current = s != nullptr ? s->channel().settings().meterSrc : -1;
    for (int source = 0; source < 3; ++source)
        menu.addItem (source + 1, sourceName (source), true, current == source);
    return menu;
}

void Content::Column::showSourceMenu (bool fromMouse)
{
    // Alt is read once, when the menu opens, and travels with the callback; releasing it while the
    // menu is up changes neither the heading nor the reach of the choice.
    const bool all = juce::ModifierKeys::getCurrentModifiers().isAltDown();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    if (fromMouse)
        options = options.withTargetScreenArea (juce::Rectangle<int> (2, 2).withCentre (juce::Desktop::getMousePosition()));
    else
        options = options.withTargetComponent (this);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    sourceMenu (all).showMenuAsync (options, [safe = juce::Component::SafePointer<Column> (this), all] (int result)
                                    { applySource (safe, all, result); });
}

void Content::Column::applySource (juce::Component::SafePointer<Column> column, bool allChannels, int result)
{
    // The menu answers later, when the column or its strip may already be deleted, so both
    // pointers are checked again. A result of 0 is a dismissed menu and changes nothing.
    if (column == nullptr || column->strip == nullptr || result < 1 || result > 3)
        return;
    const int source = result - 1;
    const auto apply = [source] (ChannelStrip& s)
    {
        s.channel().runEdit (ChannelEdit::set ("meterSource", source, 0, ChannelEdit::Reach::alone));
    };
    auto& strip = *column->strip.getComponent();
    const auto name = strip.channel().identity().name;
    // The column's own strip is edited first, even if it has been hidden since and is no longer in
    // meteredStrips. If it is still there, the loop sets the same source on it once more.
    apply (strip);
    if (allChannels)
        for (auto* s : column->owner.meteredStrips())
            apply (*s);
    A11y::announce (sourceName (source) + tr (" meter") + (allChannels ? tr (", all channels") : ", " + name));
}

void Content::Column::TwoLines::paint (juce::Graphics& g)
{
    // Draws the text over at most two lines inside the border, squeezed no further than the
    // label's minimum horizontal scale.
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());
    const auto area = getBorderSize().subtractedFrom (getLocalBounds());
    g.drawFittedText (getText(), area, getJustificationType(), 2, getMinimumHorizontalScale());
}
} // namespace MeterStripUi
