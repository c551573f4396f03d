/*
 * Binds command ids to lambdas that call the scene document, the mixer document, the mixer
 * controller and the strips controller. Nothing is resolved while the table is filled: each lambda
 * captures only the controller and a few constants, and asks for the selection at the moment its
 * command runs. Commands added with addChecked or addFamily return a bool that tells whether they
 * acted, while those added with add report nothing. Slot transfers and preset stepping have their
 * own methods, because they first have to choose which strip to act on.
 */
#include "mainwindow/commands/MixerCommands.h"

#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "mainwindow/mixer/MixerController.h"
#include "mainwindow/strips/StripsController.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripKeyCommands.h"

#include <algorithm>

MixerCommands::MixerCommands (CommandTable& commands, SceneDocument& scenes, MixerDocument& doc, MixerController& mixerIn,
                              StripsController& stripsIn)
    : sceneDocument (scenes), document (doc), mixer (mixerIn), strips (stripsIn), commandEntries (commands)
{
    addFileCommands();
    addEditCommands();
    addStripAreaCommands();
}

void MixerCommands::tickDocument() { document.timerTick(); }

void MixerCommands::addFileCommands()
{
    commandEntries.add ("file.new", [this]
                        { sceneDocument.newFile(); })
        .add ("file.open", [this]
              { sceneDocument.openFileDialog(); })
        .add ("file.save", [this]
              { sceneDocument.saveFile(); })
        .add ("file.saveAs", [this]
              { sceneDocument.saveFileAs(); })
        .add ("file.quit", [this]
              { sceneDocument.requestQuit(); });
}

void MixerCommands::addEditCommands()
{
    // Shared by Copy and Cut. Only the first selected strip is copied, with all six part bits set
    // (63 is binary 111111). An empty selection or a null first entry leaves the clipboard as it
    // was.
    const auto copyFirstSelected = [this]
    {
        const auto selection = mixer.selectionStrips();
        if (! selection.empty() && selection.front() != nullptr)
            StripSelection::copyToClipboard (*selection.front(), allParts);
    };
    // Redo has two ids for one action. Grouping and ungrouping are one document call, where the
    // flag true means ungroup. Cut holds copyFirstSelected by value, since the local lambda is
    // gone once this method returns.
    commandEntries.add ("edit.undo", [this]
                        { document.undo(); })
        .add ("edit.redo", [this]
              { document.redo(); })
        .add ("edit.redo2", [this]
              { document.redo(); })
        .add ("edit.selectAll", [this]
              { document.selectAllChannels(); })
        .add ("edit.paste", [this]
              { StripSelection::pasteToSelection (mixer.selectionStrips()); })
        .add ("edit.copy", copyFirstSelected)
        .add ("edit.cut", [this, copyFirstSelected]
              {
                  // The copy must come first: after the deletion the selected strip can no longer
                  // be read.
                  copyFirstSelected();
                  mixer.deleteSelectedChannel(); })
        // With nothing selected Delete and Escape are left to others (the key travels on).
        .addChecked ("edit.delete", [this]
                     {
                         if (mixer.channels.selection().empty())
                             return false;
                         mixer.deleteSelectedChannel();
                         return true; })
        .addChecked ("edit.deselect", [this]
                     {
                         if (mixer.channels.selection().empty())
                             return false;
                         StripSelection::clearSelection (mixer.channels);
                         return true; })
        .add ("edit.group", [this]
              { document.groupSelectedChannels (false); })
        .add ("edit.ungroup", [this]
              { document.groupSelectedChannels (true); })
        .add ("edit.disableGroup", [this]
              { ChannelGroups::toggleGroupsEnabled (mixer.selectionStrips()); });
}

