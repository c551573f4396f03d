/*
 * Turns an effect's parameters, readouts and levels into what a drawing needs: curve points,
 * layouts in pixels, colours and captions. Parameters are found by name through findParam; paramOr
 * and choiceTextOf build on it, so an effect without a given parameter still yields a usable
 * value. The functions keep nothing between calls: results follow from the arguments, the effect's
 * current values and the shared ProgramFlags atomics. Geometry functions come first in a drawing,
 * since hit tests and drags take the geometry already shown. Many inputs pass through clamps or
 * finite checks before integer casts and divisions, because a stray NaN would otherwise reach
 * them.
 */
#include "ui/editors/EffectVisualModel.h"

#include "effects/pitch/HarmonyAnalysis.h"
#include "effects/pitch/PitchCorrectorEffect.h"
#include "effects/time/NoteDivisions.h"
#include "engine/core/ProgramFlags.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VisualModel
{
namespace
{
// Parses the number at the start of the text and ignores what follows, so "8T" gives 8; text
// without a number gives 0.
double leadingNumber (const juce::String& text) { return text.getDoubleValue(); }

/** The compression stage with its soft or hard knee. */
float compress (const InsertEffect& effect, float x, float threshold, float ratio)
{
    // An effect without a Knee parameter gets a soft knee 6 dB wide. A Knee of 0.01 or less counts
    // as hard, which also keeps the division by the knee width below away from zero.
    const auto kneeIndex = findParam (effect, "Knee");
    const auto knee = kneeIndex >= 0 ? effect.getParam (kneeIndex) : 6.0f;
    const bool hard = kneeIndex >= 0 && knee <= 0.01f;
    if (! hard && threshold - knee / 2.0f < x && x < threshold + knee / 2.0f)
    {
        // d runs from 0 to the knee width, and the quadratic meets both straight parts at its
        // ends. With threshold -18, ratio 4 and knee 6, an input of -18 has d = 3 and gives -18 -
        // 0.75 * 9 / 12, about -18.56 dB.
        const auto d = x - threshold + knee / 2.0f;
        return x + (1.0f / ratio - 1.0f) * d * d / (2.0f * knee);
    }
    return x > threshold ? threshold + (x - threshold) / ratio : x;
}

// Below the threshold each dB is stretched by the ratio, but the result never falls more than
// range below the input. With -45, 3 and 40, an input of -50 gives -60, while -70 would give -120
// and is held at -110.
float expand (float x, float threshold, float ratio, float range)
{
    return x < threshold ? std::max (threshold + (x - threshold) * ratio, x - range) : x;
}
} // namespace

// Returns the first index whose name matches exactly, including case, or -1. Callers must test for
// the -1 before they use it as an index.
int findParam (const InsertEffect& effect, const char* name)
{
    const auto n = std::min (effect.numParams(), InsertEffect::maxParams);
    for (int i = 0; i < n; ++i)
    {
        const auto* info = effect.paramInfo (i);
        // A null info or name compares as an empty string, because strcmp must not get a null
        // pointer.
        const char* own = info != nullptr && info->name != nullptr ? info->name : "";
        if (std::strcmp (own, name) == 0)
            return i;
    }
    return -1;
}

// The fallback replaces a parameter the effect doesn't have, not a value out of range; what
// getParam returns is passed on unchecked.
float paramOr (const InsertEffect& effect, const char* name, float fallback)
{
    const auto index = findParam (effect, name);
    return index >= 0 ? effect.getParam (index) : fallback;
}

// Leaves 10 px on the left and right, 26 px above and 8 px below. A component smaller than these
// margins gives a size of zero, not a negative one.
juce::Rectangle<int> innerAreaOf (int width, int height)
{
    return { 10, 26, std::max (0, width - 20), std::max (0, height - 34) };
}

// Snaps the area to whole pixels first, then insets it by 6 px at the sides and 3 px above and
// below. Position and size are rounded separately, halves to even.
juce::Rectangle<float> captionBox (juce::Rectangle<float> area)
{
    const auto x = (float) std::nearbyint (area.getX());
    const auto y = (float) std::nearbyint (area.getY());
    const auto w = (float) std::nearbyint (area.getWidth());
    const auto h = (float) std::nearbyint (area.getHeight());
    return { x + 6.0f, y + 3.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, h - 6.0f) };
}

juce::Font captionFont() { return juce::Font (9.5f); }

juce::Rectangle<float> levelCaptionArea (juce::Rectangle<float> area, float y)
{
    // captionBox keeps 3 px of the 14 above and below the text.
    constexpr float h = 14.0f;
    // The caption may stick out 2 px above the area, because its own text starts 3 px lower. With
    // the area's top at 0, a line at y = 12 still gets its caption above; at y = 11 it goes below
    // the line.
    const bool above = y - h + 2.0f >= area.getY();
    return { area.getX(), above ? y - h : y, area.getWidth(), h };
}

// Both texts plus a gap of 8 px must fit into the width captionBox leaves, measured in the font
// the captions are drawn with.
bool captionsShareLine (const juce::String& left, const juce::String& right, juce::Rectangle<float> area)
{
    const auto font = captionFont();
    return font.getStringWidthFloat (left) + 8.0f + font.getStringWidthFloat (right) <= captionBox (area).getWidth();
}

juce::Rectangle<float> laneBelowCaptions (const juce::String& name, const juce::String& figures, juce::Rectangle<float> lane)
{
    // A caption line: 3 px above the text and the text; a second line starts 12 px lower.
    constexpr float lineBottom = 3.0f + 11.0f, secondLine = 12.0f;
    const auto captions = captionsShareLine (name, figures, lane) ? lineBottom : secondLine + lineBottom;
    // Takes 14 px off the top when the captions share a line and 26 px when they need two. The
    // limit to the lane's own height makes a low lane empty instead of inverted.
    return lane.withTrimmedTop (std::min (captions, lane.getHeight()));
}

// Works out where the text will sit by the same box, font and justification as the caption itself,
// then adds a rim of 2 px and 1 px. No text or no room gives an empty rectangle.
juce::Rectangle<float> captionBacking (const juce::String& text, juce::Justification justification, juce::Rectangle<float> area)
{
    const auto box = captionBox (area);
    if (text.isEmpty() || box.isEmpty())
        return {};
    const auto font = captionFont();
    const auto w = std::min (font.getStringWidthFloat (text), box.getWidth()), h = std::min (font.getHeight(), box.getHeight());
    const auto placed = justification.appliedToRectangle (juce::Rectangle<float> (w, h), box);
    return placed.expanded (2.0f, 1.0f).getIntersection (box.expanded (2.0f, 1.0f));
}

