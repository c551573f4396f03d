/*
 * Turns a parameter descriptor into a rotary slider: the constructor takes range, step, skew and
 * name from it, and painting, text and tooltip read it again later. A mouse press is sorted into
 * learn menu, reset to default or drag, and suppressMouse carries that choice through to the
 * release. Typed values and wheel turns are brought onto a grid before they are set. Value changes
 * made here notify synchronously, so listeners have run when the setter returns.
 */
#include "ui/controls/EffectKnob.h"

#include "control/LearnHost.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/controls/ValueEntryBox.h"
#include "ui/look/RotaryKnob.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor
// (v + 0.5) would give -2.
double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}

bool hasParentWithProperty (const juce::Component& c, const juce::Identifier& property)
{
    // The search starts at the parent, so the property set on the component itself does not count.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (static_cast<bool> (p->getProperties().getWithDefault (property, false)))
            return true;
    return false;
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : ""));
}
} // namespace

bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}

EffectKnob::EffectKnob (const ParamInfo& info) : param (info)
{
    // These radians are 210 and 510 degrees, the same 300 degree sweep that paint draws from -150
    // to 150.
    setRotaryParameters (3.6651917f, 8.9011793f, true);
    // Steps below 1 become 0, which makes the slider continuous; later tests for step >= 1.0 rely
    // on this to tell stepped knobs apart.
    step = info.step >= 1.0f ? (double) info.step : 0.0;
    fineFactor = 10.0;

    const auto minimum = (double) info.min;
    // A descriptor whose range is empty still gets a valid slider range; it does not drag.
    const auto maximum = info.max > info.min ? (double) info.max : minimum + 1.0;
    setRange (minimum, maximum, step);
    const auto centre = (double) info.centre;
    // The skew puts the centre value at the middle of the travel: for 0 to 100 with centre 25 it
    // is log 0.5 / log 0.25 = 0.5, and 0.25 to the power 0.5 is 0.5. The condition keeps the ratio
    // strictly between 0 and 1, so the divisor is never zero or infinite.
    if (centre > minimum && centre < (double) info.max)
        setSkewFactor (std::log (0.5) / std::log ((centre - minimum) / (maximum - minimum)));

    setTitle (utf8 (info.name));
    setDescription (tr ("Arrow keys: one step, Shift: ten steps, Command with Up or Down: 0.1. Home and End: the "
                        "ends. Double-click types a value."));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

EffectKnob::~EffectKnob() = default;

void EffectKnob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void EffectKnob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void EffectKnob::mouseDown (const juce::MouseEvent& e)
{
    // The context click is the right button only: Ctrl is Command here.
    if (Mods::popupClick (e))
    {
        // Set before the owner is looked up, so the press starts no drag even when no menu can be
        // shown.
        suppressMouse = true;
        auto* owner = findParentComponentOfClass<FaderMidi::FxOwner>();
        if (owner == nullptr)
            return;
        const auto path = LearnHost::current().pathResolver (owner->ownedEffect(), utf8 (param.name));
        if (path.isNotEmpty())
            FaderMidi::showMenuAtMouse (path, FaderMidi::defaultSetterFor (this, this));
        return;
    }

    if (Mods::option (e.mods))
    {
        suppressMouse = true;
        setToDefault();
        return;
    }

    suppressMouse = false;
    // An empty parameter range is tested on the descriptor, because the slider itself was given a
    // range of 1 in that case.
    if (enabledWithParents (*this) && param.min < param.max)
    {
        dragging = true;
        dragStart = e.position;
        // The start is recorded before onDragStart runs, so a callback that changes the value does
        // not move the drag's origin.
        startProportion = valueToProportionOfLength (getValue());
        fineAtStart = Mods::command (e.mods);
        if (onDragStart)
            onDragStart();
    }
}

void EffectKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! suppressMouse)
        fineDrag (e);
}

void EffectKnob::mouseUp (const juce::MouseEvent&)
{
    // A press that started no drag, as on a disabled knob, gives no onDragEnd, so the two
    // callbacks stay paired.
    if (! suppressMouse && dragging)
    {
        dragging = false;
        if (onDragEnd)
            onDragEnd();
    }
    suppressMouse = false;
}

// Not-a-number would slip past both range comparisons, so it is dropped first. The ends are taken
// as they are, which keeps an end off the grid reachable. Between them the grid counts from zero:
// without a step 3.14 becomes 3.1, and with a step of 2 an entry of 7 becomes 8.
void EffectKnob::applyTypedValue (double v)
{
    if (! std::isfinite (v))
        return;

    const auto minimum = getMinimum(), maximum = getMaximum();
    double next = 0.0;
    if (v <= minimum)
        next = minimum;
    else if (v >= maximum)
        next = maximum;
    else
    {
        const auto q = step >= 1.0 ? step : 0.1;
        next = juce::jlimit (minimum, maximum, roundHalfAway (v / q) * q);
    }
    setValue (next, juce::sendNotificationSync);
}

