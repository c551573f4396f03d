/*
 * Builds the editor panel of the studio preamp: knobs, buttons and a needle that shows the level
 * into the stage. The effect holds the state. A timer polls its parameters and, when one differs
 * from the last seen value, refresh() copies them into the controls and the needle's colours. The
 * same timer smooths the level reading into the needle. The selected model's row picks the gain
 * range, the red zone, the colours and the texts, so nearly everything drawn goes through row().
 */
#include "ui/editors/StudioPreampEditor.h"

#include "effects/colour/StudioPreamp.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace PreampUi
{
namespace
{
// Positions in the effect's parameter list. makeStudioPreampEditor() insists on nine parameters,
// so indices 0 to 8 exist.
constexpr int modelParam = 0, gainParam = 1, padParam = 2, highPassParam = 3, phaseParam = 4, autoLevelParam = 5, outputParam = 6, mixParam = 7,
              calibrationParam = 8;

// One row per model, in the order of the model buttons and of StudioPreamp::modelSpecs; the same
// row number indexes both tables.
const Look looks[] = {
    { 0xff1b222a, 0xff9fbdd4, "CLASS A TRANSISTOR STAGE WITH TRANSFORMERS", "Class A: transformers, thick low end" },
    { 0xff1b1c1f, 0xffc8a96a, "DISCRETE OP-AMP STAGE WITH TRANSFORMERS", "Discrete: high headroom, punchy" },
    { 0xff261c16, 0xffdd9a5c, "TWO TUBE STAGE", "Tube: even harmonics, warm" },
};

// Does not clamp, unlike lookOf(): the row must come from modelRow(), which yields 0 to 2.
const StudioPreamp::ModelSpec& specOf (int row) { return StudioPreamp::modelSpecs[(size_t) row]; }

/** The stage's maximum in dBu: where the model's stage runs out of level. */
float stageMaxOf (int row) { return specOf (row).driveDb; }

struct ScaleMark
{
    float value;
    juce::String text;
};

// Writes the numbers on a circle round a knob centred at (cx, 220), over a 300 degree sweep with 0
// degrees pointing up. For example, 6 on a scale of -12 to 12 gives 18 * 300 / 24 - 150 = 75
// degrees, right of the top.
void drawScaleMarks (juce::Graphics& g, const std::vector<ScaleMark>& marks, float cx, float size, float minimum, float maximum)
{
    // Written as a negation so that NaN limits leave here too; an empty range would divide by zero
    // below.
    if (! (maximum > minimum))
        return;
    g.setColour (goldui::ink());
    g.setFont (juce::Font (9.5f));
    const auto r = 0.66f * size;
    for (const auto& mark : marks)
    {
        const auto a = juce::degreesToRadians ((mark.value - minimum) * 300.0f / (maximum - minimum) - 150.0f);
        g.drawText (mark.text, juce::Rectangle<float> (cx + r * std::sin (a) - 15.0f, 220.0f - r * std::cos (a) - 6.0f, 30.0f, 12.0f),
                    juce::Justification::centred, true);
    }
}

juce::Font serifTitle()
{
    return juce::Font ("DejaVu Serif", 26.0f, juce::Font::plain).withExtraKerningFactor (0.28f);
}

juce::Font boldFont (float height, float kerning)
{
    auto font = juce::Font (height).withTypefaceStyle ("Bold");
    return kerning != 0.0f ? font.withExtraKerningFactor (kerning) : font;
}
} // namespace

// Clamps, so a button index beyond the table still gets a valid look.
const Look& lookOf (int row) { return looks[(size_t) juce::jlimit (0, 2, row)]; }

// Turns the stored model value into a table row. 1.4 gives 1, 1.5 gives 2, and values outside the
// range go to the nearest end.
int modelRow (float model)
{
    // NaN has no defined conversion to int, so it is caught before the rounding.
    if (std::isnan (model))
        return 0;
    return (int) std::round (juce::jlimit (0.0f, 2.0f, model));
}

// Picks the gain numbers: every multiple of ten in the range, then the ends where they are not
// multiples themselves. 15 to 67 gives 20, 30, 40, 50, 60, 15, 67. The result is not sorted, which
// does not matter to drawScaleMarks() because it places each mark by value.
std::vector<int> gainMarks (int minimum, int maximum)
{
    std::vector<int> marks;
    const auto first = (int) std::ceil (minimum / 10.0) * 10;
    for (int v = first; v <= maximum; v += 10)
        marks.push_back (v);
    if (minimum % 10 != 0)
        marks.push_back (minimum);
    // The top end gets its own number only when it is at least 5 above the last ten, so the two
    // don't crowd: 67 is added, 64 is not. A multiple of ten gives 0 here and is not listed twice.
    const auto below = (int) std::floor (maximum / 10.0) * 10;
    if (maximum - below >= 5)
        marks.push_back (maximum);
    return marks;
}

//==============================================================================
StageNeedle::StageNeedle() = default;
StageNeedle::~StageNeedle() = default;

float StageNeedle::angleOf (float dbu)
{
    // The negated test also sends NaN to the left end.
    if (! (dbu >= -30.0f))
        return -52.0f;
    return (std::min (dbu, 40.0f) + 30.0f) * 104.0f / 70.0f - 52.0f;
}

// Strokes part of the scale between two levels. The pivot at y 125 must match cy in paint(), or
// arc, ticks and pointer drift apart.
void StageNeedle::drawArc (juce::Graphics& g, juce::Colour colour, float cx, float from, float to) const
{
    juce::Path arc;
    arc.addCentredArc (cx, 125.0f, 84.0f, 84.0f, 0.0f, juce::degreesToRadians (angleOf (from)), juce::degreesToRadians (angleOf (to)), true);
    g.setColour (colour);
    // Butt ends stop exactly at their angle, so the normal and the red arc meet at stageMax
    // without overlapping.
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void StageNeedle::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cx = w / 2.0f, cy = 125.0f;
    g.setColour (goldui::face());
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (goldui::rim());
    // The half pixel inset keeps the 1 px outline inside the component; the max() calls avoid a
    // negative size while the bounds are still empty.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 6.0f, 1.0f);

    drawArc (g, goldui::ink(), cx, -30.0f, stageMax);
    drawArc (g, juce::Colour (0xffd9483b), cx, stageMax, 40.0f);

    // Point at a given radius on the ray of a level. Angles run clockwise from the top, hence sine
    // for x and minus cosine for y, as in addCentredArc().
    const auto at = [cx, cy] (float dbu, float radius)
    {
        const auto a = juce::degreesToRadians (angleOf (dbu));
        return juce::Point<float> (cx + radius * std::sin (a), cy - radius * std::cos (a));
    };
    g.setFont (juce::Font (9.5f));
    for (int v = -30; v <= 40; v += 10)
    {
        g.setColour (goldui::ink());
        g.drawLine ({ at ((float) v, 80.0f), at ((float) v, 90.0f) }, 1.0f);
        const auto c = at ((float) v, 101.0f);
        g.drawText (v > 0 ? "+" + juce::String (v) : juce::String (v), juce::Rectangle<float> (c.x - 14.0f, c.y - 6.0f, 28.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    g.setColour (accent);
    // The pointer ends at radius 79, just short of the ticks that start at 80.
    g.drawLine ({ at (level, 48.0f), at (level, 79.0f) }, 2.0f);

    g.setColour (goldui::dim());
    g.setFont (boldFont (10.0f, 0.18f));
    g.drawText ("STAGE LEVEL", juce::Rectangle<float> (0.0f, 90.0f, w, 14.0f), juce::Justification::centred, true);
    g.drawText ("dBu", juce::Rectangle<float> (0.0f, 105.0f, w, 14.0f), juce::Justification::centred, true);
}

//==============================================================================
StudioPreampEditor::StudioPreampEditor (InsertEffect& fx)
    : effect (fx),
      gainKnob (fx, gainParam, "GAIN dB"),
      highPassKnob (fx, highPassParam, "HIGH-PASS Hz"),
      mixKnob (fx, mixParam, "MIX %"),
      outputKnob (fx, outputParam, "OUTPUT dB")
{
    needle.setTitle ("Stage Level");
    needle.setTooltip (tr ("The peak level into the preamp stage in dBu; red = where the stage runs out of level"));
    // An opaque component must cover its whole area, which paint() does with fillAll() first.
    setOpaque (true);

    // Looks up the model on each call, so the text is held to the current model's gain range. NaN
    // shows as the minimum.
    gainKnob.valueText = [this] (float v)
    {
        const auto& spec = specOf (row());
        const auto shown = std::isnan (v) ? spec.gainMinDb : juce::jlimit (spec.gainMinDb, spec.gainMaxDb, v);
        return juce::String ((int) std::nearbyint (shown)) + " dB";
    };
    gainKnob.knob.defaultValueFn = [this]
    { return (double) specOf (row()).nominalGainDb; };

    // Bounds of a knob and its two labels. The squares' centres (x 120, 262, 638, 780, all at y
    // 220) and their sizes are repeated in paint() for the scale numbers; move both together.
    struct Placed
    {
        goldui::Knob& knob;
        juce::Rectangle<int> square, name, value;
    };
    const Placed placed[] = {
        { gainKnob, { 70, 170, 100, 100 }, { 60, 304, 120, 14 }, { 60, 321, 120, 15 } },
        { highPassKnob, { 227, 185, 70, 70 }, { 202, 304, 120, 14 }, { 202, 321, 120, 15 } },
        { mixKnob, { 603, 185, 70, 70 }, { 578, 304, 120, 14 }, { 578, 321, 120, 15 } },
        { outputKnob, { 730, 170, 100, 100 }, { 720, 304, 120, 14 }, { 720, 321, 120, 15 } },
    };
    for (const auto& p : placed)
    {
        p.knob.knob.setBounds (p.square);
        p.knob.nameLabel.setBounds (p.name);
        p.knob.valueLabel.setBounds (p.value);
        addAndMakeVisible (p.knob.knob);
        addAndMakeVisible (p.knob.nameLabel);
        addAndMakeVisible (p.knob.valueLabel);
    }

    modelButtons.build (*this, effect, modelParam, { "CLASS A", "DISCRETE", "TUBE" }, tr ("The character of the preamp"));
    // Replaces the shared tooltip with one per model, so it has to follow build(), which fills the
    // buttons.
    for (int k = 0; k < modelButtons.buttons.size(); ++k)
        modelButtons.buttons[k]->setTooltip (tr (lookOf (k).tooltip));
    // A switch made with these buttons also sets the gain to the nominal value of the model the
    // effect now holds. A model change that arrives through the timer only refreshes the display
    // and leaves the gain as it is.
    modelButtons.onChange = [this]
    {
        goldui::writeParam (effect, gainParam, specOf (row()).nominalGainDb);
        refresh();
    };

    goldui::bindToggle (padButton, effect, padParam, "PAD -20", tr ("20 dB less into the stage"), {});
    goldui::bindToggle (phaseButton, effect, phaseParam, "PHASE", tr ("Inverts the polarity"), {});
    goldui::bindToggle (autoLevelButton, effect, autoLevelParam, "AUTO LEVEL", tr ("Keeps the loudness when Gain or Pad changes"), {});
    calibrationButtons.build (*this, effect, calibrationParam, { "+18 dBu", "+24 dBu" }, tr ("Calibration: the level in dBu of 0 dBFS"));
    for (auto* b : { &padButton, &phaseButton, &autoLevelButton })
        addAndMakeVisible (*b);
    addAndMakeVisible (needle);

    setSize (900, 480);
    const auto n = modelButtons.buttons.size();
    // Shares the row among the buttons with 8 px gaps: three get (474 - 24) / 3 = 150 px and span
    // x 217 to 683, centred in the 900 px panel. The max() guards the division against an empty
    // row.
    const auto w = (474 - 8 * n) / std::max (n, 1);
    for (int k = 0; k < n; ++k)
        modelButtons.buttons[k]->setBounds (217 + k * (w + 8), 92, w, 30);
    needle.setBounds (340, 160, 220, 124);
    padButton.setBounds (155, 380, 100, 30);
    phaseButton.setBounds (265, 380, 100, 30);
    autoLevelButton.setBounds (385, 380, 130, 30);
    const auto c = calibrationButtons.buttons.size();
    // Same scheme with 10 px gaps: two buttons get 100 px each, at x 535 and 645.
    const auto cw = (220 - 10 * c) / std::max (c, 1);
    for (int k = 0; k < c; ++k)
        calibrationButtons.buttons[k]->setBounds (535 + k * (cw + 10), 380, cw, 30);

    // Fills the controls before the timer runs, so the first picture already shows the effect's
    // values.
    refresh();
    startTimer (33);
}

StudioPreampEditor::~StudioPreampEditor()
{
    // No tick may reach the editor while its members go away, and the model callback holds a
    // pointer to it.
    stopTimer();
    modelButtons.onChange = nullptr;
}

// Read afresh from the effect each time, never cached, and always a valid index for specOf().
int StudioPreampEditor::row() const { return modelRow (effect.getParam (modelParam)); }

void StudioPreampEditor::refresh()
{
    ++refreshes;
    modelButtons.refresh (effect, modelParam);
    calibrationButtons.refresh (effect, calibrationParam);
    const auto r = row();
    const auto& spec = specOf (r);
    // The range comes before the knob's own refresh: a slider limits its value to its range, so a
    // gain of the new model could otherwise be cut to the old one's limits.
    gainKnob.knob.setRange (spec.gainMinDb, spec.gainMaxDb, 1.0);
    for (auto* knob : { &gainKnob, &highPassKnob, &mixKnob, &outputKnob })
        knob->refresh();
    // Without notification, since showing the effect's state must not count as a user's click.
    padButton.setToggleState (effect.getParam (padParam) > 0.5f, juce::dontSendNotification);
    phaseButton.setToggleState (effect.getParam (phaseParam) > 0.5f, juce::dontSendNotification);
    autoLevelButton.setToggleState (effect.getParam (autoLevelParam) > 0.5f, juce::dontSendNotification);
    needle.stageMax = stageMaxOf (r);
    needle.accent = juce::Colour (lookOf (r).accent);
    needle.repaint();
    repaint();
}

// Runs about 30 times a second: first compares the parameters, then moves the needle.
void StudioPreampEditor::timerCallback()
{
    bool changed = false;
    for (int i = 0; i < effect.numParams(); ++i)
    {
        const auto v = effect.getParam (i);
        if ((size_t) i < lastValues.size())
        {
            if (! (v == lastValues[(size_t) i]))
            {
                lastValues[(size_t) i] = v;
                changed = true;
            }
        }
        else
        {
            // A parameter seen for the first time extends the list and counts as a change.
            lastValues.push_back (v);
            changed = true;
        }
    }
    if (changed)
        refresh();

    // Relaxed order is enough, as this one number is used on its own.
    auto reading = effect.readouts[1].load (std::memory_order_relaxed);
    // A NaN would fail the step test below and freeze the needle; -100 lets it fall to the left
    // end instead.
    if (std::isnan (reading))
        reading = -100.0f;
    const auto target = std::max (reading, -30.0f);
    // Covers 60 % of the distance per tick when rising and 15 % when falling. From -30 towards 0
    // it goes to -12, then -4.8; from 0 towards -30 it goes to -4.5, then about -8.3.
    const auto k = target > needle.level ? 0.6f : 0.15f;
    const auto next = needle.level + (target - needle.level) * k;
    // Steps of 0.05 dB or less are dropped, so a steady level causes no repaints.
    if (std::abs (next - needle.level) > 0.05f)
    {
        needle.level = next;
        needle.repaint();
    }
}

void StudioPreampEditor::paint (juce::Graphics& g)
{
    const auto r = row();
    const auto& look = lookOf (r);
    const auto& spec = specOf (r);
    const auto accent = juce::Colour (look.accent);
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (juce::Colour (look.panel));
    // The cast selects the 0 to 255 overload of withAlpha() rather than the one taking a float
    // from 0 to 1.
    g.setColour (accent.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (8.0f, 8.0f, std::max (w - 16.0f, 0.0f), std::max (h - 16.0f, 0.0f), 8.0f, 1.0f);
    // Corners for the fixed 900 x 480 size: a 12 px screw at 870 or 450 ends 18 px from the edge,
    // like those at 18.
    for (const auto screw : { juce::Point<float> (18.0f, 18.0f), { 870.0f, 18.0f }, { 18.0f, 450.0f }, { 870.0f, 450.0f } })
    {
        g.setColour (juce::Colour (0xff2b2b2e));
        g.fillEllipse (screw.x, screw.y, 12.0f, 12.0f);
        g.setColour (juce::Colour (0xff6a675e));
        g.drawLine (screw.x + 2.0f, screw.y + 6.0f, screw.x + 10.0f, screw.y + 6.0f, 1.2f);
    }

    g.setColour (accent);
    g.setFont (serifTitle());
    g.drawText ("STUDIO PREAMP", juce::Rectangle<float> (0.0f, 14.0f, w, 32.0f), juce::Justification::centred, true);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.fillRect (280.0f, 52.0f, 340.0f, 1.0f);

    g.setColour (goldui::dim());
    g.setFont (boldFont (11.0f, 0.2f));
    g.drawText (look.description, juce::Rectangle<float> (0.0f, 60.0f, w, 16.0f), juce::Justification::centred, true);
    g.drawText (tr ("INPUT"), juce::Rectangle<float> (160.0f, 358.0f, 200.0f, 14.0f), juce::Justification::centred, true);
    g.drawText ("0 dBFS =", juce::Rectangle<float> (540.0f, 358.0f, 200.0f, 14.0f), juce::Justification::centred, true);

    std::vector<ScaleMark> gain;
    for (const auto v : gainMarks ((int) spec.gainMinDb, (int) spec.gainMaxDb))
        gain.push_back ({ (float) v, juce::String (v) });
    drawScaleMarks (g, gain, 120.0f, 100.0f, spec.gainMinDb, spec.gainMaxDb);
    // This parameter is a choice index, so the five texts sit 75 degrees apart whatever their
    // frequencies.
    drawScaleMarks (g, { { 0, "off" }, { 1, "50" }, { 2, "80" }, { 3, "160" }, { 4, "300" } }, 262.0f, 70.0f, 0.0f, 4.0f);
    drawScaleMarks (g, { { 0, "0" }, { 20, "20" }, { 40, "40" }, { 60, "60" }, { 80, "80" }, { 100, "100" } }, 638.0f, 70.0f, 0.0f, 100.0f);
    drawScaleMarks (g, { { -12, "-12" }, { -6, "-6" }, { 0, "0" }, { 6, "+6" }, { 12, "+12" } }, 780.0f, 100.0f, -12.0f, 12.0f);

    g.setColour (goldui::ink());
    g.setFont (boldFont (11.0f, 0.0f));
    g.drawText ("ZantuMix", juce::Rectangle<float> (40.0f, 442.0f, 80.0f, 16.0f), juce::Justification::centredLeft, true);
}

// The editor relies on fixed parameter positions and the preamp's model table, so any other effect
// or parameter count gets the fallback editor.
std::unique_ptr<juce::Component> makeStudioPreampEditor (InsertEffect& effect)
{
    if (dynamic_cast<StudioPreamp*> (&effect) == nullptr || effect.numParams() != 9)
        return makeFallbackEditor (effect);
    return std::make_unique<StudioPreampEditor> (effect);
}
} // namespace PreampUi
