/*
 * Shows a graphic equaliser as a row of faders under a response graph and keeps it in step with
 * the effect, whose parameters hold the sound settings. A fader, knob or button changes the effect
 * through write(), then refreshes what depends on it. In the other direction syncFromEffect()
 * copies the parameters into the controls without notifications, and updateGraph() turns the shown
 * gains and Q into the filter coefficients that Graph evaluates. A 20 ms timer drives the periodic
 * copy and the spectrum trace drawn behind the curve. The mode parameter and the editor's own
 * editedSide together decide which of two gain sets the faders show and edit.
 */
#include "ui/editors/Eq32Editor.h"

#include "effects/core/Biquad.h"
#include "effects/core/SharedSamples.h"
#include "effects/eq/EqEffects.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <atomic>
#include <cmath>
#include <complex>

// The position in this table is the band number used everywhere: it is the left gain's parameter
// index, and firstRightParam plus it is the right gain's. freqLabels follows the same order, so a
// change here must be made there too.
const std::array<double, Eq32Editor::numBands> Eq32Editor::centres = { 20, 25, 31.5, 40, 50, 63, 80, 100,
                                                                       125, 160, 200, 250, 315, 400, 500, 630,
                                                                       800, 1000, 1250, 1600, 2000, 2500, 3150, 4000,
                                                                       5000, 6300, 8000, 10000, 12500, 16000, 18000, 20000 };

