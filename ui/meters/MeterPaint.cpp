#include "ui/meters/MeterPaint.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "mixer/MeterLaw.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace MeterPaint
{
namespace
{
constexpr juce::uint32 fieldGreen = 0x6dffa6;

juce::Colour green (juce::uint8 alpha)
{
    return juce::Colour ((juce::uint32) alpha << 24 | fieldGreen);
}

float finiteOr (float value, float fallback)
{
    return std::isfinite (value) ? value : fallback;
}

float fieldDotDiameter (bool compact) { return compact ? 1.4f : 1.8f; }

/** How far past its pixel a dot of that diameter lays any of its glow (as drawFieldDots lays it). */
int fieldDotReach (float diameter) { return (int) std::ceil (1.3f * diameter + 1.0f); }

float meterPosition (float levelDb)
{
    return (float) dbToMeterPosition (finiteOr (levelDb, -100.0f));
}

/** A plain frame's fill: dark in every theme. */
constexpr juce::uint32 plainFrameFill = 0xff0e0f12u;

juce::Colour headerColour()
{
    const auto base = juce::Colour (sectionBg);
    constexpr float k = 0.89285713f;
    return juce::Colour ((juce::uint8) (base.getRed() * k), (juce::uint8) (base.getGreen() * k), (juce::uint8) (base.getBlue() * k), base.getAlpha());
}

juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, std::max (w, 0.0f), std::max (h, 0.0f) };
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, juce::Justification j)
{
    g.drawText (s, r, j, true);
}

juce::Point<float> direction (float angle)
{
    return { std::sin (angle), -std::cos (angle) };
}

juce::Rectangle<float> glossArea (juce::Rectangle<float> b)
{
    return nonNegative (b.getX() + 1.5f, b.getY() + 1.5f, b.getWidth() - 3.0f, 0.42f * b.getHeight());
}

void gloss (juce::Graphics& g, juce::Rectangle<float> b)
{
    const auto r = glossArea (b);
    if (r.isEmpty())
        return;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14ffffffu), 0.0f, r.getY(), juce::Colour (0x00ffffffu), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);
}

/** The sheen over a panel's readings: from the picture's kept copy when there is one (made with
    the picture, for the same bounds), which costs a plain copy instead of a gradient fill. */
void gloss (juce::Graphics& g, juce::Rectangle<float> b, const PanelPicture* picture)
{
    if (picture == nullptr || picture->bounds != b || ! picture->gloss.isValid())
    {
        gloss (g, b);
        return;
    }
    const auto whole = picture->gloss.getBounds() + picture->glossAt;
    const auto area = whole.getIntersection (g.getClipBounds());
    if (area.isEmpty())
        return;
    g.setOpacity (1.0f);
    g.drawImageAt (picture->gloss.getClippedImage (area - whole.getPosition()), area.getX(), area.getY());
}

/** The panel's two ends: dark in every theme. */
constexpr juce::uint32 panelLight = 0xff0f2a24u, panelDark = 0xff050c0bu;

/** The radial fill shared by the panel background and the level bars. */
void panelGradient (juce::Graphics& g, juce::Rectangle<float> b)
{
    const float cx = b.getX() + b.getWidth() * 0.5f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (panelLight), cx, b.getY() + 1.2f * b.getHeight(), juce::Colour (panelDark), cx, b.getY() - 0.3f * b.getHeight(), true));
}

// A little above the body ratio: glyph edges blend into the panel, and grid lines cross it.
constexpr double plotTextContrast = bodyTextContrast + 0.8;

/** A label's colour where it may stand on a reading (a bar or a filled curve) instead of the
    panel: the panel text, changed as far as needed to read on the reading when that covers the
    label's middle. */
juce::Colour labelOver (juce::Colour under, bool covered)
{
    // The reading is mid-grey to the eye (the LED blue), where only the end of the blend towards
    // white or black reads: ask more than either reaches, so the label takes that end.
    return covered ? readableOn (panelText(), under.withAlpha ((juce::uint8) 0xff), 3.0 * bodyTextContrast) : panelText();
}

/** The stereo field's dots in one pass: every point lays a faint glow (2.6 x its diameter) and a
    core into one alpha layer, composited as "over" would (1 - the product of what each lets
    through), so overlapping points add up in brightness as separate fills did; the layer is then
    drawn once in the field's green. Coverage is the distance from the pixel centre to the edge,
    clamped to one pixel: the anti-aliased edge a path fill gives such small discs. */
template <typename PointOf>
void drawFieldDots (juce::Graphics& g, juce::Rectangle<float> bounds, int count, const PointOf& pointOf, float diameter, juce::uint8 coreAlpha)
{
    const auto clipped = bounds.getSmallestIntegerContainer().getIntersection (g.getClipBounds());
    if (count <= 0 || clipped.isEmpty())
        return;
    const float glowR = 1.3f * diameter, coreR = 0.5f * diameter;
    const float glowA = (float) 0x1a / 255.0f, coreA = (float) coreAlpha / 255.0f;
    const int reach = fieldDotReach (diameter);

    // The layer covers only the points' reach: pixels no point touches would be drawn fully
    // transparent, which leaves what is under them as it is.
    std::vector<juce::Point<float>> points;
    points.reserve ((size_t) count);
    int left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(), bottom = right;
    for (int i = 0; i < count; ++i)
    {
        const auto p = pointOf (i);
        if (! std::isfinite (p.x) || ! std::isfinite (p.y))
            continue;
        points.push_back (p);
        const int px = (int) std::floor (p.x), py = (int) std::floor (p.y);
        left = std::min (left, px - reach);
        right = std::max (right, px + reach + 1);
        top = std::min (top, py - reach);
        bottom = std::max (bottom, py + reach + 1);
    }
    if (points.empty())
        return;
    const auto area = juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).getIntersection (clipped);
    if (area.isEmpty())
        return;

    // Kept as "how much shows through" per pixel. A pixel beyond a point's glow gets a factor of
    // exactly 1, so a point's rows are worked in fixed runs of lanes without a test per pixel.
    constexpr int lanes = 8;
    const size_t stride = (size_t) area.getWidth();
    std::vector<float> through (stride * (size_t) area.getHeight(), 1.0f);
    const float glowEdge = glowR + 0.5f, coreEdge = coreR + 0.5f;
    std::array<float, lanes> factor;
    for (const auto& p : points)
    {
        const int px = (int) std::floor (p.x), py = (int) std::floor (p.y);
        const int y0 = std::max (py - reach, area.getY()), y1 = std::min (py + reach, area.getBottom() - 1);
        for (int run = px - reach; run <= px + reach; run += lanes)
        {
            const int x0 = std::max (run, area.getX()), x1 = std::min ({ run + lanes - 1, px + reach, area.getRight() - 1 });
            if (x0 > x1)
                continue;
            for (int y = y0; y <= y1; ++y)
            {
                const float dy = (float) y + 0.5f - p.y, dySquared = dy * dy;
                for (int k = 0; k < lanes; ++k)
                {
                    const float dx = (float) (run + k) + 0.5f - p.x;
                    const float dist = std::sqrt (dx * dx + dySquared);
                    const float glow = std::min (std::max (glowEdge - dist, 0.0f), 1.0f) * glowA;
                    const float core = std::min (std::max (coreEdge - dist, 0.0f), 1.0f) * coreA;
                    factor[(size_t) k] = (1.0f - glow) * (1.0f - core);
                }
                // The run's pixels from x0 on, and the factors from the same pixel on.
                float* row = through.data() + (size_t) (y - area.getY()) * stride + (size_t) (x0 - area.getX());
                const float* f = factor.data() + (x0 - run);
                for (int i = 0; i <= x1 - x0; ++i)
                    row[i] *= f[i];
            }
        }
    }
    // Premultiplied field green at each pixel's alpha, drawn as an ordinary image (an alpha-only
    // image used as a brush mask would be turned into an edge table pixel by pixel).
    std::array<juce::PixelARGB, 256> shades;
    for (size_t a = 0; a < shades.size(); ++a)
    {
        shades[a] = green (0xff).getPixelARGB();
        shades[a].multiplyAlpha ((juce::uint8) a);
    }
    juce::Image layer (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData bits (layer, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
            const float* t = through.data() + (size_t) y * stride;
            for (int x = 0; x < area.getWidth(); ++x)
                row[x] = shades[(size_t) juce::roundToInt (255.0f * (1.0f - t[x]))];
        }
    }
    g.setOpacity (1.0f); // an image is drawn at the opacity of the colour set last
    g.drawImageAt (layer, area.getX(), area.getY());
}
} // namespace

