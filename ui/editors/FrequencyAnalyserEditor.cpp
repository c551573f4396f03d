/*
 * Shows a live spectrum of the samples a SpectrumEffect holds in its two rings, above a row of
 * buttons that change its parameters. A timer rereads the parameters, passes the rings, their
 * write count and the sample rate to SpectrumAnalysis, and asks for a repaint; paint then draws
 * the smoothed levels without analysing anything itself. Those levels carry over from frame to
 * frame, so a click on a choice button resets them. The colour scheme is no effect parameter: it
 * is one value for the whole process, read from a file at first use and written back when changed.
 */
#include "ui/editors/FrequencyAnalyserEditor.h"

#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/Eq32Editor.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
// These are the effect's parameter indexes. pSource to pRange also index the button widths in the
// editor's constructor, so they must run from 0 without a gap.
enum Param
{
    pSource,
    pRes,
    pMode,
    pDecay,
    pSlope,
    pRange,
    pHold
};

// Masking wraps an index correctly only while ringLength is a power of two.
constexpr int ringMask = SpectrumEffect::ringLength - 1;
// Two to the power 1/6. Dividing and multiplying a centre by it gives the edges of a band a third
// of an octave wide.
constexpr double sixthOctave = 1.122462048309373;

// Rounding NaN or infinity to an integer has no defined result, so such values take the fallback
// first.
int rounded (float v, int fallback)
{
    return std::isfinite (v) ? (int) std::lround (v) : fallback;
}

juce::Font font (float height, const char* style)
{
    return juce::Font (height).withTypefaceStyle (style);
}

juce::uint8 alphaByte (float a)
{
    // Written as a negated comparison so that NaN also ends as 0. An alpha of 0.45 gives 114.75,
    // which rounds to 115.
    if (! (a > 0.0f))
        return 0;
    if (a >= 1.0f)
        return 255;
    return (juce::uint8) std::lround (255.0f * a);
}

/** The 28 frequencies of the plot's vertical grid: 20 .. 90, 100 .. 900, 1k .. 9k, 10k, 20k. */
std::vector<int> gridFrequencies()
{
    std::vector<int> fs;
    for (int decade = 10; decade <= 1000; decade *= 10)
        for (int k = decade == 10 ? 2 : 1; k <= 9; ++k)
            fs.push_back (k * decade);
    fs.push_back (10000);
    fs.push_back (20000);
    return fs;
}

float slopeDbPerOctave (int slope)
{
    if (slope <= 0)
        return 0.0f;
    return slope == 1 ? 3.0f : 4.5f;
}
} // namespace

// ---- settings and analysis ----------------------------------------------------------------

SpectrumSettings SpectrumSettings::of (const InsertEffect& effect)
{
    // res is limited here because it sets the transform size. source, decay and slope may stay out
    // of range, since the code that uses them sends unlisted values to a default branch. The dB
    // range is left out: it affects drawing, not analysis.
    SpectrumSettings s;
    s.source = rounded (effect.getParam (pSource), 0);
    s.res = std::clamp (rounded (effect.getParam (pRes), 1), 0, 2);
    s.bands = effect.getParam (pMode) > 0.5f;
    s.decay = rounded (effect.getParam (pDecay), 1);
    s.slope = rounded (effect.getParam (pSlope), 1);
    s.hold = effect.getParam (pHold) > 0.5f;
    return s;
}

const std::array<float, SpectrumAnalysis::numBands> SpectrumAnalysis::bandCentres {
    20.0f, 25.0f, 31.5f, 40.0f, 50.0f, 63.0f, 80.0f, 100.0f, 125.0f, 160.0f, 200.0f, 250.0f, 315.0f, 400.0f, 500.0f, 630.0f,
    800.0f, 1000.0f, 1250.0f, 1600.0f, 2000.0f, 2500.0f, 3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f
};

// Besides clearing the levels, this zeroes fftSize, which no real size equals, so the next analyse
// runs prepare again. The curve has plotWidth + 1 points because both edges of the plot get one.
void SpectrumAnalysis::reset()
{
    curve.assign ((size_t) plotWidth + 1, nothing);
    curvePeaks.assign ((size_t) plotWidth + 1, nothing);
    bands.fill (nothing);
    bandPeaks.fill (nothing);
    std::fill (binLevels.begin(), binLevels.end(), nothing);
    fftSize = 0;
}