namespace
{
constexpr juce::uint32 buttonColour = 0xff1a1a1e;
constexpr juce::uint32 buttonTextColour = 0xffffffff;

// Shortened to fit under a 32 pixel wide fader, so some are cut: 31.5 shows as "31", 1250 as
// "1.2k" and 12500 as "12k". faderTitle() builds the fader's title from the table's value instead.
constexpr const char* freqLabels[Eq32Editor::numBands] = { "20", "25", "31", "40", "50", "63", "80", "100",
                                                           "125", "160", "200", "250", "315", "400", "500", "630",
                                                           "800", "1k", "1.2k", "1.6k", "2k", "2.5k", "3.1k", "4k",
                                                           "5k", "6.3k", "8k", "10k", "12k", "16k", "18k", "20k" };

juce::String faderTitle (int band)
{
    const double f = Eq32Editor::centres[(size_t) band];
    // Index 16 is 800 Hz, the last centre below 1 kHz; from index 17 the value is divided by 1000,
    // so 1250 becomes 1.25.
    if (band <= 16)
        return juce::String (f) + " Hz";
    return juce::String (f / 1000.0) + tr (" kHz");
}

int roundHalfEven (float v)
{
    // nearbyint follows the current rounding mode, by default ties to even: 0.5 gives 0, while 1.5
    // and 2.5 both give 2.
    return (int) std::nearbyint (v);
}

// Turns the range parameter into the limit in dB: 0 gives 6, 1 gives 12 and 2 gives 18. Values
// below or above these fall into the first or last case, so there is always a usable, non-zero
// limit to divide by in the graph.
float rangeLimit (float rangeValue)
{
    const int r = roundHalfEven (rangeValue);
    return r < 1 ? 6.0f : r == 1 ? 12.0f
                                 : 18.0f;
}

void setLabel (juce::Label& label, float height, bool bold, juce::uint32 colour)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

juce::ColourGradient makeAccentGradient (float topY, float bottomY, float alpha)
{
    const auto a = alpha <= 0.0f ? (juce::uint8) 0 : alpha >= 1.0f ? (juce::uint8) 255
                                                                   : (juce::uint8) std::nearbyint (255.0f * alpha);
    const auto green = juce::Colour (meterGreen);
    const auto dark = juce::Colour::fromRGB ((juce::uint8) (green.getRed() / 1.8f), (juce::uint8) (green.getGreen() / 1.8f),
                                             (juce::uint8) (green.getBlue() / 1.8f));
    juce::ColourGradient gradient (juce::Colour (meterRed).withAlpha (a), 0.0f, topY, dark.withAlpha (a), 0.0f, bottomY, false);
    gradient.addColour (0.12, juce::Colour (meterRed).withAlpha (a));
    gradient.addColour (0.26, juce::Colour (meterYellow).withAlpha (a));
    gradient.addColour (0.48, green.withAlpha (a));
    return gradient;
}

//==============================================================================
Eq32Editor::Graph::Graph()
{
    // Order is b0, b1, b2, a1, a2 with a0 taken as 1. These values pass the signal unchanged, so a
    // band reads 0 dB until updateGraph() gives it a design.
    for (auto& c : coeffs)
        c = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    setAccessible (false);
}

// Adds up the dB responses of the active bands at one frequency, which equals multiplying the
// gains of filters in series. Inactive bands are skipped, so whatever coefficients they still hold
// have no effect.
double Eq32Editor::Graph::responseDb (double f) const
{
    const double w = juce::MathConstants<double>::twoPi * f / sampleRate;
    // This is e^(-jw), the one-sample delay, so the polynomials below use it and its square
    // directly as the delayed terms.
    const std::complex<double> z (std::cos (w), -std::sin (w));
    const auto z2 = z * z;
    double sum = 0.0;
    for (int b = 0; b < numBands; ++b)
    {
        if (! active[(size_t) b])
            continue;
        const auto& c = coeffs[(size_t) b];
        const auto n = c[0] + c[1] * z + c[2] * z2;
        const auto d = 1.0 + c[3] * z + c[4] * z2;
        // The floor of 1e-9 keeps the logarithm and the division finite when a numerator or
        // denominator vanishes.
        sum += 20.0 * std::log10 (std::max (std::abs (n), 1e-9) / std::max (std::abs (d), 1e-9));
    }
    return sum;
}

void Eq32Editor::Graph::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // P and H are the plot's width and height after the margins, with 22 pixels on the right for
    // the dB numbers and 12 at the bottom for the frequencies. At 1040 x 150 they are 1002 and
    // 130, which puts the floor B at 134 and the 0 dB line C at 69. runAnalyser() repeats the
    // formula for P, so the two must change together.
    const float P = std::max (0.0f, std::max (0.0f, w - 16.0f) - 22.0f);
    const float H = std::max (0.0f, std::max (0.0f, h - 8.0f) - 12.0f);
    const float B = 4.0f + H, C = 4.0f + H / 2.0f;
    // Logarithmic scale over three decades: 20 Hz lands on the left edge and 20 kHz on the right,
    // since 20000 / 20 is 1000.
    const auto xOf = [P] (double f)
    { return 8.0f + P * (float) (std::log (f / 20.0) / std::log (1000.0)); };
    // Levels beyond the range are held at the plot's edge. With a 12 dB range and H of 130, +6 dB
    // lies 32.5 pixels above the centre line.
    const auto yOf = [this, C, H] (double db)
    { return C - juce::jlimit (-1.0f, 1.0f, (float) db / dbRange) * H / 2.0f; };

    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 3.0f, 1.0f);
    g.setFont (juce::Font (9.0f));
    // On the graph's own fill, a little above the rule: the grid lines beside the numbers and the
    // 9 px strokes show them lighter than their colour on a light theme's mid-grey well.
    const auto scaleText = readableOn (juce::Colour (textDim), juce::Colour (meterBg), bodyTextContrast + 0.8);

    static const std::pair<double, const char*> grid[] = { { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" }, { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" } };
    for (const auto& [f, label] : grid)
    {
        const int X = (int) xOf (f);
        if (H > 0.0f)
        {
            g.setColour (juce::Colour (0xff2c2c32));
            g.fillRect ((float) X, 4.0f, 1.0f, H);
        }
        g.setColour (scaleText);
        g.drawText (label, X - 16, (int) B + 1, 32, 12, juce::Justification::centred, true);
    }
    // The 6 dB range gets a line every 3 dB and the others every 6 dB. Both steps divide their
    // ranges, so the loop hits 0, which is drawn brighter, and both ends.
    const int R = (int) dbRange, step = dbRange > 6.0f ? 6 : 3;
    for (int v = -R; v <= R; v += step)
    {
        const int Y = (int) yOf (v);
        if (P > 0.0f)
        {
            g.setColour (juce::Colour (v == 0 ? 0xff4a4a52 : 0xff2c2c32));
            g.fillRect (8.0f, (float) Y, P, 1.0f);
        }
        // The top number's box is kept inside the graph, so it does not run over the border.
        g.setColour (scaleText);
        g.drawText ((v > 0 ? "+" : "") + juce::String (v), (int) (8.0f + P) + 3, juce::jlimit (1, std::max (1, (int) h - 13), Y - 6), 24, 12,
                    juce::Justification::centredLeft, true);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (8.0f, 4.0f, P, H).toNearestInt());
        const int n = analyser.size();
        if (n > 0)
        {
            juce::Path area, line;
            area.startNewSubPath (8.0f, B);
            for (int k = 0; k < n; ++k)
            {
                // One value per two pixels, the same spacing runAnalyser() samples at. The values
                // arrive unlimited, so they are held to 0..1 here.
                const juce::Point<float> pt (8.0f + 2.0f * (float) k, B - juce::jlimit (0.0f, 1.0f, analyser[k]) * H);
                area.lineTo (pt);
                if (k == 0)
                    line.startNewSubPath (pt);
                else
                    line.lineTo (pt);
            }
            // Dropping to the floor below the last point closes the area along the bottom edge.
            area.lineTo (8.0f + 2.0f * (float) (n - 1), B);
            area.closeSubPath();
            g.setGradientFill (makeAccentGradient (4.0f, B, 0.4f));
            g.fillPath (area);
            g.setGradientFill (makeAccentGradient (4.0f, B, 0.9f));
            g.strokePath (line, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        juce::Path fill, curve;
        // The fill starts and ends on the 0 dB line, so boosts are shaded down to it and cuts up
        // to it.
        fill.startNewSubPath (8.0f, C);
        for (int i = 0; i <= (int) P; i += 2)
        {
            // The inverse of xOf: a pixel offset back to its frequency. The divisor is at least 1,
            // so a graph too narrow for a plot does not divide by zero.
            const double f = 20.0 * std::pow (1000.0, std::min (1.0, (double) i / std::max (1.0f, P)));
            const juce::Point<float> pt (8.0f + (float) i, yOf (responseDb (f)));
            fill.lineTo (pt);
            if (i == 0)
                curve.startNewSubPath (pt);
            else
                curve.lineTo (pt);
        }
        fill.lineTo (8.0f + P, C);
        fill.closeSubPath();
        g.setColour (juce::Colour (0x2970a0e0));
        g.fillPath (fill);
        g.setColour (juce::Colour (0xffe8e8f0));
        g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    for (int b = 0; b < numBands; ++b)
    {
        if (! active[(size_t) b])
            continue;
        // The dot sits on the summed curve, not at the band's own gain, so neighbouring bands can
        // place it higher or lower than its fader.
        const float x = xOf (centres[(size_t) b]), y = yOf (responseDb (centres[(size_t) b]));
        g.setColour (juce::Colour (0xffb0b0b8));
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colour (sectionBorder));
        g.drawEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f, 1.0f);
    }
}