// ---- peak hold ---------------------------------------------------------------------------

void stepPeakHold (PeakHold& hold, const std::array<float, 2>& linearPeak)
{
    for (size_t c = 0; c < 2; ++c)
    {
        const float peak = linearPeak[c];
        const float a = peak > 1.0e-6f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f; // NaN fails the test: silence
        hold.bar[c] = std::max (a, hold.bar[c] - fallPerTick);
        hold.max[c] = std::max (hold.max[c], a);
        if (a >= hold.held[c])
        {
            hold.held[c] = a;
            hold.holdTicks[c] = holdTicksStart;
        }
        else
        {
            if (hold.holdTicks[c]-- <= 1)
                hold.held[c] = std::max (hold.held[c] - fallPerTick, hold.bar[c]);
            hold.holdTicks[c] = std::max (hold.holdTicks[c], 0);
        }
    }
}

void updatePeakHold (PeakHold& hold, MeterSuiteEffect& effect, int reader)
{
    auto& pair = effect.peakSinceRead[(size_t) juce::jlimit (0, MeterSuiteEffect::numReaders - 1, reader)];
    stepPeakHold (hold, { pair[0].exchange (0.0f), pair[1].exchange (0.0f) });
}

// ---- texts and colours ------------------------------------------------------------------

juce::String loudnessText (float value)
{
    if (! (value > -99.0f))
        return "-inf";
    return juce::String (value, 1);
}

juce::String correlationText (float correlation)
{
    const float c = finiteOr (correlation, 0.0f);
    return (c >= 0.0f ? "+" : "") + juce::String (c, 1);
}

juce::String rangeText (float value)
{
    return juce::String (std::max (finiteOr (value, 0.0f), 0.0f), 1);
}

juce::Colour truePeakColour (float truePeakDb)
{
    return juce::Colour (truePeakDb > -0.1f ? meterRed : textBright);
}

juce::Colour correlationColour (float correlation)
{
    return juce::Colour (finiteOr (correlation, 0.0f) >= 0.0f ? meterGreen : meterRed);
}

// ---- geometry ---------------------------------------------------------------------------

float vuAngle (float vu)
{
    const float v = finiteOr (vu, -100.0f);
    const float a = std::pow (10.0f, v / 20.0f);
    const float p = v <= 0.0f ? 0.71f * a : 0.71f + 0.29f * (a - 1.0f) / 0.41253757f;
    return juce::jlimit (0.0f, 1.0f, p) * 1.6f - 0.8f;
}

float vuNeedleAngle (float vu)
{
    return vuAngle (std::max (finiteOr (vu, -20.0f), -20.0f));
}

juce::StringArray loudnessCaptions (bool compact, float height, float loudnessRangeLu)
{
    const bool narrow = compact || ! (loudnessRangeLu >= 0.0f);
    if (height >= 40.0f && ! narrow)
        return { "SHORT-TERM", "INTEGRATED", "TRUE PEAK", "LRA ", "PSR ", "CORR " };
    if (compact)
        return { "LUFS S", "TRUE PEAK", "CORR" };
    if (loudnessRangeLu >= 0.0f)
        return { "LUFS S", "LUFS I", "LRA (LU)", "TRUE PEAK", "PSR", "CORR" };
    return { "LUFS S", "LUFS I", "TRUE PEAK", "CORR" };
}

int ledColumns (float innerWidth, bool compact)
{
    const int columns = (int) std::floor (std::max (innerWidth, 0.0f) / (compact ? 6.0f : 9.0f));
    return columns < 5 ? 4 : columns;
}

int tallLedSegments (float innerHeight)
{
    const int count = (int) std::floor ((innerHeight + 1.5f) / 5.5f);
    return count < 5 ? 4 : count;
}

// ---- frames ------------------------------------------------------------------------------

juce::Colour panelText()
{
    return readableOn (juce::Colour (panelLight).overlaidWith (green (0xb3)), juce::Colour (panelLight), plotTextContrast);
}

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> b)
{
    panelGradient (g, b);
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xff050607u));
    g.drawRoundedRectangle (nonNegative (b.getX() + 0.5f, b.getY() + 0.5f, b.getWidth() - 1.0f, b.getHeight() - 1.0f), 5.0f, 1.5f);
    const auto inner = nonNegative (b.getX() + 1.0f, b.getY() + 1.0f, b.getWidth() - 2.0f, b.getHeight() - 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c000000u), 0.0f, b.getY(), juce::Colours::transparentBlack, 0.0f, b.getY() + 8.0f, false));
    g.fillRoundedRectangle (inner, 5.0f);
}

