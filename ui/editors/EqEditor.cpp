/*
 * Shows an eight-band equaliser and edits it through a response graph, band chips, knobs and
 * buttons. The effect holds the values: an edit is clamped and stored there, then a refresh reads
 * it back into the knobs, labels, buttons, chips and graph, so a control may show a limited value
 * rather than the one asked for. EqBandParams turns a band number into parameter indices for the
 * views, and a filter model built afresh from the effect gives both the curves and the heights of
 * the pass nodes. The selected band is kept in the editor and copied to the graph and chips. A
 * timer runs the analyser and picks up changes made elsewhere.
 */
#include "ui/editors/EqEditor.h"

#include "effects/core/Biquad.h"
#include "effects/core/SharedSamples.h"
#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/ValueEntry.h"
#include "ui/editors/Eq32Editor.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripParts.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <limits>

namespace
{
constexpr juce::uint32 buttonOnColour = 0xFF1A1A1E;
constexpr juce::uint32 rtaTextOnColour = 0xFFE0C040;
constexpr juce::uint32 greyBand = 0xFFB4B4BC;
constexpr double minHz = 20.0, maxHz = 20000.0;
// The dB axis runs from -18 to +18 with 0 in the middle. The drag code and the grid spell out 18
// themselves, so a change here has to be made there too.
constexpr float rangeDb = 18.0f;

// Q values of the order-2n Butterworth cascades (n = 1 .. 4 sections).
constexpr double butterworthQ[4][4] = {
    { 0.70710678, 0, 0, 0 },
    { 0.5411961, 1.30656296, 0, 0 },
    { 0.51763809, 0.70710678, 1.93185165, 0 },
    { 0.50979558, 0.60134489, 0.89997622, 2.56291545 },
};

/** True where the graph lands on fewer pixels than its own size (the FX Chain shows whole editors
    scaled down): its small numbers' stems then blend into the well and lose much of their ink,
    so they aim well above the rule (in a light theme, the darkest the well allows). */
bool drawnBelowItsSize (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() < 1.0f;
}

/** True where the transforms of the component and its parents show it on fewer pixels than its
    own size (as the FX Chain shows whole editors), whatever context it is painted through. */
bool shownBelowItsSize (const juce::Component& component)
{
    // The determinant of a transform is its area factor, so the square root gives the linear one.
    // Factors multiply up the parent chain: two nested scales of 0.5 give 0.25.
    float scale = 1.0f;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        scale *= std::sqrt (std::abs (c->getTransform().getDeterminant()));
    return scale < 1.0f;
}

bool isOn (const InsertEffect& fx, int param)
{
    // A negative index stands for a parameter the band lacks and reads as off, so callers need not
    // test for it first.
    return param >= 0 && fx.getParam (param) > 0.5f;
}

/** Halves away from zero, to one decimal. */
double roundToTenth (double v)
{
    // For example, 3.14 becomes 3.1 and -0.25 becomes -0.3. Infinities stay infinite, and a small
    // negative value can give minus zero.
    return std::round (v * 10.0) / 10.0;
}

DisplayBiquad toDisplay (const dsp::BiquadCoefficients& k)
{
    // The leading true marks the section as active; responseDb passes over sections without it.
    return { true, k.b0, k.b1, k.b2, k.a1, k.a2 };
}

/** Frequency at a fraction of the axis: 20 Hz .. 20 kHz, 20 Hz left of it. */
double frequencyAt (double t)
{
    // Written as a negated comparison so that NaN also ends at 20 Hz instead of going through pow.
    if (! (t >= 0.0))
        return minHz;
    // The axis is logarithmic over three decades, so equal steps multiply the frequency equally: 0
    // gives 20 Hz, one third 200 Hz, 0.5 about 632 Hz, and 1 or more 20 kHz.
    return minHz * std::pow (1000.0, std::min (t, 1.0));
}
} // namespace

//==============================================================================
EqBandParams EqBandParams::of (int band)
{
    // Fields not set below keep their declared defaults. Callers take a negative index to mean
    // that the band has no such parameter, which is how the pass bands go without gain, Q and
    // shape.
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
    else if (band >= 1 && band <= 6)
    {
        // Bands 1 to 4 lie in blocks of four from index 6, and bands 5 and 6 continue from 27,
        // past the output gain at 22 and the first shapes at 23 to 26. Band 4 gives on 18, freq
        // 19, gain 20, Q 21; band 5 gives 27, 28, 29, 30. These indices belong to the effect's
        // parameter order and must not shift.
        p.on = 4 * band + 2 + (band >= 5 ? 5 : 0);
        p.freq = p.on + 1;
        p.gain = p.on + 2;
        p.q = p.on + 3;
        // The shapes follow the same split: bands 1 to 4 use 23 to 26, bands 5 and 6 use 35 and
        // 36.
        p.shape = 22 + band + (band >= 5 ? 8 : 0);
    }
    return p;
}

juce::String EqBandParams::shortName (int band)
{
    if (band == 0)
        return "HP";
    if (band == 7)
        return "LP";
    return juce::String (band);
}

juce::Colour EqBandParams::colour (int band)
{
    static constexpr juce::uint32 colours[8] = { 0xFFC8C8D0, 0xFFE06060, 0xFFE0A040, 0xFFD8D050,
                                                 0xFF60C070, 0xFF5090E0, 0xFFA070E0, 0xFFC8C8D0 };
    // The clamp keeps the table read in bounds for a band number outside 0 to 7.
    return juce::Colour (colours[juce::jlimit (0, 7, band)]);
}

//==============================================================================
EqGraph::EqGraph (InsertEffect& e) : effect (&e)
{
    // The graph itself stays out of the accessibility tree; the editor lays a value proxy over
    // each node instead.
    setAccessible (false);
}

EqGraph::~EqGraph() = default;

EqDisplayModel EqGraph::designDisplayFilters (const InsertEffect& fx)
{
    // The model has fixed slots: 0 to 3 for the high pass, 4 to 9 for bands 1 to 6, and 10 to 13
    // for the low pass. paint and nodePosition pick out bands by these numbers, so the layout must
    // change in all three places together.
    EqDisplayModel model {};
    const auto cascade = [&] (int onParam, int freqParam, int slopeParam, int first, bool highPass)
    {
        if (! isOn (fx, onParam))
            return;
        // The slope value is the number of second-order sections less one: 0 gives one section (12
        // dB per octave), 3 gives four (48 dB per octave). The clamp also keeps the row index
        // inside butterworthQ.
        const int slope = std::clamp ((int) std::lround (fx.getParam (slopeParam)), 0, 3);
        const double f = fx.getParam (freqParam);
        for (int k = 0; k <= slope; ++k)
            model[(size_t) (first + k)] = toDisplay (highPass ? dsp::rbj::highPass (f, displayRate, butterworthQ[slope][k])
                                                              : dsp::rbj::lowPass (f, displayRate, butterworthQ[slope][k]));
    };
    cascade (0, 1, 2, 0, true);
    for (int band = 1; band <= 6; ++band)
    {
        const auto p = EqBandParams::of (band);
        const double gain = fx.getParam (p.gain);
        // A bell or shelf at 0 dB changes nothing, so its slot is left alone and no separate band
        // curve is drawn for it. The negated comparison also rejects a NaN gain.
        if (! isOn (fx, p.on) || ! (std::abs (gain) > 0.005))
            continue;
        const double f = fx.getParam (p.freq), q = fx.getParam (p.q);
        const auto shape = std::lround (fx.getParam (p.shape));
        // Shape 2 is a high shelf and 1 a low shelf; other values fall back to a bell, in line
        // with shapeName.
        const auto k = shape == 2   ? dsp::rbj::highShelf (f, displayRate, q, gain)
                       : shape == 1 ? dsp::rbj::lowShelf (f, displayRate, q, gain)
                                    : dsp::rbj::peaking (f, displayRate, q, gain);
        model[(size_t) (3 + band)] = toDisplay (k);
    }
    cascade (3, 4, 5, 10, false);
    return model;
}