void EffectKnob::setToDefault()
{
    // A default function, when set, wins over the descriptor and is asked at each reset, so its
    // answer may vary.
    setValue (defaultValueFn ? defaultValueFn() : (double) param.def, juce::sendNotificationSync);
}

void EffectKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (Mods::option (e.mods))
        return;

    juce::Component::SafePointer<EffectKnob> weak (this);
    auto box = std::make_unique<ValueEntryBox> (EffectUi::numberText (getValue(), param.decimals),
                                                [weak] (double typed)
                                                {
                                                    if (weak != nullptr)
                                                        weak->applyTypedValue (typed);
                                                });
    GlassPopup::launch (std::move (box), getScreenBounds());
}

bool EffectKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Home and End act only without modifiers; other combinations go on to arrowKey.
    if (! key.getModifiers().isAnyModifierKeyDown())
    {
        if (code == juce::KeyPress::endKey)
        {
            setValue (getMaximum(), juce::sendNotificationSync);
            return true;
        }
        if (code == juce::KeyPress::homeKey)
        {
            setValue (getMinimum(), juce::sendNotificationSync);
            return true;
        }
    }
    return arrowKey (code, key.getModifiers());
}

void EffectKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Under such a parent a plain wheel turn is passed up, so the surrounding view can scroll;
    // Shift turns the knob instead.
    if (hasParentWithProperty (*this, "fxChainShiftWheel") && ! Mods::shift (e.mods))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // Some systems report a wheel turned with Shift as sideways movement, so the horizontal delta
    // stands in when the vertical one is zero.
    const auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (delta == 0.0f)
        return;

    const auto wheelStep = wheelStepDirection (delta, wheel.isSmooth, wheelAccumulator);
    if (wheelStep == 0)
        return;
    const auto d = static_cast<double> (wheelStep);

    const auto command = Mods::command (e.mods);
    const auto q = snapInterval (command);
    // The share of the full travel for one wheel step: 2 %, or 0.2 % with Command.
    const auto t = command ? 0.002 : 0.02;
    const auto current = getValue();
    const auto range = getMaximum() - getMinimum();

    double target = 0.0;
    // A coarse step moves by itself: on 0 to 10 with step 1, one step is 0.1 of the range, above
    // 0.02. On 0 to 1000 it is only 0.001, so the knob moves by travel instead, 20 values at a
    // time without skew. The lower limit on range avoids a division by zero.
    if (step >= 1.0 && step / std::max (range, 1.0e-9) > t)
        target = current + d * step;
    else
        target = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + d * t));

    // At an end of the travel the limited position gives the same value again, and no notification
    // is sent.
    if (target == current)
        return;
    // A small move could snap back to where it began and leave the wheel without effect. With q =
    // 1, a turn from 5 to 5.3 snaps to 5, so the second attempt aims one whole interval on, at 6.
    auto next = snapToInterval (target, q);
    if (std::abs (next - current) < q / 2.0)
        next = snapToInterval (current + q * (target > current ? 1.0 : -1.0), q);
    setValue (next, juce::sendNotificationSync);
}

void EffectKnob::paint (juce::Graphics& g)
{
    const auto proportion = (float) valueToProportionOfLength (getValue());
    if (customPaint)
    {
        // The custom painter gets the largest centred square and an angle in degrees from straight
        // up: half travel is 0, three quarters is 75.
        const auto s = (float) std::min (getWidth(), getHeight());
        const auto area = juce::Rectangle<float> (s, s).withCentre (getLocalBounds().toFloat().getCentre());
        customPaint (g, area, proportion * 300.0f - 150.0f);
        return;
    }

    const auto bipolar = param.min < 0.0f && param.max > 0.0f;
    // For a range that crosses zero this is zero's place on the travel, 0.5 for -12 to 12 without
    // skew; -1 lies outside the positions a value can have.
    const auto zero = bipolar ? (float) valueToProportionOfLength (0.0) : -1.0f;
    drawRotaryKnob (g, EffectUi::accentFor (*this), enabledWithParents (*this), hovered, false,
                    { getWidth() * 0.5f, getHeight() * 0.5f }, std::min (getWidth(), getHeight()) * 0.5f,
                    -2.617994f, 2.617994f, proportion, zero);
}

double EffectKnob::getValueFromText (const juce::String& text)
{
    // Only lower-case "off" is recognised, with spaces around it ignored; other text goes to the
    // slider's own parser.
    if (text.trim() == "off")
        return getMinimum();
    return juce::Slider::getValueFromText (text);
}

juce::String EffectKnob::getTextFromValue (double value)
{
    return valueToText ? valueToText (value) : EffectUi::formatParamValue (param, value);
}

juce::String EffectKnob::getTooltip()
{
    auto text = utf8 (param.name);
    // A parameter with named choices shows no numeric range, just its name and the help.
    if (param.choices == nullptr)
    {
        const auto unit = utf8 (param.unit);
        text << "  (" << EffectUi::numberText (param.min, param.decimals) << " .. "
             << EffectUi::numberText (param.max, param.decimals) << (unit.isNotEmpty() ? " " + unit : juce::String())
             << ")";
    }
    return text + "\n" + helpText ("h.fx.knob");
}