namespace
{
/** The picture's image drawn where the clip is; made first when it was made for other bounds or
    other contents, by drawPanelBackground and then fixed (a painter of the part's unmoving
    lines, given a context in the view's coordinates). */
template <typename Fixed>
void drawPicture (juce::Graphics& g, juce::Rectangle<float> b, PanelPicture& picture, int contents, const Fixed& fixed)
{
    // A pixel of margin: the outline's stroke reaches a quarter pixel past the bounds.
    const auto whole = b.getSmallestIntegerContainer().expanded (1);
    if (b.isEmpty())
        return;
    if (! picture.image.isValid() || picture.bounds != b || picture.contents != contents)
    {
        picture.bounds = b;
        picture.contents = contents;
        picture.image = juce::Image (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
        {
            juce::Graphics p (picture.image);
            p.addTransform (juce::AffineTransform::translation ((float) -whole.getX(), (float) -whole.getY()));
            drawPanelBackground (p, b);
            fixed (p);
        }
        picture.core = {};
        picture.coreArea = {};
        // Clear of the rounded corners and the outline, the panel is opaque: that part is kept
        // as an opaque image too, which is copied where the rest has to be blended.
        const auto core = juce::Rectangle<int> (whole.getWidth(), whole.getHeight()).reduced (7);
        if (! core.isEmpty())
        {
            const juce::Image::BitmapData bits (picture.image, juce::Image::BitmapData::readOnly);
            bool opaque = true;
            for (int y = core.getY(); y < core.getBottom() && opaque; ++y)
                for (int x = core.getX(); x < core.getRight() && opaque; ++x)
                    opaque = bits.getPixelColour (x, y).getAlpha() == 0xff;
            if (opaque)
            {
                picture.coreArea = core + whole.getPosition();
                picture.core = picture.image.getClippedImage (core).convertedToFormat (juce::Image::RGB);
            }
        }
        picture.gloss = {};
        const auto sheen = glossArea (b).getSmallestIntegerContainer();
        if (! glossArea (b).isEmpty() && ! sheen.isEmpty())
        {
            picture.glossAt = sheen.getPosition();
            picture.gloss = juce::Image (juce::Image::ARGB, sheen.getWidth(), sheen.getHeight(), true);
            juce::Graphics q (picture.gloss);
            q.addTransform (juce::AffineTransform::translation ((float) -sheen.getX(), (float) -sheen.getY()));
            gloss (q, b);
        }
    }
    const auto area = whole.getIntersection (g.getClipBounds());
    if (area.isEmpty())
        return;
    g.setOpacity (1.0f);
    const auto core = picture.coreArea.getIntersection (area);
    if (! picture.core.isValid() || core.isEmpty())
    {
        g.drawImageAt (picture.image.getClippedImage (area - whole.getPosition()), area.getX(), area.getY());
        return;
    }
    {
        juce::Graphics::ScopedSaveState save (g);
        g.excludeClipRegion (core);
        g.drawImageAt (picture.image.getClippedImage (area - whole.getPosition()), area.getX(), area.getY());
    }
    g.drawImageAt (picture.core.getClippedImage (core - picture.coreArea.getPosition()), core.getX(), core.getY());
}
} // namespace

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> b, PanelPicture& picture)
{
    drawPicture (g, b, picture, 0, [] (juce::Graphics&) {});
}

void drawTitleRow (juce::Graphics& g, const juce::String& caption, const juce::String& value, juce::Rectangle<float> b)
{
    g.setColour (headerColour());
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);
    if (caption.isEmpty() && value.isEmpty())
        return;
    g.setFont (ZantuLook::font (10.0f, "Bold"));
    g.setColour (juce::Colour (textDim));
    text (g, caption, nonNegative (b.getX() + 22.0f, b.getY(), std::max (b.getWidth() - 22.0f, 0.0f) - 8.0f, 18.0f), juce::Justification::centredLeft);
    text (g, value, nonNegative (b.getX() + 8.0f, b.getY(), b.getWidth() - 16.0f, 18.0f), juce::Justification::centredRight);
}

juce::Colour frameFill (bool plain)
{
    return plain ? juce::Colour (plainFrameFill) : headerColour();
}

void drawFrame (juce::Graphics& g, bool plain, juce::Rectangle<float> b)
{
    if (! plain)
    {
        drawTitleRow (g, {}, {}, b);
        return;
    }
    g.setColour (juce::Colour (plainFrameFill));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xff24262bu));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);
}

void drawHeader (juce::Graphics& g, const juce::String& caption, bool expanded, juce::Rectangle<float> b)
{
    g.setColour (headerColour());
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (b.reduced (0.5f), 4.0f, 1.0f);
    const float cx = b.getX() + 11.0f, cy = b.getY() + b.getHeight() * 0.5f;
    juce::Path triangle;
    if (expanded)
        triangle.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    else
        triangle.addTriangle (cx - 2.0f, cy - 4.0f, cx - 2.0f, cy + 4.0f, cx + 3.0f, cy);
    g.setColour (juce::Colour (textDim));
    g.fillPath (triangle);
    g.setFont (ZantuLook::font (11.0f, "Bold"));
    text (g, caption, nonNegative (b.getX() + 22.0f, b.getY(), b.getWidth() - 22.0f, b.getHeight()), juce::Justification::centredLeft);
}

// ---- level bar and VU face ---------------------------------------------------------------

namespace
{
juce::Rectangle<float> barInner (juce::Rectangle<float> b)
{
    return nonNegative (b.getX() + 1.5f, b.getY() + 1.5f, b.getWidth() - 3.0f, b.getHeight() - 3.0f);
}

void barBackground (juce::Graphics& g, juce::Rectangle<float> b)
{
    panelGradient (g, b);
    g.fillRoundedRectangle (b, 3.0f);
    g.setColour (juce::Colour (0xff050607u));
    g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);
}

/** Green to red across the inner width, whatever part of it is lit. */
juce::ColourGradient barFill (juce::Rectangle<float> inner)
{
    juce::ColourGradient fill (juce::Colour (meterGreen), inner.getX(), 0.0f, juce::Colour (meterRed), inner.getRight(), 0.0f, false);
    fill.addColour (0.7, juce::Colour (meterYellow));
    fill.addColour (0.85, juce::Colour (meterRed));
    return fill;
}

void drawHeldMark (juce::Graphics& g, juce::Rectangle<float> inner, float heldDb)
{
    if (heldDb > -99.0f)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (inner.getX() + inner.getWidth() * meterPosition (heldDb) - 1.0f, inner.getY(), 2.0f, inner.getHeight()));
    }
}
} // namespace

void drawGradientBar (juce::Graphics& g, juce::Rectangle<float> b, float levelDb, float heldDb)
{
    barBackground (g, b);
    const auto inner = barInner (b);
    const float filled = inner.getWidth() * meterPosition (levelDb);
    if (filled > 0.5f)
    {
        g.setGradientFill (barFill (inner));
        g.fillRect (inner.withWidth (filled));
    }
    drawHeldMark (g, inner, heldDb);
}

