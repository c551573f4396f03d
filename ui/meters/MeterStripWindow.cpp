/*
 * Places the strip's Content in a native-framed window, gives it a first size, and keeps its
 * limits in step with what the Content shows. The constructor uses the saved bounds when they have
 * a size and otherwise works one out from the columns and panels, then runs updateLimits. The two
 * callbacks set on the Content run updateLimits again. Size and position changes end in
 * storeBounds, which reports only while the window is visible, so the sizing done before
 * setVisible is not saved.
 */
#include "ui/meters/MeterStripWindow.h"

#include "ui/controls/BoundsText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace MeterStripUi
{
namespace
{
constexpr int maxWindowHeight = 3000, noDisplayWidth = 6000, maxCoordinate = 100000;
constexpr int minHeightCompact = 240, minHeightLarge = 460, largeViewHeight = 600;

/** The user-area width of the display that holds most of the bounds (a later display wins a tie). */
int displayWidthLimit (juce::Rectangle<int> bounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
        return noDisplayWidth;
    const juce::Displays::Display* best = nullptr;
    // Starting below zero lets a display with no overlap be chosen, so best is set after the loop
    // even for bounds that lie off all displays; the last display then wins.
    long long bestArea = -1;
    for (const auto& d : displays)
    {
        const auto overlap = d.totalArea.getIntersection (bounds);
        const long long area = (long long) overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            bestArea = area;
            best = &d;
        }
    }
    return best->userArea.getWidth();
}
} // namespace

juce::Rectangle<int> parseBoundsText (const juce::String& text)
{
    const auto r = WindowSets::parseBounds (text);
    const auto keep = [] (int v)
    { return juce::jlimit (-maxCoordinate, maxCoordinate, v); };
    return { keep (r.getX()), keep (r.getY()), keep (r.getWidth()), keep (r.getHeight()) };
}

//==================================================================================================
Window::Window (Host host, const juce::String& savedBounds)
    : juce::DocumentWindow (tr ("Meter Strip"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton), saveBounds (host.saveBounds)
{
    // The host is moved away here; saveBounds was copied from it in the initialiser list, before
    // this.
    auto body = std::make_unique<Content> (std::move (host));
    auto* c = body.get();
    setContentOwned (body.release(), true);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setConstrainer (&constrainer);

    c->onWidthChanged = [this]
    { updateLimits(); };
    c->onLargeChanged = [this] (bool large)
    {
        if (large && getHeight() <= largeViewHeight - 1)
            setSize (getWidth(), largeViewHeight);
        // The minimum height follows the view (460 with it, 240 without).
        updateLimits();
    };

    const auto r = parseBoundsText (savedBounds);
    if (r.getWidth() > 0 && r.getHeight() > 0)
    {
        setBounds (r);
    }
    else
    {
        const int cw = juce::jlimit (minMeterWidth, maxMeterWidth, c->meterWidth);
        // With 8 columns of 60 the term is 496, and open panels make it 786.
        const int columnsTerm = juce::jmax (cw * c->columns.size() + 16, c->barMinWidth());
        const int panelTerm = c->panelsVisible() ? 290 : 0;
        const int width = juce::jmax (c->getWidth(), c->largeViewMinWidth(), columnsTerm + panelTerm);
        setContentComponentSize (width, c->getHeight());
    }
    updateLimits();
    setVisible (true);
    toFront (true);
}

Window::~Window()
{
    // Cleared first so that a resize during teardown reports nothing. The Content goes next, while
    // the members its callbacks reach through this still exist.
    saveBounds = nullptr;
    clearContentComponent();
}

void Window::updateLimits()
{
    auto* c = content();
    if (c == nullptr)
        return;
    const int displayWidth = displayWidthLimit (getBounds());
    const int panelTerm = c->panelsVisible() ? 290 : 0;
    // Capped at the display width so the minimum cannot pass the maximum: a need of 1200 on a 1000
    // wide display gives 1000.
    const int minWidth = juce::jmin (displayWidth, juce::jmax (c->largeViewMinWidth(), c->barMinWidth() + panelTerm));
    const int minHeight = c->hasLargeView() ? minHeightLarge : minHeightCompact;
    constrainer.setSizeLimits (minWidth, minHeight, displayWidth, maxWindowHeight);
    // The constrainer does not resize a window by itself, so one that is now too small is enlarged
    // here.
    if (getWidth() < minWidth || getHeight() < minHeight)
        setBounds (getX(), getY(), juce::jmax (getWidth(), minWidth), juce::jmax (juce::jmin (getHeight(), maxWindowHeight), minHeight));
}

void Window::storeBounds()
{
    if (isVisible() && saveBounds != nullptr)
        saveBounds (getBounds());
}

void Window::resized()
{
    juce::DocumentWindow::resized();
    storeBounds();
}

void Window::moved()
{
    juce::DocumentWindow::moved();
    storeBounds();
}

bool Window::keyPressed (const juce::KeyPress& key)
{
    if (auto* c = content(); c != nullptr && c->handleWidthKeys (key.getKeyCode(), key.getModifiers()))
        return true;
    return juce::DocumentWindow::keyPressed (key);
}

void Window::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace MeterStripUi
