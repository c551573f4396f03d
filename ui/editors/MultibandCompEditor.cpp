/*
 * Draws and drives a four-band compressor's controls straight on the effect's parameter array.
 * User input is clamped into a parameter, and the timers read the parameters and the reduction
 * value back, so the effect holds the settings and the widgets are a view of them. Five faders and
 * one SOLO button serve all four bands: selectBand points them at another block of parameters. The
 * graph reports a band click through onBandClick, which leads to the same selectBand. Updates that
 * come from the parameters are set without notification, so they don't write back. The fixed
 * parameter layout is relied on throughout, hence the count check in the factory function.
 */
#include "ui/editors/MultibandCompEditor.h"

#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace Multiband
{
// Indexed by band number from low to high, in step with bandNames and the parameter blocks. The
// extern declarations in the header give both arrays external linkage; a namespace-scope const
// would otherwise be local to this translation unit.
const std::array<juce::uint32, 4> bandColours { 0xFF8A80C8, 0xFF5DCAA5, 0xFF6F93C4, 0xFFD9986A };
const std::array<const char*, 4> bandNames { "Low", "Low-Mid", "Mid", "High" };

namespace
{
// Three crossovers (0 to 2), four blocks of six (3 to 26: five faders, then solo) and two output
// controls (27 and 28): 3 + 24 + 2 = 29.
constexpr int parameterCount = 29;
// In the order of a band's first five parameters: entry i names parameter 6 * band + 3 + i. A
// reordering here must match the effect's layout.
constexpr const char* sliderNames[] = { "Thresh", "Ratio", "Attack", "Release", "Gain" };

// Keeps NaN and infinity out of the drawing arithmetic, where a single one would spread into every
// coordinate derived from it.
float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}

// The one path by which this editor's controls write a parameter. A non-finite value is dropped
// and the old one stays; the test has to precede the clamp, since NaN fails both of jlimit's
// comparisons and would pass through. The store is relaxed: each value is atomic on its own, but a
// reader gets no ordering between two parameters. The index must be a valid one, as the info
// pointer is used unchecked.
void storeClamped (InsertEffect& effect, int paramIndex, double value)
{
    const auto* d = effect.paramInfo (paramIndex);
    const float v = (float) value;
    if (std::isfinite (v))
        effect.params[(size_t) paramIndex].store (juce::jlimit (d->min, d->max, v), std::memory_order_relaxed);
}

juce::String formatted (InsertEffect& effect, int paramIndex, double value)
{
    return EffectUi::formatParamValue (*effect.paramInfo (paramIndex), value);
}
} // namespace

// ---- MbGraph ------------------------------------------------------------------------------

float MbGraph::crossover (int k) const
{
    // The crossover number doubles as its parameter index. A non-finite value is shown as the
    // parameter's default.
    return finiteOr (effect.getParam (k), effect.paramInfo (k)->def);
}

// Logarithmic axis over three decades, with a 6 px margin on each side. 200 Hz gives log(10) /
// log(1000) = 1/3, so on a plot 530 px wide it lands at about x = 182.7. Frequencies outside 20 Hz
// to 20 kHz sit on the nearer edge. mouseDrag holds the inverse, so the two must change together.
float MbGraph::xOf (float f) const
{
    const float t = f < 20.0f ? 0.0f : std::log (std::min (f, 20000.0f) / 20.0f) / std::log (1000.0f);
    return 6.0f + t * plotWidth();
}

int MbGraph::handleAt (float x) const
{
    // Only x counts, so a line can be grabbed at any height and not just at its circle. Where
    // lines are closer than the 8 px reach, the lowest crossover wins.
    for (int k = 0; k < 3; ++k)
        if (std::abs (x - xOf (crossover (k))) < 8.0f)
            return k;
    return -1;
}

juce::Rectangle<float> MbGraph::frequencyLabelBox (float lineX)
{
    return { lineX - labelWidth / 2.0f, labelTop, labelWidth, labelHeight };
}

