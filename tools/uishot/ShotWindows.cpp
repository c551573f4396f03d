#include "tools/uishot/ShotWindows.h"

#include "tools/uishot/UiShotRegistry.h"

// X11Setup.cpp, apart from Xlib's names
bool takeInputFocusNow (unsigned long window);
void dropInputFocusNow();

namespace uishot
{
float shotScale()
{
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, shotScale());
}

juce::Point<int> sizeOf (const juce::Image& snapshot)
{
    if (snapshot.isNull())
        return {};
    const auto scale = shotScale();
    return { std::max (1, juce::roundToInt ((float) snapshot.getWidth() / scale)), std::max (1, juce::roundToInt ((float) snapshot.getHeight() / scale)) };
}

void drawSnapshot (juce::Graphics& g, const juce::Image& snapshot, juce::Point<int> at)
{
    if (snapshot.isNull())
        return;
    const auto size = sizeOf (snapshot);
    g.drawImageTransformed (snapshot, juce::AffineTransform::scale ((float) size.x / (float) snapshot.getWidth(), (float) size.y / (float) snapshot.getHeight())
                                          .translated (at.toFloat()));
}

std::unique_ptr<juce::Component> pictureOf (const juce::Image& image)
{
    auto picture = std::make_unique<Painted> ([image] (juce::Graphics& g, Painted&)
                                              { drawSnapshot (g, image); });
    const auto size = sizeOf (image);
    picture->setSize (std::max (size.x, 1), std::max (size.y, 1));
    return picture;
}

namespace
{
/** True once the window holds the focus and the framework has heard so. The framework learns
    that the process is in front from the focus events, and one a loaded window manager sends
    late can leave it believing the process is behind while its window holds the focus: then
    the focus goes to the root and is taken again, which tells it anew. */
bool inFront (juce::Component& window)
{
    auto* loop = juce::MessageManager::getInstance();
    if (! takeFocusNow (window))
    {
        loop->runDispatchLoopUntil (10);
        return false;
    }
    loop->runDispatchLoopUntil (20);
    if (juce::Process::isForegroundProcess() && window.hasKeyboardFocus (false))
        return true;
    dropInputFocusNow();
    loop->runDispatchLoopUntil (10);
    return false;
}
} // namespace

FrontKeeper::FrontKeeper()
{
    window.setBounds (0, 0, 4, 4);
    window.setWantsKeyboardFocus (true);
    window.addToDesktop (0);
    window.setVisible (true);
    window.grabKeyboardFocus();
    juce::Desktop::setMousePosition ({ 1, 1 });
    // A window manager maps the window in its own time and may keep the focus where it was;
    // a menu closes itself while no window of the process has the focus, so the focus is taken
    // outright once the window is on the screen.
    for (int i = 0; i < 250 && ! inFront (window); ++i)
    {
    }
}

bool takeFocusNow (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || ! takeInputFocusNow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()))
        return false;
    if (! component.getWantsKeyboardFocus())
        return peer->isFocused();
    if (! component.hasKeyboardFocus (false))
        component.grabKeyboardFocus();
    return component.hasKeyboardFocus (false);
}

std::set<juce::Component*> desktopWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    std::set<juce::Component*> windows;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windows.insert (desktop.getComponent (i));
    return windows;
}

namespace
{
/** The picture of a visible desktop window wider than 20 px that is not among known, waiting
    up to timeoutMs for one; null when none showed. */
WindowPicture newWindowWithin (const std::set<juce::Component*>& known, int timeoutMs)
{
    auto& desktop = juce::Desktop::getInstance();
    WindowPicture picture;
    for (int waited = 0; waited < timeoutMs && picture.image.isNull(); waited += 10)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        for (int c = 0; c < desktop.getNumComponents(); ++c)
            if (auto* w = desktop.getComponent (c); known.count (w) == 0 && w->isVisible() && w->getWidth() > 20)
                picture = { snapshotOf (*w), w->getScreenPosition() };
    }
    return picture;
}
} // namespace

WindowPicture pictureOfNewWindowShownBy (const std::function<void()>& show)
{
    // A window manager can hold the focus away from the process for a moment (one that has just
    // started, or is slow under load, focuses a window it mapped a while ago), and a menu closes
    // itself within 10 ms of the process losing the focus: then it is shown again, from the front.
    constexpr int tries = 3, waitMs = 2000;
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        const FrontKeeper front;
        const auto known = desktopWindows();
        show();
        auto picture = newWindowWithin (known, waitMs);
        if (picture.image.isValid())
            return picture;
        closeMenus();
    }
    throw ShotFailure ("its menu or window did not open (" + std::to_string (tries) + " tries of " + std::to_string (waitMs / 1000) + " s)");
}

std::unique_ptr<juce::Component> pictureOfMenu (juce::PopupMenu menu, juce::Point<int> at, int itemHeight)
{
    const auto shown = pictureOfNewWindowShownBy ([&]
                                                  { menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (itemHeight)); });
    closeMenus();
    return pictureOf (shown.image);
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace uishot
