/*
 * Turns a pill click into a parameter write and the parameter back into a lit pill.
 * PillGroup::click stores the index through writeClamped, announces it and then runs the editor's
 * callback; PillGroup::refresh reads the value back with roundedParam. The effect's parameter is
 * the one shared state, as no selection is kept here.
 */
#include "ui/editors/PillGroup.h"

#include "platform/A11y.h"

#include <climits>
#include <cmath>

namespace EffectEditors
{
int roundedParam (const InsertEffect& effect, int paramIndex)
{
    const float v = effect.getParam (paramIndex);
    // Past a million either way the value is refused too, so the cast to int below cannot
    // overflow. In range, 2.5 gives 3 and -2.5 gives -3.
    if (! std::isfinite (v) || std::abs (v) > 1.0e6f)
        return INT_MIN;
    return (int) std::lround (v);
}

void writeClamped (InsertEffect& effect, int paramIndex, float value)
{
    if (paramIndex < 0 || paramIndex >= effect.numParams())
        return;
    const auto* d = effect.paramInfo (paramIndex);
    const float v = value >= d->min ? std::min (value, d->max) : d->min;
    effect.params[(size_t) paramIndex].store (v, std::memory_order_relaxed);
}

void announceChoice (const juce::String& text)
{
    A11y::announce (text, A11y::defaultPriority);
}

juce::String paramName (const InsertEffect& effect, int paramIndex)
{
    return juce::String (juce::CharPointer_UTF8 (effect.paramInfo (paramIndex)->name));
}

void keepButtonColours (juce::TextButton& button)
{
    button.getProperties().set ("keepColours", true);
}

void PillButton::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDown (e);
}

void PillButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDrag (e);
}

void PillButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}

void PillGroup::refresh (const InsertEffect& effect)
{
    const int lit = roundedParam (effect, paramIndex);
    for (int i = 0; i < pills.size(); ++i)
        pills[i]->setToggleState (i == lit, juce::dontSendNotification);
}

void PillGroup::click (InsertEffect& effect, int paramIndex, int index, const juce::String& announcement,
                       const std::function<void()>& refreshEditor)
{
    writeClamped (effect, paramIndex, (float) index);
    announceChoice (announcement);
    if (refreshEditor)
        refreshEditor();
}

juce::Rectangle<int> pillBounds (juce::Rectangle<int> area, int n, int i)
{
    // n pills share the width less n - 1 gaps: 208 pixels and 4 pills give 49 each, at offsets 0,
    // 53, 106 and 159. A remainder of the division stays free at the right.
    const int w = n > 0 ? (area.getWidth() - 4 * n + 4) / n : 0;
    return { area.getX() + i * (w + 4), area.getY(), std::max (0, w), area.getHeight() };
}
} // namespace EffectEditors
