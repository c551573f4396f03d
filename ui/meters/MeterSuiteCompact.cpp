/*
 * Draws a small live view of one Meter Suite, with four parts that can be folded. A tick looks up
 * the suite, collects its readings and builds a Shown record, rounded to the pixels and decimals
 * the screen can tell apart. Comparing that record with the previous one decides which areas are
 * repainted. Painting takes bands and levels from the stored record, so a partial repaint matches
 * the pixels around it. It also records where each part landed, which the next tick uses to place
 * its repaints and mouseDown uses to find what was clicked. Suites are checked against the live
 * list before use.
 */
#include "ui/meters/MeterSuiteCompact.h"
#include "ui/meters/ShownOnScreen.h"

#include "effects/core/SharedSamples.h"
#include "effects/metering/MeterSuiteEffect.h"
#include "mixer/MeterLaw.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The values are bit positions in partsMask and in the hidden-parts parameter, and indexes into
// foldArrows and foldedHeaders. A hidden mask of 5 folds the loudness and the spectrum. Reordering
// them would change what a stored mask means.
enum Part
{
    loudnessPart = 0,
    levelPart = 1,
    spectrumPart = 2,
    fieldPart = 3
};

constexpr int foldArrowW = 22, foldArrowH = 16, headerH = 16;

float reading (const std::atomic<float>& value)
{
    // Relaxed is enough because each reading stands alone; two readings taken in a row may come
    // from different audio blocks.
    return value.load (std::memory_order_relaxed);
}

juce::String levelText (float db)
{
    return MeterPaint::loudnessText (db);
}

int hiddenMask (const MeterSuiteEffect& effect)
{
    const float v = effect.getParam (MeterSuiteMenus::hiddenParts);
    // The parameter is a float, so it is rounded and kept to the four part bits. A value that is
    // not finite folds nothing.
    return std::isfinite (v) ? juce::jlimit (0, 15, juce::roundToInt (v)) : 0;
}

float meterPosition (float db)
{
    return (float) dbToMeterPosition (std::isfinite (db) ? db : -100.0);
}

/** A number shown with one decimal, as the key of what it shows (not a number has its own). */
int tenths (float value)
{
    // Both -14.26 and -14.31 give -143, so a move between them changes no key and asks for no
    // repaint. The limit keeps the conversion to int in range.
    return std::isfinite (value) ? (int) std::floor (juce::jlimit (-1000.0f, 1000.0f, value) * 10.0f + 0.5f) : std::numeric_limits<int>::min();
}

/** A level on the meter scale, as the pixel it reaches on a span of that many pixels. */
int levelPixel (float db, int spanPx)
{
    return juce::roundToInt (meterPosition (db) * (float) spanPx);
}

/** The bottom of the work area consumed by a gap no larger than what is left. */
void gap (juce::Rectangle<float>& area, float px)
{
    area.removeFromTop (std::min (area.getHeight(), px));
}
} // namespace

MeterSuiteCompact::MeterSuiteCompact()
{
    setTitle (tr ("Meter Suite (pinned)"));
    const auto help = tr ("Loudness, level, spectrum and stereo field of the pinned Meter Suite. Unpin it with Pin to sidebar in its window.");
    setDescription (help);
    setTooltip (help);
    bands.fill (-100.0f);
    startTimerHz (tickHz);
}

MeterSuiteCompact::~MeterSuiteCompact()
{
    stopTimer();
    releasePeakReader();
}

// Gives the peak slot back if the suite it came from still exists. The pointer may be stale, so it
// is looked up in the live list before its serial is read; the order of the conditions matters.
// The serial then tells a new suite at the same address from the old one, whose slot number means
// nothing to it.
void MeterSuiteCompact::releasePeakReader()
{
    const auto& live = meterSuiteInstances;
    if (peakReaderSuite != nullptr && std::find (live.begin(), live.end(), peakReaderSuite) != live.end()
        && peakReaderSuite->serial == peakReaderSerial)
        peakReaderSuite->releasePeakReader (peakReader);
    peakReaderSuite = nullptr;
}

