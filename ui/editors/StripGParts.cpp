/*
 * Draws and drives the parts of the channel strip's panel. HMeter pulls a reading on each tick,
 * shapes it with its own fall and hold, and paints from the pixel and text state that tick stored.
 * The EQ picture runs from parameter values through curveSections to filter coefficients and
 * through curvePoints to pixel points, which Curve::paint works out anew on each repaint. CapKnob
 * and ScaleMarks turn a value into the same angle over a sweep of 300 degrees, and the two button
 * classes share panelFill for their faces.
 */
#include "ui/editors/StripGParts.h"

#include "ui/controls/A11yProxy.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace StripGUi
{
namespace
{
constexpr int minMeterWidth = 102, minMeterHeight = 10;
// 92 is 36 for the label at the left plus 56 at the right, where the value text takes the last 50.
// The smallest meter keeps a track of 102 - 92 = 10 pixels. StripGEditor::paint uses the same
// numbers for its dB scale.
constexpr int trackLeft = 36, trackMargin = 92;
/** The meter panel the meters sit on, dark in every theme (the editor paints it). */
const juce::Colour meterPanelFill (0xFF1D1E21);

juce::Font font (float height, const char* style)
{
    return juce::Font (height).withTypefaceStyle (style);
}

// std::clamp lets NaN through, because its comparisons fail, so a reading has to pass here before
// it is clamped.
float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}
} // namespace

// ---- HMeter -------------------------------------------------------------------------------

float levelFraction (float db)
{
    // The table is joined by straight lines. -12 dB lies 0.6 of the way from -15 to -10, which
    // gives 0.54 + 0.6 x 0.11 = 0.606; above 0 dB the result stays 1. The dB marks in
    // StripGEditor::paint are fixed results of this table.
    static constexpr std::array<float, 10> dbs { -60.0f, -50.0f, -40.0f, -30.0f, -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f };
    static constexpr std::array<float, 10> fractions { 0.0f, 0.05f, 0.11f, 0.22f, 0.42f, 0.54f, 0.65f, 0.77f, 0.88f, 1.0f };
    const float d = std::clamp (finiteOr (db, -60.0f), -60.0f, 0.0f);
    for (size_t i = 1; i < dbs.size(); ++i)
        if (dbs[i] >= d)
        {
            const float t = (d - dbs[i - 1]) / (dbs[i] - dbs[i - 1]);
            return std::clamp (fractions[i - 1] + t * (fractions[i] - fractions[i - 1]), 0.0f, 1.0f);
        }
    return 1.0f;
}

HMeter::HMeter (const juce::String& labelText, const juce::String& tooltip, std::function<float()> valueSource, Kind kind)
    : source (std::move (valueSource)), isGainReduction (kind == Kind::gainReduction), label (labelText)
{
    // A level meter starts at the floor: a new editor over silence shows no bar falling from 0 dB.
    if (! isGainReduction)
        level = -60.0f;
    setTitle (labelText);
    setDescription (tooltip);
    setTooltip (labelText + ": " + tooltip);
}

int HMeter::trackWidth() const
{
    return std::max (getWidth(), minMeterWidth) - trackMargin;
}

void HMeter::requestRepaint()
{
    ++repaintRequests;
    repaint();
}