//==============================================================================
void Eq32Editor::BandSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Looks for an ancestor marked with this property. Below one, a plain wheel turn must go up to
    // the parents instead of changing a gain, and only Shift plus wheel moves the fader; without
    // such an ancestor the slider behaves as usual.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains ("fxChainShiftWheel"))
        {
            if (! e.mods.isShiftDown())
            {
                juce::Component::mouseWheelMove (e, wheel);
                return;
            }
            // Some systems report a Shift wheel turn as horizontal. Copying it to the vertical
            // delta makes the slider use it with its sign as it came, because JUCE's slider
            // negates a dominant horizontal delta.
            auto vertical = wheel;
            if (vertical.deltaY == 0.0f)
                vertical.deltaY = vertical.deltaX;
            juce::Slider::mouseWheelMove (e, vertical);
            return;
        }
    juce::Slider::mouseWheelMove (e, wheel);
}

//==============================================================================
Eq32Editor::Eq32Editor (InsertEffect& e)
    : effect (e), qKnob (*e.paramInfo (qParam)), gainKnob (*e.paramInfo (gainParam)), fftData ((size_t) fftSize * 2, 0.0f),
      fftFrame ((size_t) fftSize, 0.0f), hannWindow ((size_t) fftSize), smoothedDb ((size_t) fftSize / 2, -120.0f)
{
    graphArea = { 4, 4, 1040, 150 };
    bandsArea = { 4, 157, 1040, 250 };
    rangeArea = { 4, 410, 168, 97 };
    modeArea = { 175, 410, 300, 97 };
    qArea = { 478, 410, 112, 97 };
    gainArea = { 593, 410, 112, 97 };
    toolsArea = { 708, 410, 336, 97 };
    setSize (1048, 511);

    graph.setBounds (graphArea);
    addAndMakeVisible (graph);

    for (int b = 0; b < numBands; ++b)
    {
        auto* s = bandSliders.add (new BandSlider());
        s->defaultValue = 0.0;
        s->keepDecimal = 1;
        s->band = b;
        s->setSliderStyle (juce::Slider::LinearVertical);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s->setRange (-12.0, 12.0, 0.1);
        s->setValue (0.0, juce::dontSendNotification);
        s->setTextValueSuffix (" dB");
        s->getProperties().set ("faderHandleW", 22.0);
        s->getProperties().set ("faderHandleH", 30.0);
        s->setWantsKeyboardFocus (true);
        s->setMouseClickGrabsKeyboardFocus (false);
        s->setTitle (faderTitle (b));
        const int x = bandsArea.getX() + 8 + 32 * b;
        s->setBounds (x, bandsArea.getY() + 30, 32, 200);
        s->onValueChange = [this, s]
        {
            // Blocks the write while syncFromEffect() is setting the fader, so a value just read
            // from the effect is not sent back to it.
            if (syncing)
                return;
            write (shownParam (s->band), s->getValue());
            showBandValue (s->band, (float) s->getValue());
            updateGraph();
        };
        addAndMakeVisible (s);
        setLabel (s->valueLabel, 10.0f, true, textNormal);
        s->valueLabel.setBounds (x - 2, bandsArea.getY() + 16, 36, 14);
        addAndMakeVisible (s->valueLabel);
        setLabel (s->freqLabel, 9.5f, false, textDim);
        s->freqLabel.setText (freqLabels[b], juce::dontSendNotification);
        s->freqLabel.setBounds (x - 2, bandsArea.getY() + 230, 36, 14);
        addAndMakeVisible (s->freqLabel);
    }

    // Makes one choice of a radio group: clicking turns the button on and the others with the same
    // group id off. The OwnedArray passed in keeps the button, and the returned pointer is only
    // for attaching onClick.
    const auto makeButton = [this] (juce::OwnedArray<juce::TextButton>& into, const juce::String& text, int group,
                                    const juce::String& title, juce::Rectangle<int> bounds)
    {
        auto* b = into.add (new juce::TextButton (text));
        b->setRadioGroupId (group);
        b->setClickingTogglesState (true);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextColour));
        b->setTitle (title);
        b->setBounds (bounds);
        addAndMakeVisible (b);
        return b;
    };
    static const char* rangeTexts[] = { "+-6", "+-12", "+-18" };
    for (int k = 0; k < 3; ++k)
    {
        auto* b = makeButton (rangeButtons, rangeTexts[k], 3201, juce::String ("Range ") + rangeTexts[k] + " dB",
                              { rangeArea.getX() + 10 + 50 * k, rangeArea.getY() + 40, 46, 26 });
        b->onClick = [this, b, k]
        {
            // JUCE also calls onClick on the button the radio group switches off; without this
            // test the old choice would be written again.
            if (! b->getToggleState())
                return;
            write (rangeParam, k);
            const float d = k == 0 ? 6.0f : k == 1 ? 12.0f
                                                   : 18.0f;
            // Gains beyond the new limit are pulled in on both sides, including the one not shown,
            // since the faders could not represent them. Going from 18 to 6 dB turns +9.5 into +6
            // and leaves -4 alone; widening the range changes nothing.
            for (int band = 0; band < numBands; ++band)
                for (int param : { band, firstRightParam + band })
                    if (std::abs (effect.getParam (param)) > d)
                        write (param, juce::jlimit (-d, d, effect.getParam (param)));
            syncFromEffect (true);
        };
    }
    static const char* modeTexts[] = { "Single Stereo", "Dual Mono" };
    for (int k = 0; k < 2; ++k)
    {
        auto* b = makeButton (modeButtons, modeTexts[k], 3202, modeTexts[k], { modeArea.getX() + 10 + 100 * k, modeArea.getY() + 24, 96, 26 });
        b->onClick = [this, b, k]
        {
            if (! b->getToggleState())
                return;
            write (modeParam, k);
            syncFromEffect (true);
        };
    }
    for (int k = 0; k < 2; ++k)
    {
        auto* b = makeButton (sideButtons, k == 0 ? "L" : "R", 3203, k == 0 ? tr ("Edit the left channel") : tr ("Edit the right channel"),
                              { modeArea.getX() + 210 + 40 * k, modeArea.getY() + 24, 36, 26 });
        b->onClick = [this, b, k]
        {
            if (! b->getToggleState())
                return;
            // The side is a state of this editor and is not written to the effect. The sync that
            // follows loads the other set of gains into the same faders.
            editedSide = k;
            syncFromEffect (true);
        };
    }

    dualMonoHint.setText (tr ("Dual Mono: the faders edit one side"), juce::dontSendNotification);
    dualMonoHint.setFont (juce::Font (10.0f));
    dualMonoHint.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    dualMonoHint.setInterceptsMouseClicks (false, false);
    dualMonoHint.setBounds (modeArea.getX() + 10, modeArea.getY() + 60, modeArea.getWidth() - 20, 16);
    addAndMakeVisible (dualMonoHint);

    setupKnob (qKnob, qValueLabel, qNameLabel, "Q", qParam, qArea);
    setupKnob (gainKnob, gainValueLabel, gainNameLabel, tr ("OUT GAIN"), gainParam, gainArea);

    rtaButton.setButtonText (tr ("RTA"));
    rtaButton.setClickingTogglesState (true);
    rtaButton.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    rtaButton.setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextColour));
    rtaButton.setTitle (tr ("Analyser on or off"));
    rtaButton.setBounds (toolsArea.getX() + 10, toolsArea.getY() + 24, toolsArea.getWidth() - 20, 26);
    rtaButton.onClick = [this]
    {
        const bool on = rtaButton.getToggleState();
        write (rtaParam, on ? 1.0 : 0.0);
        // Dropping the values removes the trace at once; runAnalyser() returns early while the
        // parameter is off and would not clear it.
        if (! on)
            graph.analyser.clear();
        graph.repaint();
    };
    addAndMakeVisible (rtaButton);

    flatButton.setButtonText (tr ("Flat"));
    flatButton.setTitle (tr ("Flat, all bands of the edited side to 0 dB"));
    flatButton.setTooltip (tr ("All bands of the edited side to 0 dB"));
    flatButton.setBounds (toolsArea.getX() + 10, toolsArea.getY() + 56, toolsArea.getWidth() - 20, 26);
    flatButton.onClick = [this]
    {
        // shownParam() picks the set, so in dual mode the other channel keeps its gains.
        for (int b = 0; b < numBands; ++b)
            write (shownParam (b), 0.0);
        syncFromEffect (true);
    };
    addAndMakeVisible (flatButton);

    // Hann window over a full period: 0 at the first sample and 1 at the middle. Its mean of one
    // half is part of the level scaling in runAnalyser().
    for (int i = 0; i < fftSize; ++i)
        hannWindow[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) fftSize);

    // Fills the controls and the curve from the effect before the first tick, so the editor does
    // not show its placeholder values.
    syncFromEffect (true);
    startTimer (20);
}

