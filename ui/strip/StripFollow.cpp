// What shows the model's settings follows them (StripFollow): the choosers,
// badges, meter and send controls a change of the model's MIDI input,
// sidechain following, meter source and sends moves, and the controls a
// change the strip handed to its model moves, set without their notifications
// (the mixer model spreads it to the linked channels; a switch is
// announced). The filters' sidechain following
// is in StripSidechain.cpp. Message thread.

#include "ui/strip/StripFollow.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <cmath>

void StripFollow::modelChanged (ChannelModel& changed, int aspects)
{
    // The MIDI input, the sidechain following, the meter source and the sends live in the model
    // alone: what shows them follows every change of them.
    if (&changed == &channel.model() && (aspects & ChannelModel::settingsAspect) != 0)
        showModelSettings();
    // The controls follow every change of the settings and switches: one the strip handed to its
    // model with what it moves beside them, any other alone. A restore sets them itself, and the
    // live values are the controls' own.
    if (&changed != &channel.model() || (aspects & (ChannelModel::settingsAspect | ChannelModel::switchesAspect)) == 0)
        return;
    if (remote.writeInFlight())
        followModel (remote.advanceWriteInFlight());
    else if (! document.restoringDocument)
        showModelControls();
}

void StripFollow::showModelControls()
{
    // A control's own change wrote the model before it is heard here, so it finds its value
    // already shown.
    fader.showModel (channel.model());
    input.showModel();
    filters.showModel();
}

void StripFollow::showModelSettings()
{
    const auto& s = channel.model().settings();
    input.showMidiChannel();
    if (s.midiPort != shownMidiPort)
    {
        shownMidiPort = s.midiPort;
        // A port the list lacks comes back as its missing-device item.
        switch (input.showMidiPort (s.midiPort))
        {
            case InputSection::PortShown::already:
                break;
            case InputSection::PortShown::picked:
                routingLists.refreshMidiPortHelp();
                break;
            case InputSection::PortShown::notListed:
                routingLists.refreshMidiPortMenu();
                break;
        }
    }
    if (! (s.hpfSc == shownFilterSc[0] && s.lpfSc == shownFilterSc[1]))
    {
        shownFilterSc = { s.hpfSc, s.lpfSc };
        refreshFilterScLive();
    }
    if (s.meterSrc != shownMeterSource)
    {
        shownMeterSource = s.meterSrc;
        host.repaintStrip();
        fader.showMeterSource();
    }
    // The shown slots' bypass and sends and the choosers, unless a restore sets them itself.
    if (document.restoringDocument)
        return;
    showModelChoices();
    inserts.showBypass();
    sends.showModel();
}

void StripFollow::showModelChoices()
{
    // A chooser's pick wrote the model as the chooser took it, so it finds its choice shown.
    input.showInputChoice();
    output.showOutputChoice (channel.model().settings().outputId);
    for (int k = 0; k < 4; ++k)
    {
        inserts.showChoice (k);
        sends.showChoice (k);
    }
}

void StripFollow::followModel (const ChannelRemote::ModelWriteInFlight& before)
{
    // The model holds the change and the controls show it (showModelSettings has shown the
    // slots' bypass and the sends): what a gesture's handlers would move beside them (the
    // key followers, the labels' hold) is moved here. The channel gives a slot's bypass to the
    // engine (Channel::runEdit), and the mixer model spreads the change to the linked channels
    // (MixerModel::apply), whose strips follow them.
    const auto& s = channel.model().settings();
    const auto& sw = channel.model().switches();
    const auto& b = before.settings;
    showModelControls();

    for (int f = 0; f < 2; ++f)
        if ((f == 0 ? s.hpf != b.hpf : s.lpf != b.lpf))
            document.showFilterSet (f);
    if (! (s.hpfSc == b.hpfSc) || ! (s.lpfSc == b.lpfSc))
        setFilterScSettings (0, s.hpfSc);
    for (int k = 0; k < 4; ++k)
        if (const auto i = (size_t) k; s.sendMuted[i] != b.sendMuted[i])
            sends.followMute (k);

    // A switch or a slot's bypass the change flipped is announced.
    input.announcePhaseFlip (b.phase);
    fader.announceSwitchFlips (before.switches, sw);
    inserts.followBypass (b);
}

void StripFollow::announceToggle (const juce::Button& toggle)
{
    A11y::announce (toggle.getTitle() + (toggle.getToggleState() ? tr (" on") : tr (" off")), A11y::defaultPriority);
}