double EqGraph::responseDb (const EqDisplayModel& sections, int first, int end, double f)
{
    // The frequency is scaled by displayRate, the same rate the sections were designed at. The two
    // must stay equal, or the curve would slide sideways against the grid.
    const double w = juce::MathConstants<double>::twoPi * f / displayRate;
    // This is the unit delay at f, a point on the unit circle at angle -w. The polynomials below
    // can therefore be evaluated directly in z and z squared.
    const std::complex<double> z (std::cos (w), -std::sin (w));
    const auto z2 = z * z;
    double sum = 0.0;
    // The range is cut to the slots that exist, so an empty or oversized range is harmless and an
    // empty one sums to 0 dB.
    for (int i = std::max (first, 0); i < std::min (end, (int) sections.size()); ++i)
    {
        const auto& s = sections[(size_t) i];
        if (! s.active)
            continue;
        const auto n = s.b0 + s.b1 * z + s.b2 * z2;
        const auto d = 1.0 + s.a1 * z + s.a2 * z2;
        // Sections run in series, so their decibels add. Both magnitudes are held at 1e-9 or more,
        // so a filter zero, such as a high pass at 0 Hz, gives a very low finite number instead of
        // minus infinity.
        sum += 20.0 * std::log10 (std::max (std::abs (n), 1e-9) / std::max (std::abs (d), 1e-9));
    }
    return sum;
}

float EqGraph::plotWidth() const
{
    // The margins are 6 px on the left and 30 px on the right, where the dB numbers stand. The
    // result is never negative, so a graph without a size yields 0, which callers test before
    // dividing.
    return std::max (std::max ((float) getWidth() - 6.0f, 0.0f) - 30.0f, 0.0f);
}

float EqGraph::plotHeight() const
{
    // There are 10 px above the plot and 18 px below it for the frequency numbers.
    return std::max (std::max ((float) getHeight() - 10.0f, 0.0f) - 18.0f, 0.0f);
}

float EqGraph::xOfFrequency (double f) const
{
    if (! (f > minHz))
        return 6.0f;
    // The inverse of frequencyAtX inside the axis: 200 Hz lies a third of the way across, since
    // log 10 / log 1000 is 1/3. Frequencies above 20 kHz stop at the right edge; those at or below
    // 20 Hz, and NaN, have already returned the left one.
    return 6.0f + plotWidth() * (float) (std::log (std::min (f, maxHz) / minHz) / std::log (1000.0));
}

double EqGraph::frequencyAtX (float x) const
{
    const float p = plotWidth();
    // Without width there is no position to convert, and dividing would give NaN or infinity.
    if (p <= 0.0f)
        return minHz;
    return frequencyAt ((double) (x - 6.0f) / (double) p);
}

float EqGraph::yOfDb (double db) const
{
    // 0 dB lies at 10 + half() and +18 dB at y = 10. Values beyond the axis are not clamped here,
    // so callers that need to stay inside the plot clamp first.
    return 10.0f + half() - (float) (db / rangeDb) * half();
}

juce::Point<float> EqGraph::nodePosition (int band) const
{
    const auto p = EqBandParams::of (band);
    const double f = effect->getParam (p.freq);
    const float x = xOfFrequency (f);
    // Bands with a gain sit at that gain even when they are off or overlap others, so a node can
    // lie away from the summed curve.
    if (p.gain >= 0)
        return { x, yOfDb (effect->getParam (p.gain)) };
    // A pass band that is off has no level of its own and rests on the 0 dB line.
    if (! isOn (*effect, p.on))
        return { x, 10.0f + half() };
    const auto model = designDisplayFilters (*effect);
    // A pass band that is on rides the summed curve at its cutoff. With no other band active that
    // is about -3 dB for each of the slopes, as the Butterworth cascades share that point. The
    // clamp keeps the node within reach on the plot.
    return { x, yOfDb (juce::jlimit (-18.0, 18.0, responseDb (model, 0, 14, f))) };
}

int EqGraph::nodeAt (juce::Point<float> p) const
{
    int best = -1;
    // A node is hit within 12 px of its centre. The comparison is strict, so when two nodes lie at
    // the same distance the lower band number wins.
    float bestDistance = 12.0f;
    for (int band = 0; band < 8; ++band)
    {
        const float d = nodePosition (band).getDistanceFrom (p);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = band;
        }
    }
    return best;
}

void EqGraph::store (int param, double value)
{
    // NaN never reaches the effect; infinities and other values outside the range clamp.
    if (param < 0 || std::isnan (value))
        return;
    const auto* info = effect->paramInfo (param);
    if (info == nullptr)
        return;
    // The limits are applied in double before narrowing to float, so a huge or infinite value
    // becomes the parameter's own minimum or maximum.
    effect->setParamClamped (param, (float) juce::jlimit ((double) info->min, (double) info->max, value));
}

void EqGraph::changed()
{
    // In the editor onChange leads to refreshFromEffect, which brings the knobs, chips and
    // accessibility proxies in line with an edit made on the graph.
    repaint();
    if (onChange)
        onChange();
}

