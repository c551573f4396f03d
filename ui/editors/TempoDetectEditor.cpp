/*
 * Shows a detector's live readouts and edits its settings, for effects whose parameter layout
 * passes a check first. Settings go to the effect through write(), and a 30 Hz timer reads both
 * settings and readouts back, so changes made elsewhere appear too. Painting and the text helpers
 * take the readouts through reading(), which replaces unusable numbers. The constructor and timer
 * use parameter information without null checks, so makeTempoDetectEditor() runs isTempoDetector()
 * before it builds the editor.
 */
#include "ui/editors/TempoDetectEditor.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The values are the parameter indexes, so their order must match the effect's and the name table
// in isTempoDetector(). numParams comes last and is therefore the count, 7.
enum Param
{
    pApply,
    pMode,
    pMin,
    pMax,
    pSens,
    pOctave,
    pReset,
    numParams
};

juce::Font font (float height, const char* style)
{
    return juce::Font (height).withTypefaceStyle (style);
}

float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}
} // namespace

// Type code, parameter count and each name in its place must all match, because the editor reaches
// parameters by fixed index. A missing info or name counts as no match.
bool isTempoDetector (const InsertEffect& effect)
{
    static const char* const names[] = { "Apply", "Mode", "Min", "Max", "Sens", "Octave", "Reset" };
    if (effect.typeCode() != 12 || effect.numParams() != numParams)
        return false;
    for (int i = 0; i < numParams; ++i)
    {
        const auto* info = effect.paramInfo (i);
        if (info == nullptr || info->name == nullptr || std::strcmp (info->name, names[i]) != 0)
            return false;
    }
    return true;
}

