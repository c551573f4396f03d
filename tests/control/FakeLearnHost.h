#pragma once

// A learn host for tests in place of the main window: pad keys and learned
// keys as plain values that the assignments write (unless told to store
// none, as with no main window), target names from a map (a target without
// one is its own name), a waiting learn that a cancel records and ends, and
// the effect learn paths asked for. It installs itself for its lifetime and
// then gives back the host that was installed before.

#include "control/LearnHost.h"

#include <map>
#include <utility>
#include <vector>

struct FakeLearnHost : LearnHost
{
    FakeLearnHost() : previous (&LearnHost::current()) { LearnHost::install (this); }
    ~FakeLearnHost() override { LearnHost::install (previous); }

    FakeLearnHost (const FakeLearnHost&) = delete;
    FakeLearnHost& operator= (const FakeLearnHost&) = delete;

    juce::String padKeyHook (int pad) override
    {
        padKeysAsked.push_back (pad);
        const auto found = padKeys.find (pad);
        return found != padKeys.end() ? found->second : juce::String();
    }

    bool padAssignKeyHook (int pad, const juce::String& key) override
    {
        if (! takesPadKeys)
            return false;
        padAssignments.emplace_back (pad, key);
        padKeys[pad] = key;
        return true;
    }

    std::vector<KeyCommands::Learned> learnedListHook() override { return learned; }

    bool assignKeyHook (const juce::String& target, const juce::String& key) override
    {
        if (! takesLearnedKeys)
            return false;
        learnedAssignments.emplace_back (target, key);
        for (auto& l : learned)
            if (l.id == target)
                l.key = key;
        return true;
    }

    juce::String nameResolver (const juce::String& target) override
    {
        const auto found = targetNames.find (target);
        return found != targetNames.end() ? found->second : target;
    }

    juce::String pathResolver (void*, const juce::String& paramName) override
    {
        fxParamsAsked.push_back (paramName);
        return paramName;
    }

    juce::String pendingLearnTargetHook() override { return waitingTarget; }

    void cancelLearnHook() override
    {
        cancelled.add (waitingTarget);
        waitingTarget.clear();
    }

    std::map<int, juce::String> padKeys;
    std::vector<int> padKeysAsked;
    bool takesPadKeys = true, takesLearnedKeys = true;
    std::vector<std::pair<int, juce::String>> padAssignments;
    std::vector<KeyCommands::Learned> learned;
    std::vector<std::pair<juce::String, juce::String>> learnedAssignments;
    std::map<juce::String, juce::String> targetNames;
    /** The learn path is the parameter name. */
    std::vector<juce::String> fxParamsAsked;
    juce::String waitingTarget;
    juce::StringArray cancelled;

private:
    LearnHost* previous;
};
