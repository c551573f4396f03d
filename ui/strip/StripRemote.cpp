// The web remote's and learned controls' entry points over a channel
// (StripRemote): each change is written to the model once, and the strip's
// controls follow the change the model took (StripFollow). What the remote reads of the switches and the levels is the
// model's live values. Message thread; the main window posts remote and MIDI
// events here.

#include "ui/strip/StripRemote.h"
#include "effects/core/BuiltInEffects.h"
#include "effects/core/InsertEffect.h"
#include "mixer/ChannelControls.h"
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
    // With no strip there is no meter: it reads silence.
    const auto meter = host != nullptr ? host->remoteMeterLevels() : std::array<float, 2> { -100.0f, -100.0f };
    o->setProperty ("m0", toTenthEven (meter[0]));
    o->setProperty ("m1", toTenthEven (meter[1]));

    juce::Array<juce::var> ins, sends;
    const auto& bypassControl = *ChannelControls::byId ("bypass");
    const auto& sendLevelControl = *ChannelControls::byId ("sendLevel");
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
        slot->setProperty (bypassControl.remoteStateKey, bypassControl.valueIn (channel.model(), k) != 0.0);
        ins.add (juce::var (slot));
    }
    for (int s = 0; s < 4; ++s)
    {
        if (channel.model().settings().sendId[(size_t) s] < 2)
            continue;
        auto* send = new juce::DynamicObject();
        send->setProperty ("s", s);
        send->setProperty ("n", host != nullptr ? host->remoteSendText (s) : juce::String());
        send->setProperty (sendLevelControl.remoteStateKey, toTenthEven (sendLevelControl.valueIn (channel.model(), s)));
        sends.add (juce::var (send));
    }
    o->setProperty ("ins", ins);
    o->setProperty ("sd", sends);
    return juce::var (o);
}

void StripRemote::apply (const ChannelEdit& edit)
{
    if (mixer != nullptr)
        mixer->apply (channel, edit);
    else
        channel.runEdit (edit);
}

int StripRemote::insertChoice (int slot) const
{
    // With no strip the slot shows what the model holds for it.
    return host != nullptr ? host->remoteInsertChoice (slot) : channel.model().settings().insertId[(size_t) slot];
}

void StripRemote::setFaderFromRemote (double db)
{
    apply (ChannelEdit::remoteFader (db));
}

void StripRemote::setPanFromRemote (double pan)
{
    apply (ChannelEdit::remotePan (pan));
}

void StripRemote::setInputGainFromRemote (double db)
{
    apply (ChannelEdit::remoteInputGain (db));
}

void StripRemote::setSendLevelFromRemote (int send, double db)
{
    apply (ChannelEdit::remoteSendLevel (send, db));
}

void StripRemote::setInsertParamFromRemote (int slot, int param, double value)
{
    if (! std::isfinite (value) || slot < 0 || slot > 3 || insertChoice (slot) >= BuiltInEffects::firstHostedCode)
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
    apply (ChannelEdit::remoteToggle (word, on));
}

void StripRemote::applyLearnTarget (const juce::String& path, int value, bool press)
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
