// The strip driven from outside its widgets: the web remote's state object and
// setters, and learned MIDI controls, notes and keys that address a control by
// a path word with a value 0..127 and a press flag. Values from outside are
// checked: numbers that are not finite are ignored, slot and send numbers are
// taken only as plain digits 0..3 (a sign makes the word unknown). The value
// laws are the channel model's (ChannelModel), and what the remote reads of
// the switches and the fader is the model's live values; changes go through
// the controls, which write them through to the model. Message thread; the
// main window posts remote and MIDI events here.

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>
#include <optional>

namespace
{
double toTenth (double v)
{
    return ChannelModel::toTenth (v);
}

double toTenthEven (double v)
{
    return ChannelModel::toTenthEven (v);
}

std::optional<int> slotNumber (const juce::String& rest)
{
    return ChannelModel::slotNumber (rest);
}

/** A learned 0..127 value as a level on a knob's range. */
float knobLevelFor (const SendLevelKnob& knob, int value)
{
    return (float) ChannelModel::learnedLevel (value, knob.getMinimum(), knob.getMaximum());
}
} // namespace

juce::var ChannelStrip::writeRemoteState() const
{
    // The switches, the fader and the levels as the model holds them (the controls write them through).
    auto* o = new juce::DynamicObject();
    o->setProperty ("t", type);
    o->setProperty ("i", index);
    o->setProperty ("n", name);
    o->setProperty ("mute", model.liveOn (ChannelModel::Live::mute));
    o->setProperty ("solo", model.liveOn (ChannelModel::Live::solo));
    o->setProperty ("fader", model.live (ChannelModel::Live::fader));
    o->setProperty ("pan", (int) std::nearbyint (model.live (ChannelModel::Live::pan)));
    o->setProperty ("gn", toTenthEven (model.live (ChannelModel::Live::inputGain)));
    o->setProperty ("sf", model.liveOn (ChannelModel::Live::safe));
    o->setProperty ("ph", model.liveOn (ChannelModel::Live::inv));
    o->setProperty ("m0", toTenthEven (meterLevelL));
    o->setProperty ("m1", toTenthEven (meterLevelR));

    juce::Array<juce::var> ins, sends;
    for (int k = 0; k < 4; ++k)
    {
        const auto& box = insertBoxes[(size_t) k];
        if (box.getSelectedId() < 2)
            continue;
        auto* slot = new juce::DynamicObject();
        auto* effect = insertEffects[(size_t) k].get();
        slot->setProperty ("s", k);
        slot->setProperty ("n", effect != nullptr ? effect->name() : box.getText());
        slot->setProperty ("id", effect != nullptr ? effect->typeCode() : 0);
        slot->setProperty ("by", model.liveOn (ChannelModel::Live::bypass, k));
        ins.add (juce::var (slot));
    }
    for (int s = 0; s < 4; ++s)
    {
        const auto& box = sendBoxes[(size_t) s];
        if (box.getSelectedId() < 2)
            continue;
        auto* send = new juce::DynamicObject();
        send->setProperty ("s", s);
        send->setProperty ("n", box.getText());
        send->setProperty ("db", toTenthEven (model.live (ChannelModel::Live::sendLevel, s)));
        sends.add (juce::var (send));
    }
    o->setProperty ("ins", ins);
    o->setProperty ("sd", sends);
    return juce::var (o);
}

void ChannelStrip::setFaderFromRemote (double db)
{
    if (! std::isfinite (db) || (vcaHead && vcaFolder))
        return;
    fader.setValue (std::clamp (toTenth (db), -96.0, 6.0), juce::sendNotificationSync);
}

void ChannelStrip::setPanFromRemote (double pan)
{
    if (std::isfinite (pan))
        panKnob.setPan ((float) std::clamp (std::round (pan), -100.0, 100.0));
}

void ChannelStrip::setInputGainFromRemote (double db)
{
    if (std::isfinite (db))
        gainKnob.setLevel ((float) std::clamp (toTenth (db), (double) gainKnob.getMinimum(), (double) gainKnob.getMaximum()));
}

void ChannelStrip::setSendLevelFromRemote (int send, double db)
{
    if (! std::isfinite (db) || send < 0 || send > 3 || sendBoxes[(size_t) send].getSelectedId() < 2)
        return;
    auto& knob = sendKnobs[(size_t) send];
    knob.setLevel ((float) std::clamp (toTenth (db), (double) knob.getMinimum(), (double) knob.getMaximum()));
}