void drawGradientBar (juce::Graphics& g, juce::Rectangle<float> b, float levelDb, float heldDb, BarPicture& picture)
{
    // A pixel of margin: the outline's stroke reaches a quarter pixel past the bounds.
    const auto whole = b.getSmallestIntegerContainer().expanded (1);
    if (b.isEmpty())
        return;
    const auto inner = barInner (b);
    const std::array<juce::uint32, 3> colours { meterGreen, meterYellow, meterRed };
    if (! picture.background.isValid() || picture.bounds != b || picture.colours != colours)
    {
        picture.bounds = b;
        picture.colours = colours;
        picture.background = juce::Image (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
        {
            juce::Graphics p (picture.background);
            p.addTransform (juce::AffineTransform::translation ((float) -whole.getX(), (float) -whole.getY()));
            barBackground (p, b);
        }
        // The fill changes along the bar only: one row, repeated down the lit part.
        picture.fill = juce::Image (juce::Image::ARGB, whole.getWidth(), 1, true);
        juce::Graphics p (picture.fill);
        p.addTransform (juce::AffineTransform::translation ((float) -whole.getX(), 0.0f));
        p.setGradientFill (barFill (inner));
        p.fillRect (juce::Rectangle<int> (whole.getX(), 0, whole.getWidth(), 1));
    }
    const auto area = whole.getIntersection (g.getClipBounds());
    if (area.isEmpty())
        return;
    g.setOpacity (1.0f);
    g.drawImageAt (picture.background.getClippedImage (area - whole.getPosition()), area.getX(), area.getY());
    const float filled = inner.getWidth() * meterPosition (levelDb);
    if (filled > 0.5f)
    {
        g.setFillType (juce::FillType (picture.fill, juce::AffineTransform::translation ((float) whole.getX(), 0.0f)));
        g.fillRect (inner.withWidth (filled));
    }
    drawHeldMark (g, inner, heldDb);
}

namespace
{
constexpr int vuMarks[] = { -20, -10, -7, -5, -3, 0, 3 };
juce::String vuNumberText (int mark) { return (mark > 0 ? "+" : "") + juce::String (mark); }
} // namespace

float vuNumberDistance (int mark, float radius, const juce::Font& font)
{
    // Its figures' box reaches towards the pivot by half its height along the needle's line and
    // half its width across it: on a small dial that is most of the way to the ticks.
    const auto angle = vuAngle ((float) mark);
    const float halfReach = 0.5f * (std::min (font.getAscent(), 10.0f) * std::abs (std::cos (angle)) + std::min (font.getStringWidthFloat (vuNumberText (mark)), 22.0f) * std::abs (std::sin (angle)));
    return std::max (1.03f * radius, vuTickEnd * radius + vuNumberGap + halfReach);
}

juce::Rectangle<float> vuNumberBox (int mark, juce::Point<float> pivot, float radius, const juce::Font& font)
{
    const auto centre = pivot + direction (vuAngle ((float) mark)) * vuNumberDistance (mark, radius, font);
    return juce::Rectangle<float> (std::min (font.getStringWidthFloat (vuNumberText (mark)), 22.0f), std::min (font.getAscent(), 10.0f))
        .withCentre (centre);
}

std::vector<int> vuScaleNumbers (float radius, const juce::Font& font)
{
    std::vector<juce::Rectangle<float>> taken;
    std::vector<int> numbers;
    for (const int mark : { 0, -20, 3, -10, -5, -7, -3 })
    {
        if (radius < 90.0f && (mark == -7 || mark == -3))
            continue;
        const auto box = vuNumberBox (mark, {}, radius, font);
        if (std::any_of (taken.begin(), taken.end(), [&] (auto other)
                         { return other.expanded (vuNumberGap).intersects (box); }))
            continue;
        taken.push_back (box);
        numbers.push_back (mark);
    }
    std::sort (numbers.begin(), numbers.end());
    return numbers;
}

void drawLevel (juce::Graphics& g, const juce::String& label, bool compact, juce::Rectangle<float> b, float vuValue)
{
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const juce::ColourGradient faceFill (juce::Colour (0xfff3e6bfu), 0.0f, y, juce::Colour (0xffdcc58fu), 0.0f, y + h, false);
    g.setGradientFill (faceFill);
    g.fillRoundedRectangle (b, 4.0f);
    {
        juce::Graphics::ScopedSaveState save (g);
        juce::Path face;
        face.addRoundedRectangle (b, 4.0f);
        g.reduceClipRegion (face);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x59ffd98au), x + w / 2, y + h, juce::Colour (0x00ffd98au), x + w / 2, y - 0.1f * h, true));
        g.fillRoundedRectangle (b, 4.0f);
    }
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (b.reduced (0.5f), 4.0f, 1.0f);

    const float radius = std::max (std::min ((0.5f * w - 13.0f) / 0.73887676f, 0.95f * h), 8.0f);
    const auto numberFont = ZantuLook::font (compact ? juce::jlimit (7.5f, 8.5f, 0.09f * h) : 8.5f, "Regular");
    // The 0 stands where it always did under the face's top; a small dial's numbers stand
    // further out from their ticks, so the pivot lies lower by as much.
    const juce::Point<float> pivot (x + w / 2, y + 0.2f * h + vuNumberDistance (0, radius, numberFont));
    const float zeroAngle = vuAngle (0.0f);

    juce::Path scale;
    scale.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, -0.8f, zeroAngle, true);
    g.setColour (juce::Colour (0xd92a2218u));
    g.strokePath (scale, juce::PathStrokeType (1.0f));
    juce::Path redZone;
    redZone.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, zeroAngle, 0.8f, true);
    g.setColour (juce::Colour (0xffc8321eu));
    g.strokePath (redZone, juce::PathStrokeType (compact ? 2.0f : 2.5f));

    g.setFont (numberFont);
    const auto numbers = vuScaleNumbers (radius, g.getCurrentFont());
    const auto markColour = [] (int mark)
    { return juce::Colour (mark > 0 ? 0xffc8321eu : 0xff2a2218u); };
    // Every tick first, then the numbers: on a small dial a number reaches down among the next
    // marks' ticks, which would otherwise be drawn through its figures.
    for (const int mark : vuMarks)
    {
        const auto dir = direction (vuAngle ((float) mark));
        g.setColour (markColour (mark));
        g.drawLine (juce::Line<float> (pivot + dir * (0.86f * radius), pivot + dir * (vuTickEnd * radius)), 1.0f);
    }
    for (const int mark : vuMarks)
    {
        if (std::find (numbers.begin(), numbers.end(), mark) == numbers.end())
            continue;
        const auto dir = direction (vuAngle ((float) mark));
        const auto colour = markColour (mark);
        const auto at = pivot + dir * vuNumberDistance (mark, radius, g.getCurrentFont()) + juce::Point<float> (-11.0f, -5.0f);
        // The number stands on the scale: a plate of the face's colour lets the arc pass under
        // it rather than through its figures.
        const juce::Rectangle<float> box (at.x, at.y, 22.0f, 10.0f);
        const auto& font = g.getCurrentFont();
        // Only as tall as the figures (from the baseline to the top of the figures, most of the ascent),
        // so most of a small dial's arc stays in view.
        const float baseline = box.getCentreY() - 0.5f * font.getHeight() + font.getAscent();
        const auto plate = juce::Rectangle<float>::leftTopRightBottom (box.getCentreX(), baseline - 0.95f * font.getAscent() - 0.5f, box.getCentreX(), baseline + 0.5f)
                               .withSizeKeepingCentre (std::min (font.getStringWidthFloat (vuNumberText (mark)) + 2.0f, box.getWidth()), 0.95f * font.getAscent() + 1.0f);
        g.setColour (faceFill.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) ((plate.getCentreY() - y) / std::max (h, 1.0f)))));
        g.fillRoundedRectangle (plate, 1.5f);
        g.setColour (colour);
        text (g, vuNumberText (mark), box, juce::Justification::centred);
    }

    if (! (compact && h < 50.0f))
    {
        g.setColour (juce::Colour (0xff5e4c30u));
        text (g, "VU  " + label, { x, pivot.y - 0.62f * radius, w, 12.0f }, juce::Justification::centred);
    }

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (b.getSmallestIntegerContainer());
    g.setColour (juce::Colour (0xff151311u));
    g.drawLine (juce::Line<float> (pivot, pivot + direction (vuNeedleAngle (vuValue)) * (0.95f * radius)), compact ? 1.0f : 1.3f);
}

// ---- loudness ----------------------------------------------------------------------------

