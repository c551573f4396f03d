// The effect visualisations. Visual draws the titled frame, owns the 30 Hz
// timer and watches the effect's parameter values; each display class draws
// its picture into the frame's inner area. A display whose picture follows
// only the parameters (animates() false) repaints only when a value changed;
// the others repaint on every tick while showing. A hidden display's tick
// reads nothing.
//
// The displays reach their effect only through InsertEffect: parameters by
// exact name with a fixed fall-back (VisualModel), the readouts, the in and
// out levels and the four history rings, all with relaxed loads and without
// a lock (a reading may be one block old). The numbers and texts they draw
// come from EffectVisualModel, where tests check them. Message thread.

#include "ui/editors/EffectVisuals.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/EffectVisual.h"
#include "ui/editors/EffectVisualModel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace VisualModel;

// The colours here are written as 0xAARRGGBB, alpha first, so the leading ff makes grid and input
// trace opaque. Where a shade has to be translucent, the code either writes a smaller leading byte
// or goes through alphaByte.
constexpr juce::uint32 gridColour = 0xff2a2a30;
constexpr juce::uint32 inputColour = 0xff7b8798;
// Filler for lastValues after the parameter count changed. It lies far outside ordinary parameter
// values, so the comparison in timerCallback then finds a difference and stores the real value.
constexpr float notSeenYet = 1.0e30f;
// Drawn length and gap in pixels, in that order. drawDashed passes the array with a count of 2,
// which has to follow if entries are added here.
constexpr float dashes[] = { 4.0f, 3.0f };

/** The inside of every display, dark in every theme. */
const juce::Colour plotFill (0xff1d1d21);

/** A theme's text colour as it stays readable on the dark plot (a light theme's dark text
    turns light there). */
// A little above the body ratio: the grid lines and traces under a caption lighten the plot.
juce::Colour plotText (juce::uint32 themeColour) { return readableOn (juce::Colour (themeColour), plotFill, bodyTextContrast + 0.3); }

// The cast to uint8 picks JUCE's byte overload of withAlpha; the float overload expects 0 to 1
// instead. The clamp comes before the cast because a byte wraps: 256 would turn into 0 and make
// the colour vanish.
juce::Colour alphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) std::clamp (alpha, 0, 255)); }

/** A caption on an opaque plate of the plot's fill reaching plateMargin past its letters, in
    its colour made to read on that fill: for captions that lie over a wave or a trace. */
void drawPlatedCaption (juce::Graphics& g, const juce::String& text, juce::Justification justification, juce::Colour colour,
                        juce::Rectangle<float> area)
{
    // captionBacking clips its result to the caption box, so the plate grows past that box by this
    // margin. An empty backing gets no plate at all, which avoids a stray dot of fill for an empty
    // text.
    constexpr float plateMargin = 2.0f;
    const auto backing = captionBacking (text, justification, area);
    if (! backing.isEmpty())
    {
        // The opaque plate has to be painted before drawVisualCaption runs. That function lays its
        // own translucent backing in the same fill colour on top, which leaves the plate solid,
        // and then the letters.
        g.setColour (plotFill);
        g.fillRoundedRectangle (backing.expanded (plateMargin), 2.0f);
    }
    drawVisualCaption (g, text, justification, readableOn (colour, plotFill, bodyTextContrast + 0.3), area);
}

// Mitred joints keep the peaks of a history trace pointed, and butt ends stop the line exactly at
// its first and last point. strokeSmooth is the counterpart for curves that should look round.
juce::PathStrokeType sharpStroke (float thickness) { return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt }; }

/** Vertical lines at x + k w / columns and horizontal ones at y + k h / rows (k from 1), 1 px each. */
void drawGrid (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows, juce::Colour colour)
{
    // Inner lines only: the loops start at 1 and stop before the count, so 4 columns give 3 lines.
    // For x = 10, w = 200 and 4 columns they stand at 60, 110 and 160. The outer border belongs to
    // the frame that paint draws.
    g.setColour (colour);
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Truncating to a whole pixel keeps a 1 px line sharp; at a fractional position it would be
    // smeared over two pixel columns. The height test skips lines that would have no length.
    if (h > 0.0f)
        for (int k = 1; k < columns; ++k)
            g.fillRect (std::trunc (x + w * (float) k / (float) columns), y, 1.0f, h);
    if (w > 0.0f)
        for (int k = 1; k < rows; ++k)
            g.fillRect (x, std::trunc (y + h * (float) k / (float) rows), w, 1.0f);
}

// Uses whatever colour is set on g, so callers set it first. The line is horizontal, with one y
// for both ends.
void drawDashed (juce::Graphics& g, float x0, float x1, float y, float thickness)
{
    g.drawDashedLine ({ x0, y, x1, y }, dashes, 2, thickness);
}

// Takes the centre and the diameter, while fillEllipse wants the top left corner, hence the half
// diameter taken off both coordinates. The colour stays set on g afterwards.
void fillDot (juce::Graphics& g, float cx, float cy, float diameter, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter);
}

// Base of the displays. paint and timerCallback are final, so a display supplies its picture
// through drawVisual and its repaint policy through animates, and cannot skip the frame, the
// clipping or the hidden check. The effect is held by a plain pointer and must outlive the
// component.
class Visual : public juce::Component, public juce::Timer
{
public:
    // Accessibility starts switched off; createEffectVisual turns it on again for the table rows
    // that carry an accessible title. Starting the timer here is possible although the derived
    // part is not built yet, because JUCE delivers timer callbacks from the message loop and not
    // from inside this constructor.
    Visual (InsertEffect& e, juce::String section) : effect (&e), sectionName (std::move (section))
    {
        setAccessible (false);
        startTimerHz (30);
    }

    // Stops the ticks before the members that timerCallback reads, such as lastValues, are
    // destroyed.
    ~Visual() override { stopTimer(); }

    // Draws from back to front: the titled section, the dark plot, its border, then the display's
    // own picture. innerArea is stored on the way because VoiceVisual later converts mouse
    // positions with it, so it always describes the last painted state.
    void paint (juce::Graphics& g) final
    {
        EffectUi::drawSection (g, getLocalBounds(), sectionName, false);
        innerArea = innerAreaOf (getWidth(), getHeight());
        const auto inner = innerArea.toFloat();
        g.setColour (plotFill);
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (juce::Colour (0xff2c2c31));
        // A 1 px stroke is centred on its path, so the rectangle is moved in by half a pixel to
        // land on whole pixels. The floors at 0 keep a plot smaller than one pixel from getting a
        // negative size.
        g.drawRoundedRectangle ({ inner.getX() + 0.5f, inner.getY() + 0.5f, std::max (0.0f, inner.getWidth() - 1.0f),
                                  std::max (0.0f, inner.getHeight() - 1.0f) },
                                4.0f, 1.0f);
        // The saved state restores the clip region when paint ends. Displays rely on this clip: an
        // envelope louder than the plot can show, for instance, simply runs past the edge and is
        // cut there.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (innerArea);
        drawVisual (g, inner);
    }

    // Compares the effect's parameters with the values seen on the last showing tick. While
    // hidden, lastValues stays as it was, so a parameter changed in the meantime is noticed on the
    // first tick after the display shows again.
    void timerCallback() final
    {
        if (! isShowing())
            return;
        // The count is held to 0 .. maxParams before the conversion, since a negative int would
        // become a huge size_t and a huge allocation in assign.
        const auto n = (size_t) std::clamp (effect->numParams(), 0, InsertEffect::maxParams);
        bool changed = false;
        // True on the first showing tick of an effect with parameters, because lastValues starts
        // empty, and again if the count ever changes. Either way one repaint is forced.
        if (lastValues.size() != n)
        {
            lastValues.assign (n, notSeenYet);
            changed = true;
        }
        for (size_t i = 0; i < n; ++i)
        {
            const auto v = effect->getParam ((int) i);
            // An exact comparison is right here: the stored number is a copy of an earlier
            // reading, so an untouched parameter compares equal. The loop does not stop at the
            // first difference, because the later entries need updating as well.
            if (v != lastValues[i])
            {
                lastValues[i] = v;
                changed = true;
            }
        }
        // repaint only marks the component; the drawing happens later in paint, which reads the
        // parameters afresh. Several changes found in one tick therefore cost one repaint.
        if (animates() || changed)
            repaint();
    }

protected:
    // Called from paint with the inner area in component coordinates, with the plot already filled
    // and the clip set to that area. Implementations need not restore colour or font.
    virtual void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    // Displays that return false rely on timerCallback finding a changed parameter. A picture that
    // also follows the clock or a live level has to keep the default.
    virtual bool animates() const { return true; }

    float param (const char* name, float fallback) const { return paramOr (*effect, name, fallback); }
    // Derived from the effect's name at every call, not stored, so displays fetch it once at the
    // start of a paint and reuse it.
    juce::Colour accent() const { return juce::Colour (EffectUi::categoryColour (effect->name())); }
    /** The effect's gain change of its last block in dB (readout 0). */
    float liveGainDb() const { return effect->readouts[0].load (std::memory_order_relaxed); }

    InsertEffect* effect;
    juce::String sectionName;
    // Empty until the first paint. Code that divides by its size or maps a mouse position through
    // it has to test for that, as VoiceVisual::setFromMouse does.
    juce::Rectangle<int> innerArea;
    std::vector<float> lastValues;
};

/** Copies the newest steps of a history ring into out, oldest first (out keeps its storage
    from paint to paint). */
void copyNewestSteps (const std::array<std::atomic<float>, InsertEffect::historyLength>& ring, uint32_t count, int steps,
                      std::vector<float>& out)
{
    // historyRingIndex masks with historyLength - 1, which needs a power of two as ring length.
    // With a count of 100 and 40 steps the loop reads slots 60 to 99, so out[0] is the oldest step
    // and out[39] the newest.
    out.resize ((size_t) steps);
    for (int k = 0; k < steps; ++k)
        out[(size_t) k] = ring[historyRingIndex (count, steps, k)].load (std::memory_order_relaxed);
}

//==============================================================================
class TransferVisual final : public Visual
{
public:
    TransferVisual (InsertEffect& e, juce::String section, int code) : Visual (e, std::move (section)), typeCode (code) {}

    // The qualification is needed: inside the class the plain name finds this one-argument member
    // and hides the model's function of the same name.
    float curveOutputDb (float inDb) const { return VisualModel::curveOutputDb (*effect, typeCode, inDb); }

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto right = x + w, bottom = y + h;
        // Both axes run from -60 to 0 dB, so with four columns and rows one square of the grid is
        // 15 dB.
        drawGrid (g, area, 4, 4, juce::Colour (gridColour));
        g.setColour (juce::Colour (0xff44444c));
        // The diagonal is where output equals input. Distance of the curve below it at some input
        // level is the gain reduction there.
        g.drawLine (x, bottom, right, y, 1.0f);

        // Turns an input and output level into a point. An input of -30 dB lands at half the
        // width; an output of -15 dB gives v = 45 and so three quarters of the height. Outputs
        // under -60 dB lie on the bottom edge and outputs over 0 dB on the top edge.
        const auto map = [&] (float in, float out)
        {
            const auto v = out < -60.0f ? 0.0f : std::min (out, 0.0f) + 60.0f;
            return juce::Point<float> (x + (in + 60.0f) * w / 60.0f, bottom - v * h / 60.0f);
        };
        juce::Path curve;
        // 121 points in steps of 0.5 dB, from -60 to exactly 0 dB, so the curve spans the plot
        // from edge to edge.
        for (int k = 0; k <= 120; ++k)
        {
            const auto in = -60.0f + 0.5f * (float) k;
            const auto p = map (in, curveOutputDb (in));
            if (k == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
        const auto colour = accent();
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The live dot is left out at -60 dB and below, where it would sit on or beyond the left
        // edge. It goes through the same curve function as the line, so it rides on the line
        // whatever the parameters are.
        const auto level = effect->inLevelDb.load (std::memory_order_relaxed);
        if (level > -60.0f)
        {
            const auto p = map (level, curveOutputDb (level));
            const juce::Rectangle<float> dot (p.x - 4.5f, p.y - 4.5f, 9.0f, 9.0f);
            g.setColour (plotText (textBright));
            g.fillEllipse (dot);
            g.setColour (colour);
            g.drawEllipse (dot, 2.0f);
        }
        drawVisualCaption (g, "IN", juce::Justification::bottomLeft, plotText (textDim), area);
        drawVisualCaption (g, tr ("OUT"), juce::Justification::topLeft, plotText (textDim), area);
    }

    // Selects the formula in VisualModel::curveOutputDb; the drawing is the same for the three
    // effects that share this class.
    int typeCode;
};

//==============================================================================
class HistoryVisual final : public Visual
{
public:
    // The mode decides the section title here, so makeVisual passes no section for this class.
    // Mode 0 draws a threshold and a gate lamp, mode 1 a ceiling line.
    HistoryVisual (InsertEffect& e, uint8_t modeIn) : Visual (e, modeIn != 0 ? tr ("Waveform") : tr ("Detector")), mode (modeIn) {}

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto steps = historyStepCount (w);
        // The count is loaded with acquire before the slots are read, so those reads cannot move
        // ahead of it. One count serves both rings, which keeps step k of the input and step k of
        // the output at the same place in time.
        const auto count = effect->historyCount.load (std::memory_order_acquire);
        copyNewestSteps (effect->inHistory, count, steps, in);
        copyNewestSteps (effect->outHistory, count, steps, out);
        const auto centre = y + h / 2.0f;
        // 0 dB, an amplitude of 1, reaches 46 % of the height on both sides of the centre.
        // envelopeAmplitude lets louder levels go up to 1.2, which is 55 % and is cut by the clip
        // region at the plot's edge.
        const auto scale = 0.46f * h;
        const auto colour = accent();

