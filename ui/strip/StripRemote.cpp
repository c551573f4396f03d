// The web remote's and learned controls' entry points over a channel
// (StripRemote), and the strip's controls following a change the model took
// from outside (its host, SectionHosts, hands the controls' values to the
// model; followModel, through the handlers a remote or learned change has always
// run: a remote fader spreads to the linked strips, a learned one moves alone;
// a switch runs its click handler and is announced). What the remote reads of
// the switches and the levels is the model's live values. Message thread; the
// main window posts remote and MIDI events here.

#include "ui/strip/StripRemote.h"
#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>
#include <optional>

namespace
{
double toTenthEven (double v)
{
    return ChannelModel::toTenthEven (v);
}

std::optional<int> slotNumber (const juce::String& rest)
{
    return ChannelModel::slotNumber (rest);
}
} // namespace

juce::var StripRemote::writeRemoteState() const
{
    // The switches, the fader and the levels as the model holds them (the controls write them through).
    auto* o = new juce::DynamicObject();
    const auto& identity = channel.model().identity();
    o->setProperty ("t", identity.type);
    o->setProperty ("i", identity.index);
    o->setProperty ("n", identity.name);
    o->setProperty ("mute", channel.model().liveOn (ChannelModel::Live::mute));
    o->setProperty ("solo", channel.model().liveOn (ChannelModel::Live::solo));
    o->setProperty ("fader", channel.model().live (ChannelModel::Live::fader));
    o->setProperty ("pan", (int) std::nearbyint (channel.model().live (ChannelModel::Live::pan)));
    o->setProperty ("gn", toTenthEven (channel.model().live (ChannelModel::Live::inputGain)));
    o->setProperty ("sf", channel.model().liveOn (ChannelModel::Live::safe));
    o->setProperty ("ph", channel.model().liveOn (ChannelModel::Live::inv));
    // With no strip there is no meter: it reads silence.
    const auto meter = host != nullptr ? host->remoteMeterLevels() : std::array<float, 2> { -100.0f, -100.0f };
    o->setProperty ("m0", toTenthEven (meter[0]));
    o->setProperty ("m1", toTenthEven (meter[1]));

    juce::Array<juce::var> ins, sends;
    for (int k = 0; k < 4; ++k)
    {
        if (insertChoice (k) < 2)
            continue;
        auto* slot = new juce::DynamicObject();
        auto* effect = channel.effects()[(size_t) k].get();
        slot->setProperty ("s", k);
        slot->setProperty ("n", effect != nullptr ? effect->name() : host != nullptr ? host->remoteInsertText (k)
                                                                                     : juce::String());
        slot->setProperty ("id", effect != nullptr ? effect->typeCode() : 0);
        slot->setProperty ("by", channel.model().liveOn (ChannelModel::Live::bypass, k));
        ins.add (juce::var (slot));
    }
    for (int s = 0; s < 4; ++s)
    {
        if (channel.model().settings().sendId[(size_t) s] < 2)
            continue;
        auto* send = new juce::DynamicObject();
        send->setProperty ("s", s);
        send->setProperty ("n", host != nullptr ? host->remoteSendText (s) : juce::String());
        send->setProperty ("db", toTenthEven (channel.model().live (ChannelModel::Live::sendLevel, s)));
        sends.add (juce::var (send));
    }
    o->setProperty ("ins", ins);
    o->setProperty ("sd", sends);
    return juce::var (o);
}

template <typename Write>
void StripRemote::writeThroughModel (ModelWrite how, Write&& write)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Nested writes (a handler reaching another remote setter of this strip) run as plain ones.
    if (modelWriteInFlight)
    {
        write (channel.model());
        return;
    }
    if (host != nullptr)
        host->remoteControlsToModel();
    modelWriteInFlight = ModelWriteInFlight { how, channel.model().settings(), channel.model().switches() };
    write (channel.model());
    modelWriteInFlight.reset();
    if (host != nullptr)
        host->remoteControlsToModel();
}

StripRemote::ModelWriteInFlight StripRemote::advanceWriteInFlight()
{
    jassert (modelWriteInFlight.has_value());
    const auto before = std::move (*modelWriteInFlight);
    modelWriteInFlight = ModelWriteInFlight { before.how, channel.model().settings(), channel.model().switches() };
    return before;
}

int StripRemote::insertChoice (int slot) const
{
    // With no strip the slot shows what the model holds for it.
    return host != nullptr ? host->remoteInsertChoice (slot) : channel.model().settings().insertId[(size_t) slot];
}