juce::String MbGraph::frequencyText (float f)
{
    // Two decimals from 1 kHz up, whole hertz below: 1250 gives "1.25 kHz" and 119.6 gives "120
    // Hz".
    if (f >= 1000.0f)
        return juce::String (f / 1000.0f, 2) + tr (" kHz");
    return juce::String ((int) std::lround (f)) + " Hz";
}

void MbGraph::mouseMove (const juce::MouseEvent& e)
{
    // Moves that stay on the same handle, or on none, cost no repaint.
    if (const int h = handleAt (e.position.x); h != hoverHandle)
    {
        hoverHandle = h;
        repaint();
    }
}

void MbGraph::mouseExit (const juce::MouseEvent&)
{
    if (hoverHandle != -1)
    {
        hoverHandle = -1;
        repaint();
    }
}

void MbGraph::mouseDown (const juce::MouseEvent& e)
{
    // Handles come before bands: a press within reach of a line starts a drag and leaves the
    // selection as it is.
    dragHandle = handleAt (e.position.x);
    if (dragHandle >= 0)
        return;
    const float x = e.position.x;
    // Band i spans edges[i] up to but not including edges[i + 1], so a press on a shared edge
    // belongs to one band. The margins left of x = 6 and right of the plot select nothing.
    const float edges[] = { 6.0f, xOf (crossover (0)), xOf (crossover (1)), xOf (crossover (2)), 6.0f + plotWidth() };
    for (int band = 0; band < 4; ++band)
        if (x >= edges[band] && x < edges[band + 1])
        {
            // Set here so the graph is right even with no callback attached; in the editor,
            // selectBand then sets the same value again.
            selectedBand = band;
            repaint();
            if (onBandClick)
                onBandClick (band);
            return;
        }
}

void MbGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHandle < 0)
        return;
    // The range starts as the parameter's own and is narrowed to stay 20 Hz away from each
    // neighbour. With neighbours at 120 and 3000 Hz, the middle crossover can move between 140 and
    // 2980 Hz.
    const int k = dragHandle;
    const auto* d = effect.paramInfo (k);
    float lo = d->min, hi = d->max;
    if (k > 0)
        lo = std::max (lo, crossover (k - 1) + 20.0f);
    if (k < 2)
        hi = std::min (hi, crossover (k + 1) - 20.0f);
    const float pw = plotWidth();
    // A graph too narrow to have a plot would divide by zero; it counts as the left edge instead.
    const float t = pw > 0.0f ? (e.position.x - 6.0f) / pw : 0.0f;
    // Inverse of xOf: half way across gives 20 * 1000^0.5, about 632 Hz. The pointer may leave the
    // graph during a drag, so both ends are held.
    const float f = t < 0.0f ? 20.0f : 20.0f * std::pow (1000.0f, std::min (t, 1.0f));
    // If the neighbours leave no room, hi falls below lo; the inner max then makes lo the result
    // instead of an inverted range.
    const float v = f < lo ? lo : std::min (f, std::max (hi, lo));
    storeClamped (effect, k, v);
    repaint();
    if (onChange)
        onChange();
}

void MbGraph::mouseUp (const juce::MouseEvent&)
{
    dragHandle = -1;
}

