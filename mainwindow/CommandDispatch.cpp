/*
 * Turns a command id into calls on the CommandHost, which holds all the state; nothing is kept
 * here between commands. Commands::perform() tests the id along one chain in which order matters:
 * the exact "channel." ids for moving and copying slots come before the general "channel." and
 * "master." prefixes, which would otherwise take them. Ids that no test matches go to the host's
 * panel commands. The result tells the caller whether the command was taken.
 */
#include "mainwindow/CommandDispatch.h"

#include <algorithm>

namespace
{
/** Moves or copies the first selected strip's insert or send slots to its right-hand visible
    neighbour (the left one for the last strip); false when there is no such pair. */
bool transferToNeighbour (CommandHost& host, const juce::String& id)
{
    const auto selection = host.selection();
    if (selection.empty() || selection.front() == nullptr)
        return false;
    const auto visible = host.visibleStrips();
    const auto found = std::find (visible.begin(), visible.end(), selection.front());
    // The size test also protects the step to the left below: a lone strip has index 0 and no
    // neighbour on either side. A selected strip that is not visible is turned down as well.
    if (found == visible.end() || visible.size() < 2)
        return false;
    const auto index = (size_t) std::distance (visible.begin(), found);
    // With A, B and C visible, B goes to C, while C, at index 2, has nothing to its right and goes
    // to B.
    auto* target = index + 1 < visible.size() ? visible[index + 1] : visible[index - 1];
    // "channel.copySends" passes 2 and true, "channel.moveInserts" passes 1 and false.
    host.transferSlots (*selection.front(), *target, id.contains ("Inserts") ? 1 : 2, id.contains ("copy"));
    return true;
}

/** "master." acts on every Master strip, "channel." on a copy of the selection. */
bool stripKeyCommand (CommandHost& host, const juce::String& id)
{
    const auto targets = id.startsWith ("master.") ? host.masterStrips() : host.selection();
    // The host receives only the part after the first dot, so both prefixes share one set of key
    // commands and differ just in their targets.
    return host.applyKeyCommand (targets, id.fromFirstOccurrenceOf (".", false, false));
}

// Reads digits up to the first other character: "12ab" gives 12, and text without a leading digit
// gives 0. perform() subtracts one from the result, so "windowset.3" recalls index 2.
int leadingNumber (const juce::String& text)
{
    int n = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (int) (c - '0');
        // Stopping here keeps a long run of digits from overflowing the int; the largest possible
        // result is 10000009.
        if (n > 1000000)
            break;
    }
    return n;
}
} // namespace

