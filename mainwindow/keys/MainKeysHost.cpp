/*
 * Passes what the keys controller asks for on to the main window, keeping nothing but a reference
 * to it, so that window must outlive this object.
 */
#include "mainwindow/keys/MainKeysHost.h"

#include "mainwindow/MainComponent.h"

MainKeysHost::MainKeysHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::Component& MainKeysHost::window() { return main; }

juce::PropertiesFile* MainKeysHost::settings() { return main.settings(); }

// The document is dereferenced directly, so a key press may come here only while the window holds
// one.
void MainKeysHost::noteUserInput() { main.document->noteUserInput(); }

bool MainKeysHost::closeAboutBox()
{
    auto aboutBox = main.panels[PanelNames::aboutBox];
    if (aboutBox == nullptr)
        return false;
    aboutBox.reset();
    return true;
}

void MainKeysHost::applyLearnedValue (const juce::String& target, int value, bool pressed) { main.learnHost.applyLearnedValue (target, value, pressed); }

bool MainKeysHost::performCommand (const juce::String& id) { return main.commands.perform (id); }