void EqGraph::mouseMove (const juce::MouseEvent& e)
{
    const int n = nodeAt (e.position);
    // Repainting rebuilds the curves, so it is done only when the node under the mouse changes.
    if (n == hoverNode)
        return;
    hoverNode = n;
    setMouseCursor (n >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void EqGraph::mouseExit (const juce::MouseEvent&)
{
    // A drag keeps its own band in dragNode, so it goes on when the pointer leaves the graph.
    hoverNode = -1;
    repaint();
}

void EqGraph::mouseDown (const juce::MouseEvent& e)
{
    dragMoved = false;
    // A popup-menu click neither selects nor drags.
    dragNode = e.mods.isPopupMenu() ? -1 : nodeAt (e.position);
    if (dragNode < 0)
        return;
    // Selecting comes before a possible reset or drag, so the knobs already show this band when
    // its values begin to change.
    if (onSelect)
        onSelect (dragNode);
    if (! e.mods.isAltDown())
    {
        // The node and mouse positions at the press are kept, and mouseDrag adds the mouse's
        // offset to the node's start. A node grabbed off its centre therefore does not jump to the
        // pointer.
        dragStartNode = nodePosition (dragNode);
        dragStartMouse = e.position;
        return;
    }
    const auto p = EqBandParams::of (dragNode);
    // The reset covers frequency, gain and Q; the on switch and the shape are left as they are.
    // Pass bands have only the frequency here, their other two indices being negative.
    for (int param : { p.freq, p.gain, p.q })
        if (param >= 0)
            if (const auto* info = effect->paramInfo (param))
                store (param, info->def);
    // Ends the gesture, so that moving the mouse with the button still held does not drag the
    // values away from their defaults.
    dragNode = -1;
    changed();
}

void EqGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (dragNode < 0)
        return;
    const auto p = EqBandParams::of (dragNode);
    if (! dragMoved)
    {
        // Movements under 3 px do not count as a drag, so a plain click or a shaky double-click
        // leaves the values alone. Once the threshold is passed, dragMoved keeps it from applying
        // again, even back near the start.
        if (e.position.getDistanceFrom (dragStartMouse) < 3.0f)
            return;
        dragMoved = true;
        // Dragging a band that is off switches it on, once per drag.
        if (! isOn (*effect, p.on))
            store (p.on, 1.0);
    }
    // With Shift the offset counts for a fifth: a 50 px movement shifts the node by 10 px.
    const float k = e.mods.isShiftDown() ? 0.2f : 1.0f;
    const float x = (e.position.x - dragStartMouse.x) * k + dragStartNode.x;
    store (p.freq, frequencyAtX (x));
    if (p.gain >= 0 && half() > 0.0f)
    {
        const float y = (e.position.y - dragStartMouse.y) * k + dragStartNode.y;
        // The inverse of yOfDb. The test of half() above avoids a division by zero on a graph
        // without height. With half() at 100, a node moved to y = 60 gets (110 - 60) / 100 * 18 =
        // 9 dB.
        store (p.gain, juce::jlimit (-18.0f, 18.0f, (10.0f + half() - y) / half() * 18.0f));
    }
    changed();
}

void EqGraph::mouseUp (const juce::MouseEvent&)
{
    dragNode = -1;
    repaint();
}

void EqGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Inside a parent that carries this property, a wheel without Shift belongs to the
    // surroundings. It goes to the base class, which passes it up the parents, so that a container
    // can scroll with the mouse over the graph.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains ("fxChainShiftWheel"))
        {
            if (! e.mods.isShiftDown())
            {
                juce::Component::mouseWheelMove (e, wheel);
                return;
            }
            break;
        }
    // Some systems turn a wheel with Shift held into horizontal movement, so deltaX stands in when
    // deltaY is zero.
    const float d = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (d == 0.0f || ! std::isfinite (d))
        return;
    // The node under the mouse comes before the selected band, so Q can be changed without
    // selecting. The pass bands have no Q and are turned away below.
    const int band = hoverNode >= 0 ? hoverNode : selectedBand;
    if (band < 1 || band > 6)
        return;
    const int q = EqBandParams::of (band).q;
    // The factors are each other's reciprocals, so one step up and one down return to the start: Q
    // 1.00 goes to 1.12 and back. Only the direction of the wheel counts, not its distance, and
    // store limits the result.
    const double factor = (d > 0.0f) != reverseWheel ? 1.12 : 0.89285713;
    store (q, effect->getParam (q) * factor);
    changed();
}

void EqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int n = nodeAt (e.position);
    // Option + click is the reset and must not also open the entry box.
    if (n < 0 || e.mods.isAltDown() || e.mods.isPopupMenu())
        return;
    const auto p = EqBandParams::of (n);
    auto box = std::make_unique<NodeEntryBox> (p.gain >= 0);
    box->setup (box->freqLabel, box->freqEditor, tr ("Freq Hz"), juce::String (juce::roundToInt (effect->getParam (p.freq))));
    if (p.gain >= 0)
    {
        const double gain = effect->getParam (p.gain);
        const double h = roundToTenth (gain);
        // A gain that is not on a whole tenth is shown with two decimals: 3.25 stays "3.25", while
        // 3.001 reads "3.0". The test against 1e-9 replaces minus zero, so that -0.001 does not
        // read "-0.0".
        const auto text = std::abs (gain - h) > 0.002 ? juce::String (gain, 2) : juce::String (std::abs (h) < 1e-9 ? 0.0 : h, 1);
        box->setup (box->gainLabel, box->gainEditor, tr ("Gain dB"), text);
    }
    box->onCommit = makeEntryCommit (n);
    box->setSize (p.gain >= 0 ? 200 : 110, 50);
    const auto node = nodePosition (n);
    // A 12 px square around the node, turned into screen coordinates for the popup to point at.
    const juce::Rectangle<int> anchor ((int) (node.x - 6.0f), (int) (node.y - 6.0f), 12, 12);
    GlassPopup::launch (std::move (box), localAreaToGlobal (anchor));
}

std::function<void (double, double)> EqGraph::makeEntryCommit (int band)
{
    // The popup holds this callback and may still be open when the graph is deleted, so the graph
    // is held weakly and checked on each commit.
    juce::Component::SafePointer<EqGraph> weak (this);
    return [weak, band] (double f, double g)
    {
        auto* graph = weak.getComponent();
        if (graph == nullptr)
            return;
        const auto p = EqBandParams::of (band);
        // finish passes -1 for a frequency it could not read and NaN for a missing gain, so an
        // unreadable field leaves its parameter unchanged.
        if (f > 0.0)
            graph->store (p.freq, roundToTenth (f));
        if (p.gain >= 0 && ! std::isnan (g))
            graph->store (p.gain, roundToTenth (g));
        // Confirming also switches the band on, as dragging it does.
        if (! isOn (*graph->effect, p.on))
            graph->store (p.on, 1.0);
        graph->changed();
    };
}

juce::Path EqGraph::curvePath (const EqDisplayModel& model, int first, int end, juce::Path& fill) const
{
    const float p = plotWidth(), zero = 10.0f + half();
    juce::Path curve;
    fill.clear();
    // The fill starts and ends on the 0 dB line, so the area between the line and the curve is
    // shaded on both sides: boosts above it, cuts below.
    fill.startNewSubPath (6.0f, zero);
    // One point for every second pixel keeps the cost down, as each point evaluates the whole
    // range of sections.
    for (int x = 0; x <= (int) p; x += 2)
    {
        const double f = frequencyAtX (6.0f + (float) x);
        // The limit of 24 dB lies beyond the axis of 18, so a steep curve runs out of the plot and
        // is cut by paint's clip instead of turning flat along the edge.
        const float y = yOfDb (juce::jlimit (-24.0, 24.0, responseDb (model, first, end, f)));
        if (x == 0)
            curve.startNewSubPath (6.0f, y);
        else
            curve.lineTo (6.0f + (float) x, y);
        fill.lineTo (6.0f + (float) x, y);
    }
    fill.lineTo (6.0f + p, zero);
    fill.closeSubPath();
    return curve;
}