// The choices are one string split at "|". With "A|B|C" a value of 1.6 rounds to index 2 and reads
// "C", and so does 7, since the index is held to the list. A missing parameter or one without
// choices gives an empty string, so comparing the result with a name is simply false.
juce::String choiceTextOf (const InsertEffect& effect, const char* name)
{
    const auto index = findParam (effect, name);
    if (index < 0)
        return {};
    const auto* info = effect.paramInfo (index);
    if (info == nullptr || info->choices == nullptr)
        return {};
    juce::StringArray texts;
    texts.addTokens (juce::String::fromUTF8 (info->choices), "|", "");
    if (texts.isEmpty())
        return {};
    const auto value = effect.getParam (index);
    // The value is limited before lroundf because rounding a float beyond the range of long has no
    // defined result. A NaN or infinity selects the first choice.
    const auto rounded = std::isfinite (value) ? (long) std::lroundf (std::clamp (value, -1.0e6f, 1.0e6f)) : 0L;
    return texts[(int) std::clamp (rounded, 0L, (long) texts.size() - 1)];
}

double noteDivisionToBeats (const juce::String& text)
{
    const auto slash = text.indexOfChar ('/');
    // Text without a slash counts whole bars of four beats, so "2 bars" gives 8. It returns here,
    // before the triplet and dot factors apply.
    if (slash < 0)
        return leadingNumber (text) * 4.0;
    const auto numerator = leadingNumber (text.substring (0, slash));
    const auto denominator = leadingNumber (text.substring (slash + 1));
    // "1/8T" gives 1 * 4 / 8 = 0.5, then two thirds of it, 0.333 beats; "1/4." gives 1.5. The
    // denominator is held to at least 1, so a missing number after the slash can't divide by zero.
    auto beats = numerator * 4.0 / std::max (denominator, 1.0);
    if (text.containsChar ('T'))
        beats *= 0.6666666666666666;
    if (text.containsChar ('.'))
        beats *= 1.5;
    return beats;
}

// Static output level for an input level in dB. Type code 16 only expands below its threshold,
// code 10 expands first and feeds the result to the compressor, and all other codes only compress.
// Code 10 with its fallbacks maps -60 to -55 - 5 * 2.5 = -67.5.
float curveOutputDb (const InsertEffect& effect, int typeCode, float in)
{
    if (typeCode == 16)
        return expand (in, paramOr (effect, "Threshold", -45.0f), paramOr (effect, "Ratio", 3.0f), paramOr (effect, "Range", 40.0f));
    if (typeCode == 10)
    {
        const auto x = expand (in, paramOr (effect, "Exp Thr", -55.0f), paramOr (effect, "Exp Ratio", 2.5f), paramOr (effect, "Range", 24.0f));
        // A ratio below 1 would make the compressor raise levels above the threshold, so it is
        // held to 1, where the stage passes the level unchanged.
        return compress (effect, x, paramOr (effect, "Comp Thr", -12.0f), std::max (paramOr (effect, "Comp Ratio", 1.0f), 1.0f))
               + paramOr (effect, "Makeup", 0.0f);
    }
    return compress (effect, in, paramOr (effect, "Threshold", -18.0f), std::max (paramOr (effect, "Ratio", 4.0f), 1.0f))
           + paramOr (effect, "Makeup", 0.0f);
}

// One step for every two pixels, but no fewer than 40 and no more than the history holds: a width
// of 60 gives 40, not 30. A width that isn't finite counts as 0.
int historyStepCount (float width)
{
    const auto w = std::isfinite (width) ? (int) std::clamp (width, 0.0f, 1.0e6f) : 0;
    return std::clamp (w / 2, 40, InsertEffect::historyLength);
}

float envelopeAmplitude (float levelDb)
{
    // The negated comparison also catches NaN, which would fail a plain "<=" test and reach the
    // power below.
    if (! (levelDb > -99.0f))
        return 0.0f;
    // 0 dB is 1.0 and -6 dB about 0.5. The cap of 1.2 is reached near +1.6 dB and keeps louder
    // peaks from growing further.
    return std::min (std::pow (10.0f, levelDb / 20.0f), 1.2f);
}

bool gateIsOpen (float reductionDb) { return reductionDb > -1.5f; }

juce::String gateStateText (float reductionDb) { return gateIsOpen (reductionDb) ? tr ("OPEN") : tr ("CLOSED"); }

juce::String ceilingText (float ceilingDb) { return tr ("CEILING ") + juce::String (ceilingDb, 1) + " dB"; }

// Stacks two lanes with 2 px free at the top and bottom and 6 px between them. For a height of 100
// the first is 56 high from y + 2, the second 34 high from y + 64, ending at y + 98. Heights stop
// at zero in a low area.
DuckingLanes duckingLanes (juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();
    const auto w = std::max (area.getWidth(), 0.0f);
    const auto kt = y + 2.0f;
    const auto kh = std::max (0.0f, 0.6f * h - 4.0f);
    const auto kb = kt + kh;
    const auto rt = kb + 6.0f;
    const auto rh = std::max (0.0f, y + h - kb - 8.0f);
    return { { x, kt, w, kh }, { x, rt, w, rh } };
}

// The range is a negative number of dB, so the minimum makes it at least 6 dB deep: -3 becomes -6,
// while -12 stays.
float duckingShownRangeDb (float rangeDb) { return std::min (rangeDb, -6.0f); }

// The same depth as a positive divisor, never below 6, so a range of 0 can't lead to a division by
// zero.
float duckingScaleDb (float rangeDb) { return std::max (-duckingShownRangeDb (rangeDb), 6.0f); }

// All three must hold: the effect has a Toolbar parameter, it is switched on, and the program's
// ducking flag is off. An effect that doesn't follow the toolbar is never reported as off here.
bool duckingSwitchedOff (const InsertEffect& effect)
{
    const auto toolbar = findParam (effect, "Toolbar");
    return toolbar >= 0 && effect.getParam (toolbar) >= 0.5f && ! ProgramFlags::duckingEnabled.load (std::memory_order_relaxed);
}

// The range goes through duckingShownRangeDb, so the figure in the caption agrees with the scale
// of the drawing even for ranges under 6 dB.
juce::String duckingCaption (const InsertEffect& effect)
{
    if (duckingSwitchedOff (effect))
        return tr ("DUCKING IS OFF (toolbar button)");
    return tr ("REDUCTION ") + juce::String (effect.reductionDb(), 1) + tr (" dB  (RANGE ")
           + juce::String (duckingShownRangeDb (paramOr (effect, "Range", -12.0f)), 1) + " dB)";
}

juce::String thresholdText (float thresholdDb) { return tr ("THRESHOLD ") + juce::String (thresholdDb, 1) + " dB"; }

// Half the bandwidth lies on each side in Hz, not in octaves, and the ends are cut at 20 Hz and 20
// kHz. For 6000 Hz and q = 2 the band is 3000 Hz wide, from 4500 to 7500.
juce::Range<float> deEsserBandHz (float frequencyHz, float q)
{
    const auto bandwidth = frequencyHz / q;
    return { std::max (frequencyHz - bandwidth / 2.0f, 20.0f), std::min (frequencyHz + bandwidth / 2.0f, 20000.0f) };
}

