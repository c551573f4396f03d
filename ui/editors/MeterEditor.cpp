#include "ui/editors/MeterEditor.h"

#include "effects/core/SharedSamples.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr juce::uint32 scopeBackground = 0xFF0D0D10;

float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}

void pushHistory (std::vector<float>& history, float value)
{
    history.push_back (value);
    if (history.size() > (size_t) MeterEditor::historyLength)
        history.erase (history.begin());
}

void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
{
    g.setColour (juce::Colour (sectionBg));
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (title, area.withHeight (16).withTrimmedLeft (8), juce::Justification::centredLeft, false);
}

juce::String lufsText (float v)
{
    return v <= -99.0f ? juce::String ("-inf") : juce::String (v, 1);
}
} // namespace

MeterEditor::MeterEditor (MeterEffect& e) : effect (e)
{
    setSize (819, 278);
    scopeSquare = { correlationArea.getX() + (correlationArea.getWidth() - 200) / 2, correlationArea.getY() + 18, 200, 200 };
    correlationBar = { scopeSquare.getX(), scopeSquare.getBottom() + 18, 200, 12 };
    scopeImage = juce::Image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (scopeImage);
        g.fillAll (juce::Colour (scopeBackground));
    }

    for (int k = 0; k < 2; ++k)
    {
        const int p = k + 1;
        const int x = controlArea.getX() + 7 + 62 * k, y0 = controlArea.getY();
        auto* cell = new KnobBank::Cell (*effect.paramInfo (p), p);
        cell->knob.setValue (effect.getParam (p), juce::dontSendNotification);
        cell->knob.onValueChange = [this, cell]
        {
            effect.setParamClamped (cell->param, (float) cell->knob.getValue());
            cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (cell->param), effect.getParam (cell->param)),
                                      juce::dontSendNotification);
            repaint();
        };
        addAndMakeVisible (cell->knob);
        knobCells.add (cell);

        cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (p), effect.getParam (p)), juce::dontSendNotification);
        cell->valueLabel.setJustificationType (juce::Justification::centred);
        cell->valueLabel.setFont (juce::Font (10.0f, juce::Font::bold));
        cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        cell->valueLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell->valueLabel);

        cell->nameLabel.setText (effect.paramInfo (p)->name, juce::dontSendNotification);
        cell->nameLabel.setJustificationType (juce::Justification::centred);
        cell->nameLabel.setFont (juce::Font (9.0f, juce::Font::bold));
        cell->nameLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
        cell->nameLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell->nameLabel);

        cell->knob.setBounds (x + 9, y0 + 22, 44, 44);
        cell->valueLabel.setBounds (x, y0 + 68, 62, 13);
        cell->nameLabel.setBounds (x, y0 + 81, 62, 12);
    }

    resetButton.setButtonText (tr ("RESET"));
    resetButton.setTooltip (tr ("Reset Integrated / LRA / max values / true peak"));
    resetButton.setBounds (controlArea.getX() + 10, controlArea.getBottom() - 30, controlArea.getWidth() - 20, 22);
    resetButton.onClick = [this]
    { resetStatistics(); };
    addAndMakeVisible (resetButton);

    startTimerHz (30);
}

MeterEditor::~MeterEditor()
{
    stopTimer();
}

void MeterEditor::resetStatistics()
{
    effect.setParamClamped (0, 1.0f);
    for (int i = 2; i < 6; ++i)
        display[i] = -100.0f;
    momentaryHistory.clear();
    shortTermHistory.clear();
}

void MeterEditor::timerCallback()
{
    display[0] = finiteOr (effect.momentaryLufs.load(), -100.0f);
    display[1] = finiteOr (effect.shortTermLufs.load(), -100.0f);
    display[2] = finiteOr (effect.integratedLufs.load(), -100.0f);
    display[3] = finiteOr (effect.loudnessRange.load(), 0.0f);
    display[4] = finiteOr (effect.maxMomentaryLufs.load(), -100.0f);
    display[5] = finiteOr (effect.truePeakDb.load(), -100.0f);
    pushHistory (momentaryHistory, display[0]);
    pushHistory (shortTermHistory, display[1]);

    for (auto* cell : knobCells)
    {
        const float v = effect.getParam (cell->param);
        if (! cell->knob.isMouseButtonDown() && cell->knob.getValue() != (double) v)
        {
            cell->knob.setValue (v, juce::dontSendNotification);
            cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (cell->param), v), juce::dontSendNotification);
        }
    }

    // Fade the scope and plot the newest stereo samples (mid up, side across).
    const auto& left = effect.stereoRing[0];
    const auto& right = effect.stereoRing[1];
    {
        juce::Graphics g (scopeImage);
        g.fillAll (juce::Colour (scopeBackground).withAlpha (0.25f));
        if (left.size() == (size_t) MeterEffect::stereoRingLength && right.size() == left.size())
        {
            const int end = effect.stereoWriteCount.load (std::memory_order_acquire);
            const unsigned mask = (unsigned) MeterEffect::stereoRingLength - 1;
            g.setColour (juce::Colour (meterGreen).withAlpha (0.6f));
            for (int i = 0; i < 512; ++i)
            {
                const auto slot = (size_t) (((unsigned) end - 512u + (unsigned) i) & mask);
                const float l = finiteOr (SharedSamples::load (left[slot]), 0.0f), r = finiteOr (SharedSamples::load (right[slot]), 0.0f);
                const float x = juce::jlimit (0.0f, 199.0f, 100.0f + (r - l) * 70.0f);
                const float y = juce::jlimit (0.0f, 199.0f, 100.0f - (l + r) * 70.0f);
                g.fillRect (x, y, 1.0f, 1.0f);
            }
        }
    }
    repaint();
}

void MeterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    drawPanel (g, loudnessArea, tr ("LOUDNESS"));
    drawPanel (g, peakArea, tr ("PEAK"));
    drawPanel (g, correlationArea, tr ("CORRELATION"));
    drawPanel (g, controlArea, {});

    // Loudness readings.
    const char* names[] = { "Momentary", "Short-term", "Integrated", "LRA", "Max momentary", "True peak" };
    auto rows = loudnessArea.reduced (10, 24);
    for (int i = 0; i < 5; ++i)
    {
        auto row = rows.removeFromTop (22);
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (11.0f));
        g.drawText (tr (names[i]), row, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (textBright));
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        // The range is never negative; below 0 it has not been measured yet.
        const auto value = i == 3 ? (display[i] < 0.0f ? juce::String ("-") : juce::String (display[i], 1)) + " LU" : lufsText (display[i]) + " LUFS";
        g.drawText (value, row, juce::Justification::centredRight, false);
    }

    // The momentary history against the target.
    auto graph = rows.withTrimmedTop (6).toFloat();
    g.setColour (juce::Colour (meterBg));
    g.fillRect (graph);
    const float target = effect.getParam (1);
    const auto yOf = [&graph] (float lufs)
    { return juce::jmap (juce::jlimit (-60.0f, 0.0f, lufs), 0.0f, -60.0f, graph.getY(), graph.getBottom()); };
    g.setColour (juce::Colour (meterYellow).withAlpha (0.6f));
    g.drawHorizontalLine ((int) yOf (target), graph.getX(), graph.getRight());
    if (momentaryHistory.size() > 1)
    {
        juce::Path p;
        const float dx = graph.getWidth() / (float) (historyLength - 1);
        for (size_t i = 0; i < momentaryHistory.size(); ++i)
        {
            const juce::Point<float> pt (graph.getX() + dx * (float) i, yOf (momentaryHistory[i]));
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        g.setColour (juce::Colour (meterGreen));
        g.strokePath (p, juce::PathStrokeType (1.2f));
    }

    // Peak panel: the true peak and the RMS bars.
    auto peak = peakArea.reduced (10, 24);
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (11.0f));
    g.drawText (tr (names[5]), peak.removeFromTop (18), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (display[5] > 0.0f ? meterRed : textBright));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (lufsText (display[5]) + " dBTP", peak.removeFromTop (22), juce::Justification::centredLeft, false);
    peak.removeFromTop (8);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto bar = peak.removeFromLeft (peak.getWidth() / (2 - ch)).reduced (8, 0);
        g.setColour (juce::Colour (meterBg));
        g.fillRect (bar);
        const float db = finiteOr (effect.rmsDb[(size_t) ch].load(), -100.0f);
        const float fill = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
        g.setColour (juce::Colour (meterGreen));
        g.fillRect (bar.toFloat().withTrimmedTop (bar.getHeight() * (1.0f - fill)));
    }

    // Correlation: the scope and the bar from -1 to +1.
    g.drawImageAt (scopeImage, scopeSquare.getX(), scopeSquare.getY());
    g.setColour (juce::Colour (sectionBorder));
    g.drawRect (scopeSquare);
    g.setColour (juce::Colour (meterBg));
    g.fillRect (correlationBar);
    const float c = juce::jlimit (-1.0f, 1.0f, finiteOr (effect.correlation.load(), 0.0f));
    const float cx = (float) correlationBar.getCentreX();
    const float x = cx + c * (float) correlationBar.getWidth() * 0.5f;
    g.setColour (juce::Colour (c < 0.0f ? meterRed : meterGreen));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (cx, x), (float) correlationBar.getY(), std::max (cx, x),
                                                            (float) correlationBar.getBottom()));
}
