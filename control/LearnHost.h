#pragma once

// The learn and key questions that code below the main window asks it: the
// keys learned for controls and their assignment, the sample pads' keys, the
// owner of a key and freeing it, the question before a key changes owner, the
// display names of learn targets and the learn paths of effect parameters, the
// waiting learn and its cancel, and saving the disabled MIDI ports.
//
// The main window implements it (mainwindow/ MainLearnHost) and installs it for
// its lifetime. With no host installed, current() is a host whose answers are
// the defaults documented below: empty text, an empty list, false, no action,
// and a target's own id for its name, which is what the program answers while
// it has no main window. Callers ask current() and never test for a host.
// Message thread only, like every caller; install and uninstall too.

#include "control/KeyCommandTable.h"

#include <functional>
#include <vector>

/** A key press as plain numbers, so this library needs no GUI module: the framework's key code,
    its raw modifier flags and its text character (0 for none). mainwindow/ converts to and from the
    framework's key press without loss (learnKeyPress, toKeyPress in KeyBindings.h). */
struct LearnKeyPress
{
    int keyCode = 0;
    int modifierFlags = 0;
    juce::juce_wchar textCharacter = 0;
};

class LearnHost
{
public:
    virtual ~LearnHost() = default;

    /** The installed host, or the default one when none is: never null. */
    static LearnHost& current();
    /** Makes host the one current() gives; nullptr gives the default again. */
    static void install (LearnHost* host);
    /** The default again, when host is the installed one; a host installed since stays. */
    static void uninstall (LearnHost* host);

    //==============================================================================================
    // Learned keys.

    /** The keys the user taught through the learn menus, sorted by display name in natural order
        (also known as KeyCommands::learnedKeysHook). Default: none. */
    virtual std::vector<KeyCommands::Learned> learnedListHook();
    /** Gives a learn target the key (an empty text clears it): KeyCommands::assignKeyHook. True
        when the key was stored; the default stores nothing and answers false. */
    virtual bool assignKeyHook (const juce::String& target, const juce::String& keyText);
    /** The command id whose key equals the key press. Default: empty. */
    virtual juce::String commandForKeyHook (const LearnKeyPress& key);
    /** A learn target with its channel named: the channel's name, " - " and the text after the
        first "/" when the text before it is an existing channel's key; else the target itself
        (also the default). FaderMidi::targetName builds display names from it. */
    virtual juce::String nameResolver (const juce::String& target);

    //==============================================================================================
    // The sample pads' keys.

    /** The key of pad 0..63, empty for none or any other index (also known as
        PadKeys::keyTextHook). Default: empty. */
    virtual juce::String padKeyHook (int padIndex);
    /** Gives pad 0..63 the key (PadKeys::assignKeyHook). True when the key was stored; the
        default stores nothing and answers false. */
    virtual bool padAssignKeyHook (int padIndex, const juce::String& keyText);

    //==============================================================================================
    // Who owns a key.

    /** What holds the key press ("Key Command: ID", "Sample Pad key"), empty when nothing does.
        Default: empty. */
    virtual juce::String keyOwnerHook (const LearnKeyPress& key);
    /** Takes the key press from the key command that holds it; false when no command gave it up
        (a pad's key is never given up). Default: false. */
    virtual bool releaseKeyHook (const LearnKeyPress& key);
    /** Asks whether the key may move from its owner; action runs once the user agrees. True when
        the question was asked; the default asks nothing and answers false, so the caller
        explains instead. */
    virtual bool confirmReplaceHook (const juce::String& keyText, const juce::String& owner, std::function<void()> action);
    /** True when a learn waits, a learned target or a key command has the key press. Default:
        false. */
    virtual bool keyTakenHook (const LearnKeyPress& key);

    //==============================================================================================
    // Learns.

    /** Given an effect editor owner's effect and a parameter name, the learn path of that
        parameter in the channel insert slot 0..3 that holds the effect; empty when no channel
        holds it there (also the default). */
    virtual juce::String pathResolver (void* effect, const juce::String& paramName);
    /** The target path of the waiting learn, empty when none waits. Default: empty. */
    virtual juce::String pendingLearnTargetHook();
    /** Ends the waiting learn, announced. Default: no action. */
    virtual void cancelLearnHook();

    //==============================================================================================
    // MIDI ports.

    /** Saves the set of MIDI inputs the user switched off. Default: no action. */
    virtual void saveDisabledHook();
};