        drawGrid (g, area, 6, 4, juce::Colour (gridColour));
        // The input goes first and the output over it, so the part of the input that still shows
        // outside the output is what the effect has taken away.
        drawEnvelope (g, area, in, centre, scale, juce::Colour (inputColour), 0.25f, false);
        drawEnvelope (g, area, out, centre, scale, colour, 0.35f, true);

        // The limiter style ends here; the threshold line and the lamp below belong to mode 0.
        if (mode == 1)
        {
            const auto ceiling = param ("Ceiling", -0.3f);
            drawLevelLine (g, area, ceiling, ceilingText (ceiling), centre, scale, colour);
            return;
        }
        drawLevelLine (g, area, param ("Threshold", -40.0f), "THRESHOLD", centre, scale, colour);
        // Read once, so that the lamp and its text cannot disagree when the audio side writes a
        // new value in between.
        const auto gain = liveGainDb();
        g.setColour (gateIsOpen (gain) ? juce::Colour (meterGreen) : juce::Colour (0xff555560));
        g.fillEllipse (x + w - 16.0f, y + 8.0f, 9.0f, 9.0f);
        // The caption's area ends 22 px before the right edge, because the lamp occupies the
        // stretch from 16 to 7 px before it.
        drawVisualCaption (g, gateStateText (gain), juce::Justification::topRight, plotText (textDim), { x, y, std::max (0.0f, w - 22.0f), h });
    }

    // Draws a list of levels in dB as a shape mirrored about the centre. At least two levels are
    // needed, since the first is read unconditionally and the spacing divides by n - 1;
    // historyStepCount gives 40 or more.
    static void drawEnvelope (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& levels, float centre, float scale,
                              juce::Colour colour, float alpha, bool outline)
    {
        const auto n = (int) levels.size();
        juce::Path fill, upper, lower;
        std::vector<juce::Point<float>> top ((size_t) n), bottom ((size_t) n);
        for (int k = 0; k < n; ++k)
        {
            // Dividing by n - 1 puts the first step on the left edge and the newest one exactly on
            // the right edge.
            const auto px = area.getX() + (float) k * area.getWidth() / (float) (n - 1);
            const auto a = envelopeAmplitude (levels[(size_t) k]);
            top[(size_t) k] = { px, centre - a * scale };
            bottom[(size_t) k] = { px, centre + a * scale };
        }
        fill.startNewSubPath (top[0]);
        upper.startNewSubPath (top[0]);
        lower.startNewSubPath (bottom[0]);
        for (int k = 1; k < n; ++k)
        {
            fill.lineTo (top[(size_t) k]);
            upper.lineTo (top[(size_t) k]);
            lower.lineTo (bottom[(size_t) k]);
        }
        // The fill has run along the upper edge from left to right; coming back along the lower
        // edge from right to left makes it one closed band. Walking the lower edge forwards would
        // cross the shape over itself.
        for (int k = n - 1; k >= 0; --k)
            fill.lineTo (bottom[(size_t) k]);
        fill.closeSubPath();
        fill.setUsingNonZeroWinding (true);
        // The fraction becomes a byte: 0.25 gives 63.75 and so 64, 0.35 gives 89.25 and so 89.
        g.setColour (alphaByte (colour, (int) std::lround (alpha * 255.0f)));
        g.fillPath (fill);
        if (outline)
        {
            // Upper and lower edge are separate paths, so the outline has no vertical strokes at
            // the left and right ends as the closed fill would give.
            g.setColour (colour);
            g.strokePath (upper, sharpStroke (1.5f));
            g.strokePath (lower, sharpStroke (1.5f));
        }
    }

    static void drawLevelLine (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, const juce::String& label, float centre,
                               float scale, juce::Colour colour)
    {
        // The level passes through the same conversion as the envelope, so the trace touches the
        // line exactly when the signal reaches that level. In a plot 200 px high the scale is 92
        // px, and a threshold of -40 dB, amplitude 0.01, lies less than 1 px from the centre.
        const auto offset = envelopeAmplitude (levelDb) * scale;
        g.setColour (alphaByte (colour, 0xcc));
        drawDashed (g, area.getX(), area.getRight(), centre - offset, 1.0f);
        drawDashed (g, area.getX(), area.getRight(), centre + offset, 1.0f);
        // Only the upper of the two mirrored lines is labelled; levelCaptionArea decides whether
        // the label goes over or under it.
        drawVisualCaption (g, label, juce::Justification::centredLeft, colour, levelCaptionArea (area, centre - offset));
    }

    uint8_t mode;
    // Kept as members so that copyNewestSteps can reuse their storage from one paint to the next.
    std::vector<float> in, out;
};

//==============================================================================
/** The lane grid of the Ducking display: five columns and rows - 1 lines. */
void drawLaneGrid (juce::Graphics& g, juce::Rectangle<float> lane, int rows)
{
    drawGrid (g, lane, 6, rows, juce::Colour (0x1a5aff8c));
}

// Shows two histories on one time axis: the key level growing up from the bottom of its lane, and
// the gain reduction hanging down from the top of the other. Both are copied with a single count,
// so a dip stands directly under the key sound that belongs to it.
class DuckingVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX();
        const auto steps = historyStepCount (area.getWidth());
        const auto count = effect->historyCount.load (std::memory_order_acquire);
        copyNewestSteps (effect->keyHistory, count, steps, key);
        copyNewestSteps (effect->reductionHistory, count, steps, gain);

        // Covers the common plot fill with a green-black gradient of its own; the frame's border
        // and rounded corners were drawn before and this uses the same corner radius.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff061a0d), area.getY(), juce::Colour (0xff020c05), area.getBottom()));
        g.fillRoundedRectangle (area, 4.0f);

        const auto lanes = duckingLanes (area);
        const auto W = lanes.key.getWidth();
        const auto kh = lanes.key.getHeight(), kb = lanes.key.getBottom();
        const auto rt = lanes.reduction.getY(), rh = lanes.reduction.getHeight();
        drawLaneGrid (g, lanes.key, 3);
        drawLaneGrid (g, lanes.reduction, 2);

        // Like the envelope's spacing, this needs at least two steps, which historyStepCount
        // guarantees.
        const auto stepX = [&] (int k)
        { return x + (float) k * W / (float) (steps - 1); };
        // One history lane: the area between its base line and the history, and the history's line.
        // `at` maps a step's value to 0..1 away from the base line.
        const auto drawLane = [&] (const std::vector<float>& values, float baseY, float height, auto&& at, juce::Colour fillColour, juce::Colour lineColour, float thickness)
        {
            // The sign of height gives the direction: the key lane passes -kh and grows upwards
            // from its bottom, the reduction lane passes rh and grows downwards from its top.
            juce::Path fill, line;
            fill.startNewSubPath (x, baseY);
            for (int k = 0; k < steps; ++k)
            {
                // Infinities are turned into 0 or 1 by the clamp, but NaN passes through it
                // unchanged, because its comparisons are false. The isfinite test in the next
                // statement catches that case and draws it on the base line.
                const auto t = std::clamp (at (values[(size_t) k]), 0.0f, 1.0f);
                const juce::Point<float> p (stepX (k), baseY + (std::isfinite (t) ? t : 0.0f) * height);
                fill.lineTo (p);
                if (k == 0)
                    line.startNewSubPath (p);
                else
                    line.lineTo (p);
            }
            // The fill drops back to the base line at the right edge before it closes, while the
            // line path stays open and so gets no stroke along the base.
            fill.lineTo (x + W, baseY);
            fill.closeSubPath();
            g.setColour (fillColour);
            g.fillPath (fill);
            g.setColour (lineColour);
            g.strokePath (line, sharpStroke (thickness));
        };
        drawLane (
            key, kb, -kh, [] (float v)
            { return (v + 60.0f) / 60.0f; },
            juce::Colour (0x405dff8a), juce::Colour (0xff5dff8a), 1.6f);

        const auto threshold = param ("Threshold", -24.0f);
        // Same scale as the key trace, -60 to 0 dB over the lane: a threshold of -24 dB gives 36 /
        // 60 = 0.6 of the height. The trace therefore crosses the dashes where the key crosses the
        // threshold.
        const auto ty = kb - std::clamp ((threshold + 60.0f) / 60.0f, 0.0f, 1.0f) * kh;
        g.setColour (juce::Colour (0xe6e8ff8a));
        drawDashed (g, x, x + W, ty, 1.2f);
        drawVisualCaption (g, thresholdText (threshold), juce::Justification::centredLeft, juce::Colour (0xffe8ff8a), { x, ty - 14.0f, W, 14.0f });
        drawVisualCaption (g, tr ("KEY"), juce::Justification::topRight, juce::Colour (0xff5dff8a), lanes.key);

        const auto range = param ("Range", -12.0f);
        // Reductions are negative in dB, so the lane divides -v by the scale and gets a positive
        // depth; a gain above 0 dB would be negative and is clamped to the top edge.
        const auto shown = duckingShownRangeDb (range);
        const auto scaleDb = duckingScaleDb (range);
        drawLane (
            gain, rt, rh, [scaleDb] (float v)
            { return -v / scaleDb; },
            juce::Colour (0x47ff5a5a), juce::Colour (0xffff5a5a), 1.7f);

        g.setColour (juce::Colour (0x597dff9e));
        // Marks the largest reduction the Range allows. The limit of 1 keeps the line inside the
        // lane if the range should exceed the scale.
        drawDashed (g, x, x + W, rt + std::min (1.0f, -shown / scaleDb) * rh, 1.0f);

        const auto off = duckingSwitchedOff (*effect);
        drawVisualCaption (g, duckingCaption (*effect), juce::Justification::bottomLeft, juce::Colour (off ? 0xffd9605a : 0xffff5a5a),
                           lanes.reduction);
    }

    std::vector<float> key, gain;
};

