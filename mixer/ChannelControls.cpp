#include "mixer/ChannelControls.h"

#include "engine/core/EngineChannel.h"
#include "mixer/PublishField.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// A switch's state in a settings and switches pair, and its place in a linked change.
template <bool M::Switches::*field>
bool switchIn (const ChannelSettings&, const M::Switches& switches, int)
{
    return switches.*field;
}
bool phaseIn (const ChannelSettings& settings, const M::Switches&, int) { return settings.phase; }
bool sendMutedIn (const ChannelSettings& settings, const M::Switches&, int k) { return settings.sendMuted[shown (k)]; }
template <std::optional<bool> M::LinkedChange::*field>
std::optional<bool>& linked (M::LinkedChange& change, int)
{
    return change.*field;
}
std::optional<bool>& linkedSendMuted (M::LinkedChange& change, int k) { return change.sendMuted[shown (k)]; }

// How a learned value moves each control that takes one.
/** -100 and +100 at or beyond the ends, else the rounding given. */
template <typename Round>
double withinBipolar (double x, Round round)
{
    return x <= -100.0 ? -100.0 : x >= 100.0 ? 100.0
                                             : round (x);
}
bool learnFader (S& s, int, int value, bool)
{
    // Only a move of the fader writes it (a learned control sending the level it sits at does not).
    const double db = M::learnedFaderDb (value);
    if (! (std::abs (db - s.fader) > 0.001))
        return false;
    s.fader = db;
    return true;
}
bool learnPan (S& s, int, int value, bool)
{
    s.panValue = (float) withinBipolar (M::learnedBipolar (value), [] (double x)
                                        { return std::round (x); });
    return true;
}
template <S::FilterSc S::*sidechain>
bool learnScAmount (S& s, int, int value, bool)
{
    (s.*sidechain).amount = withinBipolar (M::learnedBipolar (value), M::toTenth);
    return true;
}
/** The low-pass never sits below the high-pass: the one moved takes the other with it. */
template <bool high>
bool learnFilter (S& s, int, int value, bool)
{
    const double hz = M::learnedFilterHz (value);
    (high ? s.hpf : s.lpf) = hz;
    if (s.hpf > s.lpf)
        (high ? s.lpf : s.hpf) = hz;
    return true;
}
bool learnInputGain (S& s, int, int value, bool)
{
    s.inputGain = (float) M::learnedLevel (value, M::inputGainMinDb, M::inputGainMaxDb);
    return true;
}
bool learnSendLevel (S& s, int k, int value, bool)
{
    s.sendLevel[shown (k)] = (float) M::learnedLevel (value, M::sendMinDb, M::sendMaxDb);
    return true;
}
bool learnSendMute (S& s, int k, int, bool press)
{
    if (! press)
        return false;
    s.sendMuted[shown (k)] = ! s.sendMuted[shown (k)];
    return true;
}
/** A slot's bypass flips only where an effect sits. */
bool learnBypass (S& s, int k, int, bool press)
{
    if (! press || s.insertId[shown (k)] < 2)
        return false;
    s.insertBypassed[shown (k)] = ! s.insertBypassed[shown (k)];
    return true;
}

/** The pan mode a live value gives: stereo for any value but 0. */
double liveStereo (double live) { return live != 0.0 ? 1.0 : 0.0; }