// The current levels stay, so at the next analysed frame the peaks of the mode in use jump back up
// to at least the level shown.
void SpectrumAnalysis::clearPeaks()
{
    std::fill (curvePeaks.begin(), curvePeaks.end(), nothing);
    bandPeaks.fill (nothing);
}

// n must be 2 to the power order. Bin levels start over at nothing, because a bin number means
// another frequency once the size changes.
void SpectrumAnalysis::prepare (int n, int order)
{
    fftSize = n;
    fft = std::make_unique<juce::dsp::FFT> (order);
    window.resize ((size_t) n);
    // A Hann window: it fades the frame to zero at both ends, which limits the smearing of a tone
    // over distant bins.
    for (int i = 0; i < n; ++i)
        window[(size_t) i] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
    // The frequency-only transform works in place and needs room for twice the frame length.
    fftBuffer.assign ((size_t) (2 * n), 0.0f);
    frame.assign ((size_t) n, 0.0f);
    binLevels.assign ((size_t) (n / 2), nothing);
}

// Copies the last n samples in time order, mixed down to one channel by source; count is the index
// just past the newest sample. With count = 100 and n = 4096, start is ringLength - 3996 and the
// last sample read is at index 99. Ring places not yet written are read as they stand.
void SpectrumAnalysis::copyNewest (const float* ringL, const float* ringR, uint32_t count, int n, int source, float* out)
{
    // Unsigned: before the ring has filled once, count - n wraps and the mask still lands inside.
    const uint32_t start = (count - (uint32_t) n) & (uint32_t) ringMask;
    for (int i = 0; i < n; ++i)
    {
        const auto k = (size_t) ((start + (uint32_t) i) & (uint32_t) ringMask);
        const float l = ringL[k], r = ringR[k];
        switch (source)
        {
            case 1:
                out[i] = l;
                break;
            case 2:
                out[i] = r;
                break;
            case 3:
                out[i] = (l - r) * 0.5f;
                break;
            default:
                out[i] = (l + r) * 0.5f;
                break;
        }
        // One NaN or infinity would spread through the transform to the bins, and the smoothing in
        // analyse would then carry it into later frames.
        if (! std::isfinite (out[i]))
            out[i] = 0.0f;
    }
}

