// What the strips ask of the main window: their callbacks, which reach the
// mixer's channel commands (mainwindow/mixer/MixerController.h) and the strip
// drag, and the strip layout; the strip area as the mixer and strips
// controllers see it, and the painting over the window's children, which the
// strip drag draws into.

#include "mainwindow/MainComponent.h"
#include "mainwindow/StripLayout.h"
#include "ui/strip/StripListQueue.h"

void MainComponent::setupStripCallbacks (ChannelStrip* strip)
{
    // The main window outlives every strip, so the callbacks hold it plainly; those that
    // capture their strip are run only by that strip.
    StripHooks hooks;
    hooks.onStripDragStart = [this] (ChannelStrip* s)
    { stripsControl.beginStripDrag (s); };
    hooks.onStripDragMove = [this] (ChannelStrip* s, juce::Point<int> p)
    { stripsControl.updateStripDrag (s, p); };
    hooks.onStripDrop = [this] (ChannelStrip* s, juce::Point<int> p)
    { stripsControl.dropStrips (s, p); };
    hooks.onCreateAux = [this] (int bus)
    { mixer.createAuxForSumBus (bus); };
    hooks.onCreateGroup = [this] (int g)
    { mixer.createGroupForBus (g); };
    hooks.onShowInstrumentOutputs = [this] (ChannelStrip* s)
    { mixer.showVstiOutsMenu (s); };
    hooks.onAddChannel = [this]
    { mixer.showNewTrackWizard(); };
    hooks.onDeleteChannel = [this]
    { mixer.deleteSelectedChannel(); };
    hooks.onDuplicateChannel = [this]
    { mixer.duplicateSelected(); };
    hooks.onSumSelected = [this]
    { mixer.makeStack(); };
    hooks.onDissolveStack = [this, strip]
    { mixer.removeStack (strip); };
    hooks.onPutSelectedInFolder = [this]
    { mixer.putSelectedInFolderOrVca (true); };
    hooks.onRemoveFromVca = [this, strip]
    { mixer.removeVca (strip); };
    hooks.onPutSelectedUnderVca = [this]
    { mixer.putSelectedInFolderOrVca (false); };
    hooks.onRemoveFromFolderOrVca = [this, strip]
    { mixer.removeFromFolder (strip); };
    hooks.onToggleVcaCollapsed = [this, strip]
    { mixer.toggleVcaFold (strip); };
    hooks.onToggleStackCollapsed = [this, strip]
    { mixer.toggleStackFold (strip); };
    hooks.onToggleInstrumentOutputs = [this, strip]
    { mixer.toggleInstrumentFold (strip); };
    strip->setHooks (std::move (hooks));
}

void MainComponent::showStrip (ChannelStrip& strip)
{
    stripContainer.addAndMakeVisible (&strip);
    setupStripCallbacks (&strip);
}

void MainComponent::pushUndoIfChanged() { document->pushUndoIfChanged(); }

void MainComponent::paintOverChildren (juce::Graphics& g)
{
    toolbarControl.paintToolbarDropMarker (g);
    stripsControl.paintDrag (g);
}

//==================================================================================================
void MainComponent::layoutStrips (bool full)
{
    const auto list = stripList();
    if (full)
    {
        // The links a removal, a restore or a change of routing broke are the model's to mend,
        // before the layout reads them.
        mixer.channels.repairLinks();
        StripLayout::relinkAndFold (list);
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
