#include "ui/meters/VisualiserFrameRate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VisualiserUi
{
namespace
{
/** Going up needs the mean cost under this share of the faster rate's budget... */
constexpr double upShare = 0.7;
/** ...for this many windows of half a second in a row. */
constexpr int calmWindowsToRise = 4;
/** A software renderer's first cap (a 640 x 360 picture), before any frame is measured. */
constexpr double firstSoftwarePixels = 640.0 * 360.0;
/** The cap aims at this share of the software frame time, and moves only by more than a tenth. */
constexpr double capMargin = 0.8, capStep = 0.1;
constexpr double smallestScale = 0.25;
} // namespace

void FrameRate::reset (Renderer renderer) noexcept
{
    kind = renderer;
    index = renderer == Renderer::software ? 1 : 0;
    maxPixels = renderer == Renderer::software ? firstSoftwarePixels : 0.0;
    windowCostMs = windowDrawMs = windowPixels = 0.0;
    windowFrames = calmWindows = 0;
}

bool FrameRate::isSoftware (const char* rendererName) noexcept
{
    if (rendererName == nullptr)
        return false;
    return std::strstr (rendererName, "llvmpipe") != nullptr || std::strstr (rendererName, "softpipe") != nullptr
           || std::strstr (rendererName, "Software") != nullptr;
}

double FrameRate::scaleFor (double viewPixels) const noexcept
{
    if (maxPixels <= 0.0 || ! (viewPixels > maxPixels))
        return 1.0;
    return std::clamp (std::sqrt (maxPixels / viewPixels), smallestScale, 1.0);
}

bool FrameRate::addFrame (double drawMs, double costMs, double drawnPixels) noexcept
{
    // A clock step or a broken reading is not a frame's cost.
    if (! std::isfinite (drawMs) || ! std::isfinite (costMs) || ! std::isfinite (drawnPixels) || drawMs < 0.0 || costMs < 0.0 || drawnPixels < 0.0)
        return false;
    windowDrawMs += drawMs;
    windowCostMs += std::max (costMs, drawMs);
    windowPixels += drawnPixels;
    changed = false;
    if (++windowFrames >= std::max (1, rateHz() / 2))
        endWindow();
    return changed;
}

void FrameRate::endWindow() noexcept
{
    const double meanCost = windowCostMs / windowFrames, meanDraw = windowDrawMs / windowFrames, meanPixels = windowPixels / windowFrames;
    windowCostMs = windowDrawMs = windowPixels = 0.0;
    windowFrames = 0;

    const int before = index;
    if (meanCost > budgetMs() && index + 1 < (int) ratesHz.size())
    {
        ++index;
        calmWindows = 0;
    }
    else if (index > 0 && meanCost < upShare * budgetMsAt (index - 1))
    {
        if (++calmWindows >= calmWindowsToRise)
        {
            --index;
            calmWindows = 0;
        }
    }
    else
    {
        calmWindows = 0;
    }
    changed = index != before;

    if (kind == Renderer::software && meanDraw > 0.0 && meanPixels > 0.0)
    {
        // Drawing time grows with the area drawn: aim the cap at what fits the frame time.
        const double fits = meanPixels * capMargin * softwareFrameMs / meanDraw;
        if (std::abs (fits - maxPixels) > capStep * maxPixels)
        {
            maxPixels = fits;
            changed = true;
        }
    }
}
} // namespace VisualiserUi