// Logarithmic axis over three decades: 20 Hz falls on x, 20 kHz on x + w, and 200 Hz a third of
// the way. There is no clamp, so values outside these ends land outside the axis.
float frequencyX (float hz, float x, float w) { return x + w * std::log (hz / 20.0f) / std::log (1000.0f); }

// Flips the sign to a positive depth: -6 gives 6. A positive input, which is no reduction, gives
// 0, and so does a value that isn't finite.
float deEsserReductionDb (float reductionDb)
{
    const auto r = -reductionDb;
    return std::isfinite (r) ? std::clamp (r, 0.0f, 24.0f) : 0.0f;
}

juce::String kiloHertzText (float hz) { return juce::String ((double) hz / 1000.0, 1) + tr (" kHz"); }

// In Tempo mode the Note choice sets the time and the Time parameter is ignored. The mode is
// recognised by its choice text, so renaming that choice must be matched here.
double delayTimeMs (const InsertEffect& effect)
{
    if (choiceTextOf (effect, "Base") == "Tempo")
    {
        // The delay's own conversion, so the time shown is the time heard (tempo 20..400 BPM).
        const auto bpm = ProgramFlags::programTempo.load (std::memory_order_relaxed);
        return (double) noteDivisions::syncedDelayMs (bpm, (float) noteDivisionToBeats (choiceTextOf (effect, "Note")));
    }
    return paramOr (effect, "Time", 375.0f);
}

// Tells how many taps to advance from one label to the next. The span covers seven gaps and a
// label needs 62 px: with 280 px a gap is 40 px, 62 / 40 rounds up to 2, so every second tap is
// labelled.
int delayLabelSpacing (float tapSpan)
{
    if (! (tapSpan > 0.0f))
        return 1;
    const auto n = std::ceil (62.0 / ((double) tapSpan / 7.0));
    // Limiting to 8 before the cast matters: a tiny span makes n far larger than an int can hold.
    return n < 2.0 ? 1 : (int) std::min (n, 8.0);
}

juce::String delayTapLabel (int tap, double timeMs)
{
    if (tap == 0)
        return tr ("dry");
    return juce::String ((long long) std::llround ((double) tap * timeMs)) + " ms";
}

// Tap 0, the dry sound, is fully opaque. Echoes fade with the feedback but keep a base of 0.35, so
// late ones stay visible. With feedback 0.5, tap 1 gives 0.675, or 172; with ping-pong the odd
// taps are dimmed by 0.7, which makes it 120.
int delayTapAlpha (int tap, float feedback, bool pingPong)
{
    auto a = tap == 0 ? 1.0 : 0.35 + 0.65 * std::pow ((double) feedback, (double) tap);
    if (pingPong && tap % 2 == 1)
        a *= 0.7;
    if (a <= 0.0)
        return 0;
    if (a >= 1.0)
        return 255;
    return (int) std::nearbyint (a * 255.0);
}

// Silent until the pre-delay is over, then a fall of 60 dB per decay time: at preDelaySeconds +
// decaySeconds the value is 0.001.
float reverbEnvelope (float t, float preDelaySeconds, float decaySeconds)
{
    return t < preDelaySeconds ? 0.0f : std::pow (10.0f, -3.0f * (t - preDelaySeconds) / decaySeconds);
}

// Leaves a quarter of the decay time after its end, so 2 s shows 2.5 s. Short decays share a span
// of 0.6 s.
float reverbSpanSeconds (float decaySeconds) { return std::max (1.25f * decaySeconds, 0.6f); }

// Two equal lanes lie on the left with 6 px between them and a full-height panel on the right. A
// width of 400 gives a panel of 120, a gap of 8 and lanes of 272. The panel is measured first and
// the gap takes only what is left, so the lanes' width can't go negative.
VocalVerbLayout vocalVerbLayout (juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto panelWidth = std::min (0.3f * w, 130.0f);
    const auto gap = std::min (w - panelWidth, 8.0f);
    const auto historyWidth = w - panelWidth - gap;
    const auto laneHeight = std::max ((h - 6.0f) / 2.0f, 0.0f);
    const auto y2 = y + laneHeight + 6.0f;
    return { { x, y, historyWidth, laneHeight }, { x, y2, historyWidth, std::max (y + h - y2, 0.0f) }, { x + w - panelWidth, y, panelWidth, h } };
}

juce::String reverbPreText (float preDelayMs) { return tr ("PRE ") + juce::String ((long long) std::llround ((double) preDelayMs)) + " ms"; }

juce::String reverbDecayText (float decaySeconds, const juce::String& mode)
{
    return tr ("DECAY ") + juce::String ((double) decaySeconds, 1) + " s  -  " + mode.toUpperCase();
}

juce::String visualNumberText (double v) { return EffectUi::numberText (v, 1); }

juce::String vocalTailText (float reductionDb)
{
    if (reductionDb < -0.5f)
        return tr ("DUCKING ") + visualNumberText (reductionDb) + " dB";
    return "BLOOM";
}

juce::String vocalDeEssText (float deEssDb)
{
    if (deEssDb < -0.5f)
        return "\"s\" " + visualNumberText (deEssDb) + " dB";
    return "5 kHz";
}

juce::String vocalSettingsText (const InsertEffect& effect)
{
    const auto decay = std::max (paramOr (effect, "Decay", 1.8f), 0.1f);
    return tr ("PRE ") + visualNumberText (paramOr (effect, "Pre-Delay", 60.0f)) + tr (" ms  -  DECAY ") + visualNumberText (decay) + " s  -  "
           + choiceTextOf (effect, "Mode").toUpperCase();
}

// Decay time at one frequency, blended from a low, a middle and a high band. With the fallbacks
// these last 0.8 * 2.2 = 1.76 s, 2.2 s and 0.5325 * 2.2, about 1.17 s.
float studioDecayAt (const InsertEffect& effect, float hz)
{
    const auto decay = paramOr (effect, "Decay", 2.2f);
    const auto bass = paramOr (effect, "Bass Mult", 0.8f);
    const auto damp = 0.85f * paramOr (effect, "HF Damp", 55.0f);
    const auto crossover = paramOr (effect, "X-Over", 400.0f);
    const auto treble = paramOr (effect, "Treble", 4500.0f);

    const auto lowRatio = hz / crossover;
    // The three weights add up to 1. wL is one half at the crossover, and wH takes its part only
    // from what wL leaves, growing above the treble frequency.
    const auto wL = 1.0f / (1.0f + lowRatio * lowRatio);
    const auto s = (hz / treble) * (hz / treble);
    const auto wH = (1.0f - wL) * s / (1.0f + s);
    const auto wM = std::max (1.0f - wL - wH, 0.0f);

    // These floors keep the divisions below finite when a decay or multiplier is set to zero.
    const auto mid = std::max (decay, 0.1f);
    const auto low = std::max (bass * mid, 0.05f);
    const auto high = std::max ((1.0f - damp / 100.0f) * mid, 0.05f);
    // Averages the decay rates, not the times, so the band that dies away fastest pulls the result
    // down most.
    return 1.0f / (wL / low + wM / mid + wH / high);
}

