// The main window's side of the key commands: the user's keys read once per
// window, written after every change, and the lookup from a key press.

#include "ui/main/KeyBindings.h"
#include "ui/main/MainComponent.h"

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
