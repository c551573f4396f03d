#pragma once

// The main window as the controls and the views see it: WindowHost over
// MainComponent's key handling, its settings file (the effect windows'
// on-top choice, the FX chain editor's layout), its native window, the open
// effect windows and the mixer document's undo history. MainComponent installs it during start-up and removes
// it when its hooks are emptied. Message thread.

#include "ui/controls/WindowHost.h"

class MainComponent;

class MainWindowHost : public WindowHost
{
public:
    explicit MainWindowHost (MainComponent& main);

    bool windowKeyForwarder (const juce::KeyPress& key) override;
    void onPluginWindowsOnTopChanged (bool onTop) override;
    void fxChainLayoutHook (bool horizontal) override;
    bool isOwnWindowHook (void* nativeWindow) override;
    bool mainWindowTest (void* nativeWindow) override;
    void mixerUndoHook (bool redo) override;
    void statusNoticeHook (const juce::String& text) override;

private:
    juce::PropertiesFile* settings() const;

    MainComponent& main;
};
