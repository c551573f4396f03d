/*
 * Lays out and runs the harmonizer's fixed-size panel. The constructor builds the controls section
 * by section, fills them from the effect and only then starts the timer. User actions store a
 * clamped value through write, and syncFromEffect or a narrower refresh brings the controls back
 * in line with the parameters. The timer copies the effect's state into status, from which paint
 * draws the sung note, key, chord and chroma, and it repeats the full sync about twice a second to
 * catch changes made elsewhere.
 */
#include "ui/editors/HarmonizerEditor.h"

#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by pitch class, with C as 0. The semitone table below has thirteen entries, 0 to 12, so
// that a full octave has its own name.
const char* const pitchClasses[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const semitoneNames[] = { "Unison", "Min 2nd", "Maj 2nd", "Min 3rd", "Maj 3rd", "Perfect 4th", "Tritone",
                                      "Perfect 5th", "Min 6th", "Maj 6th", "Min 7th", "Maj 7th", "Octave" };
const char* const scaleNames[] = { "Major", "Minor", "Dorian", "Mixolydian", "Lydian", "Phrygian", "Harm Minor", "Pent Major", "Pent Minor", "Blues" };

// The other parameters are reached by number. Voice r (0 to 3) has its interval at 8 + 3r, level
// at 9 + 3r, pan at 10 + 3r, mute at 28 + r and solo at 32 + r; the third voice therefore uses 14,
// 15, 16, 30 and 34. A change to the effect's parameter order has to be followed here and in the
// build and sync methods.
constexpr int pVoices = 7, pMode = 5, pKeyMode = 2, pKey = 3, pScale = 4;

/** lroundf that reads a value that is no number as 0. */
int roundedValue (float v)
{
    // The clamp keeps the result well inside int before the cast. Infinities are not finite
    // either, so they read as 0 and not as the limit.
    return std::isfinite (v) ? (int) std::lround (juce::jlimit (-1.0e6f, 1.0e6f, v)) : 0;
}

bool validClass (int pc)
{
    return pc >= 0 && pc < 12;
}

/** "2nd", "3rd", "21st", "12th": the English ordinal of n (1 or more). */
juce::String ordinal (int n)
{
    const int lastTwo = n % 100, last = n % 10;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" although their last digits are 1, 2 and 3; testing the last two
    // digits also covers 111 to 113.
    if (lastTwo < 11 || lastTwo > 13)
        suffix = last == 1 ? "st" : last == 2 ? "nd"
                                : last == 3   ? "rd"
                                              : "th";
    return juce::String (n) + suffix;
}

/** The note and chord boxes stay dark in every theme. */
constexpr juce::uint32 boxFill = 0xFF0D0D10;

/** A colour made readable on the dark boxes. */
juce::Colour onBox (juce::uint32 colour, double minRatio = bodyTextContrast)
{
    return readableOn (juce::Colour (colour), juce::Colour (boxFill), minRatio);
}

void boxStyle (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour (juce::Colour (boxFill));
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    g.setColour (juce::Colour (sectionBorder));
    // A one-pixel line is centred on its path, so the path is moved in by half a pixel to fall on
    // whole pixels: a box 134 wide at x 12 gets a path from 12.5 to 145.5. The max calls keep an
    // empty rectangle from giving a negative size.
    g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, std::max (0.0f, (float) r.getWidth() - 1.0f),
                            std::max (0.0f, (float) r.getHeight() - 1.0f), 4.0f, 1.0f);
}

// Returns untranslated text, which addKnob passes through tr, or null for a parameter without a
// tip. Parameter 6 is not listed, as buildHarmony sets its tip itself.
const char* knobTooltip (int paramIndex)
{
    switch (paramIndex)
    {
        case 1:
            return "Input level below which the voice is treated as silence (no harmony).";
        case 20:
            return "0 % = harmony follows the singer's intonation and vibrato. 100 % = harmony notes are exactly in tune.";
        case 21:
            return "How smoothly the harmony voices slide between notes.";
        case 22:
            return "Small random timing and tuning differences between the voices (sounds like a real choir).";
        case 23:
            return "Shift the vocal character of the harmony voices (lower = bigger, higher = smaller).";
        case 24:
            return "Level of s / t / f sounds in the harmony voices.";
        case 25:
            return "Level of the original (delayed) signal. Turn it all the way down for Off = harmony only.";
        case 26:
            return "Overall level of all harmony voices. All the way down = Off.";
        default:
            return nullptr;
    }
}
} // namespace

// ---- texts ------------------------------------------------------------------------------------

juce::String HarmonizerEditor::noteName (int note)
{
    // Negative notes mean no note, and must leave here because their remainder would index before
    // the table. Otherwise 69 gives 69 % 12 = 9, "A", and 69 / 12 - 1 = 4, so "A4"; note 60 is
    // "C4".
    if (note < 0)
        return "--";
    return juce::String (pitchClasses[note % 12]) + juce::String (note / 12 - 1);
}