void ChannelStrip::setInsertParamFromRemote (int slot, int param, double value)
{
    if (! std::isfinite (value) || slot < 0 || slot > 3 || insertBoxes[(size_t) slot].getSelectedId() >= firstPluginTypeCode)
        return;
    auto* effect = insertEffects[(size_t) slot].get();
    if (effect == nullptr || param < 0 || param >= effect->numParams())
        return;
    const auto* info = effect->paramInfo (param);
    const double lo = info != nullptr ? info->min : 0.0, hi = info != nullptr ? info->max : 1.0;
    effect->setParamClamped (param, (float) std::clamp (value, lo, hi));
}

void ChannelStrip::setToggleFromRemote (const juce::String& word, bool on)
{
    juce::Button* toggle = nullptr;
    if (word == "mute")
        toggle = &muteButton;
    else if (word == "safe")
        toggle = &safeButton;
    else if (word == "arm")
        toggle = &armButton;
    else if (word == "inv")
        toggle = &invButton;
    else if (word == "solo")
        toggle = &soloButton;
    else if (word.startsWith ("bypass"))
    {
        const auto n = slotNumber (word.substring (6));
        if (! n || insertBoxes[(size_t) *n].getSelectedId() < 2)
            return;
        toggle = &bypassButtons[(size_t) *n];
    }
    if (toggle != nullptr && toggle->getToggleState() != on)
        applyLearnTarget (word, 127, true);
}

void ChannelStrip::applyLearnTarget (const juce::String& path, int value, bool press)
{
    const double p = std::clamp (value, 0, 127) / 127.0;

    if (path == "fader")
    {
        const double db = ChannelModel::learnedFaderDb (value);
        if (std::abs (db - model.live (ChannelModel::Live::fader)) > 0.001)
        {
            // A learned control moves this fader alone: its change handler does not spread it.
            linkGuard = true;
            fader.setValue (db, juce::sendNotificationSync);
            linkGuard = false;
        }
        return;
    }
    if (path == "mute" || path == "solo" || path == "safe" || path == "arm" || path == "inv")
    {
        juce::Button& toggle = path == "mute"   ? (juce::Button&) muteButton
                               : path == "solo" ? (juce::Button&) soloButton
                               : path == "safe" ? (juce::Button&) safeButton
                               : path == "arm"  ? (juce::Button&) armButton
                                                : (juce::Button&) invButton;
        toggleFromLearn (press, toggle);
        return;
    }
    if (path == "pan")
    {
        const double x = ChannelModel::learnedBipolar (value);
        panKnob.setPan ((float) (x <= -100.0 ? -100.0 : x >= 100.0 ? 100.0
                                                                   : std::round (x)));
        return;
    }
    if (path == "hpfsc" || path == "lpfsc")
    {
        const int filter = path == "hpfsc" ? 0 : 1;
        auto sc = filter == 0 ? hpfSc : lpfSc;
        const double x = ChannelModel::learnedBipolar (value);
        sc.amount = x <= -100.0 ? -100.0 : x >= 100.0 ? 100.0
                                                      : toTenth (x);
        setFilterScSettings (filter, sc);
        return;
    }
    if (path == "hpf" || path == "lpf")
    {
        // The knobs' range is the model's filterRange.
        auto& knob = path == "hpf" ? hpfKnob : lpfKnob;
        knob.setValue (ChannelModel::learnedFilterHz (value), juce::sendNotificationSync);
        return;
    }
    if (path == "gain")
    {
        gainKnob.setLevel (knobLevelFor (gainKnob, value));
        return;
    }
    if (path.startsWith ("sendmute"))
    {
        if (const auto n = slotNumber (path.substring (8)); n && press)
            if (auto& mute = sendMuteButtons[(size_t) *n]; mute.onClick != nullptr)
                mute.onClick();
        return;
    }
    if (path.startsWith ("send"))
    {
        if (const auto n = slotNumber (path.substring (4)))
            sendKnobs[(size_t) *n].setLevel (knobLevelFor (sendKnobs[(size_t) *n], value));
        return;
    }
    if (path.startsWith ("bypass"))
    {
        if (const auto n = slotNumber (path.substring (6)); n && insertBoxes[(size_t) *n].getSelectedId() >= 2)
            toggleFromLearn (press, bypassButtons[(size_t) *n]);
        return;
    }
    if (path.startsWith ("fx") && path.containsChar ('/'))
    {
        const auto n = slotNumber (path.substring (2).upToFirstOccurrenceOf ("/", false, false));
        if (! n)
            return;
        auto* effect = insertEffects[(size_t) *n].get();
        if (effect == nullptr)
            return;
        const auto paramName = path.fromFirstOccurrenceOf ("/", false, false);
        if (paramName == "__bypass")
        {
            if (press && insertBoxes[(size_t) *n].getSelectedId() >= 2)
                toggleFromLearn (press, bypassButtons[(size_t) *n]);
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
