// What shows the model's settings follows them (StripFollow): the choosers,
// badges, meter and send controls a change of the model's MIDI input,
// sidechain following, meter source and sends moves, and the controls a
// change the strip handed to its model moves through their handlers (a remote
// fader spreads to the linked strips, a learned one moves alone; a switch runs
// its click handler and is announced). The filters' sidechain following is in
// StripSidechain.cpp. Message thread.

#include "ui/strip/StripFollow.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>
#include <cmath>

void StripFollow::modelChanged (ChannelModel& changed, int aspects)
{
    // The MIDI input, the sidechain following, the meter source and the sends live in the model
    // alone: what shows them follows every change of them.
    if (&changed == &strip.channel().model() && (aspects & ChannelModel::settingsAspect) != 0)
        showModelSettings();
    // Only a change the strip handed to its model moves the controls: a restore sets them
    // itself, and the live values are the controls' own.
    if (&changed != &strip.channel().model() || ! strip.remoteEntry.writeInFlight() || (aspects & (ChannelModel::settingsAspect | ChannelModel::switchesAspect)) == 0)
        return;
    followModel (strip.remoteEntry.advanceWriteInFlight());
}

void StripFollow::showModelSettings()
{
    const auto& s = strip.channel().model().settings();
    if (strip.inputSection.midiChannelBox.getSelectedId() != s.midiChannel + 1)
        strip.inputSection.midiChannelBox.setSelectedId (s.midiChannel + 1, juce::dontSendNotification);
    if (s.midiPort != shownMidiPort)
    {
        shownMidiPort = s.midiPort;
        const int shown = strip.inputSection.midiPortBox.getSelectedId();
        if (shown < 1 || shown > strip.inputSection.midiPortNames.size() || strip.inputSection.midiPortNames[shown - 1] != s.midiPort)
        {
            // A port the list lacks comes back as its missing-device item.
            if (const int i = strip.inputSection.midiPortNames.indexOf (s.midiPort); i >= 0)
            {
                strip.inputSection.midiPortBox.setSelectedId (i + 1, juce::dontSendNotification);
                strip.routingLists.refreshMidiPortHelp();
            }
            else
            {
                strip.routingLists.refreshMidiPortMenu();
            }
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
        strip.repaint();
        strip.faderSection.meterOverlay.repaint();
    }
    // The shown slots' bypass and sends, unless a change the strip handed to its model moves them
    // through their handlers (followModel) or a restore sets them itself.
    if (strip.remoteEntry.writeInFlight() || strip.document.restoringDocument)
        return;
    for (size_t i = 0; i < strip.insertsSection.bypassButtons.size(); ++i)
        if (auto& bypass = strip.insertsSection.bypassButtons[i]; s.insertBypassed[i] != bypass.getToggleState())
            bypass.setToggleState (s.insertBypassed[i], juce::dontSendNotification);
    for (size_t i = 0; i < strip.sends.sendKnobs.size(); ++i)
    {
        auto& knob = strip.sends.sendKnobs[i];
        if (const auto level = (float) s.sendLevel[i]; level != knob.getLevel())
            knob.setLevel (level);
        if (auto& prePost = strip.sends.sendPrePostButtons[i]; s.sendPre[i] != prePost.getToggleState())
            prePost.setToggleState (s.sendPre[i], juce::dontSendNotification);
        if (s.sendMuted[i] != knob.dimmed)
        {
            knob.dimmed = s.sendMuted[i];
            knob.repaint();
        }
    }
}

void StripFollow::followModel (const StripRemote::ModelWriteInFlight& before)
{
    const auto& s = strip.channel().model().settings();
    const auto& sw = strip.channel().model().switches();
    const auto& b = before.settings;

    if (s.fader != b.fader)
    {
        // A learned control moves this fader alone: its change handler does not spread it.
        const juce::ScopedValueSetter<bool> alone (strip.linkGuard, strip.linkGuard || before.how == StripRemote::ModelWrite::learned);
        strip.faderSection.fader.setValue (s.fader, juce::sendNotificationSync);
    }
    if (s.panValue != b.panValue)
        strip.faderSection.panKnob.setPan ((float) s.panValue);
    if (s.inputGain != b.inputGain)
        strip.inputSection.gainKnob.setLevel ((float) s.inputGain);
    // The knobs' handlers keep low-pass at or above high-pass.
    if (s.hpf != b.hpf)
        strip.filterSection.hpfKnob.setValue (s.hpf, juce::sendNotificationSync);
    if (s.lpf != b.lpf)
        strip.filterSection.lpfKnob.setValue (s.lpf, juce::sendNotificationSync);
    if (! (s.hpfSc == b.hpfSc))
        setFilterScSettings (0, s.hpfSc);
    if (! (s.lpfSc == b.lpfSc))
        setFilterScSettings (1, s.lpfSc);
    for (int k = 0; k < 4; ++k)
    {
        const auto i = (size_t) k;
        if (s.sendLevel[i] != b.sendLevel[i])
            strip.sends.sendKnobs[i].setLevel ((float) s.sendLevel[i]);
        // The mute button's handler flips the send's mute (and those of the linked strips).
        if (s.sendMuted[i] != b.sendMuted[i] && s.sendMuted[i] != strip.sends.sendKnobs[i].dimmed)
            if (auto& mute = strip.sends.sendMuteButtons[i]; mute.onClick != nullptr)
                mute.onClick();
    }

    // A switch the change flipped flips as a learned press does: its click handler runs.
    const auto flip = [this] (bool wanted, bool was, juce::Button& toggle)
    {
        if (wanted != was && wanted != toggle.getToggleState())
            toggleFromLearn (true, toggle);
    };
    flip (s.phase, b.phase, strip.inputSection.invButton);
    flip (sw.mute, before.switches.mute, strip.faderSection.muteButton);
    flip (sw.solo, before.switches.solo, strip.faderSection.soloButton);
    flip (sw.safe, before.switches.safe, strip.faderSection.safeButton);
    flip (sw.arm, before.switches.arm, strip.faderSection.armButton);
    for (int k = 0; k < 4; ++k)
        flip (s.insertBypassed[(size_t) k], b.insertBypassed[(size_t) k], strip.insertsSection.bypassButtons[(size_t) k]);
}

void StripFollow::toggleFromLearn (bool press, juce::Button& toggle)
{
    if (! press)
        return;
    toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
    if (toggle.onClick != nullptr)
        toggle.onClick();
    A11y::announce (toggle.getTitle() + (toggle.getToggleState() ? tr (" on") : tr (" off")), A11y::defaultPriority);
}

void StripFollow::nudgeFilterKnob (int steps, juce::Slider& knob, double resetValue)
{
    if (steps == 0)
    {
        knob.setValue (resetValue, juce::sendNotificationSync);
        return;
    }
    const double lo = knob.getMinimum(), hi = knob.getMaximum();
    const double current = knob.getValue();
    const double target = knob.proportionOfLengthToValue (std::clamp (knob.valueToProportionOfLength (current) + steps * 0.02, 0.0, 1.0));
    double next = current;
    if (target != current)
    {
        auto wholeInRange = [lo, hi] (double x)
        { return std::clamp (std::round (std::clamp (x, lo, hi)), lo, hi); };
        next = wholeInRange (target);
        if (std::abs (next - current) < 0.5)
            next = wholeInRange (current + (steps > 0 ? 1.0 : -1.0));
    }
    knob.setValue (next, juce::sendNotificationSync);
}