// Advances the smoothing by one frame and refreshes either the bands or the curve, whichever the
// settings select. It returns false, with no new levels to draw, when a ring is absent or too
// short.
bool SpectrumAnalysis::analyse (const float* ringL, const float* ringR, size_t ringSize, uint32_t count, const SpectrumSettings& settings, double rate)
{
    const int r = std::clamp (settings.res, 0, 2);
    // The sizes are 4096, 8192 and 16384, which match the orders 12, 13 and 14 passed to prepare.
    const int n = 4096 << r;
    if (n != fftSize)
        prepare (n, 12 + r);
    if (ringL == nullptr || ringR == nullptr || ringSize < (size_t) SpectrumEffect::ringLength)
        return false;
    // The negated range test also catches NaN. The rate is a divisor below, so an unusable one is
    // replaced.
    if (! (rate >= 1000.0 && rate <= 1.0e6))
        rate = 48000.0;

    copyNewest (ringL, ringR, count, n, settings.source, frame.data());
    for (int i = 0; i < n; ++i)
        fftBuffer[(size_t) i] = frame[(size_t) i] * window[(size_t) i];
    std::fill (fftBuffer.begin() + n, fftBuffer.end(), 0.0f);
    fft->performFrequencyOnlyForwardTransform (fftBuffer.data());

    const float fall = settings.decay < 1 ? 0.3f : settings.decay == 1 ? 0.12f
                                                                       : 0.05f;
    const int half = n / 2;
    for (int k = 0; k < half; ++k)
    {
        // A full-scale sine under this window peaks at a magnitude of about n / 4, so the factor 4
        // / n puts it at 0 dB. The added 1e-9 keeps the logarithm finite and makes silence -180
        // dB.
        const float level = 20.0f * std::log10 (fftBuffer[(size_t) k] * 4.0f / (float) n + 1e-9f);
        float& bin = binLevels[(size_t) k];
        // Levels rise fast and fall slowly. From -60 towards -20 a bin goes to -34 in one frame;
        // from -20 towards -60 with a fall of 0.12 it reaches just -24.8.
        bin = bin + (level - bin) * (level > bin ? 0.65f : fall);
    }

    const float slope = slopeDbPerOctave (settings.slope);
    const int top = half - 1;
    const double binsPerHz = n / rate;
    if (settings.bands)
    {
        for (size_t i = 0; i < bandCentres.size(); ++i)
        {
            const double fc = bandCentres[i];
            const double lo = fc / sixthOctave * binsPerHz, hi = fc * sixthOctave * binsPerHz;
            double power = 0.0;
            // A band narrower than one bin may contain no bin at all, so it takes the nearest. At
            // 48000 Hz and n = 4096 the 20 Hz band spans bins 1.52 to 1.92 and uses bin 2, while
            // the 1 kHz band sums bins 77 to 95. The lower limit of 1 keeps the DC bin out.
            if (hi - lo < 1.0)
            {
                const int j = std::clamp ((int) std::lround (fc * binsPerHz), 1, top);
                power = std::pow (10.0, binLevels[(size_t) j] / 10.0);
            }
            else
            {
                const int first = std::clamp ((int) std::ceil (lo), 1, top);
                const int last = std::clamp ((int) std::floor (hi), first, top);
                for (int k = first; k <= last; ++k)
                    power += std::pow (10.0, binLevels[(size_t) k] / 10.0);
            }
            // Powers are summed before going back to dB. The slope tilts the result around 1 kHz,
            // which stays unchanged: at 3 dB per octave, 4 kHz gains 6 dB.
            bands[i] = (float) (10.0 * std::log10 (power + 1e-20) + std::log2 (fc / 1000.0) * slope);
            // Without hold the peak sinks 0.48 dB per analysed frame, but never below the current
            // level.
            bandPeaks[i] = std::max (bands[i], settings.hold ? bandPeaks[i] : bandPeaks[i] - 0.48f);
        }
        return true;
    }

    // Sized here as well, so that analyse does not depend on an earlier reset.
    if (curve.size() != (size_t) plotWidth + 1)
        curve.assign ((size_t) plotWidth + 1, nothing);
    if (curvePeaks.size() != curve.size())
        curvePeaks.assign (curve.size(), nothing);
    for (int c = 0; c <= plotWidth; ++c)
    {
        // Each point covers half a column to either side on a logarithmic scale, with 20 Hz at c =
        // 0 and 20 kHz at c = plotWidth. frequencyX uses the same scale, so the curve lines up
        // with the grid.
        const double fLo = 20.0 * std::pow (1000.0, (c - 0.5) / plotWidth);
        const double fHi = 20.0 * std::pow (1000.0, (c + 0.5) / plotWidth);
        const double fc = std::sqrt (fLo * fHi);
        const double bLo = fLo * binsPerHz, bHi = fHi * binsPerHz;
        float v;
        // At low frequencies several columns share a bin, so the level is interpolated to avoid
        // steps: position 1.71 mixes 29 % of bin 1 with 71 % of bin 2. Limiting j to half - 2
        // keeps j + 1 in the array.
        if (bHi - bLo < 1.0)
        {
            const double b = fc * binsPerHz;
            const int j = std::clamp ((int) std::floor (b), 0, half - 2);
            const float t = (float) std::clamp (b - j, 0.0, 1.0);
            v = (1.0f - t) * binLevels[(size_t) j] + t * binLevels[(size_t) j + 1];
        }
        else
        {
            const int first = std::clamp ((int) std::floor (bLo), 0, top);
            const int last = std::clamp ((int) std::ceil (bHi), first, top);
            // Where a column spans several bins the loudest one counts, so a narrow tone does not
            // vanish between pixels.
            v = nothing;
            for (int k = first; k <= last; ++k)
                v = std::max (v, binLevels[(size_t) k]);
        }
        auto& level = curve[(size_t) c];
        level = v + (float) std::log2 (fc / 1000.0) * slope;
        auto& peak = curvePeaks[(size_t) c];
        peak = std::max (level, settings.hold ? peak : peak - 0.48f);
    }
    return true;
}

