#include "ui/editors/EqEditor.h"

#include "effects/core/SharedSamples.h"
#include "platform/A11y.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr juce::uint32 buttonOnColour = 0xFF1A1A1E;
constexpr juce::uint32 textOnColour = 0xFFE0C040;
constexpr int rtaParam = 37;
constexpr float minHz = 20.0f, maxHz = 20000.0f;
constexpr float graphTopDb = 18.0f, graphBottomDb = -18.0f;
constexpr float analyserFloorDb = -96.0f;

juce::String bandSuffix (int band)
{
    if (band == 0)
        return "HP";
    if (band == 7)
        return "LP";
    return juce::String (band);
}
} // namespace

EqBandParams EqBandParams::of (int band)
{
    EqBandParams p;
    if (band == 0)
    {
        p.on = 0;
        p.freq = 1;
        p.slope = 2;
    }
    else if (band == 7)
    {
        p.on = 3;
        p.freq = 4;
        p.slope = 5;
    }
    else if (band >= 1 && band <= 4)
    {
        p.on = 4 * band + 2;
        p.freq = 4 * band + 3;
        p.gain = 4 * band + 4;
        p.q = 4 * band + 5;
        p.shape = band + 22;
    }
    else if (band >= 5 && band <= 6)
    {
        p.on = 4 * band + 7;
        p.freq = 4 * band + 8;
        p.gain = 4 * band + 9;
        p.q = 4 * band + 10;
        p.shape = band + 30;
    }
    return p;
}

//==============================================================================
float EqGraph::xOfFrequency (float hz) const
{
    const auto clamped = juce::jlimit (minHz, maxHz, hz);
    return (float) getWidth() * std::log (clamped / minHz) / std::log (maxHz / minHz);
}

void EqGraph::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle (area, 4.0f);

    // Grid: decades and the 0 dB line.
    g.setColour (juce::Colour (sectionBorder).withAlpha (0.8f));
    for (float hz : { 100.0f, 1000.0f, 10000.0f })
        g.drawVerticalLine ((int) xOfFrequency (hz), area.getY() + 2.0f, area.getBottom() - 2.0f);
    g.drawHorizontalLine (getHeight() / 2, area.getX() + 2.0f, area.getRight() - 2.0f);

    if (analyserCurve.size() > 1)
    {
        juce::Path curve;
        curve.startNewSubPath (analyserCurve.front());
        for (size_t i = 1; i < analyserCurve.size(); ++i)
            curve.lineTo (analyserCurve[i]);
        g.setColour (juce::Colour (textDim).withAlpha (0.7f));
        g.strokePath (curve, juce::PathStrokeType (1.2f));
    }

    // Band points: on bands in the accent, the selected one ringed.
    for (int band = 1; band <= 6; ++band)
    {
        const auto p = EqBandParams::of (band);
        const float x = xOfFrequency (effect.getParam (p.freq));
        const float db = effect.getParam (p.gain);
        const float y = juce::jmap (db, graphTopDb, graphBottomDb, 0.0f, (float) getHeight());
        const bool on = effect.getParam (p.on) > 0.5f;
        g.setColour (juce::Colour (on ? accEq : textDim));
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        if (band == selectedBand)
        {
            g.setColour (juce::Colour (textBright));
            g.drawEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f, 1.2f);
        }
    }

    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

void EqGraph::mouseDown (const juce::MouseEvent& e)
{
    // The nearest band point within 12 px selects its band.
    int best = -1;
    float bestDistance = 12.0f;
    for (int band = 1; band <= 6; ++band)
    {
        const auto p = EqBandParams::of (band);
        const juce::Point<float> point (xOfFrequency (effect.getParam (p.freq)),
                                        juce::jmap (effect.getParam (p.gain), graphTopDb, graphBottomDb, 0.0f, (float) getHeight()));
        const auto d = point.getDistanceFrom (e.position);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = band;
        }
    }
    if (best >= 0 && onBandSelected)
        onBandSelected (best);
}

