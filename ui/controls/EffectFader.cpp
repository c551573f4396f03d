/*
 * Adds a default value, typed entry and a help line to a plain slider. Mouse and key handlers
 * first pick out their own gestures and hand the rest to juce::Slider. Values set here are limited
 * to the slider's range and notified before the call returns.
 */
#include "ui/controls/EffectFader.h"

#include "platform/A11y.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/Mods.h"
#include "ui/controls/ValueEntryBox.h"
#include "ui/look/text/Translation.h"

#include <cmath>

void EffectFader::openEntryBox()
{
    // The popup can outlive the fader; the safe pointer then turns null and the typed value is
    // dropped.
    juce::Component::SafePointer<EffectFader> weak (this);
    auto box = std::make_unique<ValueEntryBox> (EffectUi::numberText (getValue(), keepDecimal),
                                                [weak] (double typed)
                                                {
                                                    if (weak != nullptr && std::isfinite (typed))
                                                        weak->setValue (juce::jlimit (weak->getMinimum(), weak->getMaximum(), typed),
                                                                        juce::sendNotificationSync);
                                                });
    GlassPopup::launch (std::move (box), getScreenBounds());
}

void EffectFader::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::option (e.mods) && ! Mods::popupClick (e))
    {
        // The base slider never sees this press, so the drag and release that belong to it must be
        // held back too.
        suppressMouse = true;
        setToDefault();
        return;
    }
    suppressMouse = false;
    juce::Slider::mouseDown (e);
}

void EffectFader::mouseDrag (const juce::MouseEvent& e)
{
    if (! suppressMouse && enabledWithParents (*this))
        juce::Slider::mouseDrag (e);
}

void EffectFader::mouseUp (const juce::MouseEvent& e)
{
    if (! suppressMouse)
        juce::Slider::mouseUp (e);
    suppressMouse = false;
}

void EffectFader::setToDefault()
{
    // defaultValue is not tied to the range: left at 0 on a fader from 20 to 200, it sets 20.
    setValue (juce::jlimit (getMinimum(), getMaximum(), defaultValue), juce::sendNotificationSync);
}

void EffectFader::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Two quick Option-clicks also arrive as a double-click; they should only reset the value, not
    // open the entry box as well.
    if (Mods::control (e.mods) || Mods::option (e.mods) || Mods::popupClick (e))
        return;
    openEntryBox();
}

bool EffectFader::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown();

    if (plain && code == juce::KeyPress::returnKey)
    {
        openEntryBox();
        return true;
    }
    if (plain && (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey))
    {
        setValue (juce::jlimit (getMinimum(), getMaximum(), defaultValue), juce::sendNotificationSync);
        // Announced after the change, so the spoken text carries the new value.
        A11y::announce (getTitle() + " " + getTextFromValue (getValue()), 50);
        return true;
    }
    return juce::Slider::keyPressed (key);
}

juce::String EffectFader::getTooltip()
{
    // Without a tooltip of its own the fader shows its title above the help, and with neither just
    // the help.
    auto base = juce::SettableTooltipClient::getTooltip();
    if (base.isEmpty())
        base = getTitle();

    const auto help = tr ("Drag: 0.1 steps. Double-click or Return = type a value, Option / Alt + click or Delete = "
                          "default.");
    return base.isNotEmpty() ? base + "\n" + help : help;
}