juce::String HarmonizerEditor::intervalNumber (int mode, int f)
{
    // A negative number brings its own minus sign, so only the plus is added, and zero reads "+0".
    // Semitone mode adds the unit: 7 becomes "+7 st".
    return (f >= 0 ? "+" : "") + juce::String (f) + (mode >= 2 ? " st" : "");
}

// The same stored number means scale steps in mode 0, chord tones in mode 1 and semitones from
// mode 2 up. A value of 4 thus reads "5th above", "Chord tone +4" or "Maj 3rd above".
juce::String HarmonizerEditor::intervalWords (int mode, int f)
{
    if (mode == 1)
        return f == 0 ? tr ("Same note") : tr ("Chord tone ") + (f >= 1 ? "+" : "") + juce::String (f);
    if (f == 0)
        return tr ("Unison");
    const int a = std::abs (f);
    const juce::String dir = f > 0 ? tr (" above") : tr (" below");
    // Above an octave the name is that of the remainder: 16 semitones give 16 - 12 = 4, "Maj 3rd +
    // oct above". The inner min holds the index at the last entry for values beyond 24.
    if (mode >= 2)
        return a <= 12 ? semitoneNames[a] + dir : semitoneNames[std::min (a - 12, 12)] + tr (" + oct") + dir;
    // Musical interval names count the starting note, so a distance of 2 steps is a 3rd and 9
    // steps a 10th. Multiples of 7 steps are whole octaves and are worded separately below.
    if (a % 7 != 0)
        return ordinal (a + 1) + dir;
    if (a == 7)
        return "Octave" + dir;
    return juce::String (a / 7) + tr (" octaves") + dir;
}

juce::String HarmonizerEditor::chordName (int root, int quality)
{
    // A root outside 0 to 11 stands for no chord. The quality is clamped instead, so a bad one
    // still picks a template; the table must hold at least seven.
    if (! validClass (root))
        return "N.C.";
    const auto& chord = HarmonizerEffect::chordTemplates()[(size_t) juce::jlimit (0, 6, quality)];
    return juce::String (pitchClasses[root]) + chord.name;
}

std::set<int> HarmonizerEditor::chordTones (int root, int quality)
{
    std::set<int> tones;
    if (! validClass (root))
        return tones;
    const auto& chord = HarmonizerEffect::chordTemplates()[(size_t) juce::jlimit (0, 6, quality)];
    // The remainder folds the tones into one octave so that they can be compared with the twelve
    // chroma bars: root 9 with an interval of 4 gives 13 % 12 = 1, C#.
    for (int t = 0; t < chord.numNotes; ++t)
        tones.insert ((root + chord.intervals[t]) % 12);
    return tones;
}

float HarmonizerEditor::tuningMarkerX (juce::Rectangle<int> b, float cents)
{
    // Maps -50 to +50 cents onto the bar that paint draws, inset by 10 pixels at each end. For the
    // box at x 12, 134 wide, the centre is 79 and the travel 57 each way, so +25 cents lands on
    // 107.5. Larger deviations stay at the ends, and a non-finite value sits in the centre.
    const float p = juce::jlimit (-50.0f, 50.0f, std::isfinite (cents) ? cents : 0.0f) / 50.0f;
    return (float) (b.getX() + b.getWidth() / 2) + p * (float) (b.getWidth() - 20) * 0.5f;
}

juce::String HarmonizerEditor::latencyText (int samples, double sampleRate)
{
    // A rate that is zero, negative or not finite gives 0.0 ms, which avoids the division. 1024
    // samples at 48000 Hz read 21.3 ms.
    const double ms = sampleRate > 0.0 && std::isfinite (sampleRate) ? (double) samples * 1000.0 / sampleRate : 0.0;
    return tr ("Latency ") + juce::String (ms, 1) + " ms";
}

juce::String HarmonizerEditor::keyText (const HarmonizerEffect::State& s)
{
    if (! validClass (s.keyRoot))
        return "Key: --";
    juce::String text = juce::String ("Key: ") + pitchClasses[s.keyRoot] + (s.keyMinor ? " minor" : " major");
    if (s.keyAuto)
    {
        // Confidence is a fraction shown in percent, so 0.87 reads 87%. The limits come before the
        // rounding, and a non-finite value reads 0%.
        const float c = std::isfinite (s.keyConfidence) ? juce::jlimit (0.0f, 1.0f, s.keyConfidence) : 0.0f;
        text << "  (auto " << (int) std::lround (c * 100.0f) << "%)";
    }
    else
        text << "  (manual)";
    return text;
}

// ---- construction -----------------------------------------------------------------------------