// The single controls first, the remote's state keys in its order (mute, solo, fader, pan, gn,
// sf, ph); then the slot and send controls.
// A row's values run as the columns do, each row's later columns on a line of their own at its
// end (the formatter would put every value of a row after a lambda on a line of its own).
// clang-format off
const std::array<ChannelControl, 24> table { {
    { "mute", "mute", Law::toggle, 0, 1, 0, "mute", "mute", "mute", "mute", RemoteState::flag, Spread::state, "muted", true, false,
      [] (const M& m, int)
      { return flag (m.switches().mute); },
      true, [] (M& m, bool on)
      { m.setSwitch (&M::Switches::mute, on); },
      -1, 1, { "Mute (selected channels)", "M", 0 }, M::Live::mute, true, switchIn<&M::Switches::mute>, linked<&M::LinkedChange::mute>,
      {}, &M::Switches::mute },
    { "solo", "solo", Law::toggle, 0, 1, 0, "solo", "solo", "solo", "solo", RemoteState::flag, Spread::state, "solo", true, false,
      [] (const M& m, int)
      { return flag (m.switches().solo); },
      true, [] (M& m, bool on)
      { m.setSwitch (&M::Switches::solo, on); },
      -1, 1, { "Solo (selected channels)", "S", 1 }, M::Live::solo, true, switchIn<&M::Switches::solo>, linked<&M::LinkedChange::solo>,
      {}, &M::Switches::solo },
    { "fader", "fader", Law::faderDb, M::faderMinDb, M::faderMaxDb, 0, "fader", "fader", "fader", "fader", RemoteState::asHeld,
      Spread::step, "faderGain", true, false, [] (const M& m, int)
      { return m.settings().fader; },
      true, nullptr, 0, 1, {}, M::Live::fader, true, nullptr, nullptr,
      &S::fader, nullptr, false, nullptr, false,
      learnFader },
    { "pan", "panValue", Law::bipolar, -100, 100, 0, "pan", "pan", "pan", "pan", RemoteState::whole, Spread::step, "panMatrix", true,
      false, [] (const M& m, int)
      { return (double) m.settings().panValue; },
      true, nullptr, 1, 1, {}, M::Live::pan, true, nullptr, nullptr,
      &S::panValue, nullptr, false, nullptr, false,
      learnPan },
    { "inputGain", "inputGain", Law::levelDb, M::inputGainMinDb, M::inputGainMaxDb, 0, "gain", "input gain", "gain", "gn",
      RemoteState::tenths, Spread::step, "inputGain", true, false, [] (const M& m, int)
      { return (double) m.settings().inputGain; },
      true, nullptr, 5, 2, {}, M::Live::inputGain, true, nullptr, nullptr,
      &S::inputGain, nullptr, false, nullptr, true,
      learnInputGain },
    { "safe", "safe", Law::toggle, 0, 1, 0, "safe", "safe", "safe", "sf", RemoteState::flag, Spread::state, "soloSafe", true, false,
      [] (const M& m, int)
      { return flag (m.switches().safe); },
      true, [] (M& m, bool on)
      { m.setSwitch (&M::Switches::safe, on); },
      -1, 1, { "Solo Safe (selected channels)", "", 2 }, M::Live::safe, true, switchIn<&M::Switches::safe>, linked<&M::LinkedChange::safe>,
      {}, &M::Switches::safe, false, [] (EngineChannel& r, const M& m)
      { publishField (r.soloSafe, m.liveOn (M::Live::safe)); } },
    { "phase", "phase", Law::toggle, 0, 1, 0, "inv", "phase invert", "inv", "ph", RemoteState::flag, Spread::state, "phaseInvert",
      true, false, [] (const M& m, int)
      { return flag (m.settings().phase); },
      true, [] (M& m, bool on)
      { m.setPhase (on); },
      5, 2, { "Phase Invert (selected channels)", "", 4 }, M::Live::inv, true, phaseIn, linked<&M::LinkedChange::phase>,
      &S::phase, nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.phaseInvert, m.liveOn (M::Live::inv)); }, true },
    { "arm", "arm", Law::toggle, 0, 1, 0, "arm", "arm", "", "", RemoteState::none, Spread::state, "", false, false,
      [] (const M& m, int)
      { return flag (m.switches().arm); },
      false, [] (M& m, bool on)
      { m.setSwitch (&M::Switches::arm, on); },
      -1, -1, { "Record Arm (selected channels)", "", 3 }, std::nullopt, true, switchIn<&M::Switches::arm>, linked<&M::LinkedChange::arm>,
      {}, &M::Switches::arm },
    { "panWidth", "panWidth", Law::percent, 0, 100, 100, "", "width", "", "", RemoteState::none, Spread::step, "panMatrix", true,
      false, [] (const M& m, int)
      { return (double) m.settings().panWidth; },
      true, nullptr, 1, 1, {}, M::Live::panWidth, true, nullptr, nullptr,
      &S::panWidth },
    { "panMode", "panMode", Law::choice, 0, 1, 0, "", "pan mode", "", "", RemoteState::none, Spread::value, "panMatrix", true, false,
      [] (const M& m, int)
      { return flag (m.settings().panMode > 0); },
      true, nullptr, 1, 1, {}, M::Live::panMode, true, nullptr, nullptr,
      &S::panMode, nullptr, false, nullptr, false,
      nullptr, liveStereo },
    { "hpf", "hpf", Law::filterHz, M::filterMinHz, M::filterMaxHz, M::filterMinHz, "hpf", "high pass", "", "", RemoteState::none,
      Spread::value, "hpfFreq", true, false, [] (const M& m, int)
      { return m.settings().hpf; },
      true, nullptr, 6, 2, {}, M::Live::hpf, true, nullptr, nullptr,
      &S::hpf, nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.hpfFreq, m.live (M::Live::hpf)); }, false,
      learnFilter<true> },
    { "lpf", "lpf", Law::filterHz, M::filterMinHz, M::filterMaxHz, M::filterMaxHz, "lpf", "low pass", "", "", RemoteState::none,
      Spread::value, "lpfFreq", true, false, [] (const M& m, int)
      { return m.settings().lpf; },
      true, nullptr, 6, 2, {}, M::Live::lpf, true, nullptr, nullptr,
      &S::lpf, nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.lpfFreq, m.live (M::Live::lpf)); }, false,
      learnFilter<false> },
    { "hpfSc", "hpfSc", Law::bipolar, -100, 100, 0, "hpfsc", "high pass sidechain amount", "", "", RemoteState::none, Spread::value,
      "hpfSc", false, false, [] (const M& m, int)
      { return m.settings().hpfSc.amount; },
      true, nullptr, 6, 2, {}, std::nullopt, true, nullptr, nullptr, {}, nullptr, false, nullptr, false,
      learnScAmount<&S::hpfSc> },
    { "lpfSc", "lpfSc", Law::bipolar, -100, 100, 0, "lpfsc", "low pass sidechain amount", "", "", RemoteState::none, Spread::value,
      "lpfSc", false, false, [] (const M& m, int)
      { return m.settings().lpfSc.amount; },
      true, nullptr, 6, 2, {}, std::nullopt, true, nullptr, nullptr, {}, nullptr, false, nullptr, false,
      learnScAmount<&S::lpfSc> },
    { "mono", "", Law::toggle, 0, 1, 0, "", "mono", "", "", RemoteState::none, Spread::none, "masterMono", true, false,
      [] (const M& m, int)
      { return m.live (M::Live::mono); },
      true, nullptr, -1, -1, {}, M::Live::mono, false },
    { "input", "inputId", Law::choice, -anyInt - 1, anyInt, 1, "", "input", "", "", RemoteState::none, Spread::none, "inputId", true, false,
      [] (const M& m, int)
      { return (double) m.settings().inputId; },
      true, nullptr, 5, 2, {}, M::Live::input, true, nullptr, nullptr,
      &S::inputId, nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.inputId, m.liveInt (M::Live::input)); } },
    { "output", "outputId", Law::choice, -anyInt - 1, anyInt, 1, "", "output", "", "", RemoteState::none, Spread::none, "outputId", true, false,
      [] (const M& m, int)
      { return (double) m.settings().outputId; },
      true, nullptr, 2, 2, {}, M::Live::output, true, nullptr, nullptr,
      &S::outputId, nullptr, false, [] (EngineChannel& r, const M& m)
      { publishField (r.outputId, m.liveInt (M::Live::output)); } },
    { "meterSource", "meterSrc", Law::choice, 0, 2, 2, "", "meter source", "", "", RemoteState::none, Spread::none, "", false, false,
      [] (const M& m, int)
      { return (double) m.settings().meterSrc; },
      true, nullptr, -1, 5, {}, std::nullopt, true, nullptr, nullptr,
      &S::meterSrc },
    { "insert", "insertId", Law::choice, 1, anyInt, 1, "", "insert", "", "", RemoteState::none, Spread::value, "inserts", true, true,
      [] (const M& m, int k)
      { return (double) m.settings().insertId[shown (k)]; },
      true, nullptr, 4, 3, {}, M::Live::insertId, true, nullptr, nullptr,
      &S::insertId },
    { "bypass", "insertBypassed", Law::toggle, 0, 1, 0, "bypass", "insert bypass", "bypass", "by", RemoteState::flag, Spread::value,
      "insertBypassed", true, true, [] (const M& m, int k)
      { return flag (m.settings().insertBypassed[shown (k)]); },
      true, nullptr, 4, 3, { "Insert # Bypass (selected channels)", "", 0 }, M::Live::bypass, true, nullptr, nullptr,
      &S::insertBypassed, nullptr, false, nullptr, false,
      learnBypass },
    { "send", "sendId", Law::choice, 1, 8999, 1, "", "send", "", "", RemoteState::none, Spread::value, "sendTarget", true, true,
      [] (const M& m, int k)
      { return (double) m.settings().sendId[shown (k)]; },
      true, nullptr, 3, 4, {}, M::Live::sendId, true, nullptr, nullptr,
      &S::sendId, nullptr, true },
    { "sendLevel", "sendLevel", Law::levelDb, M::sendMinDb, M::sendMaxDb, M::sendMinDb, "send", "send", "send", "db",
      RemoteState::tenths, Spread::step, "sendLevel", true, true, [] (const M& m, int k)
      { return (double) m.settings().sendLevel[shown (k)]; },
      true, nullptr, 3, 4, {}, M::Live::sendLevel, true, nullptr, nullptr,
      &S::sendLevel, nullptr, true, nullptr, false,
      learnSendLevel },
    { "sendMute", "sendMuted", Law::toggle, 0, 1, 0, "sendmute", "send mute", "", "", RemoteState::none, Spread::state, "sendMute",
      true, true, [] (const M& m, int k)
      { return flag (m.settings().sendMuted[shown (k)]); },
      true, nullptr, 3, 4, { "Send # Mute (selected channels)", "", 1 }, M::Live::sendMute, false, sendMutedIn, linkedSendMuted,
      &S::sendMuted, nullptr, true, nullptr, false,
      learnSendMute },
    { "sendPre", "sendPre", Law::toggle, 0, 1, 0, "", "send pre fader", "", "", RemoteState::none, Spread::value, "sendPre", true,
      true, [] (const M& m, int k)
      { return flag (m.settings().sendPre[shown (k)]); },
      true, nullptr, 3, 4, {}, M::Live::sendPre, true, nullptr, nullptr,
      &S::sendPre, nullptr, true },
} };
// clang-format on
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