// Returns false only where a branch found nothing to act on or the host call it ends in says so;
// the other branches report true even when they changed nothing.
bool Commands::perform (CommandHost& host, const juce::String& id)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const bool prev = id == "mixer.prev", next = id == "mixer.next";
    // While a strip is in preset mode, previous and next step through its presets. Without one the
    // same ids fall through to the channel selection further down, so this test has to come first.
    if (prev || next)
        if (auto* strip = host.presetModeStrip())
        {
            host.selectAdjacentPreset (*strip, prev ? -1 : 1);
            return true;
        }

    if (id == "file.new")
        host.newFile();
    else if (id == "file.open")
        host.openFileDialog();
    else if (id == "file.save")
        host.saveFile();
    else if (id == "file.saveAs")
        host.saveFileAs();
    else if (id == "file.quit")
        host.requestQuit();
    else if (id == "view.uiZoomIn" || id == "view.uiZoomOut")
        host.stepUiZoom (id == "view.uiZoomIn" ? 1 : -1);
    else if (id == "view.uiZoomReset")
        host.setUiZoom (100, true);
    else if (id.startsWith ("windowset."))
        host.recallWindowSet (leadingNumber (id.fromFirstOccurrenceOf (".", false, false)) - 1);
    else if (id == "edit.undo")
        host.undo();
    else if (id == "edit.redo" || id == "edit.redo2")
        host.redo();
    else if (id == "edit.selectAll")
        host.selectAllChannels();
    else if (id == "edit.paste")
        host.pasteToSelection();
    else if (id == "edit.copy" || id == "edit.cut")
    {
        // Only the first selected strip is copied, with all its parts. A cut must copy before it
        // deletes, as the strip may be gone afterwards.
        const auto selection = host.selection();
        if (! selection.empty() && selection.front() != nullptr)
            host.copyToClipboard (*selection.front(), allParts);
        if (id == "edit.cut")
            host.deleteSelectedChannel();
    }
    else if (id == "edit.delete" || id == "edit.deselect")
    {
        // With nothing selected the command is reported as not handled, so the caller can tell it
        // apart from a delete or deselect that was carried out.
        if (host.selection().empty())
            return false;
        if (id == "edit.delete")
            host.deleteSelectedChannel();
        else
            host.clearSelection();
    }
    else if (prev || next)
        host.selectAdjacentChannel (prev ? -1 : 1, false);
    else if (id == "mixer.extPrev" || id == "mixer.extNext")
        host.selectAdjacentChannel (id == "mixer.extPrev" ? -1 : 1, true);
    else if (id == "mixer.presetPrev" || id == "mixer.presetNext")
    {
        // Steps the preset of every selected strip, unlike the preset mode above, which concerns a
        // single strip.
        for (auto* strip : host.selection())
            if (strip != nullptr)
                host.selectAdjacentPreset (*strip, id == "mixer.presetPrev" ? -1 : 1);
    }
    else if (id == "mixer.zoomIn" || id == "mixer.zoomOut")
        host.stepStripWidth (id == "mixer.zoomIn" ? 1 : -1);
    else if (id == "mixer.zoomReset")
        host.setStripWidth (defaultStripWidth);
    else if (id == "channel.moveInserts" || id == "channel.copyInserts" || id == "channel.moveSends" || id == "channel.copySends")
        return transferToNeighbour (host, id);
    else if (id == "edit.find")
        host.showFindChannel();
    else if (id == "mixer.focusZoom")
        return host.toggleFocusZoom();
    else if (id == "mixer.focusWider" || id == "mixer.focusNarrower")
        return host.stepFocusZoomWidth (id == "mixer.focusWider" ? 1 : -1);
    else if (id == "mixer.zoomMin")
        host.setStripWidth (narrowestStripWidth);
    else if (id == "mixer.zoomMax")
        host.setStripWidth (widestStripWidth);
    else if (id.startsWith ("channel.") || id.startsWith ("master."))
        return stripKeyCommand (host, id);
    else if (id == "tempo.tap")
        host.tapTempo();
    else if (id == "scene.next")
    {
        // Scenes count from 0 and do not wrap: with 5 scenes, index 4 is the last and the command
        // does nothing, yet still counts as handled.
        if (host.activeScene() + 1 < host.sceneCount())
            host.recallScene (host.activeScene() + 1);
    }
    else if (id == "scene.prev")
    {
        // Scene 0 is the lower end, so the recalled index never drops below it.
        if (host.activeScene() > 0)
            host.recallScene (host.activeScene() - 1);
    }
    else if (id == "scene.store")
        host.storeCurrentScene();
    else if (id == "media.retroToggle")
        host.setRetroRecord (! host.retroRecordOn());
    else if (id == "media.retroSave")
        host.retroSaveLast();
    else if (id == "media.loop" || id == "media.shuffle" || id == "media.play")
    {
        host.showRecorder (false);
        host.runMediaAction (id == "media.loop" ? 5 : id == "media.shuffle" ? 6
                                                                            : 1);
    }
    else if (id == "edit.group" || id == "edit.ungroup")
        host.groupSelectedChannels (id == "edit.ungroup");
    else if (id == "edit.disableGroup")
        host.toggleGroupsEnabled (host.selection());
    else
        return host.runPanelCommand (id);
    // Reached by every branch that did not return an answer of its own.
    return true;
}
