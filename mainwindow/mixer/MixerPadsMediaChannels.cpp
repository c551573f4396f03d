// The Sample Pads and Media channels: the strips that take the pads' bus and
// the media player, added when the mixer has none. The pads' dock and window
// are the pads controller's (mainwindow/pads/PadsController.h).

#include "mainwindow/mixer/MixerController.h"

#include "document/MixerDocument.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/RoutingIds.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/SmoothViewport.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>

void MixerController::ensureSamplePadsChannel()
{
    if (document.isApplyingMixerState())
        return;
    // The Sample Pads channel: marked so, reading the pads' bus, or holding them as an extra source.
    ChannelStrip* pads = nullptr;
    for (auto& c : channels.all())
        if (c->links().padsChannel || RoutingIds::decodeInput (c->engine().inputId.load()).kind == RoutingIds::InputKind::pads
            || std::find (c->settings().extraAppHashes.begin(), c->settings().extraAppHashes.end(), RoutingIds::padsAppHash) != c->settings().extraAppHashes.end())
        {
            pads = stripFor (*c);
            break;
        }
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
    if (document.isApplyingMixerState())
        return;
    for (auto& c : channels.all())
        if (RoutingIds::decodeInput (c->engine().inputId.load()).kind == RoutingIds::InputKind::media)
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
    constexpr int mediaInputId = 9002, mediaExtraInput = 0xFFFFFF2;
    if (document.isApplyingMixerState())
        return nullptr;
    ChannelStrip* media = nullptr;
    for (auto& c : channels.all())
    {
        const auto& extras = c->settings().extraInputIds;
        if (c->links().mediaChannel || c->settings().inputId == mediaInputId
            || std::find (extras.begin(), extras.begin() + 7, mediaExtraInput) != extras.begin() + 7)
        {
            media = stripFor (*c);
            break;
        }
    }
    if (media == nullptr)
    {
        addingMediaChannel = true;
        media = stripFor (addChannel (ChannelTypes::Audio));
        addingMediaChannel = false;
        if (media == nullptr)
            return nullptr;
        media->channel().setLink (&ChannelModel::Links::mediaChannel, true);
        media->setMainInput (mediaInputId);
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