// ---- colour scheme ------------------------------------------------------------------------

namespace SpectrumColour
{
namespace
{
std::mutex loadLock;
bool loaded = false;
int current = 0;
} // namespace

juce::File spectrumColourFile()
{
    return platform::PlatformPaths::library ("ZantuMix").getChildFile ("spectrum_colour");
}

// Text that does not begin like a number gives 0, and a number is limited to 0 .. 3: "2abc" gives
// 2, "9" gives 3 and "-5" gives 0. It is read as 64 bits so that a value too big for an int is
// limited rather than wrapped.
int parseScheme (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (! (trimmed.startsWithChar ('-') || trimmed.startsWithChar ('+') || juce::CharacterFunctions::isDigit (trimmed[0])))
        return 0;
    return (int) std::clamp (trimmed.getLargeIntValue(), (juce::int64) 0, (juce::int64) 3);
}

void loadSpectrumColour()
{
    const std::lock_guard<std::mutex> lock (loadLock);
    if (loaded)
        return;
    // Set before the file is read, so a missing or unreadable file means scheme 0 for the rest of
    // the run instead of a new attempt at each call.
    loaded = true;
    const auto file = spectrumColourFile();
    const auto text = file.existsAsFile() ? platform::readTextFile (file, 64) : std::optional<juce::String>();
    current = parseScheme (text.value_or (juce::String()));
}

int scheme()
{
    loadSpectrumColour();
    return current;
}

void setScheme (int s)
{
    // The load has to come first: otherwise the first later call of scheme would read the file and
    // replace the value set here.
    loadSpectrumColour();
    current = std::clamp (s, 0, 3);
    const auto file = spectrumColourFile();
    // A folder that cannot be made or a file that cannot be written keeps the scheme for this run.
    if (file.getParentDirectory().createDirectory())
        platform::writeTextFile (file, juce::String (current));
}

juce::String schemeName (int s)
{
    static const char* const names[] = { "Classic", "Rainbow", "Heat", "Neon" };
    return names[std::clamp (s, 0, 3)];
}

// Makes the next call of scheme read the file again; the file itself is left alone.
void forgetForTests()
{
    const std::lock_guard<std::mutex> lock (loadLock);
    loaded = false;
    current = 0;
}
} // namespace SpectrumColour

// ---- buttons ------------------------------------------------------------------------------

SpectrumEditor::ChoiceButton::ChoiceButton (InsertEffect& fx, int index) : effect (fx), paramIndex (index)
{
    const auto* info = effect.paramInfo (index);
    // The names arrive as one text separated by "|". A parameter without choices leaves the list
    // empty, and the other methods allow for that.
    if (info->choices != nullptr)
        choices = juce::StringArray::fromTokens (juce::String (juce::CharPointer_UTF8 (info->choices)), "|", "");
    refreshText();
}

void SpectrumEditor::ChoiceButton::refreshText()
{
    const int n = choices.size();
    const juce::String choice = n > 0 ? choices[std::clamp (rounded (effect.getParam (paramIndex), 0), 0, n - 1)] : juce::String();
    const auto text = juce::String (juce::CharPointer_UTF8 (effect.paramInfo (paramIndex)->name)) + ": " + choice;
    // The editor's timer calls this at every tick, so an unchanged text must not cause a repaint.
    if (text != getButtonText())
    {
        setButtonText (text);
        repaint();
    }
}

void SpectrumEditor::ChoiceButton::mouseDown (const juce::MouseEvent& e)
{
    // A popup press steps at once and bypasses the base class's press and release handling; other
    // presses reach clicked through that handling.
    if (e.mods.isPopupMenu())
        clicked (e.mods);
    else
        juce::TextButton::mouseDown (e);
}

void SpectrumEditor::ChoiceButton::clicked (const juce::ModifierKeys& modifiers)
{
    const int n = choices.size();
    // Stepping needs two choices; a list of one (or none) has nowhere to go.
    if (n >= 2)
    {
        const int at = std::clamp (rounded (effect.getParam (paramIndex), 0), 0, n - 1);
        // Going back adds n - 1 instead of subtracting 1, so the remainder never sees a negative
        // number: with three choices, 0 steps back to (0 + 2) % 3 = 2.
        const int next = (at + (modifiers.isPopupMenu() ? n - 1 : 1)) % n;
        effect.setParamClamped (paramIndex, (float) next);
    }
    refreshText();
    if (onChange)
        onChange();
}

