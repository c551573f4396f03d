/*
 * Answers each WindowHost call through the MainComponent it holds by reference, so it keeps no
 * state of its own and must not outlive that component. Keys, undo and notices go straight
 * through, two display choices are written to the settings file, and the two window tests compare
 * native handles.
 */
#include "mainwindow/MainWindowHost.h"

#include "mainwindow/MainComponent.h"
#include "pads/ui/PadWindow.h"
#include "ui/controls/EffectWindow.h"

MainWindowHost::MainWindowHost (MainComponent& m) : main (m) {}

// May give null: both writers check for it, and a choice made without a settings file is then not
// stored.
juce::PropertiesFile* MainWindowHost::settings() const { return main.appProperties.get(); }

bool MainWindowHost::windowKeyForwarder (const juce::KeyPress& key) { return main.keyPressed (key, &main); }

void MainWindowHost::onPluginWindowsOnTopChanged (bool onTop)
{
    if (auto* settingsFile = settings())
    {
        settingsFile->setValue ("fxWindowsOnTop", onTop);
        settingsFile->saveIfNeeded();
    }
}

void MainWindowHost::fxChainLayoutHook (bool horizontal)
{
    if (auto* settingsFile = settings())
    {
        settingsFile->setValue ("fxChainHorizontal", horizontal);
        settingsFile->saveIfNeeded();
    }
}

bool MainWindowHost::isOwnWindowHook (void* native)
{
    if (native == nullptr)
        return false;
    // Only a showing window with a peer can match. The main window is not looked for here;
    // mainWindowTest answers for it.
    for (auto* window : openEffectWindows())
        if (window != nullptr && window->isShowing())
            if (auto* peer = window->getPeer())
                if (peer->getNativeHandle() == native)
                    return true;
    for (auto* window : padWindowRegistry())
        if (window != nullptr && window->isShowing())
            if (auto* peer = window->getPeer())
                if (peer->getNativeHandle() == native)
                    return true;
    return false;
}

void MainWindowHost::mixerUndoHook (bool redoRequested)
{
    if (redoRequested)
        main.document->redo();
    else
        main.document->undo();
}

void MainWindowHost::statusNoticeHook (const juce::String& text) { main.stripHost.showStatusNotice (text); }

bool MainWindowHost::mainWindowTest (void* native)
{
    // A child component's getPeer gives the peer of the window holding it, or null while there is
    // none.
    auto* peer = main.getPeer();
    return peer != nullptr && native != nullptr && peer->getNativeHandle() == native;
}