void EqGraph::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float pw = plotWidth(), ph = plotHeight(), bottom = 10.0f + ph;
    g.setColour (juce::Colour (meterBg));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 3.0f, 1.0f);

    // Built once per paint and used for the summed curve and the selected band's curve;
    // nodePosition designs its own when it places an active pass node.
    const auto model = designDisplayFilters (*effect);
    g.setFont (juce::Font (9.0f));

    static const std::pair<double, const char*> freqGrid[] = { { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" }, { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" } };
    // The scale's numbers lie on the graph's well, which a light theme makes mid grey; they
    // aim a little above the rule, as what lies under them is not everywhere the well's own shade.
    const auto scaleText = readableOn (juce::Colour (textDim), juce::Colour (meterBg), drawnBelowItsSize (g) ? 7.0 : bodyTextContrast + 0.3);
    for (const auto& [f, label] : freqGrid)
    {
        const int x = (int) xOfFrequency (f);
        if (ph > 0.0f)
        {
            g.setColour (juce::Colour (0xFF2C2C32));
            g.fillRect ((float) x, 10.0f, 1.0f, ph);
        }
        // The first number's box is kept inside the well, so it does not run over the border.
        g.setColour (scaleText);
        // The upper limit keeps the 32 px box of the last number inside the right border. The
        // inner max keeps the range valid when the graph is narrower than a label.
        g.drawText (label, juce::jlimit (1, std::max (1, (int) w - 33), x - 16), (int) (10.0f + ph) + 2, 32, 12, juce::Justification::centred, true);
    }
    for (int db = -18; db <= 18; db += 6)
    {
        const int y = (int) yOfDb (db);
        g.setColour (juce::Colour (db == 0 ? 0xFF4A4A52 : 0xFF2C2C32));
        if (pw > 0.0f)
            g.fillRect (6.0f, (float) y, pw, 1.0f);
        g.setColour (scaleText);
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), (int) (6.0f + pw) + 3, y - 6, 24, 12,
                    juce::Justification::centredLeft, true);
    }

    // The traces and curves are clipped to this area. The nodes and the info box are drawn later
    // without the clip, so they may overlap the margins.
    const auto plotClip = juce::Rectangle<float> (6.0f, 10.0f, pw, ph).toNearestInt();
    if (! rtaLevels.empty())
    {
        juce::Path line, area;
        area.startNewSubPath (6.0f, bottom);
        for (size_t j = 0; j < rtaLevels.size(); ++j)
        {
            // Each value stands 2 px from the last, the same spacing runAnalyser uses to fill the
            // list. The two must agree, or the trace would not match the frequency axis.
            const juce::Point<float> pt (6.0f + 2.0f * (float) j, bottom - juce::jlimit (0.0f, 1.0f, rtaLevels[j]) * ph);
            if (j == 0)
                line.startNewSubPath (pt);
            else
                line.lineTo (pt);
            area.lineTo (pt);
        }
        // Closes the area straight down from the last point. The subtraction cannot wrap, as the
        // list is known not to be empty here.
        area.lineTo (6.0f + 2.0f * (float) (rtaLevels.size() - 1), bottom);
        area.closeSubPath();
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plotClip);
        g.setGradientFill (makeAccentGradient (10.0f, bottom, 0.4f));
        g.fillPath (area);
        g.setGradientFill (makeAccentGradient (10.0f, bottom, 0.9f));
        g.strokePath (line, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plotClip);
        juce::Path fill;
        const auto curve = curvePath (model, 0, 14, fill);
        g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x29));
        g.fillPath (fill);

        const bool highlighted = dragNode >= 0 || hoverNode >= 0;
        // A dragged node comes first, then the hovered one, then the selected band. The first two
        // are drawn in the band's colour, while a mere selection stays grey.
        const int focus = dragNode >= 0 ? dragNode : hoverNode >= 0 ? hoverNode
                                                                    : selectedBand;
        // Turns the band into its range of slots in the model: 0 gives 0 to 3, 7 gives 10 to 13,
        // and band 5 gives slot 8 alone.
        const int first = focus == 0 ? 0 : focus == 7 ? 10
                                                      : 3 + focus;
        const int end = focus == 0 ? 4 : focus == 7 ? 14
                                                    : 4 + focus;
        bool anyActive = false;
        // Without an active section the band's own curve would be a flat line on 0 dB, so it is
        // left out.
        for (int i = first; i < end; ++i)
            anyActive = anyActive || model[(size_t) i].active;
        if (anyActive)
        {
            const auto colour = highlighted ? EqBandParams::colour (focus) : juce::Colour (greyBand);
            juce::Path bandFill;
            const auto bandCurve = curvePath (model, first, end, bandFill);
            g.setColour (colour.withAlpha ((juce::uint8) (highlighted ? 0x38 : 0x1A)));
            g.fillPath (bandFill);
            g.setColour (colour.withAlpha ((juce::uint8) (highlighted ? 0xE6 : 0x80)));
            g.strokePath (bandCurve, juce::PathStrokeType (1.4f));
        }
        g.setColour (juce::Colour (0xFFE8E8F0));
        g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    for (int band = 0; band < 8; ++band)
        drawNode (g, band, model);

    const int info = dragNode >= 0 ? dragNode : hoverNode;
    // The info box belongs to a dragged or hovered node; without one, painting is done.
    if (info < 0)
        return;
    const auto p = EqBandParams::of (info);
    auto text = EqBandParams::shortName (info) + "   " + EqEditor::formatValue (p.freq, effect->getParam (p.freq));
    if (p.gain >= 0)
        text += "   " + EqEditor::shapeName ((int) std::lround (effect->getParam (p.shape))) + "   "
                + EqEditor::formatValue (p.gain, effect->getParam (p.gain)) + "   Q " + juce::String (effect->getParam (p.q), 2);
    const juce::Font font (10.0f, juce::Font::bold);
    const float bw = std::ceil (textWidth (font, text)) + 14.0f;
    const auto node = nodePosition (info);
    float x = node.x - bw / 2.0f;
    // The box is centred on the node and pushed in to keep 4 px from the sides. If the graph is
    // too narrow for the text, the right-hand limit wins unless the box already started left of 4
    // px.
    x = x < 4.0f ? 4.0f : std::min (x, w - bw - 4.0f);
    float y = node.y - 33.0f;
    // Above the node there must be room for the box; a node near the top gets it below instead.
    if (y < 4.0f)
        y = node.y + 14.0f;
    g.setColour (juce::Colour (0xF0101014));
    g.fillRoundedRectangle (x, y, bw, 18.0f, 3.0f);
    g.setColour (EqBandParams::colour (info).withAlpha ((juce::uint8) 0xCC));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (bw - 1.0f, 0.0f), 17.0f, 3.0f, 1.0f);
    g.setColour (juce::Colour (textBright));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x, y, bw, 18.0f).toNearestInt(), juce::Justification::centred, true);
}

