#include "tools/uishot/ShotWindows.h"

#include "tools/uishot/UiShotRegistry.h"

namespace uishot
{
std::unique_ptr<juce::Component> pictureOf (const juce::Image& image)
{
    auto picture = std::make_unique<Painted> ([image] (juce::Graphics& g, Painted&)
                                              { g.drawImageAt (image, 0, 0); });
    picture->setSize (std::max (image.getWidth(), 1), std::max (image.getHeight(), 1));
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
                picture = { w->createComponentSnapshot (w->getLocalBounds(), true, 1.0f), w->getScreenPosition() };
    }
    return picture;
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace uishot