void drawLoudness (juce::Graphics& g, bool compact, juce::Rectangle<float> b, float shortTermLufs, float integratedLufs, float truePeakDb, float correlation, float loudnessRangeLu, float psrDb, juce::Colour background)
{
    // The figures are bold but small, the captions small: both need 4.5:1. A light theme's dark
    // dim text turned only as light as the rule asks showed at 3.5:1 in the captions' thin
    // strokes: they aim well above it, the figures a little above it.
    const auto figure = [background] (juce::Colour c)
    { return readableOn (c, background, bodyTextContrast + 0.3); };
    const auto dim = readableOn (juce::Colour (textDim), background, bodyTextContrast + 2.0);
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    struct Item
    {
        juce::String caption, value;
        juce::Colour colour;
    };
    const auto bright = juce::Colour (textBright);
    const auto itemFor = [&] (const juce::String& caption) -> Item
    {
        const auto key = caption.trim();
        if (key == "SHORT-TERM" || key == "LUFS S")
            return { caption, loudnessText (shortTermLufs), bright };
        if (key == "INTEGRATED" || key == "LUFS I")
            return { caption, loudnessText (integratedLufs), bright };
        if (key == "TRUE PEAK")
            return { caption, loudnessText (truePeakDb), truePeakColour (truePeakDb) };
        if (key == "LRA" || key == "LRA (LU)")
            return { caption, rangeText (loudnessRangeLu), bright };
        if (key == "PSR")
            return { caption, rangeText (psrDb), bright };
        return { caption, correlationText (correlation), correlationColour (correlation) };
    };
    std::vector<Item> items;
    for (const auto& caption : loudnessCaptions (compact, h, loudnessRangeLu))
        items.push_back (itemFor (caption));

    if (items.size() == 6 && h >= 40.0f && items[0].caption == "SHORT-TERM")
    {
        // Large form: three big numbers over their captions, then a row of caption + value cells.
        const float block = 0.68f * h, third = w / 3.0f;
        for (size_t i = 0; i < 3; ++i)
        {
            g.setFont (ZantuLook::font (juce::jlimit (14.0f, 24.0f, 0.34f * h), "Bold"));
            g.setColour (figure (items[i].colour));
            text (g, items[i].value, { x + (float) i * third, y, third, 0.66f * block }, juce::Justification::centredBottom);
            g.setFont (ZantuLook::font (9.0f, "Regular"));
            g.setColour (dim);
            text (g, items[i].caption, { x + (float) i * third, y + 0.68f * block, third, 0.32f * block }, juce::Justification::centredTop);
        }
        g.setColour (juce::Colour (sectionBorder));
        g.fillRect (nonNegative (x + 6.0f, y + 0.7f * h - 2.0f, w - 12.0f, 1.0f));
        const auto captionFont = ZantuLook::font (10.0f, "Regular"), valueFont = ZantuLook::font (11.5f, "Bold");
        for (size_t i = 3; i < 6; ++i)
        {
            const float cw = captionFont.getStringWidthFloat (items[i].caption), vw = valueFont.getStringWidthFloat (items[i].value);
            const juce::Rectangle<float> cell (x + (float) (i - 3) * third, y + 0.7f * h, third, 0.3f * h);
            const float left = cell.getCentreX() - (cw + vw) * 0.5f;
            g.setFont (captionFont);
            g.setColour (dim);
            text (g, items[i].caption, { left, cell.getY(), cw + 1.0f, cell.getHeight() }, juce::Justification::centredLeft);
            g.setFont (valueFont);
            g.setColour (figure (items[i].colour));
            text (g, items[i].value, { left + cw, cell.getY(), vw + 2.0f, cell.getHeight() }, juce::Justification::centredLeft);
        }
        return;
    }

    const float column = w / (float) items.size();
    for (size_t i = 0; i < items.size(); ++i)
    {
        const float cx = x + (float) i * column;
        g.setFont (ZantuLook::font (compact ? 13.0f : 17.0f, "Bold"));
        g.setColour (figure (items[i].colour));
        text (g, items[i].value, { cx, y, column, 0.62f * h }, juce::Justification::centredBottom);
        g.setFont (ZantuLook::font (compact ? 8.0f : 9.0f, "Regular"));
        g.setColour (dim);
        text (g, items[i].caption, nonNegative (cx, y + 0.64f * h, column, 0.36f * h), juce::Justification::centredTop);
    }
}

// ---- spectrum ----------------------------------------------------------------------------

namespace
{
/** The y a band's bar or curve point reaches on the spectrum's inner area. */
float spectrumTop (juce::Rectangle<float> inner, float v)
{
    const float share = ! (v >= -90.0f) ? 0.0f : (std::min (v, 0.0f) + 90.0f) / 90.0f;
    return inner.getBottom() - share * inner.getHeight();
}

/** The loudest band a LED column stands for. */
float ledColumnLevel (const float* bands, int numBands, int columns, int i)
{
    const int last = numBands - 1;
    const auto band = [last] (double at)
    { return juce::jlimit (0, last, (int) at); };
    const int j0 = band ((double) i / (columns - 1) * last), j1 = band ((i + 0.5) / (columns - 1) * last);
    float v = -100.0f;
    for (const int j : { j0, j0 + 1, j1, j1 + 1 })
        v = std::max (v, bands[juce::jlimit (0, last, j)]);
    return v;
}
} // namespace

juce::RectangleList<int> spectrumChange (const float* before, const float* after, int numBands, bool compact, int style, juce::Rectangle<float> b)
{
    juce::RectangleList<int> changed;
    const auto whole = b.getSmallestIntegerContainer().expanded (1);
    if (b.isEmpty())
        return changed;
    if (before == nullptr || after == nullptr || numBands < 2 || ! compact)
    {
        changed.add (whole);
        return changed;
    }
    const auto inner = nonNegative (b.getX() + 3.0f, b.getY() + 3.0f, b.getWidth() - 6.0f, b.getHeight() - 6.0f);
    if (inner.isEmpty())
        return changed;
    if (style == 1)
    {
        const float gap = 1.0f;
        const int columns = ledColumns (inner.getWidth(), true);
        const float cw = inner.getWidth() / (float) columns;
        // A bar lower than a pixel is not drawn: it reads as reaching the bottom.
        const auto shownTop = [&] (const float* bands, int i)
        {
            const float top = spectrumTop (inner, ledColumnLevel (bands, numBands, columns, i));
            return inner.getBottom() - top < 1.0f ? inner.getBottom() : top;
        };
        // Each bar lies within the pixel columns from its own left edge to the next one's (the gap
        // between them is a pixel wide), so the areas of two bars never overlap. Neighbours whose
        // rows nearly agree share one area: a list of fewer areas costs less to paint through.
        const auto pixelLeft = [&] (int i)
        { return i >= columns ? whole.getRight() : (int) std::floor (inner.getX() + (float) i * cw + gap / 2.0f); };
        juce::Rectangle<int> pending;
        const auto flush = [&]
        {
            if (const auto r = pending.getIntersection (whole); ! r.isEmpty())
                changed.addWithoutMerging (r);
            pending = {};
        };
        for (int i = 0; i < columns; ++i)
        {
            const float was = shownTop (before, i), now = shownTop (after, i);
            if (was == now)
            {
                flush();
                continue;
            }
            // The bar's fill and its 1 px cap at the top, a pixel around.
            const int top = (int) std::floor (std::min (was, now)) - 1, bottom = (int) std::ceil (std::max (was, now) + 1.0f) + 1;
            const auto area = juce::Rectangle<int>::leftTopRightBottom (pixelLeft (i), top, pixelLeft (i + 1), bottom);
            const auto joined = pending.isEmpty() ? area : pending.getUnion (area);
            if (! pending.isEmpty() && joined.getWidth() * joined.getHeight() > pending.getWidth() * pending.getHeight() + area.getWidth() * area.getHeight() + 64)
                flush();
            pending = pending.isEmpty() ? area : pending.getUnion (area);
        }
        flush();
    }
    else
    {
        // The curve's fill and strokes are paths: one filled under a clip that ends within it
        // (the edge of a small area) reads a shade different on that clip's last column.
        changed.add (whole);
    }
    return changed;
}