// Finds the suite to show, or null. With no suite set by the owner it is the first live one whose
// pin parameter is on; otherwise it is the set one, as long as it is live and still the same
// instance. Callers look it up again each time instead of keeping the pointer.
MeterSuiteEffect* MeterSuiteCompact::pinnedEffect()
{
    const auto& live = meterSuiteInstances;
    if (effect == nullptr)
    {
        for (auto* suite : live)
            if (suite != nullptr && suite->getParam (MeterSuiteMenus::pinToSidebar) > 0.5f)
                return suite;
        return nullptr;
    }
    if (std::find (live.begin(), live.end(), effect) == live.end())
        return nullptr;
    // A suite made later at the address of the one the owner set is not that suite.
    if (effect != watched)
    {
        // The serial is noted the first time a newly set pointer is found live, and later lookups
        // compare against it.
        watched = effect;
        watchedSerial = effect->serial;
    }
    return effect->serial == watchedSerial ? effect : nullptr;
}

void MeterSuiteCompact::setBackdrop (Backdrop painter)
{
    backdrop = std::move (painter);
    // An opaque component tells JUCE not to draw what lies behind it, so this holds only while
    // there is a painter to fill the ground.
    setOpaque (backdrop != nullptr);
    repaint();
}

const MeterPaint::PeakHold& MeterSuiteCompact::paintedPeaks() const
{
    // Until a first record is stored there is nothing to match on the screen, so the newest hold
    // is used.
    return shownValid ? shown.peaks : peakHold;
}

bool MeterSuiteCompact::isSinglePart() const
{
    const int m = partsMask & 15;
    // Clearing the lowest set bit leaves zero when at most one was set: 4 & 3 is 0, while 5 & 4 is
    // 4. An empty mask therefore counts as single too.
    return (m & (m - 1)) == 0;
}

void MeterSuiteCompact::tick()
{
    auto* suite = pinnedEffect();
    // Presence is compared before the visibility test below, so the owner hears of a suite coming
    // or going even while this view is not showing.
    if ((suite != nullptr) != hadEffect)
    {
        hadEffect = suite != nullptr;
        if (onPresenceChanged != nullptr)
            onPresenceChanged();
    }
    if (suite != nullptr && ShownOnScreen::isShowing (*this))
        refreshReadings (*suite);
}

void MeterSuiteCompact::refreshReadings (MeterSuiteEffect& suiteRef)
{
    auto* suite = &suiteRef;
    // Each view empties a slot of its own: with one shared, two views of a suite would each
    // see only the peaks since the other's last tick.
    if (suite != peakReaderSuite || suite->serial != peakReaderSerial)
    {
        // Must come before the three assignments: it needs the old suite, serial and slot number
        // that they overwrite.
        releasePeakReader();
        peakReader = suite->claimPeakReader();
        peakReaderSuite = suite;
        peakReaderSerial = suite->serial;
    }
    MeterPaint::updatePeakHold (peakHold, *suite, peakReader);
    // A view that never shows the spectrum (a panel of one other part) skips its transform.
    if ((partsMask & (1 << spectrumPart)) != 0)
        bands = spectrum.update (*suite, suite->getParam (MeterSuiteMenus::analyzerSpeed) > 0.5f);

    constexpr size_t ringLength = (size_t) MeterSuiteEffect::stereoRingLength;
    auto& rings = suite->stereoRing;
    if (rings[0].size() == ringLength && rings[1].size() == ringLength)
    {
        // One count serves both copies, so left and right end at the same sample position and form
        // proper pairs for the field.
        const auto count = (uint32_t) suite->stereoWriteCount.load (std::memory_order_acquire);
        SharedSamples::copyNewest (rings[0], count, stereoLeft.data(), stereoLength);
        SharedSamples::copyNewest (rings[1], count, stereoRight.data(), stereoLength);
        stereoCount = (uint16_t) stereoLength;
    }
    else
        stereoCount = 0;

    // The accessible description is renewed on one tick in 15, so assistive tools are not flooded
    // with changes. A correlation that is not finite is given as 0.00.
    if (++tickCount % 15 == 0)
        setDescription (tr ("Meter Suite: ") + levelText (reading (suite->shortTermLufs)) + tr (" LUFS short term, true peak ") + levelText (reading (suite->truePeakDb))
                        + tr (", correlation ") + juce::String (std::isfinite (reading (suite->correlation)) ? reading (suite->correlation) : 0.0f, 2));
    repaintChanged (shownNow (*suite));
}

