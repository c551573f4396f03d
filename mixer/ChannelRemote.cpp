// The web remote's and learned controls' entry points over a channel
// (ChannelRemote): each change is written to the model once, and the views
// follow the change the model took. What the remote reads is the channel's
// own: the model's live values and settings, the slots' effects and what the
// channel remembers of its plug-ins, the send targets' names (RouteNames) and
// the meter reading of its last tick. Message thread; the main window posts
// remote and MIDI events here.

#include "mixer/ChannelRemote.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/core/InsertEffect.h"
#include "mixer/ChannelControls.h"
#include "mixer/HostedPluginLoading.h"
#include "mixer/RouteNames.h"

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

juce::var ChannelRemote::writeRemoteState() const
{
    // The switches, the fader and the levels as the model holds them (the gestures set them there).
    auto* o = new juce::DynamicObject();
    const auto& identity = channel.model().identity();
    o->setProperty ("t", identity.type);
    o->setProperty ("i", identity.index);
    o->setProperty ("n", identity.name);
    // The single controls the table gives a state key, in its order.
    for (const auto& control : ChannelControls::all())
    {
        if (control.perSlot || *control.remoteStateKey == 0)
            continue;
        const double v = control.valueIn (channel.model());
        using State = ChannelControl::RemoteState;
        const auto key = control.remoteStateKey;
        switch (control.remoteState)
        {
            case State::flag:
                o->setProperty (key, v != 0.0);
                break;
            case State::asHeld:
                o->setProperty (key, v);
                break;
            case State::whole:
                o->setProperty (key, (int) std::nearbyint (v));
                break;
            case State::tenths:
                o->setProperty (key, toTenthEven (v));
                break;
            case State::none:
                break;
        }
    }
    // The levels the meter shows, as the channel's tick last read them.
    const auto& meter = channel.tickState.meter.shownDb;
    o->setProperty ("m0", toTenthEven (meter[0]));
    o->setProperty ("m1", toTenthEven (meter[1]));

    juce::Array<juce::var> ins, sends;
    const auto& bypassControl = *ChannelControls::byId ("bypass");
    const auto& sendLevelControl = *ChannelControls::byId ("sendLevel");
    for (int k = 0; k < 4; ++k)
    {
        const int id = channel.insertSlotId (k);
        if (id < 2)
            continue;
        auto* slot = new juce::DynamicObject();
        auto* effect = channel.effects()[(size_t) k].get();
        slot->setProperty ("s", k);
        slot->setProperty ("n", slotName (k, id));
        slot->setProperty ("id", effect != nullptr ? effect->typeCode() : 0);
        slot->setProperty (bypassControl.remoteStateKey, bypassControl.valueIn (channel.model(), k) != 0.0);
        ins.add (juce::var (slot));
    }
    for (int s = 0; s < 4; ++s)
    {
        const int target = channel.model().settings().sendId[(size_t) s];
        if (target < 2)
            continue;
        auto* send = new juce::DynamicObject();
        send->setProperty ("s", s);
        send->setProperty ("n", sendChoiceText (identity.type, target));
        send->setProperty (sendLevelControl.remoteStateKey, toTenthEven (sendLevelControl.valueIn (channel.model(), s)));
        sends.add (juce::var (send));
    }
    o->setProperty ("ins", ins);
    o->setProperty ("sd", sends);
    return juce::var (o);
}

void ChannelRemote::apply (const ChannelEdit& edit)
{
    if (mixer != nullptr)
        mixer->apply (channel, edit);
    else
        channel.runEdit (edit);
}

juce::String ChannelRemote::slotName (int k, int id) const
{
    if (const auto* effect = channel.effects()[(size_t) k].get())
        return effect->name();
    if (id < BuiltInEffects::firstHostedCode)
        return Channel::insertEffectName (id);
    // A hosted plug-in being loaded or not there: the name the channel keeps for it, else the
    // plug-in host's, else the table's.
    auto name = channel.inserts().absentPluginName ((size_t) k);
    if (name.isEmpty() && channel.hostedLoading() != nullptr)
        name = channel.hostedLoading()->nameForCode (id);
    if (name.isEmpty())
        name = Channel::insertEffectName (id);
    return channel.knowsHostedCode (id) ? name : "(missing) " + name;
}

void ChannelRemote::setFaderFromRemote (double db)
{
    apply (ChannelEdit::remoteFader (db));
}

void ChannelRemote::setPanFromRemote (double pan)
{
    apply (ChannelEdit::remotePan (pan));
}

void ChannelRemote::setInputGainFromRemote (double db)
{
    apply (ChannelEdit::remoteInputGain (db));
}

void ChannelRemote::setSendLevelFromRemote (int send, double db)
{
    apply (ChannelEdit::remoteSendLevel (send, db));
}

void ChannelRemote::setInsertParamFromRemote (int slot, int param, double value)
{
    if (! std::isfinite (value) || slot < 0 || slot > 3 || channel.insertSlotId (slot) >= BuiltInEffects::firstHostedCode)
        return;
    auto* effect = channel.effects()[(size_t) slot].get();
    if (effect == nullptr || param < 0 || param >= effect->numParams())
        return;
    const auto* info = effect->paramInfo (param);
    const double lo = info != nullptr ? info->min : 0.0, hi = info != nullptr ? info->max : 1.0;
    effect->setParamClamped (param, (float) std::clamp (value, lo, hi));
}

void ChannelRemote::setToggleFromRemote (const juce::String& word, bool on)
{
    apply (ChannelEdit::remoteToggle (word, on));
}

void ChannelRemote::applyLearnTarget (const juce::String& path, int value, bool press)
{
    // The channel's own controls are the model's; "fxN/..." names a parameter of an effect.
    if (! path.startsWith ("fx"))
    {
        apply (ChannelEdit::learned (path, value, press));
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
                apply (ChannelEdit::learned ("bypass" + juce::String (*n), 127, true));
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