// The level rises at once and falls by 1 dB per call, so the calls must come at a steady rate. A
// repaint is asked for only when the pixel of the bar or peak line, or the text, has changed,
// which keeps a still meter from painting. After a text update three ticks return early and the
// fourth goes on to the text again.
void HMeter::tick()
{
    const float a = source ? source() : 0.0f;
    const float width = (float) trackWidth();
    float bar = 0.0f;
    int peakPx = 0;
    if (isGainReduction)
    {
        // A non-finite reading counts as no reduction.
        const float r = (a > 0.0f || ! std::isfinite (a)) ? 0.0f : std::min (24.0f, -a);
        // r is the reduction as a positive number up to 24. A steady reading of -6 after a level
        // of 10 gives 9, 8, 7, then 6; on a track of 596 pixels 6 dB fill 149.
        level = std::max (r, level - 1.0f);
        bar = width * std::clamp (level / 24.0f, 0.0f, 1.0f);
    }
    else
    {
        // The ceiling is 6, not 0: levelFraction stops the bar at 0 dB, but the peak text can show
        // up to 6.0.
        const float v = std::clamp (finiteOr (a, -60.0f), -60.0f, 6.0f);
        level = std::max (v, level - 1.0f);
        // An equal reading also renews the hold, so a steady tone keeps its peak. Otherwise 60
        // ticks count down first, and then the peak falls 1 dB per tick until it meets the level.
        if (peak <= v)
        {
            peak = v;
            holdTicks = 60;
        }
        else if (holdTicks < 1)
            peak = std::max (peak - 1.0f, level);
        else
            --holdTicks;
        bar = width * levelFraction (level);
        peakPx = (int) std::lround (width * levelFraction (peak));
    }

    const int n = (int) std::nearbyint (bar);
    bool changed = false;
    if (n == lastBarPx)
    {
        changed = peakPx != lastPeakPx;
        lastPeakPx = peakPx;
        if (textTicks++ < 3)
        {
            if (changed)
                requestRepaint();
            return;
        }
    }
    else
    {
        lastBarPx = n;
        lastPeakPx = peakPx;
        if (textTicks++ < 3)
        {
            requestRepaint();
            return;
        }
        changed = true;
    }

    textTicks = 0;
    // The slower text shows a reduction as a negative number; for a level meter it shows the held
    // peak, not the falling level.
    juce::String text;
    if (isGainReduction)
    {
        // A reduction that rounds to none reads 0.0, not -0.0.
        const float tenths = std::round (level * 10.0f) / 10.0f;
        text = juce::String (tenths > 0.0f ? -tenths : 0.0f, 1) + " dB";
    }
    else
        text = peak <= -59.9f ? juce::String ("-inf") : juce::String (peak, 1) + " dB";
    if (text != valueText)
    {
        valueText = text;
        changed = true;
    }
    if (changed)
        requestRepaint();
}

void HMeter::paint (juce::Graphics& g)
{
    const int W = std::max (getWidth(), minMeterWidth), H = std::max (getHeight(), minMeterHeight);
    // Theme texts on the always-dark panel: a light theme's dark texts turn light here.
    g.setColour (readableOn (juce::Colour (textDim), meterPanelFill));
    g.setFont (font (9.0f, "Bold"));
    g.drawText (label, 0, 0, trackLeft, getHeight(), juce::Justification::centredLeft, true);

    const juce::Rectangle<int> track (trackLeft, 3, W - trackMargin, H - 6);
    g.setColour (juce::Colour (0xFF0B0C0E));
    g.fillRect (track);

    if (lastBarPx > 0)
    {
        const int L = std::min (lastBarPx, W - 94);
        if (isGainReduction)
        {
            // Reduction grows leftwards from the right end. The gradient spans the whole track and
            // not the bar, so a given place keeps its colour whatever the bar's length.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFC8862A), (float) (W - 56), 0.0f, juce::Colour (0xFFE8B64A), (float) trackLeft, 0.0f, false));
            g.fillRect (W - 57 - L, 4, L, H - 8);
        }
        else
        {
            juce::ColourGradient gradient (juce::Colour (meterGreen), (float) trackLeft, 0.0f, juce::Colour (meterRed), (float) (W - 56), 0.0f, false);
            // Put back through levelFraction, 0.7 of the track is about -8.3 dB and 0.86 about
            // -3.5 dB: green holds up to the first, turns to yellow by the second and reaches red
            // at the right end.
            gradient.addColour (0.7, juce::Colour (meterGreen));
            gradient.addColour (0.86, juce::Colour (meterYellow));
            g.setGradientFill (gradient);
            g.fillRect (37, 4, L, H - 8);
        }
    }
    if (! isGainReduction && lastPeakPx > 1)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (trackLeft + std::min (lastPeakPx, W - 94), 4, 2, H - 8);
    }
    g.setColour (juce::Colours::black);
    g.drawRect (track, 1);

    g.setColour (readableOn (juce::Colour (textBright), meterPanelFill));
    g.setFont (font (10.0f, "Semibold"));
    g.drawText (valueText, getWidth() - 50, 0, 50, getHeight(), juce::Justification::centredRight, true);
}