// Builds what the screen would show now. The rounded entries (layout, loudness, level, spectrum,
// correlation) serve for comparison; the raw peaks, VU values, bands and samples travel along
// because painting or the finer change tests need them. Pixel spans come from the areas set by the
// last paint, so they are zero before the first one.
MeterSuiteCompact::Shown MeterSuiteCompact::shownNow (MeterSuiteEffect& suite) const
{
    Shown now;
    const bool led = suite.getParam (MeterSuiteMenus::meterStyle) > 0.5f;
    // Holds what moves or restyles a part. A difference in any entry makes repaintChanged redraw
    // the whole view, so a new setting that affects the layout belongs here as well.
    now.layout = { partsMask, hiddenMask (suite), led ? 1 : 0, juce::roundToInt (suite.getParam (MeterSuiteMenus::spectrumDisplay)),
                   tenths (suite.getParam (MeterSuiteMenus::vuReference)), getWidth(), getHeight(), tallLevelLayout ? 1 : 0, plainFrames ? 1 : 0, 0 };

    const float truePeak = reading (suite.truePeakDb), correlation = reading (suite.correlation);
    now.loudness = { tenths (reading (suite.shortTermLufs)), tenths (reading (suite.integratedLufs)), tenths (truePeak), tenths (correlation),
                     tenths (reading (suite.loudnessRange)), tenths (reading (suite.peakToLoudness)), MeterPaint::truePeakColour (truePeak) == juce::Colour (meterRed) ? 1 : 0,
                     std::isfinite (correlation) && correlation < 0.0f ? 1 : 0 };

    // The longer side is taken because the bars run across in the flat layout and upwards in the
    // tall one.
    const int levelSpan = std::max (levelArea.getWidth(), levelArea.getHeight());
    if (led)
    {
        // -1 stands for no held peak, which keeps it apart from a peak held at pixel 0.
        const auto heldPixel = [&] (size_t c)
        { return peakHold.held[c] > -99.0f ? levelPixel (peakHold.held[c], levelSpan) : -1; };
        now.level = { levelPixel (peakHold.bar[0], levelSpan), levelPixel (peakHold.bar[1], levelSpan), heldPixel (0), heldPixel (1), tenths (peakHold.max[0]), tenths (peakHold.max[1]) };
    }
    else
    {
        // The needle shows the level relative to the reference: an RMS of -20 dB against a
        // reference of -18 reads -2.
        const float reference = suite.getParam (MeterSuiteMenus::vuReference);
        const auto needle = [&] (size_t c)
        { return juce::roundToInt (MeterPaint::vuNeedleAngle (reading (suite.rmsDb[c]) - reference) * (float) levelSpan); };
        now.level = { needle (0), needle (1), 0, 0, 0, 0 };
    }
    now.peaks = peakHold;
    {
        const float reference = suite.getParam (MeterSuiteMenus::vuReference);
        now.vu = { reading (suite.rmsDb[0]) - reference, reading (suite.rmsDb[1]) - reference };
    }

    const float spectrumSpan = (float) spectrumArea.getHeight();
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const float v = bands[i];
        // The negated test also sends a band that is not a number to 0. On a 120 pixel span -45 dB
        // gives 60, and levels above 0 dB stop at the full height.
        now.spectrum[i] = ! (v >= -90.0f) ? 0 : juce::roundToInt ((std::min (v, 0.0f) + 90.0f) / 90.0f * spectrumSpan);
    }
    now.bands = bands;

    now.left = stereoLeft;
    now.right = stereoRight;
    now.stereoCount = stereoCount;
    const float k = juce::jlimit (-1.0f, 1.0f, std::isfinite (correlation) ? correlation : 0.0f);
    // The offset from the centre of the field, in pixels: a correlation of 0.5 on a width of 200
    // gives 50.
    now.correlation = juce::roundToInt (k * (float) fieldArea.getWidth() * 0.5f);
    return now;
}

