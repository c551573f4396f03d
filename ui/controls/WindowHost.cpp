/*
 * Registers one host in two places, for the controls and for the plug-ins, and supplies the
 * default answers a host inherits when it overrides nothing.
 */
#include "ui/controls/WindowHost.h"

#include "platform/FileReveal.h"
#include "platform/InstalledHost.h"
#include "ui/look/text/Translation.h"

WindowHost& WindowHost::current() { return InstalledHost<WindowHost>::current(); }

void WindowHost::install (WindowHost* host)
{
    InstalledHost<WindowHost>::install (host);
    PluginWindowHost::install (host);
}

void WindowHost::uninstall (WindowHost* host)
{
    // The plug-ins' place is cleared only when the first call reports that host was removed, so a
    // host already replaced cannot take its successor out of it.
    if (InstalledHost<WindowHost>::uninstall (host))
        PluginWindowHost::uninstall (host);
}

bool WindowHost::isInstalled() { return InstalledHost<WindowHost>::isInstalled(); }

bool WindowHost::windowKeyForwarder (const juce::KeyPress&) { return false; }

void WindowHost::onPluginWindowsOnTopChanged (bool) {}

void WindowHost::fxChainLayoutHook (bool) {}

std::vector<ScreenArea> WindowHost::provider()
{
    // Read from the desktop on each call, so a display added or moved since the last one is
    // included.
    std::vector<ScreenArea> screens;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        screens.push_back ({ d.totalArea, d.userArea });
    return screens;
}

bool WindowHost::isOwnWindowHook (void*) { return false; }

bool WindowHost::mainWindowTest (void*) { return false; }

bool WindowHost::contextMenuKeyFilter() { return false; }

void WindowHost::mixerUndoHook (bool) {}

void WindowHost::statusNoticeHook (const juce::String&) {}

void WindowHost::revealInFileManager (const juce::File& file, const std::function<bool (const juce::StringArray&)>& launcher)
{
    // Answered on the message thread, maybe after the host changed: asked for again then.
    platform::revealInFileManager (file, launcher, [] (const juce::File& folder)
                                   { WindowHost::current().statusNoticeHook (noFileManagerText (folder)); });
}

juce::String WindowHost::noFileManagerText (const juce::File& folder)
{
    // The path is joined on after translation, so the translated text has to end with the opening
    // quotation mark.
    return tr ("No file manager is installed to show the folder \"") + folder.getFullPathName() + "\".";
}