std::unique_ptr<juce::AccessibilityHandler> HMeter::createAccessibilityHandler()
{
    // The screen reader gets the live level or peak at the moment it asks, not the slower drawn
    // text, and a reduction as a positive number from 0 to 24.
    A11y::ValueSpec spec;
    if (isGainReduction)
    {
        spec.getValue = [this]
        { return (double) level; };
        spec.getText = [this]
        { return juce::String (level, 1) + tr (" decibels of gain reduction"); };
        spec.minimum = 0.0;
        spec.maximum = 24.0;
    }
    else
    {
        spec.getValue = [this]
        { return (double) peak; };
        spec.getText = [this]
        { return peak <= -59.9f ? juce::String ("no signal") : juce::String (peak, 1) + tr (" decibels peak"); };
        spec.minimum = -60.0;
        spec.maximum = 6.0;
    }
    spec.step = 0.1;
    return A11y::valueHandler (*this, juce::AccessibilityRole::progressBar, std::move (spec));
}

// ---- Curve --------------------------------------------------------------------------------

namespace
{
// The picture is worked out at this fixed rate, whatever rate the audio runs at; half of it, 24000
// Hz, lies above the 20000 Hz end of the plot.
constexpr double displayRate = 48000.0;

// Row s holds the Q values of the s + 1 second-order sections that, chained, make a Butterworth
// filter of order 2, 4, 6 or 8, which is 12, 24, 36 or 48 dB per octave. A row has four values at
// most, to fit the four slots per filter in curveSections.
const std::array<std::vector<double>, 4> butterworthQ { {
    { 0.70710678 },
    { 0.5411961, 1.30656296 },
    { 0.51763809, 0.70710678, 1.93185165 },
    { 0.50979558, 0.60134489, 0.89997622, 2.56291545 },
} };

// Dividing by a0 makes the leading denominator term 1, which curvePoints takes for granted.
// Setting active is what brings the section into the sum there.
CurveSection normalised (double b0, double b1, double b2, double a0, double a1, double a2)
{
    CurveSection s;
    s.active = true;
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
    return s;
}

/** The frequency kept inside the display's usable band (the sections stay stable). */
double sectionFrequency (float hz)
{
    return std::clamp (std::isfinite (hz) ? (double) hz : 1000.0, 1.0, 0.45 * displayRate);
}

double sectionQ (float q)
{
    return std::clamp (std::isfinite (q) ? (double) q : 0.71, 0.01, 100.0);
}

CurveSection passSection (bool highPass, double f, double q)
{
    const double w0 = juce::MathConstants<double>::twoPi * f / displayRate;
    const double c = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
    if (highPass)
        return normalised ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    return normalised ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// Type 1 is a low shelf, type 2 a high shelf, and any other number the bell.
CurveSection bandSection (int type, double f, double gainDb, double q)
{
    const double w0 = juce::MathConstants<double>::twoPi * f / displayRate;
    const double c = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
    // A is the square root of the wanted gain, because it acts in the numerator and again,
    // inverted, in the denominator: at the bell's centre the gain is A / (1 / A) = A squared. For
    // 12 dB, A is about 1.995 and the gain about 3.98.
    const double A = std::pow (10.0, gainDb / 40.0), rootA = std::sqrt (A);
    if (type == 1)
        return normalised (A * ((A + 1) - (A - 1) * c + 2 * rootA * alpha), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - 2 * rootA * alpha),
                           (A + 1) + (A - 1) * c + 2 * rootA * alpha, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - 2 * rootA * alpha);
    if (type == 2)
        return normalised (A * ((A + 1) + (A - 1) * c + 2 * rootA * alpha), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - 2 * rootA * alpha),
                           (A + 1) - (A - 1) * c + 2 * rootA * alpha, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - 2 * rootA * alpha);
    return normalised (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

int slopeIndex (float v)
{
    return std::clamp ((int) std::lround (std::isfinite (v) ? v : 0.0f), 0, 3);
}
} // namespace

// The slots are fixed: 0 to 3 for the high pass, 4 to 9 for the six bands, 10 to 13 for the low
// pass. A slot that is not written keeps its default.
std::array<CurveSection, 14> curveSections (const std::function<float (int)>& eqValue)
{
    std::array<CurveSection, 14> slots {};
    if (eqValue (0) > 0.5f)
    {
        const int s = slopeIndex (eqValue (2));
        for (size_t i = 0; i < butterworthQ[(size_t) s].size(); ++i)
            slots[i] = passSection (true, sectionFrequency (eqValue (1)), butterworthQ[(size_t) s][i]);
    }
    for (int b = 0; b < 6; ++b)
    {
        // The values of a band lie in fours: on, frequency, gain, Q. Bands 0 to 3 start at 6 and
        // bands 4 and 5 at 27, with the types in separate runs: band 1 has base 10 and type 24,
        // band 5 has base 31 and type 36.
        const int base = b < 4 ? 6 + 4 * b : 27 + 4 * (b - 4);
        const int typeIndex = b < 4 ? 23 + b : 35 + (b - 4);
        const float gain = eqValue (base + 2);
        // A band at 0 dB would be flat, so gains within 0.005 dB are left out, as are non-finite
        // ones.
        if (eqValue (base) > 0.5f && std::isfinite (gain) && std::abs (gain) > 0.005f)
        {
            const float type = eqValue (typeIndex);
            slots[(size_t) (4 + b)] = bandSection (std::isfinite (type) ? (int) std::lround (type) : 0, sectionFrequency (eqValue (base + 1)),
                                                   std::clamp ((double) gain, -60.0, 60.0), sectionQ (eqValue (base + 3)));
        }
    }
    if (eqValue (3) > 0.5f)
    {
        const int s = slopeIndex (eqValue (5));
        for (size_t i = 0; i < butterworthQ[(size_t) s].size(); ++i)
            slots[10 + i] = passSection (false, sectionFrequency (eqValue (4)), butterworthQ[(size_t) s][i]);
    }
    return slots;
}

std::vector<juce::Point<float>> curvePoints (const std::array<CurveSection, 14>& sections, int w, int h)
{
    std::vector<juce::Point<float>> points;
    if (w <= 7)
        return points;
    const double half = h / 2.0;
    for (int x = 4; x <= w - 4; x += 2)
    {
        // Even steps in x are even steps in octaves, from 20 to 20000 Hz. For w = 384, x = 4 gives
        // 20 Hz, x = 192 gives 20 x 1000^0.5, about 632 Hz, and x = 380 gives 20000 Hz.
        const double f = 20.0 * std::pow (1000.0, (double) (x - 4) / (double) (w - 8));
        const double phi = -juce::MathConstants<double>::twoPi * f / displayRate;
        const std::complex<double> z1 (std::cos (phi), std::sin (phi)), z2 = z1 * z1;
        double g = 0.0;
        for (const auto& s : sections)
        {
            if (! s.active)
                continue;
            const auto num = std::abs (s.b0 + s.b1 * z1 + s.b2 * z2);
            const auto den = std::abs (1.0 + s.a1 * z1 + s.a2 * z2);
            // Chained filters multiply, so their decibels add. The floor of 1e-9 keeps the
            // logarithm and the division away from 0.
            g += 20.0 * std::log10 (std::max (num, 1e-9) / std::max (den, 1e-9));
        }
        if (! std::isfinite (g))
            g = 0.0;
        // For h = 84, +18 dB lies at y 4, 0 dB at 42 and -18 dB at 80; values beyond run flat
        // along these edges.
        const double y = half - (std::clamp (g, -18.0, 18.0) / 18.0) * (half - 4.0);
        points.emplace_back ((float) x, (float) y);
    }
    return points;
}

Curve::Curve (StripGEffect& fx) : effect (fx)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void Curve::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xFF0B0C0E));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colour (0x12FFFFFF));
    // In the mapping of curvePoints these fractions give 100, 1000 and 10000 Hz, since 20 x
    // 1000^0.23299 is about 100. A change to that mapping has to change them too.
    if (h >= 1)
        for (double k : { 0.2329900014453396, 0.5663233347786729, 0.8996566681120063 })
            g.fillRect ((int) ((w - 8) * k + 4), 0, 1, h);
    if (w >= 1)
        g.fillRect (0, h / 2, w, 1);

    const auto points = curvePoints (curveSections ([this] (int i)
                                                    { return effect.eqParamValue (i); }),
                                     w, h);
    if (! points.empty())
    {
        juce::Path path;
        path.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo (points[i]);
        g.setColour (juce::Colour (0xFF7FB069));
        g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, w, h, 1);
}