void SpectrumEditor::StepButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        clicked (e.mods);
    else
        juce::TextButton::mouseDown (e);
}

// Passes on the direction alone; the owner's onStep decides what a step means.
void SpectrumEditor::StepButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (onStep)
        onStep (modifiers.isPopupMenu() ? -1 : 1);
}

// ---- editor -------------------------------------------------------------------------------

SpectrumEditor::SpectrumEditor (SpectrumEffect& fx) : effect (fx)
{
    setSize (966, 358);
    // The six widths and their gaps of 4 bring x from 42 to 724. The buttons placed after the loop
    // hang on that, with the last one ending at 956 of the 966 pixels.
    const int widths[] = { 110, 106, 118, 106, 112, 106 };
    int x = 42;
    for (int p = pSource; p <= pRange; ++p)
    {
        auto* button = choiceButtons.add (new ChoiceButton (effect, p));
        button->setBounds (x, 328, widths[p], 24);
        button->onChange = [this]
        { resetDisplay(); };
        addAndMakeVisible (*button);
        x += widths[p] + 4;
    }

    holdButton.setBounds (x, 328, 56, 24);
    holdButton.setButtonText (tr ("HOLD"));
    holdButton.setClickingTogglesState (true);
    holdButton.setToggleState (effect.getParam (pHold) > 0.5f, juce::dontSendNotification);
    holdButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1E));
    holdButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFE0C040));
    holdButton.onClick = [this]
    { effect.setParamClamped (pHold, holdButton.getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (holdButton);

    colourButton.setBounds (holdButton.getX() + 60, 328, 112, 24);
    colourButton.setTooltip (tr ("Colour of the curve: Classic, Rainbow (by frequency), Heat (by level) or Neon. Click = next, right-click = previous."));
    colourButton.setTitle (tr ("Spectrum colour"));
    colourButton.setButtonText (tr ("COLOR: ") + SpectrumColour::schemeName (SpectrumColour::scheme()));
    colourButton.onStep = [this] (int step)
    { stepScheme (step); };
    addAndMakeVisible (colourButton);

    clearButton.setBounds (holdButton.getX() + 176, 328, 56, 24);
    clearButton.setButtonText (tr ("CLEAR"));
    clearButton.onClick = [this]
    { analysis.clearPeaks(); };
    addAndMakeVisible (clearButton);

    bandsMode = effect.getParam (pMode) > 0.5f;
    // Gives the curve its full length before the first paint, which can come ahead of the first
    // timer tick.
    analysis.reset();
    startTimer (1000 / 30);
}

SpectrumEditor::~SpectrumEditor()
{
    // Stopped here, while the members that timerCallback uses still exist.
    stopTimer();
}

// Old levels belong to the previous source, resolution or mode, and would otherwise fade slowly
// into the new ones. bandsMode is updated too, so a paint before the next tick already uses the
// right view.
void SpectrumEditor::resetDisplay()
{
    bandsMode = effect.getParam (pMode) > 0.5f;
    analysis.reset();
    repaint();
}

void SpectrumEditor::stepScheme (int step)
{
    // Adding 4 keeps the sum from going negative: scheme 0 with step -1 gives 3.
    const int next = (SpectrumColour::scheme() + step + 4) % 4;
    SpectrumColour::setScheme (next);
    const auto text = tr ("COLOR: ") + SpectrumColour::schemeName (next);
    if (text != colourButton.getButtonText())
        colourButton.setButtonText (text);
    repaint();
}

void SpectrumEditor::mouseMove (const juce::MouseEvent& e)
{
    // -1 means no pointer over the plot, and paint then leaves out the readout.
    hoverX = plotArea.contains (e.getPosition()) ? e.x : -1;
    repaint (plotArea.getIntersection (getLocalBounds()));
}

void SpectrumEditor::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1;
    repaint (plotArea.getIntersection (getLocalBounds()));
}