namespace
{
std::vector<juce::String> documentKeysWhere (int ChannelControl::*column, int value)
{
    std::vector<juce::String> keys;
    for (const auto& c : table)
        if (c.*column == value && *c.documentKey != 0)
            keys.emplace_back (c.documentKey);
    return keys;
}
} // namespace

std::vector<juce::String> ChannelControls::clipboardKeys (int section)
{
    return section < 0 ? std::vector<juce::String>() : documentKeysWhere (&ChannelControl::clipboardSection, section);
}

std::vector<juce::String> ChannelControls::presetKeys (int part)
{
    return part < 0 ? std::vector<juce::String>() : documentKeysWhere (&ChannelControl::presetPart, part);
}

std::vector<const ChannelControl*> ChannelControls::keySwitches (bool perSlot)
{
    std::vector<const ChannelControl*> switches;
    for (const auto& c : table)
        if (c.perSlot == perSlot && *c.keyCommand.name != 0)
            switches.push_back (&c);
    std::stable_sort (switches.begin(), switches.end(), [] (const auto* a, const auto* b)
                      { return a->keyCommand.place < b->keyCommand.place; });
    return switches;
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

namespace
{
/** A live value as a field of type T holds it: a switch on for any value but 0, a whole number
    cut. */
template <typename T>
T heldAs (double value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0.0;
    else
        return (T) value;
}
template <typename T>
bool store (T& field, double value)
{
    const auto next = heldAs<T> (value);
    if (field == next)
        return false;
    field = next;
    return true;
}
} // namespace

bool ChannelControls::takeLive (const ChannelControl& control, ChannelSettings& settings, ChannelModel::Switches& switches, int slot,
                                double value)
{
    if (! control.liveControl || ! control.liveFromState)
        return false;
    const double held = control.heldOfLive != nullptr ? control.heldOfLive (value) : value;
    if (control.documentSwitch != nullptr)
        return store (switches.*control.documentSwitch, held);
    bool moved = false;
    withSettingsField (control, [&] (auto member)
                       {
                           auto& field = settings.*member;
                           if constexpr (std::is_class_v<std::remove_reference_t<decltype (field)>>)
                               moved = store (field[shown (slot)], held);
                           else
                               moved = store (field, held); });
    return moved;
}

void ChannelControls::takeState (const ChannelControl& control, ChannelSettings& settings, ChannelModel::Switches& switches, int slot,
                                 bool on)
{
    if (control.documentSwitch != nullptr)
    {
        switches.*control.documentSwitch = on;
        return;
    }
    withSettingsField (control, [&] (auto member)
                       {
                           auto& field = settings.*member;
                           using Field = std::remove_reference_t<decltype (field)>;
                           if constexpr (std::is_same_v<Field, bool>)
                               field = on;
                           else if constexpr (std::is_same_v<Field, std::array<bool, ChannelSettings::numInserts>>)
                               field[shown (slot)] = on; });
}