//==============================================================================
class DeEsserVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawGrid (g, area, 6, 4, juce::Colour (gridColour));
        // The input spectrum drawn here is a fixed shape that follows Frequency and Q, not a
        // measurement. The live part is the reduction, which decides how deep the output curve
        // dips at the centre frequency.
        const auto f0 = param ("Frequency", 6500.0f);
        const auto q = std::max (param ("Q", 1.5f), 0.3f);
        const auto range = param ("Range", 12.0f);
        const auto reduction = deEsserReductionDb (liveGainDb());
        const auto colour = accent();

        const auto band = deEsserBandHz (f0, q);
        const auto lo = frequencyX (band.getStart(), x, w), hi = frequencyX (band.getEnd(), x, w);
        g.setColour (alphaByte (colour, 0x29));
        g.fillRect (lo, y, hi - lo, h);

        // The share of the Range in use, times 0.8: 6 dB of reduction with a Range of 12 dB gives
        // 0.4. At full range the curve still keeps a fifth of its height at the centre. The floor
        // of 1 keeps a Range of 0 from dividing by zero.
        const auto depth = 0.8f * std::min (reduction / std::max (range, 1.0f), 1.0f);
        juce::Path input, output;
        for (int i = 0; i <= 160; ++i)
        {
            const auto t = (float) i / 160.0f;
            // t runs evenly across the width while the frequency grows by a factor of 1000, from
            // 20 Hz to 20 kHz; the middle is about 632 Hz. This is the axis of frequencyX, so the
            // curve and the shaded band line up.
            const auto f = 20.0f * std::pow (1000.0f, t);
            const auto px = x + t * w;
            const auto body = std::log (f / 400.0f);
            const auto peak = std::log (f / f0);
            // A floor of 0.3, a broad hump around 400 Hz and a peak at the set frequency that
            // narrows as q rises. Distances are taken as logarithms of frequency ratios, so the
            // humps look symmetrical on this axis.
            const auto shape = 0.3f + 0.5f * std::exp (-body * body / 1.6f) + 0.35f * std::exp (-2.0f * q * peak * peak);
            const auto sink = 1.4f * q * peak;
            const juce::Point<float> in (px, (y + h) - 0.9f * h * shape);
            // At the set frequency sink is 0 and the output stands at 1 - depth of the input;
            // further away the exponential fades and the two curves meet. Without reduction they
            // coincide.
            const juce::Point<float> out (px, (y + h) - 0.9f * h * shape * (1.0f - depth * std::exp (-sink * sink)));
            if (i == 0)
            {
                input.startNewSubPath (in);
                output.startNewSubPath (out);
            }
            else
            {
                input.lineTo (in);
                output.lineTo (out);
            }
        }
        g.setColour (juce::Colour (inputColour));
        g.strokePath (input, sharpStroke (1.2f));
        g.setColour (colour);
        g.strokePath (output, sharpStroke (2.0f));
        // Starts at the band's left edge and may run 40 px past its right one, so a narrow band
        // still has room for its frequency.
        drawVisualCaption (g, kiloHertzText (f0), juce::Justification::centredLeft, colour, { lo, y, hi - lo + 40.0f, 16.0f });
    }
};

//==============================================================================
class DelayVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawGrid (g, area, 8, 4, juce::Colour (gridColour));
        const auto timeMs = delayTimeMs (*effect);
        const auto feedbackRaw = param ("Feedback", 35.0f) / 100.0f;
        // A feedback that is not finite counts as 0, since the clamp would hand NaN on to the bar
        // heights. The cap at 0.95 makes the drawn echoes fall off even when the parameter is
        // higher.
        const auto feedback = std::isfinite (feedbackRaw) ? std::clamp (feedbackRaw, 0.0f, 0.95f) : 0.0f;
        const auto pingPong = choiceTextOf (*effect, "Mode") == "Ping-Pong";
        const auto colour = accent();

        // A sixteenth of the width, up to 14 px: a plot 160 px wide gets 10 px bars, one of 224 px
        // or more gets 14 px.
        const auto barWidth = std::min (w / 16.0f, 14.0f);
        const auto x0 = x + 18.0f;
        const auto span = w - 36.0f;
        // Twenty pixels below the bars hold the time labels. The full height of h - 38 leaves
        // another 18 px at the top for the mode caption, so the dry bar does not run into it.
        const auto base = y + h - 20.0f;
        const auto fullHeight = h - 38.0f;
        const auto spacing = delayLabelSpacing (span);
        for (int k = 0; k <= 7; ++k)
        {
            const auto p = std::pow (feedback, (float) k);
            // The dry tap has full height, the echoes 0.9 times the feedback to the power of their
            // number. With 35 % feedback that is 0.315 for the first echo and 0.110 for the
            // second. The 2 px minimum keeps very quiet echoes visible as stubs.
            const auto factor = k == 0 ? 1.0f : 0.9f * p;
            const auto barHeight = std::max (factor * fullHeight, 2.0f);
            // Eight taps have seven gaps between them, so tap 0 and tap 7 stand exactly at the two
            // ends of the span.
            const auto cx = x0 + (float) k * span / 7.0f;
            g.setColour (alphaByte (colour, delayTapAlpha (k, feedback, pingPong)));
            g.fillRoundedRectangle (cx - barWidth / 2.0f, base - barHeight, barWidth, barHeight, 2.0f);
            // The dry tap is always labelled, as 0 is divisible by any spacing; after it the
            // labels come at the spacing that fits the width.
            if (k % spacing == 0)
            {
                g.setColour (plotText (textDim));
                g.setFont (juce::Font (9.0f));
                g.drawText (delayTapLabel (k, timeMs), juce::Rectangle<int> ((int) (cx - 28.0f), (int) (y + h - 17.0f), 56, 12),
                            juce::Justification::centred, true);
            }
        }
        const auto modeText = pingPong ? tr ("PING-PONG  L / R") : choiceTextOf (*effect, "Mode").toUpperCase();
        drawVisualCaption (g, modeText, juce::Justification::topRight, colour, area);
    }
};

//==============================================================================
class ReverbVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawGrid (g, area, 6, 4, juce::Colour (gridColour));
        const auto preMs = param ("Pre-Delay", 20.0f);
        // The model works in seconds while the parameter is in milliseconds; the caption further
        // down uses the original value. The floor on the decay keeps the envelope from dividing by
        // 0.
        const auto pre = preMs / 1000.0f;
        const auto decay = std::max (param ("Decay", 2.2f), 0.1f);
        const auto damp = param ("Damping", 40.0f) / 100.0f;
        const auto diffusion = param ("Diffusion", 70.0f) / 100.0f;
        const auto tmax = reverbSpanSeconds (decay);
        // The envelope stands 6 px above the lower edge, and a height of h - 24 leaves 18 px at
        // the top for the two captions.
        const auto base = y + h - 6.0f;
        const auto height = h - 24.0f;

        juce::Path fill, line;
        fill.startNewSubPath (x, y + h - 4.0f);
        for (int i = 0; i <= 160; ++i)
        {
            const auto t = tmax * (float) i / 160.0f;
            const auto px = x + 4.0f + (float) i * (w - 8.0f) / 160.0f;
            const auto env = reverbEnvelope (t, pre, decay);
            // Diffusion controls how rough the filled tail looks: at 70 % the ripple takes away up
            // to 0.55 x 0.3 = 16.5 %, at 100 % nothing. Damping merely shifts where the dips fall.
            // The line above the fill is drawn without ripple and so shows the plain decay.
            const auto ripple = 1.0f - 0.55f * (1.0f - diffusion) * std::abs (std::sin (95.0f * t + 4.0f * damp));
            fill.lineTo (px, base - height * env * ripple);
            if (i == 0)
                line.startNewSubPath (px, base - height * env);
            else
                line.lineTo (px, base - height * env);
        }
        fill.lineTo (x + w - 4.0f, y + h - 4.0f);
        fill.closeSubPath();
        const auto colour = accent();
        g.setColour (alphaByte (colour, 0x40));
        g.fillPath (fill);
        g.setColour (plotText (textBright));
        g.strokePath (line, sharpStroke (1.4f));

        drawVisualCaption (g, reverbPreText (preMs), juce::Justification::topLeft, plotText (textDim), area);
        drawVisualCaption (g, reverbDecayText (decay, choiceTextOf (*effect, "Mode")), juce::Justification::topRight, colour, area);
    }
};

//==============================================================================
class VocalVerbVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    // Length of the display's own history, one entry per paint. At the timer's 30 repaints a
    // second the lanes cover about 8.5 seconds.
    static constexpr int historySteps = 256;

    // Adds the current voice level and tail gain to the display's rings. It is called from
    // drawVisual, so the lanes scroll by one column for each paint, whatever caused the paint.
    void record()
    {
        const auto level = effect->inLevelDb.load (std::memory_order_relaxed);
        const auto voice = (level + 60.0f) / 60.0f;
        // Stored as a position, 0 for -60 dB and 1 for 0 dB, so the drawing loop needs no further
        // checks. A reading that is not finite is stored as silence.
        voiceLevels[(size_t) writeIndex] = std::isfinite (voice) ? std::clamp (voice, 0.0f, 1.0f) : 0.0f;
        const auto gainDb = std::min (liveGainDb(), 0.0f);
        // The gain becomes a factor of at most 1: -6 dB is about 0.5 and anything at or under -100
        // dB is 0. NaN fails the comparison as well and gives 0.
        tailGains[(size_t) writeIndex] = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        // After the step, writeIndex points at the oldest entry. The drawing loop depends on this
        // and starts there to run from old to new.
        writeIndex = (writeIndex + 1) % historySteps;
    }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        // Recording first puts the newest reading into this very picture, in the last column on
        // the right.
        record();
        const auto x = area.getX(), y = area.getY(), h = area.getHeight();
        const auto layout = vocalVerbLayout (area);
        const auto& voiceLane = layout.voice;
        const auto& tailLane = layout.tail;
        const auto& panel = layout.panel;
        const auto historyWidth = voiceLane.getWidth();
        const auto y2 = tailLane.getY(), h2 = tailLane.getHeight();
        const auto panelWidth = panel.getWidth();

        g.setColour (juce::Colour (0xff17171b));
        g.fillRoundedRectangle (voiceLane, 3.0f);
        g.fillRoundedRectangle (tailLane, 3.0f);

        const auto decay = std::max (param ("Decay", 1.8f), 0.1f);
        // Factor per column, 10 to the power of -0.1 / decay. After 30 x decay columns the tail
        // has fallen by 60 dB, which at 30 paints a second is the decay time. A decay of 1.8 s
        // gives 0.88 per column and 54 columns.
        const auto fall = std::pow (10.0f, -0.1f / decay);
        const auto columnWidth = std::max (historyWidth / (float) historySteps, 1.0f);
        const auto colour = accent();
        const auto ducking = liveGainDb();
        const auto voiceName = tr ("VOICE"), voiceFigures = vocalSettingsText (*effect);
        const auto tailName = tr ("REVERB TAIL"), tailFigures = vocalTailText (ducking);
        // The wave and the tail stay under their lane's captions.
        const auto wave = laneBelowCaptions (voiceName, voiceFigures, voiceLane);
        const auto tailRoom = laneBelowCaptions (tailName, tailFigures, tailLane).getHeight();
        float tail = 0.0f;
        for (int i = 0; i < historySteps; ++i)
        {
            // The jitter below is keyed by the ring slot and not by the screen column. A bar
            // therefore keeps its height while it scrolls to the left instead of flickering.
            const auto j = (size_t) ((writeIndex + i) % historySteps);
            const auto cx = x + (float) i * historyWidth / (float) historySteps;
            const auto level = voiceLevels[j];
            // The tail jumps up to 85 % of the voice level and otherwise decays, so pauses in the
            // voice show it ringing out. It is rebuilt from 0 at every paint, starting with the
            // oldest column, and needs no state of its own.
            tail = std::max (0.85f * level, tail * fall);
            const auto a = (0.55f + 0.45f * jitter ((uint32_t) j * 0x9E3779B1u, 0x31713u)) * 0.44f * wave.getHeight() * level;
            g.setColour (juce::Colour (0x99ffffff));
            g.fillRect (cx, wave.getCentreY() - a, columnWidth, 2.0f * a);
            // th is the tail without ducking and gh what is left of it. The solid part is drawn
            // from the bottom and the difference faintly on top: with th = 40 and a gain of 0.5
            // that is 20 px solid under 20 px faint.
            const auto th = std::max (tailRoom - 2.0f, 0.0f) * tail;
            const auto gh = tailGains[j] * th;
            g.setColour (alphaByte (colour, 0x38));
            g.fillRect (cx, y2 + h2 - th, columnWidth, th - gh);
            g.setColour (colour);
            g.fillRect (cx, y2 + h2 - gh, columnWidth, gh);
        }

        const auto dim = plotText (textDim);
        // Each lane's name at its top left and its figures at the top right, or under the name
        // where the two would run into each other.
        const auto captionPair = [&g] (const juce::String& name, const juce::String& figures, juce::Colour nameColour, juce::Colour figuresColour,
                                       juce::Rectangle<float> lane)
        {
            // Uses the same captionsShareLine decision as laneBelowCaptions. Both have to agree,
            // or the wave could pass behind a second line of text that the layout did not allow
            // for.
            drawVisualCaption (g, name, juce::Justification::topLeft, nameColour, lane);
            if (captionsShareLine (name, figures, lane))
                drawVisualCaption (g, figures, juce::Justification::topRight, figuresColour, lane);
            else
                drawVisualCaption (g, figures, juce::Justification::topLeft, figuresColour, lane.withTrimmedTop (12.0f));
        };
        captionPair (voiceName, voiceFigures, dim, dim, voiceLane);
        // The colour switches at the same -0.5 dB at which vocalTailText changes from the ducking
        // figure to BLOOM.
        captionPair (tailName, tailFigures, dim, ducking < -0.5f ? colour : juce::Colour (0xfff0b44a), tailLane);

        g.setColour (juce::Colour (0xff17171b));
        g.fillRoundedRectangle (panel, 3.0f);
        const auto deEss = effect->readouts[1].load (std::memory_order_relaxed);
        const auto deEssDb = std::min (deEss, 0.0f);
        // Same conversion as in record: at most 1, and 0 for a reading at or under -100 dB. The
        // raw reading goes to the caption instead.
        const auto deEssGain = deEssDb > -100.0f ? std::pow (10.0f, deEssDb / 20.0f) : 0.0f;
        const auto iw = std::max (panelWidth - 16.0f, 0.0f);
        const auto bh0 = std::max (h - 36.0f, 0.0f);
        const auto bx = panel.getX() + 8.0f;
        const auto yb = y + 18.0f + bh0;
        const auto c = iw / 14.0f;
        for (int k = 0; k < 14; ++k)
        {
            // The 14 bars are a fixed picture with its hump at a quarter of the width. Bars 9 to
            // 13, where t exceeds 0.6, stand for the sibilants and shrink with the live de-ess
            // gain; the others keep their height.
            const auto t = (float) k / 14.0f;
            const auto d = 4.0f * (t - 0.25f);
            const auto shape = std::exp (-d * d);
            const auto sibilant = t > 0.6f;
            const auto v = std::min (0.6f * shape + 0.25f + (sibilant ? 0.25f : 0.0f), 1.0f);
            const auto height = v * bh0 * (sibilant ? deEssGain : 1.0f);
            g.setColour (juce::Colour (sibilant ? 0xe6f0b44a : 0x4cffffff));
            g.fillRect (bx + (float) k * c, yb - height, c - 2.0f, height);
        }
        if (bh0 > 0.0f)
        {
            g.setColour (juce::Colour (0xfff0b44a));
            // The divider sits at the same 0.6 of the width that separates the sibilant bars from
            // the rest.
            g.fillRect (std::trunc (bx + 0.6f * iw), y + 18.0f, 1.0f, bh0);
        }
        drawVisualCaption (g, tr ("DE-ESS"), juce::Justification::topLeft, dim, panel);
        drawVisualCaption (g, vocalDeEssText (deEss), juce::Justification::bottomRight, juce::Colour (0xfff0b44a), panel);
    }

    std::array<float, historySteps> voiceLevels {};
    // Starts at a gain of 1, so before any reading the tail counts as not ducked; an array of
    // zeros would mean fully ducked.
    std::array<float, historySteps> tailGains = []
    { std::array<float, historySteps> ones; ones.fill (1.0f); return ones; }();
    // The next slot to write and at the same time the oldest one. It moves in record and wraps at
    // historySteps.
    int writeIndex = 0;
};

