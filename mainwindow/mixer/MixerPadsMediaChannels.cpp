// The Sample Pads and Media channels: the strips that take the pads' bus and
// the media player, added when the mixer has none, and again when an applied
// mixer took them from pads or a player still in use. The pads' dock and
// window are the pads controller's (mainwindow/pads/PadsController.h).

#include "mainwindow/mixer/MixerController.h"

#include "document/MixerDocument.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/RoutingIds.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/SmoothViewport.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>

Channel* MixerController::samplePadsChannel() const
{
    // Marked so, reading the pads' bus, or holding them as an extra source; a channel on its way
    // out no longer carries them.
    for (auto& c : channels.all())
    {
        const auto& extras = c->settings().extraAppHashes;
        if (! c->isRemoving()
            && (c->links().padsChannel || RoutingIds::decodeInput (c->settings().inputId).kind == RoutingIds::InputKind::pads
                || std::find (extras.begin(), extras.end(), RoutingIds::padsAppHash) != extras.end()))
            return c.get();
    }
    return nullptr;
}

Channel* MixerController::mediaChannel() const
{
    // Marked so, reading the Media input, or holding it as an extra source; a channel on its way
    // out no longer carries it.
    for (auto& c : channels.all())
    {
        const auto& apps = c->settings().extraAppHashes;
        const auto& extras = c->settings().extraInputIds;
        if (! c->isRemoving()
            && (c->links().mediaChannel || RoutingIds::decodeInput (c->settings().inputId).kind == RoutingIds::InputKind::media
                || std::find (apps.begin(), apps.end(), RoutingIds::mediaAppHash) != apps.end()
                || std::find (extras.begin(), extras.begin() + 7, RoutingIds::mediaAppHash) != extras.begin() + 7))
            return c.get();
    }
    return nullptr;
}

void MixerController::ensureSamplePadsChannel()
{
    if (document.isApplyingMixerState())
        return;
    ChannelStrip* pads = nullptr;
    if (auto* channel = samplePadsChannel())
        pads = stripFor (*channel);
    if (pads == nullptr)
    {
        pads = stripFor (addChannel (ChannelTypes::Audio));
        pads->channel().setLink (&ChannelModel::Links::padsChannel, true);
        listInputSources (*pads, RoutingIds::padsInput, 0); // the chooser, which the sync writes
        pads->setChannelName (tr ("Sample Pad"));
        engine.requestOrderUpdate();
        A11y::announce (tr ("Sample Pad channel added"));
    }
    StripSelection::clearSelection (channels);
    pads->setSelected (true);
    stripViewport.setViewPosition (pads->getX(), stripViewport.getViewPositionY());
}

void MixerController::ensureMediaChannel()
{
    if (document.isApplyingMixerState() || mediaChannel() != nullptr)
        return;
    addingMediaChannel = true;
    auto* strip = stripFor (addChannel (ChannelTypes::Audio));
    addingMediaChannel = false;
    strip->setChannelName ("Media");
    listInputSources (*strip, RoutingIds::mediaInput, 0); // the chooser, which the sync writes
    engine.requestOrderUpdate();
    A11y::announce (tr ("Media channel added"));
}

ChannelStrip* MixerController::ensureMediaChannel (bool select)
{
    if (document.isApplyingMixerState())
        return nullptr;
    ChannelStrip* media = nullptr;
    if (auto* channel = mediaChannel())
        media = stripFor (*channel);
    if (media == nullptr)
    {
        addingMediaChannel = true;
        media = stripFor (addChannel (ChannelTypes::Audio));
        addingMediaChannel = false;
        if (media == nullptr)
            return nullptr;
        media->channel().setLink (&ChannelModel::Links::mediaChannel, true);
        media->setMainInput (RoutingIds::mediaInput);
        media->setChannelName (tr ("Media"));
        A11y::announce (tr ("Media channel added"), A11y::defaultPriority);
    }
    if (select)
    {
        StripSelection::clearSelection (channels);
        media->setSelected (true);
        stripViewport.setViewPosition (juce::jmax (0, media->getX()), stripViewport.getViewPositionY());
    }
    return media;
}

void MixerController::givePlayersTheirChannels (bool mediaInUse, bool padsShown)
{
    if (mediaInUse && mediaChannel() == nullptr)
        ensureMediaChannel();
    if (padsShown && samplePadsChannel() == nullptr)
        ensureSamplePadsChannel();
}
