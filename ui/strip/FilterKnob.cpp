/*
 * Turns presses, drags, wheel turns, keys and typed text into cutoff values, and formats those
 * values for display and for the typed entry. The wheel and the entry set the value synchronously
 * inside a GestureScope, so listeners run while userGesture is still true. A plain drag is state
 * recorded by mouseDown, worked on by mouseDrag and closed by mouseUp. The entry lives from
 * beginEdit until a posted callback after endEdit, with endingEdit blocking a second ending in
 * between.
 */
#include "ui/strip/FilterKnob.h"

#include "platform/JuceCompat.h"

#include "ui/controls/EffectKnob.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

FilterKnob::FilterKnob() = default;

FilterKnob::~FilterKnob() = default;

juce::String FilterKnob::valueText (double hz, bool lowPass)
{
    if (! std::isfinite (hz) || (lowPass ? hz >= 19950.0 : hz <= 20.5))
        return "off";
    const auto tenths = std::round (hz * 10.0) / 10.0; // halves away from zero
    juce::String number;
    // 99.999 is 0.001 from 100.0 and reads "100"; 120.04 is 0.04 from 120.0, so it keeps two
    // decimals.
    if (std::abs (hz - tenths) > 0.002)
        number = juce::String (hz, 2);
    else
    {
        const auto r = std::abs (tenths) < 1e-9 ? 0.0 : tenths;
        number = std::abs (r - std::round (r)) < 1e-9 ? juce::String ((juce::int64) std::round (r)) : juce::String (r, 1);
    }
    return number + tr (" hertz");
}

juce::String FilterKnob::editText (double hz)
{
    if (! std::isfinite (hz))
        return {};
    if (hz >= 1000.0)
    {
        auto text = juce::String (hz / 1000.0, 2);
        // 1500 gives "1.50", then "1.5"; 2000 gives "2.00", "2." and "2". Without a point,
        // trimming zeros would eat digits of a whole number.
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        return text + "k";
    }
    return juce::String ((long long) std::llround (hz));
}

double FilterKnob::parseTyped (const juce::String& typed, double offValue)
{
    const auto text = typed.trim().toLowerCase();
    if (text.isEmpty())
        return 0.0;
    if (text == "off")
        return offValue;

    // The number at the start of the text (an optional sign, decimals); none reads as 0.
    // "nan5" or "1e999" read as not finite and ask for nothing.
    double number = 0.0;
    // Tested before the digits, so " 1.5K " becomes 1500 and not 1.5. A lone "k" gives 0, which
    // asks for nothing.
    if (text.endsWithChar ('k'))
        number = text.dropLastCharacters (1).getDoubleValue() * 1000.0;
    else if (text.containsAnyOf ("0123456789"))
        number = text.getDoubleValue();
    return std::isfinite (number) ? number : 0.0;
}

void FilterKnob::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e) || Mods::option (e.mods) || Mods::control (e.mods))
    {
        // The right button and Option (the off value) go through the slider's own press.
        GestureScope scope (*this);
        juce::Slider::mouseDown (e);
        return;
    }

    // This press does not reach juce::Slider::mouseDown, so the drag's starting point is recorded
    // here.
    if (enabledWithParents (*this) && getMinimum() < getMaximum())
    {
        dragging = true;
        dragStart = e.position;
        startProportion = valueToProportionOfLength (getValue());
        fineAtStart = Mods::command (e.mods);
        if (onDragStart)
            onDragStart();
    }
}

void FilterKnob::mouseDrag (const juce::MouseEvent& e)
{
    GestureScope scope (*this);
    fineDrag (e);
}

void FilterKnob::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        // Cleared before the callback runs, and tested first, so onDragEnd is called here just for
        // a press that began a drag.
        dragging = false;
        if (onDragEnd)
            onDragEnd();
    }
    GestureScope scope (*this);
    juce::Slider::mouseUp (e);
}

void FilterKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    beginEdit();
}

void FilterKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A Shift-wheel can arrive as horizontal movement on some platforms, hence the fallback to
    // deltaX.
    const auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (! Mods::shift (e.mods) || delta == 0.0f || ! std::isfinite (delta))
    {
        juce::Component::mouseWheelMove (e, wheel); // the strip scrolls
        return;
    }

    const auto wheelStep = wheelStepDirection (delta, wheel.isSmooth, wheelAccumulator);
    // The event is used up without a value change, and the strip does not scroll either.
    if (wheelStep == 0)
        return;
    const auto direction = static_cast<double> (wheelStep);

    const auto command = Mods::command (e.mods);
    const auto q = snapInterval (command);
    const auto current = getValue();
    const auto change = direction * current * (command ? 0.01 : 0.05);

    auto next = snapToInterval (current + change, q);
    // At low frequencies the percentage can be smaller than half an interval and would snap back,
    // leaving the knob stuck. If q is 1, 5 % of 8 is 0.4, so the step becomes a full 1 and gives
    // 9.
    if (std::abs (next - current) < q / 2.0)
        next = snapToInterval (current + direction * q, q);

    GestureScope scope (*this);
    setValue (next, juce::sendNotificationSync);
}

bool FilterKnob::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        beginEdit();
        return true;
    }
    GestureScope scope (*this);
    return arrowKey (key.getKeyCode(), key.getModifiers());
}

void FilterKnob::beginEdit()
{
    auto* parent = getParentComponent();
    // The editor is a sibling of the knob, so it needs the parent to hold it and is placed in the
    // parent's coordinates.
    if (parent == nullptr || entry != nullptr)
        return;

    entry = std::make_unique<juce::TextEditor>();
    auto& ed = *entry;
    ed.setMultiLine (false);
    ed.setFont (juce::Font (juce::FontOptions (11.0f).withStyle ("Semibold")));
    ed.setJustification (juce::Justification::centred);
    ed.setIndents (0, 0);
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colour (topbarBg));
    ed.setColour (juce::TextEditor::outlineColourId, juce::Colour (textDim).withAlpha ((juce::uint8) 0x99));
    ed.setTitle (tr ("Frequency in hertz"));
    ed.setDescription (tr ("Type the frequency, for example 120 or 1.5k, or off. Return to set, Escape to cancel."));
    ed.setText (editText (getValue()), juce::dontSendNotification);

    ed.onReturnKey = [this]
    { endEdit (true); };
    ed.onEscapeKey = [this]
    { endEdit (false); };
    ed.onFocusLost = [this]
    { endEdit (true); };

    // A knob 40 wide gets an editor 56 wide, starting 8 px to its left; one 60 wide gets 70.
    const auto w = getWidth() < 47 ? 56 : getWidth() + 10;
    ed.setBounds (getX() + (getWidth() - w) / 2, getY() + (getHeight() - 20) / 2, w, 20);
    // Must come before the focus grab, since a component has to be showing to take the keyboard.
    parent->addAndMakeVisible (ed);
    ed.grabKeyboardFocus();
    ed.selectAll();
}

void FilterKnob::endEdit (bool commit)
{
    if (entry == nullptr || endingEdit)
        return;
    // Set before the value changes, because a listener or the closing editor may move the focus
    // and call endEdit again through onFocusLost.
    endingEdit = true;

    if (commit)
    {
        // "off" resolves to the slider's double-click value, which must be above 0 to be applied
        // below.
        const auto typed = parseTyped (entry->getText(), getDoubleClickReturnValue());
        if (typed > 0.0)
        {
            GestureScope scope (*this);
            // Rounds to whole hertz first, then clamps, so 0.3 becomes 0 and ends at the minimum.
            setValue (juce::jlimit (getMinimum(), getMaximum(), std::nearbyint (typed)), juce::sendNotificationSync);
        }
    }

    // The editor may be inside its own key or focus callback: it goes on the next turn.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<FilterKnob> (this)]
                                     {
                                         if (auto* knob = weak.getComponent())
                                         {
                                             // The flag is released after the editor is gone, so a
                                             // focus loss during its deletion ends nothing twice.
                                             knob->entry.reset();
                                             knob->endingEdit = false;
                                         } });
}