//==============================================================================
class StudioVerbVisual final : public Visual
{
public:
    using Visual::Visual;

    float decayAt (float hz) const { return studioDecayAt (*effect, hz); }

private:
    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        // Finds the longest decay at 31 frequencies from 20 Hz to about 16 kHz, 1 s at least. The
        // axis then ends at the next whole second above 1.15 times that: 2.2 s gives 2.53 and so
        // 3. Whole seconds keep the scale steady during small changes.
        float top = 1.0f;
        for (int k = 0; k <= 30; ++k)
            top = std::max (top, decayAt (20.0f * std::pow (1.25f, (float) k)));
        const auto scaleSeconds = std::ceil (1.15f * top);

        const auto gx = x + 2.0f, gy = y + 2.0f;
        const auto gw = std::max (0.56f * w - 4.0f, 0.0f), gh = std::max (h - 4.0f, 0.0f);
        // The plot leaves 14 px above for the program caption and 12 px below for the frequency
        // labels. The nested floors keep the height from going negative in a very low frame.
        const auto pt = gy + 14.0f;
        const auto ph = std::max (std::max (gh - 12.0f, 0.0f) - 14.0f, 0.0f);
        const auto pb = pt + ph;
        const auto X = [&] (float hz)
        { return frequencyX (hz, gx, gw); };
        const auto Y = [&] (float seconds)
        { return pb - ph * std::clamp (seconds / scaleSeconds, 0.0f, 1.0f); };

