#pragma once

// The main window's keys: a key press taken in its fixed order (the About
// box, focus entry, a waiting learn, learned control keys, pad keys, command
// keys), the pad keys held down, a learned control key's step on its target,
// and the user's command keys (read once per window, written after every
// change, edited in the Key Commands window). It is handed the window, its
// settings file, the mixer document (a key press is the user's input), the
// learn host that carries out a learned value and the command table a command
// key runs through; the Key Commands window is held by the panel registry,
// through the slot it is given. Message thread.

#include "engine/media/SamplePads.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/MenuParts.h"
#include "ui/strip/ChannelStrip.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainLearnHost;
class MixerController;
class MixerDocument;
class SetupController;

class KeysController : public MenuParts::KeyCommandsItem
{
public:
    /** What the keys reach of the main window; every reference outlives the controller. */
    struct Window
    {
        /** Focus enters its controls; the Key Commands window centres on it. */
        juce::Component& window;
        std::unique_ptr<juce::PropertiesFile>& settings;
        /** A key press is the user's input (the undo history's grouping). */
        std::unique_ptr<MixerDocument>& document;
        /** Carries out one learned value (0..127; pressed on an on edge). */
        MainLearnHost& learn;
        CommandTable& commands;
        /** Its Setup menu opens the Key Commands window through this controller while it lives. */
        SetupController& setup;
    };

    /** The window, the mixer (its model finds a learned key's channel and takes its edit), the
        engine's pads and the registry with the About box (Escape
        closes it) and the Key Commands window's slot. The references outlive the controller. */
    KeysController (Window window, const MixerController& mixer, SamplePads& pads, PanelRegistry& panels);
    ~KeysController() override;

    /** A key press for the main window, in the fixed order; true when it was used. */
    bool keyPressed (const juce::KeyPress& key);
    /** Forgets the pad keys that are no longer down. */
    void forgetReleasedPadKeys();
    /** The pad whose own learned key (Key Learn in the pad menu) this press is, or -1. */
    int padForKey (const juce::KeyPress& key) const;
    /** Key codes of pad keys that are down: a held key triggers its pad once. */
    juce::Array<int> heldPadKeys;

    /** Reads the user's command keys from the settings, once for this window. */
    void loadKeyCommands();
    /** Writes the user's command keys to the settings. */
    void saveKeyCommands();
    /** Opens the Key Commands window, or brings it to the front. */
    void showKeyCommands() override;
    /** The Key Commands window, wired to this controller, not yet shown: its registry entry's
        factory. */
    std::unique_ptr<juce::DocumentWindow> makeKeyCommandsWindow();

private:
    /** One press of a learned control key on its target (Shift steps down, Alt resets): a pad's
        gain, or a channel control of the channel the mixer model finds by the target's key
        (LearnedKeySteps), with a strip or without. */
    void applyLearnedKey (const juce::String& target, const juce::KeyPress& key);

    /** Closes the About box; false when none is open. */
    bool closeAboutBox();
    juce::PropertiesFile* settings() const { return main.settings.get(); }

    Window main;
    const MixerController& mixer;
    SamplePads& pads;
    PanelRegistry& panels;
    PanelRegistry::Slot<juce::DocumentWindow> keyCommandsWindow;
    bool keyCommandsLoaded = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeysController)
};