void EqGraph::drawNode (juce::Graphics& g, int band, const EqDisplayModel& model)
{
    juce::ignoreUnused (model);
    const auto p = nodePosition (band);
    // The pass nodes are a little smaller, and their two-letter names use a smaller font further
    // down.
    const float r = (band == 0 || band == 7) ? 7.5f : 8.5f;
    // Focus wins over selection: a selected node under the mouse shows the coloured halo and not
    // the white ring.
    const bool focused = band == hoverNode || band == dragNode;
    auto c = juce::Colour (greyBand);
    if (focused)
    {
        c = EqBandParams::colour (band);
        g.setColour (c.withAlpha ((juce::uint8) 0x40));
        g.fillEllipse (p.x - r - 4.0f, p.y - r - 4.0f, 2.0f * (r + 4.0f), 2.0f * (r + 4.0f));
    }
    else if (band == selectedBand)
    {
        g.setColour (juce::Colour (textBright).withAlpha ((juce::uint8) 0x8C));
        g.drawEllipse (p.x - r - 3.0f, p.y - r - 3.0f, 2.0f * (r + 3.0f), 2.0f * (r + 3.0f), 1.2f);
    }
    const auto circle = juce::Rectangle<float> (p.x - r, p.y - r, 2.0f * r, 2.0f * r);
    juce::Colour label;
    if (isOn (*effect, EqBandParams::of (band).on))
    {
        // The dark letters of a band that is on read on both ends of the node's shading, well
        // above the small-text rule: 8 to 10 px and bold, their thin strokes show paler than
        // their colour, and more so where the graph is shown scaled down.
        const bool small = drawnBelowItsSize (g) || shownBelowItsSize (*this);
        label = small ? juce::Colours::black : juce::Colour (0xFF1A1A1E);
        const auto minRatio = small ? 14.0 : bodyTextContrast + 1.0;
        // Each channel goes part of the way towards white: 180 becomes 255 - 75 / 1.35, about 199.
        // The dark end divides by 1.2 and gives 150. Together they shade the node as if lit from
        // the upper left.
        const auto bright = EffectUi::fillUnderText (juce::Colour::fromRGBA ((juce::uint8) (255 - (255 - c.getRed()) / 1.35f),
                                                                             (juce::uint8) (255 - (255 - c.getGreen()) / 1.35f),
                                                                             (juce::uint8) (255 - (255 - c.getBlue()) / 1.35f), c.getAlpha()),
                                                     label, minRatio);
        const auto dark = EffectUi::fillUnderText (juce::Colour::fromRGBA ((juce::uint8) (c.getRed() / 1.2f), (juce::uint8) (c.getGreen() / 1.2f),
                                                                           (juce::uint8) (c.getBlue() / 1.2f), c.getAlpha()),
                                                   label, minRatio);
        g.setGradientFill (juce::ColourGradient (bright, p.x - 0.4f * r, p.y - 0.4f * r, dark, p.x + 0.5f * r, p.y + 0.5f * r, true));
        g.fillEllipse (circle);
        g.setColour (juce::Colour (separator));
        g.drawEllipse (circle, 1.0f);
    }
    else
    {
        // An unused band's letters are dimmed with its ring on the node's dark. Drawn small, the
        // letters cover the whole node, whose dark and the well around it leave no colour that
        // reads: the node is filled with the well's own colour there (the curve still passes
        // under it), its letters in the scale's colour.
        const bool small = drawnBelowItsSize (g) || shownBelowItsSize (*this);
        g.setColour (small ? juce::Colour (meterBg) : juce::Colour (0xFF26262A));
        g.fillEllipse (circle);
        g.setColour (c.withAlpha ((juce::uint8) 0x8C));
        g.drawEllipse (circle, 1.2f);
        // The dimmed letters are 8 px and bold: their thin strokes show paler than their colour,
        // so the dimmed colour is held well above the small-text ratio on the node's dark.
        const juce::Colour nodeDark (0xFF26262A);
        label = small ? readableOn (juce::Colour (textDim), juce::Colour (meterBg), 9.0)
                      : readableOn (nodeDark.overlaidWith (c.withAlpha ((juce::uint8) 0xB2)), nodeDark, 7.0);
    }
    g.setColour (label);
    g.setFont (juce::Font ((band == 0 || band == 7) ? 8.0f : 10.0f, juce::Font::bold));
    g.drawText (EqBandParams::shortName (band), juce::Rectangle<float> (p.x - r, p.y - r, 2.0f * r, 2.0f * r).toNearestInt(),
                juce::Justification::centred, false);
}

//==============================================================================
NodeEntryBox::NodeEntryBox (bool withGain) : twoFields (withGain)
{
    // Both start hidden and outside the component tree. setup adds and shows them, and it is
    // called for the gain pair only when the band has a gain.
    gainLabel.setVisible (false);
    gainEditor.setVisible (false);
}

NodeEntryBox::~NodeEntryBox() = default;

void NodeEntryBox::setup (juce::Label& label, juce::TextEditor& editor, const juce::String& caption, const juce::String& text)
{
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (11.0f));
    addAndMakeVisible (label);
    editor.setText (text, false);
    editor.setTitle (caption);
    editor.setJustification (juce::Justification::centred);
    editor.setSelectAllWhenFocused (true);
    // Return confirms and Escape discards; both end in finish, which closes the popup.
    editor.onReturnKey = [this]
    { finish (true); };
    editor.onEscapeKey = [this]
    { finish (false); };
    addAndMakeVisible (editor);
}

std::optional<double> NodeEntryBox::parseNumber (const juce::String& text)
{
    // A decimal comma counts as a point, so "3,5" reads as 3.5. The final k is looked for before
    // the letters are dropped: "1.2k" gives 1200 and "250 hz" gives 250.
    const auto t = text.trim().toLowerCase().replaceCharacter (',', '.');
    const bool kilo = t.endsWithChar ('k');
    const auto kept = t.retainCharacters ("+-0123456789.");
    // Text without a digit would otherwise be read as 0, which for the gain is a proper value and
    // would overwrite the old one.
    if (! kept.containsAnyOf ("0123456789"))
        return std::nullopt;
    const double v = kept.getDoubleValue() * (kilo ? 1000.0 : 1.0);
    if (std::isnan (v))
        return std::nullopt;
    return v;
}

void NodeEntryBox::finish (bool confirm)
{
    if (confirm && onCommit)
    {
        // A field that cannot be read becomes a marker the commit ignores: -1 for the frequency,
        // where no real value is negative, and NaN for the gain, where negative numbers are
        // ordinary.
        const double f = parseNumber (freqEditor.getText()).value_or (-1.0);
        const double g = twoFields ? parseNumber (gainEditor.getText()).value_or (std::numeric_limits<double>::quiet_NaN())
                                   : std::numeric_limits<double>::quiet_NaN();
        onCommit (f, g);
    }
    // Closing comes last, after the texts have been read, because the popup was given ownership of
    // this box.
    ValueEntry::closeEnclosingPopup (*this);
}

void NodeEntryBox::parentHierarchyChanged()
{
    // The box is not necessarily on screen while its parents change, and focus can only be taken
    // by a showing component, so the request waits for the next message. By then the editor may be
    // gone, hence the weak pointer. On removal from a parent the isShowing test makes it do
    // nothing.
    juce::Component::SafePointer<juce::TextEditor> field (&freqEditor);
    juce::MessageManager::callAsync ([field]
                                     {
        if (auto* editor = field.getComponent(); editor != nullptr && editor->isShowing())
        {
            editor->grabKeyboardFocus();
            editor->selectAll();
        } });
}

void NodeEntryBox::resized()
{
    const int w = getWidth(), h = getHeight();
    // A box of 200 by 50 has 192 px inside, so each column is 96 wide, with a 16 px label above a
    // field of 92 by 26. Very small sizes fall to zero instead of turning negative.
    const int iw = w >= 9 ? w - 8 : 0;
    const int c = twoFields ? iw / 2 : iw;
    const int d = std::max (h - 8, 0);
    const int lh = std::min (d, 16);
    freqLabel.setBounds (4, 4, c, lh);
    freqEditor.setBounds (6, lh + 4, std::max (c - 4, 0), d - lh);
    if (twoFields)
    {
        gainLabel.setBounds (c + 4, 4, iw - c, lh);
        gainEditor.setBounds (c + 6, lh + 4, std::max (iw - c - 4, 0), d - lh);
    }
}

//==============================================================================
bool EqBandChip::isOn() const
{
    // The leading :: reaches the free function; without it the member of the same name would hide
    // it.
    return ::isOn (*effect, EqBandParams::of (band).on);
}

void EqBandChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void EqBandChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void EqBandChip::mouseDown (const juce::MouseEvent&)
{
    // Selecting happens on the press, so by the time a double-click toggles the band it is already
    // the selected one.
    if (onSelect)
        onSelect (band);
}

