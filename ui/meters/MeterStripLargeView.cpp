// The Large view: its layout, split grab and title keys, the analysis of the
// suite's mono ring into 320 bands and a spectrogram row, its painting, and
// the body's switch (Content::setLarge) that creates and destroys it.

#include "ui/meters/MeterStripLargeView.h"
#include "ui/meters/ShownOnScreen.h"

#include "effects/core/SharedSamples.h"
#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/meters/MeterStripPanels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MeterStripUi
{
namespace
{
// A transform of order 13 takes 8192 samples; the ring, the window and the input buffer must have
// that same length.
constexpr int fftOrder = 13;
// The split is the spectrum's share of the height both plots have together, not of the whole view.
constexpr float minSplit = 0.15f, maxSplit = 0.85f, defaultSplit = 0.45f;
constexpr float keyHeight = 16.0f, labelHeight = 13.0f, grabHeight = 8.0f, minPlotsForGrab = 90.0f, minHalf = 30.0f;
// decades is the ratio of the highest to the lowest frequency, 20000 / 20 = 1000, and so the base
// of the logarithmic axis and of the band edges.
constexpr double lowestHz = 20.0, decades = 1000.0, lowestRate = 8000.0;

constexpr juce::uint32 plotBackground = 0xff07080b, gridColour = 0xff23262c, fillColour = 0x2e5aa8e8, curveColour = 0xff5aa8e8,
                       peakColour = 0xffe8c84a, labelColour = 0xff94969e, keyText = 0xffd9a35a, keyTextLit = 0xffe5c191;
constexpr juce::uint32 mapStops[] = { 0xff000000, 0xff12305a, 0xff1d8a9a, 0xffe8c84a, 0xffe0503a };

struct FrequencyLabel
{
    double hz;
    const char* text;
};
// Must stay in rising order: labelPlaces compares each label only with the last one it placed.
constexpr FrequencyLabel frequencyLabels[] = { { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" }, { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" } };

/** Where a frequency sits along a width that spans 20 Hz to 20 kHz logarithmically. */
float logPosition (double hz) { return (float) (std::log (hz / lowestHz) / std::log (decades)); }

/** The plot's y of a level: 0 dB at the top, -96 dB and below at the bottom. */
float levelY (const juce::Rectangle<float>& area, float db)
{
    // A level of -24 dB gives v = 72, so the point lies 72 / 96 = three quarters of the height
    // above the bottom edge.
    const float v = db < -96.0f ? 0.0f : std::min (db, 0.0f) + 96.0f;
    return area.getBottom() - v / 96.0f * area.getHeight();
}

juce::Path curveOf (const std::array<float, LargeView::numBands>& levels, const juce::Rectangle<float>& area)
{
    juce::Path p;
    for (int i = 0; i < LargeView::numBands; ++i)
    {
        // Dividing by numBands - 1 puts the first band on the left edge and the last one exactly
        // on the right edge, so the filled shape in paint closes without a gap.
        const float x = area.getX() + (float) i * area.getWidth() / (float) (LargeView::numBands - 1);
        const float y = levelY (area, levels[(size_t) i]);
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return p;
}
} // namespace

//==================================================================================================
LargeView::TitleKey::TitleKey (const juce::String& text) : juce::Button (text), caption (text)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setFolded (false);
}

void LargeView::TitleKey::setFolded (bool isFolded)
{
    folded = isFolded;
    // The state goes into the title, for screen readers; the painted caption stays the same and
    // the triangle shows the fold.
    setTitle (folded ? caption + tr (", folded") : caption);
    setTooltip (folded ? tr ("Click to show it") : tr ("Click to fold it away"));
    repaint();
}

void LargeView::TitleKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float cx = std::min (W, 18.0f) / 2.0f, cy = H / 2.0f;
    juce::Path p;
    if (folded)
        p.addTriangle (cx - 2, cy - 4, cx - 2, cy + 4, cx + 3, cy);
    else
        p.addTriangle (cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 3);
    // The view keeps its own dark colours in every theme: the fold triangle takes its labels'
    // grey, not the theme's dim text (dark in a light theme).
    g.setColour (juce::Colour (labelColour));
    g.fillPath (p);
    g.setColour (juce::Colour (highlighted || down || hasKeyboardFocus (false) ? keyTextLit : keyText));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (caption, juce::Rectangle<float> (18.0f, 0.0f, std::max (W - 18.0f, 0.0f), H), juce::Justification::centredLeft, true);
}

