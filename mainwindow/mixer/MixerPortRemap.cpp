// Carrying the channels' hardware ports, and the user's port names, from one
// hardware setup's channel numbering to another's (hardware/PortRemap.h holds
// the rules). Message thread.

#include "mainwindow/mixer/MixerController.h"
#include "ui/strip/StripListQueue.h"

#include "hardware/HardwareSetup.h"
#include "hardware/PortRemap.h"
#include "mixer/ChannelRouting.h"
#include "mixer/IoNames.h"

#include <utility>

void MixerController::remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (from == to || from.devices.empty() || to.devices.empty())
        return;

    {
        // A batch: each strip's list rebuild is queued and done later, not once per strip here.
        const juce::ScopedValueSetter<int> batch (ChannelStrip::bulkApplyDepth, ChannelStrip::bulkApplyDepth + 1);
        for (const auto& channel : channels.all())
        {
            const auto settings = channel->captureSettings();
            StripPorts ports;
            ports.input = settings.inputId;
            ports.extraInputs = settings.extraInputIds;
            ports.output = settings.outputId;
            ports.extraOutputs = settings.outputExtra;
            ports.sends = settings.sendId;
            const auto moved = remapStripPorts (from.devices, to.devices, ports);

            // The channel takes the moved ports; its strip's lists show them.
            channel->editIoExtras ([&moved] (ChannelModel::IoExtras& x)
                                   {
                                     x.extraInputIds = moved.extraInputs;
                                     x.outputExtra = moved.extraOutputs; });
            if (moved.input > 0)
                channel->runEdit (ChannelEdit::set ("input", moved.input, 0, ChannelEdit::Reach::alone));
            if (moved.output > 0)
                channel->runEdit (ChannelEdit::set ("output", moved.output, 0, ChannelEdit::Reach::alone));
            for (int k = 0; k < ChannelSettings::numSends; ++k)
            {
                auto send = channel->model().send (k);
                send.target = moved.sends[(size_t) k];
                ChannelRouting::setSend (*channel, k, send);
            }
            if (auto* strip = stripFor (*channel))
                strip->rebuildIoLists (moved.input, moved.output, moved.sends.data());
        }
    }

    if (auto* first = channels.empty() ? nullptr : stripFor (channels[0]))
    {
        {
            const juce::ScopedValueSetter<bool> noScroll (first->slotScrollSuppressed, true);
            StripListQueue::updateVisibleInsertSlots (first);
            StripListQueue::updateVisibleSendSlots (first);
        }
        StripListQueue::refreshSourceListsIfChanged (first);
    }

    if (remapNames)
    {
        // One change for the whole map: the listeners are told once it is rebuilt.
        const IoNames::ChangeBatch batch;
        IoNames::names() = remapPortNames (from.devices, to.devices, IoNames::names());
    }
}