HarmonizerEditor::HarmonizerEditor (HarmonizerEffect& e) : effect (e), outMeter (e), keySource (e, 27)
{
    // Positions are absolute pixels. The input, harmony and voice controls have their own numbers
    // in the build methods, so moving one of those areas means moving its controls too; the tone
    // and output knobs are placed relative to their areas.
    setSize (983, 433);
    inputArea = { 4, 4, 150, 325 };
    harmonyArea = { 157, 4, 332, 325 };
    voicesArea = { 492, 4, 420, 325 };
    meterArea = { 915, 4, 64, 325 };
    toneArea = { 4, 332, 318, 97 };
    outputArea = { 325, 332, 132, 97 };
    pitchBox = { 12, 24, 134, 64 };
    latencyLine = { 12, 118, 134, 14 };
    keyLine = { 165, 74, 316, 18 };
    chordBox = { 165, 94, 222, 50 };
    chordSourceCaption = { 165, 150, 222, 12 };
    countCaption = { 500, 24, 70, 22 };
    outMeter.setBounds (meterArea);
    addAndMakeVisible (outMeter);

    buildInput();
    buildHarmony();
    buildVoices();
    for (int k = 0; k < 5; ++k)
        addKnob (20 + k, { toneArea.getX() + 4 + 62 * k, toneArea.getY() + 20, 62, 71 }, true);
    for (int k = 0; k < 2; ++k)
        addKnob (25 + k, { outputArea.getX() + 4 + 62 * k, outputArea.getY() + 20, 62, 71 }, true);

    // Comes after every build call, because the sync uses the level and pan cells that buildVoices
    // stores in the rows. The timer starts last for the same reason.
    syncFromEffect();
    startTimer (33);
}

HarmonizerEditor::~HarmonizerEditor()
{
    stopTimer();
}

void HarmonizerEditor::write (int paramIndex, double value)
{
    // jlimit would let a NaN through to the effect, so it is dropped and the old value stays. An
    // index without a descriptor is ignored as well.
    if (std::isnan (value))
        return;
    if (const auto* info = effect.paramInfo (paramIndex))
        effect.params[(size_t) paramIndex].store (juce::jlimit (info->min, info->max, (float) value), std::memory_order_relaxed);
}

int HarmonizerEditor::rounded (int paramIndex) const
{
    return roundedValue (effect.getParam (paramIndex));
}

juce::String HarmonizerEditor::valueText (int paramIndex, double value) const
{
    // Only the two output levels can read "Off". The threshold leaves a little slack above -60:
    // -59.95 already shows "Off", -59.8 still shows its number.
    if ((paramIndex == 25 || paramIndex == 26) && value <= -59.9)
        return tr ("Off");
    return EffectUi::formatParamValue (*effect.paramInfo (paramIndex), value);
}

void HarmonizerEditor::styleChoiceButton (juce::TextButton& b, const juce::String& text, const juce::String& tooltip, int paramIndex, float value)
{
    b.setButtonText (text);
    b.setTooltip (tooltip);
    // Clicking must not flip the light by itself: syncFromEffect lights exactly one button of a
    // group from the parameter, and a click on the lit one has to leave it lit.
    b.setClickingTogglesState (false);
    // Replaces the accent colour's alpha with 0x73, 115 of 255, so the lit fill is about 45
    // percent opaque.
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colour ((accentBlue & 0x00FFFFFFu) | 0x73000000u));
    b.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFFu));
    b.onClick = [this, paramIndex, value]
    {
        write (paramIndex, value);
        syncFromEffect();
    };
    addAndMakeVisible (b);
}

// Sets the look only. Unlike styleChoiceButton it neither installs a click handler nor adds the
// button to the editor; buildVoices does both.
void HarmonizerEditor::styleVoiceToggle (juce::TextButton& b, const juce::String& text, juce::Colour onColour, juce::Colour onText)
{
    b.setButtonText (text);
    b.getProperties().set ("menuFont", true);
    b.setClickingTogglesState (false);
    b.setColour (juce::TextButton::buttonOnColourId, onColour);
    b.setColour (juce::TextButton::textColourOnId, onText);
    b.setColour (juce::TextButton::textColourOffId, juce::Colour (textNormal));
}