// Asks for a repaint of what differs between the stored record and the new one, then stores the
// new one. The areas are also gathered in pendingRepaint, from which paint picks the spectrum
// columns it draws separately.
void MeterSuiteCompact::repaintChanged (const Shown& now)
{
    const bool all = ! shownValid || now.layout != shown.layout;
    juce::RectangleList<int> dirty;
    const auto mark = [this, &dirty] (bool changed, juce::Rectangle<int> area)
    {
        // One pixel around: the parts' edges are drawn anti-aliased on fractional bounds.
        if (! changed || area.isEmpty())
            return;
        area = area.expanded (1).getIntersection (getLocalBounds());
        dirty.add (area);
        repaint (area);
    };
    const bool levelMoved = ! all && now.level != shown.level;
    const bool spectrumMoved = ! all && now.spectrum != shown.spectrum;
    // The samples are compared byte by byte, so one that is not a number equals itself and does
    // not cause a repaint on each tick.
    const bool fieldMoved = ! all
                            && (now.stereoCount != shown.stereoCount || now.correlation != shown.correlation
                                || std::memcmp (now.left.data(), shown.left.data(), sizeof (float) * now.left.size()) != 0
                                || std::memcmp (now.right.data(), shown.right.data(), sizeof (float) * now.right.size()) != 0);
    if (all)
    {
        dirty.add (getLocalBounds());
        repaint();
    }
    else
    {
        mark (now.loudness != shown.loudness, loudnessArea);
        mark (levelMoved, levelArea);
        // The finer repaint needs the box of the last paint at the present size. After a resize
        // the record may already hold the new size while the paint is still to come, so the size
        // is checked against the painted layout too.
        if (spectrumMoved && ! paintedSpectrumBox.isEmpty() && paintedLayout[0] == getWidth() && paintedLayout[1] == getHeight())
        {
            // Only the columns (or the stretches of the curve) that moved, from the picture last
            // asked for to this one.
            auto* suite = pinnedEffect();
            const int style = suite != nullptr ? juce::roundToInt (suite->getParam (MeterSuiteMenus::spectrumDisplay)) : 1;
            auto moved = MeterPaint::spectrumChange (shown.bands.data(), now.bands.data(), (int) now.bands.size(), true, style, paintedSpectrumBox);
            moved.clipTo (getLocalBounds());
            for (const auto& r : moved)
                repaint (r);
            dirty.add (moved);
        }
        else
            mark (spectrumMoved, spectrumArea);
        // The correlation is written beside the loudness numbers too.
        if (fieldMoved && ! paintedFieldBox.isEmpty() && paintedLayout[0] == getWidth() && paintedLayout[1] == getHeight())
        {
            const MeterPaint::FieldFrame before { shown.left.data(), shown.right.data(), std::max (shown.stereoCount, 0) };
            const MeterPaint::FieldFrame after { now.left.data(), now.right.data(), now.stereoCount };
            auto moved = MeterPaint::stereoFieldChange (before, after, true, paintedFieldBox);
            moved.clipTo (getLocalBounds());
            for (const auto& r : moved)
                repaint (r);
            dirty.add (moved);
        }
        else
            mark (fieldMoved, fieldArea);
    }
    // Bands and levels that moved by less than a pixel are not painted: a part on the screen
    // keeps the readings it was last asked to show (and any paint of it shows those), so each
    // repaint covers all that differs from what is there. A part not painted yet shows the
    // newest when it first is.
    const auto paintedBands = shown.bands;
    const auto paintedPeaks = shown.peaks;
    const auto paintedVu = shown.vu;
    shown = now;
    // On a 90 pixel span, a band going from -40.4 to -40.1 dB stays at pixel 50 and the record
    // keeps -40.4. When it reaches -39.4 it moves to pixel 51, and the change is measured from
    // -40.4, which is what the screen shows.
    if (! all && ! spectrumMoved && ! paintedSpectrumBox.isEmpty())
        shown.bands = paintedBands;
    if (! all && ! levelMoved && ! levelArea.isEmpty())
    {
        shown.peaks = paintedPeaks;
        shown.vu = paintedVu;
    }
    shownValid = true;
    lastRepaintRegion = dirty;
    lastRepaintArea = dirty.getBounds();
    // A view that is not painted for a while (off screen) keeps no long list.
    if (pendingRepaint.getNumRectangles() + dirty.getNumRectangles() > 256)
        pendingRepaint = getLocalBounds();
    else
        pendingRepaint.add (dirty);
}

void MeterSuiteCompact::paint (juce::Graphics& g)
{
    // Each operation under a clip of many areas costs as much as its whole bounds under that
    // clip: the LED spectrum's moved columns are painted one by one, each under a clip of its own
    // (they hold only rectangles and pictures, which read the same under any clip), and the
    // rest of the clip after them. Every pixel is painted once.
    const auto pending = std::move (pendingRepaint);
    // A moved-from list has unspecified contents, so it is emptied before later ticks add to it.
    pendingRepaint.clear();
    juce::RectangleList<int> columns;
    if (auto* suite = pinnedEffect(); suite != nullptr && ! paintedSpectrumBox.isEmpty() && juce::roundToInt (suite->getParam (MeterSuiteMenus::spectrumDisplay)) == 1)
        for (const auto& area : pending)
            if (paintedSpectrumBox.getSmallestIntegerContainer().expanded (1).contains (area))
                columns.addWithoutMerging (area);
    // With one column or none there is nothing to gain from separate clips, so a single pass
    // paints the whole clip.
    if (columns.getNumRectangles() <= 1)
    {
        paintParts (g);
        return;
    }
    for (const auto& area : columns)
        if (g.clipRegionIntersects (area))
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (area);
            paintParts (g);
        }
    // The last pass covers the rest of the clip with the columns cut out, and is skipped when they
    // were all of it.
    juce::Graphics::ScopedSaveState save (g);
    for (const auto& area : columns)
        g.excludeClipRegion (area);
    if (! g.isClipEmpty())
        paintParts (g);
}

