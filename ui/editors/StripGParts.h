#pragma once

// The widgets of the strip G editor (StripGEditor.h): the horizontal
// gain-reduction and level meters with their ballistics, the EQ response
// curve computed from the strip's inner equaliser, and the panel controls
// (cap knob with its ring of scale numbers, lamp button, choice pill). The
// numbers the widgets show are plain functions here so that tests reach them
// without painting. Message thread.

#include "effects/fxchain/StripGEffect.h"
#include "ui/controls/EffectKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace StripGUi
{
// ---- meters -------------------------------------------------------------------------------

/** Position 0..1 of a level in dB on the output meter's scale (clamped to -60..0 first). */
float levelFraction (float db);

/** One horizontal meter: a gain reduction growing from the right end, or a level with a held
    peak. Pulls its value on each tick and repaints only when its picture changes. */
class HMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Kind
    {
        gainReduction,
        level
    };

    HMeter (const juce::String& label, const juce::String& tooltip, std::function<float()> source, Kind kind);

    /** One 1/30 s step: reads the source, moves the bar and the peak, recomputes the text every
        fourth tick. */
    void tick();

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<float()> source;
    bool isGainReduction;
    juce::String label;
    juce::String valueText;
    float level = 0.0f;
    float peak = -60.0f;
    int holdTicks = 0;
    int lastBarPx = -1;
    int lastPeakPx = -1;
    int textTicks = 8;
    /** Repaints the meter asked for; a steady signal adds none. */
    int repaintRequests = 0;

private:
    void requestRepaint();
    int trackWidth() const;
};

// ---- EQ curve -----------------------------------------------------------------------------

/** One biquad of the display, coefficients divided by a0. */
struct CurveSection
{
    bool active = false;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The 14 sections of the response (4 high-pass, 6 bands, 4 low-pass) from the inner EQ's values. */
std::array<CurveSection, 14> curveSections (const std::function<float (int)>& eqValue);

/** The response line in a w x h box: points every second pixel from x 4 to w - 4, 0 dB at
    h / 2 and +-18 dB 4 pixels from the edges. Empty when w is 7 or less. */
std::vector<juce::Point<float>> curvePoints (const std::array<CurveSection, 14>& sections, int w, int h);

/** The equaliser's response over 20 Hz .. 20 kHz at a display rate of 48 kHz. */
class Curve : public juce::Component
{
public:
    explicit Curve (StripGEffect& effect);
    void paint (juce::Graphics& g) override;

    StripGEffect& effect;
};

// ---- panel controls -----------------------------------------------------------------------

class CapKnob;

/** The ring of scale numbers round a cap knob, placed by the knob's own value mapping. */
class ScaleMarks : public juce::Component
{
public:
    struct Mark
    {
        double value;
        juce::String text;
    };

    void paint (juce::Graphics& g) override;

    CapKnob* knob = nullptr;
    std::vector<Mark> marks;
};

/** A round coloured knob with its scale marks, value and name labels (children of the editor). */
class CapKnob : public EffectKnob
{
public:
    CapKnob (const ParamInfo& info, int paramIndex);
    void paint (juce::Graphics& g) override;

    /** The cap colour of a parameter, and its colour when the knob is disabled. */
    static juce::Colour capColourFor (int paramIndex);
    static juce::Colour dimmed (juce::Colour cap);
    /** Dark pointer on a bright cap, white on a dark one. */
    static juce::Colour pointerColourFor (juce::Colour cap);
    /** The scale numbers of a parameter (none for most switches). */
    static std::vector<ScaleMarks::Mark> marksFor (int paramIndex);
    /** The name shown above the knob: the part after the first space, in capitals. */
    static juce::String shortName (const juce::String& paramName);

    juce::Colour capColour;
    ScaleMarks marks;
    juce::Label valueLabel;
    juce::Label nameLabel;
    int paramIndex;
};

/** A switch with a small lamp bar that lights while it is on. */
class LampButton : public juce::Button
{
public:
    LampButton (const juce::String& text, juce::Colour lampColour);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour lampColour;
};

/** One choice of a row of pills; lit by the editor, never by its own click. */
class PanelPill : public juce::Button
{
public:
    explicit PanelPill (const juce::String& text);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** The face colour of a lamp or pill (on or off, lightened under the mouse). */
juce::Colour panelFill (bool on, bool highlighted);
} // namespace StripGUi