// Builds one knob with its labels and registers it in knobs, the list syncFromEffect walks, so a
// knob made here needs no refresh code of its own. The returned cell lets the caller change texts
// or keep it for dimming. paramIndex must have a descriptor, as it is used without a test.
KnobBank::Cell* HarmonizerEditor::addKnob (int paramIndex, juce::Rectangle<int> area, bool showName)
{
    const ParamInfo& info = *effect.paramInfo (paramIndex);
    auto* c = knobs.add (new KnobBank::Cell (info, paramIndex));
    c->knob.setValue (effect.getParam (paramIndex), juce::dontSendNotification);
    c->knob.setTitle (info.name);
    // Installed after the first setValue, so building the editor writes nothing into the effect.
    // Only the knob's own label is updated, since no other control here depends on a knob's value.
    c->knob.onValueChange = [this, c]
    {
        const double v = c->knob.getValue();
        write (c->param, v);
        c->valueLabel.setText (valueText (c->param, v), juce::dontSendNotification);
    };
    addAndMakeVisible (c->knob);

    c->valueLabel.setText (valueText (paramIndex, effect.getParam (paramIndex)), juce::dontSendNotification);
    c->valueLabel.setJustificationType (juce::Justification::centred);
    c->valueLabel.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
    c->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    c->valueLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (c->valueLabel);

    c->nameLabel.setText (juce::String (info.name).toUpperCase(), juce::dontSendNotification);
    c->nameLabel.setJustificationType (juce::Justification::centred);
    c->nameLabel.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    c->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    c->nameLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (c->nameLabel);
    c->nameLabel.setVisible (showName);

    if (const char* tip = knobTooltip (paramIndex))
        c->knob.setTooltip (tr (tip));

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // When the area is lower than the knob, the knob keeps its 44 pixels and is centred,
    // overlapping evenly: a height of 40 moves it up by 2.
    c->knob.setBounds (x + (w - 44) / 2, h >= 44 ? y : y + (h - 44) / 2, 44, 44);
    // What is left under the knob goes to the gap, then the value, then the name. A height of 71
    // leaves 27, split into 2, 13 and 12; the voice rows' 59 leaves 15, so the name gets nothing,
    // which suits their hidden names.
    int remaining = std::max (0, h - 44);
    const int gap = std::min (2, remaining);
    remaining -= gap;
    const int valueHeight = std::min (13, remaining);
    remaining -= valueHeight;
    c->valueLabel.setBounds (x, y + 44 + gap, w, valueHeight);
    c->nameLabel.setBounds (x, y + 44 + gap + valueHeight, w, std::min (12, remaining));
    return c;
}

void HarmonizerEditor::buildInput()
{
    const char* names[] = { "LOW", "MID", "HIGH" };
    const char* tips[] = { "Low voice / bass (65 Hz and up). Longest latency.", "Normal voices (90 Hz and up).",
                           "High voices (140 Hz and up). Shortest latency." };
    // The button's position is the value written, so the order of names and tips must follow the
    // choices of parameter 0.
    for (int i = 0; i < 3; ++i)
    {
        styleChoiceButton (rangeButtons[(size_t) i], names[i], tr (tips[i]), 0, (float) i);
        rangeButtons[(size_t) i].setBounds (12 + 46 * i, 96, 42, 22);
    }
    addKnob (1, { 12, 138, 134, 71 }, true);
}

void HarmonizerEditor::buildHarmony()
{
    const char* names[] = { "SCALE", "CHORD", "FIXED" };
    const char* tips[] = { "Voices follow the key / scale (interval in scale steps).",
                           "Voices sing chord tones of the detected chord (from the chord source).",
                           "Voices are fixed semitone intervals from the sung note." };
    for (int i = 0; i < 3; ++i)
    {
        styleChoiceButton (modeButtons[(size_t) i], names[i], tr (tips[i]), pMode, (float) i);
        modeButtons[(size_t) i].setBounds (165 + 106 * i, 24, 102, 22);
    }

    styleChoiceButton (keyManualButton, tr ("MANUAL"), tr ("Use the Key and Scale below."), pKeyMode, 0.0f);
    styleChoiceButton (keyAutoButton, tr ("AUTO"), tr ("Detect the key automatically (from the sung notes and the chord source)."), pKeyMode, 1.0f);
    keyManualButton.setTitle (tr ("Key manual"));
    keyAutoButton.setTitle (tr ("Key auto"));
    keyManualButton.setDescription (tr ("The harmony uses the Key and Scale chosen below."));
    keyAutoButton.setDescription (tr ("The key is detected from the sung notes and the chord source."));
    // Replaces the handler set by styleChoiceButton to add the spoken message. The sync runs
    // before it so that the combo texts read out match the stored key and scale.
    keyManualButton.onClick = [this]
    {
        write (pKeyMode, 0.0);
        syncFromEffect();
        A11y::announce (tr ("Key manual, ") + keyCombo.getText() + " " + scaleCombo.getText(), 50);
    };
    keyAutoButton.onClick = [this]
    {
        write (pKeyMode, 1.0);
        syncFromEffect();
        A11y::announce ("Key auto", 50);
    };
    keyManualButton.setBounds (165, 52, 60, 22);
    keyAutoButton.setBounds (229, 52, 44, 22);

    const auto keys = juce::StringArray::fromTokens (effect.paramInfo (pKey)->choices != nullptr ? effect.paramInfo (pKey)->choices : "", "|", "");
    // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected". An id follows the
    // token's position even when an empty token is skipped, so id - 1 is always the parameter
    // value. Missing choices give an empty list.
    for (int k = 0; k < keys.size(); ++k)
        if (keys[k].isNotEmpty())
            keyCombo.addItem (keys[k], k + 1);
    keyCombo.setTitle (tr ("Key"));
    keyCombo.setJustificationType (juce::Justification::centredLeft);
    keyCombo.onChange = [this]
    {
        // The key must be stored before leaveAutoKey, which syncs the combos from the parameters
        // and would otherwise put the old key back on display. The scale combo below depends on
        // the same order.
        write (pKey, keyCombo.getSelectedId() - 1);
        leaveAutoKey();
    };
    keyCombo.setBounds (281, 52, 52, 22);
    addAndMakeVisible (keyCombo);

    // The count must match scaleNames, and the order of the names must match the values of the
    // scale parameter, as id - 1 is written.
    for (int k = 0; k < 10; ++k)
        scaleCombo.addItem (scaleNames[k], k + 1);
    scaleCombo.setTitle (tr ("Scale"));
    scaleCombo.setJustificationType (juce::Justification::centredLeft);
    scaleCombo.onChange = [this]
    {
        write (pScale, scaleCombo.getSelectedId() - 1);
        leaveAutoKey();
    };
    scaleCombo.setBounds (337, 52, 144, 22);
    addAndMakeVisible (scaleCombo);

    keySource.setBounds (165, 162, 222, 24);
    const juce::String sourceTitle ("Chord source");
    keySource.getCombo().setTitle (sourceTitle);
    keySource.getExtraButton().setTitle (tr ("Add more ") + sourceTitle.toLowerCase() + "s");
    addAndMakeVisible (keySource);

    // The caption replaces the parameter's full name, and the tip is set here because knobTooltip
    // has none for parameter 6.
    auto* resp = addKnob (6, { 391, 94, 90, 73 }, true);
    resp->nameLabel.setText (tr ("CHORD RESP"), juce::dontSendNotification);
    resp->knob.setTooltip (tr ("How long a new chord must be heard before the harmony follows it."));
}