Eq32Editor::~Eq32Editor()
{
    stopTimer();
}

// The controls' way of changing a parameter. NaN is dropped first because limiting would let it
// through; other values are held to the parameter's declared range, and an index without a
// description is ignored.
void Eq32Editor::write (int param, double value)
{
    if (std::isnan (value))
        return;
    if (const auto* info = effect.paramInfo (param))
        effect.setParamClamped (param, (float) juce::jlimit ((double) info->min, (double) info->max, value));
}

// The right set is used only when dual mode is on and the right side is chosen. In stereo mode the
// result is the left index even if editedSide is still 1, so that choice returns when dual mode
// does.
int Eq32Editor::shownParam (int band) const
{
    return effect.getParam (modeParam) > 0.5f && editedSide == 1 ? band + firstRightParam : band;
}

void Eq32Editor::setupKnob (EffectKnob& knob, juce::Label& valueLabel, juce::Label& nameLabel, const juce::String& name,
                            int paramIndex, juce::Rectangle<int> area)
{
    knob.setValue (effect.getParam (paramIndex), juce::dontSendNotification);
    // The lambda keeps references to the knob and label, so both must live as long as each other;
    // here they are members of the editor. Only Q redraws the curve, because the output gain is
    // not part of the graph.
    knob.onValueChange = [this, &knob, &valueLabel, paramIndex]
    {
        write (paramIndex, knob.getValue());
        valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (paramIndex), knob.getValue()), juce::dontSendNotification);
        if (paramIndex == qParam)
            updateGraph();
    };
    addAndMakeVisible (knob);
    setLabel (valueLabel, 10.0f, true, textNormal);
    valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (paramIndex), knob.getValue()), juce::dontSendNotification);
    addAndMakeVisible (valueLabel);
    setLabel (nameLabel, 9.0f, true, textDim);
    nameLabel.setText (name, juce::dontSendNotification);
    addAndMakeVisible (nameLabel);
    const int cx = area.getX() + area.getWidth() / 2;
    knob.setBounds (cx - 22, area.getY() + 22, 44, 44);
    valueLabel.setBounds (cx - 31, area.getY() + 68, 62, 13);
    nameLabel.setBounds (cx - 31, area.getY() + 81, 62, 12);
}

