// The preset-mode watcher (PresetModeWatcher.h): a press outside the top of
// the preset row of the strip in preset mode ends the mode.

#include "mainwindow/PresetModeWatcher.h"

#include "ui/strip/ChannelStrip.h"

void PresetModeWatcher::mouseDown (const juce::MouseEvent& e)
{
    auto* strip = StripView::presetModeStrip.getComponent();
    if (strip == nullptr)
        return;
    constexpr int presetRowTopPx = 14;
    if (e.eventComponent == strip)
    {
        const auto at = e.getPosition();
        const auto row = strip->presetBarArea();
        if (at.x >= row.getX() && at.x < row.getRight() && at.y >= row.getY() && at.y < row.getY() + presetRowTopPx)
            return;
    }
    StripView::presetModeStrip = nullptr;
    strip->repaint();
}
