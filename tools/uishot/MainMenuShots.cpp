// The main window's five menus as they open over a window with two channels
// selected, each captured from its own menu window, and the licences window's
// text.

#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/main/HelpMenu.h"

namespace
{
using uishot::Placement;

std::unique_ptr<juce::Component> pictureOf (const juce::Image& image)
{
    auto picture = std::make_unique<uishot::Painted> ([image] (juce::Graphics& g, uishot::Painted&)
                                                      { g.drawImageAt (image, 0, 0); });
    picture->setSize (std::max (image.getWidth(), 1), std::max (image.getHeight(), 1));
    return picture;
}

/** Shows the menu a builder hands over and takes the picture of its window. */
std::unique_ptr<juce::Component> menuShot (void (MainComponent::*builder)())
{
    uishot::MainWindowShot window (false);
    window.setSize (1200, 700);
    window.main->strips[0]->setSelected (true);
    window.main->strips[1]->setSelected (true);
    juce::PopupMenu menu;
    std::function<void (int)> handler;
    window.main->captureMenu = &menu;
    window.main->captureHandler = &handler;
    (window.main.get()->*builder)();
    window.main->captureMenu = nullptr;
    window.main->captureHandler = nullptr;

    juce::Component focus; // keeps the process in front, so the menu stays open
    focus.setBounds (0, 0, 4, 4);
    focus.setWantsKeyboardFocus (true);
    focus.addToDesktop (0);
    focus.setVisible (true);
    focus.grabKeyboardFocus();
    juce::Desktop::setMousePosition ({ 1, 1 });
    const int before = juce::Desktop::getInstance().getNumComponents();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 20, 20, 1, 1 }).withStandardItemHeight (30));
    juce::Image image;
    for (int i = 0; i < 40 && image.isNull(); ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        for (int c = before; c < juce::Desktop::getInstance().getNumComponents(); ++c)
            if (auto* shown = juce::Desktop::getInstance().getComponent (c); shown != &focus && shown->isVisible() && shown->getWidth() > 20)
                image = shown->createComponentSnapshot (shown->getLocalBounds(), true, 1.0f);
    }
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ChannelStrip::clearSelection();
    return pictureOf (image);
}

const uishot::Registration fileMenu ({ "menu-file", { 720, 480 }, Placement::window, []
                                       { return menuShot (&MainComponent::showFileMenu); } });
const uishot::Registration editMenu ({ "menu-edit", { 720, 480 }, Placement::window, []
                                       { return menuShot (&MainComponent::showEditMenu); } });
const uishot::Registration viewMenu ({ "menu-view", { 720, 480 }, Placement::window, []
                                       { return menuShot (&MainComponent::showViewMenu); } });
const uishot::Registration setupMenu ({ "menu-setup", { 720, 480 }, Placement::window, []
                                        { return menuShot (&MainComponent::showSetupMenu); } });
const uishot::Registration helpMenu ({ "menu-help", { 720, 480 }, Placement::window, []
                                       { return menuShot (&MainComponent::showHelpMenu); } });
const uishot::Registration licences ({ "licences", { 720, 480 }, Placement::fill, []
                                       { return std::unique_ptr<juce::Component> (Licences::makeEditor()); } });
} // namespace
