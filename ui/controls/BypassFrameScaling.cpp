// How a BypassFrame shows its editor: a built-in editor scaled to fill the
// editor area at its natural aspect (or, when the area is smaller than its
// natural size, at natural size in a scrolling viewport; the same editor
// object moves between the two), a hosted plug-in's editor filling the area;
// and how the window is refitted to the display when the editor changes its
// own size or the user resets the window.

#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectWindow.h"

#include <cmath>

namespace
{
constexpr double viewportBelow = 0.999;
constexpr double minScale = 0.6;
constexpr double resetScaleLimit = 1.28;

/** The user area of the display the window overlaps most, less the native frame's borders. */
juce::Rectangle<int> fitArea (juce::Component& window)
{
    auto area = EffectScreens::forRectangle (window.getScreenBounds()).user;
    return EffectScreens::frameBorders (window).subtractedFrom (area);
}

int clampInto (int v, int start, int length, int size)
{
    const int end = start + length - size;
    return end < start ? start : juce::jlimit (start, end, v);
}

/** Sets a window's bounds as the program's own change, which the constrainers let through. */
void setBoundsProgrammatically (juce::Component& window, juce::Rectangle<int> bounds)
{
    const bool old = programmaticFrameResize;
    programmaticFrameResize = true;
    window.setBounds (bounds);
    programmaticFrameResize = old;
}
} // namespace

void BypassFrame::leaveViewport()
{
    editorInViewport = false;
    editor->removeComponentListener (&watch);
    viewport.setViewedComponent (nullptr, false);
    removeChildComponent (&viewport);
    addAndMakeVisible (*editor);
}

void BypassFrame::layoutEditor (juce::Rectangle<int> area)
{
    if (! builtInEditor || naturalWidth <= 0 || naturalHeight <= 0)
    {
        if (editorInViewport)
            leaveViewport();
        editor->setTransform ({});
        editor->setBounds (area);
        return;
    }

    const double s = std::min ((double) area.getWidth() / naturalWidth, (double) area.getHeight() / naturalHeight);
    if (s >= viewportBelow)
    {
        if (editorInViewport)
            leaveViewport();
        editor->setBounds (0, 0, naturalWidth, naturalHeight);
        editor->setTransform (juce::AffineTransform::scale ((float) s)
                                  .translated ((float) (area.getX() + (area.getWidth() - naturalWidth * s) * 0.5),
                                               (float) (area.getY() + (area.getHeight() - naturalHeight * s) * 0.5)));
        return;
    }

    if (! editorInViewport)
    {
        editorInViewport = true;
        editor->setTransform ({});
        removeChildComponent (editor.get());
        viewport.setViewedComponent (editor.get(), false);
        addAndMakeVisible (viewport);
        editor->addComponentListener (&watch);
    }
    // An editor that scrolls only for its height shows no horizontal bar for the few pixels the
    // vertical bar takes from its width: those stay in reach of a sideways wheel or swipe.
    const bool scrollsAcross = naturalWidth > area.getWidth();
    viewport.setScrollBarsShown (true, scrollsAcross, false, ! scrollsAcross);
    editor->setBounds (0, 0, naturalWidth, naturalHeight);
    viewport.setBounds (area);
}

void BypassFrame::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get() || editor == nullptr)
        return;
    if (builtInEditor)
    {
        if (naturalWidth > 0 && (editor->getWidth() != naturalWidth || editor->getHeight() != naturalHeight))
            rescaleToEditorSize (editor->getWidth(), editor->getHeight());
        return;
    }
    // A hosted editor decides its size; the frame (and the window around it) follows.
    const int w = editor->getWidth(), h = editor->getHeight() + barHeight;
    if (getWidth() != w || getHeight() != h)
        setSize (w, h);
}

void BypassFrame::EditorWatch::componentMovedOrResized (juce::Component& c, bool, bool resized)
{
    if (! resized || frame.naturalWidth <= 0)
        return;
    if (c.getWidth() != frame.naturalWidth || c.getHeight() != frame.naturalHeight)
        frame.rescaleToEditorSize (c.getWidth(), c.getHeight());
}

void BypassFrame::rescaleToEditorSize (int w, int h)
{
    const double k = getWidth() > 0 && naturalWidth > 0 ? (double) getWidth() / naturalWidth : 1.0;
    naturalWidth = w;
    naturalHeight = h;

    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr)
    {
        resized();
        return;
    }

    const auto area = fitArea (*window);
    const int cw = window->getWidth() - getWidth(), ch = window->getHeight() - getHeight();
    double f = std::min ({ k, (double) (area.getWidth() - cw) / std::max (w, 1), (double) (area.getHeight() - ch - barHeight) / std::max (h, 1) });
    f = std::max (f, minScale);
    const int wn = std::max (0, (int) std::lround (w * f) + cw);
    const int hn = std::max (0, (int) std::lround (h * f) + ch + barHeight);
    const int x = clampInto (window->getX(), area.getX(), area.getWidth(), wn);
    const int y = clampInto (window->getY(), area.getY(), area.getHeight(), hn);
    setBoundsProgrammatically (*window, { x, y, std::min (area.getWidth(), wn), std::min (area.getHeight(), hn) });

    if (auto* effectWindow = dynamic_cast<EffectWindow*> (window))
    {
        effectWindow->defaultWidth = effectWindow->getWidth();
        effectWindow->defaultHeight = effectWindow->getHeight();
    }
    resized();
}

void BypassFrame::resetWindowSize()
{
    auto* window = findParentComponentOfClass<EffectWindow>();
    if (window == nullptr || window->defaultWidth <= 0)
        return;

    const bool oldQuiet = window->quietResize;
    window->quietResize = true;
    int wd = window->defaultWidth, hd = window->defaultHeight;
    const auto area = fitArea (*window);

    if (window->getFrame() == this && builtInEditor && naturalWidth > 0 && naturalHeight > 0)
    {
        const int cw = window->getWidth() - getWidth(), ch = window->getHeight() - getHeight();
        double s = std::min (std::min ((double) (area.getWidth() - cw) / naturalWidth, resetScaleLimit),
                             (double) (area.getHeight() - ch - barHeight) / naturalHeight);
        s = std::max (s, minScale);
        wd = (int) std::lround (naturalWidth * s) + cw;
        hd = (int) std::lround (naturalHeight * s) + ch + barHeight;
    }
    wd = std::max (wd, 0);
    hd = std::max (hd, 0);
    const int x = clampInto (window->getX() + window->getWidth() / 2 - wd / 2, area.getX(), area.getWidth(), wd);
    const int y = clampInto (window->getY() + window->getHeight() / 2 - hd / 2, area.getY(), area.getHeight(), hd);
    setBoundsProgrammatically (*window, { x, y, std::min (area.getWidth(), wd), std::min (area.getHeight(), hd) });

    window->quietResize = oldQuiet;
    if (window->onSizeChanged)
        window->onSizeChanged (0, 0);
}
