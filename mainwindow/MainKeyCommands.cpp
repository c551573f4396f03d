// The main window's side of the key commands: the user's keys read once per
// window, written after every change, and the lookup from a key press.

#include "mainwindow/KeyBindings.h"
#include "mainwindow/KeyCommandsWindow.h"
#include "mainwindow/MainComponent.h"
#include "ui/look/WindowFront.h"

void MainComponent::loadKeyCommands()
{
    if (keyCommandsLoaded)
        return;
    keyCommandsLoaded = true;
    if (auto* s = settings())
        KeyCommands::loadKeyCommands (*s);
}

void MainComponent::saveKeyCommands()
{
    if (auto* s = settings())
    {
        KeyCommands::saveKeyCommands (*s);
        s->saveIfNeeded();
    }
}

juce::String MainComponent::commandForKey (const juce::KeyPress& key)
{
    return KeyCommands::commandForKey (key);
}

void MainComponent::showKeyCommands()
{
    loadKeyCommands();
    // Asked until it holds the focus, as every window the user opens (a single ask can go
    // unanswered while the window manager maps it, or be undone by its answer to the press).
    panels.place (PanelNames::keyCommandsWindow);
}

std::unique_ptr<juce::DocumentWindow> MainComponent::makeKeyCommandsWindow()
{
    auto window = std::make_unique<KeyCommandsUi::Window>();
    auto* content = window->content;
    juce::Component::SafePointer<KeyCommandsUi::Content> safeContent (content);
    juce::MessageManager::callAsync ([safeContent]
                                     {
                                         if (safeContent == nullptr)
                                             return;
                                         for (int row = 0; row < (int) safeContent->rows.size(); ++row)
                                             if (! safeContent->rows[(size_t) row].isHeading())
                                             {
                                                 safeContent->list->selectRow (row);
                                                 break;
                                             }
                                         safeContent->list->grabKeyboardFocus(); });

    content->onChanged = [this]
    { saveKeyCommands(); };
    juce::Component::SafePointer<MainComponent> safe (this);
    window->onCloseRequest = [safe]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->panels[PanelNames::keyCommandsWindow].reset(); });
    };
    window->centreAroundComponent (this, window->getWidth(), window->getHeight());
    return window;
}