//==================================================================================================
LargeView::LargeView (std::function<MeterSuiteEffect*()> sourceFn)
    : spectrumKey (tr ("SPECTRUM ANALYZER")),
      spectrogramKey (tr ("SPECTROGRAM (10 s, newest on top)")),
      source (std::move (sourceFn)),
      window ((size_t) size),
      input ((size_t) size, 0.0f),
      work ((size_t) size * 2, 0.0f),
      spectrogram (juce::Image::ARGB, numBands, historyRows, true),
      splitGrab (tr ("Spectrum and spectrogram height"), false)
{
    fft.prepare (fftOrder);
    // A Hann window: 0 at both ends and 1 in the middle. Its mean of one half halves the
    // transform's magnitudes, which the factor 4 / size in analyse makes up for.
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1)));
    // The same floor that analyse gives to silence, so a view that has heard nothing starts at
    // rest.
    smoothed.fill (-100.0f);
    peakHold.fill (-100.0f);
    spectrogram.clear (spectrogram.getBounds(), juce::Colour (0xff000000));
    // Its card picture covers every pixel: the spectrum's repaints stop at the view.
    setOpaque (true);

    setTitle (tr ("Spectrum analyzer and spectrogram"));
    setDescription (tr ("Large view of the Meter Suite input: the spectrum with its peak hold on top, the spectrogram of the last 10 seconds below."));
    setTooltip (tr ("Spectrum analyzer (yellow = peak hold) and spectrogram of the last 10 seconds (newest on top)"));

    // A drag reports its distance from the press, so it is added to the height at the press.
    // Adding it to the current height would count earlier movement again with every event.
    splitGrab.onStart = [this]
    { dragStartHeight = spectrumArea.getHeight(); };
    splitGrab.onDrag = [this] (int d)
    { applySplitFrom (dragStartHeight, d); };
    // A key step is a single change, so it starts from the present height.
    splitGrab.onStep = [this] (int s)
    { applySplitFrom (spectrumArea.getHeight(), s); };
    splitGrab.onReset = [this]
    {
        split = defaultSplit;
        resized();
        repaint();
    };
    // The owner hears of the split only when a gesture ends, not at each mouse move. A reset
    // reaches it this way too, through the onEnd that follows onReset.
    splitGrab.onEnd = [this]
    {
        if (onSplitChanged != nullptr)
            onSplitChanged (split);
    };
    spectrumKey.onClick = [this]
    { setFolds (spectrumKey, ! spectrumKey.folded, spectrogramKey.folded); };
    spectrogramKey.onClick = [this]
    { setFolds (spectrogramKey, spectrumKey.folded, ! spectrogramKey.folded); };
    addAndMakeVisible (splitGrab);
    addAndMakeVisible (spectrumKey);
    addAndMakeVisible (spectrogramKey);
    startTimerHz (30);
}

LargeView::~LargeView() { stopTimer(); }

void LargeView::applySplitFrom (float startHeight, int distance)
{
    // With plotsHeight 200, a start height of 90 and a distance of 30 the share is 120 / 200 =
    // 0.6. plotsHeight comes from the last resized(), and the lower limit of 1 keeps the division
    // valid before the first layout.
    const float v = (startHeight + (float) distance) / std::max (plotsHeight, 1.0f);
    split = v < minSplit ? minSplit : std::min (v, maxSplit);
    resized();
    repaint();
}

void LargeView::setFolds (TitleKey& clicked, bool spectrumFolded, bool spectrogramFolded)
{
    // Both keys are set first because resized() reads their folded flags, and the announcement
    // below reads the clicked key's new state.
    spectrumKey.setFolded (spectrumFolded);
    spectrogramKey.setFolded (spectrogramFolded);
    resized();
    repaint();
    A11y::announce (clicked.caption + (clicked.folded ? tr (", folded") : tr (", shown")));
    if (onFoldsChanged != nullptr)
        onFoldsChanged (spectrumFolded, spectrogramFolded);
}