//==============================================================================
void EqBandChip::paint (juce::Graphics& g)
{
    const auto p = EqBandParams::of (band);
    const bool on = effect.getParam (p.on) > 0.5f;
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (selected ? buttonDown : buttonBg));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (selected ? textBright : sectionBorder));
    g.drawRoundedRectangle (area, 4.0f, selected ? 1.5f : 1.0f);
    g.setColour (juce::Colour (on ? textOnColour : textDim));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (bandSuffix (band), getLocalBounds(), juce::Justification::centred, false);
}

void EqBandChip::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (onSelect)
        onSelect (band);
}

void EqBandChip::mouseDoubleClick (const juce::MouseEvent&)
{
    toggle();
}

bool EqBandChip::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        if (onSelect)
            onSelect (band);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        toggle();
        return true;
    }
    return false;
}

void EqBandChip::toggle()
{
    const auto p = EqBandParams::of (band);
    effect.setParamClamped (p.on, effect.getParam (p.on) > 0.5f ? 0.0f : 1.0f);
    repaint();
    if (onToggled)
        onToggled();
}

//==============================================================================
EqEditor::EqEditor (InsertEffect& e)
    : effect (e), graph (e), outMeter (e), window ((size_t) fftSize), fftData ((size_t) fftSize * 2, 0.0f),
      spectrumDb ((size_t) fftSize / 2, -120.0f)
{
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1));
    setSize (712, 388);

    graph.setTooltip (tr ("Drag a point: frequency and gain (Shift: fine). Shift + wheel: Q. Double-click a point: type its values. Option + click: back to default."));
    graph.setAccessible (false);
    graph.setBounds (graphArea);
    graph.onBandSelected = [this] (int band)
    { selectBand (band); };
    graph.onChanged = [this]
    { refresh(); };
    addAndMakeVisible (graph);

    outMeter.setBounds (meterArea);
    addAndMakeVisible (outMeter);

    for (int i = 0; i < 8; ++i)
    {
        auto* chip = new EqBandChip (effect, i);
        chip->setTitle (tr ("EQ band ") + bandSuffix (i));
        chip->setDescription (tr ("Select this band. Toggle switches it on or off."));
        chip->setWantsKeyboardFocus (true);
        chip->setMouseClickGrabsKeyboardFocus (false);
        chip->setBounds (chipArea.getX() + 4 + 32 * i, chipArea.getY() + 30, 30, 30);
        chip->onSelect = [this] (int band)
        { selectBand (band); };
        chip->onToggled = [this]
        { refresh(); };
        addAndMakeVisible (chip);
        chips.add (chip);
    }

    const int x = cellArea.getX(), y = cellArea.getY();
    addCell (0, 1, "FREQ", x + 8, y);
    addCell (0, 2, "SLOPE", x + 70, y);
    for (int band = 1; band <= 6; ++band)
    {
        const auto p = EqBandParams::of (band);
        addCell (band, p.freq, "FREQ", x + 8, y);
        addCell (band, p.gain, "GAIN", x + 70, y);
        addCell (band, p.q, "Q", x + 132, y);
    }
    addCell (7, 4, "FREQ", x + 8, y);
    addCell (7, 5, "SLOPE", x + 70, y);
    addCell (-1, 22, "GAIN", outGainArea.getX() + 4, outGainArea.getY());

    onButton.setButtonText ("ON");
    onButton.setTitle (tr ("Selected band on or off"));
    onButton.setClickingTogglesState (true);
    onButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
    onButton.setColour (juce::TextButton::textColourOnId, juce::Colour (textOnColour));
    onButton.setBounds (cellArea.getRight() - 62, cellArea.getY() + 36, 54, 22);
    onButton.onClick = [this]
    {
        write (EqBandParams::of (selectedBand).on, onButton.getToggleState() ? 1.0f : 0.0f);
        refresh();
    };
    addAndMakeVisible (onButton);

    shapeButton.setTitle (tr ("Band shape, click to change it"));
    shapeButton.getProperties().set ("tinyText", true);
    shapeButton.setBounds (cellArea.getRight() - 78, cellArea.getY() + 64, 70, 20);
    shapeButton.onClick = [this]
    {
        if (selectedBand < 1 || selectedBand > 6)
            return;
        const int param = EqBandParams::of (selectedBand).shape;
        const int next = ((int) std::lround (effect.getParam (param)) + 1) % 3;
        write (param, (float) juce::jlimit (0, 2, next));
        refresh();
    };
    addAndMakeVisible (shapeButton);

    rtaButton.setButtonText (tr ("RTA"));
    rtaButton.setTitle (tr ("Analyser on or off"));
    rtaButton.setClickingTogglesState (true);
    rtaButton.setToggleState (effect.getParam (rtaParam) > 0.5f, juce::dontSendNotification);
    rtaButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
    rtaButton.setColour (juce::TextButton::textColourOnId, juce::Colour (textOnColour));
    rtaButton.getProperties().set ("tinyText", true);
    rtaButton.setBounds (graphArea.getX() + 10, graphArea.getY() + 8, 34, 16);
    rtaButton.onClick = [this]
    {
        const bool on = rtaButton.getToggleState();
        write (rtaParam, on ? 1.0f : 0.0f);
        if (! on)
        {
            graph.analyserCurve.clear();
            graph.repaint();
        }
    };
    addAndMakeVisible (rtaButton);

    selectBand (1);
    startTimerHz (30);
}