void MbGraph::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The bands keep 20 px free above and below: a graph 130 high has bands 90 high.
    const float hH = std::max (H - 40.0f, 0.0f);
    const juce::Colour graphTop (0xFF2D3035), graphBottom (0xFF0C0F15);
    g.setGradientFill (juce::ColourGradient (graphTop, 0.0f, 0.0f, graphBottom, 0.0f, 0.55f * H, false));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 6.0f);

    // Read once per paint, so the frames, lines and labels all show the same values even if a
    // parameter changes meanwhile.
    const float f[] = { crossover (0), crossover (1), crossover (2) };
    const float e[] = { 6.0f, xOf (f[0]), xOf (f[1]), xOf (f[2]), 6.0f + plotWidth() };
    for (int i = 0; i < 4; ++i)
    {
        // The width can be negative when stored crossovers are out of order, since only dragging
        // enforces their spacing; the rectangles below therefore clamp it to zero.
        const float left = e[i], w = e[i + 1] - e[i];
        const juce::Colour colour (bandColours[(size_t) i]);
        const bool selected = i == selectedBand;
        if (selected)
        {
            g.setColour (colour);
            g.drawRect (juce::Rectangle<float> (left, 20.0f, std::max (w, 0.0f), hH), 1.6f);
        }
        // The names stand on the graph's dark lower half; their thin strokes and the alpha take
        // about a third of the contrast, hence the higher ratio asked.
        g.setColour (readableOn (colour, graphBottom, 1.5 * bodyTextContrast).withAlpha ((juce::uint8) 0xE6));
        g.setFont (juce::Font (9.5f).withTypefaceStyle ("Semibold"));
        g.drawText (bandNames[(size_t) i], juce::Rectangle<float> (left, 20.0f, std::max (w, 0.0f), std::max (hH - 4.0f, 0.0f)),
                    juce::Justification::centredBottom, false);
        const juce::Rectangle<float> badge (left + w / 2.0f - 9.0f, 23.0f, 18.0f, 18.0f);
        const juce::Colour body (bodyBg);
        g.setColour (selected ? colour : body);
        g.fillEllipse (badge);
        const juce::Colour outline = selected ? body : colour;
        g.setColour (outline);
        g.drawEllipse (badge, 1.3f);
        // A 10 px bold number: it reads as any small text does on its badge.
        g.setColour (readableOn (outline, selected ? colour : body, bodyTextContrast + 0.3));
        g.setFont (juce::Font (10.0f).withTypefaceStyle ("Bold"));
        g.drawText (juce::String (i + 1), (int) std::lround (left + w / 2.0f - 9.0f), 23, 18, 18, juce::Justification::centred, false);
    }
    for (int k = 0; k < 3; ++k)
    {
        const float x = e[k + 1];
        // Each line takes the colour midway between the two bands it separates.
        const auto c = juce::Colour (bandColours[(size_t) k]).interpolatedWith (juce::Colour (bandColours[(size_t) k + 1]), 0.5f);
        g.setColour (c);
        g.drawLine (x, 20.0f, x, hH + 20.0f, k == dragHandle || k == hoverHandle ? 2.2f : 1.4f);
        const juce::Rectangle<float> handle (x - 5.0f, hH / 2.0f + 20.0f - 5.0f, 10.0f, 10.0f);
        g.setColour (juce::Colour (bodyBg));
        g.fillEllipse (handle);
        g.setColour (c);
        g.drawEllipse (handle, 1.4f);
    }
    // The labels sit at the top of the dark graph, whatever the theme, each centred on its line on
    // a plate of the graph's top colour that the line (and a selected band's frame) passes under.
    const juce::Font labelFont = juce::Font (9.0f).withTypefaceStyle ("Bold");
    g.setFont (labelFont);
    for (int k = 0; k < 3; ++k)
    {
        const auto text = frequencyText (f[k]);
        const auto box = frequencyLabelBox (e[k + 1]);
        // Text width rounded up plus 3 px on each side, but no wider than the 68 px box, which is
        // also where the text gets shortened.
        const float plateWidth = std::min (std::ceil (labelFont.getStringWidthFloat (text)) + 2.0f * labelPlatePad, box.getWidth());
        g.setColour (graphTop);
        g.fillRoundedRectangle (box.withSizeKeepingCentre (plateWidth, box.getHeight()), 2.0f);
        g.setColour (readableOn (juce::Colour (textNormal), graphTop));
        g.drawText (text, box, juce::Justification::centred, true);
    }
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (W - 1.0f, 0.0f), std::max (H - 1.0f, 0.0f), 6.0f, 2.0f);
    g.setColour (juce::Colour (0x8C151517));
    g.drawRoundedRectangle (2.0f, 2.0f, std::max (W - 4.0f, 0.0f), std::max (H - 4.0f, 0.0f), 5.0f, 1.0f);
}

// ---- GrMeter ------------------------------------------------------------------------------

GrMeter::GrMeter (InsertEffect& e) : effect (e)
{
    startTimerHz (30);
}

GrMeter::~GrMeter()
{
    stopTimer();
}