void LargeView::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    cardArea = { 6.0f, 4.0f, std::max (W - 12.0f, 0.0f), std::max (H - 8.0f, 0.0f) };
    // resized() also runs for every split and fold change, so the card is painted again only when
    // the size of the view differs.
    if (cardPicture.getWidth() != getWidth() || cardPicture.getHeight() != getHeight())
    {
        cardPicture = {};
        // With no area the picture stays a null image, which paint tests for.
        if (getWidth() > 0 && getHeight() > 0)
        {
            juce::Image card (juce::Image::ARGB, getWidth(), getHeight(), true);
            {
                // The inner scope ends the Graphics object, and with it the drawing into the
                // image, before onBody uses the picture.
                juce::Graphics g (card);
                paintCard (g, cardArea.getPosition(), { cardArea.getWidth(), cardArea.getHeight() }, 5.0f);
            }
            // On the body's ground, around the card too: the view is opaque.
            cardPicture = onBody (card);
        }
    }
    const float x = 14.0f, w = std::max (cardArea.getWidth() - 16.0f, 0.0f);
    juce::Rectangle<float> rest (x, 8.0f, w, std::max (cardArea.getHeight() - 8.0f, 0.0f));
    // A plot that gets no place below keeps an empty area, which paint and the repaint logic take
    // as not shown.
    labelRow = spectrumArea = spectrogramArea = {};

    // Each strip is cut to the height that is left, so a very low view gives empty parts and never
    // negative heights.
    spectrumKey.setBounds (rest.removeFromTop (std::min (rest.getHeight(), keyHeight)).toNearestInt());
    const bool aFolded = spectrumKey.folded, gFolded = spectrogramKey.folded;
    if (! (aFolded && gFolded))
        labelRow = rest.removeFromBottom (std::min (rest.getHeight(), labelHeight));
    const float R = rest.getHeight(), y1 = rest.getY();

    // The grab needs both plots open and enough height for each to keep its minimum of 30 px.
    if (! aFolded && ! gFolded && R >= minPlotsForGrab)
    {
        splitGrab.setVisible (true);
        // The 24 px are the grab (8) and the spectrogram's key (16). With R = 300 and a split of
        // 0.45, plotsHeight is 276, the spectrum gets 124 and the spectrogram 300 - 124 - 24 =
        // 152.
        plotsHeight = std::max (R - 24.0f, 60.0f);
        float S = std::round (plotsHeight * split);
        S = S < minHalf ? minHalf : std::min (S, plotsHeight - minHalf);
        S = std::min (S, R);
        spectrumArea = { x, y1, w, S };
        rest.removeFromTop (S);
        splitGrab.setBounds (rest.removeFromTop (std::min (rest.getHeight(), grabHeight)).toNearestInt());
        spectrogramKey.setBounds (rest.removeFromTop (std::min (rest.getHeight(), keyHeight)).toNearestInt());
        spectrogramArea = rest;
        return;
    }
    splitGrab.setVisible (false);
    plotsHeight = std::max (R - keyHeight, 60.0f);
    // With the spectrum folded, the second key moves up under the first and the spectrogram takes
    // the rest. Otherwise that key sits at the bottom and the spectrum takes the rest; this
    // includes two open plots in less than 90 px, where the spectrogram gets no area.
    if (aFolded)
    {
        spectrogramKey.setBounds (rest.removeFromTop (std::min (R, keyHeight)).toNearestInt());
        if (! gFolded)
            spectrogramArea = rest;
    }
    else
    {
        spectrogramKey.setBounds (rest.removeFromBottom (std::min (R, keyHeight)).toNearestInt());
        spectrumArea = rest;
    }
}

//==================================================================================================
std::pair<int, int> LargeView::bandBins (int band, double sampleRate)
{
    // A rate that is not finite, or is below 8000, is replaced by 8000, which also rules out a
    // division by zero.
    const double fs = std::isfinite (sampleRate) && sampleRate >= lowestRate ? sampleRate : lowestRate;
    // Returns the half-open range of transform bins for a band. At 48 kHz band 0 spans 20 to 20.4
    // Hz and gives {3, 4}; band 319 reaches 20 kHz and gives {3340, 3414}.
    const double f0 = lowestHz * std::pow (decades, band / (double) numBands);
    const double f1 = lowestHz * std::pow (decades, (band + 1) / (double) numBands);
    int lo = (int) (f0 / fs * size);
    // Starting at bin 1 leaves out the constant offset in bin 0; the upper limit keeps bands
    // beyond half the sample rate on the last usable bin.
    lo = lo < 2 ? 1 : std::min (lo, size / 2 - 1);
    int hi = std::min ((int) std::ceil (f1 / fs * size), size / 2);
    // Low bands can be narrower than a bin. At 192 kHz band 0 gives lo = 1 and hi = 1, and becomes
    // {1, 2}, so a band always has a bin to read.
    if (lo >= hi)
        hi = lo + 1;
    return { lo, hi };
}