juce::String Eq32Editor::bandValueText (float db)
{
    if (db == 0.0f)
        return "0";
    return (db > 0.0f ? "+" : "") + juce::String (db, 1);
}

void Eq32Editor::showBandValue (int band, float db)
{
    // OwnedArray returns null for an index outside it, so a band without a fader is ignored.
    if (auto* s = bandSliders[band])
        s->valueLabel.setText (bandValueText (db), juce::dontSendNotification);
}

// Copies the effect's state into the controls, and is used both after the editor's own changes and
// from the timer. It only reads parameters and sets controls without notification, so running it
// repeatedly cannot change the sound settings. repaintAll also redraws the section titles, which
// name the edited side.
void Eq32Editor::syncFromEffect (bool repaintAll)
{
    const int r = roundHalfEven (effect.getParam (rangeParam));
    const bool dual = effect.getParam (modeParam) > 0.5f;
    const auto setToggle = [] (juce::Button* b, bool on)
    {
        if (b->getToggleState() != on)
            b->setToggleState (on, juce::dontSendNotification);
    };
    for (int k = 0; k < rangeButtons.size(); ++k)
        setToggle (rangeButtons[k], r == k);
    setToggle (modeButtons[0], ! dual);
    setToggle (modeButtons[1], dual);
    setToggle (sideButtons[0], editedSide == 0);
    setToggle (sideButtons[1], editedSide == 1);
    for (auto* c : { (juce::Component*) sideButtons[0], (juce::Component*) sideButtons[1], (juce::Component*) &dualMonoHint })
        c->setVisible (dual);

    const double d = rangeLimit (effect.getParam (rangeParam));
    for (auto* s : bandSliders)
    {
        // The limits must be right before the value is set, since a slider clips to its current
        // range: +15 would become +12 in a fader still at 12 dB.
        if (s->getMaximum() != d)
            s->setRange (-d, d, 0.5);
        const float v = effect.getParam (shownParam (s->band));
        // A fader held by the mouse keeps its position so it does not jump under the user's hand.
        // The small tolerance ignores differences that come from float and double conversion.
        if (! s->isMouseButtonDown() && std::abs (s->getValue() - v) > 0.0001)
        {
            const bool was = syncing;
            syncing = true;
            s->setValue (v, juce::dontSendNotification);
            syncing = was;
        }
        // Shows the effect's value rather than the fader's, which may have been rounded to the
        // fader's step.
        showBandValue (s->band, v);
    }

    const auto syncKnob = [this] (EffectKnob& knob, juce::Label& label, int param)
    {
        const double v = effect.getParam (param);
        if (std::abs (knob.getValue() - v) > 0.000001)
        {
            knob.setValue (v, juce::dontSendNotification);
            label.setText (EffectUi::formatParamValue (*effect.paramInfo (param), knob.getValue()), juce::dontSendNotification);
        }
    };
    syncKnob (qKnob, qValueLabel, qParam);
    syncKnob (gainKnob, gainValueLabel, gainParam);

    const bool rta = effect.getParam (rtaParam) > 0.5f;
    rtaButton.setToggleState (rta, juce::dontSendNotification);
    // Covers the analyser being switched off by something other than this button, whose own
    // handler already clears the trace.
    if (! rta && ! graph.analyser.isEmpty())
    {
        graph.analyser.clear();
        graph.repaint();
    }
    updateGraph();
    if (repaintAll)
        repaint();
}

