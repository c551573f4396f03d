/*
 * Finds a key fill by testing both ends of its gradient against the text and, where one fails,
 * walking 64 equal blend steps until a candidate passes.
 */
#include "ui/look/KeyFill.h"

juce::Colour keyFillUnder (juce::Colour fill, juce::Colour text, double minRatio)
{
    const auto opaqueText = text.withAlpha ((juce::uint8) 0xFF);
    const auto reads = [&] (juce::Colour c)
    {
        const auto opaque = c.withAlpha ((juce::uint8) 0xFF);
        return colourContrast (opaqueText, opaque.brighter (0.06f)) >= minRatio && colourContrast (opaqueText, opaque.darker (0.08f)) >= minRatio;
    };
    if (reads (fill))
        return fill;
    const auto target = colourContrast (juce::Colours::white, opaqueText) >= colourContrast (juce::Colours::black, opaqueText)
                            ? juce::Colours::white
                            : juce::Colours::black;
    constexpr int steps = 64;
    for (int i = 1; i < steps; ++i)
    {
        // The blend mixes alpha towards the opaque target as well, so the fill's own alpha is put
        // back.
        const auto blended = fill.interpolatedWith (target, (float) i / (float) steps).withAlpha (fill.getAlpha());
        if (reads (blended))
            return blended;
    }
    // The full target is returned untested, so a very high ratio may still be missed.
    return target.withAlpha (fill.getAlpha());
}