juce::Colour LargeView::spectrogramColour (float db)
{
    // Spreads -96 to -6 dB over the four gaps between the five colours. -51 dB gives t = 2,
    // exactly the third colour; from -6 dB up t is 4, so k is held at 3 and the blend is fully the
    // last colour.
    const float t = juce::jlimit (0.0f, 1.0f, (db + 96.0f) / 90.0f) * 4.0f;
    const int k = std::min ((int) t, 3);
    return juce::Colour (mapStops[k]).interpolatedWith (juce::Colour (mapStops[k + 1]), t - (float) k);
}

void LargeView::updateAnalysis()
{
    if (! ShownOnScreen::isShowing (*this) || source == nullptr)
        return;
    if (auto* suite = source())
        analyse (*suite);
}

void LargeView::analyse (MeterSuiteEffect& suite)
{
    // The copy and the window loop rely on a ring of exactly size samples, so another length is
    // not analysed.
    const auto& ring = suite.analyserRing;
    if (ring.size() != (size_t) size)
        return;
    // The count is the writer's unsigned running count: the copy masks it (& 8191), so a count
    // past 2^31 or below the copy length reads the right slots.
    const auto count = (uint32_t) suite.analyserPos.load (std::memory_order_acquire);
    // A settled view whose samples since its last analysis are all silence would show the same
    // again: nothing is copied, transformed or repainted.
    if (settled.holds (ring, count, size) && spectrumArea == shownSpectrumArea)
    {
        lastRepaintArea = {};
        return;
    }
    ++analyses;
    SharedSamples::copyNewest (ring, count, input.data(), size);
    // The transform works in place and leaves its results here, so the whole double-length buffer
    // is cleared. When the transform is skipped, the bands then read zeros and not the previous
    // spectrum.
    std::fill (work.begin(), work.end(), 0.0f);
    float loudest = 0.0f;
    bool silent = true;
    for (size_t i = 0; i < (size_t) size; ++i)
    {
        // Silence is judged on the raw samples, because the window is 0 at its first sample: a
        // lone sample there leaves loudest at 0, yet the input is not silent.
        silent = silent && input[i] == 0.0f;
        work[i] = input[i] * window[i];
        loudest = std::max (loudest, std::abs (work[i]));
    }
    // Kept to find out, at the end, whether this pass still moved a curve.
    const auto before = smoothed;
    const auto heldBefore = peakHold;
    // Silence transforms to zeros: the transform is skipped.
    if (loudest > 0.0f)
        fft.magnitudes (work.data());

    const double fs = suite.sampleRate.load (std::memory_order_relaxed);
    for (int i = 0; i < numBands; ++i)
    {
        // A band takes its strongest bin, not a sum, so a tone reads the same in a narrow low band
        // as in a high band that covers dozens of bins.
        const auto [lo, hi] = bandBins (i, fs);
        float m = 0.0f;
        for (int k = lo; k < hi; ++k)
            m = std::max (m, std::abs (work[(size_t) k]));
        // A sine of amplitude 1 centred on a bin has a magnitude of size / 4 after the window, so
        // the factor brings it to 1, which is 0 dB.
        const float linear = m * 4.0f / (float) size;
        const float level = linear > 0.0f ? std::max (20.0f * std::log10 (linear), -100.0f) : -100.0f;
        auto& s = smoothed[(size_t) i];
        // Moves a fixed fraction of the remaining distance on each pass, with separate factors for
        // rising and falling levels.
        s += (level - s) * (level > s ? riseFactor : fallFactor);
        // The held peak sinks by a constant step but never below the smoothed curve, which lifts
        // it again at once.
        peakHold[(size_t) i] = std::max (peakHold[(size_t) i] - peakFallPerTick, s);
    }

    juce::Rectangle<int> dirty;
    const auto mark = [this, &dirty] (juce::Rectangle<float> area)
    {
        // The margin of 2 px covers the width of the curve's stroke, which reaches past the plot's
        // edge.
        const auto r = area.getSmallestIntegerContainer().expanded (2).getIntersection (getLocalBounds());
        if (r.isEmpty())
            return;
        dirty = dirty.isEmpty() ? r : dirty.getUnion (r);
        repaint (r);
    };

    bool curvesMoved = spectrumArea != shownSpectrumArea;
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        // Compares whole pixels, so a change too small to see causes no repaint. The loop still
        // visits every band after the first difference, because it also records the positions for
        // the next pass.
        const int curve = juce::roundToInt (levelY (spectrumArea, smoothed[i])), peak = juce::roundToInt (levelY (spectrumArea, peakHold[i]));
        curvesMoved = curvesMoved || curve != shownCurve[i] || peak != shownPeak[i];
        shownCurve[i] = curve;
        shownPeak[i] = peak;
    }
    shownSpectrumArea = spectrumArea;
    if (curvesMoved)
        mark (spectrumArea);

    // Scroll the history down one row in place, then write the newest row at the top; a history
    // of one colour that gets one more row of it stays as it is.
    {
        const juce::Image::BitmapData bits (spectrogram, juce::Image::BitmapData::readWrite);
        bool sameAsTop = true;
        for (int j = 0; j < numBands && sameAsTop; ++j)
            sameAsTop = bits.getPixelColour (j, 0) == spectrogramColour (smoothed[(size_t) j]);
        // Counts successive rows that match the top one; any different row starts again at 0. Once
        // the count reaches historyRows, scrolling would give the same picture, so both the scroll
        // and the repaint are left out.
        sameRows = sameAsTop ? std::min (sameRows + 1, historyRows) : 0;
        if (sameRows < historyRows)
        {
            // Runs from the bottom up, as each row takes the one above it. From the top down, row
            // 0 would be copied into every row.
            for (int row = historyRows - 1; row > 0; --row)
                std::memmove (bits.getLinePointer (row), bits.getLinePointer (row - 1), (size_t) bits.lineStride);
            for (int j = 0; j < numBands; ++j)
                bits.setPixelColour (j, 0, spectrogramColour (smoothed[(size_t) j]));
        }
    }
    if (sameRows < historyRows)
    {
        spectrogramShownStale = true;
        // Counts the rows added since the last paint. After three passes without a paint,
        // refreshSpectrogramShown has three rows to scale; more than the whole history is never
        // needed.
        rowsBehind = std::min (rowsBehind + 1, historyRows);
        mark (spectrogramArea);
    }
    lastRepaintArea = dirty;
    // Settled: silence in, and nothing it would change left to change.
    const bool unchanged = silent && smoothed == before && peakHold == heldBefore && sameRows >= historyRows;
    settled.note (unchanged ? &ring : nullptr, count);
}