void SpectrumEditor::timerCallback()
{
    // Presets, undo and learned controls move the parameters too: the buttons follow them.
    for (auto* button : choiceButtons)
        button->refreshText();
    // Sent without a notification, so that following the parameter does not write it back through
    // onClick.
    holdButton.setToggleState (effect.getParam (pHold) > 0.5f, juce::dontSendNotification);

    const auto settings = SpectrumSettings::of (effect);
    bandsMode = settings.bands;
    // The shorter ring decides, because analyse checks one size for both. The acquire load of the
    // count precedes the sample reads, so they see what was written before a matching release
    // store.
    const size_t ringSize = std::min (effect.ringL.size(), effect.ringR.size());
    if (! analysis.analyse (effect.ringL.data(), effect.ringR.data(), ringSize, effect.writeCount.load (std::memory_order_acquire), settings,
                            effect.rate.load()))
        return;
    // The 18 extra pixels above and below take in the frequency marks, which end 14 pixels under
    // the plot.
    const int top = std::max (0, plotArea.getY() - 18);
    repaint (juce::Rectangle<int> (plotArea.getX(), top, plotArea.getWidth(), plotArea.getBottom() + 18 - top).getIntersection (getLocalBounds()));
}

int SpectrumEditor::rangeDb() const
{
    // Choices 0, 1 and 2 give 60, 90 and 120 dB.
    return 60 + 30 * std::clamp (rounded (effect.getParam (pRange), 1), 0, 2);
}

// 0 dB lies at the top edge and -rangeDb() at the bottom, so -45 dB in a 90 dB range is halfway
// down. Levels beyond either end stick to the edge.
float SpectrumEditor::levelY (float db) const
{
    const float T = (float) plotArea.getY(), H = (float) plotArea.getHeight();
    const float v = std::isfinite (db) ? db : SpectrumAnalysis::nothing;
    return std::clamp (T - H * v / (float) rangeDb(), T, T + H);
}

// Logarithmic, with 20 Hz at the left edge and 20 kHz at the right. hz must be above zero; a
// frequency outside that span gives an x outside the plot.
float SpectrumEditor::frequencyX (float hz) const
{
    return (float) plotArea.getX() + (float) plotArea.getWidth() * std::log (hz / 20.0f) / std::log (1000.0f);
}

std::vector<int> SpectrumEditor::levelGrid (int range)
{
    std::vector<int> levels;
    const int step = range == 120 ? 20 : 10;
    // The 0.1 stops the loop before the line at -range, which would fall on the plot's bottom
    // edge: a range of 60 gives 0 to -50, and 120 gives 0 to -100 in steps of 20.
    for (int m = 0; (double) m >= -range + 0.1; m -= step)
        levels.push_back (m);
    return levels;
}

// Schemes 1 and 3 run from left to right, so colour follows frequency. Scheme 2 runs from the
// bottom up, so it follows level. The gradient spans the whole plot, not the shape being filled,
// so a given place has the same colour in each bar.
juce::ColourGradient SpectrumEditor::schemeGradient (float alpha) const
{
    const auto a = alphaByte (alpha);
    const auto L = (float) plotArea.getX(), T = (float) plotArea.getY(), R = (float) plotArea.getRight(), B = (float) plotArea.getBottom();
    const auto rgb = [a] (juce::uint32 c)
    { return juce::Colour ((c & 0x00FFFFFFu) | ((juce::uint32) a << 24)); };
    juce::ColourGradient gradient;
    switch (SpectrumColour::scheme())
    {
        case 1:
            gradient = juce::ColourGradient (rgb (0xFF3B3B), L, 0.0f, rgb (0x3B82F6), R, 0.0f, false);
            gradient.addColour (0.18, rgb (0xFF8A2A));
            gradient.addColour (0.36, rgb (0xFFD23A));
            gradient.addColour (0.55, rgb (0x5BE35B));
            gradient.addColour (0.75, rgb (0x22D3EE));
            break;
        case 2:
            gradient = juce::ColourGradient (rgb (0x14306B), 0.0f, B, rgb (0xFF3B3B), 0.0f, T, false);
            gradient.addColour (0.25, rgb (0x1F6FD1));
            gradient.addColour (0.45, rgb (0x2FC46A));
            gradient.addColour (0.62, rgb (0xF2D43A));
            gradient.addColour (0.8, rgb (0xFF8A2A));
            break;
        case 3:
            gradient = juce::ColourGradient (rgb (0x22D3EE), L, 0.0f, rgb (0xFF4FD8), R, 0.0f, false);
            gradient.addColour (0.5, rgb (0x7C5CFF));
            break;
        default:
            gradient = makeAccentGradient (T, B, alpha);
            break;
    }
    return gradient;
}

