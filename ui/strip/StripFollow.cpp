// What shows the model's settings follows them (StripFollow): the choosers,
// badges, meter and send controls a change of the model's MIDI input,
// sidechain following, meter source and sends moves, and the controls a
// change the strip handed to its model moves, set without their notifications
// (a remote fader spreads to the linked strips' models, a learned one moves
// alone; a switch spreads and is announced). The filters' sidechain following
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
    if (&changed == &strip.channel().model() && (aspects & ChannelModel::settingsAspect) != 0)
        showModelSettings();
    // The controls follow every change of the settings and switches: one the strip handed to its
    // model with what it moves beside them, any other alone. A restore sets them itself, and the
    // live values are the controls' own.
    if (&changed != &strip.channel().model() || (aspects & (ChannelModel::settingsAspect | ChannelModel::switchesAspect)) == 0)
        return;
    if (strip.remoteEntry.writeInFlight())
        followModel (strip.remoteEntry.advanceWriteInFlight());
    else if (! strip.document.restoringDocument)
        showModelControls();
}

void StripFollow::showModelControls()
{
    // A control's own change wrote the model before it is heard here, so it finds its value
    // already shown.
    const auto& s = strip.channel().model().settings();
    const auto& sw = strip.channel().model().switches();
    if (auto& f = strip.faderSection; f.fader.getValue() != s.fader)
    {
        f.fader.setValue (s.fader, juce::dontSendNotification);
        f.lastFaderDb = f.fader.getValue();
        f.faderValueBox.repaint();
    }
    strip.faderSection.showPan (s);
    strip.inputSection.showInputGain();
    const std::array<bool, 2> filterMoved { strip.filterSection.hpfKnob.getValue() != s.hpf, strip.filterSection.lpfKnob.getValue() != s.lpf };
    if (filterMoved[0])
        strip.filterSection.hpfKnob.setValue (s.hpf, juce::dontSendNotification);
    if (filterMoved[1])
        strip.filterSection.lpfKnob.setValue (s.lpf, juce::dontSendNotification);
    for (int f = 0; f < 2; ++f)
        if (filterMoved[(size_t) f])
            strip.filterSection.setFilterLabel (f);
    const auto show = [] (bool on, juce::Button& toggle)
    {
        if (toggle.getToggleState() != on)
            toggle.setToggleState (on, juce::dontSendNotification);
    };
    show (s.phase, strip.inputSection.invButton);
    show (sw.mute, strip.faderSection.muteButton);
    show (sw.solo, strip.faderSection.soloButton);
    show (sw.safe, strip.faderSection.safeButton);
    show (sw.arm, strip.faderSection.armButton);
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
    // The shown slots' bypass and sends and the choosers, unless a restore sets them itself.
    if (strip.document.restoringDocument)
        return;
    showModelChoices();
    for (size_t i = 0; i < strip.insertsSection.bypassButtons.size(); ++i)
        if (auto& bypass = strip.insertsSection.bypassButtons[i]; s.insertBypassed[i] != bypass.getToggleState())
            bypass.setToggleState (s.insertBypassed[i], juce::dontSendNotification);
    for (size_t i = 0; i < strip.sends.sendKnobs.size(); ++i)
    {
        auto& knob = strip.sends.sendKnobs[i];
        strip.sends.showSendLevel ((int) i);
        if (auto& prePost = strip.sends.sendPrePostButtons[i]; s.sendPre[i] != prePost.getToggleState())
            prePost.setToggleState (s.sendPre[i], juce::dontSendNotification);
        if (s.sendMuted[i] != knob.dimmed)
        {
            knob.dimmed = s.sendMuted[i];
            knob.repaint();
        }
    }
}

void StripFollow::showModelChoices()
{
    // A chooser's pick wrote the model as the chooser took it, so it finds its choice shown. A
    // choice the chooser's list lacks is left for the list's next fill, which shows it.
    const auto show = [] (juce::ComboBox& box, int id)
    {
        if (currentIdOf (box) != id && box.indexOfItemId (id) >= 0)
            box.setSelectedId (id, juce::dontSendNotification);
    };
    const auto& s = strip.channel().model().settings();
    show (strip.inputSection.inputBox, s.inputId);
    show (strip.outputSection.outputBox, s.outputId);
    for (size_t i = 0; i < strip.insertsSection.insertBoxes.size(); ++i)
    {
        show (strip.insertsSection.insertBoxes[i], s.insertId[i]);
        show (strip.sends.sendBoxes[i], s.sendId[i]);
    }
}

void StripFollow::followModel (const StripRemote::ModelWriteInFlight& before)
{
    // The model holds the change and the controls show it (showModelSettings has shown the
    // slots' bypass and the sends): what a gesture's handlers would move beside them (the linked
    // strips, the engine's bypass and key followers, the labels' hold) is moved here. A change
    // that follows a linked strip moves this one alone, and a learned fader moves alone too.
    using How = StripRemote::ModelWrite;
    const auto& s = strip.channel().model().settings();
    const auto& sw = strip.channel().model().switches();
    const auto& b = before.settings;
    const auto step = s.fader - strip.faderSection.lastFaderDb;
    showModelControls();

    // What spreads, the linked channels' models take on the linked law (followLinkedChange), and
    // their strips follow them: the fader by this one's change for a remote change, a switch
    // or the phase this one flipped, a send's mute.
    auto change = strip.channel().model().linkedChangeSince (b, before.switches);
    change.faderStep = before.how == How::remote && s.fader != b.fader ? step : 0.0;
    if (before.how != How::linked && ! strip.linkGuard)
        for (auto* other : strip.place.linkedStrips())
            other->channel().model().followLinkedChange (change);
    for (int f = 0; f < 2; ++f)
        if ((f == 0 ? s.hpf != b.hpf : s.lpf != b.lpf))
            strip.document.showFilterSet (f);
    if (! (s.hpfSc == b.hpfSc) || ! (s.lpfSc == b.lpfSc))
        setFilterScSettings (0, s.hpfSc);
    for (int k = 0; k < 4; ++k)
        if (const auto i = (size_t) k; s.sendMuted[i] != b.sendMuted[i])
            strip.sends.sendMuteButtons[i].setToggleState (s.sendMuted[i], juce::dontSendNotification);

    // A switch the change flipped is announced.
    const auto announced = [&] (bool now, bool was, const juce::Button& toggle)
    {
        if (now != was && before.how != How::linked)
            announceToggle (toggle);
    };
    announced (s.phase, b.phase, strip.inputSection.invButton);
    announced (sw.mute, before.switches.mute, strip.faderSection.muteButton);
    announced (sw.solo, before.switches.solo, strip.faderSection.soloButton);
    announced (sw.safe, before.switches.safe, strip.faderSection.safeButton);
    announced (sw.arm, before.switches.arm, strip.faderSection.armButton);
    // A slot's bypass reaches the engine at once, and the linked strips holding the same effect.
    for (int k = 0; k < 4; ++k)
        if (s.insertBypassed[(size_t) k] != b.insertBypassed[(size_t) k])
        {
            strip.insertsSection.setInsertBypass (k, s.insertBypassed[(size_t) k]);
            announceToggle (strip.insertsSection.bypassButtons[(size_t) k]);
        }
}

void StripFollow::announceToggle (const juce::Button& toggle)
{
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