void drawSpectrum (juce::Graphics& g, const float* bands, int numBands, bool compact, int style, juce::Rectangle<float> b, PanelPicture* background)
{
    if (background != nullptr)
        drawPanelBackground (g, b, *background);
    else
        drawPanelBackground (g, b);
    const auto inner = nonNegative (b.getX() + 3.0f, b.getY() + 3.0f, b.getWidth() - 6.0f, b.getHeight() - 6.0f);
    if (inner.getWidth() > 0.0f)
    {
        g.setColour (green (0x14));
        for (int k = 1; k <= 3; ++k)
            g.fillRect (juce::Rectangle<float> (inner.getX(), (float) (int) (inner.getY() + (float) k * inner.getHeight() / 4.0f), inner.getWidth(), 1.0f));
    }

    const bool hasBands = bands != nullptr && numBands >= 2;
    const int last = numBands - 1;
    const auto barTop = [&inner] (float v)
    { return spectrumTop (inner, v); };
    const float gap = compact ? 1.0f : 1.5f;
    const int columns = ledColumns (inner.getWidth(), compact);
    const float cw = inner.getWidth() / (float) columns;
    juce::ColourGradient ledFill (juce::Colour (0xff5fe6ffu), 0.0f, inner.getY(), juce::Colour (0xff0a78c8u), 0.0f, inner.getBottom(), false);
    ledFill.addColour (0.55, juce::Colour (0xff1ab4ecu));
    const auto ledLevel = [&] (int i)
    { return ledColumnLevel (bands, numBands, columns, i); };
    const auto across = [&inner] (float alphaScale)
    {
        const auto scaled = [alphaScale] (juce::uint32 argb)
        {
            const auto c = juce::Colour (argb);
            return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (c.getAlpha() * alphaScale)));
        };
        juce::ColourGradient grad (scaled (0xff4b3fd6u), inner.getX(), 0.0f, scaled (0xff5fd38au), inner.getRight(), 0.0f, false);
        grad.addColour (0.45, scaled (0xff2fa8d8u));
        return grad;
    };
    const juce::ColourGradient curveShade (juce::Colour (0x00081613u), 0.0f, inner.getY(), juce::Colour (0xe6081613u), 0.0f, inner.getBottom(), false);

    if (hasBands)
    {
        if (style == 1)
        {
            // The fill depends on the height alone: a view that keeps a picture keeps it as a
            // column of pixels, which every bar takes its colours from (a gradient would build
            // its colour table once per bar).
            juce::FillType fill (ledFill);
            if (background != nullptr)
            {
                const int fillTop = (int) std::floor (inner.getY()), fillBottom = (int) std::ceil (inner.getBottom());
                if (! background->columnFill.isValid() || background->columnFillArea != inner)
                {
                    background->columnFillArea = inner;
                    background->columnFill = juce::Image (juce::Image::ARGB, 1, std::max (fillBottom - fillTop, 1), true);
                    juce::Graphics p (background->columnFill);
                    p.setGradientFill (ledFill);
                    p.addTransform (juce::AffineTransform::translation (0.0f, (float) -fillTop));
                    p.fillRect (juce::Rectangle<int> (0, fillTop, 1, fillBottom - fillTop));
                }
                fill = juce::FillType (background->columnFill, juce::AffineTransform::translation (0.0f, (float) fillTop));
            }
            for (int i = 0; i < columns; ++i)
            {
                const float top = barTop (ledLevel (i)), height = inner.getBottom() - top;
                if (height < 1.0f)
                    continue;
                const float left = inner.getX() + (float) i * cw + gap / 2.0f;
                g.setFillType (fill);
                g.fillRect (juce::Rectangle<float> (left, top, cw - gap, height));
                g.setColour (juce::Colour (0xe6b8f4ffu));
                g.fillRect (juce::Rectangle<float> (left, top, cw - gap, 1.0f));
            }
        }
        else
        {
            juce::Path curve;
            for (int i = 0; i <= last; ++i)
            {
                const juce::Point<float> p (inner.getX() + (float) i * inner.getWidth() / (float) last, barTop (bands[i]));
                if (i == 0)
                    curve.startNewSubPath (p);
                else
                    curve.lineTo (p);
            }
            if (style == 2)
            {
                g.setColour (green (0x40));
                g.strokePath (curve, juce::PathStrokeType (compact ? 3.0f : 4.0f));
                g.setColour (green (0xff));
                g.strokePath (curve, juce::PathStrokeType (compact ? 1.0f : 1.4f));
            }
            else
            {
                auto area = curve;
                area.lineTo (inner.getRight(), inner.getBottom());
                area.lineTo (inner.getX(), inner.getBottom());
                area.closeSubPath();
                g.setGradientFill (across (0.55f));
                g.fillPath (area);
                g.setGradientFill (curveShade);
                g.fillPath (area);
                g.setGradientFill (across (1.0f));
                g.strokePath (curve, juce::PathStrokeType (compact ? 1.0f : 1.5f));
            }
        }
    }

    if (! compact)
    {
        g.setFont (ZantuLook::font (9.0f, "Regular"));
        const float labelTop = inner.getBottom() - 11.0f, labelMiddle = labelTop + 5.0f;
        const double depth = inner.getHeight() > 0.0f ? juce::jlimit (0.0, 1.0, (double) ((labelMiddle - inner.getY()) / inner.getHeight())) : 1.0;
        const std::pair<float, const char*> labels[] = { { 100.0f, "100" }, { 1000.0f, "1k" }, { 5000.0f, "5k" }, { 15000.0f, "15k" } };
        for (const auto& [f, label] : labels)
        {
            const float cx = inner.getX() + inner.getWidth() * std::log (f / 30.0f) / std::log (20000.0f / 30.0f);
            // The filled styles reach down to the labels: a label on a reading is made readable on it.
            auto colour = panelText();
            if (hasBands && inner.getWidth() > 0.0f && style != 2)
            {
                const float share = juce::jlimit (0.0f, 1.0f, (cx - inner.getX()) / inner.getWidth());
                if (style == 1)
                {
                    const int column = juce::jlimit (0, columns - 1, (int) (share * (float) columns));
                    // The columns' gaps show the panel between the bars.
                    // A lit column is as bright as the LED blue, on which neither white nor black
                    // reaches 4.5:1, and the dark gaps between columns take neither end: a label on
                    // lit columns stands on a plate of the panel's dark, in the panel's text.
                    if (barTop (ledLevel (column)) < labelMiddle)
                    {
                        const float width = g.getCurrentFont().getStringWidthFloat (label);
                        g.setColour (juce::Colour (panelDark).withAlpha ((juce::uint8) 0xe6));
                        g.fillRoundedRectangle (juce::Rectangle<float> (cx - 0.5f * width - 2.0f, labelTop, width + 4.0f, 10.0f), 2.0f);
                    }
                }
                else
                {
                    const float at = share * (float) last;
                    const int j = juce::jlimit (0, last - 1, (int) at);
                    const float top = juce::jmap (at - (float) j, barTop (bands[j]), barTop (bands[j + 1]));
                    const auto under = juce::Colour (panelLight)
                                           .overlaidWith (across (0.55f).getColourAtPosition (share))
                                           .overlaidWith (curveShade.getColourAtPosition (depth));
                    colour = labelOver (under, top < labelMiddle);
                }
            }
            g.setColour (colour);
            text (g, label, { cx - 15.0f, labelTop, 30.0f, 10.0f }, juce::Justification::centred);
        }
    }
    gloss (g, b, background);
}