        if (ph > 0.0f)
        {
            g.setColour (juce::Colour (gridColour));
            for (float hz : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
                g.fillRect (std::trunc (X (hz)), pt, 1.0f, ph);
        }
        const auto crossover = param ("X-Over", 400.0f);
        const auto treble = param ("Treble", 4500.0f);
        const auto low = juce::Colour (accDynamics);
        const auto high = juce::Colour (0xfff3e3b0);
        // Shades the range below the crossover in the low colour and the range above Treble in the
        // high one, the same colours the dots and the rows on the right use.
        g.setColour (alphaByte (low, 0x14));
        g.fillRect (gx, pt, X (crossover) - gx, ph);
        g.setColour (juce::Colour (0x12f3e3b0));
        g.fillRect (X (treble), pt, gx + gw - X (treble), ph);

        juce::Path curve;
        for (int i = 0; i <= 120; ++i)
        {
            const auto f = 20.0f * std::pow (1000.0f, (float) i / 120.0f);
            const juce::Point<float> p (X (f), Y (decayAt (f)));
            if (i == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
        // Copied before the two bottom corners are added, so the stroke follows the decay curve
        // alone and not the outline of the fill.
        auto fill = curve;
        fill.lineTo (gx + gw, pb);
        fill.lineTo (gx, pb);
        fill.closeSubPath();
        const auto colour = accent();
        g.setColour (alphaByte (colour, 0x2e));
        g.fillPath (fill);
        g.setColour (colour);
        g.strokePath (curve, sharpStroke (1.8f));
        fillDot (g, X (crossover), Y (decayAt (crossover)), 7.0f, low);
        fillDot (g, X (1000.0f), Y (decayAt (1000.0f)), 7.0f, juce::Colour (0xffffffff));
        fillDot (g, X (treble), Y (decayAt (treble)), 7.0f, high);

        const auto decay = std::max (param ("Decay", 2.2f), 0.1f);
        drawVisualCaption (g, choiceTextOf (*effect, "Program").toUpperCase() + tr ("  -  DECAY ") + juce::String ((double) decay, 1) + " s",
                           juce::Justification::topLeft, colour, { gx, gy, gw, gh });
        // The three labels are a single text spaced with blanks. It starts at 0.22 of the width
        // because 100 Hz lies at log(100 / 20) / log(1000) = 0.233 of the axis.
        drawVisualCaption (g, "100        1k        10k", juce::Justification::bottomLeft, plotText (textDim),
                           { gx + 0.22f * gw, gy, std::max (0.78f * gw, 0.0f), gh });

        const auto rowGap = std::min (0.44f * w, 8.0f);
        const auto rx = x + 0.56f * w + rowGap + 2.0f;
        const auto rw = std::max (0.44f * w - rowGap - 4.0f, 0.0f);
        const auto rowHeight = gh / 3.0f;
        const auto pre = param ("Pre-Delay", 48.0f) / 1000.0f;
        struct Row
        {
            const char* name;
            float hz;
            juce::Colour colour;
        };
        const Row rows[] = { { "HIGH", 8000.0f, high }, { "MID", 1000.0f, colour }, { "LOW", 150.0f, low } };
        // One time span for the three rows, so their tails can be compared by length. It covers
        // the pre-delay and three quarters of the longest decay, 1 s at least: 0.048 s and 2.2 s
        // give about 1.7 s.
        auto rowSpan = 1.0f;
        for (const auto& row : rows)
            rowSpan = std::max (rowSpan, pre + 0.75f * decayAt (row.hz));
        for (int r = 0; r < 3; ++r)
        {
            const auto& row = rows[r];
            const juce::Rectangle<float> box (rx, gy + (float) r * rowHeight, rw, rowHeight - 3.0f);
            g.setColour (juce::Colour (0xff17171b));
            g.fillRoundedRectangle (box, 2.0f);
            const auto d = decayAt (row.hz);
            const auto columns = (int) rw;
            // With columns - 1 as divisor the last column stands exactly at the end of the span. A
            // row of one column would divide by 0, hence the 1.
            const auto divisor = columns >= 3 ? columns - 1 : 1;
            g.setColour (alphaByte (row.colour, 0xd9));
            for (int j = 0; j < columns; ++j)
            {
                const auto t = rowSpan * (float) j / (float) divisor;
                if (t < pre)
                    continue;
                const auto e = t - pre;
                // The tail falls by 60 dB over the band's decay time. The second factor is a short
                // rise that is complete after a thirtieth of a second, so the tail swells out of
                // the pre-delay instead of starting with a hard edge.
                const auto env = std::pow (10.0f, -3.0f * e / d) * std::min (30.0f * e, 1.0f);
                // The sine depends on the column and the row alone, so the texture varies between
                // 0.6 and 1 yet is the same at every paint.
                const auto bar = env * (0.6f + 0.4f * std::abs (std::sin (12.9898f * (float) j + 78.233f * (float) r))) * (rowHeight - 3.0f - 4.0f);
                g.fillRect (rx + (float) j, box.getCentreY() - bar / 2.0f, 1.0f, bar);
            }
            drawVisualCaption (g, studioRowText (row.name, d), juce::Justification::topLeft, row.colour, box);
        }
    }
};

//==============================================================================
class GateReverbVisual final : public Visual
{
public:
    using Visual::Visual;

    /** 0 none, 1 the hold end, 2 the release end (taken only in the plot's lower half). */
    int handleAt (juce::Point<float> p) const
    {
        // Works on the geometry of the last paint, so the pointer is compared with the handles as
        // they are on screen.
        const auto& plot = geometry.plot;
        const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
        // Accepts 6 px around the plot, so the handles can be gripped at its edges. Written as a
        // negated condition, the test also turns away a coordinate that is NaN.
        if (! (p.x >= px - 6.0f && p.x < px - 6.0f + std::max (pw + 12.0f, 0.0f) && p.y >= py - 6.0f && p.y < py - 6.0f + std::max (ph + 12.0f, 0.0f)))
            return 0;
        const auto release = param ("Release", 40.0f);
        const auto xr = px + (release / 1000.0f + geometry.preDelaySeconds + geometry.holdSeconds) * pw / geometry.spanSeconds;
        // The release handle is tested first and only in the lower half. With a short release both
        // handles are within 9 px of the pointer; the lower half then takes the release and the
        // upper half the hold, matching where their dots are drawn.
        if (std::abs (p.x - xr) < 9.0f && p.y > py + ph / 2.0f)
            return 2;
        const auto xh = px + (geometry.preDelaySeconds + geometry.holdSeconds) * pw / geometry.spanSeconds;
        return std::abs (p.x - xh) < 9.0f ? 1 : 0;
    }

    void mouseMove (const juce::MouseEvent& e) override
    {
        setMouseCursor (handleAt (e.position) != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    }

    // The handle is chosen once at the press and kept until mouseUp, so the drag goes on when the
    // pointer runs ahead of the handle or leaves the plot.
    void mouseDown (const juce::MouseEvent& e) override { dragHandle = handleAt (e.position); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (dragHandle == 0)
            return;
        const auto index = findParam (*effect, dragHandle == 1 ? "Hold" : "Release");
        // An effect without the parameter, or without a description for it, leaves the drag
        // without effect; snapDraggedValue needs the description for the range.
        const auto* info = index >= 0 ? effect->paramInfo (index) : nullptr;
        if (info == nullptr)
            return;
        const auto& plot = geometry.plot;
        // The inverse of GateReverbGeometry::xAt. In a plot 350 px wide that spans 0.7 s, a
        // pointer 175 px from the left edge is at 0.35 s. With 20 ms of pre-delay, dragging the
        // hold then asks for 330 ms; the release has the hold taken off as well.
        const auto q = (e.position.x - plot.getX()) / std::max (plot.getWidth(), 1.0f) * geometry.spanSeconds;
        const auto seconds = dragHandle == 1 ? q - geometry.preDelaySeconds : q - geometry.preDelaySeconds - geometry.holdSeconds;
        effect->setParamClamped (index, snapDraggedValue (*info, seconds * 1000.0f, e.mods.isCommandDown()));
    }

    void mouseUp (const juce::MouseEvent&) override { dragHandle = 0; }

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        // Stored in the member because handleAt and mouseDrag need the same scale that this
        // picture uses.
        geometry = gateReverbGeometry (*effect, area);
        const auto& plot = geometry.plot;
        const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight(), pb = plot.getBottom();
        const auto pre = geometry.preDelaySeconds, hold = geometry.holdSeconds, release = geometry.releaseSeconds;
        const auto span = geometry.spanSeconds;
        const auto decay = std::max (param ("Decay", 2.5f), 0.1f);
        const auto holdEnd = pre + hold, releaseEnd = holdEnd + release;
        const auto yc = py + ph / 2.0f;
        const auto amplitude = 0.42f * ph;
        const auto columns = (int) std::max (pw, 0.0f);
        const auto X = [&] (float t)
        { return geometry.xAt (t); };
        const auto colour = accent();
        const auto amber = juce::Colour (0xfff0b44a);
        // The display's own limit for open, -6 dB, which is not the -1.5 dB of gateIsOpen. It
        // drives the brightness of the wave, the lamp and the gate caption together.
        const auto open = liveGainDb() > -6.0f;

        drawGrid (g, plot, 8, 4, juce::Colour (gridColour));

        if (columns > 0)
        {
            juce::Path ungated, dashed;
            // Every second pixel is enough for the smooth reference curve, which shows the same
            // decay without a gate.
            for (int i = 0; i < columns; i += 2)
            {
                const auto t = span * (float) i / (float) columns;
                const auto env = t < pre ? 0.0f : std::pow (10.0f, -3.0f * (t - pre) / decay);
                if (i == 0)
                    ungated.startNewSubPath (px + (float) i, yc - amplitude * env);
                else
                    ungated.lineTo (px + (float) i, yc - amplitude * env);
            }
            const float onOff[] = { 4.0f, 4.0f };
            // createDashedStroke returns the outline of the dashes as a shape, so the result is
            // filled and not stroked.
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, ungated, onOff, 2);
            g.setColour (juce::Colour (0x40ffffff));
            g.fillPath (dashed);
        }
        drawVisualCaption (g, tr ("without the gate"), juce::Justification::topLeft, plotText (textDim),
                           { px + 0.6f * pw, py, std::max (0.4f * pw, 0.0f), ph });

        g.setColour (alphaByte (colour, open ? 242 : 140));
        for (int i = 0; i < columns; ++i)
        {
            const auto t = span * (float) i / (float) columns;
            // The gate's gain over time: 0 during the pre-delay, 1 during the hold, then a
            // straight line down to 0. With no pre-delay, 250 ms hold and 40 ms release, t = 0.27
            // s gives 0.5. The floor of 1 ms avoids dividing by a release of 0.
            const auto gate = t < pre ? 0.0f : (t < holdEnd ? 1.0f : std::max (1.0f - (t - pre - hold) / std::max (release, 0.001f), 0.0f));
            const auto env = std::pow (10.0f, -3.0f * std::max (t - pre, 0.0f) / decay);
            // Keyed by the column, so the texture of the wave stands still while the display
            // repaints. Bars under 0.3 px to a side are left out.
            const auto a = (0.55f + 0.45f * jitter ((uint32_t) i * 0x9E3779B1u, 0x1DAA5u)) * env * gate * amplitude;
            if (a > 0.3f)
                g.fillRect (px + (float) i, yc - a, 1.0f, 2.0f * a);
        }

        g.setColour (juce::Colour (0xffffffff));
        g.fillRect (X (pre) - 1.5f, yc - 1.1f * amplitude, 3.0f, 2.2f * amplitude);

        // The outline of the gate as one open line: flat, up at the end of the pre-delay, along
        // the hold, sloping through the release and flat again. The two dots that follow mark its
        // movable corners, the same points that handleAt looks for.
        juce::Path shape;
        shape.startNewSubPath (px, pb - 1.0f);
        shape.lineTo (X (pre), pb - 1.0f);
        shape.lineTo (X (pre), py + 2.0f);
        shape.lineTo (X (holdEnd), py + 2.0f);
        shape.lineTo (X (releaseEnd), pb - 1.0f);
        shape.lineTo (px + pw, pb - 1.0f);
        g.setColour (amber);
        g.strokePath (shape, sharpStroke (2.0f));
        for (auto centre : { juce::Point<float> (X (holdEnd), py + 2.0f), juce::Point<float> (X (releaseEnd), pb - 1.0f) })
        {
            const juce::Rectangle<float> dot (centre.x - 5.0f, centre.y - 5.0f, 10.0f, 10.0f);
            g.setColour (amber);
            g.fillEllipse (dot);
            g.setColour (juce::Colour (0xff121215));
            g.drawEllipse (dot, 1.5f);
        }

        // The hold and hit captions lie over the wave, so they stand on plates of the plot's own
        // ground, drawn after the gate's outline so that nothing crosses their letters.
        drawPlatedCaption (g, gateHoldText (hold * 1000.0f), juce::Justification::centred, amber, geometry.holdCaptionArea());
        const auto hit = tr ("HIT"); // its box as wide as its word ("PUKULAN" was cut at 40 px)
        drawPlatedCaption (g, hit, juce::Justification::topLeft, juce::Colour (0xffffffff),
                           geometry.hitCaptionArea (captionFont().getStringWidthFloat (hit)));
        {
            // Right of its handle, or left of it where the plot would cut the words.
            const auto text = gateReleaseText (release * 1000.0f);
            // Measured with the caption font plus 14 px, which covers the 6 px that captionBox
            // takes off each side and leaves 2 px to spare for the backing.
            const auto width = std::ceil (captionFont().getStringWidthFloat (text)) + 14.0f;
            const bool fitsRight = X (releaseEnd) + 4.0f + width <= px + pw + 6.0f;
            drawVisualCaption (g, text, fitsRight ? juce::Justification::centredLeft : juce::Justification::centredRight, amber,
                               { fitsRight ? X (releaseEnd) + 4.0f : X (releaseEnd) - 4.0f - width, pb - 18.0f, width, 16.0f });
        }
        drawVisualCaption (g, "0", juce::Justification::centredLeft, plotText (textDim), { px - 4.0f, pb, 30.0f, 14.0f });
        drawVisualCaption (g, gateSpanText (span), juce::Justification::centredRight, plotText (textDim), { px + pw - 70.0f, pb, 74.0f, 14.0f });

        const auto x = area.getX();
        // The key meter stands in the left strip of the area, at most 30 px wide, with its bar
        // centred there; the gate plot has its own rectangle in the geometry.
        const auto stripCentre = x + std::min (area.getWidth(), 30.0f) / 2.0f;
        g.setColour (juce::Colour (0xff151517));
        g.fillRoundedRectangle (stripCentre - 6.0f, py, 12.0f, ph, 2.0f);
        // Readout 1 is the key level in dB, shown on -60 to 0 dB. The threshold marker further
        // down uses the same scale, so level and marker can be compared directly.
        const auto levelRaw = (effect->readouts[1].load (std::memory_order_relaxed) + 60.0f) / 60.0f;
        const auto level = std::isfinite (levelRaw) ? std::clamp (levelRaw, 0.0f, 1.0f) : 0.0f;
        const auto yl = pb - level * ph;
        g.setColour (juce::Colour (meterGreen));
        g.fillRect (stripCentre - 5.0f, yl, 10.0f, pb - 1.0f - yl);
        const auto threshold = param ("Threshold", -30.0f);
        const auto ty = pb - std::clamp ((threshold + 60.0f) / 60.0f, 0.0f, 1.0f) * ph;
        g.setColour (amber);
        g.fillRect (stripCentre - 10.0f, ty - 1.0f, 20.0f, 2.0f);
        drawVisualCaption (g, tr ("THR"), juce::Justification::centred, amber, { x - 4.0f, ty - 15.0f, 40.0f, 14.0f });
        drawVisualCaption (g, tr ("KEY"), juce::Justification::centred, plotText (textDim), { x - 4.0f, pb, 40.0f, 14.0f });

        if (open)
        {
            // The wide translucent dot goes first as a glow, with the solid lamp over it. A shut
            // gate gets the dark lamp without a glow.
            fillDot (g, stripCentre, py - 9.0f, 18.0f, juce::Colour (0x59f0b44a));
            fillDot (g, stripCentre, py - 9.0f, 10.0f, amber);
        }
        else
        {
            fillDot (g, stripCentre, py - 9.0f, 10.0f, juce::Colour (0xff3a3226));
        }
        drawVisualCaption (g, open ? tr ("GATE OPEN") : tr ("GATE SHUT"), juce::Justification::centredRight,
                           open ? amber : juce::Colour (0xff6a5a40), { px, py - 16.0f, pw, 16.0f });
    }

    // Written by drawVisual and read by the mouse handlers. Until the first paint it holds the
    // default times and an empty plot.
    GateReverbGeometry geometry;
    // 0 for no drag, 1 for the hold and 2 for the release, as handleAt returns them.
    int dragHandle = 0;
};

//==============================================================================
// The LFO clock of the moving displays (ms); tests set their own.
double systemClockMs() { return juce::Time::getMillisecondCounterHiRes(); }
// Shared by the moving displays and exchanged through setEffectVisualClock, which puts the system
// clock in place of a null pointer.
VisualClock visualClock = systemClockMs;

/** A text on one line in a box rounded to whole pixels (halves to even), shortened with an ellipsis. */
void drawBoxText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification)
{
    const auto r = juce::Rectangle<float> ((float) std::nearbyint (box.getX()), (float) std::nearbyint (box.getY()),
                                           (float) std::nearbyint (box.getWidth()), (float) std::nearbyint (box.getHeight()));
    g.drawText (text, r, justification, true);
}

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

/** A path through points stroked with curved joints and rounded ends. */
void strokeSmooth (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The first point has to open a sub-path: in JUCE a lineTo on an empty path begins at the origin,
// which would draw a stray line from the top left corner.
void addPoint (juce::Path& path, bool first, juce::Point<float> p)
{
    if (first)
        path.startNewSubPath (p);
    else
        path.lineTo (p);
}

/** A 1 px vertical line at whole column x from y1 to y2 (nothing unless y2 > y1). */
void verticalLine (juce::Graphics& g, float x, float y1, float y2)
{
    if (y2 > y1)
        g.drawVerticalLine ((int) x, y1, y2);
}

/** Grid lines at whole pixels of the columns and rows, over the full area. */
void drawWholeGrid (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows)
{
    // Differs from drawGrid in using JUCE's whole-pixel line calls and a fixed colour. The
    // vertical lines need no height test here because verticalLine skips empty ones itself.
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colour (gridColour));
    for (int k = 1; k < columns; ++k)
        verticalLine (g, std::trunc (x + (float) k * w / (float) columns), y, y + h);
    if (w > 0.0f)
        for (int k = 1; k < rows; ++k)
            g.drawHorizontalLine ((int) std::trunc (y + (float) k * h / (float) rows), x, x + w);
}

/** The centre axes of the colour curves and the voice pad. */
void drawAxes (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0xff3a3a42));
    if (area.getWidth() > 0.0f)
        g.fillRect (area.getX(), std::trunc (area.getY() + area.getHeight() / 2.0f), area.getWidth(), 1.0f);
    if (area.getHeight() > 0.0f)
        g.fillRect (std::trunc (area.getX() + area.getWidth() / 2.0f), area.getY(), 1.0f, area.getHeight());
}

/** The small arrow over a notch or a harmonic marker, pointing down at its line. */
void fillMarkerArrow (juce::Graphics& g, float x, float top)
{
    // Ten pixels wide and 9 high, with the tip 11 px below top. It uses the colour already set on
    // g, so callers draw the marker's line first and then this arrow in the same colour.
    juce::Path arrow;
    arrow.addTriangle (x - 5.0f, top + 2.0f, x + 5.0f, top + 2.0f, x, top + 11.0f);
    g.fillPath (arrow);
}

/** A visual shown to accessibility clients: the description follows the picture, set only when
    its text changed (a screen reader then hears no repeated update). The component's property
    "descriptionUpdates" counts the changes. */
class DescribedVisual : public Visual
{
public:
    using Visual::Visual;

protected:
    // Called at the end of drawVisual, thus on every paint, many times a second for a moving
    // display. The comparison with the current description keeps this from announcing the same
    // text again and again.
    void describe (const juce::String& text)
    {
        if (text == getDescription())
            return;
        setDescription (text);
        getProperties().set ("descriptionUpdates", (int) getProperties()["descriptionUpdates"] + 1);
    }
};

//==============================================================================
class NonLinVisual final : public Visual
{
public:
    using Visual::Visual;