// Lays out the parts and draws those the clip touches. Each part takes its share of a shrinking
// area: loudness and level from the top, then folded headers, and the spectrum and field split
// what is left. It may run several times in one paint, so the layout must depend only on size and
// settings, not on the clip.
void MeterSuiteCompact::paintParts (juce::Graphics& g)
{
    // Emptied first so that a part that is folded, absent or without a suite leaves no area behind
    // to be clicked or marked for repaint.
    spectrumArea = levelArea = fieldArea = loudnessArea = {};
    foldArrows = {};
    foldedHeaders = {};
    tallBars = {};
    auto* suite = pinnedEffect();
    // What places the parts: with the same as at the last paint, each part's box is the same.
    const std::array<int, 6> layout { getWidth(), getHeight(), partsMask, suite != nullptr ? hiddenMask (*suite) : -1,
                                      suite != nullptr && suite->getParam (MeterSuiteMenus::meterStyle) > 0.5f ? 1 : 0, tallLevelLayout ? 1 : 0 };
    if (backdrop != nullptr)
    {
        juce::Graphics::ScopedSaveState save (g);
        // The opaque middle of a part's kept picture, drawn again where it was, hides the ground.
        if (suite != nullptr && layout == paintedLayout)
            for (const auto& [picture, box] : { std::pair { &spectrumBackground, paintedSpectrumBox }, std::pair { &fieldBackground, paintedFieldBox } })
                if (! box.isEmpty() && picture->bounds == box && picture->core.isValid())
                    g.excludeClipRegion (picture->coreArea);
        if (const auto area = g.getClipBounds().getIntersection (getLocalBounds()); ! area.isEmpty())
            if (const auto picture = backdrop (area); picture.isValid())
                g.drawImageAt (picture, area.getX(), area.getY());
    }
    // Updated only after the ground is drawn, because the exclusion above compares with the layout
    // and boxes of the previous paint. The boxes are cleared before the early return, so without a
    // suite the next tick finds none to repaint finely.
    paintedLayout = layout;
    paintedSpectrumBox = paintedFieldBox = {};
    if (suite == nullptr)
        return;

    const int hidden = hiddenMask (*suite);
    const bool single = isSinglePart();
    // This local name hides the member called shown, which is why the record is reached as
    // this->shown further down.
    const auto shown = [this] (int part)
    { return (partsMask & (1 << part)) != 0; };
    const auto isHidden = [hidden] (int part)
    { return (hidden & (1 << part)) != 0; };
    const float W = (float) getWidth(), H = (float) getHeight();
    auto area = juce::Rectangle<float> (0.0f, 0.0f, W, H);
    const auto header = [&] (int part, juce::Rectangle<float> r)
    {
        MeterPaint::drawHeader (g, MeterSuiteMenus::partName (part), false, r);
        foldedHeaders[(size_t) part] = r.toNearestInt();
    };
    const auto arrowAt = [this] (int part, juce::Rectangle<float> r)
    { foldArrows[(size_t) part] = juce::Rectangle<int> ((int) r.getX(), (int) r.getY(), foldArrowW, foldArrowH); };

    if (shown (loudnessPart))
    {
        if (isHidden (loudnessPart))
        {
            header (loudnessPart, area.removeFromTop (std::min (area.getHeight(), (float) headerH)));
            gap (area, 3.0f);
        }
        else
        {
            // Beside other parts the box takes 16% of the height, between 24 and 34: a view 200
            // high gives 32, one 120 high gives 24.
            const auto box = single ? area : area.removeFromTop (std::min (juce::jlimit (24.0f, 34.0f, 0.16f * H), H));
            arrowAt (loudnessPart, box);
            loudnessArea = box.toNearestInt();
            if (g.clipRegionIntersects (box.getSmallestIntegerContainer()))
            {
                MeterPaint::drawFrame (g, plainFrames, box);
                MeterPaint::drawLoudness (g, single ? box.getWidth() < 200.0f : true, box.reduced (2.0f),
                                          reading (suite->shortTermLufs), reading (suite->integratedLufs), reading (suite->truePeakDb), reading (suite->correlation),
                                          single ? reading (suite->loudnessRange) : -1.0f, reading (suite->peakToLoudness), MeterPaint::frameFill (plainFrames));
            }
            if (! single)
                gap (area, 5.0f);
        }
    }

    if (shown (levelPart))
    {
        if (isHidden (levelPart))
        {
            header (levelPart, area.removeFromTop (std::min (area.getHeight(), (float) headerH)));
            gap (area, 3.0f);
        }
        else
        {
            const bool led = suite->getParam (MeterSuiteMenus::meterStyle) > 0.5f;
            juce::Rectangle<float> section;
            if (led)
            {
                // A quarter of what is left, at most 30 pixels: 100 left gives 25, 200 left gives
                // 30.
                section = single ? area : area.removeFromTop (std::min (std::min (0.25f * area.getHeight(), 30.0f), area.getHeight()));
                levelArea = section.toNearestInt();
                MeterPaint::drawFrame (g, plainFrames, section);
                if (single && tallLevelLayout && section.getHeight() >= 80.0f)
                    paintTallLevels (g, section);
                else
                {
                    const float x = section.getX() + 22.0f, w = std::max (section.getWidth() - 28.0f, 0.0f);
                    const float h1 = std::min (std::max (section.getHeight() - 14.0f, 0.0f), 6.0f);
                    // In a section 30 high both bars are 6 high, starting 7 and 17 pixels down.
                    // The maxima keep heights and gaps from going negative in a very low section.
                    const float y2 = section.getY() + 7.0f + h1 + std::min (4.0f, std::max (section.getHeight() - 14.0f - h1, 0.0f));
                    const float h2 = std::min (6.0f, std::max (section.getBottom() - 7.0f - y2, 0.0f));
                    const auto& peaks = paintedPeaks();
                    MeterPaint::drawGradientBar (g, { x, section.getY() + 7.0f, w, h1 }, peaks.bar[0], peaks.held[0], barPictures[0]);
                    MeterPaint::drawGradientBar (g, { x, y2, w, h2 }, peaks.bar[1], peaks.held[1], barPictures[1]);
                }
            }
            else
            {
                // Limited by the width as well, so the two faces keep a usable shape: 200 by 200
                // left gives 60, not 84.
                section = single ? area : area.removeFromTop (std::min (std::min (0.42f * area.getHeight(), 0.3f * area.getWidth()), area.getHeight()));
                levelArea = section.toNearestInt();
                auto faces = section.reduced (2.0f);
                if (single)
                    faces.removeFromTop (std::min (14.0f, faces.getHeight()));
                const float half = faces.getWidth() / 2.0f;
                const float reference = suite->getParam (MeterSuiteMenus::vuReference);
                const auto vu = [&] (int c)
                { return shownValid ? this->shown.vu[(size_t) c] : reading (suite->rmsDb[(size_t) c]) - reference; };
                if (faces.getWidth() > 4.0f && faces.getHeight() > 4.0f)
                {
                    MeterPaint::drawLevel (g, "L", true, faces.withWidth (half), vu (0));
                    MeterPaint::drawLevel (g, "R", true, { faces.getX() + half + 2.0f, faces.getY(), std::max (half - 2.0f, 0.0f), faces.getHeight() }, vu (1));
                }
            }
            arrowAt (levelPart, section);
            if (! single)
                gap (area, 5.0f);
        }
    }

    if (shown (spectrumPart) && isHidden (spectrumPart))
    {
        header (spectrumPart, area.removeFromTop (std::min (area.getHeight(), (float) headerH)));
        gap (area, 3.0f);
    }
    if (shown (fieldPart) && isHidden (fieldPart))
    {
        // The folded field header goes to the bottom before the split, so an open spectrum gets
        // all the space between the headers.
        header (fieldPart, area.removeFromBottom (std::min (area.getHeight(), (float) headerH)));
        area.removeFromBottom (std::min (area.getHeight(), 3.0f));
    }

    const bool spectrumOpen = shown (spectrumPart) && ! isHidden (spectrumPart);
    const bool fieldOpen = shown (fieldPart) && ! isHidden (fieldPart);
    juce::Rectangle<float> spectrumBox, fieldBox;
    if (spectrumOpen && fieldOpen)
    {
        // A wide rest is split side by side: 200 by 100 gives a spectrum 116 wide, a gap of 5 and
        // a field 79 wide. At 200 by 160 they are stacked instead, 80 and 75 high.
        if (area.getHeight() < 0.55f * area.getWidth())
        {
            spectrumBox = area.removeFromLeft (std::min (0.58f * area.getWidth(), area.getWidth()));
            area.removeFromLeft (std::min (area.getWidth(), 5.0f));
            fieldBox = area;
        }
        else
        {
            spectrumBox = area.removeFromTop (area.getHeight() / 2.0f);
            gap (area, 5.0f);
            fieldBox = area;
        }
    }
    else if (spectrumOpen)
    {
        spectrumBox = area;
        arrowAt (spectrumPart, area);
    }
    else if (fieldOpen)
    {
        fieldBox = area;
        arrowAt (fieldPart, area);
    }
    // Recorded even when the clip misses the part, since the next tick needs the box whichever
    // area this paint covered.
    paintedSpectrumBox = spectrumOpen ? spectrumBox : juce::Rectangle<float>();
    paintedFieldBox = fieldOpen ? fieldBox : juce::Rectangle<float>();
    if (spectrumOpen)
    {
        spectrumArea = spectrumBox.toNearestInt();
        if (g.clipRegionIntersects (spectrumBox.getSmallestIntegerContainer()))
            MeterPaint::drawSpectrum (g, shownValid ? this->shown.bands.data() : bands.data(), (int) bands.size(), true, juce::roundToInt (suite->getParam (MeterSuiteMenus::spectrumDisplay)), spectrumBox,
                                      &spectrumBackground);
    }
    if (fieldOpen)
    {
        fieldArea = fieldBox.toNearestInt();
        // The newest samples can be drawn directly: any change in them counts as a move of the
        // field, so they match the stored record.
        if (g.clipRegionIntersects (fieldBox.getSmallestIntegerContainer()))
            MeterPaint::drawStereoField (g, stereoLeft.data(), stereoRight.data(), stereoCount, true, fieldBox, reading (suite->correlation), &fieldBackground);
    }

    g.setColour (juce::Colour (textDim));
    for (const auto& r : foldArrows)
    {
        if (r.isEmpty())
            continue;
        const auto c = r.toFloat().getCentre();
        juce::Path triangle;
        triangle.addTriangle (c.x - 4.0f, c.y - 2.0f, c.x + 4.0f, c.y - 2.0f, c.x, c.y + 3.0f);
        g.fillPath (triangle);
    }
}