juce::String SpectrumEditor::noteName (double hz)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note numbers with A4 = 440 Hz as 69 and 12 per octave. 20 Hz gives 15.49, so note 15 and 49
    // cents: "D#0 +49c".
    const double m = 12.0 * std::log2 (hz / 440.0) + 69.0;
    const int n = (int) std::lround (m);
    const int cents = (int) std::lround ((m - n) * 100.0);
    // Integer division rounds toward zero, so negative notes subtract 11 first to round down: note
    // -1 belongs to octave -2, not -1.
    const int octave = (n >= 0 ? n / 12 : (n - 11) / 12) - 1;
    return juce::String (names[((n % 12) + 12) % 12]) + juce::String (octave) + (cents >= 0 ? " +" : " ") + juce::String (cents) + "c";
}

juce::String SpectrumEditor::readoutText (int x) const
{
    const int L = plotArea.getX(), W = plotArea.getWidth();
    // The inverse of frequencyX, so the text names the frequency under the pointer.
    const double f = 20.0 * std::pow (1000.0, (double) (x - L) / W);
    float v = SpectrumAnalysis::nothing;
    if (bandsMode)
    {
        size_t nearest = 0;
        // Distances are compared as logarithms, as on the plot's axis, so the band nearest on
        // screen wins.
        for (size_t i = 1; i < SpectrumAnalysis::bandCentres.size(); ++i)
            if (std::abs (std::log (f / SpectrumAnalysis::bandCentres[i])) < std::abs (std::log (f / SpectrumAnalysis::bandCentres[nearest])))
                nearest = i;
        v = analysis.bands[nearest];
    }
    else if (! analysis.curve.empty())
        v = analysis.curve[(size_t) std::clamp (x - L, 0, (int) analysis.curve.size() - 1)];

    const auto frequency = f >= 1000.0 ? juce::String (f / 1000.0, 2) + tr (" kHz") : juce::String (f, 1) + " Hz";
    const auto level = v <= -150.0f ? juce::String ("-inf") : juce::String (v, 1);
    return frequency + "   " + noteName (f) + "   " + level + " dB";
}

juce::Rectangle<int> SpectrumEditor::readoutBox (int x) const
{
    const int L = plotArea.getX(), W = plotArea.getWidth();
    // The box sits 10 pixels right of the pointer until the plot's edge stops it: at L + W - 232
    // its width of 230 leaves a margin of 2.
    const int left = x + 10 < L + 2 ? L + 2 : std::min (x + 10, L + W - 232);
    return { left, plotArea.getY() + 6, 230, 18 };
}