    void mouseMove (const juce::MouseEvent& e) override
    {
        setMouseCursor (overHandle (e.position) ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    }

    // As with the gate's handles, the grip is decided at the press. A press beside the handle
    // leaves draggingLength false and the drag does nothing.
    void mouseDown (const juce::MouseEvent& e) override { draggingLength = overHandle (e.position); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        const auto index = findParam (*effect, "Length");
        const auto* info = index >= 0 ? effect->paramInfo (index) : nullptr;
        if (info == nullptr || ! draggingLength)
            return;
        // The pointer is read in the scale of the last paint. Nothing is repainted here: the next
        // tick finds the changed parameter and draws the new scale, since the display itself does
        // not animate.
        effect->setParamClamped (index, snapDraggedValue (*info, nonLinDraggedLengthMs (shown, e.position.x), e.mods.isCommandDown()));
    }

    void mouseUp (const juce::MouseEvent&) override { draggingLength = false; }

private:
    bool overHandle (juce::Point<float> p) const { return nonLinOverHandle (shown, param ("Length", 250.0f), p); }

    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        // Kept for overHandle and mouseDrag, which must judge the pointer by the picture on
        // screen.
        shown = nonLinGeometry (*effect, area);
        const auto& plot = shown.plot;
        const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
        const auto shapeValue = param ("Shape", 0.0f);
        // Rounded to the nearest choice, so 1.6 becomes 2. The clamp comes before the rounding to
        // keep huge values within the range of int, and a value that is not finite falls back to
        // shape 0.
        const auto shape = std::isfinite (shapeValue) ? juce::roundToInt (std::clamp (shapeValue, -8.0f, 8.0f)) : 0;
        const auto density = param ("Density", 80.0f);
        const auto colour = accent();
        const auto amber = juce::Colour (0xfff0b44a);

        drawGrid (g, plot, 8, 4, juce::Colour (gridColour));

        const auto yc = py + ph / 2.0f;
        const auto A = 0.46f * ph;
        juce::Path upper, lower;
        // 61 points over the tail fraction 0 to 1. xAt adds the pre-delay and the time scale, so
        // the envelope starts at the pre-delay and ends at the stop line.
        for (int i = 0; i <= 60; ++i)
        {
            const auto t = (float) i / 60.0f;
            const auto env = nonLinEnvelope (shape, t);
            addPoint (upper, i == 0, { shown.xAt (t), yc - env * A });
            addPoint (lower, i == 0, { shown.xAt (t), yc + env * A });
        }
        g.setColour (juce::Colour (0xb2ffffff));
        g.strokePath (upper, sharpStroke (1.2f));
        g.strokePath (lower, sharpStroke (1.2f));

        const auto bright = colour.brighter (0.35f);
        uint32_t k = 0;
        // k starts at 0 on every paint and steps by a fixed amount, wrapping as unsigned numbers
        // may. Reflection number n thus has the same place each time, and a higher Density adds
        // new ones without moving those already drawn.
        for (int n = nonLinReflectionCount (density); n > 0; --n, k += 0x9E3779B1u)
        {
            const auto t1 = jitter (k, 0x6CC5Du);
            // Left reflections rise from the centre and right ones hang below it, each between 55
            // and 100 % of the envelope at its place.
            const auto h1 = (0.55f + 0.45f * jitter (k, 0x76A94u)) * nonLinEnvelope (shape, t1) * A;
            g.setColour (colour);
            g.fillRect (shown.xAt (t1) - 0.7f, yc - h1, 1.4f, h1);
            // The right partner sits up to 1 % of the tail earlier or later than the left one. The
            // clamp keeps it within the tail, where the envelope is defined.
            const auto t2 = std::clamp (t1 + 0.02f * (jitter (k, 0x808CBu) - 0.5f), 0.0f, 1.0f);
            const auto h2 = (0.55f + 0.45f * jitter (k, 0x8A702u)) * nonLinEnvelope (shape, t2) * A;
            g.setColour (bright);
            g.fillRect (shown.xAt (t2) - 0.7f, yc, 1.4f, h2);
        }

        if (pw > 0.0f)
        {
            g.setColour (juce::Colour (0x33ffffff));
            g.fillRect (px, std::trunc (yc), pw, 1.0f);
        }
        const auto dim = plotText (textDim);
        drawVisualCaption (g, "L", juce::Justification::topLeft, dim, { px, py, 20.0f, ph });
        drawVisualCaption (g, "R", juce::Justification::bottomLeft, dim, { px, py, 20.0f, ph });

        const auto stopX = shown.stopX();
        g.setColour (amber);
        g.fillRect (stopX - 1.0f, py, 2.0f, ph);
        drawVisualCaption (g, tr ("STOP"), juce::Justification::topLeft, amber, { stopX + 2.0f, py - 2.0f, 50.0f, 16.0f });

        // The bracket lies 9 px below the plot and spans from the end of the pre-delay to the stop
        // line. The dot at its right end marks the handle for the length.
        const auto hy = py + ph + 9.0f;
        const auto preX = shown.preX();
        juce::Path bracket;
        bracket.startNewSubPath (preX, hy - 5.0f);
        bracket.lineTo (preX, hy);
        bracket.lineTo (stopX, hy);
        bracket.lineTo (stopX, hy - 5.0f);
        g.setColour (amber);
        g.strokePath (bracket, sharpStroke (1.5f));
        g.fillEllipse (stopX - 5.0f, hy - 5.0f, 10.0f, 10.0f);
        drawVisualCaption (g, nonLinLengthText (shown.lengthSeconds * 1000.0f), juce::Justification::centred, amber,
                           { preX, hy + 1.0f, stopX - preX, 14.0f });
        drawVisualCaption (g, nonLinHeader (*effect), juce::Justification::centredRight, colour, { px, py - 16.0f, pw, 16.0f });
    }

    // Filled by drawVisual and read by the mouse handlers; before the first paint it holds the
    // defaults with an empty plot.
    NonLinGeometry shown;
    bool draggingLength = false;
};

//==============================================================================
class ModVisual final : public Visual
{
public:
    // One class for five effects; the type code chooses between the swept response (21 and 22),
    // the voices (7) and the single LFO wave (18 and 26).
    ModVisual (InsertEffect& e, juce::String section, int code) : Visual (e, std::move (section)), typeCode (code) {}

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawGrid (g, area, 6, 4, juce::Colour (gridColour));
        const auto rate = modRateHz (*effect);
        // The phase in cycles is the clock times the rate: 1250 ms at 2 Hz is 2.5 cycles. It is
        // worked out afresh from the clock, so the display keeps no phase of its own between
        // paints and a test clock gives a repeatable picture.
        const auto clockMs = visualClock != nullptr ? visualClock() : systemClockMs();
        const auto phase = clockMs * 0.001 * rate;
        const auto colour = accent();

        if (typeCode == 21 || typeCode == 22)
        {
            const auto lfo = std::sin (juce::MathConstants<double>::twoPi * phase);
            juce::Path curve;
            for (int i = 0; i <= 200; ++i)
            {
                const auto u = (float) i / 200.0f;
                const auto v = sweepResponse (*effect, typeCode, u, std::isfinite (lfo) ? lfo : 0.0);
                // A response of 0 lies 8 px above the bottom edge and one of 1 lies 20 px below
                // the top, which leaves the rate caption free.
                addPoint (curve, i == 0, { x + u * w, (y + h - 8.0f) - v * (h - 28.0f) });
            }
            g.setColour (colour);
            strokeSmooth (g, curve, 1.8f);
            drawVisualCaption (g, juce::String (rate, 2) + " Hz", juce::Justification::topRight, colour, area);
            return;
        }

        const auto yc = y + h / 2.0f;
        const auto A = 0.34f * h;
        if (typeCode == 7)
        {
            const auto voices = chorusVoiceCount (*effect);
            // At least 35 % of the amplitude remains at a Depth of 0, so the traces never collapse
            // into one flat line; 50 % gives 0.675.
            const auto s = param ("Depth", 50.0f) / 100.0f * 0.65f + 0.35f;
            // Counts down so that voice 0, the bright and thicker one, is drawn last and lies over
            // the others.
            for (int k = voices - 1; k >= 0; --k)
            {
                juce::Path trace;
                for (int j = 0; j <= 200; ++j)
                {
                    // Two cycles across the width, with the voices spread evenly over one cycle:
                    // among 4 voices, voice 1 is a quarter of a cycle away from voice 0.
                    const auto v = std::sin (-juce::MathConstants<float>::twoPi * ((float) j / 100.0f + (float) k / (float) voices));
                    addPoint (trace, j == 0, { x + (float) j * w / 200.0f, yc + v * A * s });
                }
                g.setColour (k == 0 ? colour : alphaByte (colour, 0x73));
                strokeSmooth (g, trace, k == 0 ? 2.0f : 1.4f);
            }
            drawVisualCaption (g, juce::String (voices) + tr (" VOICES  ") + juce::String (rate, 2) + " Hz", juce::Justification::topRight, colour,
                               area);
            return;
        }

        const auto shape = choiceTextOf (*effect, "Shape");
        const auto depth = param ("Depth", 60.0f) / 100.0f;
        // Only type 18 has a centre. At 100 % it shifts the whole wave up by 0.4 of the amplitude,
        // and the marker below uses the same shift.
        const auto centre = typeCode == 18 ? param ("Centre", 0.0f) / 100.0f : 0.0f;
        juce::Path wave;
        for (int j = 0; j <= 200; ++j)
            addPoint (wave, j == 0, { x + (float) j * w / 200.0f, yc - (lfoShapeValue ((double) j / 100.0, shape) * depth + 0.4f * centre) * A });
        g.setColour (colour);
        strokeSmooth (g, wave, 2.0f);

        // The wave shows two cycles, so the phase is reduced to 0 .. 2 and halved to a share of
        // the width: a phase of 2.5 leaves 0.5 and gives 0.25. Doubling it again for lfoShapeValue
        // puts the marker exactly on the drawn line.
        const auto mpos = std::isfinite (phase) ? (float) ((phase - 2.0 * std::floor (phase / 2.0)) / 2.0) : 0.0f;
        const juce::Point<float> marker (x + mpos * w, yc - (depth * lfoShapeValue (2.0 * mpos, shape) + 0.4f * centre) * A);
        if (h > 0.0f)
        {
            g.setColour (alphaByte (plotText (textBright), 0x66));
            g.fillRect (std::trunc (marker.x), y, 1.0f, h);
        }
        const juce::Rectangle<float> dot (marker.x - 4.5f, marker.y - 4.5f, 9.0f, 9.0f);
        g.setColour (plotText (textBright));
        g.fillEllipse (dot);
        g.setColour (colour);
        g.drawEllipse (dot, 2.0f);
        if (typeCode == 18)
        {
            drawVisualCaption (g, "L", juce::Justification::topLeft, plotText (textDim), area);
            drawVisualCaption (g, "R", juce::Justification::bottomLeft, plotText (textDim), area);
        }
    }

    int typeCode;
};

//==============================================================================
class ColourVisual final : public Visual
{
public:
    ColourVisual (InsertEffect& e, juce::String section, int code) : Visual (e, std::move (section)), typeCode (code) {}

private:
    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto right = x + w, bottom = y + h;
        const auto yc = y + h / 2.0f;
        drawGrid (g, area, 4, 4, juce::Colour (gridColour));
        drawAxes (g, area);
        g.setColour (juce::Colour (0xff44444c));
        g.drawLine (x, bottom, right, y, 1.0f);

        const auto colour = accent();
        juce::Path curve;
        for (int i = 0; i <= 160; ++i)
        {
            const auto in = (float) i / 80.0f - 1.0f;
            // Runs the effect's static curve from -1 to 1 in steps of 1/80. A result that is not
            // finite is drawn as 0, since the clamp alone would let NaN into the path.
            const auto raw = colourTransfer (*effect, typeCode, in);
            const auto out = std::isfinite (raw) ? std::clamp (raw, -1.0f, 1.0f) : 0.0f;
            addPoint (curve, i == 0, { x + (in + 1.0f) * w / 2.0f, yc - 0.46f * h * out });
        }
        g.setColour (colour);
        strokeSmooth (g, curve, 2.2f);

        const auto levels = colourHarmonicLevels (*effect, typeCode);
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const auto level = levels[i];
            // One bar for each of the harmonics 2 to 8: 38 px at level 1 and 1.5 px at least, so
            // an absent harmonic still shows its place.
            const auto height = std::max (38.0f * level, 1.5f);
            // Strong harmonics are also more opaque: level 0 gives an alpha of 89, level 1 one of
            // 217. The caption sits above the tallest possible bar, which ends 50 px over the
            // bottom edge.
            g.setColour (alphaByte (colour, (int) std::lround ((0.35f + 0.5f * level) * 255.0f)));
            g.fillRect (right - 96.0f + 12.0f * (float) i, bottom - 12.0f - height, 9.0f, height);
        }
        drawVisualCaption (g, tr ("HARMONICS"), juce::Justification::centredRight, plotText (textDim), { right - 116.0f, bottom - 68.0f, 110.0f, 14.0f });
    }

    int typeCode;
};

