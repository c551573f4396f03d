// How wide the strips are drawn and how big the whole interface is: the common
// strip width in nine steps, the focused strip's zoom, stepping the selection
// with an eased scroll to the reached strip, the UI zoom with the window kept
// on its display, and the window fitted to the strips.

#include "mainwindow/MainComponent.h"

#include "platform/A11y.h"
#include "ui/look/DisplayRates.h"
#include "ui/look/text/Translation.h"

namespace
{
int focusWidthOf (const ChannelStrip& s) { return s.focusWidth; }
void setFocusWidth (ChannelStrip& s, int width) { s.focusWidth = width; }
} // namespace

std::vector<FrameZoom::Display> MainComponent::systemDisplays()
{
    std::vector<FrameZoom::Display> list;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        list.push_back ({ d.totalArea, d.userArea, d.isMain });
    return list;
}

//==================================================================================================
void MainComponent::setStripWidth (int width)
{
    stripWidth = juce::jlimit (FrameZoom::minStripWidth, FrameZoom::maxStripWidth, width);
    layoutStrips (true);
    repaint();
    if (auto* s = settings())
    {
        s->setValue ("stripWidth", stripWidth);
        s->saveIfNeeded();
    }
}

void MainComponent::stepStripWidth (int dir)
{
    setStripWidth (FrameZoom::stepFrom (FrameZoom::stripWidthSteps, stripWidth, dir));
}

ChannelStrip* MainComponent::focusedStrip() const
{
    if (! focusZoomOn || ChannelStrip::selectedStrips.empty())
        return nullptr;
    auto* last = ChannelStrip::selectedStrips.back();
    return strips.contains (last) ? last : nullptr;
}

bool MainComponent::toggleFocusZoom()
{
    if (! focusZoomOn && ChannelStrip::selectedStrips.empty())
        return false;
    focusZoomOn = ! focusZoomOn;
    updateFocusZoom (false);
    A11y::announce (focusZoomOn ? tr ("Focused channel zoom on") : tr ("Focused channel zoom off"));
    return true;
}

bool MainComponent::stepFocusZoomWidth (int dir)
{
    if (! focusZoomOn)
        return false;
    const int w = focusZoomWidth > 0 ? focusZoomWidth : FrameZoom::automaticFocusWidth (stripWidth);
    focusZoomWidth = juce::jlimit (FrameZoom::minFocusWidth, FrameZoom::maxFocusWidth, w + FrameZoom::focusWidthStep * dir);
    if (auto* s = settings())
    {
        s->setValue ("focusZoomWidth", focusZoomWidth);
        s->saveIfNeeded();
    }
    updateFocusZoom (false);
    A11y::announce (tr ("Focused zoom width ") + juce::String (focusZoomWidth));
    return true;
}

void MainComponent::updateFocusZoom (bool scroll)
{
    auto* focused = focusedStrip();
    bool changed = false;
    for (auto* s : strips)
    {
        int wanted = s == focused ? (focusZoomWidth > 0 ? focusZoomWidth : FrameZoom::automaticFocusWidth (stripWidth)) : 0;
        if (wanted > 0)
            wanted = juce::jlimit (FrameZoom::minStripWidth, FrameZoom::maxFocusWidth, wanted);
        if (focusWidthOf (*s) != wanted)
        {
            setFocusWidth (*s, wanted);
            changed = true;
        }
    }
    if (! changed)
        return;
    ++focusLayouts;
    const auto view = stripViewport.getViewPosition();
    layoutStrips (true);
    if (stripViewport.getViewedComponent() != nullptr)
        stripViewport.setViewPosition (view);
    if (focused != nullptr && (scroll || pendingFocusScroll))
        scrollAnim.start (focused);
    pendingFocusScroll = false;
    repaint();
}

void MainComponent::selectionChangedForFocus()
{
    if (! focusZoomOn || focusZoomUpdatePending)
        return;
    focusZoomUpdatePending = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         safe->focusZoomUpdatePending = false;
                                         safe->updateFocusZoom (true); });
}

void MainComponent::selectAdjacentChannel (int dir, bool extend)
{
    const int n = strips.size();
    if (n == 0)
        return;
    int c = -1;
    if (keyboardCursor != nullptr && keyboardCursor->selected)
        c = strips.indexOf (keyboardCursor.getComponent());
    if (c < 0 && ! ChannelStrip::selectedStrips.empty())
        c = strips.indexOf (ChannelStrip::selectedStrips.back());
    if (c < 0)
        c = dir < 0 ? n : -1;

    int t = juce::jlimit (0, n - 1, c + dir);
    while (t > 0 && t < n - 1 && ! strips[t]->isVisible())
        t += dir;
    t = juce::jlimit (0, n - 1, t);
    auto* target = strips[t];
    if (! target->isVisible())
        return;

    if (! extend)
    {
        ChannelStrip::clearSelection();
        target->setSelected (true);
        ChannelStrip::selectionAnchor = target;
    }
    else
    {
        auto* anchor = strips.contains (ChannelStrip::selectionAnchor) ? ChannelStrip::selectionAnchor : strips[juce::jlimit (0, n - 1, c)];
        ChannelStrip::clearSelection();
        const int a = strips.indexOf (anchor);
        for (int i = juce::jmin (a, t); i <= juce::jmax (a, t); ++i)
            if (strips[i]->isVisible())
                strips[i]->setSelected (true);
        ChannelStrip::selectionAnchor = anchor;
    }
    keyboardCursor = target;
    scrollAnim.start (target);
    pendingFocusScroll = focusZoomOn;
}

//==================================================================================================
void MainComponent::ScrollAnim::start (ChannelStrip* strip)
{
    target = strip;
    startX = owner.stripViewport.getViewPositionX();
    startMs = owner.clocks.hiResMs();
    if (! isTimerRunning())
        startTimerHz (60);
}

void MainComponent::ScrollAnim::timerCallback()
{
    if (target == nullptr)
    {
        stopTimer();
        return;
    }
    auto& view = owner.stripViewport;
    const double t = juce::jlimit (0.0, 1.0, (owner.clocks.hiResMs() - startMs) / FrameZoom::scrollMs);
    const int maxX = juce::jmax (0, owner.stripContainer.getWidth() - view.getViewWidth());
    const int targetX = juce::jlimit (0, maxX, target->getX() + target->getWidth() / 2 - view.getViewWidth() / 2);
    view.setViewPosition ((int) std::lround (startX + (targetX - startX) * FrameZoom::scrollEase (t)), view.getViewPositionY());
    if (t >= 1.0)
        stopTimer();
}

//==================================================================================================
void MainComponent::setUiZoom (int percent, bool announce)
{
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
    for (auto* s : strips)
        total += focusWidthOf (*s) > 0 ? focusWidthOf (*s) : stripWidth;
    window->setBounds (FrameZoom::fitToStrips (total, main->user));
    keepWindowInWorkArea();
    keepWindowInWorkAreaWhenFramed();
}

void MainComponent::keepWindowInWorkArea()
{
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr || ! window->isOnDesktop())
        return;
    const auto borders = WindowFrame::bordersOf (*window);
    const auto outer = borders.addedTo (window->getBounds());
    const auto kept = FrameZoom::keepOnDisplay (outer, displaySource());
    if (kept != outer)
        window->setBounds (borders.subtractedFrom (kept));
}

void MainComponent::keepWindowInWorkAreaWhenFramed()
{
    frameWatch.start ([this]() -> const juce::Component*
                      { return findParentComponentOfClass<juce::DocumentWindow>(); },
                      [this]
                      { keepWindowInWorkArea(); });
}
