#include "control/LearnHost.h"

namespace
{
// The host of a program without a main window: every answer is the default.
LearnHost& defaultHost()
{
    static LearnHost host;
    return host;
}

LearnHost* installedHost = nullptr;
} // namespace

LearnHost& LearnHost::current()
{
    return installedHost != nullptr ? *installedHost : defaultHost();
}

void LearnHost::install (LearnHost* host)
{
    installedHost = host;
}

void LearnHost::uninstall (LearnHost* host)
{
    if (installedHost == host)
        installedHost = nullptr;
}

std::vector<KeyCommands::Learned> LearnHost::learnedListHook()
{
    return {};
}

bool LearnHost::assignKeyHook (const juce::String&, const juce::String&)
{
    return false;
}

juce::String LearnHost::commandForKeyHook (const LearnKeyPress&)
{
    return {};
}

juce::String LearnHost::targetNameHook (const juce::String& target)
{
    return target;
}

juce::String LearnHost::padKeyHook (int)
{
    return {};
}

bool LearnHost::padAssignKeyHook (int, const juce::String&)
{
    return false;
}

juce::String LearnHost::keyOwnerHook (const LearnKeyPress&)
{
    return {};
}

bool LearnHost::releaseKeyHook (const LearnKeyPress&)
{
    return false;
}

bool LearnHost::confirmReplaceHook (const juce::String&, const juce::String&, std::function<void()>)
{
    return false;
}

bool LearnHost::keyTakenHook (const LearnKeyPress&)
{
    return false;
}

juce::String LearnHost::fxLearnPathHook (void*, const juce::String&)
{
    return {};
}

juce::String LearnHost::pendingLearnTargetHook()
{
    return {};
}

void LearnHost::cancelLearnHook() {}

void LearnHost::saveDisabledHook() {}