//==============================================================================
class ToneVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawGrid (g, area, 6, 4, juce::Colour (gridColour));
        const auto wave = choiceTextOf (*effect, "Wave");
        const auto yc = y + h / 2.0f;
        const auto A = 0.36f * h;
        // A fixed seed gives the noise waves the same trace at every paint, so resizing or
        // repainting does not make the picture jump.
        juce::Random rng (7);
        // Carried by reference from point to point as the pink noise state. The points must
        // therefore be computed once each and from left to right.
        float pink = 0.0f;
        juce::Path trace;
        for (int i = 0; i <= 260; ++i)
            addPoint (trace, i == 0, { x + (float) i / 260.0f * w, yc - toneTraceValue (wave, i, rng, pink) * A });
        const auto colour = accent();
        g.setColour (colour);
        strokeSmooth (g, trace, 1.8f);
        drawVisualCaption (g, toneCaption (*effect), juce::Justification::topRight, colour, area);
    }
};

//==============================================================================
class VoiceVisual final : public Visual
{
public:
    using Visual::Visual;

    // The whole pad responds: a press sets both values at once, and a drag keeps setting them.
    // There is no handle to hit first.
    void mouseDown (const juce::MouseEvent& e) override { setFromMouse (e.getPosition(), e.mods); }
    void mouseDrag (const juce::MouseEvent& e) override { setFromMouse (e.getPosition(), e.mods); }

private:
    void setFromMouse (juce::Point<int> pos, juce::ModifierKeys mods)
    {
        // innerArea is empty before the first paint and in a very small frame, and a position on a
        // pad without size has no meaning.
        if (innerArea.getWidth() <= 0 || innerArea.getHeight() <= 0)
            return;
        const auto values = voicePadValues (innerArea, pos, mods.isCommandDown());
        // The two parameters are looked up separately, so an effect that lacks one of them still
        // gets the other.
        for (auto [name, value] : { std::pair<const char*, float> { "Pitch", values.x }, { "Formant", values.y } })
        {
            const auto index = findParam (*effect, name);
            if (index >= 0)
                effect->setParamClamped (index, value);
        }
        // Shows the new position at once instead of waiting for the next timer tick, which keeps
        // the dot under the pointer.
        repaint();
    }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawGrid (g, area, 4, 4, juce::Colour (gridColour));
        drawAxes (g, area);
        const auto pitch = param ("Pitch", 0.0f), formant = param ("Formant", 0.0f);
        // Both axes run from -12 to +12 semitones, with formant upwards. A pitch of +6 is 18 / 24,
        // three quarters of the width; 0 and 0 is the crossing of the axes.
        const juce::Point<float> p (x + (pitch + 12.0f) * w / 24.0f, y + (12.0f - formant) * h / 24.0f);
        const auto colour = accent();
        g.setColour (alphaByte (colour, 0x40));
        g.fillEllipse (p.x - 14.0f, p.y - 14.0f, 28.0f, 28.0f);
        g.setColour (colour);
        g.fillEllipse (p.x - 6.0f, p.y - 6.0f, 12.0f, 12.0f);
        const auto dim = plotText (textDim);
        drawVisualCaption (g, tr ("FORMANT +12"), juce::Justification::topLeft, dim, area);
        drawVisualCaption (g, "-12", juce::Justification::bottomLeft, dim, area);
        drawVisualCaption (g, tr ("PITCH +12 st"), juce::Justification::bottomRight, dim, area);
        drawVisualCaption (g, voiceCaption (pitch, formant), juce::Justification::topRight, colour, area);
    }
};

//==============================================================================
class PitchVisual final : public DescribedVisual
{
public:
    using DescribedVisual::DescribedVisual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        // The four readouts are, in order, the detected note, the target note, the deviation in
        // cents and a voiced flag. They are loaded once here, so that the big note, the bar, the
        // keys and the description agree with each other.
        const auto detected = effect->readouts[0].load (std::memory_order_relaxed);
        const auto target = effect->readouts[1].load (std::memory_order_relaxed);
        const auto cents = effect->readouts[2].load (std::memory_order_relaxed);
        const auto voiced = effect->readouts[3].load (std::memory_order_relaxed) > 0.5f;
        const auto layout = pitchLayout (area);
        const auto colour = accent();

        g.setColour (voiced ? colour : plotText (textDim));
        g.setFont (boldFont (std::min (0.9f * layout.note.getHeight(), 46.0f)));
        drawBoxText (g, voiced ? midiNoteName (detected) : juce::String ("-"), layout.note, juce::Justification::centred);
        g.setColour (plotText (textNormal));
        g.setFont (juce::Font (12.0f));
        drawBoxText (g, pitchDeviationText (voiced, cents, target), layout.deviation, juce::Justification::centredLeft);

        const auto& bar = layout.bar;
        g.setColour (juce::Colour (0xff101012));
        g.fillRoundedRectangle (bar, 3.0f);
        const auto cx = bar.getX() + bar.getWidth() / 2.0f;
        const auto B = bar.getHeight();
        g.setColour (juce::Colour (0x59ffffff));
        g.fillRect (cx - 0.5f, bar.getY(), 1.0f, B);
        if (voiced)
        {
            // Maps -50 to +50 cents onto the bar: +25 cents gives 0.5, halfway from the centre to
            // the right end. Larger deviations stop at the ends, and NaN or positive infinity puts
            // the marker in the middle.
            const auto t = cents < -50.0f ? -1.0f : (std::isfinite (cents) ? std::min (cents, 50.0f) / 50.0f : 0.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (cx + t * bar.getWidth() / 2.0f - 3.0f, bar.getY() + 1.0f, 6.0f, B - 2.0f, 2.0f);
        }

        const auto state = pitchKeyChordOf (*effect);
        g.setColour (plotText (textNormal));
        drawBoxText (g, pitchInfoText (state), layout.info, juce::Justification::centredLeft);

        const auto [root, scale] = pitchKeyboardKey (*effect, state);
        const auto chord = pitchChordTones (state);
        // The target's pitch class. In C++ the remainder of a negative number is negative, so 12
        // is added and the remainder taken again: -1 gives -1, then 11. The clamp before it keeps
        // the conversion to int in range.
        const auto tp = ((int) std::nearbyint (std::isfinite (target) ? std::clamp (target, -1.0e6f, 1.0e6f) : 0.0f) % 12 + 12) % 12;
        const auto kw = layout.keyWidth, ky = layout.keysY, kh = layout.keysHeight;
        for (int k = 0; k < 12; ++k)
        {
            // The keyboard begins at the root, not at C. k counts semitones above the root, which
            // is what pitchScaleHas wants, while the target and the chord bits use the absolute
            // pitch class: root 7 and k = 4 give 11.
            const auto pc = (k + root) % 12;
            auto keyColour = juce::Colour (pitchScaleHas (scale, k) ? 0xe6d8d8dc : 0x8034343b);
            // The sung target replaces the scale colour of its key. Chord tones are marked with a
            // ring on top, so a key can show both at once.
            if (voiced && pc == tp)
                keyColour = colour;
            g.setColour (keyColour);
            g.fillRoundedRectangle (bar.getX() + (float) k * kw + 1.0f, ky, kw - 2.0f, kh, 2.0f);
            if (((chord >> pc) & 1u) != 0)
            {
                g.setColour (juce::Colour (0xffff9f1c));
                g.drawRoundedRectangle (bar.getX() + (float) k * kw + 1.5f, ky + 0.5f, kw - 3.0f, kh - 1.0f, 2.0f, 1.6f);
            }
        }
        describe (pitchDescription (voiced, detected, cents, target, state));
    }
};

//==============================================================================
class FeedbackVisual final : public DescribedVisual
{
public:
    using DescribedVisual::DescribedVisual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawWholeGrid (g, area, 6, 3);
        g.setFont (juce::Font (9.0f));
        g.setColour (plotText (textDim));
        // The labels stand in a row of their own, 14 px high at the bottom; the notch lines end 16
        // px above the edge to stay clear of it.
        for (auto [hz, label] : { std::pair<float, const char*> { 100.0f, "100" }, { 200.0f, "200" }, { 500.0f, "500" }, { 1000.0f, "1k" }, { 2000.0f, "2k" }, { 5000.0f, "5k" } })
            drawBoxText (g, label, { std::trunc (feedbackX (hz, x, w)) - 14.0f, std::trunc (y + h) - 14.0f, 28.0f, 12.0f }, juce::Justification::centred);

        const auto red = juce::Colour (0xffe0594d);
        // Readouts 1 to 3 hold notch frequencies, while readout 0 is the number of notches and is
        // read after the loop.
        for (size_t i = 1; i <= 3; ++i)
        {
            const auto f = effect->readouts[i].load (std::memory_order_relaxed);
            // Written as a negation so that NaN is skipped too, along with zero and negative
            // values that mark an unused notch.
            if (! (f > 0.0f))
                continue;
            const auto xp = feedbackX (f, x, w);
            g.setColour (red);
            verticalLine (g, std::trunc (xp), y + 10.0f, y + h - 16.0f);
            fillMarkerArrow (g, xp, y);
            // The red stood at 4.4:1 on the plot: the notch's number is lifted as the plot's texts are.
            g.setColour (readableOn (red, plotFill, bodyTextContrast + 0.3));
            drawBoxText (g, feedbackNotchLabel (f), { std::trunc (xp + 6.0f), std::trunc (y + 2.0f), 60.0f, 12.0f }, juce::Justification::centredLeft);
        }
        const auto raw = effect->readouts[0].load (std::memory_order_relaxed);
        // The value is clamped before the conversion, because turning a float outside the range of
        // int into an int is undefined in C++.
        const auto count = std::isfinite (raw) ? (int) std::nearbyint (std::clamp (raw, -1.0e6f, 1.0e6f)) : 0;
        // Above the frequency labels' row, never over "5k".
        drawVisualCaption (g, feedbackCaption (count), juce::Justification::bottomRight, count > 0 ? red : plotText (textDim),
                           area.withTrimmedBottom (12.0f));
        describe (feedbackDescription (*effect));
    }
};

//==============================================================================
class LoudnessVisual final : public DescribedVisual
{
public:
    using DescribedVisual::DescribedVisual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        // The readouts hold the short-term loudness, the applied gain and the momentary loudness.
        // Each is loaded once, so the figure, the bar and the description show the same reading.
        const auto shortTerm = effect->readouts[0].load (std::memory_order_relaxed);
        const auto gain = effect->readouts[1].load (std::memory_order_relaxed);
        const auto momentary = effect->readouts[2].load (std::memory_order_relaxed);
        const auto target = param ("Target", -16.0f);
        const auto l = loudnessLayout (area);

        g.setColour (plotText (textNormal));
        g.setFont (boldFont (l.bigFont));
        drawBoxText (g, loudnessBigText (shortTerm), l.big, juce::Justification::centredRight);
        g.setColour (plotText (textDim));
        g.setFont (juce::Font (12.0f));
        drawBoxText (g, tr ("LUFS short-term"), l.label, juce::Justification::centredLeft);
        g.setColour (accent());
        drawBoxText (g, loudnessGainText (gain), l.gain, juce::Justification::centredLeft);

        const auto& bar = l.bar;
        g.setColour (juce::Colour (0xff101012));
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (juce::Colour (loudnessFillColour (shortTerm, target)));
        // loudnessFraction spreads -30 to 0 LUFS over the bar: -16 LUFS fills 14 / 30, about 47 %.
        g.fillRoundedRectangle (bar.getX(), bar.getY(), loudnessFraction (shortTerm) * bar.getWidth(), bar.getHeight(), 3.0f);
        g.setColour (juce::Colour (0xffffffff));
        // The target mark uses the same fraction as the fill, so the fill reaches it exactly when
        // the loudness meets the target. It sticks out 2 px above the bar to stay visible over the
        // fill.
        g.fillRect (bar.getX() + loudnessFraction (target) * bar.getWidth() - 1.0f, bar.getY() - 2.0f, 2.0f, l.barFull + 4.0f);

