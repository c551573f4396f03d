#include "mixer/ChannelControls.h"

#include "engine/core/EngineChannel.h"
#include "mixer/PublishField.h"

#include <array>
#include <limits>

namespace
{
using Law = ChannelControl::Law;
using Spread = ChannelControl::Spread;
using RemoteState = ChannelControl::RemoteState;
using M = ChannelModel;
using S = ChannelSettings;

/** A routing id or other choice a document holds as it is. */
constexpr double anyInt = std::numeric_limits<int>::max();

double flag (bool on) { return on ? 1.0 : 0.0; }
size_t shown (int slot) { return (size_t) std::clamp (slot, 0, 3); }

// The single controls first, the remote's state keys in its order (mute, solo, fader, pan, gn,
// sf, ph); then the slot and send controls.
const std::array<ChannelControl, 24> table { {
    { "mute", "mute", Law::toggle, 0, 1, 0, "mute", "mute", "mute", "mute", RemoteState::flag, Spread::state, "muted", true, false, [] (const M& m, int)
      { return flag (m.switches().mute); },
      true,
      [] (M& m, bool on)
      { m.setSwitch (&M::Switches::mute, on); },
      {},
      &M::Switches::mute },
    { "solo", "solo", Law::toggle, 0, 1, 0, "solo", "solo", "solo", "solo", RemoteState::flag, Spread::state, "solo", true, false, [] (const M& m, int)
      { return flag (m.switches().solo); },
      true,
      [] (M& m, bool on)
      { m.setSwitch (&M::Switches::solo, on); },
      {},
      &M::Switches::solo },
    { "fader", "fader", Law::faderDb, M::faderMinDb, M::faderMaxDb, 0, "fader", "fader", "fader", "fader", RemoteState::asHeld,
      Spread::step, "faderGain", true, false, [] (const M& m, int)
      { return m.settings().fader; },
      true, nullptr, &S::fader },
    { "pan", "panValue", Law::bipolar, -100, 100, 0, "pan", "pan", "pan", "pan", RemoteState::whole, Spread::step, "panMatrix", true,
      false, [] (const M& m, int)
      { return (double) m.settings().panValue; },
      true, nullptr, &S::panValue },
    { "inputGain", "inputGain", Law::levelDb, M::inputGainMinDb, M::inputGainMaxDb, 0, "gain", "input gain", "gain", "gn",
      RemoteState::tenths, Spread::step, "inputGain", true, false, [] (const M& m, int)
      { return (double) m.settings().inputGain; },
      true, nullptr, &S::inputGain, nullptr, false, nullptr, true },
    { "safe", "safe", Law::toggle, 0, 1, 0, "safe", "safe", "safe", "sf", RemoteState::flag, Spread::state, "soloSafe", true, false, [] (const M& m, int)
      { return flag (m.switches().safe); },
      true,
      [] (M& m, bool on)
      { m.setSwitch (&M::Switches::safe, on); },
      {},
      &M::Switches::safe,
      false,
      [] (EngineChannel& r, const M& m)
      { publishField (r.soloSafe, m.liveOn (M::Live::safe)); } },
    { "phase", "phase", Law::toggle, 0, 1, 0, "inv", "phase invert", "inv", "ph", RemoteState::flag, Spread::state, "phaseInvert",
      true, false, [] (const M& m, int)
      { return flag (m.settings().phase); },
      true, [] (M& m, bool on)
      { m.setPhase (on); },
      &S::phase,
      nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.phaseInvert, m.liveOn (M::Live::inv)); },
      true },
    { "arm", "arm", Law::toggle, 0, 1, 0, "arm", "arm", "", "", RemoteState::none, Spread::state, "", false, false, [] (const M& m, int)
      { return flag (m.switches().arm); },
      false,
      [] (M& m, bool on)
      { m.setSwitch (&M::Switches::arm, on); },
      {},
      &M::Switches::arm },
    { "panWidth", "panWidth", Law::percent, 0, 100, 100, "", "width", "", "", RemoteState::none, Spread::step, "panMatrix", true,
      false, [] (const M& m, int)
      { return (double) m.settings().panWidth; },
      true, nullptr, &S::panWidth },
    { "panMode", "panMode", Law::choice, 0, 1, 0, "", "pan mode", "", "", RemoteState::none, Spread::value, "panMatrix", true, false,
      [] (const M& m, int)
      { return (double) m.settings().panMode; },
      true, nullptr, &S::panMode },
    { "hpf", "hpf", Law::filterHz, M::filterMinHz, M::filterMaxHz, M::filterMinHz, "hpf", "high pass", "", "", RemoteState::none,
      Spread::value, "hpfFreq", true, false, [] (const M& m, int)
      { return m.settings().hpf; },
      true, nullptr, &S::hpf,
      nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.hpfFreq, m.live (M::Live::hpf)); } },
    { "lpf", "lpf", Law::filterHz, M::filterMinHz, M::filterMaxHz, M::filterMaxHz, "lpf", "low pass", "", "", RemoteState::none,
      Spread::value, "lpfFreq", true, false, [] (const M& m, int)
      { return m.settings().lpf; },
      true, nullptr, &S::lpf,
      nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.lpfFreq, m.live (M::Live::lpf)); } },
    { "hpfSc", "hpfSc", Law::bipolar, -100, 100, 0, "hpfsc", "high pass sidechain amount", "", "", RemoteState::none, Spread::value,
      "hpfSc", false, false, [] (const M& m, int)
      { return m.settings().hpfSc.amount; } },
    { "lpfSc", "lpfSc", Law::bipolar, -100, 100, 0, "lpfsc", "low pass sidechain amount", "", "", RemoteState::none, Spread::value,
      "lpfSc", false, false, [] (const M& m, int)
      { return m.settings().lpfSc.amount; } },
    { "mono", "", Law::toggle, 0, 1, 0, "", "mono", "", "", RemoteState::none, Spread::none, "masterMono", true, false,
      [] (const M& m, int)
      { return m.live (M::Live::mono); } },
    { "input", "inputId", Law::choice, -anyInt - 1, anyInt, 1, "", "input", "", "", RemoteState::none, Spread::none, "inputId", true, false,
      [] (const M& m, int)
      { return (double) m.settings().inputId; },
      true, nullptr, &S::inputId,
      nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.inputId, m.liveInt (M::Live::input)); } },
    { "output", "outputId", Law::choice, -anyInt - 1, anyInt, 1, "", "output", "", "", RemoteState::none, Spread::none, "outputId", true, false,
      [] (const M& m, int)
      { return (double) m.settings().outputId; },
      true, nullptr, &S::outputId,
      nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.outputId, m.liveInt (M::Live::output)); } },
    { "meterSource", "meterSrc", Law::choice, 0, 2, 2, "", "meter source", "", "", RemoteState::none, Spread::none, "", false, false,
      [] (const M& m, int)
      { return (double) m.settings().meterSrc; },
      true, nullptr, &S::meterSrc },
    { "insert", "insertId", Law::choice, 1, anyInt, 1, "", "insert", "", "", RemoteState::none, Spread::value, "inserts", true, true,
      [] (const M& m, int k)
      { return (double) m.settings().insertId[shown (k)]; },
      true, nullptr, &S::insertId },
    { "bypass", "insertBypassed", Law::toggle, 0, 1, 0, "bypass", "insert bypass", "bypass", "by", RemoteState::flag, Spread::value,
      "insertBypassed", true, true, [] (const M& m, int k)
      { return flag (m.settings().insertBypassed[shown (k)]); },
      true, nullptr, &S::insertBypassed },
    { "send", "sendId", Law::choice, 1, 8999, 1, "", "send", "", "", RemoteState::none, Spread::value, "sendTarget", true, true,
      [] (const M& m, int k)
      { return (double) m.settings().sendId[shown (k)]; },
      true, nullptr, &S::sendId, nullptr, true },
    { "sendLevel", "sendLevel", Law::levelDb, M::sendMinDb, M::sendMaxDb, M::sendMinDb, "send", "send", "send", "db",
      RemoteState::tenths, Spread::step, "sendLevel", true, true, [] (const M& m, int k)
      { return (double) m.settings().sendLevel[shown (k)]; },
      true, nullptr, &S::sendLevel, nullptr, true },
    { "sendMute", "sendMuted", Law::toggle, 0, 1, 0, "sendmute", "send mute", "", "", RemoteState::none, Spread::state, "sendMute",
      true, true, [] (const M& m, int k)
      { return flag (m.settings().sendMuted[shown (k)]); },
      true, nullptr, &S::sendMuted, nullptr, true },
    { "sendPre", "sendPre", Law::toggle, 0, 1, 0, "", "send pre fader", "", "", RemoteState::none, Spread::value, "sendPre", true,
      true, [] (const M& m, int k)
      { return flag (m.settings().sendPre[shown (k)]); },
      true, nullptr, &S::sendPre, nullptr, true },
} };
} // namespace