//==================================================================================================
std::vector<std::pair<int, float>> LargeView::labelPlaces (float left, float width)
{
    std::vector<std::pair<int, float>> places;
    // Each label is kept 15 px inside the row's ends; a row narrower than two such margins
    // leaves no place for any.
    if (! (width >= 30.0f))
        return places;
    const float right = left + width;
    float previous = 0.0f;
    for (int i = 0; i < (int) std::size (frequencyLabels); ++i)
    {
        // The limits are in order only because the width is at least 30 here, as jlimit requires.
        const float x = juce::jlimit (left + 15.0f, right - 15.0f, left + logPosition (frequencyLabels[i].hz) * width);
        // Labels need 26 px between their centres. With left = 14 and width = 300, "20" sits at
        // 29, "50" would sit at about 54 and is dropped, and "100" at about 84 fits.
        if (! places.empty() && x - 13.0f < previous + 13.0f)
            continue;
        places.emplace_back (i, x);
        previous = x;
    }
    return places;
}

namespace
{
/** Where a destination pixel centre falls between two source pixels: the first, and the share of the second. */
std::pair<int, float> sourceTap (int d, int destSize, int sourceSize)
{
    // Shrinking 320 pixels to 160, pixel 0 falls at 0.5 * 2 - 0.5 = 0.5: halfway between source
    // pixels 0 and 1. The index stops one short of the last pixel, which is then reached with a
    // share of 1.
    const float at = juce::jlimit (0.0f, (float) (sourceSize - 1), ((float) d + 0.5f) * (float) sourceSize / (float) destSize - 0.5f);
    const int i = std::min ((int) at, std::max (sourceSize - 2, 0));
    return { i, at - (float) i };
}
} // namespace

