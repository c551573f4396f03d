#pragma once

// Eq32Editor: the 32-band graphic EQ's editor (1048 x 511): the response graph
// with the analyser (Graph), 32 band faders at the one-third-octave centres,
// and the RANGE, MODE, Q, OUT GAIN and TOOLS sections. The faders show the
// left set of bands, or in Dual Mono the side chosen with L and R (a choice of
// the editor only). Every write is a clamped store into the effect; a 50 Hz
// timer runs the analyser and, every fourth tick while no mouse button is
// held, brings the controls in line with the effect. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectFader.h"
#include "ui/controls/EffectKnob.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

/** The vertical gradient of the spectrum traces: red at the top, through amber to a dark
    green at the bottom, every stop with the alpha byte of alpha (0..1). */
juce::ColourGradient makeAccentGradient (float topY, float bottomY, float alpha);

class Eq32Editor : public juce::Component, public juce::Timer
{
public:
    static constexpr int numBands = 32;
    static constexpr int rangeParam = 32, qParam = 33, gainParam = 34, modeParam = 35, firstRightParam = 36, rtaParam = 68;
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    /** The centre frequencies the effect's filters use. */
    static const std::array<double, numBands> centres;

    /** The response of the shown side's 32 bells and the analyser behind it; takes no input. */
    class Graph : public juce::Component
    {
    public:
        Graph();
        void paint (juce::Graphics& g) override;
        /** Summed level in dB of the active bands at f Hz. */
        double responseDb (double f) const;

        float dbRange = 12.0f;
        std::array<std::array<double, 5>, numBands> coeffs;
        std::array<bool, numBands> active {};
        double sampleRate = 48000.0;
        /** One value per second pixel of the plot, 0 bottom .. 1 top; empty when off. */
        juce::Array<float> analyser;
    };

    class BandSlider : public EffectFader
    {
    public:
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        int band = 0;
        juce::Label valueLabel, freqLabel;
    };

    explicit Eq32Editor (InsertEffect& effect);
    ~Eq32Editor() override;

    void setupKnob (EffectKnob& knob, juce::Label& valueLabel, juce::Label& nameLabel, const juce::String& name, int paramIndex,
                    juce::Rectangle<int> area);
    void syncFromEffect (bool repaintAll);
    void showBandValue (int band, float db);
    void updateGraph();
    /** The analyser step over the effect's output ring (nothing while RTA is off). */
    void runAnalyser();
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** The parameter band b's fader shows: b, or b + 36 for the right side in Dual Mono. */
    int shownParam (int band) const;
    /** "0", or one decimal with "+" for positive values. */
    static juce::String bandValueText (float db);

    int tickCount = 0;
    InsertEffect& effect;
    Graph graph;
    juce::OwnedArray<BandSlider> bandSliders;
    bool syncing = false;
    juce::OwnedArray<juce::TextButton> rangeButtons, modeButtons, sideButtons;
    juce::TextButton rtaButton, flatButton;
    juce::Label dualMonoHint, qValueLabel, qNameLabel, gainValueLabel, gainNameLabel;
    EffectKnob qKnob, gainKnob;
    juce::Rectangle<int> graphArea, bandsArea, rangeArea, modeArea, qArea, gainArea, toolsArea;
    int editedSide = 0;

    juce::dsp::FFT fft { fftOrder };
    std::vector<float> fftData, fftFrame, hannWindow, smoothedDb;
    /** Transforms run since construction. */
    int analyserRuns = 0;

private:
    void write (int param, double value);
};

/** The editor of the 32-band EQ, or the generic editor for an effect of another class. */
std::unique_ptr<juce::Component> createEq32Editor (InsertEffect& effect);