void HarmonizerEditor::buildVoices()
{
    for (int k = 0; k < 4; ++k)
    {
        // The count parameter holds the number itself, so the first button writes 1 and the last
        // 4, unlike the choice groups that start at 0.
        styleChoiceButton (countButtons[(size_t) k], juce::String (k + 1), tr ("Number of harmony voices"), pVoices, (float) (k + 1));
        countButtons[(size_t) k].setBounds (570 + 34 * k, 24, 30, 22);
    }
    for (int r = 0; r < 4; ++r)
    {
        auto& row = voiceRows[(size_t) r];
        const juce::String n (r + 1);
        // Rows are 64 pixels high and start at 62, 126, 190 and 254; the last one ends at 318,
        // inside the voices area, which ends at 329.
        const int y0 = 62 + 64 * r;
        const int intervalParam = 8 + 3 * r, muteParam = 28 + r, soloParam = 32 + r;

        row.nameLabel.setText ("V" + n, juce::dontSendNotification);
        row.nameLabel.setFont (juce::Font (12.0f).withTypefaceStyle ("Bold"));
        row.nameLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        row.nameLabel.setBounds (500, y0, 24, 64);

        row.downButton.setButtonText ("-");
        row.downButton.setTooltip (tr ("Interval down"));
        row.downButton.setTitle (tr ("Voice ") + n + tr (" interval down"));
        row.upButton.setButtonText ("+");
        row.upButton.setTooltip (tr ("Interval up"));
        row.upButton.setTitle (tr ("Voice ") + n + tr (" interval up"));
        // The delta is captured by an initialiser because C++17 lambdas cannot capture a
        // structured binding directly. The mute and solo loop below does the same with param.
        for (auto [button, delta] : { std::pair { &row.downButton, -1 }, std::pair { &row.upButton, 1 } })
            button->onClick = [this, intervalParam, delta = delta]
            {
                // Steps from the rounded value, so a stored 2.4 goes up to 3, and stops at two
                // octaves of semitones either way. Only the voice texts show the interval, so a
                // full sync is not needed.
                write (intervalParam, juce::jlimit (-24.0, 24.0, (double) rounded (intervalParam) + delta));
                refreshVoiceTexts();
            };
        row.downButton.setBounds (524, y0 + 16, 24, 20);
        row.upButton.setBounds (551, y0 + 16, 24, 20);

        styleVoiceToggle (row.muteButton, "M", juce::Colour (muteRed), juce::Colour (0xFFFFFFFFu));
        row.muteButton.setTooltip (tr ("Mute voice ") + n);
        row.muteButton.setTitle (tr ("Mute voice ") + n);
        styleVoiceToggle (row.soloButton, "S", juce::Colour (soloYellow), juce::Colour (0xFF202020u));
        row.soloButton.setTooltip (tr ("Solo voice ") + n + tr (" (only the soloed voices are heard)"));
        row.soloButton.setTitle (tr ("Solo voice ") + n);
        // Each click inverts the stored value, not the button's light. Mute and solo are
        // independent switches: neither handler touches the other parameter or another voice.
        for (auto [button, param] : { std::pair { &row.muteButton, muteParam }, std::pair { &row.soloButton, soloParam } })
            button->onClick = [this, param = param]
            {
                write (param, effect.getParam (param) > 0.5f ? 0.0 : 1.0);
                syncFromEffect();
            };
        row.muteButton.setBounds (582, y0 + 16, 24, 20);
        row.soloButton.setBounds (609, y0 + 16, 24, 20);

        row.intervalValue.setFont (juce::Font (12.0f).withTypefaceStyle ("Bold"));
        row.intervalValue.setJustificationType (juce::Justification::centredLeft);
        row.intervalValue.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textBright), bodyTextContrast));
        row.intervalValue.setBounds (638, y0 + 16, 86, 20);
        row.intervalText.setFont (juce::Font (10.0f));
        row.intervalText.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        row.intervalText.setBounds (524, y0 + 36, 200, 14);
        row.noteLabel.setFont (juce::Font (13.0f).withTypefaceStyle ("Bold"));
        row.noteLabel.setJustificationType (juce::Justification::centred);
        row.noteLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (0xFFFFD070u), bodyTextContrast));
        row.noteLabel.setTooltip (tr ("Note this voice is singing now"));
        row.noteLabel.setBounds (726, y0, 40, 64);
        for (auto* label : { &row.intervalValue, &row.intervalText, &row.noteLabel })
            label->setInterceptsMouseClicks (false, false);
        // The casts give the braced list a single element type, without which the loop could not
        // deduce it. The level and pan knobs are missing here because addKnob adds them itself.
        for (juce::Component* c : { (juce::Component*) &row.nameLabel, (juce::Component*) &row.downButton, (juce::Component*) &row.upButton,
                                    (juce::Component*) &row.muteButton, (juce::Component*) &row.soloButton, (juce::Component*) &row.intervalValue,
                                    (juce::Component*) &row.intervalText, (juce::Component*) &row.noteLabel })
            addAndMakeVisible (c);

        // The cells are kept in the row so that syncFromEffect can dim them. Their names are
        // hidden, as paint draws one caption over each column.
        row.level = addKnob (9 + 3 * r, { 770, y0 + 2, 64, 59 }, false);
        row.pan = addKnob (10 + 3 * r, { 838, y0 + 2, 64, 59 }, false);
    }
}

