/*
 * Turns wheel deltas into single steps: with reverseWheel off, smooth deltas of 0.05 give 0, 0,
 * then 1, while other deltas step at once.
 */
#include "ui/controls/KnobFlags.h"

#include <cmath>

bool knobDragVertical = false;
bool reverseWheel = false;

int wheelStepDirection (float delta, bool isSmooth, float& accumulator)
{
    if (delta == 0.0f || ! std::isfinite (delta))
        return 0;

    if (isSmooth)
    {
        accumulator += delta;
        if (std::abs (accumulator) < 0.12f)
            return 0;
        accumulator = 0.0f;
    }

    const auto direction = delta > 0.0f ? 1 : -1;
    return reverseWheel ? -direction : direction;
}