// ---- stereo field ------------------------------------------------------------------------

namespace
{
/** Where the stereo field's parts lie in its bounds. */
struct FieldGeometry
{
    juce::Rectangle<float> inner;
    float stripH, fH, barW, gap;
    juce::Rectangle<float> midBar, sideBar;
    float fieldLeft, fW, r;
    juce::Point<float> c;
};

FieldGeometry fieldGeometry (bool compact, juce::Rectangle<float> b)
{
    FieldGeometry f;
    const float pad = compact ? 3.0f : 5.0f;
    f.inner = nonNegative (b.getX() + pad, b.getY() + pad, b.getWidth() - 2 * pad, b.getHeight() - 2 * pad);
    const auto& inner = f.inner;
    f.stripH = std::min (inner.getHeight(), compact ? 6.0f : 18.0f);
    f.fH = inner.getHeight() - f.stripH;
    f.barW = std::min (compact ? 4.0f : 6.0f, inner.getWidth() / 2.0f);
    f.gap = compact ? 3.0f : 8.0f;
    f.midBar = juce::Rectangle<float> (inner.getX(), inner.getY(), f.barW, f.fH);
    f.sideBar = juce::Rectangle<float> (inner.getRight() - f.barW, inner.getY(), f.barW, f.fH);
    f.fieldLeft = inner.getX() + f.barW + f.gap;
    f.fW = std::max (inner.getWidth() - 2 * f.barW - 2 * f.gap, 0.0f);
    f.r = std::min (f.fH, f.fW / 2.0f) - (compact ? 2.0f : 10.0f);
    f.c = { f.fieldLeft + f.fW / 2.0f, std::min (inner.getY() + f.fH / 2.0f + f.r / 2.0f, inner.getY() + f.fH - 2.0f) };
    return f;
}

/** The largest absolute sample, at least 1e-4 (what scales the points to the field). */
float fieldPeak (const float* left, const float* right, int count)
{
    float peak = 1.0e-4f;
    for (int i = 0; i < count; ++i)
        peak = std::max ({ peak, std::abs (finiteOr (left[i], 0.0f)), std::abs (finiteOr (right[i], 0.0f)) });
    return peak;
}

/** Point i of the field: the mid up, the side across, folded into the upper half. */
juce::Point<float> fieldPoint (const float* left, const float* right, int i, juce::Point<float> c, float scale)
{
    const float l = finiteOr (left[i], 0.0f), rr = finiteOr (right[i], 0.0f);
    const float m = 0.7071f * (l + rr), s = 0.7071f * (rr - l);
    const float k = m >= 0.0f ? 1.0f : -1.0f;
    return c + juce::Point<float> (s * scale, -m * scale) * k;
}

} // namespace

void drawStereoField (juce::Graphics& g, const float* left, const float* right, int count, bool compact, juce::Rectangle<float> b, float correlation, PanelPicture* background)
{
    const auto geometry = fieldGeometry (compact, b);
    const auto& inner = geometry.inner;
    const float stripH = geometry.stripH, fH = geometry.fH;
    const auto &midBar = geometry.midBar, &sideBar = geometry.sideBar;
    const float r = geometry.r;
    const auto c = geometry.c;
    if (left == nullptr || right == nullptr)
        count = 0;
    count = std::max (count, 0);

    constexpr juce::uint32 barTrack = 0xff0b1a14u, barColours[] = { 0xd96dffa6u, 0xd9e8d24au };
    const auto strip = juce::Rectangle<float> (inner.getX(), inner.getY() + fH, inner.getWidth(), stripH);
    const float margin = compact ? 0.0f : 40.0f;
    const auto track = nonNegative (0.0f, 0.0f, inner.getWidth() - margin, compact ? 4.0f : 5.0f).withCentre (strip.getCentre());
    // The grid and the empty tracks: none of them lies where a point, a label or a bar's fill is
    // drawn, so they may go under all of those (in the kept picture when there is one).
    const auto fixed = [&] (juce::Graphics& p)
    {
        if (r > 0.0f)
        {
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, r, r, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
            p.setColour (green (0x4c));
            p.strokePath (arc, juce::PathStrokeType (1.0f));
            p.setColour (green (0x38));
            p.drawLine (juce::Line<float> (c, c + juce::Point<float> (-0.707f, -0.707f) * r), 1.0f);
            p.drawLine (juce::Line<float> (c, c + juce::Point<float> (0.707f, -0.707f) * r), 1.0f);
            p.drawLine (juce::Line<float> (c - juce::Point<float> (r, 0.0f), c + juce::Point<float> (r, 0.0f)), 1.0f);
            p.setColour (green (0x8c));
            p.drawLine (juce::Line<float> (c, c - juce::Point<float> (0.0f, r)), compact ? 1.2f : 1.6f);
        }
        p.setColour (juce::Colour (barTrack));
        for (const auto& bar : { midBar, sideBar })
            if (! bar.isEmpty())
                p.fillRoundedRectangle (bar, 1.5f);
        if (! track.isEmpty())
        {
            p.setColour (juce::Colour (0xff0b1a14u));
            p.fillRoundedRectangle (track, 2.0f);
        }
    };
    if (background != nullptr)
        drawPicture (g, b, *background, compact ? 1 : 2, fixed);
    else
    {
        drawPanelBackground (g, b);
        fixed (g);
    }

    double sumM = 0.0, sumS = 0.0;
    float peak = 1.0e-4f;
    for (int i = 0; i < count; ++i)
    {
        const float l = finiteOr (left[i], 0.0f), rr = finiteOr (right[i], 0.0f);
        const double m = 0.7071 * (l + rr), s = 0.7071 * (rr - l);
        sumM += m * m;
        sumS += s * s;
        peak = std::max ({ peak, std::abs (l), std::abs (rr) });
    }

    // A field too small for its margins would mirror the picture: draw none.
    if (r > 0.0f)
    {
        const float scale = r / std::max (peak * 1.42f, 0.05f);
        const float d = fieldDotDiameter (compact);
        const auto dotAt = [&] (int i)
        { return fieldPoint (left, right, i, c, scale); };
        drawFieldDots (g, b, count, dotAt, d, compact ? 0x8c : 0xa6);

        g.setFont (ZantuLook::font (compact ? 8.0f : 9.5f, "Regular"));
        g.setColour (green (0xff));
        const float apex = c.y - r;
        // Beside the mid line under the arc's top: above it, the label stood across the panel's
        // edge, half on the window around it.
        if (compact)
            text (g, "M", { c.x + 1.0f, apex + 1.0f, 14.0f, 10.0f }, juce::Justification::centred);
        else
        {
            text (g, "M", { c.x + 3.0f, apex + 2.0f, 12.0f, 10.0f }, juce::Justification::centredLeft);
            const auto l = c + juce::Point<float> (-0.707f, -0.707f) * r;
            g.setColour (panelText());
            text (g, "L", { l.x - 14.0f, l.y - 11.0f, 12.0f, 10.0f }, juce::Justification::centred);
            text (g, "R", { c.x + 0.707f * r + 2.0f, l.y - 11.0f, 12.0f, 10.0f }, juce::Justification::centred);
        }
    }

    const auto levelOf = [count] (double sum)
    {
        if (count <= 0)
            return -60.0f;
        const double mean = sum / count;
        return mean > 0.0 ? std::max ((float) (20.0 * std::log10 (std::sqrt (mean))), -60.0f) : -60.0f;
    };
    const std::pair<juce::Rectangle<float>, float> bars[] = { { midBar, levelOf (sumM) }, { sideBar, levelOf (sumS) } };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& [bar, level] = bars[i];
        if (bar.isEmpty())
            continue;
        const float fill = fH * (std::min (level, 0.0f) + 60.0f) / 60.0f;
        g.setColour (juce::Colour (barColours[i]));
        g.fillRoundedRectangle (bar.withTop (bar.getBottom() - fill), 1.5f);
    }
    if (! compact && fH > 0.0f)
    {
        const char* const names[] = { "M", "S" };
        for (size_t i = 0; i < 2; ++i)
        {
            // A bar is narrower than its letter: a label on it would lie half on the fill and half
            // on the track, reading on neither. It stands on the panel beside its bar's foot, in
            // the gap the field keeps free, which no point reaches.
            const auto& bar = bars[i].first;
            if (bar.isEmpty())
                continue;
            constexpr float labelWidth = 12.0f, labelGap = 2.0f;
            const auto x = i == 0 ? bar.getRight() + labelGap : bar.getX() - labelGap - labelWidth;
            g.setColour (panelText());
            text (g, names[i], { x, inner.getY() + fH - 11.0f, labelWidth, 10.0f }, i == 0 ? juce::Justification::centredLeft : juce::Justification::centredRight);
        }
    }

    if (! track.isEmpty())
    {
        const float k = juce::jlimit (-1.0f, 1.0f, finiteOr (correlation, 0.0f));
        const float end = track.getCentreX() + k * track.getWidth() / 2.0f;
        g.setColour (juce::Colour (k >= 0.0f ? 0xff3fdc6au : 0xffff5a4au));
        g.fillRoundedRectangle (juce::Rectangle<float> (std::min (track.getCentreX(), end), track.getY(), std::abs (end - track.getCentreX()), track.getHeight()), 2.0f);
    }
    if (! compact)
    {
        g.setFont (ZantuLook::font (9.0f, "Regular"));
        g.setColour (panelText());
        text (g, "-1", strip.withWidth (18.0f), juce::Justification::centred);
        text (g, "+1", strip.withLeft (strip.getRight() - 18.0f), juce::Justification::centred);
    }
    gloss (g, b, background);
}

