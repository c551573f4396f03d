// The curve decor of a face layout: a drum hit's envelope shaped by attack
// and sustain, a resonant low-pass's magnitude response, and a stylised
// spectrum whose resonance peaks shrink with a depth parameter.

#include "ui/editors/FaceDecor.h"
#include "ui/editors/FaceValues.h"

#include <array>
#include <cmath>
#include <complex>
#include <memory>

namespace FaceDecor
{
namespace
{
float real (const juce::var& e, const char* key, float fallback) { return FaceValues::real (e, key, fallback); }

juce::Colour withAlphaOf (juce::uint32 rgb, double opacity) { return juce::Colour (rgb).withAlpha (alphaByte (opacity)); }

// ---- drumHit ------------------------------------------------------------------------------

struct DrumHit
{
    // Parameter indices, -1 while unbound. attack and sustain must bind before an item is added;
    // mode may stay at -1.
    int attack = -1, sustain = -1, mode = -1;
    float x = 44.0f, baseY = 265.0f, width = 536.0f, amp = 78.0f, cap = 84.0f, gradTop = 190.0f, gradBottom = 340.0f;
    int n = 270;
    juce::uint32 fill = 0xffffb347, line = 0xff000000;
    double alphaTop = 0.9, alphaBottom = 0.2;
    float lineWidth = 1.3f;
    juce::Rectangle<int> area;
};

// Builds two closed shapes mirrored about baseY in one pass over n samples: a body that follows
// attack and sustain and is filled, and an outline independent of both that is stroked on top.
void paintDrumHit (juce::Graphics& g, const FaceEditor& editor, const DrumHit& d)
{
    // The divisions by count below need n above zero, so an entry with a zero or negative count
    // draws nothing.
    if (d.n <= 0)
        return;
    // Each parameter becomes a gain around 1: 0 leaves its part of the envelope alone, 24 doubles
    // it and -24 removes it.
    const auto a = 1.0f + paramOr0 (editor, d.attack) / 24.0f, s = 1.0f + paramOr0 (editor, d.sustain) / 24.0f;
    const auto count = (float) d.n;
    auto sample = [&] (int t, float& outline, float& body)
    {
        const auto tf = (float) t;
        const auto wobble = 0.8f + 0.2f * std::sin (3.1f * tf) * std::cos (1.7f * tf);
        const auto e1 = std::exp (-14.0f * tf / count), e2 = std::exp (-3.2f * tf / count);
        outline = std::min (d.amp * wobble * (0.95f * e1 + 0.275f * e2), d.amp);
        // At t = 0 the wobble is 0.8, so with amp 78 and both gains at 1 the body is 78 x 0.8 x
        // 1.28 = 79.9. Attack at 24 raises that to 139.2, which cap 84 cuts off; the outline is
        // held to amp instead.
        body = std::min (d.amp * wobble * (0.95f * a * e1 + 0.33f * s * e2), d.cap);
    };

    juce::Path outline, body;
    outline.startNewSubPath (d.x, d.baseY);
    body.startNewSubPath (d.x, d.baseY);
    // The upper edge runs left to right and the lower edge back again, which keeps the path
    // continuous, so the heights are kept for the second pass.
    std::vector<std::pair<float, float>> heights ((size_t) d.n);
    for (int t = 0; t < d.n; ++t)
    {
        sample (t, heights[(size_t) t].first, heights[(size_t) t].second);
        const auto px = d.x + (float) t * d.width / count;
        outline.lineTo (px, d.baseY - heights[(size_t) t].first);
        body.lineTo (px, d.baseY - heights[(size_t) t].second);
    }
    for (int t = d.n - 1; t >= 0; --t)
    {
        const auto px = d.x + (float) t * d.width / count;
        outline.lineTo (px, d.baseY + heights[(size_t) t].first);
        body.lineTo (px, d.baseY + heights[(size_t) t].second);
    }
    outline.closeSubPath();
    body.closeSubPath();

    g.setGradientFill (juce::ColourGradient (withAlphaOf (d.fill, d.alphaTop), 0.0f, d.gradTop, withAlphaOf (d.fill, d.alphaBottom), 0.0f, d.gradBottom, false));
    g.fillPath (body);
    g.setColour (juce::Colour (d.line));
    g.strokePath (outline, juce::PathStrokeType (d.lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Binds the parameters, copies the entry's values into shared state and appends one item. Paint
// and tick both hold d but reach the editor by reference, so the item must not outlive the editor.
void addDrumHit (LayoutEditor& editor, const juce::var& e)
{
    auto d = std::make_shared<DrumHit>();
    d->attack = editor.resolveParam (valueOf (e, "attack"));
    d->sustain = editor.resolveParam (valueOf (e, "sustain"));
    if (d->attack < 0 || d->sustain < 0)
    {
        editor.problems.add ("drumHit needs the parameters attack and sustain");
        return;
    }
    d->mode = editor.resolveParam (valueOf (e, "mode"));
    d->x = real (e, "x", 44.0f);
    d->baseY = real (e, "baseY", 265.0f);
    d->width = real (e, "width", 536.0f);
    // The count sizes the heights buffer and both paths at each paint, hence the upper limit.
    d->n = std::min (FaceValues::integer (e, "n", 270), LayoutEditor::maxCount);
    d->amp = real (e, "amp", 78.0f);
    d->cap = real (e, "cap", 84.0f);
    d->gradTop = real (e, "gradTop", 190.0f);
    d->gradBottom = real (e, "gradBottom", 340.0f);
    d->fill = FaceValues::colour (e, "fill", 0xffffb347);
    d->alphaTop = FaceValues::number (e, "fillAlphaTop", 0.9, -1.0e9, 1.0e9);
    d->alphaBottom = FaceValues::number (e, "fillAlphaBottom", 0.2, -1.0e9, 1.0e9);
    d->line = colourWithAlpha (e, "line", "lineAlpha");
    d->lineWidth = FaceValues::real (e, "lineWidth", 1.3f, 0.0f, 1000.0f);
    d->area = repaintArea (e, { 30, 170, 560, 190 });

    // The values last drawn, starting at -999 so that the first tick normally finds a difference
    // and asks for a repaint. The shared_ptr lets the const tick lambda update them.
    auto seen = std::make_shared<std::array<float, 3>> (std::array<float, 3> { -999.0f, -999.0f, -999.0f });
    editor.decor.push_back ({ [d, &editor] (juce::Graphics& g)
                              { paintDrumHit (g, editor, *d); },
                              [d, seen, &editor]
                              {
                                  // An unbound mode counts as a constant 0 and so causes no
                                  // repaint by itself.
                                  const std::array<float, 3> now { editor.paramValue (d->attack), editor.paramValue (d->sustain),
                                                                   d->mode >= 0 ? editor.paramValue (d->mode) : 0.0f };
                                  if (now == *seen)
                                      return;
                                  *seen = now;
                                  editor.repaintDecor (d->area);
                              },
                              false });
}

// ---- filterResponse -----------------------------------------------------------------------

struct FilterResponse
{
    int cutoff = -1, resonance = -1, slope = -1;
    juce::Rectangle<float> box { 40.0f, 90.0f, 880.0f, 132.0f };
    juce::uint32 accent = 0xffffb347, ink = 0xffe8e9ec;
    juce::Rectangle<int> area;
};

/** Poles (1 .. 4) of a slope choice, rounded half away from zero. */
int polesOf (float slope) { return choiceIndex (slope, 3) + 1; }

// One pole gets no feedback, so resonance leaves its curve unchanged. The clamp keeps the index
// within the table.
double feedbackGain (int poles)
{
    static const double gains[] = { 0.0, 2.8288, 1.98016, 1.13152 };
    return gains[juce::jlimit (1, 4, poles) - 1];
}

/** The response level in dB at f of the filter with cutoffHz (at least 1 Hz), resonance 0 .. 100 %. */
double levelDb (double f, double cutoffHz, double resonancePercent, int poles)
{
    const auto r = std::isfinite (resonancePercent) ? juce::jlimit (0.0, 1.0, resonancePercent / 100.0) : 0.0;
    // r to the power 1.5 makes the feedback grow slowly at first: 25 % resonance gives an eighth
    // of the full gain.
    const auto k = feedbackGain (poles) * r * std::sqrt (r);
    // Feedback lowers the level far below the cutoff by 1 / (1 + k); c gives part of that back.
    // Two poles at full resonance have k = 2.8288, so the level there is 1.84864 / 3.8288, about
    // -6.3 dB instead of -11.7 dB.
    const auto c = 1.0 + 0.3 * k;
    const auto m = f / std::max (std::isfinite (cutoffHz) ? cutoffHz : 1.0, 1.0);
    // Multiplies one factor 1 + jm per pole, with m the frequency relative to the cutoff. One pole
    // at the cutoff gives a magnitude of sqrt (2), hence -3 dB.
    std::complex<double> p (1.0, 0.0);
    for (int i = 0; i < poles; ++i)
        p *= std::complex<double> (1.0, m);
    // The floor keeps the logarithm finite and limits the level to -120 dB.
    const auto magnitude = std::max (c / std::abs (p + k), 0.000001);
    return 20.0 * std::log10 (magnitude);
}

void paintFilterResponse (juce::Graphics& g, const FaceEditor& editor, const FilterResponse& d)
{
    const auto x = d.box.getX(), y = d.box.getY(), w = d.box.getWidth(), h = d.box.getHeight();
    auto xOf = [&] (double log10Ratio)
    { return x + 10.0f + (w - 20.0f) * (float) log10Ratio / 3.0f; };
    // Maps -48 .. 24 dB onto the box less 12 pixels at top and bottom. In the default box, y 90
    // and h 132, 0 dB lands at 210 - 108 x 48 / 72 = 138.
    auto yOf = [&] (double level)
    {
        // Written as a negated comparison so that NaN also goes to the bottom line.
        if (! (level >= -48.0))
            return y + h - 12.0f;
        return y + h - 12.0f - (h - 24.0f) * (float) (std::min (level, 24.0) + 48.0) / 72.0f;
    };

    // Each entry is log10 (f / 20), the position on an axis that starts at 20 Hz: 50 Hz gives
    // 0.39794 and 1 kHz gives 1.69897. xOf divides by 3 because 20 Hz to 20 kHz spans three
    // decades.
    static const double gridLogs[] = { 0.39794, 0.69897, 1.0, 1.39794, 1.69897, 2.0, 2.39794, 2.69897 };
    if (h > 16.0f)
    {
        g.setColour (juce::Colour (0x0dffffff));
        for (const auto l : gridLogs)
            g.fillRect (std::trunc (xOf (l)), y + 8.0f, 1.0f, h - 16.0f);
    }

    const auto cutoff = (double) paramOr0 (editor, d.cutoff), resonance = (double) paramOr0 (editor, d.resonance);
    const auto poles = polesOf (paramOr0 (editor, d.slope));
    juce::Path curve;
    for (int i = 0; i <= 220; ++i)
    {
        // Equal steps in i are equal ratios in frequency: 0 is 20 Hz, 110 about 632 Hz and 220 is
        // 20 kHz. The x below therefore matches xOf without taking a logarithm.
        const auto f = 20.0 * std::pow (1000.0, (double) i / 220.0);
        const juce::Point<float> point (x + 10.0f + (w - 20.0f) * (float) i / 220.0f, yOf (levelDb (f, cutoff, resonance, poles)));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    // The fill needs a copy closed along the bottom; curve stays open, so the stroke does not run
    // along the sides and base.
    auto area = curve;
    area.lineTo (x + w - 10.0f, y + h - 12.0f);
    area.lineTo (x + 10.0f, y + h - 12.0f);
    area.closeSubPath();
    const auto accent = juce::Colour (d.accent);
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x73), 0.0f, y, accent.withAlpha ((juce::uint8) 0x0d), 0.0f, y + h, false));
    g.fillPath (area);
    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colour (d.ink).withAlpha ((juce::uint8) 0x99));
    g.setFont (juce::Font (10.0f));
    const std::pair<const char*, double> labels[] = { { "100", 0.69897 }, { "1k", 1.69897 }, { "10k", 2.69897 } };
    for (const auto& [text, l] : labels)
        g.drawText (text, juce::Rectangle<int> ((int) std::trunc (xOf (l)) - 20, (int) std::trunc (y + h) - 14, 40, 12), juce::Justification::centred,
                    true);
}

void addFilterResponse (LayoutEditor& editor, const juce::var& e)
{
    auto d = std::make_shared<FilterResponse>();
    d->cutoff = editor.resolveParam (valueOf (e, "cutoff"));
    d->resonance = editor.resolveParam (valueOf (e, "resonance"));
    d->slope = editor.resolveParam (valueOf (e, "slope"));
    if (d->cutoff < 0 || d->resonance < 0 || d->slope < 0)
    {
        editor.problems.add ("filterResponse needs cutoff, resonance and slope");
        return;
    }
    d->box = { real (e, "x", 40.0f), real (e, "y", 90.0f), real (e, "w", 880.0f), real (e, "h", 132.0f) };
    d->accent = FaceValues::colour (e, "accent", 0xffffb347);
    d->ink = FaceValues::colour (e, "ink", 0xffe8e9ec);
    d->area = repaintArea (e, { 40, 90, 880, 130 });

    auto seen = std::make_shared<float> (-1.0f);
    editor.decor.push_back ({ [d, &editor] (juce::Graphics& g)
                              { paintFilterResponse (g, editor, *d); },
                              [d, seen, &editor]
                              {
                                  const auto key = 100000.0f * editor.paramValue (d->slope) + 1000.0f * editor.paramValue (d->resonance)
                                                   + editor.paramValue (d->cutoff);
                                  if (key == *seen)
                                      return;
                                  *seen = key;
                                  editor.repaintDecor (d->area);
                              },
                              false });
}

// ---- resonanceSpectrum --------------------------------------------------------------------

void addResonanceSpectrum (LayoutEditor& editor, const juce::var& e)
{
    const auto depth = editor.resolveParam (valueOf (e, "depth"));
    if (depth < 0)
    {
        editor.problems.add ("resonanceSpectrum needs the parameter depth");
        return;
    }
    const auto x = real (e, "x", 40.0f), y = real (e, "y", 92.0f), h = real (e, "h", 92.0f);
    const auto colour = colourWithAlpha (e, "colour", "alpha");
    editor.decor.push_back ({ [=, &editor] (juce::Graphics& g)
                              {
                                  // Depth 0 gives q = 1 and depth 100 gives 0.2, so over that
                                  // range the peaks shrink to a fifth without vanishing.
                                  const auto q = 1.0f - 0.8f * paramOr0 (editor, depth) / 100.0f;
                                  auto peak = [] (float u)
                                  { return std::exp (-u * u / 18.0f); };
                                  juce::Path curve;
                                  for (int i = 0; i <= 230; ++i)
                                  {
                                      const auto fi = (float) i;
                                      // Two fixed ripples around 0.45 plus three narrow bumps at
                                      // steps 55, 120 and 180. A bump adds 0.3 x q, which the 70
                                      // pixel scale turns into 21 pixels at depth 0 and 4.2 at
                                      // depth 100.
                                      const auto v = 0.45f + 0.15f * std::sin (0.09f * fi) + 0.05f * std::sin (0.7f * fi)
                                                     + 0.3f * q * (peak (fi - 55.0f) + peak (fi - 120.0f) + peak (fi - 180.0f));
                                      // Steps are 3.9 pixels apart, so the curve is 897 pixels
                                      // wide whatever the entry says; h moves the baseline without
                                      // scaling the curve.
                                      const juce::Point<float> point (x + 8.0f + 3.9f * fi, y + h - 8.0f - 70.0f * v);
                                      if (i == 0)
                                          curve.startNewSubPath (point);
                                      else
                                          curve.lineTo (point);
                                  }
                                  g.setColour (juce::Colour (colour));
                                  g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                              },
                              {},
                              false });
}
} // namespace

/** The level in dB the filterResponse decor draws at f (exposed for tests). */
double filterResponseLevelDb (double f, double cutoffHz, double resonancePercent, float slope)
{
    // Takes the raw slope choice and rounds it as the painter does, so 1.5 becomes choice 2 and
    // three poles.
    return levelDb (f, cutoffHz, resonancePercent, polesOf (slope));
}

bool addCurve (LayoutEditor& editor, const juce::var& entry, const juce::String& type)
{
    // A known type returns true even if its builder just recorded a problem, which stops add from
    // offering the entry to the animated kinds.
    if (type == "drumHit")
        addDrumHit (editor, entry);
    else if (type == "filterResponse")
        addFilterResponse (editor, entry);
    else if (type == "resonanceSpectrum")
        addResonanceSpectrum (editor, entry);
    else
        return false;
    return true;
}
} // namespace FaceDecor