void GrMeter::timerCallback()
{
    // Reduction is a negative number of dB, so "deeper" means smaller. A non-finite reading counts
    // as no reduction.
    const float g = finiteOr (effect.reductionDb(), 0.0f);
    // The return is capped at 0. Once the effect stops reducing, -12 dB takes 8 ticks to clear, a
    // little over a quarter of a second at 30 Hz.
    const float n = g < shownGr ? g : std::min (shownGr + 1.5f, 0.0f);
    // An idle meter stays at 0 and asks for no repaints.
    if (std::abs (n - shownGr) > 0.01f)
    {
        shownGr = n;
        repaint();
    }
}

void GrMeter::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    EffectUi::drawSection (g, getLocalBounds(), "GR", false);
    // Up to 20 px go to the scale numbers; if fewer than 18 then remain for the bar, only the
    // section frame is drawn.
    const int s = std::min (W - 8, 20);
    if (W - 8 - s < 18)
        return;
    const juce::Rectangle<float> T ((float) (W - 8 - 18 + 4), 20.0f, 18.0f, (float) std::max (H - 24, 0));
    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle (T, 2.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (T.getX() + 0.5f, T.getY() + 0.5f, std::max (T.getWidth() - 1.0f, 0.0f), std::max (T.getHeight() - 1.0f, 0.0f), 2.0f, 1.0f);
    const juce::Rectangle<int> I ((int) T.getX() + 2, 24, 14, std::max (H - 32, 0));
    g.setColour (juce::Colour (0xFF101014));
    g.fillRect (I);
    // At least 1 dB, so a zero range can't cause a division by zero in the bar or the scale.
    const float r = std::max (effect.reductionRange(), 1.0f);
    // The bar hangs from the top and grows downwards. With a range of 24 dB, a reduction of 6 dB
    // fills a quarter of the height.
    if (const int L = (int) (juce::jlimit (0.0f, 1.0f, -shownGr / r) * (float) I.getHeight()); L > 0)
    {
        g.setColour (juce::Colour (meterYellow));
        g.fillRect (I.getX(), 24, 14, L);
    }
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (9.0f));
    // The marks use the bar's own mapping, so a number stands level with the bar's end at that
    // reduction. The 5 px offset centres the 10 px text on its position.
    for (int db : { 0, 6, 12, 24 })
        g.drawText (db == 0 ? juce::String ("0") : "-" + juce::String (db), 4,
                    (int) (juce::jlimit (0.0f, 1.0f, (float) db / r) * (float) I.getHeight() + 24.0f) - 5, s - 3, 10,
                    juce::Justification::centredRight, true);
}

// ---- VBandSlider --------------------------------------------------------------------------

void VBandSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Any ancestor carrying this property reserves the plain wheel. Without Shift the event goes
    // to the base Component handler, which passes it on to the parent, and the fader keeps its
    // value. With Shift, or with no such ancestor, the fader takes the wheel.
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->getProperties().contains ("fxChainShiftWheel"))
        {
            if (! Mods::shift (e.mods))
            {
                juce::Component::mouseWheelMove (e, wheel);
                return;
            }
            break;
        }
    auto details = wheel;
    // Some systems report a wheel turned with Shift held as horizontal movement, which would
    // otherwise leave the fader with a zero vertical delta.
    if (details.deltaY == 0.0f)
        details.deltaY = details.deltaX;
    EffectFader::mouseWheelMove (e, details);
}

// ---- MultibandCompEditor ------------------------------------------------------------------