juce::String studioRowText (const juce::String& band, float decaySeconds) { return band + "  " + juce::String ((double) decaySeconds, 1) + " s"; }

GateReverbGeometry gateReverbGeometry (const InsertEffect& effect, juce::Rectangle<float> area)
{
    GateReverbGeometry g;
    g.preDelaySeconds = paramOr (effect, "Pre-Delay", 5.0f) / 1000.0f;
    g.holdSeconds = paramOr (effect, "Hold", 250.0f) / 1000.0f;
    g.releaseSeconds = paramOr (effect, "Release", 40.0f) / 1000.0f;
    const auto releaseEnd = g.preDelaySeconds + g.holdSeconds + g.releaseSeconds;
    // The span adds 45 % after the release ends: 5 + 250 + 40 ms gives 295 ms, shown on about 428
    // ms. Very short settings still get 0.3 s.
    g.spanSeconds = std::max (1.45f * releaseEnd, 0.3f);

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto stripWidth = std::min (w, 30.0f);
    const auto gap = std::min (w - stripWidth, 6.0f);
    // The plot starts right of a 30 px strip and a 6 px gap, with 16 px free above and 14 px
    // below. In a narrow area the strip and then the gap use up the width before the plot gets
    // any.
    g.plot = { x + stripWidth + gap, y + 16.0f, w - stripWidth - gap, std::max (std::max (h - 16.0f, 0.0f) - 14.0f, 0.0f) };
    return g;
}

juce::String gateHoldText (float holdMs) { return tr ("HOLD ") + visualNumberText (holdMs) + " ms"; }

juce::String gateReleaseText (float releaseMs) { return tr ("RELEASE ") + visualNumberText (releaseMs) + " ms"; }

juce::String gateSpanText (float spanSeconds) { return juce::String ((long long) std::nearbyint ((double) spanSeconds * 1000.0)) + " ms"; }

float snapDraggedValue (const ParamInfo& info, float value, bool commandDown)
{
    float step = 1.0f;
    if (info.step >= 1.0f)
        step = info.step;
    else if (info.max - info.min < 10.0f)
        step = 0.1f;
    else
        step = commandDown ? 0.1f : 1.0f;

    // Infinity is treated like NaN and gives the default, not the nearer limit, so this test must
    // come before the comparisons with the limits.
    if (! std::isfinite (value))
        return info.def;
    // The limits are returned as they are, because they need not be multiples of the step and
    // rounding could make them unreachable.
    if (value <= info.min)
        return info.min;
    if (value >= info.max)
        return info.max;
    // Rounding can still pass a limit from inside: with a maximum of 10.6 and step 1, 10.55 rounds
    // to 11 and is brought back to 10.6.
    return std::clamp (std::round (value / step) * step, info.min, info.max);
}

// Scatter in 0 up to but not including 1, computed only from k ^ s. The same pair gives the same
// number at each call, so a drawing that uses it doesn't flicker between repaints.
float jitter (uint32_t k, uint32_t s)
{
    const uint32_t a = k ^ s;
    const uint32_t b = (a ^ (a >> 15)) * 0x85EBCA77u;
    // Both operands fit into 24 bits, which a float holds exactly, so the largest quotient stays
    // below 1.
    return (float) ((b & 0xFFFFFFu) ^ (b >> 13)) / 16777216.0f;
}
} // namespace VisualModel

