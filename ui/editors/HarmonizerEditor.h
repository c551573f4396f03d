#pragma once

// HarmonizerEditor: the harmoniser's editor (983 x 433) in five sections.
// INPUT shows the sung note with its tuning strip, the voice range buttons,
// the latency and the Gate knob; HARMONY the harmony mode, the key (manual or
// detected) and scale, the key line, the chord heard on the chord source with
// its chroma bars, the chord response and the chord source; VOICES the voice
// count and four rows of interval (with its name in words), mute, solo, the
// note the voice sings now, level and pan; TONE and OUTPUT their knobs; the
// output meter stands at the right. A 30 Hz timer copies the effect's live
// state and repaints the pitch box and HARMONY; every 15th tick pulls every
// control from the effect, without writing anything back. Message thread.

#include "effects/pitch/HarmonizerEffect.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBankCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <set>

class HarmonizerEditor : public juce::Component, public juce::Timer
{
public:
    struct VoiceRow
    {
        juce::Label nameLabel, intervalValue, intervalText, noteLabel;
        juce::TextButton downButton, upButton, muteButton, soloButton;
        KnobBank::Cell* level = nullptr;
        KnobBank::Cell* pan = nullptr;
    };

    explicit HarmonizerEditor (HarmonizerEffect& effect);
    ~HarmonizerEditor() override;

    /** A knob cell laid out inside area: the knob centred at the top, the value and (when shown)
        the name below it. The cell stays owned by knobs. */
    KnobBank::Cell* addKnob (int paramIndex, juce::Rectangle<int> area, bool showName);
    /** Brings every control up to date with the effect's parameters. */
    void syncFromEffect();
    /** Rewrites the interval numbers and words of the four voices. */
    void refreshVoiceTexts();
    /** After a key or scale choice: an Auto key mode switches to Manual, announced. */
    void leaveAutoKey();

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** "C4" for 60, "C-1" for 0, "--" below 0. */
    static juce::String noteName (int note);
    /** The interval number as shown ("+4 st" in Fixed mode, "-3" otherwise). */
    static juce::String intervalNumber (int mode, int interval);
    /** The interval in words for the harmony mode (0 Scale, 1 Chord, 2 Fixed). */
    static juce::String intervalWords (int mode, int interval);
    /** "Am", "G7", "N.C." without a chord. */
    static juce::String chordName (int root, int quality);
    /** The pitch classes of the chord (empty without one). */
    static std::set<int> chordTones (int root, int quality);
    /** The centre x of the tuning marker in a pitch box for a tuning in cents. */
    static float tuningMarkerX (juce::Rectangle<int> box, float cents);
    /** The latency line's text. */
    static juce::String latencyText (int samples, double sampleRate);
    /** The key line's text. */
    static juce::String keyText (const HarmonizerEffect::State& state);

    HarmonizerEffect& effect;
    HarmonizerEffect::State status;
    OutLevelMeter outMeter;
    KeySourceBox keySource;
    juce::OwnedArray<KnobBank::Cell> knobs;
    std::array<juce::TextButton, 3> rangeButtons, modeButtons;
    juce::TextButton keyManualButton, keyAutoButton;
    std::array<juce::TextButton, 4> countButtons;
    juce::ComboBox keyCombo, scaleCombo;
    std::array<VoiceRow, 4> voiceRows;
    juce::Rectangle<int> inputArea, harmonyArea, voicesArea, meterArea, pitchBox, latencyLine, keyLine, chordBox, chordSourceCaption,
        countCaption, toneArea, outputArea;
    int tickCount = 0;

private:
    void buildInput();
    void buildHarmony();
    void buildVoices();
    void styleChoiceButton (juce::TextButton& button, const juce::String& text, const juce::String& tooltip, int paramIndex, float value);
    static void styleVoiceToggle (juce::TextButton& button, const juce::String& text, juce::Colour onColour, juce::Colour onText);
    void write (int paramIndex, double value);
    int rounded (int paramIndex) const;
    juce::String valueText (int paramIndex, double value) const;
};

/** The factory's entry for code 17: the generic editor for any other class of effect. */
std::unique_ptr<juce::Component> createHarmonizerEditor (InsertEffect& effect);