EqEditor::~EqEditor()
{
    stopTimer();
}

void EqEditor::write (int param, float value)
{
    effect.setParamClamped (param, value);
}

void EqEditor::addCell (int band, int param, const juce::String& name, int x, int y)
{
    const auto* info = effect.paramInfo (param);
    if (info == nullptr || param >= effect.numParams())
        return;
    auto* cell = new KnobBank::Cell (*info, param, band);
    cell->knob.setValue (effect.getParam (param), juce::dontSendNotification);
    cell->knob.onValueChange = [this, cell]
    {
        write (cell->param, (float) cell->knob.getValue());
        cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (cell->param), effect.getParam (cell->param)),
                                  juce::dontSendNotification);
        graph.repaint();
    };
    cell->nameLabel.setText (name, juce::dontSendNotification);
    cell->nameLabel.setJustificationType (juce::Justification::centred);
    cell->nameLabel.setFont (juce::Font (9.0f, juce::Font::bold));
    cell->nameLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    cell->nameLabel.setInterceptsMouseClicks (false, false);
    cell->valueLabel.setJustificationType (juce::Justification::centred);
    cell->valueLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    cell->valueLabel.setInterceptsMouseClicks (false, false);
    cell->valueLabel.setText (EffectUi::formatParamValue (*info, effect.getParam (param)), juce::dontSendNotification);
    cell->nameLabel.setBounds (x, y + 8, 62, 12);
    cell->knob.setBounds (x + 9, y + 22, 44, 44);
    cell->valueLabel.setBounds (x, y + 68, 62, 13);
    addChildComponent (cell->knob);
    addChildComponent (cell->nameLabel);
    addChildComponent (cell->valueLabel);
    cell->setVisible (band < 0 || band == selectedBand);
    cells.add (cell);
}

juce::String EqEditor::shapeName (int shape)
{
    switch (shape)
    {
        case 1:
            return tr ("Low Shelf");
        case 2:
            return tr ("High Shelf");
        default:
            return tr ("Bell");
    }
}

