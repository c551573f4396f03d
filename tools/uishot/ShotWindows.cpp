#include "tools/uishot/ShotWindows.h"

#include "tools/uishot/UiShotRegistry.h"

bool takeInputFocusNow (unsigned long window); // X11Setup.cpp, apart from Xlib's names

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
    for (int i = 0; i < 50 && ! takeFocusNow (window); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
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

WindowPicture pictureOfNewWindow (const std::set<juce::Component*>& known)
{
    auto& desktop = juce::Desktop::getInstance();
    WindowPicture picture;
    for (int i = 0; i < 40 && picture.image.isNull(); ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        for (int c = 0; c < desktop.getNumComponents(); ++c)
            if (auto* w = desktop.getComponent (c); known.count (w) == 0 && w->isVisible() && w->getWidth() > 20)
                picture = { snapshotOf (*w), w->getScreenPosition() };
    }
    if (picture.image.isNull())
    {
        closeMenus();
        throw ShotFailure ("its menu or window did not open within 400 ms");
    }
    return picture;
}

std::unique_ptr<juce::Component> pictureOfMenu (juce::PopupMenu menu, juce::Point<int> at, int itemHeight)
{
    const FrontKeeper front;
    const auto known = desktopWindows();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (itemHeight));
    const auto shown = pictureOfNewWindow (known);
    closeMenus();
    return pictureOf (shown.image);
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace uishot
