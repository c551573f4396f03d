#pragma once

// VisualiserUi::FrameRate: how often the Visualiser draws and at what size.
// The render thread hands it every frame's cost (drawing until the GPU is
// done, and the buffer swap and loop around it); it keeps the rate at 60, 30,
// 20 or 15 frames a second so a frame stays under its budget (half the frame
// period, so the render thread and the display connection it locks for each
// swap are free half the time). A rate steps down as soon as half a second of
// frames is over budget and steps up only after two seconds well under the
// faster rate's budget, so it does not flap. On a software renderer it starts
// at 30 and also caps the drawn area to what keeps a frame's drawing under
// 25 ms; the picture is then drawn smaller and stretched to the view.
// Plain logic, no GL: used by the render thread only (tests drive it directly).

#include <array>

namespace VisualiserUi
{
class FrameRate
{
public:
    static constexpr std::array<int, 4> ratesHz { 60, 30, 20, 15 };
    /** Share of the frame period a frame may take. */
    static constexpr double budgetShare = 0.5;
    /** A software renderer's longest drawing of one frame. */
    static constexpr double softwareFrameMs = 25.0;

    enum class Renderer
    {
        hardware,
        software
    };

    /** Starts again for a new context (software: 30 frames a second and a first size cap). */
    void reset (Renderer renderer) noexcept;

    /** Adds one frame: drawMs its drawing until finished, costMs all it took (drawing, swap and
        loop), drawnPixels the area drawn. True when the rate or the size cap changed. */
    bool addFrame (double drawMs, double costMs, double drawnPixels) noexcept;

    int rateHz() const noexcept { return ratesHz[(size_t) index]; }
    double periodMs() const noexcept { return 1000.0 / rateHz(); }
    double budgetMs() const noexcept { return budgetMsAt (index); }

    /** The most pixels to draw a frame with (0: no cap). */
    double pixelCap() const noexcept { return maxPixels; }
    /** The scale (0.25..1) that fits a view of viewPixels into the cap. */
    double scaleFor (double viewPixels) const noexcept;

    /** Whether GL_RENDERER names a software renderer. */
    static bool isSoftware (const char* rendererName) noexcept;

private:
    static double budgetMsAt (int at) noexcept { return budgetShare * 1000.0 / ratesHz[(size_t) at]; }
    void endWindow() noexcept;

    int index = 0;
    Renderer kind = Renderer::hardware;
    double maxPixels = 0.0;
    double windowCostMs = 0.0, windowDrawMs = 0.0, windowPixels = 0.0;
    int windowFrames = 0, calmWindows = 0;
    bool changed = false;
};
} // namespace VisualiserUi