void EqBandChip::mouseDoubleClick (const juce::MouseEvent&)
{
    toggle();
}

void EqBandChip::toggle()
{
    const int on = EqBandParams::of (band).on;
    // Writes the opposite of what the effect holds now, not of a state kept in the chip, so it
    // stays right after a change made elsewhere.
    effect->setParamClamped (on, isOn() ? 0.0f : 1.0f);
    if (onChange)
        onChange();
}

bool EqBandChip::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets combinations with a modifier travel on to the parents, where they may
    // be shortcuts.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    // Space toggles the band and Return selects it, the keyboard's counterparts of double-click
    // and click.
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        toggle();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (onSelect)
            onSelect (band);
        return true;
    }
    return false;
}

void EqBandChip::paint (juce::Graphics& g)
{
    const auto r = juce::Rectangle<float> (1.0f, 1.0f, std::max ((float) getWidth() - 2.0f, 0.0f),
                                           std::max ((float) getHeight() - 2.0f, 0.0f));
    const bool on = isOn();
    // A band that is on shows its dark number on a light chip; the chip is made light enough
    // for the small bold number to read as any small text does, a little above the rule as its
    // thin strokes show paler than their colour. Drawn scaled down (the FX Chain's panel), the
    // strokes grow thinner still: the chip and the off number then aim higher.
    const juce::Colour onText (0xFF1A1A1E);
    const auto minRatio = drawnBelowItsSize (g) || shownBelowItsSize (*this) ? 7.0 : bodyTextContrast + 1.0;
    const auto onFill = EffectUi::fillUnderText (juce::Colour (sectionBg).overlaidWith (juce::Colour (0x8CB4B4BC)), onText, minRatio);
    // Hovering shows the band's colour, strong when the band is on and faint when off, so the
    // state stays visible under the mouse.
    if (hovered)
        g.setColour (EqBandParams::colour (band).withAlpha ((juce::uint8) (on ? 0xD9 : 0x47)));
    else
        g.setColour (on ? onFill : juce::Colour (buttonBg));
    g.fillRoundedRectangle (r, 3.0f);
    // Selection shows in the border and the on state in the fill, so the two can be told apart.
    g.setColour (juce::Colour (selected ? textBright : buttonBorder));
    g.drawRoundedRectangle (r, 3.0f, selected ? 1.6f : 1.0f);
    g.setColour (on ? onText : readableOn (juce::Colour (textDim), juce::Colour (buttonBg), minRatio));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (EqBandParams::shortName (band), getLocalBounds(), juce::Justification::centred, false);
}

std::unique_ptr<juce::AccessibilityHandler> EqBandChip::createAccessibilityHandler()
{
    class ChipHandler : public juce::AccessibilityHandler
    {
    public:
        ChipHandler (EqBandChip& c, juce::AccessibilityActions actions)
            : juce::AccessibilityHandler (c, juce::AccessibilityRole::toggleButton, std::move (actions)), chip (c)
        {
        }
        juce::AccessibleState getCurrentState() const override
        {
            // The state is read from the effect at each query, so a screen reader gets the current
            // value without the handler being told of changes.
            auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return chip.isOn() ? state.withChecked() : state;
        }

    private:
        EqBandChip& chip;
    };
    juce::AccessibilityActions actions;
    // Pressing selects and toggling switches the band, which keeps the two actions apart as they
    // are for the mouse.
    actions.addAction (juce::AccessibilityActionType::press, [this]
                       { if (onSelect) onSelect (band); });
    actions.addAction (juce::AccessibilityActionType::toggle, [this]
                       { toggle(); });
    return std::make_unique<ChipHandler> (*this, std::move (actions));
}

//==============================================================================
EqEditor::EqEditor (InsertEffect& e)
    : effect (e), graph (e), outMeter (e), window ((size_t) fftSize), fftData ((size_t) fftSize * 2, 0.0f),
      frame ((size_t) fftSize, 0.0f), smoothedDb ((size_t) fftSize / 2, -120.0f)
{
    // A Hann window, rising from 0 at the first sample to 1 in the middle and back to 0. It fades
    // the ends of each block, which would otherwise spread a tone's energy over distant bins.
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1));

    graph.setTooltip (tr ("Drag a point: frequency and gain (Shift: fine). Shift + wheel: Q. Double-click a point: type its values. Option + click: back to default."));
    setSize (712, 388);
    graph.setBounds (graphArea);
    graph.onSelect = [this] (int band)
    { selectBand (band); };
    graph.onChange = [this]
    { refreshFromEffect(); };
    addAndMakeVisible (graph);

    outMeter.setBounds (meterArea);
    addAndMakeVisible (outMeter);

    for (int i = 0; i < 8; ++i)
    {
        auto* chip = chips.add (new EqBandChip (effect, i));
        chip->setTitle (tr ("EQ band ") + EqBandParams::shortName (i));
        chip->setDescription (tr ("Select this band. Toggle switches it on or off."));
        chip->setWantsKeyboardFocus (true);
        chip->setMouseClickGrabsKeyboardFocus (false);
        chip->setBounds (bandsArea.getX() + 4 + 32 * i, bandsArea.getY() + 30, 30, 30);
        chip->onSelect = [this] (int band)
        { selectBand (band); };
        chip->onChange = [this]
        { refreshFromEffect(); };
        addAndMakeVisible (chip);
    }

    const int x = bandArea.getX(), y = bandArea.getY();
    // The cells of the bands share the same places on the panel, and selectBand shows just those
    // of the selected one. The band number -1 marks the output gain, which stays visible.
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
    addCell (-1, 22, "GAIN", outputArea.getX() + 4, outputArea.getY());

    onButton.setButtonText ("ON");
    onButton.setTitle (tr ("Selected band on or off"));
    onButton.setClickingTogglesState (true);
    onButton.setBounds (bandArea.getRight() - 62, bandArea.getY() + 36, 54, 22);
    onButton.onClick = [this]
    {
        // The button has already flipped its state when onClick runs, so the new state is written.
        // The band is looked up at the click, so one button serves whichever band is selected.
        write (EqBandParams::of (selectedBand).on, onButton.getToggleState() ? 1.0 : 0.0);
        refreshFromEffect();
    };
    addAndMakeVisible (onButton);

    shapeButton.setTitle (tr ("Band shape, click to change it"));
    shapeButton.getProperties().set ("tinyText", true);
    shapeButton.setBounds (bandArea.getRight() - 78, bandArea.getY() + 64, 70, 20);
    shapeButton.onClick = [this]
    {
        // The pass bands have no shape parameter. Their button is hidden, and this test also keeps
        // a negative index from being read.
        if (selectedBand < 1 || selectedBand > 6)
            return;
        const int param = EqBandParams::of (selectedBand).shape;
        // Steps from bell to low shelf to high shelf and round again, as (2 + 1) % 3 is 0.
        write (param, (double) (((int) std::lround (effect.getParam (param)) + 1) % 3));
        refreshFromEffect();
    };
    addAndMakeVisible (shapeButton);

    rtaButton.setButtonText (tr ("RTA"));
    rtaButton.setTitle (tr ("Analyser on or off"));
    rtaButton.setClickingTogglesState (true);
    rtaButton.setToggleState (effect.getParam (rtaParam) > 0.5f, juce::dontSendNotification);
    rtaButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
    rtaButton.setColour (juce::TextButton::textColourOnId, juce::Colour (rtaTextOnColour));
    rtaButton.getProperties().set ("tinyText", true);
    rtaButton.setBounds (graphArea.getX() + 10, graphArea.getY() + 8, 34, 16);
    rtaButton.onClick = [this]
    {
        const bool on = rtaButton.getToggleState();
        write (rtaParam, on ? 1.0 : 0.0);
        if (! on)
        {
            // runAnalyser returns early once the analyser is off, so nothing else in the timer's
            // analyser step would clear the last trace.
            graph.rtaLevels.clear();
            graph.repaint();
        }
    };
    addAndMakeVisible (rtaButton);

    // The nodes' accessible values: the position along the frequency axis in percent, spoken as
    // the band's frequency and gain.
    for (int band = 0; band < 8; ++band)
    {
        A11y::ValueSpec valueSpec;
        valueSpec.minimum = 0.0;
        valueSpec.maximum = 100.0;
        valueSpec.step = 1.0;
        valueSpec.getValue = [this, band]
        {
            // The limit keeps the logarithm's result between 0 and 100 percent, within the range
            // given above.
            const double f = juce::jlimit (minHz, maxHz, (double) effect.getParam (EqBandParams::of (band).freq));
            return 100.0 * std::log (f / minHz) / std::log (1000.0);
        };
        valueSpec.getText = [this, band]
        {
            const auto p = EqBandParams::of (band);
            auto text = formatValue (p.freq, effect.getParam (p.freq));
            if (p.gain >= 0)
                text << ", " << formatValue (p.gain, effect.getParam (p.gain));
            return text;
        };
        valueSpec.setValue = [this, band] (double percent)
        {
            // The inverse of getValue: 50 percent gives about 632 Hz. One step of 1 percent
            // multiplies the frequency by about 1.07, so 1000 Hz goes to roughly 1072 Hz.
            write (EqBandParams::of (band).freq, frequencyAt (percent / 100.0));
            refreshFromEffect();
        };
        auto* proxy = nodeProxies.add (new A11y::ValueProxy (tr ("EQ node ") + EqBandParams::shortName (band),
                                                             tr ("Arrow keys move the band's frequency."), std::move (valueSpec)));
        addAndMakeVisible (proxy);
    }

    // Comes after the cells, chips, buttons and proxies exist, as it brings them all to their
    // first state. The timer starts last for the same reason.
    selectBand (1);
    startTimerHz (30);
}