void ChannelStrip::channelModelChanged (ChannelModel& changed, int aspects)
{
    // The MIDI input, the sidechain following, the meter source and the sends live in the model
    // alone: what shows them follows every change of them.
    if (&changed == &channel().model() && (aspects & ChannelModel::settingsAspect) != 0)
        showModelSettings();
    // Only a change the strip handed to its model moves the controls: a restore sets them
    // itself, and the live values are the controls' own.
    if (&changed != &channel().model() || ! remoteEntry.writeInFlight() || (aspects & (ChannelModel::settingsAspect | ChannelModel::switchesAspect)) == 0)
        return;
    followModel (remoteEntry.advanceWriteInFlight());
}

void ChannelStrip::showModelSettings()
{
    const auto& s = channel().model().settings();
    if (inputSection.midiChannelBox.getSelectedId() != s.midiChannel + 1)
        inputSection.midiChannelBox.setSelectedId (s.midiChannel + 1, juce::dontSendNotification);
    if (s.midiPort != shownMidiPort)
    {
        shownMidiPort = s.midiPort;
        const int shown = inputSection.midiPortBox.getSelectedId();
        if (shown < 1 || shown > inputSection.midiPortNames.size() || inputSection.midiPortNames[shown - 1] != s.midiPort)
        {
            // A port the list lacks comes back as its missing-device item.
            if (const int i = inputSection.midiPortNames.indexOf (s.midiPort); i >= 0)
            {
                inputSection.midiPortBox.setSelectedId (i + 1, juce::dontSendNotification);
                routingLists.refreshMidiPortHelp();
            }
            else
            {
                routingLists.refreshMidiPortMenu();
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
        repaint();
        faderSection.meterOverlay.repaint();
    }
    // The shown slots' bypass and sends, unless a change the strip handed to its model moves them
    // through their handlers (followModel) or a restore sets them itself.
    if (remoteEntry.writeInFlight() || document.restoringDocument)
        return;
    for (size_t i = 0; i < insertsSection.bypassButtons.size(); ++i)
        if (auto& bypass = insertsSection.bypassButtons[i]; s.insertBypassed[i] != bypass.getToggleState())
            bypass.setToggleState (s.insertBypassed[i], juce::dontSendNotification);
    for (size_t i = 0; i < sends.sendKnobs.size(); ++i)
    {
        auto& knob = sends.sendKnobs[i];
        if (const auto level = (float) s.sendLevel[i]; level != knob.getLevel())
            knob.setLevel (level);
        if (auto& prePost = sends.sendPrePostButtons[i]; s.sendPre[i] != prePost.getToggleState())
            prePost.setToggleState (s.sendPre[i], juce::dontSendNotification);
        if (s.sendMuted[i] != knob.dimmed)
        {
            knob.dimmed = s.sendMuted[i];
            knob.repaint();
        }
    }
}

void ChannelStrip::followModel (const StripRemote::ModelWriteInFlight& before)
{
    const auto& s = channel().model().settings();
    const auto& sw = channel().model().switches();
    const auto& b = before.settings;

    if (s.fader != b.fader)
    {
        // A learned control moves this fader alone: its change handler does not spread it.
        const juce::ScopedValueSetter<bool> alone (linkGuard, linkGuard || before.how == StripRemote::ModelWrite::learned);
        faderSection.fader.setValue (s.fader, juce::sendNotificationSync);
    }
    if (s.panValue != b.panValue)
        faderSection.panKnob.setPan ((float) s.panValue);
    if (s.inputGain != b.inputGain)
        inputSection.gainKnob.setLevel ((float) s.inputGain);
    // The knobs' handlers keep low-pass at or above high-pass.
    if (s.hpf != b.hpf)
        filterSection.hpfKnob.setValue (s.hpf, juce::sendNotificationSync);
    if (s.lpf != b.lpf)
        filterSection.lpfKnob.setValue (s.lpf, juce::sendNotificationSync);
    if (! (s.hpfSc == b.hpfSc))
        setFilterScSettings (0, s.hpfSc);
    if (! (s.lpfSc == b.lpfSc))
        setFilterScSettings (1, s.lpfSc);
    for (int k = 0; k < 4; ++k)
    {
        const auto i = (size_t) k;
        if (s.sendLevel[i] != b.sendLevel[i])
            sends.sendKnobs[i].setLevel ((float) s.sendLevel[i]);
        // The mute button's handler flips the send's mute (and those of the linked strips).
        if (s.sendMuted[i] != b.sendMuted[i] && s.sendMuted[i] != sends.sendKnobs[i].dimmed)
            if (auto& mute = sends.sendMuteButtons[i]; mute.onClick != nullptr)
                mute.onClick();
    }

    // A switch the change flipped flips as a learned press does: its click handler runs.
    const auto flip = [this] (bool wanted, bool was, juce::Button& toggle)
    {
        if (wanted != was && wanted != toggle.getToggleState())
            toggleFromLearn (true, toggle);
    };
    flip (s.phase, b.phase, inputSection.invButton);
    flip (sw.mute, before.switches.mute, faderSection.muteButton);
    flip (sw.solo, before.switches.solo, faderSection.soloButton);
    flip (sw.safe, before.switches.safe, faderSection.safeButton);
    flip (sw.arm, before.switches.arm, faderSection.armButton);
    for (int k = 0; k < 4; ++k)
        flip (s.insertBypassed[(size_t) k], b.insertBypassed[(size_t) k], insertsSection.bypassButtons[(size_t) k]);
}

void StripRemote::setFaderFromRemote (double db)
{
    writeThroughModel (ModelWrite::remote, [db] (ChannelModel& m)
                       { m.setFaderFromRemote (db); });
}

void StripRemote::setPanFromRemote (double pan)
{
    writeThroughModel (ModelWrite::remote, [pan] (ChannelModel& m)
                       { m.setPanFromRemote (pan); });
}

void StripRemote::setInputGainFromRemote (double db)
{
    writeThroughModel (ModelWrite::remote, [db] (ChannelModel& m)
                       { m.setInputGainFromRemote (db); });
}

void StripRemote::setSendLevelFromRemote (int send, double db)
{
    writeThroughModel (ModelWrite::remote, [send, db] (ChannelModel& m)
                       { m.setSendLevelFromRemote (send, db); });
}

void StripRemote::setInsertParamFromRemote (int slot, int param, double value)
{
    if (! std::isfinite (value) || slot < 0 || slot > 3 || insertChoice (slot) >= firstPluginTypeCode)
        return;
    auto* effect = channel.effects()[(size_t) slot].get();
    if (effect == nullptr || param < 0 || param >= effect->numParams())
        return;
    const auto* info = effect->paramInfo (param);
    const double lo = info != nullptr ? info->min : 0.0, hi = info != nullptr ? info->max : 1.0;
    effect->setParamClamped (param, (float) std::clamp (value, lo, hi));
}

void StripRemote::setToggleFromRemote (const juce::String& word, bool on)
{
    writeThroughModel (ModelWrite::remote, [&word, on] (ChannelModel& m)
                       { m.setToggleFromRemote (word, on); });
}

void StripRemote::applyLearnTarget (const juce::String& path, int value, bool press)
{
    // The channel's own controls are the model's; "fxN/..." names a parameter of an effect.
    if (! path.startsWith ("fx"))
    {
        writeThroughModel (ModelWrite::learned, [&path, value, press] (ChannelModel& m)
                           { m.applyLearnTarget (path, value, press); });
        return;
    }
    const double p = std::clamp (value, 0, 127) / 127.0;
    if (path.containsChar ('/'))
    {
        const auto n = slotNumber (path.substring (2).upToFirstOccurrenceOf ("/", false, false));
        if (! n)
            return;
        auto* effect = channel.effects()[(size_t) *n].get();
        if (effect == nullptr)
            return;
        const auto paramName = path.fromFirstOccurrenceOf ("/", false, false);
        if (paramName == "__bypass")
        {
            // The slot's bypass, as the model flips it for "bypassN".
            if (press)
                writeThroughModel (ModelWrite::learned, [k = *n] (ChannelModel& m)
                                   { m.applyLearnTarget ("bypass" + juce::String (k), 127, true); });
            return;
        }
        for (int i = 0; i < effect->numParams(); ++i)
        {
            const auto* info = effect->paramInfo (i);
            if (info == nullptr || paramName != info->name)
                continue;
            const double lo = info->min, hi = info->max, step = info->step;
            if (step > 0.0 && hi - lo <= 1.01 * step)
            {
                // A two-state switch flips on a press only.
                if (press)
                    effect->setParamClamped (i, (float) (effect->getParam (i) > (lo + hi) / 2.0 ? lo : hi));
                return;
            }
            const double x = lo + p * (hi - lo);
            const double q = step >= 1.0 ? step : 0.1;
            effect->setParamClamped (i, (float) (x <= lo ? lo : x >= hi ? hi
                                                                        : std::clamp (std::round (x / q) * q, lo, hi)));
            return;
        }
    }
}

void ChannelStrip::toggleFromLearn (bool press, juce::Button& toggle)
{
    if (! press)
        return;
    toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
    if (toggle.onClick != nullptr)
        toggle.onClick();
    A11y::announce (toggle.getTitle() + (toggle.getToggleState() ? tr (" on") : tr (" off")), A11y::defaultPriority);
}

void ChannelStrip::nudgeFilterKnob (int steps, juce::Slider& knob, double resetValue)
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
