// What the strips ask of the main window: their callbacks, which reach the
// mixer's channel commands (mainwindow/mixer/MixerController.h) and the strip
// drag, and the strip layout.

#include "mainwindow/MainComponent.h"
#include "mainwindow/StripLayout.h"
#include "ui/strip/StripListQueue.h"

void MainComponent::setupStripCallbacks (ChannelStrip* strip)
{
    // The main window outlives every strip, so the callbacks hold it plainly; those that
    // capture their strip are run only by that strip.
    strip->hooks.onStripDragStart = [this] (ChannelStrip* s)
    { stripsControl.beginStripDrag (s); };
    strip->hooks.onStripDragMove = [this] (ChannelStrip* s, juce::Point<int> p)
    { stripsControl.updateStripDrag (s, p); };
    strip->hooks.onStripDrop = [this] (ChannelStrip* s, juce::Point<int> p)
    { stripsControl.dropStrips (s, p); };
    strip->hooks.onCreateAux = [this] (int bus)
    { mixer.createAuxForSumBus (bus); };
    strip->hooks.onCreateGroup = [this] (int g)
    { mixer.createGroupForBus (g); };
    strip->hooks.onShowInstrumentOutputs = [this] (ChannelStrip* s)
    { mixer.showVstiOutsMenu (s); };
    strip->hooks.onAddChannel = [this]
    { mixer.showNewTrackWizard(); };
    strip->hooks.onDeleteChannel = [this]
    { mixer.deleteSelectedChannel(); };
    strip->hooks.onDuplicateChannel = [this]
    { mixer.duplicateSelected(); };
    strip->hooks.onSumSelected = [this]
    { mixer.makeStack(); };
    strip->hooks.onDissolveStack = [this, strip]
    { mixer.removeStack (strip); };
    strip->hooks.onPutSelectedInFolder = [this]
    { mixer.putSelectedInFolderOrVca (true); };
    strip->hooks.onRemoveFromVca = [this, strip]
    { mixer.removeVca (strip); };
    strip->hooks.onPutSelectedUnderVca = [this]
    { mixer.putSelectedInFolderOrVca (false); };
    strip->hooks.onRemoveFromFolderOrVca = [this, strip]
    { mixer.removeFromFolder (strip); };
    strip->hooks.onToggleVcaCollapsed = [this, strip]
    { mixer.toggleVcaFold (strip); };
    strip->hooks.onToggleStackCollapsed = [this, strip]
    { mixer.toggleStackFold (strip); };
    strip->hooks.onToggleInstrumentOutputs = [this, strip]
    { mixer.toggleInstrumentFold (strip); };
}

//==================================================================================================
void MainComponent::layoutStrips (bool full)
{
    const auto list = stripList();
    if (full)
    {
        StripLayout::repairAndFold (list);
        if (! list.empty())
            StripListQueue::refreshSourceListsIfChanged (list.front());
    }
    else
    {
        StripLayout::relinkVcas (list);
    }
    // The container fills the view, so a click right of the last strip reaches it.
    const auto size = StripLayout::containerSize (list, stripViewport.getWidth(), stripViewport.getHeight(),
                                                  stripViewport.getScrollBarThickness());
    stripContainer.setSize (size.width, size.height);
    StripLayout::placeStrips (list, size.height);
    repaint();
}