// Draws two upright LED bars with a dB scale on their left and the maximum under each. For a
// section 120 by 128 the block is 96 wide and centred, the scale takes 54, each bar 16 with 10
// between them, and the bars are 86 high above 14 for the text.
void MeterSuiteCompact::paintTallLevels (juce::Graphics& g, juce::Rectangle<float> s)
{
    const float block = std::min (s.getWidth() - 12.0f, 96.0f);
    const float x = s.getX() + 6.0f + (s.getWidth() - 12.0f - block) / 2.0f, top = s.getY() + 22.0f;
    const float barW = juce::jlimit (8.0f, 16.0f, (block - 30.0f) / 2.0f - 3.0f);
    const float scaleW = block - 2.0f * barW - 10.0f;
    const float barsH = std::max (s.getHeight() - 28.0f, 0.0f);
    const float textH = std::min (barsH, 14.0f);
    const float barH = barsH - textH;
    const float bottom = top + barH;

    g.setFont (ZantuLook::font (8.5f, "Regular"));
    g.setColour (juce::Colour (textDim));
    for (const int db : { 0, -6, -12, -20, -30, -40 })
    {
        const float y = bottom - barH * meterPosition ((float) db);
        g.drawText (juce::String (db), juce::Rectangle<float> (x, y - 5.0f, std::max (scaleW - 3.0f, 0.0f), 10.0f), juce::Justification::centredRight, true);
    }

    const auto red = juce::Colour (meterRed).withAlpha ((juce::uint8) 0xff);
    const auto amber = juce::Colour (0xffe0c040u), greenLed = juce::Colour (0xff6dffa6u);
    const auto& peaks = paintedPeaks();
    for (int c = 0; c < 2; ++c)
    {
        const juce::Rectangle<float> bar (x + scaleW + (float) c * (barW + 10.0f), top, barW, barH);
        tallBars[(size_t) c] = bar;
        MeterPaint::drawGradientBar (g, bar, -100.0f, -100.0f); // background and border only
        const auto inner = bar.reduced (1.5f);
        const int count = MeterPaint::tallLedSegments (inner.getHeight());
        // The extra 1.5 stands for the gap the top segment does not need, so the segments fill the
        // bar exactly. An inner height of 88.5 with 30 segments gives a pitch of 3, half of it lit
        // and half gap.
        const float pitch = (inner.getHeight() + 1.5f) / (float) count;
        const int lit = std::min (juce::roundToInt (meterPosition (peaks.bar[(size_t) c]) * (float) count), count);
        const int n = juce::roundToInt (meterPosition (peaks.held[(size_t) c]) * (float) count);
        // Position 0.52 of 30 segments rounds to 16, so segment 15 is marked. A held peak too low
        // to fill a segment still marks the lowest one, and -1 marks none.
        const int heldIndex = peaks.held[(size_t) c] > -99.0f ? (n <= 0 ? 0 : std::min (n, count) - 1) : -1;
        for (int i = 0; i < count; ++i)
        {
            const juce::Rectangle<float> seg (inner.getX(), inner.getBottom() - (float) (i + 1) * pitch + 1.5f, inner.getWidth(), pitch - 1.5f);
            const float f = ((float) i + 0.5f) / (float) count;
            // The colour follows the segment's own centre on the scale, not the level, so a loud
            // signal keeps its lower segments green.
            const auto colour = f >= meterPosition (-3.0f) ? red : (f >= meterPosition (-12.0f) ? amber : greenLed);
            const bool isLit = i < lit, isHeld = i == heldIndex;
            if (isLit || isHeld)
            {
                g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
                g.fillRect (seg.expanded (1.0f));
                g.setColour (colour.withAlpha ((juce::uint8) (isLit ? 0xf2 : 0xcc)));
            }
            else
                g.setColour (juce::Colour (0x126dffa6u));
            g.fillRect (seg);
        }
        const float peak = peaks.max[(size_t) c];
        g.setFont (ZantuLook::font (9.0f, "Regular"));
        g.setColour (peak >= 0.0f ? juce::Colour (meterRed) : juce::Colours::white);
        g.drawText (levelText (peak), juce::Rectangle<float> (bar.getCentreX() - 20.0f, bottom, 40.0f, textH), juce::Justification::centred, true);
    }
}