// ---- panel controls -----------------------------------------------------------------------

void ScaleMarks::paint (juce::Graphics& g)
{
    if (knob == nullptr)
        return;
    g.setColour (juce::Colour (0xFF9B9DA3));
    g.setFont (font (8.0f, "Regular"));
    const float cx = getWidth() / 2.0f, cy = getHeight() / 2.0f;
    for (const auto& mark : marks)
    {
        // The knob's own scale places the marks, so they follow its skew and agree with the
        // pointer. A proportion of 0.5 gives 0 degrees, straight up; 0 and 1 give -150 and 150.
        // CapKnob::paint uses the same sweep, and the two must change together.
        const double q = knob->valueToProportionOfLength (mark.value);
        const float t = juce::degreesToRadians ((float) (q * 300.0 - 150.0));
        const float x = cx + 29.0f * std::sin (t) - 14.0f, y = cy - 25.0f * std::cos (t) - 5.0f;
        g.drawText (mark.text, juce::Rectangle<float> (x, y, 28.0f, 10.0f), juce::Justification::centred, false);
    }
}

CapKnob::CapKnob (const ParamInfo& info, int index) : EffectKnob (info), capColour (capColourFor (index)), paramIndex (index)
{
    marks.knob = this;
    marks.marks = marksFor (index);
    marks.setInterceptsMouseClicks (false, false);
    marks.setAccessible (false);
}

