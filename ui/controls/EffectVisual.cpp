/*
 * Keeps one replaceable factory in a function-local static; createVisualFor calls it and
 * setVisualFactory moves the old one out to return it.
 */
#include "ui/controls/EffectVisual.h"

namespace
{
VisualFactory& factory()
{
    static VisualFactory installed;
    return installed;
}
} // namespace

std::unique_ptr<juce::Component> createVisualFor (InsertEffect& effect)
{
    return factory() ? factory() (effect) : nullptr;
}

VisualFactory setVisualFactory (VisualFactory next)
{
    auto previous = std::move (factory());
    factory() = std::move (next);
    return previous;
}
