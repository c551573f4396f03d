// The gestures of the channel fader and of its readout: which presses drag,
// the fine drag, the wheel, and the typed level.

#include "platform/A11y.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/sections/FaderSection.h"

#include <cmath>

namespace
{
// Furthest a press may land above or below the handle's position and still drag the vertical
// fader; exactly 23 px is still accepted.
constexpr float handleReachPx = 23.0f;
constexpr double knobDragPx = 250.0;
} // namespace

//==================================================================================================
std::optional<double> FaderSection::FaderSlider::parseTyped (const juce::String& typed)
{
    // Trimmed and lower-cased first, so " -INF " matches the tests below.
    const auto text = typed.trim().toLowerCase();
    if (text.isEmpty())
        return std::nullopt;
    // Checked before the digit test, because "-inf" holds no digit and would be refused there.
    if (text.startsWith ("-i") || text == "inf")
        return -96.0;
    // getDoubleValue() reads text without a number as 0, so without this test a typed word would
    // set the fader to 0 dB.
    if (! text.containsAnyOf ("0123456789"))
        return std::nullopt;

    // "nan5" or "1e999" read as not finite: the level stays.
    const auto v = text.getDoubleValue();
    if (! std::isfinite (v))
        return std::nullopt;
    // Out-of-range levels are clamped, not refused: "12" gives 6 and "-200" gives -96.
    return juce::jlimit (-96.0, 6.0, v);
}

void FaderSection::FaderSlider::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before any early return, so a press that opens the menu, resets the level or misses
    // the handle leaves the following drag and release ignored.
    dragAccepted = false;
    if (Mods::popupClick (e) || Mods::control (e.mods))
    {
        if (onMenu != nullptr)
            onMenu();
        return;
    }
    if (Mods::option (e.mods))
    {
        // A set callback replaces the reset to 0 dB; it does not run in addition to it.
        if (onOptionClick != nullptr)
            onOptionClick (e);
        else
            setValue (0.0, juce::sendNotificationSync);
        return;
    }

    // On the vertical fader only a press on the handle drags: the handle never jumps to a click on the track.
    if (! knobMode && std::abs (e.position.y - getPositionOfValue (getValue())) > handleReachPx)
        return;

    dragAccepted = true;
    fineDragActive = false;
    juce::Slider::mouseDown (e);
}

void FaderSection::FaderSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragAccepted)
        return;

    if (Mods::command (e.mods))
    {
        // The anchor is taken when command is first seen in the drag, from the value at that
        // moment, so going fine does not make the level jump.
        if (! fineDragActive)
        {
            fineDragActive = true;
            fineAnchorY = e.position.y;
            fineAnchorProportion = valueToProportionOfLength (getValue());
        }
        const auto range = knobMode ? knobDragPx : (double) std::max (getHeight() - 46, 40);
        // Screen y grows downwards, hence the minus sign; the quarter makes the drag fine. In a
        // fader 246 px high the range is 200, so 40 px up adds 40 / 200 * 0.25 = 0.05 of the
        // length.
        const auto proportion = juce::jlimit (0.0, 1.0, fineAnchorProportion + (e.position.y - fineAnchorY) / range * -0.25);
        setValue (proportionOfLengthToValue (proportion), juce::sendNotificationSync);
        return;
    }

    // Letting go of command drops the anchor, so pressing it again in the same drag starts from
    // the level reached by then.
    fineDragActive = false;
    if (enabledWithParents (*this))
        juce::Slider::mouseDrag (e);
}

void FaderSection::FaderSlider::mouseUp (const juce::MouseEvent& e)
{
    fineDragActive = false;
    // The base slider gets a release only for a press it was given in mouseDown().
    if (dragAccepted)
        juce::Slider::mouseUp (e);
    dragAccepted = false;
}

void FaderSection::FaderSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e) || Mods::control (e.mods) || Mods::option (e.mods))
        return;
    if (onDoubleClick != nullptr)
        onDoubleClick();
}

void FaderSection::FaderSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! Mods::shift (e.mods))
    {
        juce::Component::mouseWheelMove (e, wheel); // the strip scrolls
        return;
    }

    // Some systems turn a wheel moved with shift held into a horizontal one, so deltaX stands in
    // when deltaY is zero.
    const auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (delta == 0.0f || ! std::isfinite (delta))
        return;

    // Turned away from the user (a positive delta) the fader goes up.
    auto direction = delta > 0.0f ? 1.0 : -1.0;
    if (reverseWheel)
        direction = -direction;
    // Only the sign of the turn counts: each event moves the level by 1 dB, or 0.1 dB with
    // command, however large the delta.
    setValue (getValue() + direction * (Mods::command (e.mods) ? 0.1 : 1.0), juce::sendNotificationSync);
}

//==================================================================================================
void FaderSection::FaderValueBox::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::option (e.mods) && ! Mods::popupClick (e) && ! Mods::control (e.mods))
    {
        fader.setValue (0.0, juce::sendNotificationSync);
        A11y::announce ("0.0 dB");
    }
}

void FaderSection::FaderValueBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! Mods::popupClick (e))
        startEdit();
}

void FaderSection::FaderValueBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The event is made relative to the fader, and the fader's own rules apply: without shift the
    // strip scrolls here too.
    fader.mouseWheelMove (e.getEventRelativeTo (&fader), wheel);
}

void FaderSection::FaderValueBox::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;
    editor->setText (editText(), juce::dontSendNotification);
    editor->setJustification (juce::Justification::centred);
    editor->setIndents (0, 0);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (topbarBg));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->selectAll();
}

void FaderSection::FaderValueBox::textWasEdited()
{
    // Refused text leaves the fader alone, but refresh() runs in both cases.
    if (const auto typed = FaderSlider::parseTyped (getText()))
        fader.setValue (*typed, juce::sendNotificationSync);
    refresh();
}
