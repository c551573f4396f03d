#pragma once

// The one dispatcher of command ids (the ids of the command table): key
// handling, the File, Edit and View menus and the web remote all run a command
// through Commands::perform. The dispatcher keeps no state; it reads the
// selection and the window's state through CommandHost and calls the host's
// operations, so the main window and a test's recording host run the same
// rules. Message thread only.

#include <juce_core/juce_core.h>

#include <vector>

class ChannelStrip;

/** What the dispatcher reads of the main window and the operations it calls. */
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // State.
    /** The selected strips in the order they were selected. */
    virtual std::vector<ChannelStrip*> selection() = 0;
    /** The visible strips in display order. */
    virtual std::vector<ChannelStrip*> visibleStrips() = 0;
    /** Every Master strip in display order. */
    virtual std::vector<ChannelStrip*> masterStrips() = 0;
    /** The strip in preset mode, null when none. */
    virtual ChannelStrip* presetModeStrip() = 0;
    virtual int activeScene() = 0;
    virtual int sceneCount() = 0;
    virtual bool retroRecordOn() = 0;

    // Operations.
    virtual void selectAdjacentPreset (ChannelStrip& strip, int delta) = 0;
    virtual void newFile() = 0;
    virtual void openFileDialog() = 0;
    virtual void saveFile() = 0;
    virtual void saveFileAs() = 0;
    virtual void requestQuit() = 0;
    virtual void stepUiZoom (int dir) = 0;
    virtual void setUiZoom (int percent, bool announce) = 0;
    virtual void recallWindowSet (int index) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void selectAllChannels() = 0;
    virtual void pasteToSelection() = 0;
    virtual void copyToClipboard (ChannelStrip& strip, unsigned partsMask) = 0;
    virtual void deleteSelectedChannel() = 0;
    virtual void clearSelection() = 0;
    virtual void selectAdjacentChannel (int dir, bool extend) = 0;
    virtual void stepStripWidth (int dir) = 0;
    virtual void setStripWidth (int width) = 0;
    /** kind 1 the insert slots, 2 the send slots; a move unless copy. */
    virtual void transferSlots (ChannelStrip& source, ChannelStrip& target, int kind, bool copy) = 0;
    virtual void showFindChannel() = 0;
    virtual bool toggleFocusZoom() = 0;
    virtual bool stepFocusZoomWidth (int dir) = 0;
    /** Runs a strip sub-command ("faderUp", "mute2" ...) on every target; false when the
        sub-command is unknown. */
    virtual bool applyKeyCommand (const std::vector<ChannelStrip*>& targets, const juce::String& subCommand) = 0;
    virtual void tapTempo() = 0;
    virtual void recallScene (int index) = 0;
    virtual void storeCurrentScene() = 0;
    virtual void showRecorder (bool raise) = 0;
    virtual void setRetroRecord (bool on) = 0;
    virtual void retroSaveLast() = 0;
    /** The Media window's action (1 play or pause, 5 loop, 6 shuffle); nothing when the window
        could not be made. */
    virtual void runMediaAction (int action) = 0;
    virtual void groupSelectedChannels (bool ungroup) = 0;
    virtual void toggleGroupsEnabled (const std::vector<ChannelStrip*>& strips) = 0;
    /** Runs a command that shows or places a panel, as the panel's entry in the main window's
        panel registry says; false, doing nothing, when no panel has that command. */
    virtual bool runPanelCommand (const juce::String& id) = 0;
};

namespace Commands
{
/** The parts mask of a whole strip copy. */
constexpr unsigned allParts = 63;
constexpr int narrowestStripWidth = 52, widestStripWidth = 180, defaultStripWidth = 100;

/** Runs a command id; true when the id was known and acted on. False for an unknown id (ids are
    compared exactly, letter case included), for "edit.delete" and "edit.deselect" with nothing
    selected, for a slot transfer without a neighbour, and when a focus zoom step or a strip
    command reports false, so that a key can travel on. */
bool perform (CommandHost& host, const juce::String& id);
} // namespace Commands