TempoDetectEditor::TempoDetectEditor (InsertEffect& fx) : effect (fx), meter (fx)
{
    setSize (715, 123);
    meter.setBounds (meterArea);
    addAndMakeVisible (meter);

    int x = rangeArea.getX() + 4;
    const int t = rangeArea.getY();
    // Each cell is 76 wide with a 56 pixel knob inset by 10, so the three cells stand side by side
    // without a gap.
    for (int p : { pMin, pMax, pSens })
    {
        const auto& info = *effect.paramInfo (p);
        auto* cell = knobs.add (new RangeKnob (info, p));
        cell->knob.setBounds (x + 10, t + 22, 56, 56);
        // Set silently and before the change handler exists, so opening the editor writes nothing
        // to the effect.
        cell->knob.setValue (effect.getParam (p), juce::dontSendNotification);
        cell->valueLabel.setBounds (x, t + 80, 76, 14);
        cell->valueLabel.setText (EffectUi::formatParamValue (info, effect.getParam (p)), juce::dontSendNotification);
        cell->valueLabel.setFont (font (11.0f, "Semibold"));
        cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        cell->nameLabel.setBounds (x, t + 94, 76, 13);
        cell->nameLabel.setText (juce::String (juce::CharPointer_UTF8 (info.name)), juce::dontSendNotification);
        cell->nameLabel.setFont (font (10.0f, "Bold"));
        cell->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        for (auto* label : { &cell->valueLabel, &cell->nameLabel })
        {
            label->setJustificationType (juce::Justification::centred);
            label->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*label);
        }
        // The cell pointer stays valid because knobs owns the cell and the knob that calls this
        // handler is part of it.
        cell->knob.onValueChange = [this, cell]
        {
            const auto& d = *effect.paramInfo (cell->paramIndex);
            write (cell->paramIndex, (float) cell->knob.getValue());
            cell->valueLabel.setText (EffectUi::formatParamValue (d, cell->knob.getValue()), juce::dontSendNotification);
        };
        addAndMakeVisible (cell->knob);
        x += 76;
    }

    const int x0 = controlArea.getX() + 6;
    const int w = controlArea.getWidth() < 13 ? 0 : controlArea.getWidth() - 12;
    int y = controlArea.getY() + 22;
    int left = std::max (controlArea.getHeight() - 22, 0);
    // Hands out the remaining height from the top down, so a short section loses its lowest rows
    // first. The full layout needs 96 below the 22 pixel heading; with 68 left, the rows get 28,
    // 28 and 0.
    const auto take = [&left] (int most)
    {
        const int h = std::min (left, most);
        left -= h;
        return h;
    };
    const int row1 = take (28);
    const int gap1 = take (6);
    const int row2 = take (28);
    const int gap2 = take (6);
    const int row3 = take (28);

    const int applyWidth = std::min (w, 84);
    applyButton.setBounds (x0, y, applyWidth, row1);
    modeButton.setBounds (x0 + applyWidth + 4, y, std::max (w - applyWidth - 4, 0), row1);
    y += row1 + gap1;
    // Three equal buttons with two gaps of 4. A width of 188 gives 60 each, at offsets 0, 64 and
    // 128.
    const int third = std::min (w, (w - 8) / 3);
    halfButton.setBounds (x0, y, third, row2);
    autoButton.setBounds (x0 + third + 4, y, third, row2);
    doubleButton.setBounds (x0 + 2 * (third + 4), y, third, row2);
    y += row2 + gap2;
    redetectButton.setBounds (x0, y, w, row3);

    applyButton.setButtonText (tr ("APPLY"));
    // This button flips its own state before onClick runs, so the handler can write the new state
    // directly. The mode and octave buttons don't; they write a value and have refreshButtons()
    // show it.
    applyButton.setClickingTogglesState (true);
    applyButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1E));
    applyButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFE0C040));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "2"
    // would otherwise become part of it.
    halfButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xc3\xb7"
                                                                    "2")));
    autoButton.setButtonText ("AUTO");
    doubleButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97"
                                                                      "2")));
    for (auto* b : { &halfButton, &autoButton, &doubleButton })
    {
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1E));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (textBright));
    }
    redetectButton.setButtonText (tr ("RE-DETECT"));
    for (auto* b : { &applyButton, &modeButton, &halfButton, &autoButton, &doubleButton, &redetectButton })
    {
        b->getProperties().set ("menuFont", true);
        addAndMakeVisible (*b);
    }

    applyButton.onClick = [this]
    { write (pApply, applyButton.getToggleState() ? 1.0f : 0.0f); };
    modeButton.onClick = [this]
    {
        write (pMode, effect.getParam (pMode) > 0.5f ? 0.0f : 1.0f);
        refreshButtons();
    };
    // The three octave buttons write 0, 1 and 2. Refreshing right after the write lights the
    // chosen one and clears the others without waiting for a tick.
    halfButton.onClick = [this]
    {
        write (pOctave, 0.0f);
        refreshButtons();
    };
    autoButton.onClick = [this]
    {
        write (pOctave, 1.0f);
        refreshButtons();
    };
    doubleButton.onClick = [this]
    {
        write (pOctave, 2.0f);
        refreshButtons();
    };
    redetectButton.onClick = [this]
    { write (pReset, 1.0f); };

    refreshButtons();
    // Starts from the present count, so beats counted before the editor opened don't flash the
    // light on the first tick.
    lastBeatCount = finiteOr (effect.readouts[2].load (std::memory_order_relaxed), 0.0f);
    startTimer (1000 / 30);
}

TempoDetectEditor::~TempoDetectEditor()
{
    // The callback walks the knobs, so the timer stops before they are deleted.
    stopTimer();
    while (! knobs.isEmpty())
        knobs.removeLast();
}

// Limits the value to the parameter's own range before storing it. p must be a valid index, as the
// info is used unchecked.
void TempoDetectEditor::write (int p, float value)
{
    const auto* info = effect.paramInfo (p);
    effect.params[(size_t) p].store (std::clamp (value, info->min, info->max));
}

void TempoDetectEditor::refreshButtons()
{
    applyButton.setToggleState (effect.getParam (pApply) > 0.5f, juce::dontSendNotification);
    const auto modeText = effect.getParam (pMode) > 0.5f ? tr ("ONCE") : tr ("FOLLOW");
    // Compared first because this runs on every tick, and the button needs a repaint only when the
    // mode has changed.
    if (modeText != modeButton.getButtonText())
    {
        modeButton.setButtonText (modeText);
        modeButton.repaint();
    }
    const float octave = effect.getParam (pOctave);
    // Rounds to the nearest choice, so 1.4 still lights AUTO. A non-finite value also counts as
    // AUTO, and a number outside 0..2 lights none of the three.
    const int o = std::isfinite (octave) ? (int) std::lround (octave) : 1;
    halfButton.setToggleState (o == 0, juce::dontSendNotification);
    autoButton.setToggleState (o == 1, juce::dontSendNotification);
    doubleButton.setToggleState (o == 2, juce::dontSendNotification);
}

