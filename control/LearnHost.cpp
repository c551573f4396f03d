/*
 * Supplies the neutral answers a host inherits for each question it does not override, and passes
 * the choice of the current host on to InstalledHost. The defaults ignore their arguments, apart
 * from the name lookup, and change no state.
 */
#include "control/LearnHost.h"

#include "platform/InstalledHost.h"

LearnHost& LearnHost::current() { return InstalledHost<LearnHost>::current(); }

void LearnHost::install (LearnHost* host) { InstalledHost<LearnHost>::install (host); }

void LearnHost::uninstall (LearnHost* host) { InstalledHost<LearnHost>::uninstall (host); }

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

juce::String LearnHost::nameResolver (const juce::String& target)
{
    return target;
}

// The index is not looked at, so the out-of-range numbers padIndexFromId can yield need no check
// here.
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

// The action is dropped without being run; false is the caller's only sign of that.
bool LearnHost::confirmReplaceHook (const juce::String&, const juce::String&, std::function<void()>)
{
    return false;
}

bool LearnHost::keyTakenHook (const LearnKeyPress&)
{
    return false;
}

juce::String LearnHost::pathResolver (void*, const juce::String&)
{
    return {};
}

juce::String LearnHost::pendingLearnTargetHook()
{
    return {};
}

void LearnHost::cancelLearnHook() {}

void LearnHost::saveDisabledHook() {}
