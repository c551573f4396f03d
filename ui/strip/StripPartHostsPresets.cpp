// The strip's answers to its presets, their dialogs and its in-place editors
// (StripPartHosts): the restore a preset load runs and the preset name the sync
// writes, read from the strip's document and sync; the strip itself as the
// dialogs' and editors' component and icon side; and the strips around it,
// read from its place and its mixer's selection.

#include "ui/strip/StripPartHosts.h"

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripListQueue.h"

#include <algorithm>

void StripPartHosts::applyPreset (const ChannelSettings& settings) { strip.document.applySettings (settings); }

void StripPartHosts::writePresetToModel() { strip.sync.writePresetToModel(); }

juce::String StripPartHosts::presetNameOf (int id) const { return strip.sync.presetNameOf (id); }

std::vector<StripPresets*> StripPartHosts::presetListsInRow()
{
    // A strip in no parent has no row: only its own list.
    if (strip.getParentComponent() == nullptr)
        return { &strip.presets };
    std::vector<StripPresets*> lists;
    for (auto* s : strip.place.stripsInRow())
        lists.push_back (&s->presets);
    return lists;
}

IconStripSide& StripPartHosts::iconSide() { return strip; }

std::vector<ChannelStrip*> StripPartHosts::pickTargets()
{
    const auto selection = StripSelection::selectionOf (strip);
    const auto inSelection = selection.size() > 1 && std::find (selection.begin(), selection.end(), &strip) != selection.end();
    return inSelection ? selection : std::vector<ChannelStrip*> { &strip };
}

void StripPartHosts::renewListsTakingOutputs()
{
    for (auto* s : strip.place.stripsInRow())
        if ((currentIdOf (s->inputSection.inputBox) >> 16) == 0x6000)
            StripListQueue::queueListRebuild (s, false);
}