namespace VisualModel
{
namespace
{
// Indexed by pitch class with C at 0; the index must be in 0 to 11, which pitchClassOf ensures.
const char* const pitchClassNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** A finite value held to about a million, or the fall-back (for the integer casts below). */
float tame (float v, float fallback = 0.0f) { return std::isfinite (v) ? std::clamp (v, -1.0e6f, 1.0e6f) : fallback; }

/** Nearest integer, halves to even. */
int nearestInt (float v) { return (int) std::nearbyint (tame (v)); }

/** Remainder in 0 .. 11 also for negative numbers. */
int pitchClassOf (int n) { return ((n % 12) + 12) % 12; }

/** v with d decimals; a negative zero reads as 0 ("0.0", not "-0.0"). */
juce::String fixed (double v, int decimals) { return juce::String (v + 0.0, decimals); }

// Unlike tame, this maps both infinities to 0, so an overflowing level shows nothing instead of a
// full bar.
float unitFraction (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }

// Holds the tempo to 30..300 BPM and falls back to 120 when it isn't finite, so the rate made from
// it is positive and bounded.
double programTempoBpm()
{
    const auto bpm = ProgramFlags::programTempo.load (std::memory_order_relaxed);
    return std::isfinite (bpm) ? std::clamp ((double) bpm, 30.0, 300.0) : 120.0;
}
} // namespace

// Phase counts whole cycles and only its fraction is used, also for negative phases: -0.25 reads
// as 0.75. Triangle starts at +1 and reaches -1 at half the cycle. Random is a fixed product of
// two waves, so it repeats each cycle. Unknown names give a sine.
float lfoShapeValue (double phase, const juce::String& shape)
{
    if (! std::isfinite (phase))
        phase = 0.0;
    const auto q = phase - std::floor (phase);
    if (shape == "Triangle")
        return (float) (2.0 * std::abs (2.0 * q - 1.0) - 1.0);
    if (shape == "Square")
        return q < 0.5 ? 1.0f : -1.0f;
    if (shape == "Saw Up")
        return (float) (2.0 * q - 1.0);
    if (shape == "Saw Down")
        return (float) (1.0 - 2.0 * q);
    if (shape == "Random")
        return (float) (std::sin (23.0 * q) * std::cos (7.0 * q));
    return (float) std::sin (juce::MathConstants<double>::twoPi * q);
}

// The length is held to at least 50 ms and the span adds 30 % after its end: 250 ms without
// pre-delay shows 325 ms. The plot leaves 16 px above and 26 px below.
NonLinGeometry nonLinGeometry (const InsertEffect& effect, juce::Rectangle<float> area)
{
    NonLinGeometry g;
    g.lengthSeconds = std::max (tame (paramOr (effect, "Length", 250.0f), 250.0f) / 1000.0f, 0.05f);
    g.preDelaySeconds = tame (paramOr (effect, "Pre-Delay", 0.0f)) / 1000.0f;
    g.spanSeconds = 1.3f * (g.preDelaySeconds + g.lengthSeconds);
    const auto h = area.getHeight();
    g.plot = { area.getX(), area.getY() + 16.0f, area.getWidth(), std::max (std::max (h - 16.0f, 0.0f) - 26.0f, 0.0f) };
    return g;
}

// t runs from 0 at the start of the tail to 1 at its end. Shape 0 is flat, shape 1 falls to zero,
// and other values rise from 0.15 to 1. The lower limit in shape 1 matters for t above 1, where a
// negative base would make the power NaN.
float nonLinEnvelope (int shape, float t)
{
    if (shape == 0)
        return 0.85f;
    if (shape == 1)
        return std::pow (std::max (1.0f - t, 0.0f), 1.5f);
    return 0.15f + 0.85f * t * t;
}

// Density is a percentage: 0 gives 24 lines, 80 gives 24 + 96 = 120.
int nonLinReflectionCount (float density) { return 24 + juce::roundToInt (120.0f * tame (density, 80.0f) / 100.0f); }

juce::String nonLinHeader (const InsertEffect& effect)
{
    return choiceTextOf (effect, "Shape").toUpperCase() + tr ("  -  DENSITY ") + juce::String (juce::roundToInt (tame (paramOr (effect, "Density", 80.0f), 80.0f)))
           + " %";
}

juce::String nonLinLengthText (float lengthMs) { return tr ("LENGTH ") + visualNumberText (lengthMs) + " ms"; }

// The handle stands where the length ends, with the same 50 ms minimum as in nonLinGeometry, so it
// is hit where it is drawn. The pointer must be less than 9 px from it and inside the plot
// enlarged by 6 px at the sides and 30 px above and below.
bool nonLinOverHandle (const NonLinGeometry& shown, float lengthMs, juce::Point<float> p)
{
    const auto length = std::max (tame (lengthMs, 250.0f) / 1000.0f, 0.05f);
    const auto& plot = shown.plot;
    const auto handleX = plot.getX() + (length + shown.preDelaySeconds) * plot.getWidth() / std::max (shown.spanSeconds, 0.01f);
    const auto left = plot.getX() - 6.0f, top = plot.getY() - 30.0f;
    return std::abs (p.x - handleX) < 9.0f && p.x >= left && p.x < left + plot.getWidth() + 12.0f && p.y >= top && p.y < top + plot.getHeight() + 60.0f;
}

// Inverse of the handle position. It uses the span already shown, because the span itself depends
// on the length and would shift the scale under the pointer. With a span of 325 ms and a plot 200
// px wide, x = 100 px gives 162.5 ms. The result isn't limited: a point left of the plot gives a
// negative length.
float nonLinDraggedLengthMs (const NonLinGeometry& shown, float x)
{
    const auto& plot = shown.plot;
    return ((x - plot.getX()) / std::max (plot.getWidth(), 1.0f) * shown.spanSeconds - shown.preDelaySeconds) * 1000.0f;
}

// In Tempo mode one LFO cycle lasts one note: a quarter at 120 BPM is one beat, hence 2 Hz. The
// floor of 0.01 beats covers an empty or unreadable note text, which converts to 0.
double modRateHz (const InsertEffect& effect)
{
    if (findParam (effect, "Sync") >= 0 && choiceTextOf (effect, "Sync") == "Tempo")
    {
        const auto beats = noteDivisionToBeats (choiceTextOf (effect, "Note"));
        return programTempoBpm() / 60.0 / std::max (beats, 0.01);
    }
    return tame (paramOr (effect, "Rate", 1.0f), 1.0f);
}

// Stages is read as a choice index from 0, and each index has one notch more than its number, so
// index 1 gives 2.
int phaserNotchCount (const InsertEffect& effect) { return std::clamp (nearestInt (paramOr (effect, "Stages", 1.0f)), 0, 64) + 1; }

// Gain from 0 to 1 at position u of the axis. Code 22 draws a comb on a linear axis up to 8 kHz;
// other codes draw separate notches on a logarithmic axis from 20 Hz to 20 kHz. lfo shifts either
// pattern by the depth.
float sweepResponse (const InsertEffect& effect, int typeCode, float u, double lfo)
{
    const auto depth = (double) tame (paramOr (effect, "Depth", 70.0f), 70.0f) / 100.0;
    const auto mix = (double) tame (paramOr (effect, "Mix", 50.0f), 50.0f) / 100.0;
    double r = 1.0;
    if (typeCode == 22)
    {
        const auto f = 8000.0 * u;
        // The delay is in ms and swings by up to 80 % of itself at full depth. At 2 ms with the
        // LFO at 0, the first zero of the cosine falls at 250 Hz. The minimum of 0.1 ms keeps it
        // positive.
        const auto d = std::max ((double) tame (paramOr (effect, "Delay", 2.0f), 2.0f) * (1.0 + 0.8 * depth * lfo), 0.1);
        r = std::abs (std::cos (juce::MathConstants<double>::pi * f * d / 1000.0));
    }
    else
    {
        const auto f = 20.0 * std::pow (1000.0, (double) u);
        // The centre moves by up to 1.6 octaves at full depth, up and down in equal ratios.
        const auto fc = (double) tame (paramOr (effect, "Freq", 800.0f), 800.0f) * std::pow (2.0, 1.6 * depth * lfo);
        const auto notches = phaserNotchCount (effect);
        double s = 0.0;
        for (int k = 0; k < notches; ++k)
        {
            // Notch k sits at 1 + 1.7 * k times the centre, so 800 Hz gives 800, 2160 and 3520.
            // The distance is taken as a logarithm, which gives the notches equal widths on this
            // axis.
            const auto e = 3.2 * std::log (f / (fc * (1.0 + 1.7 * k)));
            s += std::exp (-e * e);
        }
        // Neighbouring notches add up where they overlap; without the limit the gain would turn
        // negative.
        r = 1.0 - std::min (s, 1.0);
    }
    // The dry part fills the notches: at a mix of 50 % a full notch goes down only to 0.5.
    const auto v = r * mix + (1.0 - mix);
    return std::isfinite (v) ? (float) std::clamp (v, 0.0, 1.0) : 1.0f;
}

int chorusVoiceCount (const InsertEffect& effect) { return std::clamp (nearestInt (paramOr (effect, "Voices", 3.0f)), 1, 4); }

// Output for one input sample, by type code and mode. Codes 23 and 24 turn Drive from dB into a
// gain; other codes use Saturation. Mode texts that match no case fall through to the last return
// of their block.
float colourTransfer (const InsertEffect& effect, int typeCode, float x)
{
    if (typeCode == 23)
    {
        const auto g = std::pow (10.0f, paramOr (effect, "Drive", 14.0f) / 20.0f);
        // A bias of 100 % shifts the curve by 0.6, which makes it asymmetric.
        const auto b = 0.6f * paramOr (effect, "Bias", 0.0f) / 100.0f;
        const auto u = x * g + b;
        const auto mode = choiceTextOf (effect, "Mode");
        if (mode == "Hard")
            return std::clamp (u, -1.0f, 1.0f);
        if (mode == "Fuzz")
            return 0.9f * std::tanh (3.0f * u);
        if (mode == "Fold")
            return std::sin (u * juce::MathConstants<float>::halfPi);
        if (mode == "Crush")
        {
            // 8 bits give 2^7 = 128 steps on each side of zero. At least 2 bits are used, so there
            // are never fewer than 2 steps.
            const auto levels = std::pow (2.0f, std::max (tame (paramOr (effect, "Bits", 8.0f), 8.0f), 2.0f) - 1.0f);
            return std::round (std::clamp (u, -1.0f, 1.0f) * levels) / levels;
        }
        // Subtracting the bias's own output makes silence give zero again, as the tube curve below
        // does with its 0.25.
        return std::tanh (u) - std::tanh (b);
    }
    if (typeCode == 24)
    {
        const auto u = x * std::pow (10.0f, paramOr (effect, "Drive", 8.0f) / 20.0f);
        const auto mode = choiceTextOf (effect, "Mode");
        if (mode == "Tube")
            return std::tanh (u + 0.25f) - std::tanh (0.25f);
        if (mode == "Transformer")
            return 1.2f * u / (1.4f * std::abs (u) + 1.0f);
        return u / (std::abs (u) + 1.0f);
    }
    // Saturation from 0 to 100 % gives k from 1 to 5. Dividing by tanh (k) keeps an input of 1 at
    // an output of 1, so more saturation bends the curve without lowering its ends.
    const auto k = 4.0f * paramOr (effect, "Saturation", 30.0f) / 100.0f + 1.0f;
    return std::tanh (k * x) / std::tanh (k);
}

// Sends one cycle of a sine with peak 0.7 through colourTransfer and correlates it with harmonics
// 1 to 8. Element 0 of the result is the second harmonic and element 6 the eighth, each relative
// to the fundamental.
std::array<float, 7> colourHarmonicLevels (const InsertEffect& effect, int typeCode)
{
    // Nine places, so that the index is the harmonic number. The constant part, number 0, isn't
    // measured, and an offset in the curve therefore doesn't show.
    std::array<double, 9> re {}, im {};
    for (int n = 0; n < 256; ++n)
    {
        const auto theta = juce::MathConstants<double>::twoPi * n / 256.0;
        const auto s = (double) colourTransfer (effect, typeCode, (float) (0.7 * std::sin (theta)));
        for (int k = 1; k <= 8; ++k)
        {
            re[(size_t) k] += s * std::cos (k * theta);
            im[(size_t) k] += s * std::sin (k * theta);
        }
    }
    // The floor avoids a division by zero when the curve gives no fundamental.
    const auto h1 = std::max (std::hypot (re[1], im[1]), 1.0e-6);
    std::array<float, 7> levels {};
    for (int k = 2; k <= 8; ++k)
        levels[(size_t) (k - 2)] = unitFraction ((float) (1.6 * std::hypot (re[(size_t) k], im[(size_t) k]) / h1));
    return levels;
}

// Point i of the trace. White and Pink draw from rng, and Pink also carries its filter state in
// the caller's variable, so points must be asked for in order with the same two objects. The other
// waves depend on i alone.
float toneTraceValue (const juce::String& wave, int i, juce::Random& rng, float& pink)
{
    if (wave == "White")
        return 2.0f * rng.nextFloat() - 1.0f;
    if (wave == "Pink")
    {
        pink = 0.85f * pink + 0.4f * (2.0f * rng.nextFloat() - 1.0f);
        return std::clamp (pink, -1.0f, 1.0f);
    }
    const auto t = (double) i / 260.0;
    // The phase in cycles reaches 5 at i = 260. Sweep grows with the square instead: 3 cycles by
    // the middle and 12 at the end.
    const auto phi = wave == "Sweep" ? 12.0 * t * t : 5.0 * t;
    const auto q = phi - std::floor (phi);
    if (wave == "Square")
        return q < 0.5 ? 1.0f : -1.0f;
    if (wave == "Triangle")
        return (float) (2.0 * std::abs (2.0 * q - 1.0) - 1.0);
    if (wave == "Saw")
        return (float) (2.0 * q - 1.0);
    return (float) std::sin (juce::MathConstants<double>::twoPi * phi);
}

juce::String toneCaption (const InsertEffect& effect)
{
    // Cuts off the fraction of the frequency instead of rounding, so 999.9 reads "999 Hz"; tame
    // keeps the cast in range.
    const auto freq = (long long) tame (paramOr (effect, "Freq", 1000.0f), 1000.0f);
    const auto level = (double) tame (paramOr (effect, "Level", -18.0f), -18.0f);
    return juce::String (freq) + " Hz   " + juce::String (level) + " dB";
}

// The pad's centre is 0 / 0; right raises the pitch and up raises the formant, each to 12
// semitones. A point at 75 % of the width and 25 % of the height gives +6 and +6. Positions
// outside the pad hold the limit, and fine snaps to 0.1 instead of 1.
juce::Point<float> voicePadValues (juce::Rectangle<int> pad, juce::Point<int> pos, bool fine)
{
    const auto fx = (double) (pos.x - pad.getX()) / (double) pad.getWidth();
    const auto fy = (double) (pos.y - pad.getY()) / (double) pad.getHeight();
    const auto pitch = fx > 1.0 ? 12.0 : (fx < 0.0 ? -12.0 : 24.0 * fx - 12.0);
    const auto formant = fy > 1.0 ? -12.0 : (fy < 0.0 ? 12.0 : 12.0 - 24.0 * fy);
    const auto steps = fine ? 10.0 : 1.0;
    const auto snap = [steps] (double v)
    { return (float) std::clamp (std::round (v * steps) / steps, -12.0, 12.0); };
    return { snap (pitch), snap (formant) };
}

juce::String voiceCaption (float pitch, float formant)
{
    return juce::String ((double) pitch, 1) + " st   " + juce::String ((double) formant, 1) + " st";
}

// Rounds to the nearest note with 60 as C4: 60 / 12 - 1 = 4. Note -1 gives B-2, where plain
// integer division would round toward zero and name it B-1.
juce::String midiNoteName (float note)
{
    if (! std::isfinite (note))
        return "-";
    const auto n = nearestInt (note);
    // Floor division: a pitch below note 0 (about 8.2 Hz) still names a note.
    const auto octave = (n >= 0 ? n / 12 : -((-n + 11) / 12)) - 1;
    return juce::String (pitchClassNames[pitchClassOf (n)]) + juce::String (octave);
}

// Copies the corrector's state into a plain struct through a single getState call. Any other
// effect type leaves the struct at its defaults, so the caller needs no check of its own.
PitchKeyChord pitchKeyChordOf (const InsertEffect& effect)
{
    PitchKeyChord state;
    if (const auto* corrector = dynamic_cast<const PitchCorrectorEffect*> (&effect))
    {
        const auto s = corrector->getState();
        state.chordRoot = s.chordRoot;
        state.chordQuality = s.chordQuality;
        state.keyRoot = s.keyRoot;
        state.keyMinor = s.keyMinor;
        state.keyAuto = s.keyAuto;
        state.keyInput = s.keyInput;
    }
    return state;
}

// Rows are cut from the top, each taking at most what is left, so a low area loses its keys first
// and heights don't turn negative. For a height of 100: 52 for the note, 14 for the bar, a gap of
// 4, 16 for the info and 6 for the keys from y + 92.
PitchLayout pitchLayout (juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    PitchLayout l;
    const auto T = std::min (h, 0.52f * h);
    l.note = { x, y, std::max (0.55f * w, 0.0f), T };
    l.deviation = { x + 0.55f * w, y, std::max (0.45f * w, 0.0f), T };
    const auto R = h - T;
    const auto B = std::min (R, 14.0f);
    l.bar = { x + 10.0f, y + T, std::max (w - 20.0f, 0.0f), std::max (B, 0.0f) };
    const auto G1 = std::min (R - B, 4.0f);
    const auto iy = l.bar.getY() + B + G1;
    const auto ih = std::min (R - B - G1, 16.0f);
    l.info = { l.bar.getX(), iy, l.bar.getWidth(), std::max (ih, 0.0f) };
    const auto rem = R - B - G1 - ih;
    const auto G2 = std::min (rem, 4.0f);
    l.keysY = iy + ih + G2 + 2.0f;
    l.keysHeight = std::max (rem - G2 - 4.0f, 0.0f);
    l.keyWidth = l.bar.getWidth() / 12.0f;
    return l;
}

// Empty unless the key is detected automatically and one has been found; pitchInfoText relies on
// the empty text to leave out the separator.
juce::String pitchKeyText (const PitchKeyChord& state)
{
    if (! state.keyAuto || state.keyRoot < 0)
        return {};
    return juce::String ("Key ") + pitchClassNames[pitchClassOf (state.keyRoot)] + (state.keyMinor ? tr (" minor (auto)") : tr (" major (auto)"));
}

juce::String pitchChordText (const PitchKeyChord& state)
{
    if (! state.keyInput)
        return "no Key Source: scale only";
    if (state.chordRoot < 0)
        return "Chord: -";
    // The quality is held to 0..6 because it indexes chordTypes directly.
    return juce::String ("Chord ") + pitchClassNames[pitchClassOf (state.chordRoot)] + chordTypes[(size_t) std::clamp (state.chordQuality, 0, 6)].name;
}

juce::String pitchInfoText (const PitchKeyChord& state)
{
    const auto key = pitchKeyText (state);
    return key.isEmpty() ? pitchChordText (state) : key + "    " + pitchChordText (state);
}

// Root and scale to show on the keys. A detected key wins over the Key and Scale parameters; it
// yields 1 for minor and 0 for major, the numbering pitchScaleHas expects.
std::pair<int, int> pitchKeyboardKey (const InsertEffect& effect, const PitchKeyChord& state)
{
    if (state.keyAuto && state.keyRoot >= 0)
        return { pitchClassOf (state.keyRoot), state.keyMinor ? 1 : 0 };
    return { pitchClassOf (nearestInt (paramOr (effect, "Key", 0.0f))), nearestInt (paramOr (effect, "Scale", 0.0f)) };
}

// The semitone counts from the key's root, not from C, and may be negative: -1 wraps to 11, which
// major has and minor lacks. Scale 2 contains all notes, and indexes other than 0 and 2 read as
// minor.
bool pitchScaleHas (int scaleIndex, int semitone)
{
    static constexpr bool major[12] = { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 };
    static constexpr bool minor[12] = { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 };
    const auto k = pitchClassOf (semitone);
    if (scaleIndex == 0)
        return major[k];
    if (scaleIndex == 2)
        return true;
    return minor[k];
}

// One bit per pitch class, bit 0 being C. A chord on 7 with intervals 0, 4, 7 sets bits 7, 11 and
// 2, the last by wrapping. Without key input or a chord the mask is empty.
uint32_t pitchChordTones (const PitchKeyChord& state)
{
    uint32_t tones = 0;
    if (! state.keyInput || state.chordRoot < 0)
        return tones;
    const auto& type = chordTypes[(size_t) std::clamp (state.chordQuality, 0, 6)];
    for (int j = 0; j < std::clamp (type.numNotes, 0, 4); ++j)
        tones |= 1u << pitchClassOf (state.chordRoot + type.intervals[j]);
    return tones;
}

juce::String pitchDeviationText (bool voiced, float cents, float target)
{
    if (! voiced)
        return tr ("no pitch");
    return juce::String (nearestInt (cents)) + tr (" cents  >  ") + midiNoteName (target);
}

juce::String pitchDescription (bool voiced, float detected, float cents, float target, const PitchKeyChord& state)
{
    if (! voiced)
        return "No pitch detected. " + pitchChordText (state);
    return tr ("Detected ") + midiNoteName (detected) + ", " + juce::String (nearestInt (cents)) + tr (" cents, corrected to ") + midiNoteName (target)
           + ". " + pitchChordText (state);
}

// Logarithmic axis from 80 Hz to 80 * 125 = 10000 Hz. Lower values stay on the left edge, while
// higher ones run past the right.
float feedbackX (float hz, float x, float w) { return x + w * std::log (std::max (hz, 80.0f) / 80.0f) / std::log (125.0f); }

juce::String feedbackNotchLabel (float hz)
{
    if (hz < 1000.0f)
        return juce::String (nearestInt (hz)) + " Hz";
    return juce::String ((double) hz / 1000.0, 2) + tr (" kHz");
}

juce::String feedbackCaption (int count) { return juce::String (count) + (count == 1 ? tr (" notch") : tr (" notches")); }

// Readout 0 is the number of notches and readouts 1 to 3 are the frequencies listed, so the count
// can be larger than the list.
juce::String feedbackDescription (const InsertEffect& effect)
{
    const auto count = nearestInt (effect.readouts[0].load (std::memory_order_relaxed));
    if (count == 0)
        return "No notches";
    juce::String list;
    for (size_t i = 1; i <= 3; ++i)
    {
        const auto f = effect.readouts[i].load (std::memory_order_relaxed);
        // Skips places that hold no frequency; written as a negation so that NaN is skipped too.
        if (! (f > 0.0f))
            continue;
        if (list.isNotEmpty())
            list << ", ";
        list << juce::String (nearestInt (f)) << " Hz";
    }
    return juce::String (count) + tr (" notches. Newest: ") + list;
}

// For a height of 100 the upper row takes 55, with the label and gain each getting half of it,
// then come a bar of 16, a gap of 3 and 26 for the bottom line. The big figure's font grows with
// the row up to 40.
LoudnessLayout loudnessLayout (juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    LoudnessLayout l;
    const auto T = std::min (h, 0.55f * h);
    l.bigFont = std::min (0.85f * T, 40.0f);
    l.big = { x, y, std::max (0.6f * w, 0.0f), T };
    const auto lx = x + 0.62f * w;
    const auto lw = std::max (x + w - lx, 0.0f);
    l.label = { lx, y, lw, T / 2.0f };
    l.gain = { lx, y + T / 2.0f, lw, std::max (T - T / 2.0f, 0.0f) };
    const auto R = h - T;
    const auto BH = std::min (R, 16.0f);
    l.barFull = BH;
    l.bar = { x + 10.0f, y + T, std::max (w - 20.0f, 0.0f), std::max (BH, 0.0f) };
    const auto g = std::min (R - BH, 3.0f);
    const auto ty = l.bar.getY() + BH + g;
    l.bottom = { x, ty, w, std::max (R - BH - g, 0.0f) };
    return l;
}

// The bar covers -30 to 0 LUFS, so -15 fills half and quieter levels leave it empty.
float loudnessFraction (float lufs) { return unitFraction ((lufs + 30.0f) / 30.0f); }

// The louder limit must be tested first, as it also passes the second test. With a target of -14,
// -10 is red, -12.5 yellow and -13.5 green; levels below the target are green as well.
juce::uint32 loudnessFillColour (float lufs, float target)
{
    if (lufs > target + 3.0f)
        return 0xffd84a3a;
    if (lufs > target + 1.0f)
        return 0xffe0c040;
    return 0xff4ac05a;
}

// Levels of -69 and lower count as silence and show dashes instead of a figure.
juce::String loudnessBigText (float shortTerm) { return shortTerm > -69.0f ? juce::String ((double) shortTerm, 1) : juce::String ("--"); }

juce::String loudnessGainText (float gainDb)
{
    // A gain of negative zero passes the comparison and gets the plus sign; fixed removes its own
    // sign, so it reads "+0.0" and not "+-0.0".
    return (gainDb >= 0.0f ? "+" : "") + fixed (gainDb, 1) + tr (" dB applied");
}

juce::String loudnessBottomText (float target, float momentary)
{
    return tr ("target ") + juce::String ((double) target, 1) + tr ("     momentary ")
           + (momentary > -69.0f ? juce::String ((double) momentary, 1) : juce::String ("--"));
}

juce::String loudnessDescription (float shortTerm, float target, float gainDb)
{
    const auto level = shortTerm > -69.0f ? juce::String ((double) shortTerm, 1) + tr (" LUFS") : juce::String ("silence");
    return tr ("Short-term ") + level + tr (", target ") + juce::String ((double) target, 1) + tr (", gain ") + fixed (gainDb, 1)
           + tr (" decibels");
}

// Splits the area into two halves, each with a title of up to 14 px; the upper one adds a bar. At
// a height of 100 each half has 38 px inside its margins, which leaves 24 px for the clicks.
CleanupLayout cleanupLayout (juce::Rectangle<float> area, float reductionDb)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    CleanupLayout l;
    const auto hu = std::min (h, 0.5f * h);
    const auto bw = std::max (w - 20.0f, 0.0f);
    const auto a = std::max (hu - 12.0f, 0.0f);
    const auto c1 = std::min (a, 14.0f);
    l.plosiveTitle = { x + 10.0f, y + 6.0f, bw, c1 };
    const auto by = y + 6.0f + c1;
    const auto bh = std::min (a - c1, 14.0f);
    l.bar = { x + 10.0f, by, bw, bh };
    // A reduction of -24 dB fills the bar and -12 dB half of it. The fill is always 14 px high and
    // aligned with the bar's lower edge, also when the bar itself is squeezed.
    l.fill = { x + 10.0f, by + bh - 14.0f, std::max (unitFraction (reductionDb / -24.0f) * bw, 0.0f), 14.0f };
    const auto yl = y + hu;
    const auto a2 = std::max (h - hu - 12.0f, 0.0f);
    const auto c2 = std::min (a2, 14.0f);
    l.clicksTitle = { x + 10.0f, yl + 6.0f, bw, c2 };
    l.clicks = { x + 10.0f, yl + 6.0f + c2, bw, a2 - c2 };
    return l;
}