// Later parts cover earlier ones: grid, spectrum, frame, then the pointer's readout on top.
void SpectrumEditor::paint (juce::Graphics& g)
{
    const int L = plotArea.getX(), T = plotArea.getY(), W = plotArea.getWidth(), H = plotArea.getHeight();
    const int R = rangeDb();
    const bool hold = effect.getParam (pHold) > 0.5f;
    const int currentScheme = SpectrumColour::scheme();

    g.fillAll (juce::Colour (stripAreaBg));
    g.setColour (juce::Colour (0xFF0D0D10));
    g.fillRoundedRectangle (plotArea.toFloat(), 3.0f);
    g.setFont (font (9.0f, "Regular"));

    for (int m : levelGrid (R))
    {
        const int y = (int) ((double) T - (double) H * m / R);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (m == 0 ? 46 : 18)));
        g.fillRect (L, y, W, 1);
        g.setColour (juce::Colour (textDim));
        g.drawText (juce::String (m), L - 38, y - 6, 33, 12, juce::Justification::centredRight, true);
    }

    static const auto frequencies = gridFrequencies();
    for (int f : frequencies)
    {
        const bool main = f == 20 || f == 50 || f == 100 || f == 200 || f == 500 || f == 1000 || f == 2000 || f == 5000 || f == 10000 || f == 20000;
        const int x = (int) frequencyX ((float) f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (main ? 26 : 10)));
        g.fillRect (x, T, 1, H);
        if (main)
        {
            g.setColour (juce::Colour (textDim));
            // The end marks keep their whole text inside the view, off centre if need be.
            const int left = juce::jlimit (0, juce::jmax (0, getWidth() - 32), x - 16);
            g.drawText (f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k", left, T + H + 2, 32, 12, juce::Justification::centred, true);
        }
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        // The outer bands reach past the plot, from about 17.8 Hz to 22.4 kHz, so their bars have
        // to be cut off. The clip ends with this block, before the frame and readout are drawn.
        g.reduceClipRegion (plotArea);
        if (bandsMode)
        {
            for (size_t i = 0; i < SpectrumAnalysis::bandCentres.size(); ++i)
            {
                const float fc = SpectrumAnalysis::bandCentres[i];
                // One pixel off each side separates neighbouring bars.
                const float left = frequencyX (fc / (float) sixthOctave) + 1.0f;
                const float right = frequencyX (fc * (float) sixthOctave) - 1.0f;
                const float width = std::max (right - left, 1.0f);
                const float top = levelY (analysis.bands[i]);
                g.setGradientFill (schemeGradient (0.95f));
                g.fillRect (juce::Rectangle<float> (left, top, width, (float) (T + H) - top));
                if (hold)
                {
                    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
                    g.fillRect (juce::Rectangle<float> (left, levelY (analysis.bandPeaks[i]), width, 1.5f));
                }
            }
        }
        else if (analysis.curve.size() >= 2)
        {
            // Point c is drawn c pixels from the left edge, the same mapping readoutText uses to
            // look up a level. The list must not be empty.
            const auto lineThrough = [this, L] (const std::vector<float>& levels)
            {
                juce::Path path;
                path.startNewSubPath ((float) L, levelY (levels[0]));
                for (size_t c = 1; c < levels.size(); ++c)
                    path.lineTo ((float) L + (float) c, levelY (levels[c]));
                return path;
            };
            const auto line = lineThrough (analysis.curve);
            // The fill reuses the curve's line and closes it through the two bottom corners of the
            // plot.
            auto area = line;
            area.lineTo ((float) (L + W), (float) (T + H));
            area.lineTo ((float) L, (float) (T + H));
            area.closeSubPath();
            g.setGradientFill (schemeGradient (currentScheme == 2 ? 0.8f : 0.45f));
            g.fillPath (area);
            if (currentScheme == 3)
            {
                // A wide, faint stroke laid down before the line itself, so it shows as a glow
                // around it.
                g.setGradientFill (schemeGradient (0.18f));
                g.strokePath (line, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            g.setGradientFill (schemeGradient (1.0f));
            g.strokePath (line, juce::PathStrokeType (currentScheme == 0 ? 1.4f : 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            if (hold && analysis.curvePeaks.size() >= 2)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
                g.strokePath (lineThrough (analysis.curvePeaks), juce::PathStrokeType (1.0f));
            }
        }
    }

    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle ((float) L + 0.5f, (float) T + 0.5f, (float) std::max (W - 1, 0), (float) std::max (H - 1, 0), 3.0f, 1.0f);

    if (hoverX >= 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.fillRect (hoverX, T, 1, H);
        const auto box = readoutBox (hoverX);
        g.setColour (juce::Colour (topbarBg).withAlpha ((juce::uint8) 0xEB));
        g.fillRoundedRectangle (box.toFloat(), 3.0f);
        g.setColour (juce::Colour (textBright));
        g.setFont (font (11.0f, "Semibold"));
        g.drawText (readoutText (hoverX), box, juce::Justification::centred, true);
    }
}

std::unique_ptr<juce::Component> makeSpectrumEditor (InsertEffect& effect)
{
    // The cast gives null for another kind of effect, which then gets the generic editor, so the
    // result is never empty.
    if (auto* spectrum = dynamic_cast<SpectrumEffect*> (&effect))
        return std::make_unique<SpectrumEditor> (*spectrum);
    return std::make_unique<GenericEffectEditor> (effect);
}
