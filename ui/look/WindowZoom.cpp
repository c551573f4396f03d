/*
 * Records the bounds of the resizable windows, switches the global scale, then gives each window
 * still alive its old size around a converted centre.
 */
#include "ui/look/WindowZoom.h"

#include <cmath>
#include <vector>

namespace WindowZoom
{
void setUiScale (float scale, const juce::Component* except)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getGlobalScaleFactor();
    if (! std::isfinite (scale) || scale <= 0.0f || scale == before)
        return;

    struct Kept
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> bounds;
    };
    std::vector<Kept> kept;
    // Read before the switch, since setGlobalScaleFactor changes the bounds these windows report.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != except && dynamic_cast<juce::ResizableWindow*> (c) != nullptr)
            kept.push_back ({ c, c->getBounds() });

    desktop.setGlobalScaleFactor (scale);

    for (const auto& k : kept)
    {
        if (k.window == nullptr)
            continue;
        // The same place on the screen is at before / scale of the old units.
        const auto centre = (k.bounds.getCentre().toFloat() * (before / scale)).roundToInt();
        // Going from 1.0 to 1.25, a centre at (500, 300) becomes (400, 240): 400 * 1.25 is again
        // 500 on the screen, while the size stays as recorded.
        auto bounds = k.bounds.withCentre (centre);
        if (const auto* display = desktop.getDisplays().getDisplayForRect (bounds))
            bounds = bounds.constrainedWithin (display->userArea);
        k.window->setBounds (bounds);
    }
}
} // namespace WindowZoom