MultibandCompEditor::MultibandCompEditor (InsertEffect& e) : effect (e), graph (e), grMeter (e), outMeter (e)
{
    graph.onChange = [this]
    { repaint(); };
    graph.onBandClick = [this] (int band)
    { selectBand (band); };
    addAndMakeVisible (graph);
    addAndMakeVisible (grMeter);
    addAndMakeVisible (outMeter);

    prevButton.setButtonText ("<");
    nextButton.setButtonText (">");
    // Adding 3 steps back one with wrap-around: from band 0, (0 + 3) % 4 = 3. Subtracting 1 would
    // give -1, which selectBand clamps to 0.
    prevButton.onClick = [this]
    { selectBand ((currentBand + 3) % 4); };
    nextButton.onClick = [this]
    { selectBand ((currentBand + 1) % 4); };
    prevButton.setTooltip (tr ("Previous band"));
    nextButton.setTooltip (tr ("Next band"));
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);

    bandLabel.setJustificationType (juce::Justification::centred);
    bandLabel.setFont (juce::Font (12.0f).withTypefaceStyle ("Bold"));
    addAndMakeVisible (bandLabel);

    soloButton.setClickingTogglesState (true);
    soloButton.setButtonText (tr ("SOLO"));
    addAndMakeVisible (soloButton);

    for (int i = 0; i < 5; ++i)
    {
        // The array owns the faders, so the raw pointer captured by the callback below lives as
        // long as the fader holding that callback.
        auto* slider = bandSliders.add (new VBandSlider());
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF25252A));
        slider->setColour (juce::Slider::trackColourId, juce::Colour (0xFF25252A));
        slider->valueLabel.setJustificationType (juce::Justification::centred);
        slider->valueLabel.setFont (juce::Font (10.5f).withTypefaceStyle ("Semibold"));
        slider->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        slider->nameLabel.setJustificationType (juce::Justification::centred);
        slider->nameLabel.setFont (juce::Font (9.5f));
        slider->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        slider->valueLabel.setInterceptsMouseClicks (false, false);
        slider->nameLabel.setInterceptsMouseClicks (false, false);
        slider->onValueChange = [this, slider]
        {
            // A fader has no parameter until the first selectBand.
            if (slider->paramIndex < 0)
                return;
            const double v = slider->getValue();
            store (slider->paramIndex, v);
            slider->valueLabel.setText (formatted (effect, slider->paramIndex, v), juce::dontSendNotification);
        };
        addAndMakeVisible (*slider);
        addAndMakeVisible (slider->valueLabel);
        addAndMakeVisible (slider->nameLabel);
    }

    addMixOutputKnobs();
    // Needs the faders to exist: it gives them their parameters, ranges, values and colours.
    selectBand (0);
    // Starts from the current crossovers, so the first timer tick doesn't take them for a change.
    for (int k = 0; k < 3; ++k)
        shownCrossovers[(size_t) k] = effect.getParam (k);
    // Calls resized at once, so it comes after all the controls are created; any added later would
    // have no bounds until the next resize.
    setSize (760, 460);
    startTimerHz (20);
}

MultibandCompEditor::~MultibandCompEditor()
{
    stopTimer();
}

void MultibandCompEditor::store (int paramIndex, double value)
{
    storeClamped (effect, paramIndex, value);
}

void MultibandCompEditor::addMixOutputKnobs()
{
    // The last two parameters, which belong to no band. Each call appends new cells, so it is
    // meant to run once, from the constructor.
    for (int p : { 27, 28 })
    {
        const auto& info = *effect.paramInfo (p);
        auto* cell = mixOutCells.add (new KnobCell (info));
        cell->paramIndex = p;
        // Set before the callback is attached and without notification: opening the editor writes
        // nothing to the effect.
        cell->knob.setValue (effect.getParam (p), juce::dontSendNotification);
        cell->knob.onValueChange = [this, cell]
        {
            const double v = cell->knob.getValue();
            store (cell->paramIndex, v);
            cell->valueLabel.setText (formatted (effect, cell->paramIndex, v), juce::dontSendNotification);
        };
        addAndMakeVisible (cell->knob);
        cell->valueLabel.setText (formatted (effect, p, effect.getParam (p)), juce::dontSendNotification);
        cell->valueLabel.setJustificationType (juce::Justification::centred);
        cell->valueLabel.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
        cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        cell->valueLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell->valueLabel);
        cell->nameLabel.setText (juce::String (info.name).toUpperCase(), juce::dontSendNotification);
        cell->nameLabel.setJustificationType (juce::Justification::centred);
        cell->nameLabel.setFont (juce::Font (9.0f));
        cell->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        cell->nameLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell->nameLabel);
    }
}

