#pragma once

// The numbers and texts of the effect visualisations (EffectVisuals.h), kept
// apart from the painting so that they can be checked without a picture:
// parameter lookup by name with a fixed fall-back, the frame's inner area,
// the caption box, choice texts, note divisions, the dynamics curves, the
// history ring's indexing, and each display's geometry and captions. Every
// function reads the effect's parameters and live values afresh with relaxed
// loads. Message thread (the texts call tr and the tempo reads a program
// flag).

#include "effects/core/InsertEffect.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace VisualModel
{
/** Index of the first parameter named exactly name (a null descriptor name counts as empty), or -1. */
int findParam (const InsertEffect& effect, const char* name);

/** The value of the parameter named name, or fallback when the effect has none of that name. */
float paramOr (const InsertEffect& effect, const char* name, float fallback);

/** The frame's drawing area for a visual of a size: (10, 26, w - 20, h - 34), sizes floored at 0. */
juce::Rectangle<int> innerAreaOf (int width, int height);

/** Where a caption's text goes inside its area: the area rounded (halves to even), less 6 px left
    and right and 3 px top and bottom. */
juce::Rectangle<float> captionBox (juce::Rectangle<float> area);

/** True when a caption at the left and one at the right of the same area fit on one line with
    8 px between them; else the right one goes on the line under the left one. */
bool captionsShareLine (const juce::String& left, const juce::String& right, juce::Rectangle<float> area);

/** What a lane leaves under its name and figures (the figures beside the name, or on the line
    under it when captionsShareLine says they do not fit): the room a trace or bar may fill
    without passing behind the captions. Empty when the captions take the whole lane. */
juce::Rectangle<float> laneBelowCaptions (const juce::String& name, const juce::String& figures, juce::Rectangle<float> lane);

/** Where a level line's 14-pixel caption goes: just above the line at y, or just under it where
    the plot area has no room above (a ceiling near 0 dB), so that it is never cut at the top. */
juce::Rectangle<float> levelCaptionArea (juce::Rectangle<float> area, float y);

/** The caption font (9.5 px). */
juce::Font captionFont();
/** The backing a caption is drawn on: its text's bounds as placed in captionBox (area) by the
    justification, 2 px wider at each side and clipped to the box; empty for an empty text. A trace,
    bar or shape under the caption never crosses its letters. */
juce::Rectangle<float> captionBacking (const juce::String& text, juce::Justification justification, juce::Rectangle<float> area);

/** The text of the current choice of the parameter named name; empty without such a parameter or
    choices. The value is rounded half away from zero and held to the list. */
juce::String choiceTextOf (const InsertEffect& effect, const char* name);

/** The length of a note division ("1/8T", "1/4.", "2/1") in beats; 0 for a text without a number. */
double noteDivisionToBeats (const juce::String& text);

/** The static output level in dB of the Compressor (4), Compander (10) or Expander (16) for an input level. */
float curveOutputDb (const InsertEffect& effect, int typeCode, float inDb);

/** History steps a display of a width shows: about one per 2 px, 40 to 1024. */
int historyStepCount (float width);

/** Ring index of step k (oldest first) of the newest steps: unsigned, so a fresh count reads
    the ring's own slots and never before it. */
inline uint32_t historyRingIndex (uint32_t count, int steps, int k)
{
    return (count - (uint32_t) steps + (uint32_t) k) & (uint32_t) (InsertEffect::historyLength - 1);
}

/** Linear amplitude a history envelope draws for a level: 0 at -99 dB and below, else capped at 1.2. */
float envelopeAmplitude (float levelDb);

/** The gate counts as open while its gain is above -1.5 dB. */
bool gateIsOpen (float reductionDb);
juce::String gateStateText (float reductionDb);
juce::String ceilingText (float ceilingDb);

/** The Ducking display's key lane (upper) and reduction lane (lower) inside its area. */
struct DuckingLanes
{
    juce::Rectangle<float> key, reduction;
};
DuckingLanes duckingLanes (juce::Rectangle<float> area);

/** The range the reduction lane shows (at most -6 dB) and its full scale (at least 6 dB). */
float duckingShownRangeDb (float rangeDb);
float duckingScaleDb (float rangeDb);

/** True when the effect follows the toolbar switch ("Toolbar" On) and the switch is off. */
bool duckingSwitchedOff (const InsertEffect& effect);
juce::String duckingCaption (const InsertEffect& effect);
juce::String thresholdText (float thresholdDb);

/** The De-esser's detection band, clamped to 20 Hz .. 20 kHz. */
juce::Range<float> deEsserBandHz (float frequencyHz, float q);
/** Position of f on the 20 Hz .. 20 kHz logarithmic axis of an area starting at x, w wide. */
float frequencyX (float hz, float x, float w);
/** The live reduction the De-esser display draws, 0 .. 24 dB. */
float deEsserReductionDb (float reductionDb);
juce::String kiloHertzText (float hz);

/** The Delay's time in ms: "Time", or the note division at the program tempo (at least 30 BPM) in Tempo mode. */
double delayTimeMs (const InsertEffect& effect);
/** Every n-th tap gets a label, so that a label has about 62 px; 1 for a span of 0 or less. */
int delayLabelSpacing (float tapSpan);
juce::String delayTapLabel (int tap, double timeMs);
/** Alpha byte of a tap's bar (0 dry, 1..7 echoes). */
int delayTapAlpha (int tap, float feedback, bool pingPong);

/** The Reverb's decay envelope at t seconds: 0 during the pre-delay, then -60 dB after the decay time. */
float reverbEnvelope (float t, float preDelaySeconds, float decaySeconds);
/** Seconds across the Reverb display: 1.25 decay times, at least 0.6 s. */
float reverbSpanSeconds (float decaySeconds);
juce::String reverbPreText (float preDelayMs);
juce::String reverbDecayText (float decaySeconds, const juce::String& mode);
/** The Vocal Reverb display's voice and tail lanes (left) and de-ess panel (right). */
struct VocalVerbLayout
{
    juce::Rectangle<float> voice, tail, panel;
};
VocalVerbLayout vocalVerbLayout (juce::Rectangle<float> area);

/** One decimal, or two where one would lose more than 0.002 ("62.5", "60.0", "-3.14"). */
juce::String visualNumberText (double v);
/** The Vocal Reverb's tail caption: the ducking in dB below -0.5, else "BLOOM". */
juce::String vocalTailText (float reductionDb);
/** The Vocal Reverb's de-ess caption: the reduction below -0.5 dB, else "5 kHz". */
juce::String vocalDeEssText (float deEssDb);
juce::String vocalSettingsText (const InsertEffect& effect);

/** The Studio Vocal Reverb's decay time in seconds at a frequency. */
float studioDecayAt (const InsertEffect& effect, float hz);
juce::String studioRowText (const juce::String& band, float decaySeconds);

/** The Gate Reverb display's geometry for its inner area. */
struct GateReverbGeometry
{
    juce::Rectangle<float> plot;
    float spanSeconds = 0.7f, preDelaySeconds = 0.0f, holdSeconds = 0.25f, releaseSeconds = 0.04f;
    float holdEndX() const { return xAt (preDelaySeconds + holdSeconds); }
    float releaseEndX() const { return xAt (preDelaySeconds + holdSeconds + releaseSeconds); }
    float xAt (float seconds) const { return plot.getX() + seconds * plot.getWidth() / spanSeconds; }
    /** The hold caption's area: along the top of the hold, under the gate's upper edge. */
    juce::Rectangle<float> holdCaptionArea() const
    {
        return { xAt (preDelaySeconds), plot.getY() + 4.0f, std::max (holdEndX() - xAt (preDelaySeconds), 90.0f), 16.0f };
    }
    /** The hit caption's area: right of the hit's marker, in the line below the hold caption. */
    juce::Rectangle<float> hitCaptionArea (float textWidth) const
    {
        return { xAt (preDelaySeconds) + 4.0f, plot.getY() + 20.0f, std::ceil (textWidth) + 14.0f, 16.0f };
    }
};
GateReverbGeometry gateReverbGeometry (const InsertEffect& effect, juce::Rectangle<float> area);
juce::String gateHoldText (float holdMs);
juce::String gateReleaseText (float releaseMs);
juce::String gateSpanText (float spanSeconds);

/** A dragged value snapped and held to a parameter's range (1 ms, or 0.1 ms with Command, for fine times). */
float snapDraggedValue (const ParamInfo& info, float value, bool commandDown);

/** The stable jitter of the bar displays, 0 .. 1. */
float jitter (uint32_t k, uint32_t s);
} // namespace VisualModel