// ---- refresh ----------------------------------------------------------------------------------

void HarmonizerEditor::syncFromEffect()
{
    const int range = rounded (0), mode = rounded (pMode);
    for (int i = 0; i < 3; ++i)
    {
        // The outer buttons also take values beyond their end, so exactly one is lit whatever is
        // stored: -1 lights LOW, 5 lights HIGH. The mode buttons follow the same rule.
        const bool rangeLit = i == 0 ? range <= 0 : i == 1 ? range == 1
                                                           : range >= 2;
        const bool modeLit = i == 0 ? mode <= 0 : i == 1 ? mode == 1
                                                         : mode >= 2;
        rangeButtons[(size_t) i].setToggleState (rangeLit, juce::dontSendNotification);
        modeButtons[(size_t) i].setToggleState (modeLit, juce::dontSendNotification);
    }
    const bool autoKey = effect.getParam (pKeyMode) > 0.5f;
    keyManualButton.setToggleState (! autoKey, juce::dontSendNotification);
    keyAutoButton.setToggleState (autoKey, juce::dontSendNotification);

    // Without notification, because the onChange handlers call leaveAutoKey: a refresh that moved
    // a selection would otherwise switch AUTO off.
    keyCombo.setSelectedId (rounded (pKey) + 1, juce::dontSendNotification);
    scaleCombo.setSelectedId (rounded (pScale) + 1, juce::dontSendNotification);
    const juce::String comboHelp = autoKey ? tr ("Not used while the key is AUTO; choosing one switches to MANUAL.") : juce::String();
    for (auto* combo : { &keyCombo, &scaleCombo })
    {
        // In AUTO the combos are dimmed but stay enabled, since picking an entry is also the way
        // back to manual.
        combo->setAlpha (autoKey ? 0.6f : 1.0f);
        if (combo->getDescription() != comboHelp)
            combo->setDescription (comboHelp);
    }

    const int voices = rounded (pVoices);
    for (int k = 0; k < 4; ++k)
    {
        // The four tests cover every integer without overlap: below 2, exactly 2, exactly 3, and 4
        // or more.
        const bool lit = k == 0 ? voices < 2 : k == 3 ? voices >= 4
                                                      : voices == k + 1;
        countButtons[(size_t) k].setToggleState (lit, juce::dontSendNotification);
    }
    for (int r = 0; r < 4; ++r)
    {
        auto& row = voiceRows[(size_t) r];
        row.muteButton.setToggleState (effect.getParam (28 + r) > 0.5f, juce::dontSendNotification);
        row.soloButton.setToggleState (effect.getParam (32 + r) > 0.5f, juce::dontSendNotification);
        // Dims the voices beyond the count: with 2 voices, rows 3 and 4 drop to 0.35. The first
        // row never dims, even for a count below 1. The mute and solo buttons are not in the list
        // and keep full strength.
        const float alpha = r > 0 && voices < r + 1 ? 0.35f : 1.0f;
        for (juce::Component* c : { (juce::Component*) &row.nameLabel, (juce::Component*) &row.intervalValue, (juce::Component*) &row.intervalText,
                                    (juce::Component*) &row.noteLabel, (juce::Component*) &row.downButton, (juce::Component*) &row.upButton,
                                    (juce::Component*) &row.level->knob, (juce::Component*) &row.level->valueLabel,
                                    (juce::Component*) &row.pan->knob, (juce::Component*) &row.pan->valueLabel })
            if (std::abs (c->getAlpha() - alpha) > 0.01f)
                c->setAlpha (alpha);
    }

    for (auto* c : knobs)
    {
        const double v = effect.getParam (c->param);
        c->knob.setValue (v, juce::dontSendNotification);
        c->valueLabel.setText (valueText (c->param, v), juce::dontSendNotification);
    }
    refreshVoiceTexts();
    keySource.refresh (false);
}