void LargeView::pushWideRow (int historyRow)
{
    // wideRows is a ring of rows: the newest goes one slot before the previous newest, so nothing
    // has to be moved. Adding historyRows keeps the index from turning negative.
    wideNewest = (wideNewest + historyRows - 1) % historyRows;
    auto* out = wideRows.data() + (size_t) wideNewest * (size_t) wideWidth * 3;
    const juce::Image::BitmapData from (spectrogram, juce::Image::BitmapData::readOnly);
    const auto* row = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (historyRow));
    const int sw = spectrogram.getWidth();
    for (int x = 0; x < wideWidth; ++x)
    {
        const auto [col, share] = sourceTap (x, wideWidth, sw);
        const float fx = share; // a copy: clang 14 cannot capture a structured binding
        const auto& a = row[col];
        const auto& b = row[std::min (col + 1, sw - 1)];
        const auto lerp = [fx] (juce::uint8 p, juce::uint8 q)
        { return (juce::uint8) juce::roundToInt ((float) p + ((float) q - (float) p) * fx); };
        // In the byte order of an RGB image's pixels, so a shown row is a straight blend of two.
        juce::PixelRGB pixel;
        pixel.setARGB (0xff, lerp (a.getRed(), b.getRed()), lerp (a.getGreen(), b.getGreen()), lerp (a.getBlue(), b.getBlue()));
        std::memcpy (out + 3 * x, &pixel, 3);
    }
}

void LargeView::refreshSpectrogramShown (juce::Rectangle<int> area)
{
    // Only the size matters: a plot that has merely moved is drawn from the same picture.
    if (! spectrogramShownStale && spectrogramShown.getBounds() == area.withZeroOrigin())
        return;
    spectrogramShownStale = false;
    const int w = area.getWidth(), h = area.getHeight();
    // The new image is not cleared, since the loop below writes every byte of it.
    if (spectrogramShown.getWidth() != w || spectrogramShown.getHeight() != h)
        spectrogramShown = juce::Image (juce::Image::RGB, w, h, false);

    // The rows scaled across once, when they arrive (all of them after a width change); the
    // vertical scaling below is a blend of two such rows per shown row.
    if (wideWidth != w)
    {
        wideWidth = w;
        wideRows.assign ((size_t) w * 3 * historyRows, 0);
        rowsBehind = historyRows;
    }
    // Goes from the oldest pending row to the newest, because each push places its row in front of
    // the others.
    for (int r = rowsBehind - 1; r >= 0; --r)
        pushWideRow (r);
    rowsBehind = 0;

    const juce::Image::BitmapData to (spectrogramShown, juce::Image::BitmapData::writeOnly);
    const size_t rowBytes = (size_t) w * 3;
    for (int y = 0; y < h; ++y)
    {
        const auto [row, fy] = sourceTap (y, h, historyRows);
        // The blend uses whole numbers with weights out of 256. For 100 above, 200 below and a
        // share of 0.25 the weight is 64: (100 * 192 + 200 * 64 + 128) >> 8 = 125. The 128 rounds
        // to nearest.
        const int weight = juce::roundToInt (fy * 256.0f);
        const auto* upper = wideRows.data() + (size_t) ((wideNewest + row) % historyRows) * rowBytes;
        // The row is limited before the ring index wraps; otherwise the oldest row would be
        // blended with the newest.
        const auto* lower = wideRows.data() + (size_t) ((wideNewest + std::min (row + 1, historyRows - 1)) % historyRows) * rowBytes;
        auto* out = to.getLinePointer (y);
        jassert (to.pixelStride == 3 && sizeof (juce::PixelRGB) == 3);
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = (juce::uint8) ((upper[i] * (256 - weight) + lower[i] * weight + 128) >> 8);
    }
}