namespace VisualModel
{
/** An LFO wave at phase (cycles) for a shape's choice text, -1 .. 1 ("Sine" for an unknown text). */
float lfoShapeValue (double phase, const juce::String& shape);

/** The Non-Lin Reverb display's geometry: the envelope band and its time scale, in which the
    tail end always sits at 1/1.3 of the band's width. */
struct NonLinGeometry
{
    juce::Rectangle<float> plot;
    float spanSeconds = 0.3f, preDelaySeconds = 0.0f, lengthSeconds = 0.25f;
    /** x of the tail fraction t (0 .. 1). */
    float xAt (float t) const
    {
        return plot.getX() + (t * lengthSeconds + preDelaySeconds) * plot.getWidth() / std::max (spanSeconds, 0.01f);
    }
    float stopX() const { return xAt (1.0f); }
    float preX() const { return xAt (0.0f); }
};
NonLinGeometry nonLinGeometry (const InsertEffect& effect, juce::Rectangle<float> area);
/** The envelope of a shape index (0 gated, 1 decaying, other reverse) at tail fraction t. */
float nonLinEnvelope (int shape, float t);
/** Reflections drawn for a Density: 24 .. 144. */
int nonLinReflectionCount (float density);
juce::String nonLinHeader (const InsertEffect& effect);
juce::String nonLinLengthText (float lengthMs);
/** True when p (component coordinates) is on the length handle of the geometry last painted. */
bool nonLinOverHandle (const NonLinGeometry& shown, float lengthMs, juce::Point<float> p);
/** The length in ms a drag to x asks for, in the scale of the geometry last painted. */
float nonLinDraggedLengthMs (const NonLinGeometry& shown, float x);

/** The modulation rate in Hz: the note division at the program tempo with Sync "Tempo", else "Rate". */
double modRateHz (const InsertEffect& effect);
/** Notches the Phaser display draws: one more than the "Stages" choice index. */
int phaserNotchCount (const InsertEffect& effect);
/** The frequency response the Phaser (21) or Flanger (22) display draws at u (0 .. 1 across) for an LFO value. */
float sweepResponse (const InsertEffect& effect, int typeCode, float u, double lfo);
/** The Chorus voices drawn: 1 .. 4. */
int chorusVoiceCount (const InsertEffect& effect);

/** The static curve of the Distortion (23), Saturator (24) or Analog Warmer (other codes). */
float colourTransfer (const InsertEffect& effect, int typeCode, float x);
/** Levels 0 .. 1 of harmonics 2 .. 8 that the curve makes of a sine at 0.7. */
std::array<float, 7> colourHarmonicLevels (const InsertEffect& effect, int typeCode);

/** The Test Tone trace's value at point i of 261 (noise from rng, pink state in pink). */
float toneTraceValue (const juce::String& wave, int i, juce::Random& rng, float& pink);
juce::String toneCaption (const InsertEffect& effect);

/** Pitch and formant in semitones for a press at pos on a pad, snapped to 1 st (0.1 st when fine). */
juce::Point<float> voicePadValues (juce::Rectangle<int> pad, juce::Point<int> pos, bool fine);
juce::String voiceCaption (float pitch, float formant);

/** A note number's name with its octave ("C#4"); notes below 0 keep counting down ("B-2" for -1). */
juce::String midiNoteName (float note);

/** What the pitch display knows of the key and chord (the corrector's state, or none). */
struct PitchKeyChord
{
    int chordRoot = -1, chordQuality = 0, keyRoot = -1;
    bool keyMinor = false, keyAuto = false, keyInput = false;
};
PitchKeyChord pitchKeyChordOf (const InsertEffect& effect);

struct PitchLayout
{
    juce::Rectangle<float> note, deviation, bar, info;
    float keysY = 0.0f, keysHeight = 0.0f, keyWidth = 0.0f;
};
PitchLayout pitchLayout (juce::Rectangle<float> area);
juce::String pitchKeyText (const PitchKeyChord& state);
juce::String pitchChordText (const PitchKeyChord& state);
juce::String pitchInfoText (const PitchKeyChord& state);
/** The keyboard's root pitch class and scale index (0 Major, 1 Minor, 2 Chromatic). */
std::pair<int, int> pitchKeyboardKey (const InsertEffect& effect, const PitchKeyChord& state);
bool pitchScaleHas (int scaleIndex, int semitone);
/** Bit pc set for every pitch class of the heard chord. */
uint32_t pitchChordTones (const PitchKeyChord& state);
juce::String pitchDeviationText (bool voiced, float cents, float target);
juce::String pitchDescription (bool voiced, float detected, float cents, float target, const PitchKeyChord& state);

/** x of a frequency on the Feedback Killer's 80 Hz .. 10 kHz axis (below 80 Hz on the left edge). */
float feedbackX (float hz, float x, float w);
juce::String feedbackNotchLabel (float hz);
juce::String feedbackCaption (int count);
juce::String feedbackDescription (const InsertEffect& effect);

struct LoudnessLayout
{
    juce::Rectangle<float> big, label, gain, bar, bottom;
    float bigFont = 0.0f, barFull = 0.0f;
};
LoudnessLayout loudnessLayout (juce::Rectangle<float> area);
/** Where a loudness sits on the bar: -30 LUFS 0, 0 LUFS 1, clamped. */
float loudnessFraction (float lufs);
juce::uint32 loudnessFillColour (float lufs, float target);
juce::String loudnessBigText (float shortTerm);
juce::String loudnessGainText (float gainDb);
juce::String loudnessBottomText (float target, float momentary);
juce::String loudnessDescription (float shortTerm, float target, float gainDb);

struct CleanupLayout
{
    juce::Rectangle<float> plosiveTitle, bar, fill, clicksTitle, clicks;
};
/** The boxes of the De-plosive + De-click display for a reduction P (dB, 0 or below). */
CleanupLayout cleanupLayout (juce::Rectangle<float> area, float reductionDb);
juce::String cleanupReductionText (float reductionDb);
juce::String cleanupClicksText (float clicks);

/** The fundamental the hum display draws: the readout above 1 Hz, else 60 Hz. */
float humFundamental (float readoutHz);
/** The marked harmonics (Hz), at most count of them and none above 1 kHz. */
std::vector<float> humMarkers (float fundamentalHz, int count);
/** x of a frequency on the hum display's 30 Hz .. 1 kHz axis. */
float humX (float hz, float x, float w);
juce::String humCaption (float fundamentalHz);

juce::String sampleDelayRowText (float samples);
/** The width of a delay row's fill: the share of 52 800 samples, at least 2 px. */
float sampleDelayFillWidth (float samples, float barWidth);
juce::String sampleDelayDescription (bool stereo, float left, float right);
} // namespace VisualModel