juce::RectangleList<int> stereoFieldChange (const FieldFrame& before, const FieldFrame& after, bool compact, juce::Rectangle<float> b)
{
    juce::RectangleList<int> changed;
    const auto whole = b.getSmallestIntegerContainer().expanded (1);
    if (b.isEmpty())
        return changed;
    const auto geometry = fieldGeometry (compact, b);
    // The full form's labels follow the bars: all of it. A field too small for its points has
    // the bars and the track alone, which fill most of it.
    if (! compact || ! (geometry.r > 0.0f))
    {
        changed.add (whole);
        return changed;
    }
    const auto addArea = [&changed, &whole] (juce::Rectangle<float> area)
    {
        if (const auto r = area.getSmallestIntegerContainer().expanded (1).getIntersection (whole); ! r.isEmpty())
            changed.add (r);
    };
    const auto samplesOf = [] (const FieldFrame& f)
    { return f.left == nullptr || f.right == nullptr ? 0 : std::max (f.count, 0); };
    const int countBefore = samplesOf (before), countAfter = samplesOf (after);
    const bool samplesMoved = countBefore != countAfter
                              || (countAfter > 0
                                  && (std::memcmp (before.left, after.left, sizeof (float) * (size_t) countAfter) != 0
                                      || std::memcmp (before.right, after.right, sizeof (float) * (size_t) countAfter) != 0));
    if (samplesMoved)
    {
        // The mid and side bars and the points, old and new, in tiles of the field.
        addArea (geometry.midBar);
        addArea (geometry.sideBar);
        constexpr int tile = 16;
        const int columns = (whole.getWidth() + tile - 1) / tile, rows = (whole.getHeight() + tile - 1) / tile;
        std::vector<bool> touched ((size_t) (columns * rows), false);
        const int reach = fieldDotReach (fieldDotDiameter (compact));
        for (const auto* frame : { &before, &after })
        {
            const int count = samplesOf (*frame);
            const float scale = geometry.r / std::max (fieldPeak (frame->left, frame->right, count) * 1.42f, 0.05f);
            for (int i = 0; i < count; ++i)
            {
                const auto p = fieldPoint (frame->left, frame->right, i, geometry.c, scale);
                if (! std::isfinite (p.x) || ! std::isfinite (p.y))
                    continue;
                const int px = (int) std::floor (juce::jlimit (-1.0e6f, 1.0e6f, p.x)) - whole.getX(), py = (int) std::floor (juce::jlimit (-1.0e6f, 1.0e6f, p.y)) - whole.getY();
                const int x0 = std::max (px - reach, 0), x1 = std::min (px + reach, whole.getWidth() - 1);
                const int y0 = std::max (py - reach, 0), y1 = std::min (py + reach, whole.getHeight() - 1);
                for (int ty = y0 / tile; x0 <= x1 && ty <= y1 / tile; ++ty)
                    for (int tx = x0 / tile; tx <= x1 / tile; ++tx)
                        touched[(size_t) (ty * columns + tx)] = true;
            }
        }
        // Runs of touched tiles along each row; a run the same as one in the row above lengthens
        // that one. The tiles never overlap, so neither do the areas.
        std::vector<juce::Rectangle<int>> runs;
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns;)
            {
                if (! touched[(size_t) (ty * columns + tx)])
                {
                    ++tx;
                    continue;
                }
                const int start = tx;
                while (tx < columns && touched[(size_t) (ty * columns + tx)])
                    ++tx;
                const juce::Rectangle<int> run (start, ty, tx - start, 1);
                const auto above = std::find_if (runs.begin(), runs.end(), [&run] (const juce::Rectangle<int>& r)
                                                 { return r.getX() == run.getX() && r.getWidth() == run.getWidth() && r.getBottom() == run.getY(); });
                if (above != runs.end())
                    above->setHeight (above->getHeight() + 1);
                else
                    runs.push_back (run);
            }
        for (const auto& run : runs)
            if (const auto r = juce::Rectangle<int> (whole.getX() + run.getX() * tile, whole.getY() + run.getY() * tile, run.getWidth() * tile, run.getHeight() * tile).getIntersection (whole);
                ! r.isEmpty())
                changed.add (r);
    }
    addArea ({ geometry.inner.getX(), geometry.inner.getY() + geometry.fH, geometry.inner.getWidth(), geometry.stripH });
    return changed;
}
} // namespace MeterPaint