void TempoDetectEditor::refreshKnobs()
{
    for (auto* cell : knobs)
    {
        // A knob under the mouse is left alone, so the timer doesn't pull it away from the user in
        // the middle of a drag.
        if (cell->knob.isMouseButtonDown())
            continue;
        const float v = effect.getParam (cell->paramIndex);
        // Without notification, since the change handler would otherwise write the value just read
        // back to the effect.
        cell->knob.setValue (v, juce::dontSendNotification);
        cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (cell->paramIndex), v), juce::dontSendNotification);
    }
}

TempoDetectEditor::Reading TempoDetectEditor::reading() const
{
    Reading r;
    // finiteOr() has to come before the clamp, because a NaN would pass through the clamp
    // unchanged. The four readouts are loaded one by one without ordering, so they may belong to
    // different updates; for display that is good enough.
    r.tempo = std::clamp (finiteOr (effect.readouts[0].load (std::memory_order_relaxed), 0.0f), 0.0f, 1000.0f);
    r.confidence = std::clamp (finiteOr (effect.readouts[1].load (std::memory_order_relaxed), 0.0f), 0.0f, 1.0f);
    r.beatCount = finiteOr (effect.readouts[2].load (std::memory_order_relaxed), 0.0f);
    // A NaN fails this comparison and reads as not locked.
    r.locked = effect.readouts[3].load (std::memory_order_relaxed) > 0.5f;
    return r;
}

juce::String TempoDetectEditor::stateText() const
{
    const auto r = reading();
    if (r.locked)
        return tr ("LOCKED");
    // Without a lock, a confidence of exactly 0 is what tells no signal from listening.
    return r.confidence > 0.0f ? tr ("LISTENING") : tr ("NO SIGNAL");
}

juce::String TempoDetectEditor::tempoText() const
{
    const auto r = reading();
    // A tempo of 0 stands for none found and shows as dashes; 120 shows as "120.0".
    return r.tempo > 0.0f ? juce::String (r.tempo, 1) : juce::String ("--");
}

float TempoDetectEditor::confidenceWidth (float innerWidth) const
{
    return std::max (reading().confidence * innerWidth, 0.0f);
}

juce::Colour TempoDetectEditor::confidenceColour() const
{
    const float c = reading().confidence;
    // The limits themselves belong to the lower step: 0.6 is still yellow and 0.3 is still dim.
    if (c > 0.6f)
        return juce::Colour (meterGreen);
    return juce::Colour (c > 0.3f ? meterYellow : textDim);
}

void TempoDetectEditor::timerCallback()
{
    const auto r = reading();
    // Any difference counts as a beat, so a count that starts over flashes as well, and several
    // beats between two ticks give one flash. The light then fades over the next five ticks, about
    // a sixth of a second.
    if (r.beatCount != lastBeatCount)
    {
        lastBeatCount = r.beatCount;
        beatFlash = 1.0f;
    }
    else
    {
        // Five steps of 0.2 leave a rounding residue in a float: the light is dark after the fifth.
        beatFlash = beatFlash - 0.2f;
        if (beatFlash < 0.001f)
            beatFlash = 0.0f;
    }

    refreshButtons();
    refreshKnobs();

    // Updates the text for screen readers about twice a second, 16 ticks of 33 ms, and only when
    // it differs, so a wavering tempo doesn't flood them.
    if (++tickCount % 16 == 0)
    {
        const auto text = r.tempo > 0.0f ? juce::String (r.tempo, 1) + tr (" beats per minute, ") + (r.locked ? tr ("locked") : tr ("listening"))
                                         : juce::String ("No tempo detected yet");
        if (text != getDescription())
        {
            setTitle (tr ("Detected tempo"));
            setDescription (text);
        }
    }
    // The readouts are painted in this section alone; the knobs and buttons are components that
    // repaint themselves.
    repaint (detectedArea.getIntersection (getLocalBounds()));
}

void TempoDetectEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, detectedArea, tr ("DETECTED"), false);
    EffectUi::drawSection (g, rangeArea, tr ("RANGE"), false);
    EffectUi::drawSection (g, controlArea, tr ("CONTROL"), false);

    const auto r = reading();
    const int x = detectedArea.getX(), y = detectedArea.getY(), w = detectedArea.getWidth(), h = detectedArea.getHeight();
    const int iw = std::max (w - 16, 0);
    // The height left below the 20 pixels at the top and 2 at the bottom, never below 0. Tempo,
    // state, bar and caption each take their share in turn: a section 115 high has 93, which gives
    // 42, 16, a gap of 4, a bar of 7 and a caption of 13. At 50 high the tempo takes all 28 and
    // the rest get nothing.
    const int room = std::max (h - 18, 4) - 4;

    const int bh = std::min (room, 42);
    g.setColour (juce::Colour (r.tempo <= 0.0f ? textDim : r.locked ? textBright
                                                                    : textNormal));
    g.setFont (font (42.0f, "Bold"));
    g.drawText (tempoText(), x + 8, y + 20, iw, bh, juce::Justification::centred, true);

    const int sh = std::min (room - bh, 16);
    const int stateTop = y + 20 + bh;
    g.setFont (font (12.0f, "Bold"));
    // The accent of a pale theme (Arctic, Light) is too light on its own section for a 12 px
    // caption, which reads as any small text does.
    g.setColour (EffectUi::readableOnSection (juce::Colour (r.locked ? accentBlue : textDim), bodyTextContrast));
    g.drawText (stateText(), x + 8, stateTop, std::max (iw - 24, 0), sh, juce::Justification::centredLeft, true);

    // The state text stops 24 short of the inner width, which leaves room for this 12 pixel light
    // with 6 on either side.
    const juce::Rectangle<float> light ((float) (x + 14 + iw - 24), (float) (stateTop + (sh - 12) / 2), 12.0f, 12.0f);
    g.setColour (juce::Colour (meterBg));
    g.fillEllipse (light);
    // Pinned at both ends so that the cast to 8 bits can't wrap. One tick after a beat the flash
    // is 0.8 and the alpha 204.
    const auto flashAlpha = beatFlash <= 0.0f ? 0 : beatFlash >= 1.0f ? 255
                                                                      : (int) std::lround (255.0f * beatFlash);
    g.setColour (juce::Colour (meterGreen).withAlpha ((juce::uint8) flashAlpha));
    g.fillEllipse (light.reduced (1.0f));
    g.setColour (juce::Colour (sectionBorder));
    g.drawEllipse (light, 1.0f);

    const int left = room - bh - sh;
    const int gap = std::min (left, 4);
    const int bb = std::min (left - gap, 7);
    const int barTop = stateTop + sh + gap;
    if (bb > 0)
    {
        g.setColour (juce::Colour (meterBg));
        g.fillRoundedRectangle ((float) (x + 8), (float) barTop, (float) iw, (float) bb, 2.5f);
        g.setColour (confidenceColour());
        g.fillRoundedRectangle ((float) (x + 8), (float) barTop, confidenceWidth ((float) iw), (float) bb, 2.5f);
    }
    g.setFont (font (10.0f, "Bold"));
    g.setColour (juce::Colour (textDim));
    g.drawText (tr ("CONFIDENCE"), x + 8, barTop + std::max (bb, 0), iw, std::max (std::min (left - gap - bb, 13), 0), juce::Justification::centred, true);
}

std::unique_ptr<juce::Component> makeTempoDetectEditor (InsertEffect& effect)
{
    if (isTempoDetector (effect))
        return std::make_unique<TempoDetectEditor> (effect);
    // Any other effect gets the generic editor, so the caller receives an editor either way. Both
    // are handed the effect by reference, and the tempo editor reads it on every tick, so the
    // effect must outlive it.
    return std::make_unique<GenericEffectEditor> (effect);
}
