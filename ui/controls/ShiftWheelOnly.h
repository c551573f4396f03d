#pragma once

// RecorderUi::ShiftWheelOnly: over a slider type, the mouse wheel changes the
// value only while Shift is held; without Shift the wheel goes on to the list
// or view that holds the slider, so scrolling past a slider never moves it.
// Message thread.

#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RecorderUi
{
template <typename SliderType>
class ShiftWheelOnly : public SliderType
{
public:
    using SliderType::SliderType;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (! Mods::shift (e.mods))
        {
            for (auto* p = this->getParentComponent(); p != nullptr; p = p->getParentComponent())
            {
                if (enabledWithParents (*p))
                {
                    p->mouseWheelMove (e.getEventRelativeTo (p), wheel);
                    return;
                }
            }
            return;
        }

        // The system turns Shift+wheel into horizontal scrolling.
        const auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        if (delta == 0.0f)
            return;

        // Turned away from the user (a positive delta) the value goes up.
        auto direction = reverseWheel ? -1.0 : 1.0;
        if (delta < 0.0f)
            direction = -direction;

        const auto step = Mods::command (e.mods) ? 0.1 : 1.0;
        this->setValue (this->getValue() + direction * step, juce::sendNotificationSync);
    }

private:
    static bool enabledWithParents (const juce::Component& c)
    {
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (! p->isEnabled())
                return false;
        return true;
    }
};
} // namespace RecorderUi