void LargeView::paint (juce::Graphics& g)
{
    // Pictures are drawn only where the clip is: an image drawn whole is clipped line by line
    // over its full height.
    const auto clip = g.getClipBounds();
    if (const auto area = clip.getIntersection (cardPicture.getBounds()); cardPicture.isValid() && ! area.isEmpty())
        g.drawImageAt (cardPicture.getClippedImage (area), area.getX(), area.getY());

    const auto& a = spectrumArea;
    // Building and stroking the curves is skipped when only another part of the view is being
    // painted.
    const bool spectrumShown = g.clipRegionIntersects (a.getSmallestIntegerContainer());
    g.setColour (juce::Colour (plotBackground));
    g.fillRect (a);
    g.setColour (juce::Colour (gridColour));
    // The lines for 0 and -96 dB are left out because they are the plot's own edges. Cutting to
    // whole pixels keeps the lines sharp.
    if (a.getWidth() > 0.0f)
        for (int db = -12; db >= -84; db -= 12)
            g.fillRect (a.getX(), (float) (int) (a.getBottom() - (float) (db + 96) / 96.0f * a.getHeight()), a.getWidth(), 1.0f);
    if (a.getHeight() > 0.0f)
        for (double hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
            g.fillRect ((float) (int) (a.getX() + logPosition (hz) * a.getWidth()), a.getY(), 1.0f, a.getHeight());

    if (! a.isEmpty() && spectrumShown)
    {
        const auto curve = curveOf (smoothed, a);
        auto filled = curve;
        // The copy is led down to both bottom corners for the fill; the curve itself stays open,
        // so its stroke does not run along the edges.
        filled.lineTo (a.getRight(), a.getBottom());
        filled.lineTo (a.getX(), a.getBottom());
        filled.closeSubPath();
        g.setColour (juce::Colour (fillColour));
        g.fillPath (filled);
        g.setColour (juce::Colour (curveColour));
        g.strokePath (curve, juce::PathStrokeType (1.5f));
        g.setColour (juce::Colour (peakColour));
        g.strokePath (curveOf (peakHold, a), juce::PathStrokeType (1.0f));
    }

    if (const auto shownArea = spectrogramArea.toNearestInt(); ! shownArea.isEmpty() && spectrogram.isValid() && g.clipRegionIntersects (shownArea))
    {
        // Scaling is done here and not in analyse, so several new rows between two paints cost one
        // refresh.
        refreshSpectrogramShown (shownArea);
        g.setOpacity (1.0f); // the curves' colours set last must not fade it
        if (const auto part = clip.getIntersection (shownArea); ! part.isEmpty())
            g.drawImageAt (spectrogramShown.getClippedImage (part - shownArea.getPosition()), part.getX(), part.getY());
    }

    g.setColour (juce::Colour (labelColour));
    g.setFont (juce::Font (10.5f));
    if (labelRow.getHeight() > 0.0f && g.clipRegionIntersects (labelRow.getSmallestIntegerContainer()))
        for (const auto& [index, x] : labelPlaces (labelRow.getX(), labelRow.getWidth()))
            g.drawText (frequencyLabels[index].text, juce::Rectangle<float> (x - 15.0f, labelRow.getY(), 30.0f, labelRow.getHeight()), juce::Justification::centred, false);

    if (! a.isEmpty() && (source == nullptr || source() == nullptr))
        g.drawText (tr ("No input"), a, juce::Justification::centred, false);
}

//==================================================================================================
void Content::setLarge (bool on, bool announce)
{
    largeButton.setToggleState (on, juce::dontSendNotification);
    if (! on)
    {
        largeView.reset();
    }
    else if (largeView == nullptr)
    {
        largeView = std::make_unique<LargeView> ([this]
                                                 { return currentSuite(); });
        auto& v = *largeView;
        // The stored share is brought into the range a drag allows before the first layout uses
        // it.
        v.split = juce::jlimit (minSplit, maxSplit, spectrumShare);
        v.resized();
        v.repaint();
        v.onSplitChanged = [this] (float s)
        {
            spectrumShare = s;
            layoutString();
        };
        // Sets the keys directly and not through setFolds, so restoring the folds neither
        // announces them nor reports a change.
        v.spectrumKey.setFolded (analyserFolded);
        v.spectrogramKey.setFolded (spectrogramFolded);
        v.resized();
        v.repaint();
        v.onFoldsChanged = [this] (bool a, bool g)
        {
            analyserFolded = a;
            spectrogramFolded = g;
            layoutString();
        };
        addAndMakeVisible (v);
    }
    refreshSuitePicker();
    resized();
    // Without announce the view still switches, but nothing is stored, reported to onLargeChanged
    // or spoken.
    if (! announce)
        return;
    if (host.setLargeShown != nullptr)
        host.setLargeShown (on);
    if (onLargeChanged != nullptr)
        onLargeChanged (on);
    A11y::announce (on ? tr ("Large view on") : tr ("Large view off"));
}
} // namespace MeterStripUi
