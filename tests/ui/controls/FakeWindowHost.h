#pragma once

// A window host for the tests of the controls and the views above them: it is
// the installed host while it lives, records what it is told (forwarded keys,
// on-top choices, FX chain layouts) and answers with what the test sets (the
// displays, whether a key was used, the Shift+F10 filter). Message thread.

#include "ui/controls/WindowHost.h"

#include <optional>
#include <vector>

struct FakeWindowHost : WindowHost
{
    FakeWindowHost() { install (this); }
    ~FakeWindowHost() override { uninstall (this); }

    /** The displays to answer with; none set: the desktop's. */
    std::optional<std::vector<ScreenArea>> screens;
    bool keysUsed = true;
    bool leaveContextMenuKey = false;
    std::vector<juce::KeyPress> forwardedKeys;
    std::vector<bool> onTopChoices, layouts;

    bool windowKeyForwarder (const juce::KeyPress& key) override
    {
        forwardedKeys.push_back (key);
        return keysUsed;
    }
    void onPluginWindowsOnTopChanged (bool onTop) override { onTopChoices.push_back (onTop); }
    void fxChainLayoutHook (bool horizontal) override { layouts.push_back (horizontal); }
    std::vector<ScreenArea> provider() override { return screens ? *screens : WindowHost::provider(); }
    bool contextMenuKeyFilter() override { return leaveContextMenuKey; }

    JUCE_DECLARE_NON_COPYABLE (FakeWindowHost)
};