EqEditor::~EqEditor()
{
    // No tick may arrive while the members that the callback uses are being destroyed.
    stopTimer();
}

void EqEditor::write (int param, double value)
{
    // The same rules as EqGraph::store, for the controls outside the graph: missing parameters and
    // NaN are dropped, the rest is limited to the parameter's range.
    if (param < 0 || std::isnan (value))
        return;
    if (const auto* info = effect.paramInfo (param))
        effect.setParamClamped (param, (float) juce::jlimit ((double) info->min, (double) info->max, value));
}

void EqEditor::addCell (int band, int param, const juce::String& name, int x, int y)
{
    const auto* info = effect.paramInfo (param);
    // An effect without this parameter simply gets no cell. Later code walks the list of cells, so
    // it does not depend on a fixed number of them.
    if (info == nullptr || param >= effect.numParams())
        return;
    auto* cell = cells.add (new Cell (*info, param, band));
    cell->knob.valueToText = [param] (double v)
    { return formatValue (param, v); };
    cell->knob.setValue (effect.getParam (param), juce::dontSendNotification);
    // Turning the knob writes the value and then reads the effect back, which updates the label
    // and the graph. The refresh sets knobs without notification, so this does not call itself
    // again. The cell pointer stays valid because the knob that holds the callback is part of the
    // cell.
    cell->knob.onValueChange = [this, cell]
    {
        write (cell->param, cell->knob.getValue());
        refreshFromEffect();
    };
    addChildComponent (cell->knob);
    cell->valueLabel.setJustificationType (juce::Justification::centred);
    cell->valueLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    cell->valueLabel.setText (formatValue (param, effect.getParam (param)), juce::dontSendNotification);
    // The labels let clicks through, so they do not get in the way of what lies beneath them.
    cell->valueLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (cell->valueLabel);
    cell->nameLabel.setText (name, juce::dontSendNotification);
    cell->nameLabel.setJustificationType (juce::Justification::centred);
    cell->nameLabel.setFont (juce::Font (9.0f, juce::Font::bold));
    cell->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    cell->nameLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (cell->nameLabel);
    cell->knob.setBounds (x + 9, y + 20, 44, 44);
    cell->valueLabel.setBounds (x, y + 66, 62, 13);
    cell->nameLabel.setBounds (x, y + 79, 62, 12);
    cell->setVisible (band < 0 || band == selectedBand);
}

juce::String EqEditor::formatValue (int p, double v)
{
    // The cases are raw parameter indices and must agree with EqBandParams::of: the first group
    // holds the frequencies, 2 and 5 the slopes, the next the gains with the output's 22. Whatever
    // is not listed, such as Q, gets two decimals.
    switch (p)
    {
        case 1:
        case 4:
        case 7:
        case 11:
        case 15:
        case 19:
        case 28:
        case 32:
            // For example, 12500 reads "12.5 kHz", 1500 reads "1.50 kHz" and 440 reads "440 Hz".
            if (v >= 10000.0)
                return juce::String (v / 1000.0, 1) + tr (" kHz");
            if (v >= 1000.0)
                return juce::String (v / 1000.0, 2) + tr (" kHz");
            return juce::String (juce::roundToInt (v)) + " Hz";
        case 2:
        case 5:
            // Maps 0, 1, 2 and 3 to 12, 24, 36 and 48 dB per octave, with the same rounding and
            // limits as the model's cascades.
            return juce::String (std::clamp ((int) std::lround (v), 0, 3) * 12 + 12) + tr (" dB/oct");
        case 8:
        case 12:
        case 16:
        case 20:
        case 29:
        case 33:
        case 22:
            // The plus sign waits until 0.04, so that a tiny positive value such as 0.03 reads
            // "0.0 dB" without a sign, while 3 reads "+3.0 dB".
            return (v > 0.04 ? "+" : "") + juce::String (v, 1) + " dB";
        default:
            return juce::String (v, 2);
    }
}

juce::String EqEditor::shapeName (int shape)
{
    switch (shape)
    {
        case 1:
            return tr ("LOW SHELF");
        case 2:
            return tr ("HIGH SHELF");
        default:
            return tr ("BELL");
    }
}

void EqEditor::selectBand (int band)
{
    band = juce::jlimit (0, 7, band);
    // Spoken only for a real change on a visible editor, so neither the constructor's first
    // selection nor a second click on the same band is announced.
    if (band != selectedBand && isShowing())
        A11y::announce (tr ("EQ band ") + EqBandParams::shortName (band), A11y::defaultPriority);
    // The new band is set here and in the graph before the refresh below, which reads selectedBand
    // for the on and shape buttons.
    selectedBand = band;
    graph.selectedBand = band;
    for (auto* chip : chips)
    {
        chip->selected = chip->band == band;
        chip->repaint();
    }
    for (auto* cell : cells)
        cell->setVisible (cell->band < 0 || cell->band == band);
    onButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
    onButton.setColour (juce::TextButton::textColourOnId, juce::Colour (textBright));
    refreshFromEffect();
    // The title of the band's section is drawn by the editor itself, so the editor needs a repaint
    // besides the controls.
    repaint();
}