// The groups follow the EQ rows in StripGEditor::buildSections. A knob with a new index needs a
// case here and in marksFor, or it gets the default cap and no marks.
juce::Colour CapKnob::capColourFor (int p)
{
    switch (p)
    {
        case 22:
        case 23:
            return juce::Colour (0xFFA8201F);
        case 19:
        case 20:
        case 21:
            return juce::Colour (0xFF17744A);
        case 16:
        case 17:
        case 18:
            return juce::Colour (0xFF176A9C);
        case 13:
        case 14:
            return juce::Colour (0xFF26272B);
        default:
            return juce::Colour (0xFFCFC9B6);
    }
}

juce::Colour CapKnob::dimmed (juce::Colour cap)
{
    const auto faded = cap.withSaturation (cap.getSaturation() * 0.3f);
    const auto scale = [] (juce::uint8 c)
    { return (juce::uint8) ((float) c * 0.71428573f); };
    return juce::Colour (scale (faded.getRed()), scale (faded.getGreen()), scale (faded.getBlue()), cap.getAlpha());
}

juce::Colour CapKnob::pointerColourFor (juce::Colour cap)
{
    const float r = cap.getFloatRed(), g = cap.getFloatGreen(), b = cap.getFloatBlue();
    // Green weighs most, as it does to the eye. The default cap comes to about 0.79 and gets the
    // dark pointer; the blue 0xFF176A9C comes to about 0.38 and gets white.
    const float brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness > 0.55f ? juce::Colour (0xFF1B1B1D) : juce::Colours::white;
}

