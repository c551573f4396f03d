// How big the whole interface is: the UI zoom with the window kept on its
// display, and the window fitted to the strips. The strip width and the
// focused strip's zoom are the strips controller's (strips/StripsZoom.cpp).

#include "mainwindow/MainComponent.h"

#include "platform/A11y.h"
#include "ui/look/DisplayRates.h"
#include "ui/look/text/Translation.h"

namespace
{
// Zero or less means the strip has no width of its own here; fitWindowToScreen then counts
// stripWidth for it.
int focusWidthOf (const ChannelStrip& s) { return s.place.focusWidth; }
} // namespace

std::vector<FrameZoom::Display> MainComponent::systemDisplays()
{
    std::vector<FrameZoom::Display> list;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        list.push_back ({ d.totalArea, d.userArea, d.isMain });
    return list;
}

//==================================================================================================
void MainComponent::setUiZoom (int percent, bool announce)
{
    // Clamped first, so the label, the scale factor and the stored value all use the same number;
    // 125 becomes a factor of 1.25.
    uiZoomPercent = juce::jlimit (FrameZoom::minUiZoom, FrameZoom::maxUiZoom, percent);
    uiZoomLabel();
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) uiZoomPercent / 100.0f);
    // The new scale rebuilt the display list, and with it the missing refresh rates.
    DisplayRates::fillMissingOnDesktop();
    if (auto* s = settings())
    {
        s->setValue ("uiZoom", uiZoomPercent);
        s->saveIfNeeded();
    }
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        // A top-level window's bounds are its place on the desktop.
        const auto bounds = window->getBounds();
        // The displays are asked for after the scale has changed, because their areas in logical
        // pixels change with it. This pass looks at the bare window bounds; keepWindowInWorkArea
        // then repeats the check with the frame included.
        if (const auto placed = FrameZoom::keepOnDisplay (bounds, displaySource()); placed != bounds)
            window->setBounds (placed);
        keepWindowInWorkArea();
    }
    if (announce)
        A11y::announce (tr ("UI Zoom") + " " + juce::String (uiZoomPercent) + " %");
}

void MainComponent::stepUiZoom (int dir)
{
    setUiZoom (FrameZoom::uiZoomStepFrom (uiZoomPercent, dir), true);
}

void MainComponent::uiZoomLabel()
{
    const auto text = "UI " + juce::String (uiZoomPercent) + "%";
    // Set before the early return, so the description is refreshed even when the button text
    // already matches.
    uiZoomButton.setDescription (juce::String (uiZoomPercent) + " %");
    if (uiZoomButton.getButtonText() == text)
        return;
    uiZoomButton.setButtonText (text);
    uiZoomButton.repaint();
}

void MainComponent::fitWindowToScreen()
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr)
        return;
    const auto displays = displaySource();
    const auto main = std::find_if (displays.begin(), displays.end(), [] (const FrameZoom::Display& d)
                                    { return d.isMain; });
    if (main == displays.end())
        return;
    int total = 0;
    // With stripWidth 100 and focus widths 0, 0 and 300, the total is 100 + 100 + 300 = 500.
    for (auto* s : strips)
        total += focusWidthOf (*s) > 0 ? focusWidthOf (*s) : stripWidth;
    window->setBounds (FrameZoom::fitToStrips (total, main->user));
    // Corrects with the borders known now; the next call hands the same correction to frameWatch.
    keepWindowInWorkArea();
    keepWindowInWorkAreaWhenFramed();
}

void MainComponent::keepWindowInWorkArea()
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr || ! window->isOnDesktop())
        return;
    // getBounds leaves out the native frame, so the borders are added for the check and taken off
    // again before setBounds. With a 30 pixel title bar, a window at y = 10 has its outer top at
    // -20; if that is moved to 0, the window goes to y = 30.
    const auto borders = WindowFrame::bordersOf (*window);
    const auto outer = borders.addedTo (window->getBounds());
    const auto kept = FrameZoom::keepOnDisplay (outer, displaySource());
    if (kept != outer)
        window->setBounds (borders.subtractedFrom (kept));
}

void MainComponent::keepWindowInWorkAreaWhenFramed()
{
    // The window is looked up on each call instead of being captured, so a component that has left
    // its window gives null. Both lambdas hold this and must not run after the component is gone.
    frameWatch.start ([this]() -> const juce::Component*
                      { return findParentComponentOfClass<juce::DocumentWindow>(); },
                      [this]
                      { keepWindowInWorkArea(); });
}