// Tests the click against the rectangles left by the last paint. A popup click opens the menu of
// the spectrum or level under it, or the parts menu elsewhere; any other click folds or unfolds
// the part whose header or arrow it hits.
void MeterSuiteCompact::mouseDown (const juce::MouseEvent& e)
{
    auto* suite = pinnedEffect();
    if (suite == nullptr)
        return;
    const auto at = e.getPosition();
    // The menu's callback may run after this view is gone, so it holds a safe pointer instead of
    // this.
    auto again = [safe = juce::Component::SafePointer<MeterSuiteCompact> (this)]
    {
        if (safe != nullptr)
            safe->repaint();
    };
    if (e.mods.isPopupMenu())
    {
        if (spectrumArea.contains (at))
            MeterSuiteMenus::spectrum (*suite, again);
        else if (levelArea.contains (at))
            MeterSuiteMenus::level (*suite, again);
        else
            MeterSuiteMenus::parts (*suite, again);
        return;
    }
    for (int part = 0; part < 4; ++part)
    {
        if (! foldedHeaders[(size_t) part].contains (at) && ! foldArrows[(size_t) part].contains (at))
            continue;
        // Flips the one bit: with a mask of 2, a click on the level header gives 0 and one on the
        // loudness arrow gives 3.
        const int hidden = hiddenMask (*suite) ^ (1 << part);
        suite->setParamClamped (MeterSuiteMenus::hiddenParts, (float) hidden);
        A11y::announce (MeterSuiteMenus::partName (part) + ((hidden & (1 << part)) != 0 ? tr (" hidden") : tr (" shown")));
        repaint();
        return;
    }
}

std::unique_ptr<juce::AccessibilityHandler> MeterSuiteCompact::createAccessibilityHandler()
{
    // The parts are painted, not child components, so the view is presented as one image with the
    // title and description set above.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}