// Mark values are in the parameter's own units and need not be evenly spaced, as the knob's scale
// places them. In the lists for 2 and 3, 632 is near the geometric middle of 20 and 20000.
std::vector<ScaleMarks::Mark> CapKnob::marksFor (int p)
{
    using M = std::vector<ScaleMarks::Mark>;
    switch (p)
    {
        case 0:
        case 28:
            return M { { -24, "-24" }, { -12, "-12" }, { 0, "0" }, { 12, "+12" }, { 24, "+24" } };
        case 2:
            return M { { 20, "OFF" }, { 100, "100" }, { 632, "630" }, { 4000, "4k" }, { 20000, "20k" } };
        case 3:
            return M { { 20, "20" }, { 100, "100" }, { 632, "630" }, { 4000, "4k" }, { 20000, "OFF" } };
        case 5:
            return M { { -80, "-80" }, { -50, "-50" }, { -30, "-30" }, { -15, "-15" }, { 0, "0" } };
        case 6:
            return M { { 0, "0" }, { 15, "15" }, { 30, "30" }, { 45, "45" }, { 60, "60" } };
        case 7:
            return M { { 10, "10" }, { 50, "50" }, { 300, "300" }, { 1000, "1s" }, { 2000, "2s" } };
        case 9:
            return M { { -60, "-60" }, { -40, "-40" }, { -24, "-24" }, { -12, "-12" }, { 0, "0" } };
        case 10:
            return M { { 0.1, ".1" }, { 1, "1" }, { 10, "10" }, { 50, "50" }, { 200, "200" } };
        case 11:
            return M { { 5, "5" }, { 50, "50" }, { 300, "300" }, { 1000, "1s" }, { 2000, "2s" } };
        case 12:
        case 46:
            return M { { 0, "0" }, { 6, "6" }, { 12, "12" }, { 18, "18" }, { 24, "24" } };
        case 13:
        case 16:
        case 19:
        case 22:
            return M { { -18, "-18" }, { -9, "-9" }, { 0, "0" }, { 9, "+9" }, { 18, "+18" } };
        case 14:
            return M { { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 400, "400" } };
        case 17:
            return M { { 200, ".2k" }, { 500, ".5k" }, { 1000, "1k" }, { 1500, "1.5k" }, { 2500, "2.5k" } };
        case 18:
        case 21:
            return M { { 0.3, ".3" }, { 0.5, ".5" }, { 1, "1" }, { 3, "3" }, { 8, "8" } };
        case 20:
            return M { { 600, ".6k" }, { 1500, "1.5k" }, { 3000, "3k" }, { 5000, "5k" }, { 8000, "8k" } };
        case 23:
            return M { { 2000, "2k" }, { 4000, "4k" }, { 6000, "6k" }, { 12000, "12k" }, { 20000, "20k" } };
        case 26:
            return M { { -12, "-12" }, { -9, "-9" }, { -6, "-6" }, { -3, "-3" }, { 0, "0" } };
        case 27:
            return M { { 10, "10" }, { 50, "50" }, { 100, "100" }, { 250, "250" }, { 500, "500" } };
        case 38:
            return M { { 0, "0" }, { 25, "25" }, { 50, "50" }, { 75, "75" }, { 100, "100" } };
        case 39:
            return M { { 0, "0" }, { 10, "10" }, { 20, "20" }, { 30, "30" }, { 40, "40" } };
        case 40:
            return M { { 1, "1" }, { 5, "5" }, { 20, "20" }, { 50, "50" }, { 200, "200" } };
        case 41:
            return M { { 20, "20" }, { 100, "100" }, { 250, "250" }, { 1000, "1s" }, { 2000, "2s" } };
        case 44:
            return M { { 2000, "2k" }, { 4000, "4k" }, { 6500, "6.5k" }, { 9000, "9k" }, { 12000, "12k" } };
        case 45:
            return M { { -60, "-60" }, { -45, "-45" }, { -30, "-30" }, { -15, "-15" }, { 0, "0" } };
        case 49:
            return M { { 0.1, ".1" }, { 1, "1" }, { 10, "10" }, { 50, "50" }, { 100, "100" } };
        default:
            return {};
    }
}

