// How wide the strips are drawn: the common strip width in nine steps, the
// focused strip's zoom, stepping the selection with an eased scroll to the
// reached strip.

#include "mainwindow/strips/StripsController.h"

#include "mainwindow/FrameZoom.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

namespace
{
// A focus width of 0 marks a strip that is not zoomed; updateFocusZoom gives it to every strip but
// the focused one.
int focusWidthOf (const ChannelStrip& s) { return s.place.focusWidth; }
void setFocusWidth (ChannelStrip& s, int width) { s.place.focusWidth = width; }
} // namespace

void StripsController::setStripWidth (int width)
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

void StripsController::stepStripWidth (int dir)
{
    // Going through setStripWidth gives a step the same limits, layout and saving as a width set
    // directly.
    setStripWidth (FrameZoom::stepFrom (FrameZoom::stripWidthSteps, stripWidth, dir));
}

ChannelStrip* StripsController::focusedStrip() const
{
    // The focused strip is that of the last selected channel. Null means that no strip is to be
    // zoomed, and updateFocusZoom then sets every width back to 0.
    auto* last = channels.selection().last();
    if (! focusZoomOn || last == nullptr)
        return nullptr;
    return stripOf (*last);
}

bool StripsController::toggleFocusZoom()
{
    // The zoom cannot be turned on without a selection, but it can be turned off without one.
    // False tells the caller that nothing changed.
    if (! focusZoomOn && channels.selection().empty())
        return false;
    focusZoomOn = ! focusZoomOn;
    updateFocusZoom (false);
    A11y::announce (focusZoomOn ? tr ("Focused channel zoom on") : tr ("Focused channel zoom off"));
    return true;
}

bool StripsController::stepFocusZoomWidth (int dir)
{
    if (! focusZoomOn)
        return false;
    // While no width has been chosen, the first step starts from the automatic width, so the strip
    // grows or shrinks from the size it has. From then on the stored width is used and no longer
    // follows stripWidth.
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

void StripsController::updateFocusZoom (bool scroll)
{
    auto* focused = focusedStrip();
    bool changed = false;
    for (auto* s : strips)
    {
        int wanted = s == focused ? (focusZoomWidth > 0 ? focusZoomWidth : FrameZoom::automaticFocusWidth (stripWidth)) : 0;
        // 0 is kept out of the limits: raised to the minimum, it would zoom every strip.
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
    // The view position is read before the layout and put back after it. The scroll has to start
    // after that, because ScrollAnim::start takes the current position as its starting point.
    const auto view = stripViewport.getViewPosition();
    layoutStrips (true);
    if (stripViewport.getViewedComponent() != nullptr)
        stripViewport.setViewPosition (view);
    if (focused != nullptr && (scroll || pendingFocusScroll))
        scrollAnim.start (focused);
    pendingFocusScroll = false;
    repaint();
}

void StripsController::selectionChangedForFocus()
{
    if (! focusZoomOn || focusZoomUpdatePending)
        return;
    // Several selection changes before the message runs lead to one update, which reads the
    // selection as it then stands.
    focusZoomUpdatePending = true;
    juce::MessageManager::callAsync ([safe = juce::WeakReference<StripsController> (this)]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         // Cleared before the update, so that a selection change
                                         // raised during it can queue another one.
                                         safe->focusZoomUpdatePending = false;
                                         safe->updateFocusZoom (true); });
}

void StripsController::selectAdjacentChannel (int dir, bool extend)
{
    const int n = strips.size();
    if (n == 0)
        return;
    int c = -1;
    if (keyboardCursor != nullptr && keyboardCursor->selected)
        c = strips.indexOf (keyboardCursor.getComponent());
    if (auto* last = channels.selection().last(); c < 0 && last != nullptr)
        c = strips.indexOf (stripOf (*last));
    // With no starting strip, the move enters from outside the row: of 8 strips, dir -1 starts at
    // 8 and reaches 7, dir 1 starts at -1 and reaches 0.
    if (c < 0)
        c = dir < 0 ? n : -1;

    int t = juce::jlimit (0, n - 1, c + dir);
    // Hidden strips are passed over until an end of the row. If the strip there is hidden too, the
    // method returns with the selection as it was.
    while (t > 0 && t < n - 1 && ! strips[t]->isVisible())
        t += dir;
    t = juce::jlimit (0, n - 1, t);
    auto* target = strips[t];
    if (! target->isVisible())
        return;

    if (! extend)
    {
        StripSelection::clearSelection (channels);
        target->setSelected (true);
        channels.selection().setAnchor (target->channelHolder);
    }
    else
    {
        // The anchor is read before the selection is cleared and set again afterwards, so each
        // extended step spans from the same strip. With the anchor at 2, a step to 5 selects 2 to
        // 5, and a step back to 4 selects 2 to 4.
        auto* anchored = channels.selection().anchor();
        auto* anchorStrip = anchored != nullptr ? stripOf (*anchored) : nullptr;
        auto* anchor = anchorStrip != nullptr ? anchorStrip : strips[juce::jlimit (0, n - 1, c)];
        StripSelection::clearSelection (channels);
        const int a = strips.indexOf (anchor);
        for (int i = juce::jmin (a, t); i <= juce::jmax (a, t); ++i)
            if (strips[i]->isVisible())
                strips[i]->setSelected (true);
        if (anchor != nullptr)
            channels.selection().setAnchor (anchor->channelHolder);
        else
            channels.selection().clearAnchor();
    }
    keyboardCursor = target;
    scrollAnim.start (target);
    // The zoom is about to move to another strip and change widths, so the next update that lays
    // the strips out starts the scroll again, even if its caller asks for none.
    pendingFocusScroll = focusZoomOn;
}

void StripsController::focusStrip (ChannelStrip& strip, bool scroll)
{
    // Only the cursor moves here. selectAdjacentChannel starts from it only while its strip is
    // selected.
    keyboardCursor = &strip;
    if (scroll)
        scrollAnim.start (&strip);
}

//==================================================================================================
void StripsController::ScrollAnim::start (ChannelStrip* strip)
{
    target = strip;
    // A start during a running scroll eases on from where the view is now, with the timer left
    // running.
    startX = owner.stripViewport.getViewPositionX();
    startMs = owner.clocks.hiResMs();
    if (! isTimerRunning())
        startTimerHz (60);
}

void StripsController::ScrollAnim::timerCallback()
{
    if (target == nullptr)
    {
        stopTimer();
        return;
    }
    auto& view = owner.stripViewport;
    const double t = juce::jlimit (0.0, 1.0, (owner.clocks.hiResMs() - startMs) / FrameZoom::scrollMs);
    // Worked out again on each tick, so a layout during the scroll moves the goal with it. A strip
    // at 900, 100 wide, in a view of 600 wants 950 - 300 = 650; a container of 1200 limits that to
    // 600.
    const int maxX = juce::jmax (0, owner.stripContainer.getWidth() - view.getViewWidth());
    const int targetX = juce::jlimit (0, maxX, target->getX() + target->getWidth() / 2 - view.getViewWidth() / 2);
    view.setViewPosition ((int) std::lround (startX + (targetX - startX) * FrameZoom::scrollEase (t)), view.getViewPositionY());
    if (t >= 1.0)
        stopTimer();
}