void Eq32Editor::updateGraph()
{
    graph.dbRange = rangeLimit (effect.getParam (rangeParam));
    const double rate = effect.sampleRate.load();
    // Before the effect has a valid rate, 48 kHz stands in, so the curve can be drawn and the
    // division by the rate stays defined.
    graph.sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 48000.0;
    const double q = effect.getParam (qParam);
    for (int b = 0; b < numBands; ++b)
    {
        const float gain = effect.getParam (shownParam (b));
        // Gains within 0.01 dB of zero count as flat: no filter is designed, and the band gets no
        // dot.
        graph.active[(size_t) b] = std::abs (gain) >= 0.01f;
        if (! graph.active[(size_t) b])
            continue;
        // The effect's own design, with its frequency limit at the top of low rates.
        const auto k = dsp::rbj::peaking (centres[(size_t) b], graph.sampleRate, q, gain);
        // Must match the order responseDb() reads: three numerator terms, then the two feedback
        // terms.
        graph.coeffs[(size_t) b] = { k.b0, k.b1, k.b2, k.a1, k.a2 };
    }
    graph.repaint();
}

// Makes one spectrum frame: window the samples from the effect's ring, transform, smooth each bin
// over time, then reduce the bins to one value per two pixels for the graph. Nothing happens while
// the parameter is off or while the ring does not have its full length.
void Eq32Editor::runAnalyser()
{
    auto& ring = effect.analyserRing;
    if (effect.getParam (rtaParam) < 0.5f || ring.size() != (size_t) InsertEffect::analyserRingLength)
        return;
    SharedSamples::copyNewest (ring, (uint32_t) effect.analyserPos.load (std::memory_order_acquire), fftFrame.data(), fftSize);
    for (int i = 0; i < fftSize; ++i)
        fftData[(size_t) i] = fftFrame[(size_t) i] * hannWindow[(size_t) i];
    // JUCE transforms in place and needs a buffer twice the transform size; the second half still
    // holds leftovers of the previous run.
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData.data());
    ++analyserRuns;
    for (size_t k = 0; k < smoothedDb.size(); ++k)
    {
        // A full-scale sine peaks at fftSize / 4 after the Hann window, so the factor brings it to
        // 0 dB. The added 1e-7 stops silence at -140 dB instead of minus infinity.
        const float level = 20.0f * std::log10 (fftData[k] * 4.0f / (float) fftSize + 1e-7f);
        auto& s = smoothedDb[k];
        // Rises fast and falls slowly. From -120 a level of -20 lifts the bin to -65 in one run;
        // from -20 a drop to -120 lowers it only to -30.
        s += (level - s) * (level > s ? 0.55f : 0.1f);
    }

    const double rate = effect.sampleRate.load();
    const float P = std::max (0.0f, std::max (0.0f, (float) graph.getWidth() - 16.0f) - 22.0f);
    juce::Array<float> values;
    if (P > 0.0f && std::isfinite (rate) && rate > 0.0)
    {
        values.ensureStorageAllocated ((int) P / 2 + 1);
        for (int x = 0; x <= (int) P; x += 2)
        {
            // Each value covers the pixel before and after it, cut off at the plot's ends, and fm
            // is the middle of that band on the logarithmic scale.
            const double t0 = juce::jlimit (0.0, 1.0, (x - 1) / (double) P), t1 = std::min (1.0, (x + 1) / (double) P);
            const double f0 = 20.0 * std::pow (1000.0, t0), f1 = 20.0 * std::pow (1000.0, t1), fm = std::sqrt (f0 * f1);
            const double k0p = f0 * fftSize / rate, k1p = f1 * fftSize / rate;
            double level;
            // Where a column spans a bin or more, as at high frequencies, the loudest bin is taken
            // so that narrow peaks are not skipped. Below that several columns share a bin, and
            // interpolating avoids a staircase.
            if (k1p - k0p >= 1.0)
            {
                // The limits rely on smoothedDb holding at least 2048 bins. They matter at low
                // sample rates, where 20 kHz lies above half the rate and would index past the
                // end. The interpolation stops at 2046 because it also reads the next bin.
                const int k0 = std::clamp ((int) std::floor (k0p), 0, 2047);
                const int k1 = std::clamp ((int) std::ceil (k1p), k0, 2047);
                level = -200.0;
                for (int k = k0; k <= k1; ++k)
                    level = std::max (level, (double) smoothedDb[(size_t) k]);
            }
            else
            {
                const double p = fm * fftSize / rate;
                const int j = std::clamp ((int) std::floor (p), 0, 2046);
                const double u = std::clamp (p - j, 0.0, 1.0);
                level = (1.0 - u) * smoothedDb[(size_t) j] + u * smoothedDb[(size_t) j + 1];
            }
            // Tilts the display by 4.5 dB per octave around 1 kHz, then maps 78 dB to the plot's
            // height. At 1 kHz -84 dB is the floor and -6 dB the top; at 2 kHz -45 dB gives 43.5 /
            // 78, about 0.56.
            values.add ((float) ((level + 4.5 * std::log2 (fm / 1000.0) + 84.0) / 78.0));
        }
    }
    // Replaces the trace in one step. If the plot has no width or the rate is unusable the list is
    // empty, and the old trace disappears.
    graph.analyser.swapWith (values);
    graph.repaint();
}