juce::String CapKnob::shortName (const juce::String& name)
{
    const int space = name.indexOfChar (' ');
    // Drops the first word: a name such as Comp Attack gives ATTACK. Without a space the whole
    // name stays.
    return (space < 0 ? name : name.substring (space + 1)).toUpperCase();
}

void CapKnob::paint (juce::Graphics& g)
{
    const float sx = (float) std::max (getWidth() - 1, 0), sy = (float) std::max (getHeight() - 1, 0);
    const juce::Point<float> c (sx / 2.0f + 0.5f, sy / 2.0f + 0.5f);
    const float r = std::min (sx, sy) / 2.0f;
    g.setColour (juce::Colour (0xFF0B0B0D));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    const auto cap = enabledWithParents (*this) ? capColour : dimmed (capColour);
    const float rc = std::max (r - 1.5f, 0.0f);
    g.setColour (cap);
    g.fillEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc);

    const float q = (float) valueToProportionOfLength (getValue());
    const float t = juce::degreesToRadians (q * 300.0f - 150.0f);
    const juce::Point<float> dir (std::sin (t), -std::cos (t));
    // Chosen from the full colour and not the dimmed one, so the pointer keeps its colour when the
    // cap goes dim.
    g.setColour (pointerColourFor (capColour));
    g.drawLine (juce::Line<float> (c + dir * (0.3f * r), c + dir * (r - 2.5f)), 2.2f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (selection));
        g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 1.0f);
    }
}

juce::Colour panelFill (bool on, bool highlighted)
{
    const auto base = juce::Colour (on ? 0xFF30323Au : 0xFF101114u);
    if (! highlighted)
        return base;
    const auto lift = [] (juce::uint8 c)
    { return (juce::uint8) (255.0f - (255.0f - (float) c) * 0.9259259f); };
    return juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()));
}

namespace
{
void paintPanelFace (juce::Graphics& g, juce::Button& b, bool highlighted)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) std::max (b.getWidth() - 1, 0), (float) std::max (b.getHeight() - 1, 0));
    g.setColour (panelFill (b.getToggleState(), highlighted));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
}

void paintPanelText (juce::Graphics& g, juce::Button& b, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (b.getToggleState() ? 0xFFF0F0F0u : 0xFF9B9DA3u));
    g.setFont (font (11.0f, "Bold"));
    g.drawText (b.getButtonText(), area, juce::Justification::centred, true);
}
} // namespace

LampButton::LampButton (const juce::String& text, juce::Colour colour) : juce::Button (text), lampColour (colour)
{
    setButtonText (text);
    // The click changes the state before onClick runs, and the editor's handler relies on reading
    // the new state there.
    setClickingTogglesState (true);
}

void LampButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paintPanelFace (g, *this, highlighted);
    // Unlit, the lamp stays a dim grey that still shows on the panel (3:1, as an icon asks).
    const auto unlit = readableOn (juce::Colour (0xFF3A3B40), panelFill (false, highlighted), captionTextContrast + 0.1);
    g.setColour (getToggleState() ? lampColour : unlit);
    // Centres the 3 pixel lamp: for a height of 26, 25 / 2 - 1 = 11.5, so it covers 11.5 to 14.5.
    // The text area starts at 18, past the lamp's end at 16.5.
    g.fillRect (juce::Rectangle<float> (6.5f, (float) std::max (getHeight() - 1, 0) / 2.0f - 1.0f, 10.0f, 3.0f));
    paintPanelText (g, *this, { 18, 0, getWidth() < 19 ? 0 : getWidth() - 18, getHeight() });
}

PanelPill::PanelPill (const juce::String& text) : juce::Button (text)
{
    setButtonText (text);
    // The lit state comes from the parameter through the editor's refresh, so a click on the lit
    // pill cannot put it out.
    setClickingTogglesState (false);
}

void PanelPill::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paintPanelFace (g, *this, highlighted);
    paintPanelText (g, *this, getLocalBounds());
}
} // namespace StripGUi