void HarmonizerEditor::refreshVoiceTexts()
{
    // The wording depends on the mode as well as the number, so a mode change must lead here too;
    // it does so through syncFromEffect.
    const int mode = rounded (pMode);
    for (int r = 0; r < 4; ++r)
    {
        const int f = rounded (8 + 3 * r);
        voiceRows[(size_t) r].intervalValue.setText (intervalNumber (mode, f), juce::dontSendNotification);
        voiceRows[(size_t) r].intervalText.setText (intervalWords (mode, f), juce::dontSendNotification);
    }
}

void HarmonizerEditor::leaveAutoKey()
{
    // Written as a negated test so that a NaN counts as manual, just as in syncFromEffect. When
    // the key is already manual nothing more is needed: the combo shows the new choice and no
    // message is spoken.
    if (! (effect.getParam (pKeyMode) > 0.5f))
        return;
    write (pKeyMode, 0.0);
    syncFromEffect();
    A11y::announce (tr ("Key manual, ") + keyCombo.getText() + " " + scaleCombo.getText(), 50);
}

void HarmonizerEditor::timerCallback()
{
    // One copy per tick, so the note, chord and chroma values painted until the next tick belong
    // together.
    status = effect.getState();
    const int voices = rounded (pVoices);
    for (int k = 0; k < 4; ++k)
    {
        // Voices beyond the count show an empty label; an active voice without a target shows "--"
        // from noteName. The first voice is shown whatever the count.
        const juce::String text = k == 0 || voices > k ? noteName (status.targetNotes[(size_t) k]) : juce::String();
        if (voiceRows[(size_t) k].noteLabel.getText() != text)
            voiceRows[(size_t) k].noteLabel.setText (text, juce::dontSendNotification);
    }
    // Counting from 0, the test first passes when the counter reads 14, so the full sync runs on
    // every 15th tick, about every 495 ms.
    if (tickCount++ > 13)
    {
        tickCount = 0;
        syncFromEffect();
    }
    repaint (pitchBox.expanded (4).getIntersection (getLocalBounds()));
    // The key line and the chord box both lie inside the harmony area, so this one rectangle
    // refreshes both.
    repaint (harmonyArea.getIntersection (getLocalBounds()));
}

// ---- painting ---------------------------------------------------------------------------------

void HarmonizerEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, inputArea, tr ("INPUT"), false);
    EffectUi::drawSection (g, harmonyArea, tr ("HARMONY"), false);
    EffectUi::drawSection (g, voicesArea, tr ("VOICES"), false);
    EffectUi::drawSection (g, toneArea, tr ("TONE"), false);
    EffectUi::drawSection (g, outputArea, tr ("OUTPUT"), false);

    // The sung note and its tuning.
    const auto b = pitchBox;
    // The cents below subtract the held note from the sung one, so they need a voiced sound, a
    // valid held note and a finite pitch.
    const bool hasNote = status.voiced && status.heldNote >= 0 && std::isfinite (status.note);
    boxStyle (g, b);
    g.setColour (onBox (hasNote ? 0xFF8FD0FFu : textDim, captionTextContrast));
    g.setFont (juce::Font (30.0f).withTypefaceStyle ("Bold"));
    g.drawText (hasNote ? noteName (status.heldNote) : juce::String ("--"), juce::Rectangle<float> ((float) b.getX(), (float) b.getY() + 2.0f, (float) b.getWidth(), 38.0f),
                juce::Justification::centred, true);
    // Notes are in semitones, so the fraction times 100 is cents: 69.2 sung against a held 69 is
    // about +20. The text shows the full deviation, while the marker stops at 50.
    const float cents = hasNote ? (status.note - (float) status.heldNote) * 100.0f : 0.0f;
    g.setColour (onBox (textDim));
    g.setFont (juce::Font (9.0f));
    const juce::String centsText = hasNote ? (cents >= 0.0f ? "+" : "") + juce::String ((int) std::lround (juce::jlimit (-1.0e6f, 1.0e6f, cents))) + tr (" cents")
                                           : juce::String ("no pitch");
    g.drawText (centsText, juce::Rectangle<float> ((float) b.getX(), (float) b.getY() + 40.0f, (float) b.getWidth(), 12.0f), juce::Justification::centred, true);
    g.setColour (juce::Colour (0x1AFFFFFFu));
    g.fillRoundedRectangle ((float) b.getX() + 10.0f, (float) b.getBottom() - 10.0f, (float) b.getWidth() - 20.0f, 6.0f, 3.0f);
    g.setColour (juce::Colour (0x59FFFFFFu));
    g.fillRect (b.getX() + b.getWidth() / 2 - 1, b.getBottom() - 12, 2, 10);
    if (hasNote)
    {
        const float mx = tuningMarkerX (b, cents);
        // The marker is green while the note is less than 12 cents off in either direction,
        // otherwise yellow.
        g.setColour (juce::Colour (std::abs (cents) < 12.0f ? 0xFF50C880u : 0xFFE0C040u));
        g.fillRoundedRectangle (mx - 3.0f, (float) b.getBottom() - 11.0f, 6.0f, 8.0f, 2.0f);
    }

    g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    g.setFont (juce::Font (9.0f));
    g.drawText (latencyText (status.latency, status.sampleRate), latencyLine.toFloat(), juce::Justification::centred, true);

    g.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
    g.drawText (keyText (status), keyLine.toFloat(), juce::Justification::centredLeft, true);

    // The chord on the chord source and its chroma.
    const auto c = chordBox;
    boxStyle (g, c);
    const bool hasChord = validClass (status.chordRoot);
    // A recognised chord is drawn in the stronger gold only in chord mode, where the voices sing
    // its tones; in the other modes it is for information.
    g.setColour (onBox (! hasChord ? textDim : rounded (pMode) == 1 ? 0xFFFFD070u
                                                                    : 0xFFC0B090u,
                        captionTextContrast));
    g.setFont (juce::Font (24.0f).withTypefaceStyle ("Bold"));
    g.drawText (chordName (status.chordRoot, status.chordQuality), juce::Rectangle<float> ((float) c.getX(), (float) c.getY(), 86.0f, (float) c.getHeight()),
                juce::Justification::centred, true);
    const auto tones = chordTones (status.chordRoot, status.chordQuality);
    // The first 96 pixels of width are set aside for the chord name and margins. A box 222 by 50
    // gives a step of 126 / 12 = 10, bars 8 wide and at most 29 high, standing on y 128 with the
    // note letters below. The max calls keep a smaller box from producing negative sizes.
    const int step = std::max (c.getWidth() - 96, 0) / 12;
    const int barW = std::max (step, 2) - 2;
    const int hA = std::max (c.getHeight() - 10, 0);
    const int maxBar = hA - 11;
    const int bottom = c.getY() + 5 + hA - 11;
    g.setFont (juce::Font (8.0f));
    for (int i = 0; i < 12; ++i)
    {
        const float w = std::isfinite (status.chroma[(size_t) i]) ? status.chroma[(size_t) i] : 0.0f;
        // The weight is tripled, so a third already fills the bar; 0.1 gives 0.3 of 29, cut to 8
        // pixels. A non-finite weight draws no bar.
        const int height = (int) (juce::jlimit (0.0f, 1.0f, w * 3.0f) * (float) maxBar);
        // Tones of the recognised chord stand out in gold. Without a chord the set is empty and
        // every bar has the plain colour.
        g.setColour (juce::Colour (tones.count (i) > 0 ? 0xE6FFD070u : 0xCC5A80B0u));
        g.fillRect (c.getX() + 92 + step * i, bottom - height, barW, height);
        g.setColour (onBox (textDim));
        g.drawText (pitchClasses[i], juce::Rectangle<float> ((float) (c.getX() + 90 + step * i), (float) (c.getY() + 5 + hA - 10), (float) (barW + 4), 10.0f),
                    juce::Justification::centred, true);
    }

    g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), captionTextContrast));
    g.setFont (juce::Font (9.0f).withTypefaceStyle ("Bold"));
    g.drawText (tr ("CHORD SOURCE"), chordSourceCaption.toFloat(), juce::Justification::centredLeft, true);
    // The offsets repeat the columns of buildVoices: 492 + 234 = 726 for the note, 770 for the
    // level and 838 for the pan. The captions end at y 62, where the first row begins, so both
    // places must change together.
    g.drawText (tr ("NOTE"), juce::Rectangle<float> ((float) voicesArea.getX() + 234.0f, (float) voicesArea.getY() + 46.0f, 40.0f, 12.0f), juce::Justification::centred, true);
    g.drawText (tr ("LEVEL"), juce::Rectangle<float> ((float) voicesArea.getX() + 278.0f, (float) voicesArea.getY() + 46.0f, 64.0f, 12.0f), juce::Justification::centred, true);
    g.drawText (tr ("PAN"), juce::Rectangle<float> ((float) voicesArea.getX() + 346.0f, (float) voicesArea.getY() + 46.0f, 64.0f, 12.0f), juce::Justification::centred, true);
    g.drawText (tr ("COUNT"), countCaption.toFloat(), juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::Component> createHarmonizerEditor (InsertEffect& effect)
{
    // The editor keeps a reference to the effect, which must outlive it. An effect of another
    // class gets the generic editor, so the result is never null.
    if (auto* harmonizer = dynamic_cast<HarmonizerEffect*> (&effect))
        return std::make_unique<HarmonizerEditor> (*harmonizer);
    return std::make_unique<GenericEffectEditor> (effect);
}