std::span<const ChannelControl> ChannelControls::all()
{
    return table;
}

const ChannelControl* ChannelControls::byId (const juce::String& id)
{
    for (const auto& c : table)
        if (id == c.id)
            return &c;
    return nullptr;
}

const ChannelControl* ChannelControls::byLearnWord (const juce::String& word)
{
    const ChannelControl* found = nullptr;
    for (const auto& c : table)
    {
        const juce::String learn (c.learnWord);
        if (learn.isEmpty())
            continue;
        const bool matches = c.perSlot ? word.startsWith (learn) : word == learn;
        if (matches && (found == nullptr || learn.length() > juce::String (found->learnWord).length()))
            found = &c;
    }
    return found;
}

const ChannelControl* ChannelControls::byRemoteSwitchWord (const juce::String& word)
{
    for (const auto& c : table)
        if (c.isToggle() && *c.remoteWord != 0 && (c.perSlot ? word.startsWith (c.remoteWord) : word == c.remoteWord))
            return &c;
    return nullptr;
}

const ChannelControl* ChannelControls::singleSwitch (const juce::String& word)
{
    const auto* control = byLearnWord (word);
    return control != nullptr && ! control->perSlot && control->writeSwitch != nullptr ? control : nullptr;
}

bool ChannelControls::sameSettingsField (const ChannelControl& control, const ChannelSettings& a, const ChannelSettings& b)
{
    bool same = true;
    withSettingsField (control, [&] (auto member)
                       { same = a.*member == b.*member; });
    return same;
}

void ChannelControls::copySettingsField (const ChannelControl& control, const ChannelSettings& from, ChannelSettings& to)
{
    withSettingsField (control, [&] (auto member)
                       { to.*member = from.*member; });
}