void Eq32Editor::timerCallback()
{
    ++tickCount;
    // Every fourth tick, nominally 80 ms. It waits while the main mouse is dragging anything, so
    // controls are not reset during a gesture; the analyser still runs on each tick.
    if (tickCount % 4 == 0 && ! juce::Desktop::getInstance().getMainMouseSource().isDragging())
        syncFromEffect (false);
    runAnalyser();
}

void Eq32Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    auto bandsTitle = tr ("BANDS (1/3 octave)");
    // Read at paint time, so a change of mode or side needs a repaint of the whole editor; the
    // buttons get it by calling syncFromEffect (true).
    if (effect.getParam (modeParam) > 0.5f)
        bandsTitle += editedSide == 0 ? tr ("   -   LEFT") : tr ("   -   RIGHT");
    EffectUi::drawSection (g, bandsArea, bandsTitle, false);
    EffectUi::drawSection (g, rangeArea, tr ("RANGE"), false);
    EffectUi::drawSection (g, modeArea, tr ("MODE"), false);
    EffectUi::drawSection (g, qArea, "Q", false);
    EffectUi::drawSection (g, gainArea, tr ("OUT GAIN"), false);
    EffectUi::drawSection (g, toolsArea, tr ("TOOLS"), false);
}

// The check has to come before construction, because the editor's initialiser list dereferences
// the descriptions of the Q and gain parameters without testing for null.
std::unique_ptr<juce::Component> createEq32Editor (InsertEffect& effect)
{
    // The editor reads 69 parameters by index: any other effect gets the generic editor.
    if (! isEq32Effect (effect))
        return makeFallbackEditor (effect);
    return std::make_unique<Eq32Editor> (effect);
}
