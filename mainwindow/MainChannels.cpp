// What the strips ask of the main window: their callbacks, which reach the
// mixer's channel commands (mainwindow/mixer/MixerController.h) and the strip
// drag, and the strip layout.

#include "mainwindow/MainComponent.h"
#include "mainwindow/StripLayout.h"

void MainComponent::setupStripCallbacks (ChannelStrip* strip)
{
    // The main window outlives every strip, so the callbacks hold it plainly; those that
    // capture their strip are run only by that strip.
    strip->onStripDragStart = [this] (ChannelStrip* s)
    { stripsControl.beginStripDrag (s); };
    strip->onStripDragMove = [this] (ChannelStrip* s, juce::Point<int> p)
    { stripsControl.updateStripDrag (s, p); };
    strip->onStripDrop = [this] (ChannelStrip* s, juce::Point<int> p)
    { stripsControl.dropStrips (s, p); };
    strip->onCreateAux = [this] (int bus)
    { mixer.createAuxForSumBus (bus); };
    strip->onCreateGroup = [this] (int g)
    { mixer.createGroupForBus (g); };
    strip->onShowInstrumentOutputs = [this] (ChannelStrip* s)
    { mixer.showVstiOutsMenu (s); };
    strip->onAddChannel = [this]
    { mixer.showNewTrackWizard(); };
    strip->onDeleteChannel = [this]
    { mixer.deleteSelectedChannel(); };
    strip->onDuplicateChannel = [this]
    { mixer.duplicateSelected(); };
    strip->onSumSelected = [this]
    { mixer.makeStack(); };
    strip->onDissolveStack = [this, strip]
    { mixer.removeStack (strip); };
    strip->onPutSelectedInFolder = [this]
    { mixer.putSelectedInFolderOrVca (true); };
    strip->onRemoveFromVca = [this, strip]
    { mixer.removeVca (strip); };
    strip->onPutSelectedUnderVca = [this]
    { mixer.putSelectedInFolderOrVca (false); };
    strip->onRemoveFromFolderOrVca = [this, strip]
    { mixer.removeFromFolder (strip); };
    strip->onToggleVcaCollapsed = [this, strip]
    { mixer.toggleVcaFold (strip); };
    strip->onToggleStackCollapsed = [this, strip]
    { mixer.toggleStackFold (strip); };
    strip->onToggleInstrumentOutputs = [this, strip]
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
            ChannelStrip::refreshSourceListsIfChanged (list.front());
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