// Repoints the shared controls at band b, clamped to 0 to 3, and keeps the graph's copy of the
// selection in step. It only reads the effect, so switching bands changes no sound setting.
void MultibandCompEditor::selectBand (int b)
{
    b = juce::jlimit (0, 3, b);
    currentBand = b;
    graph.selectedBand = b;
    const juce::Colour colour (bandColours[(size_t) b]);
    bandLabel.setText (tr ("Band ") + juce::String (b + 1) + "  " + bandNames[(size_t) b], juce::dontSendNotification);
    bandLabel.setColour (juce::Label::textColourId, readableOn (colour, juce::Colour (stripAreaBg)));
    for (int i = 0; i < bandSliders.size(); ++i)
    {
        auto* slider = bandSliders[i];
        // Skips the three crossovers, then six parameters per band: band 2, fader 1 is 6 * 2 + 3 +
        // 1 = 16.
        const int p = 6 * b + 3 + i;
        const auto& d = *effect.paramInfo (p);
        // From here on the fader's callback and the timer both use the new parameter.
        slider->paramIndex = p;
        slider->setColour (juce::Slider::thumbColourId, colour);
        slider->setColour (juce::Slider::trackColourId, colour.withAlpha ((juce::uint8) 0x8C));
        // The range goes in before the value, because a slider limits its value to the range it
        // has at that moment; the previous band's range could cut the new value.
        slider->setRange (d.min, d.max, 0.1);
        slider->defaultValue = d.def;
        slider->keepDecimal = std::max (1, (int) d.decimals);
        slider->setValue (effect.getParam (p), juce::dontSendNotification);
        slider->valueLabel.setText (formatted (effect, p, slider->getValue()), juce::dontSendNotification);
        slider->nameLabel.setText (sliderNames[i], juce::dontSendNotification);
    }
    soloButton.setColour (juce::TextButton::buttonOnColourId, colour);
    soloButton.setColour (juce::TextButton::textColourOnId, juce::Colour (bodyBg));
    soloButton.setToggleState (effect.getParam (6 * b + 8) > 0.5f, juce::dontSendNotification);
    // Replaced on each selection so that it writes the chosen band's solo, for band 2 parameter
    // 20. The button flips its state before calling this, so the state read is the new one.
    soloButton.onClick = [this, b]
    { store (6 * b + 8, soloButton.getToggleState() ? 1.0 : 0.0); };
    // The panel outline is painted by the editor in the band's colour.
    repaint();
}

// Pulls outside changes into the controls. Values are set without notification, as the callbacks
// would otherwise store them straight back. A non-finite parameter leaves its control showing the
// last good value.
void MultibandCompEditor::timerCallback()
{
    for (auto* slider : bandSliders)
    {
        if (slider->paramIndex < 0)
            continue;
        const float v = effect.getParam (slider->paramIndex);
        if (std::isfinite (v) && std::abs (v - slider->getValue()) > 0.0001)
        {
            slider->setValue (v, juce::dontSendNotification);
            slider->valueLabel.setText (formatted (effect, slider->paramIndex, v), juce::dontSendNotification);
        }
    }
    // Follows the selected band only; the other bands' solos are read when selectBand switches to
    // them.
    soloButton.setToggleState (effect.getParam (6 * currentBand + 8) > 0.5f, juce::dontSendNotification);
    for (auto* cell : mixOutCells)
    {
        const float v = effect.getParam (cell->paramIndex);
        if (std::isfinite (v) && std::abs (v - cell->knob.getValue()) > 0.0001)
        {
            cell->knob.setValue (v, juce::dontSendNotification);
            cell->valueLabel.setText (formatted (effect, cell->paramIndex, v), juce::dontSendNotification);
        }
    }
    // A crossover moved by a preset, undo or a learned control: the graph shows it now rather
    // than at the next mouse event over it.
    bool moved = false;
    for (int k = 0; k < 3; ++k)
        if (const float f = effect.getParam (k); f != shownCrossovers[(size_t) k])
        {
            shownCrossovers[(size_t) k] = f;
            moved = true;
        }
    if (moved)
        graph.repaint();
}

