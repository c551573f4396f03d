// The Sample Pads and Media channels: the strips that take the pads' bus and
// the media player, added when the mixer has none. The pads' dock and window
// are the pads controller's (mainwindow/pads/PadsController.h).

#include "mainwindow/MainComponent.h"

#include "engine/core/RoutingIds.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>

void MainComponent::ensureSamplePadsChannel()
{
    if (isApplyingMixerState())
        return;
    // The Sample Pads channel: marked so, reading the pads' bus, or holding them as an extra source.
    ChannelStrip* pads = nullptr;
    for (auto* strip : mixer.strips)
        if (strip->channel().links().padsChannel || RoutingIds::decodeInput (strip->channel().engine().inputId.load()).kind == RoutingIds::InputKind::pads
            || std::find (strip->channel().settings().extraAppHashes.begin(), strip->channel().settings().extraAppHashes.end(), RoutingIds::padsAppHash) != strip->channel().settings().extraAppHashes.end())
        {
            pads = strip;
            break;
        }
    if (pads == nullptr)
    {
        pads = mixer.addChannel (ChannelStrip::Audio);
        pads->channel().setLink (&ChannelModel::Links::padsChannel, true);
        listInputSources (*pads, RoutingIds::padsInput, 0, 0); // the chooser, which the sync writes
        pads->setChannelName (tr ("Sample Pad"));
        engine.requestOrderUpdate();
        A11y::announce (tr ("Sample Pad channel added"));
    }
    StripSelection::clearSelection();
    pads->setSelected (true);
    stripViewport.setViewPosition (pads->getX(), stripViewport.getViewPositionY());
}

void MainComponent::ensureMediaChannel()
{
    if (isApplyingMixerState())
        return;
    for (auto* strip : mixer.strips)
        if (RoutingIds::decodeInput (strip->channel().engine().inputId.load()).kind == RoutingIds::InputKind::media)
            return;
    mixer.addingMediaChannel = true;
    auto* strip = mixer.addChannel (ChannelStrip::Audio);
    mixer.addingMediaChannel = false;
    strip->setChannelName ("Media");
    listInputSources (*strip, RoutingIds::mediaInput, 0, 0); // the chooser, which the sync writes
    engine.requestOrderUpdate();
    A11y::announce (tr ("Media channel added"));
}