void EqEditor::placeNodeProxies()
{
    for (int band = 0; band < nodeProxies.size(); ++band)
    {
        // nodePosition is in the graph's coordinates, while the proxies are the editor's children,
        // so the graph's own position is added.
        const auto p = graph.nodePosition (band) + graph.getPosition().toFloat();
        nodeProxies[band]->setBounds (juce::Rectangle<float> (p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f).toNearestInt());
    }
}

void EqEditor::refreshFromEffect()
{
    for (auto* cell : cells)
    {
        const double v = effect.getParam (cell->param);
        // Knobs that already agree are left alone. The others are set without notification;
        // otherwise the knob's callback would write to the effect and start another refresh.
        if (std::abs (cell->knob.getValue() - v) > 1e-6)
            cell->knob.setValue (v, juce::dontSendNotification);
        cell->valueLabel.setText (formatValue (cell->param, v), juce::dontSendNotification);
    }
    const auto p = EqBandParams::of (selectedBand);
    onButton.setToggleState (isOn (effect, p.on), juce::dontSendNotification);
    // The pass bands have no shape, so the button disappears for them.
    shapeButton.setVisible (p.shape >= 0);
    if (p.shape >= 0)
    {
        const auto text = shapeName ((int) std::lround (effect.getParam (p.shape)));
        if (text != shapeButton.getButtonText())
            shapeButton.setButtonText (text);
    }
    // RTA switched off elsewhere (a preset, undo) empties the trace as the button does.
    const bool rtaOn = effect.getParam (rtaParam) > 0.5f;
    rtaButton.setToggleState (rtaOn, juce::dontSendNotification);
    if (! rtaOn)
        graph.rtaLevels.clear();
    // The nodes may have moved with the values, so the accessible proxies follow on each refresh.
    placeNodeProxies();
    for (auto* chip : chips)
        chip->repaint();
    graph.repaint();
}

void EqEditor::runAnalyser()
{
    auto& ring = effect.analyserRing;
    // A ring of another length is not ready to be read, so the step is skipped and the trace stays
    // as it was.
    if (effect.getParam (rtaParam) < 0.5f || ring.size() != (size_t) InsertEffect::analyserRingLength)
        return;

    // The newest fftSize samples, oldest first, read as the audio thread writes the ring.
    SharedSamples::copyNewest (ring, (uint32_t) effect.analyserPos.load (std::memory_order_acquire), frame.data(), fftSize);
    for (int i = 0; i < fftSize; ++i)
        fftData[(size_t) i] = frame[(size_t) i] * window[(size_t) i];
    // The transform works in place on a buffer of twice its length, so the second half is cleared
    // of what the last run left there.
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData.data());
    ++analyserRuns;

    for (size_t i = 0; i < smoothedDb.size(); ++i)
    {
        // The Hann window halves a tone's average level and a real tone splits over two mirrored
        // bins, so a full-scale sine on a bin peaks at fftSize / 4. The factor 4 / fftSize brings
        // that to 0 dB. The added 1e-7 puts silence at -140 dB instead of minus infinity.
        const float level = 20.0f * std::log10 (fftData[i] * 4.0f / (float) fftSize + 1e-7f);
        auto& s = smoothedDb[i];
        // Rises follow quickly and falls slowly: from -120 to a level of -20 the first step covers
        // 55 dB, while in the opposite direction it covers 10. The speed is tied to the timer, as
        // the factors apply per run.
        s += (level - s) * (level > s ? 0.55f : 0.1f);
    }

    const double rate = effect.sampleRate.load();
    const float p = graph.plotWidth();
    std::vector<float> levels;
    // Without a width or a usable sample rate the list stays empty, and paint then draws no trace.
    if (p > 0.0f && std::isfinite (rate) && rate > 0.0)
    {
        levels.reserve ((size_t) p / 2 + 1);
        for (int x = 0; x <= (int) p; x += 2)
        {
            // Each column covers one pixel to either side of x, so neighbouring columns meet
            // without a gap. At the ends frequencyAt holds the range within 20 Hz to 20 kHz.
            const double fLow = frequencyAt ((x - 1) / (double) p), fHigh = frequencyAt ((x + 1) / (double) p);
            const double binLow = fLow * fftSize / rate, binHigh = fHigh * fftSize / rate;
            const double fc = std::sqrt (fLow * fHigh);
            double v;
            // At low frequencies a column is narrower than one bin, so the level is interpolated
            // between two bins to avoid steps. With 4096 points at 48 kHz, 100 Hz lies at 8.53 and
            // takes 0.47 of bin 8 and 0.53 of bin 9. The limit of 2046 leaves room for k + 1; it
            // and the 2047 below are tied to the length of smoothedDb.
            if (binHigh - binLow < 1.0)
            {
                const double pos2 = fc * fftSize / rate;
                const int k = std::clamp ((int) std::floor (pos2), 0, 2046);
                const double u = std::clamp (pos2 - k, 0.0, 1.0);
                v = (1.0 - u) * smoothedDb[(size_t) k] + u * smoothedDb[(size_t) k + 1];
            }
            else
            {
                const int lo = std::clamp ((int) std::floor (binLow), 0, 2047);
                const int hi = std::clamp ((int) std::ceil (binHigh), lo, 2047);
                // At high frequencies a column spans several bins and shows the loudest, so a
                // narrow peak is not averaged away. The start value lies below the lowest level
                // the smoothing can hold.
                v = -200.0;
                for (int k = lo; k <= hi; ++k)
                    v = std::max (v, (double) smoothedDb[(size_t) k]);
            }
            // Tilts the display by 4.5 dB per octave around 1 kHz, so that material falling off
            // towards the treble looks level. At 1 kHz, -84 dB is the bottom and -6 dB the top; at
            // 2 kHz both lie 4.5 dB lower. Values outside 0 to 1 are limited in paint.
            levels.push_back ((float) ((v + 4.5 * std::log2 (fc / 1000.0) + 84.0) / 78.0));
        }
    }
    graph.rtaLevels = std::move (levels);
    graph.repaint();
}

void EqEditor::timerCallback()
{
    ++tickCount;
    // At 30 ticks a second this catches changes from elsewhere nearly four times a second. It
    // pauses while the mouse is dragging, so the controls are not reset under the user's hand.
    if (tickCount % 8 == 0 && ! juce::Desktop::getInstance().getMainMouseSource().isDragging())
        refreshFromEffect();
    runAnalyser();
}

void EqEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, bandsArea, tr ("BANDS"), false);
    // The title follows selectedBand, which is why selectBand repaints the whole editor.
    const auto bandTitle = selectedBand == 0   ? tr ("HIGH PASS")
                           : selectedBand == 7 ? tr ("LOW PASS")
                                               : tr ("BAND ") + juce::String (selectedBand);
    EffectUi::drawSection (g, bandArea, bandTitle, false);
    EffectUi::drawSection (g, outputArea, tr ("OUTPUT"), false);
    g.setColour (EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    g.setFont (juce::Font (9.0f));
    g.drawText (tr ("double-click = on/off"), bandsArea.getX() + 4, bandsArea.getBottom() - 16, bandsArea.getWidth() - 8, 12,
                juce::Justification::centred, true);
}