void MultibandCompEditor::resized()
{
    const int W = getWidth(), H = getHeight();
    // Splits the right column between the two meters with a 4 px gap: at a height of 460 each gets
    // 220.
    const int h1 = std::min (H - 16, (H - 16) / 2 - 2);
    grMeter.setBounds (W - 78, 8, 70, h1);
    outMeter.setBounds (W - 78, 8 + h1 + 4, 70, std::max (0, H - 16 - h1 - 4));
    // Kept as a member because paint draws the section frame around the knobs from it.
    outputArea = { W - 78 - 6 - 120, 8, 120, H - 16 };
    int cellY = 27;
    // A cell is 71 px tall (knob, value, name) and followed by a 4 px gap, so the two start at y =
    // 27 and y = 102.
    for (auto* cell : mixOutCells)
    {
        const int x = outputArea.getX() + 4;
        cell->knob.setBounds (x + (112 - 44) / 2, cellY + 1, 44, 44);
        cell->valueLabel.setBounds (x, cellY + 46, 112, 13);
        cell->nameLabel.setBounds (x, cellY + 59, 112, 12);
        cellY += 71 + 4;
    }
    // What is left of the width after the margins, the meters, the output section and two 6 px
    // gaps: 760 gives 542. paint computes the same width as W - 16 - 202.
    const int L = W - 16 - 70 - 6 - 120 - 6;
    graph.setBounds (8, 8, L, std::min (H - 16, 130));
    const int y = graph.getBottom() + 6;
    prevButton.setBounds (8, y, 24, 24);
    nextButton.setBounds (8 + L - 24, y, 24, 24);
    bandLabel.setBounds (32, y, L - 48, 24);
    // Top of the band panel: 8 + 130 + 6 + 24 + 6 = 174 at the default size. paint reaches the
    // same figure as 8 + 166, so a new graph or button height has to be changed there too.
    const int top = y + 24 + 6;
    const int R = std::max (0, H - 8 - top);
    soloButton.setBounds (8 + (L - 70) / 2, top + R - 22 + 1, 70, 20);
    const int columnWidth = L / 5;
    for (int i = 0; i < bandSliders.size(); ++i)
    {
        const int x = 8 + i * columnWidth;
        // The last column takes the remainder of the division: 542 gives four columns of 108 and
        // one of 110.
        const int A = i == bandSliders.size() - 1 ? L - i * columnWidth : columnWidth;
        auto* slider = bandSliders[i];
        slider->valueLabel.setBounds (x, top, A, 16);
        slider->nameLabel.setBounds (x, top + (R - 22) - 14, A, 14);
        // One pixel wider in an odd column, which keeps the fader exactly centred. The height
        // leaves room for the value above, the name and the SOLO row below.
        slider->setBounds (x + A / 2 - 10, top + 18, 20 + A % 2, std::max (0, R - 22 - 16 - 14 - 4));
    }
}

void MultibandCompEditor::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, outputArea, tr ("OUTPUT"), false);
    // The graph, the band buttons and their gaps, 130 + 6 + 24 + 6 = 166, limited to the height
    // there is so the panel's height can't turn negative.
    const int s = std::min (H - 16, 166);
    const juce::Rectangle<float> P (8.0f, (float) (8 + s), (float) std::max (W - 16 - 202, 0), (float) ((H - 16) - s));
    g.setColour (juce::Colour (stripAreaBg));
    g.fillRoundedRectangle (P, 7.0f);
    g.setColour (juce::Colour (bandColours[(size_t) currentBand]).withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (P.getX() + 0.5f, P.getY() + 0.5f, std::max (P.getWidth() - 1.0f, 0.0f), std::max (P.getHeight() - 1.0f, 0.0f), 7.0f, 1.2f);
}
} // namespace Multiband

std::unique_ptr<juce::Component> makeMultibandCompEditor (InsertEffect& effect)
{
    // The editor uses parameter info up to index 28 without checking it, so an effect with fewer
    // parameters gets the fallback editor.
    if (effect.numParams() < Multiband::parameterCount)
        return makeFallbackEditor (effect);
    return std::make_unique<Multiband::MultibandCompEditor> (effect);
}