void MixerCommands::addStripAreaCommands()
{
    // Registers both directions of each stepping command. With dir 1 the ids are mixer.next,
    // mixer.extNext, mixer.presetNext, mixer.zoomIn and mixer.focusWider, with -1 their opposites.
    for (const int dir : { -1, 1 })
    {
        const bool up = dir > 0;
        commandEntries.add (up ? "mixer.next" : "mixer.prev", [this, dir]
                            { stepSelectionOrPreset (dir); })
            .add (up ? "mixer.extNext" : "mixer.extPrev", [this, dir]
                  { strips.selectAdjacentChannel (dir, true); })
            .add (up ? "mixer.presetNext" : "mixer.presetPrev", [this, dir]
                  {
                      // The selection list may hold null entries, so each one is tested before it
                      // is stepped.
                      for (auto* strip : mixer.selectionStrips())
                          if (strip != nullptr)
                              strip->selectAdjacentPreset (dir); })
            .add (up ? "mixer.zoomIn" : "mixer.zoomOut", [this, dir]
                  { strips.stepStripWidth (dir); })
            .addChecked (up ? "mixer.focusWider" : "mixer.focusNarrower", [this, dir]
                         { return strips.stepFocusZoomWidth (dir); });
    }
    const std::pair<const char*, int> widths[] = { { "mixer.zoomReset", defaultStripWidth }, { "mixer.zoomMin", narrowestStripWidth }, { "mixer.zoomMax", widestStripWidth } };
    // The init capture copies the width into the lambda, because a structured binding cannot be
    // captured portably by its name alone.
    for (const auto& [id, width] : widths)
        commandEntries.add (id, [this, width = width]
                            { strips.setStripWidth (width); });
    commandEntries.addChecked ("mixer.focusZoom", [this]
                               { return strips.toggleFocusZoom(); });

    // Yields four exact ids, for example channel.copySends with kind 2 and copy true, or
    // channel.moveInserts with kind 1 and copy false.
    const std::pair<const char*, int> transfers[] = { { "Inserts", 1 }, { "Sends", 2 } };
    for (const auto& [slots, kind] : transfers)
        for (const bool copy : { false, true })
            commandEntries.addChecked (juce::String (copy ? "channel.copy" : "channel.move") + slots, [this, kind = kind, copy]
                                       { return transferToNeighbour (kind, copy); });

    // Every other "channel." command acts on a copy of the selection, "master." on every Master.
    commandEntries.addFamily ("channel.", [this] (const juce::String& word)
                              { return StripKeyCommands::apply (mixer.selectionStrips(), word); })
        .addFamily ("master.", [this] (const juce::String& word)
                    {
                        // The Masters are gathered from all strips on each run, whatever is
                        // selected, so the list follows strips that come and go.
                        std::vector<ChannelStrip*> masters;
                        for (auto* strip : mixer.strips)
                            if (strip->channel().identity().type == ChannelTypes::Master)
                                masters.push_back (strip);
                        return StripKeyCommands::apply (masters, word); });
}

void MixerCommands::stepSelectionOrPreset (int dir)
{
    // The pointer turns null when its strip is deleted, and the command then moves the selection
    // again.
    if (auto* strip = StripView::presetModeStrip.getComponent())
        strip->selectAdjacentPreset (dir);
    else
        strips.selectAdjacentChannel (dir, false);
}

bool MixerCommands::transferToNeighbour (int kind, bool copy)
{
    const auto selection = mixer.selectionStrips();
    if (selection.empty() || selection.front() == nullptr)
        return false;
    // The neighbour is looked up among the visible strips, so a hidden strip is never the target,
    // and a selected strip that is itself hidden ends the command with false.
    const auto visible = strips.visibleStrips();
    const auto found = std::find (visible.begin(), visible.end(), selection.front());
    if (found == visible.end() || visible.size() < 2)
        return false;
    const auto index = (size_t) std::distance (visible.begin(), found);
    // With A, B and C visible, B gives to C and C, being last, gives back to B. The size test
    // above guarantees that index - 1 exists here; with a single strip it would wrap around.
    auto* target = index + 1 < visible.size() ? visible[index + 1] : visible[index - 1];
    selection.front()->transferSlots (*target, kind, copy);
    return true;
}
