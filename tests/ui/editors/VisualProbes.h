#pragma once

// Probes of the effect visualisations' tests: a display made for an effect
// with its timer stopped (the tests paint it by hand), its inner area, and
// colour checks at points of a painted image. Message thread.

#include "effects/registry/EffectRegistry.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/EffectVisualModel.h"
#include "ui/editors/EffectVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace visualtest
{
constexpr juce::uint32 innerFill = 0xff1d1d21;

inline int indexOf (const InsertEffect& fx, const char* name)
{
    const auto i = VisualModel::findParam (fx, name);
    EXPECT_GE (i, 0) << name;
    return i;
}

inline void setParam (InsertEffect& fx, const char* name, float value) { fx.setParamClamped (indexOf (fx, name), value); }

/** Stores a value as it stands, past the parameter's range (a display must cope with any). */
inline void storeParam (InsertEffect& fx, const char* name, float value) { fx.params[(size_t) indexOf (fx, name)].store (value); }

/** The effect's display at a size, its timer stopped (tests tick it by hand). */
inline std::unique_ptr<juce::Component> visualOf (InsertEffect& fx, int width = 300, int height = 150)
{
    auto visual = createEffectVisual (fx);
    if (visual != nullptr)
    {
        visual->setSize (width, height);
        if (auto* timer = dynamic_cast<juce::Timer*> (visual.get()))
            timer->stopTimer();
    }
    return visual;
}

inline juce::Rectangle<float> innerOf (const juce::Component& c) { return VisualModel::innerAreaOf (c.getWidth(), c.getHeight()).toFloat(); }

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

/** True when a pixel within radius of (x, y) is within tolerance of the colour. */
inline bool colourNear (const juce::Image& image, float x, float y, juce::Colour colour, int tolerance = 24, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const auto px = (int) std::floor (x) + dx, py = (int) std::floor (y) + dy;
            if (px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight()
                && channelDistance (image.getPixelAt (px, py), colour) <= tolerance)
                return true;
        }
    return false;
}

inline juce::Colour over (juce::uint32 background, juce::Colour top) { return juce::Colour (background).overlaidWith (top); }

inline std::unique_ptr<InsertEffect> placeholder (int code, const char* name, int params)
{
    std::unique_ptr<InsertEffect> fx;
    createEffect<ReservedEffect> (fx, code, juce::String (name), params);
    return fx;
}

/** Sets and restores a program flag around a test. */
template <typename T>
struct FlagScope
{
    FlagScope (std::atomic<T>& f, T value) : flag (f), previous (f.load()) { flag.store (value); }
    ~FlagScope() { flag.store (previous); }
    std::atomic<T>& flag;
    T previous;
};
} // namespace visualtest