void EqEditor::selectBand (int band)
{
    band = juce::jlimit (0, 7, band);
    const bool changed = band != selectedBand;
    selectedBand = band;
    graph.selectedBand = band;
    for (auto* cell : cells)
        cell->setVisible (cell->band < 0 || cell->band == band);
    for (auto* chip : chips)
    {
        chip->selected = chip->band == band;
        chip->repaint();
    }
    onButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
    onButton.setColour (juce::TextButton::textColourOnId, juce::Colour (textBright));
    refresh();
    if (changed)
        A11y::announce (chips[band]->getTitle());
}

void EqEditor::refresh()
{
    for (auto* cell : cells)
    {
        const float v = effect.getParam (cell->param);
        if (! cell->knob.isMouseButtonDown() && cell->knob.getValue() != (double) v)
            cell->knob.setValue (v, juce::dontSendNotification);
        cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (cell->param), v), juce::dontSendNotification);
    }
    const auto p = EqBandParams::of (selectedBand);
    onButton.setToggleState (effect.getParam (p.on) > 0.5f, juce::dontSendNotification);
    shapeButton.setVisible (p.shape >= 0);
    if (p.shape >= 0)
        shapeButton.setButtonText (shapeName ((int) std::lround (effect.getParam (p.shape))));
    for (auto* chip : chips)
        chip->repaint();
    graph.repaint();
}

void EqEditor::runAnalyser()
{
    const auto& ring = effect.analyserRing;
    if (ring.size() != (size_t) InsertEffect::analyserRingLength || effect.getParam (rtaParam) <= 0.5f)
        return;

    // The newest fftSize samples of the ring, windowed.
    const int end = effect.analyserPos.load (std::memory_order_acquire);
    const unsigned mask = (unsigned) InsertEffect::analyserRingLength - 1;
    for (int i = 0; i < fftSize; ++i)
        fifo[i] = SharedSamples::load (ring[(size_t) (((unsigned) end - (unsigned) fftSize + (unsigned) i) & mask)]);
    std::fill (fftData.begin(), fftData.end(), 0.0f);
    for (int i = 0; i < fftSize; ++i)
        fftData[(size_t) i] = std::isfinite (fifo[i]) ? fifo[i] * window[(size_t) i] : 0.0f;
    fft.performFrequencyOnlyForwardTransform (fftData.data());

    const float norm = 2.0f / (float) fftSize;
    for (size_t bin = 0; bin < spectrumDb.size(); ++bin)
    {
        const float db = juce::Decibels::gainToDecibels (fftData[bin] * norm, -120.0f);
        spectrumDb[bin] = std::max (db, spectrumDb[bin] - 1.5f);
    }

    const double rate = std::max (1.0, effect.sampleRate.load());
    const float w = (float) graph.getWidth(), h = (float) graph.getHeight();
    graph.analyserCurve.clear();
    for (int x = 0; x < (int) w; x += 2)
    {
        const float hz = minHz * std::pow (maxHz / minHz, (float) x / std::max (1.0f, w));
        const auto bin = (size_t) juce::jlimit (1.0, (double) spectrumDb.size() - 1.0, hz * fftSize / rate);
        const float y = juce::jmap (juce::jlimit (analyserFloorDb, 0.0f, spectrumDb[bin]), 0.0f, analyserFloorDb, 0.0f, h);
        graph.analyserCurve.emplace_back ((float) x, y);
    }
    graph.repaint();
}

void EqEditor::timerCallback()
{
    refresh();
    runAnalyser();
}

void EqEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    for (auto area : { chipArea, cellArea, outGainArea, meterArea })
    {
        g.setColour (juce::Colour (sectionBg));
        g.fillRoundedRectangle (area.toFloat(), 4.0f);
        g.setColour (juce::Colour (sectionBorder));
        g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 4.0f, 1.0f);
    }
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (tr ("BANDS"), chipArea.withHeight (24).withTrimmedLeft (8), juce::Justification::centredLeft, false);
    g.drawText (tr ("OUTPUT"), outGainArea.withHeight (18).translated (0, 80), juce::Justification::centred, false);
}
