#pragma once

// The main window as the learn host: learned keys and pad keys over the
// program-wide key map and the engine's pads, key owners from the key command
// catalogue with the user's keys (read once per window), the replace question
// as a message box, learn target names and effect learn paths from the strips,
// and the disabled MIDI ports saved to the window's settings; and the window's
// answers to a learned value and to MIDI panic. MainComponent
// installs it with its hooks at start-up and removes it where it empties its hooks.
// Message thread.

#include "control/LearnHost.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"

class MainComponent;

class MainLearnHost : public LearnHost,
                      public HeartbeatSteps::Learned
{
public:
    explicit MainLearnHost (MainComponent& main);

    std::vector<KeyCommands::Learned> learnedListHook() override;
    bool assignKeyHook (const juce::String& target, const juce::String& key) override;
    juce::String commandForKeyHook (const LearnKeyPress& key) override;
    juce::String nameResolver (const juce::String& path) override;

    juce::String padKeyHook (int pad) override;
    bool padAssignKeyHook (int pad, const juce::String& key) override;

    juce::String keyOwnerHook (const LearnKeyPress& key) override;
    bool releaseKeyHook (const LearnKeyPress& key) override;
    /** Shows the "Shortcut already used" box and runs the action on Replace; always asks. */
    bool confirmReplaceHook (const juce::String& keyText, const juce::String& owner, std::function<void()> action) override;
    bool keyTakenHook (const LearnKeyPress& key) override;

    juce::String pathResolver (void* effect, const juce::String& paramId) override;
    juce::String pendingLearnTargetHook() override;
    void cancelLearnHook() override;

    void saveDisabledHook() override;

    /** Queues the 80 reset messages on every instrument plug-in and stops every pad. */
    void midiPanic();
    /** Carries out one learned value (0..127; pressed on an on edge): "app/" actions on a
        press, "pads/gainN" at any value, else the strip whose channel key heads the path. */
    void applyLearnedValue (const juce::String& target, int value, bool pressed) override;

private:
    /** The key command the key press is the key of (the user's keys read first); empty for none. */
    juce::String commandOf (const LearnKeyPress& key);

    MainComponent& main;
};