        g.setColour (plotText (textDim));
        g.setFont (juce::Font (9.0f));
        drawBoxText (g, loudnessBottomText (target, momentary), l.bottom, juce::Justification::centredTop);
        describe (loudnessDescription (shortTerm, target, gain));
    }
};

//==============================================================================
class CleanupVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto reduction = liveGainDb();
        const auto clicks = effect->readouts[1].load (std::memory_order_relaxed);
        // The layout takes the reduction because the width of the fill depends on it; the other
        // boxes are then read from the same structure.
        const auto l = cleanupLayout (area, reduction);
        g.setColour (plotText (textDim));
        g.setFont (boldFont (11.0f));
        drawBoxText (g, tr ("DE-PLOSIVE"), l.plosiveTitle, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xff101012));
        g.fillRoundedRectangle (l.bar, 3.0f);
        g.setColour (accent());
        g.fillRoundedRectangle (l.fill, 3.0f);
        g.setColour (plotText (textNormal));
        // Takes the fill's position but the whole bar's width, so the figure stays at the right
        // end instead of moving with the fill.
        drawBoxText (g, cleanupReductionText (reduction), l.fill.withWidth (l.bar.getWidth()), juce::Justification::centredRight);
        g.setColour (plotText (textDim));
        drawBoxText (g, tr ("CLICKS REPAIRED"), l.clicksTitle, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xffe0594d));
        g.setFont (boldFont (24.0f));
        drawBoxText (g, cleanupClicksText (clicks), l.clicks, juce::Justification::centredLeft);
    }
};

//==============================================================================
class HumVisual final : public Visual
{
public:
    using Visual::Visual;

private:
    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        drawWholeGrid (g, area, 8, 3);
        // For this effect readout 0 is a frequency in Hz and not a gain, despite the helper's
        // name; humFundamental turns it into the fundamental to draw.
        const auto f0 = humFundamental (liveGainDb());
        const auto harmonics = param ("Harmonics", 5.0f);
        // Held to -1 .. 1000 before the conversion to int, with 0 for a value that is not finite.
        // humMarkers then applies its own limit on frequency.
        const auto count = std::isfinite (harmonics) ? (int) std::nearbyint (std::clamp (harmonics, -1.0f, 1000.0f)) : 0;
        const auto colour = accent();
        g.setFont (juce::Font (9.0f));
        for (auto f : humMarkers (f0, count))
        {
            const auto xf = humX (f, x, w);
            g.setColour (colour);
            // The line stops 14 px above the bottom edge, just over the 11 px box with the
            // frequency in it.
            verticalLine (g, std::trunc (xf), y + 12.0f, y + h - 14.0f);
            fillMarkerArrow (g, xf, y);
            g.setColour (plotText (textDim));
            drawBoxText (g, juce::String ((int) std::nearbyint (f)), { std::trunc (xf) - 14.0f, std::trunc (y + h) - 13.0f, 28.0f, 11.0f },
                         juce::Justification::centred);
        }
        drawVisualCaption (g, humCaption (f0), juce::Justification::topRight, colour, area);
    }
};

//==============================================================================
class SampleDelayVisual final : public DescribedVisual
{
public:
    using DescribedVisual::DescribedVisual;

private:
    bool animates() const override { return false; }

    void drawVisual (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto mode = findParam (*effect, "Mode");
        // An effect without a Mode parameter counts as stereo, as does a value up to 0.5.
        const auto stereo = mode < 0 || effect->getParam (mode) <= 0.5f;
        const auto left = effect->readouts[0].load (std::memory_order_relaxed);
        const auto right = effect->readouts[1].load (std::memory_order_relaxed);
        const auto ix = x + 8.0f, iy = y + 4.0f, iw = std::max (w - 16.0f, 0.0f), ih = std::max (h - 8.0f, 0.0f);
        const auto rh = std::min (ih, 0.5f * ih);
        drawDelayRow (g, *this, { ix, iy, iw, rh }, "L", left);
        // The second row gets what the first leaves over, so the two together fill the height
        // exactly. Both rows draw the sample count reported by their own readout.
        drawDelayRow (g, *this, { ix, iy + rh, iw, ih - rh }, "R", right);
        drawVisualCaption (g, stereo ? tr ("stereo (both the same)") : tr ("dual mono"), juce::Justification::topRight, accent(), area);
        describe (sampleDelayDescription (stereo, left, right));
    }

    // Static, so the display is handed in just for its accent colour. The upper 45 % of the row is
    // the bar and the rest holds the figure.
    static void drawDelayRow (juce::Graphics& g, const SampleDelayVisual& visual, juce::Rectangle<float> row, const juce::String& letter, float samples)
    {
        const auto x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
        g.setColour (plotText (textDim));
        g.setFont (boldFont (11.0f));
        const auto lw = std::min (w, 16.0f);
        drawBoxText (g, letter, { x, y, lw, h }, juce::Justification::centred);
        const auto bh = std::min (h, 0.45f * h);
        const juce::Rectangle<float> bar (x + lw + 2.0f, y, std::max (w - lw - 4.0f, 0.0f), std::max (bh, 0.0f));
        g.setColour (juce::Colour (0xff101012));
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (visual.accent());
        g.fillRoundedRectangle (bar.withWidth (sampleDelayFillWidth (samples, bar.getWidth())), 3.0f);
        g.setColour (plotText (textNormal));
        g.setFont (boldFont (13.0f));
        drawBoxText (g, sampleDelayRowText (samples), { x + lw, y + bh, w - lw, h - bh }, juce::Justification::centredLeft);
    }
};

//==============================================================================
// The factory's table. Rows marked not built name displays that do not exist yet:
// their effects get none until they do.
constexpr EffectVisualRow visualRows[] = {
    { 2, "HistoryVisual", "Detector", true, nullptr, true },
    { 4, "TransferVisual", "Transfer", false, nullptr, true },
    { 5, "ReverbVisual", "Decay", false, nullptr, true },
    { 6, "DelayVisual", "Taps", false, nullptr, true },
    { 7, "ModVisual", "Voices", true, nullptr, true },
    { 9, "HistoryVisual", "Waveform", true, nullptr, true },
    { 10, "TransferVisual", "Transfer", false, nullptr, true },
    { 11, "DeEsserVisual", "Band", false, nullptr, true },
    { 16, "TransferVisual", "Transfer", false, nullptr, true },
    { 18, "ModVisual", "Position", true, nullptr, true },
    { 21, "ModVisual", "Sweep", true, nullptr, true },
    { 22, "ModVisual", "Sweep", true, nullptr, true },
    { 23, "ColourVisual", "Transfer", false, nullptr, true },
    { 24, "ColourVisual", "Transfer", false, nullptr, true },
    { 25, "ColourVisual", "Transfer", false, nullptr, true },
    { 26, "ModVisual", "LFO", true, nullptr, true },
    { 27, "ToneVisual", "Wave", false, nullptr, true },
    { 29, "DuckingVisual", "Key and reduction", true, nullptr, true },
    { 38, "GateReverbVisual", "Gate", false, nullptr, true },
    { 39, "NonLinVisual", "Reflections", false, nullptr, true },
    { 40, "VocalVerbVisual", "Voice and tail", true, nullptr, true },
    { 41, "StudioVerbVisual", "Decay per frequency", true, nullptr, true },
    { 51, "HumVisual", "Notch comb", true, nullptr, true },
    { 52, "LoudnessVisual", "Loudness", false, "Loudness", true },
    { 53, "CleanupVisual", "Working", false, nullptr, true },
    { 54, "FeedbackVisual", "Notches", false, "Notches", true },
    { 55, "VoiceVisual", "Pitch / Formant pad", true, nullptr, true },
    { 56, "PitchVisual", "Detected note", true, "Detected note", true },
    { 60, "SampleDelayVisual", "Delay", false, "Delay", true },
};

// The class is chosen by the type code alone; className in the row is just a label. A new row in
// the table therefore needs a case here too, or the effect falls to the default and gets no
// display.
std::unique_ptr<Visual> makeVisual (InsertEffect& effect, const EffectVisualRow& row)
{
    // The section name is translated when the row asks for it, and at creation time: an existing
    // display keeps the text it was built with.
    juce::String section (row.sectionName);
    if (row.sectionTranslated)
        section = tr (section);
    switch (row.typeCode)
    {
        case 2:
            return std::make_unique<HistoryVisual> (effect, (uint8_t) 0);
        case 9:
            return std::make_unique<HistoryVisual> (effect, (uint8_t) 1);
        // These three effects share one class, and the type code passed along tells it which curve
        // to draw. The modulation and colour cases below work the same way.
        case 4:
        case 10:
        case 16:
            return std::make_unique<TransferVisual> (effect, section, row.typeCode);
        case 5:
            return std::make_unique<ReverbVisual> (effect, section);
        case 6:
            return std::make_unique<DelayVisual> (effect, section);
        case 11:
            return std::make_unique<DeEsserVisual> (effect, section);
        case 29:
            return std::make_unique<DuckingVisual> (effect, section);
        case 38:
            return std::make_unique<GateReverbVisual> (effect, section);
        case 40:
            return std::make_unique<VocalVerbVisual> (effect, section);
        case 41:
            return std::make_unique<StudioVerbVisual> (effect, section);
        case 39:
            return std::make_unique<NonLinVisual> (effect, section);
        case 7:
        case 18:
        case 21:
        case 22:
        case 26:
            return std::make_unique<ModVisual> (effect, section, row.typeCode);
        case 23:
        case 24:
        case 25:
            return std::make_unique<ColourVisual> (effect, section, row.typeCode);
        case 27:
            return std::make_unique<ToneVisual> (effect, section);
        case 55:
            return std::make_unique<VoiceVisual> (effect, section);
        case 56:
            return std::make_unique<PitchVisual> (effect, section);
        case 54:
            return std::make_unique<FeedbackVisual> (effect, section);
        case 52:
            return std::make_unique<LoudnessVisual> (effect, section);
        case 53:
            return std::make_unique<CleanupVisual> (effect, section);
        case 51:
            return std::make_unique<HumVisual> (effect, section);
        case 60:
            return std::make_unique<SampleDelayVisual> (effect, section);
        default:
            return nullptr;
    }
}
} // namespace

void drawVisualCaption (juce::Graphics& g, const juce::String& text, juce::Justification justification, juce::Colour colour,
                        juce::Rectangle<float> area)
{
    // The backing is computed from the same text, justification and area as the letters, so the
    // two cannot drift apart. At 85 % opacity a trace below stays faintly visible without
    // disturbing the text. Colour and font remain set on g afterwards.
    const auto backing = captionBacking (text, justification, area);
    if (! backing.isEmpty())
    {
        g.setColour (plotFill.withAlpha (0.85f));
        g.fillRoundedRectangle (backing, 2.0f);
    }
    g.setColour (colour);
    g.setFont (captionFont());
    g.drawText (text, captionBox (area), justification, false);
}

// Returns a pointer into the constant table, valid as long as the program runs and not owned by
// the caller, or null for an effect without a row.
const EffectVisualRow* findEffectVisualRow (int typeCode)
{
    for (const auto& row : visualRows)
        if (row.typeCode == typeCode)
            return &row;
    return nullptr;
}

// Builds the display for an effect, or returns null if it has no row, the row is not marked built,
// or makeVisual knows no class for it. Callers have to expect null. The caller owns the component,
// and the effect has to outlive it.
std::unique_ptr<juce::Component> createEffectVisual (InsertEffect& effect)
{
    const auto* row = findEffectVisualRow (effect.typeCode());
    if (row == nullptr || ! row->built)
        return nullptr;
    auto visual = makeVisual (effect, *row);
    if (visual == nullptr)
        return nullptr;
    visual->setName (row->className);
    // Reverses the setting from Visual's constructor for the displays with a title. In the table
    // these are exactly the classes derived from DescribedVisual, which also keep a description up
    // to date.
    if (row->accessibleTitle != nullptr)
    {
        visual->setAccessible (true);
        visual->setTitle (tr (row->accessibleTitle));
    }
    return visual;
}

// Registers createEffectVisual as the factory, so the code in the controls can ask for a display
// without knowing the classes of this layer.
void installEffectVisuals() { setVisualFactory (createEffectVisual); }

// Returns the clock that was in use, so a test can put it back afterwards. Passing null selects
// the system clock, which keeps the stored pointer callable. Existing displays follow the change
// at their next paint.
VisualClock setEffectVisualClock (VisualClock clock)
{
    const auto previous = visualClock;
    visualClock = clock != nullptr ? clock : systemClockMs;
    return previous;
}