// Negating a reduction of 0 gives negative zero, which fixed turns into a plain "0.0".
juce::String cleanupReductionText (float reductionDb) { return fixed (-(double) reductionDb, 1) + " dB"; }

juce::String cleanupClicksText (float clicks) { return juce::String ((long long) tame (clicks)); }

// A readout of 1 Hz or less means no measured value, and 60 Hz stands in for it.
float humFundamental (float readoutHz) { return readoutHz > 1.0f ? readoutHz : 60.0f; }

// Multiples of the fundamental up to 1000 Hz, the right end of humX. With 60 Hz and a count of 20
// the list ends after 16 entries, at 960 Hz. The negated test also stops at once for NaN.
std::vector<float> humMarkers (float fundamentalHz, int count)
{
    std::vector<float> markers;
    for (int n = 1; n <= count; ++n)
    {
        const auto f = (float) n * fundamentalHz;
        if (! (f <= 1000.0f))
            break;
        markers.push_back (f);
    }
    return markers;
}

// Logarithmic axis from 30 Hz to 1 kHz; lower values are held at the left edge so that the
// logarithm stays at zero or above.
float humX (float hz, float x, float w) { return x + w * std::log (std::max (hz, 30.0f) / 30.0f) / std::log (1000.0f / 30.0f); }

juce::String humCaption (float fundamentalHz) { return tr ("mains ") + juce::String ((double) fundamentalHz, 1) + " Hz"; }

// The time is always worked out for 48 kHz, as the text says, whatever rate the program runs at:
// 480 samples read as 10.000 ms.
juce::String sampleDelayRowText (float samples)
{
    return juce::String ((double) samples, 1) + tr (" samples   =   ") + juce::String ((double) samples / 48000.0 * 1000.0, 3) + tr (" ms @ 48 kHz");
}

// 52800 samples, 1.1 s at 48 kHz, fill the bar. At least 2 px are drawn, so a delay of 0 still
// shows a mark.
float sampleDelayFillWidth (float samples, float barWidth) { return std::max (unitFraction (samples / 52800.0f) * barWidth, 2.0f); }

juce::String sampleDelayDescription (bool stereo, float left, float right)
{
    return (stereo ? tr ("Stereo. ") : tr ("Dual mono. ")) + tr ("Left ") + juce::String ((double) left, 1) + tr (" samples, right ")
           + juce::String ((double) right, 1) + tr (" samples");
}
} // namespace VisualModel
