/*
 * Keeps the channel controls as rows of one constant table and does lookups, reads and writes from
 * those rows instead of branching on control names. A word or id is first turned into a row, whose
 * function and member pointers then say which setting, switch or model setter is meant. Learned
 * and live values go through a row into ChannelSettings or Switches, while carry and carryValue
 * put one channel's change into a LinkedChange. Row pointers handed out point into the static
 * table, so nobody frees them.
 */
#include "mixer/ChannelControls.h"

#include "engine/core/EngineChannel.h"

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
// Turns a slot number into an index from 0 to 3: -1 becomes 0 and 7 becomes 3. A slot out of range
// therefore acts on an end slot instead of being refused.
size_t shown (int slot) { return (size_t) std::clamp (slot, 0, 3); }

// A switch's place in a linked change.
template <std::optional<bool> M::LinkedChange::*field>
std::optional<bool>& linked (M::LinkedChange& change, int)
{
    // The caller gets the optional itself, not a copy, so assigning to it engages it in change.
    // The unnamed slot parameter only makes the signature match linkedSendMuted.
    return change.*field;
}
std::optional<bool>& linkedSendMuted (M::LinkedChange& change, int k) { return change.sendMuted[shown (k)]; }

// How a learned value moves each control that takes one.
/** -100 and +100 at or beyond the ends, else the rounding given. */
template <typename Round>
double withinBipolar (double x, Round round)
{
    // The ends are tested before rounding, so 100.4 gives exactly 100 and only values strictly
    // between them reach round. With std::round, 99.6 still ends at 100.
    return x <= -100.0 ? -100.0 : x >= 100.0 ? 100.0
                                             : round (x);
}
bool learnFader (const ChannelControl&, S& s, int, int value, bool)
{
    // Only a move of the fader writes it (a learned control sending the level it sits at does not).
    const double db = M::learnedFaderDb (value);
    // Written as a negated greater-than, so a NaN level counts as no move too. With the fader at
    // -6 dB, a learned -6.0005 is dropped and -6.1 is taken.
    if (! (std::abs (db - s.fader) > 0.001))
        return false;
    s.fader = db;
    return true;
}
bool learnPan (const ChannelControl&, S& s, int, int value, bool)
{
    s.panValue = (float) withinBipolar (M::learnedBipolar (value), [] (double x)
                                        { return std::round (x); });
    return true;
}
// The sidechain is a template argument, so hpfSc and lpfSc each get a plain function that fits the
// learn column. Only amount is written; the rest of the FilterSc stays.
template <S::FilterSc S::*sidechain>
bool learnScAmount (const ChannelControl&, S& s, int, int value, bool)
{
    (s.*sidechain).amount = withinBipolar (M::learnedBipolar (value), M::toTenth);
    return true;
}
/** The low-pass never sits below the high-pass: the one moved takes the other with it. */
template <bool high>
bool learnFilter (const ChannelControl&, S& s, int, int value, bool)
{
    const double hz = M::learnedFilterHz (value);
    (high ? s.hpf : s.lpf) = hz;
    // The moved filter is already stored, so a crossing is settled by pulling the other one to the
    // same frequency. With lpf at 300, learning hpf at 500 leaves both at 500; with hpf at 400,
    // learning lpf at 200 leaves both at 200.
    if (s.hpf > s.lpf)
        (high ? s.lpf : s.hpf) = hz;
    return true;
}
/** A level over the row's range, into its settings field (of slot for a slot control). */
bool learnLevel (const ChannelControl& c, S& s, int k, int value, bool)
{
    const auto level = (float) M::learnedLevel (value, c.minValue, c.maxValue);
    // The type of the row's field picks a branch at compile time: a double is set whole, a slot
    // array gets one element, and a field of another type has no branch. A row with such a field
    // needs a learn function of its own.
    ChannelControls::withSettingsField (c, [&] (auto member)
                                        {
                                            auto& field = s.*member;
                                            if constexpr (std::is_same_v<std::remove_reference_t<decltype (field)>, double>)
                                                field = level;
                                            else if constexpr (std::is_same_v<std::remove_reference_t<decltype (field)>,
                                                                              std::array<double, S::numInserts>>)
                                                field[shown (k)] = level; });
    return true;
}
bool learnSendMute (const ChannelControl&, S& s, int k, int, bool press)
{
    // Acting on the release as well would flip the mute straight back, so anything but a press
    // reports no change.
    if (! press)
        return false;
    s.sendMuted[shown (k)] = ! s.sendMuted[shown (k)];
    return true;
}
/** A slot's bypass flips only where an effect sits. */
bool learnBypass (const ChannelControl&, S& s, int k, int, bool press)
{
    // Insert ids start at 1, the insert row's minimum and default, and only 2 and up count as an
    // effect here. On a slot holding 1 the press is ignored and the stored bypass stays.
    if (! press || s.insertId[shown (k)] < 2)
        return false;
    s.insertBypassed[shown (k)] = ! s.insertBypassed[shown (k)];
    return true;
}

/** Whether a setter that tells nothing moved the model. */
template <typename Set>
bool moves (const M& m, Set&& set)
{
    // The setters wrapped here give no result to pass on, so the model's change counter is read on
    // both sides of the call. Whatever advances it during set counts as a move.
    const auto before = m.changeCount();
    set();
    return m.changeCount() != before;
}

/** The pan mode a live value gives: stereo for any value but 0. */
double liveStereo (double live) { return live != 0.0 ? 1.0 : 0.0; }

} // namespace

/** The rows. Their writes call the model's setters, which only mixer/'s own steps reach: the
    table is this friend's member, so its rows' functions have the friend's access. */
struct ChannelControlRows
{
    // The size has to match the rows: one row too many does not compile, while one too few leaves
    // an extra row of defaults at the end that the searches would walk over. Row order matters
    // too, as the key lists and first-match lookups follow it.
    static const std::array<ChannelControl, 24> table;
};

// The single controls first, the remote's state keys in its order (mute, solo, fader, pan, gn,
// sf, ph); then the slot and send controls.
// Each row names the columns it sets; a column it leaves out keeps the default ChannelControl
// gives it (no word, no setter, no spread).
const std::array<ChannelControl, 24> ChannelControlRows::table { {
    {
        .id = "mute",
        .documentKey = "mute",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "mute",
        .learnName = "mute",
        .remoteWord = "mute",
        .remoteStateKey = "mute",
        .remoteState = RemoteState::flag,
        .spread = Spread::state,
        .write = [] (M& m, int, double v)
        { return m.setSwitch (&M::Switches::mute, v != 0.0); },
        .presetPart = 1,
        .keyCommand = { "Mute (selected channels)", "M", 0 },
        .liveControl = M::Live::mute,
        .linkedState = linked<&M::LinkedChange::mute>,
        .documentSwitch = &M::Switches::mute,
    },
    {
        .id = "solo",
        .documentKey = "solo",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "solo",
        .learnName = "solo",
        .remoteWord = "solo",
        .remoteStateKey = "solo",
        .remoteState = RemoteState::flag,
        .spread = Spread::state,
        .write = [] (M& m, int, double v)
        { return m.setSwitch (&M::Switches::solo, v != 0.0); },
        .presetPart = 1,
        .keyCommand = { "Solo (selected channels)", "S", 1 },
        .liveControl = M::Live::solo,
        .linkedState = linked<&M::LinkedChange::solo>,
        .documentSwitch = &M::Switches::solo,
    },
    {
        .id = "fader",
        .documentKey = "fader",
        .law = Law::faderDb,
        .minValue = M::faderMinDb,
        .maxValue = M::faderMaxDb,
        .defaultValue = 0,
        .learnWord = "fader",
        .learnName = "fader",
        .remoteWord = "fader",
        .remoteStateKey = "fader",
        .remoteState = RemoteState::asHeld,
        .remoteValueKey = "db",
        .remoteWrite = [] (M& m, int, double v)
        { m.setFaderFromRemote (v); },
        .spread = Spread::step,
        .write = [] (M& m, int, double v)
        { return m.setFader (v); },
        .linkedStep = [] (M::LinkedChange& c, int, double step)
        { c.faderStep = step; },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.faderTo = v; },
        .clipboardSection = 0,
        .presetPart = 1,
        .liveControl = M::Live::fader,
        .settingsField = &S::fader,
        .learn = learnFader,
    },
    {
        .id = "pan",
        .documentKey = "panValue",
        .law = Law::bipolar,
        .minValue = -100,
        .maxValue = 100,
        .defaultValue = 0,
        .learnWord = "pan",
        .learnName = "pan",
        .remoteWord = "pan",
        .remoteStateKey = "pan",
        .remoteState = RemoteState::whole,
        .remoteValueKey = "v",
        .remoteWrite = [] (M& m, int, double v)
        { m.setPanFromRemote (v); },
        .spread = Spread::step,
        .write = [] (M& m, int, double v)
        { return m.setPan (v); },
        .linkedStep = [] (M::LinkedChange& c, int, double step)
        { c.panStep = (float) step; },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.panTo = (float) v; },
        .clipboardSection = 1,
        .presetPart = 1,
        .liveControl = M::Live::pan,
        .settingsField = &S::panValue,
        .learn = learnPan,
    },
    {
        .id = "inputGain",
        .documentKey = "inputGain",
        .law = Law::levelDb,
        .minValue = M::inputGainMinDb,
        .maxValue = M::inputGainMaxDb,
        .defaultValue = 0,
        .learnWord = "gain",
        .learnName = "input gain",
        .remoteWord = "gain",
        .remoteStateKey = "gn",
        .remoteState = RemoteState::tenths,
        .remoteValueKey = "db",
        .remoteWrite = [] (M& m, int, double v)
        { m.setInputGainFromRemote (v); },
        .spread = Spread::step,
        .recordField = ChannelControl::RecordGain { &EngineChannel::inputGain },
        .write = [] (M& m, int, double v)
        { return m.setInputGain (v); },
        .linkedStep = [] (M::LinkedChange& c, int, double step)
        { c.gainStep = (float) step; },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.gainTo = (float) v; },
        .clipboardSection = 5,
        .presetPart = 2,
        .liveControl = M::Live::inputGain,
        .settingsField = &S::inputGain,
        .needsInput = true,
        .learn = learnLevel,
    },
    {
        .id = "safe",
        .documentKey = "safe",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "safe",
        .learnName = "safe",
        .remoteWord = "safe",
        .remoteStateKey = "sf",
        .remoteState = RemoteState::flag,
        .spread = Spread::state,
        .recordField = &EngineChannel::soloSafe,
        .write = [] (M& m, int, double v)
        { return m.setSwitch (&M::Switches::safe, v != 0.0); },
        .presetPart = 1,
        .keyCommand = { "Solo Safe (selected channels)", "", 2 },
        .liveControl = M::Live::safe,
        .linkedState = linked<&M::LinkedChange::safe>,
        .documentSwitch = &M::Switches::safe,
    },
    {
        .id = "phase",
        .documentKey = "phase",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "inv",
        .learnName = "phase invert",
        .remoteWord = "inv",
        .remoteStateKey = "ph",
        .remoteState = RemoteState::flag,
        .spread = Spread::state,
        .recordField = &EngineChannel::phaseInvert,
        .write = [] (M& m, int, double v)
        { return m.setPhase (v != 0.0); },
        .clipboardSection = 5,
        .presetPart = 2,
        .keyCommand = { "Phase Invert (selected channels)", "", 4 },
        .liveControl = M::Live::inv,
        .linkedState = linked<&M::LinkedChange::phase>,
        .settingsField = &S::phase,
        .needsInput = true,
    },
    {
        .id = "arm",
        .documentKey = "arm",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "arm",
        .learnName = "arm",
        .spread = Spread::state,
        .learnFlips = false,
        .write = [] (M& m, int, double v)
        { return m.setSwitch (&M::Switches::arm, v != 0.0); },
        .keyCommand = { "Record Arm (selected channels)", "", 3 },
        .linkedState = linked<&M::LinkedChange::arm>,
        .documentSwitch = &M::Switches::arm,
    },
    {
        .id = "panWidth",
        .documentKey = "panWidth",
        .law = Law::percent,
        .minValue = 0,
        .maxValue = 100,
        .defaultValue = 100,
        .spread = Spread::step,
        .write = [] (M& m, int, double v)
        { return m.setPanWidth (v); },
        .linkedStep = [] (M::LinkedChange& c, int, double step)
        { c.widthStep = (float) step; },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.widthTo = (float) v; },
        .clipboardSection = 1,
        .presetPart = 1,
        .liveControl = M::Live::panWidth,
        .settingsField = &S::panWidth,
    },
    {
        .id = "panMode",
        .documentKey = "panMode",
        .law = Law::choice,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .spread = Spread::value,
        .read = [] (const M& m, int)
        { return flag (m.settings().panMode > 0); },
        .write = [] (M& m, int, double v)
        { return m.setPanMode (v != 0.0); },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.stereoTo = v != 0.0; },
        .clipboardSection = 1,
        .presetPart = 1,
        .liveControl = M::Live::panMode,
        .settingsField = &S::panMode,
        .heldOfLive = liveStereo,
    },
    {
        .id = "hpf",
        .documentKey = "hpf",
        .law = Law::filterHz,
        .minValue = M::filterMinHz,
        .maxValue = M::filterMaxHz,
        .defaultValue = M::filterMinHz,
        .learnWord = "hpf",
        .learnName = "high pass",
        .spread = Spread::value,
        .recordField = &EngineChannel::hpfFreq,
        .write = [] (M& m, int, double v)
        { return m.setFilter (0, v); },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.filterTo[0] = v; },
        .clipboardSection = 6,
        .presetPart = 2,
        .liveControl = M::Live::hpf,
        .settingsField = &S::hpf,
        .learn = learnFilter<true>,
    },
    {
        .id = "lpf",
        .documentKey = "lpf",
        .law = Law::filterHz,
        .minValue = M::filterMinHz,
        .maxValue = M::filterMaxHz,
        .defaultValue = M::filterMaxHz,
        .learnWord = "lpf",
        .learnName = "low pass",
        .spread = Spread::value,
        .recordField = &EngineChannel::lpfFreq,
        .write = [] (M& m, int, double v)
        { return m.setFilter (1, v); },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.filterTo[1] = v; },
        .clipboardSection = 6,
        .presetPart = 2,
        .liveControl = M::Live::lpf,
        .settingsField = &S::lpf,
        .learn = learnFilter<false>,
    },
    {
        .id = "hpfSc",
        .documentKey = "hpfSc",
        .law = Law::bipolar,
        .minValue = -100,
        .maxValue = 100,
        .defaultValue = 0,
        .learnWord = "hpfsc",
        .learnName = "high pass sidechain amount",
        .spread = Spread::value,
        .read = [] (const M& m, int)
        { return m.settings().hpfSc.amount; },
        .clipboardSection = 6,
        .presetPart = 2,
        .learn = learnScAmount<&S::hpfSc>,
    },
    {
        .id = "lpfSc",
        .documentKey = "lpfSc",
        .law = Law::bipolar,
        .minValue = -100,
        .maxValue = 100,
        .defaultValue = 0,
        .learnWord = "lpfsc",
        .learnName = "low pass sidechain amount",
        .spread = Spread::value,
        .read = [] (const M& m, int)
        { return m.settings().lpfSc.amount; },
        .clipboardSection = 6,
        .presetPart = 2,
        .learn = learnScAmount<&S::lpfSc>,
    },
    {
        .id = "mono",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .spread = Spread::none,
        .read = [] (const M& m, int)
        { return m.live (M::Live::mono); },
        .write = [] (M& m, int, double v)
        { return moves (m, [&]
                        { m.setLive (M::Live::mono, 0, v != 0.0 ? 1.0 : 0.0); }); },
        .liveControl = M::Live::mono,
        .liveFromState = false,
    },
    {
        .id = "input",
        .documentKey = "inputId",
        .law = Law::choice,
        .minValue = -anyInt - 1,
        .maxValue = anyInt,
        .defaultValue = 1,
        .spread = Spread::none,
        .recordField = &EngineChannel::inputId,
        .write = [] (M& m, int, double v)
        { return moves (m, [&]
                        { m.setInputChoice ((int) v); }); },
        .clipboardSection = 5,
        .presetPart = 2,
        .liveControl = M::Live::input,
        .settingsField = &S::inputId,
    },
    {
        .id = "output",
        .documentKey = "outputId",
        .law = Law::choice,
        .minValue = -anyInt - 1,
        .maxValue = anyInt,
        .defaultValue = 1,
        .spread = Spread::none,
        .recordField = &EngineChannel::outputId,
        .write = [] (M& m, int, double v)
        { return moves (m, [&]
                        { m.setOutputChoice ((int) v); }); },
        .clipboardSection = 2,
        .presetPart = 2,
        .liveControl = M::Live::output,
        .settingsField = &S::outputId,
    },
    {
        .id = "meterSource",
        .documentKey = "meterSrc",
        .law = Law::choice,
        .minValue = 0,
        .maxValue = 2,
        .defaultValue = 2,
        .spread = Spread::value,
        .write = [] (M& m, int, double v)
        { return m.setMeterSource ((int) v); },
        .linkedValue = [] (M::LinkedChange& c, int, double v)
        { c.meterSourceTo = (int) v; },
        .presetPart = 5,
        .settingsField = &S::meterSrc,
    },
    {
        .id = "insert",
        .documentKey = "insertId",
        .law = Law::choice,
        .minValue = 1,
        .maxValue = anyInt,
        .defaultValue = 1,
        .spread = Spread::value,
        .perSlot = true,
        .write = [] (M& m, int k, double v)
        { return moves (m, [&]
                        { m.setInsertChoice (k, (int) v); }); },
        .clipboardSection = 4,
        .presetPart = 3,
        .liveControl = M::Live::insertId,
        .settingsField = &S::insertId,
    },
    {
        .id = "bypass",
        .documentKey = "insertBypassed",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "bypass",
        .learnName = "insert bypass",
        .remoteWord = "bypass",
        .remoteStateKey = "by",
        .remoteState = RemoteState::flag,
        .spread = Spread::value,
        .perSlot = true,
        .write = [] (M& m, int k, double v)
        { return m.setInsertBypassed (k, v != 0.0); },
        .clipboardSection = 4,
        .presetPart = 3,
        .keyCommand = { "Insert # Bypass (selected channels)", "", 0 },
        .liveControl = M::Live::bypass,
        .settingsField = &S::insertBypassed,
        .learn = learnBypass,
    },
    {
        .id = "send",
        .documentKey = "sendId",
        .law = Law::choice,
        .minValue = 1,
        .maxValue = 8999,
        .defaultValue = 1,
        .spread = Spread::value,
        .perSlot = true,
        .write = [] (M& m, int k, double v)
        { return moves (m, [&]
                        { m.setSendChoice (k, (int) v); }); },
        .clipboardSection = 3,
        .presetPart = 4,
        .liveControl = M::Live::sendId,
        .settingsField = &S::sendId,
        .ofSends = true,
    },
    {
        .id = "sendLevel",
        .documentKey = "sendLevel",
        .law = Law::levelDb,
        .minValue = M::sendMinDb,
        .maxValue = M::sendMaxDb,
        .defaultValue = M::sendMinDb,
        .learnWord = "send",
        .learnName = "send",
        .remoteWord = "send",
        .remoteStateKey = "db",
        .remoteState = RemoteState::tenths,
        .remoteValueKey = "db",
        .remoteWrite = [] (M& m, int k, double v)
        { m.setSendLevelFromRemote (k, v); },
        .spread = Spread::step,
        .perSlot = true,
        .write = [] (M& m, int k, double v)
        { return m.setSendLevel (k, v); },
        .linkedStep = [] (M::LinkedChange& c, int k, double step)
        { c.sendLevelStep[shown (k)] = (float) step; },
        .linkedValue = [] (M::LinkedChange& c, int k, double v)
        { c.sendLevelTo[shown (k)] = (float) v; },
        .clipboardSection = 3,
        .presetPart = 4,
        .liveControl = M::Live::sendLevel,
        .settingsField = &S::sendLevel,
        .ofSends = true,
        .learn = learnLevel,
    },
    {
        .id = "sendMute",
        .documentKey = "sendMuted",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .learnWord = "sendmute",
        .learnName = "send mute",
        .spread = Spread::state,
        .perSlot = true,
        .write = [] (M& m, int k, double v)
        { return m.setSendMuted (k, v != 0.0); },
        .clipboardSection = 3,
        .presetPart = 4,
        .keyCommand = { "Send # Mute (selected channels)", "", 1 },
        .liveControl = M::Live::sendMute,
        .liveFromState = false,
        .linkedState = linkedSendMuted,
        .settingsField = &S::sendMuted,
        .ofSends = true,
        .learn = learnSendMute,
    },
    {
        .id = "sendPre",
        .documentKey = "sendPre",
        .law = Law::toggle,
        .minValue = 0,
        .maxValue = 1,
        .defaultValue = 0,
        .spread = Spread::value,
        .perSlot = true,
        .write = [] (M& m, int k, double v)
        { return m.setSendPre (k, v != 0.0); },
        .linkedValue = [] (M::LinkedChange& c, int k, double v)
        { c.sendPreTo[shown (k)] = v != 0.0; },
        .clipboardSection = 3,
        .presetPart = 4,
        .liveControl = M::Live::sendPre,
        .settingsField = &S::sendPre,
        .ofSends = true,
    },
} };

namespace
{
const auto& table = ChannelControlRows::table;
} // namespace

double ChannelControl::valueIn (const ChannelModel& model, int slot) const
{
    // A row's own read wins, because some values are not simply a field: panMode folds its number
    // to 0 or 1, the two sidechain rows reach into a struct for amount, and mono is read from the
    // live values. Other rows go through heldIn.
    return read != nullptr ? read (model, slot) : ChannelControls::heldIn (*this, model.settings(), model.switches(), slot);
}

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
    // A slot control's word may have something after it, so one word can match several rows and
    // the longest match wins. For sendmute2, sendLevel is found first through "send", then
    // sendMute replaces it through "sendmute". What follows the matched part is not checked here.
    const ChannelControl* found = nullptr;
    for (const auto& c : table)
    {
        const juce::String learn (c.learnWord);
        // Rows without a learn word must be skipped: any string starts with the empty one, so a
        // slot row such as insert would match whatever was asked.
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
    // The first match wins, with no contest by length, so slot switches whose remote words begin
    // alike would depend on table order. The empty-word test must come before startsWith, because
    // sendMute and sendPre are slot toggles without a remote word. bypass3 finds the bypass row.
    for (const auto& c : table)
        if (c.isToggle() && *c.remoteWord != 0 && (c.perSlot ? word.startsWith (c.remoteWord) : word == c.remoteWord))
            return &c;
    return nullptr;
}

const ChannelControl* ChannelControls::byRemoteValueWord (const juce::String& word)
{
    // The word must match exactly even for a slot control: send finds the level row, send2 finds
    // nothing. Testing remoteWrite leaves out the switches, which have none.
    for (const auto& c : table)
        if (c.remoteWrite != nullptr && word == c.remoteWord)
            return &c;
    return nullptr;
}

const ChannelControl* ChannelControls::singleSwitch (const juce::String& word)
{
    const auto* control = byLearnWord (word);
    // byLearnWord may answer with a slot control or a continuous one, so its row is narrowed
    // afterwards: mute and arm pass, while sendmute1 is refused as a slot control and pan as no
    // toggle.
    return control != nullptr && ! control->perSlot && control->isToggle() && control->write != nullptr ? control : nullptr;
}

namespace
{
// The column comes as a pointer to member, so the clipboard and preset lists share one search.
// Keys keep table order, and a row without a document key, such as mono, adds nothing.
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
    // Negative ids are answered before the search, so a row with a negative number in this column
    // can never be collected. Section 3 gives sendId, sendLevel, sendMuted and sendPre, in that
    // order.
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
    // The place decides the order, not the table: phase stands before arm in the table but has
    // place 4 against 3, so the single switches come out as mute, solo, safe, arm, phase. Being
    // stable, the sort keeps equal places in table order.
    std::stable_sort (switches.begin(), switches.end(), [] (const auto* a, const auto* b)
                      { return a->keyCommand.place < b->keyCommand.place; });
    return switches;
}

bool ChannelControls::sameSettingsField (const ChannelControl& control, const ChannelSettings& a, const ChannelSettings& b)
{
    // Stays true if the lambda is not called, so a control without a settings field does not count
    // as different. The comparison is exact and covers the whole field: one differing slot makes
    // the answer false.
    bool same = true;
    withSettingsField (control, [&] (auto member)
                       { same = a.*member == b.*member; });
    return same;
}

// Copies the field whole, so a slot control's slots all go across at once. Controls kept in
// Switches, such as mute and solo, are out of reach here, since only ChannelSettings is passed.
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
    // For example, 0.5 switches a bool on but becomes 0 in an int field, and 2.9 becomes 2.
    if constexpr (std::is_same_v<T, bool>)
        return value != 0.0;
    else
        return (T) value;
}
template <typename T>
bool store (T& field, double value)
{
    // Comparing after the conversion keeps precision out of the answer: a float field holding 0.1
    // differs from the double 0.1, yet storing 0.1 a second time reports no change.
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
    // Rows such as arm and meterSource have no live control, and mono and sendMute set
    // liveFromState to false; for both kinds the settings and switches stay as they are.
    if (! control.liveControl || ! control.liveFromState)
        return false;
    // Only panMode converts here: a live 2 becomes 1.0 before it is compared, so going from one
    // non-zero live value to another is no change.
    const double held = control.heldOfLive != nullptr ? control.heldOfLive (value) : value;
    if (control.documentSwitch != nullptr)
        return store (switches.*control.documentSwitch, held);
    bool moved = false;
    withSettingsField (control, [&] (auto member)
                       {
                           auto& field = settings.*member;
                           // std::array is a class type while bool, int and double are not, so
                           // this tells slot fields from single ones without naming the element
                           // type.
                           if constexpr (std::is_class_v<std::remove_reference_t<decltype (field)>>)
                               moved = store (field[shown (slot)], held);
                           else
                               moved = store (field, held); });
    return moved;
}

// Sets the control on or off without reporting whether that changed anything. Bool fields and bool
// slot arrays take the state; for a number field such as the fader no branch applies and the
// settings stay as they are.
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
                           // The array type is spelled out rather than tested with is_class,
                           // because a slot field may also hold numbers, and storing on there
                           // would put a 1 into an insert id, for example.
                           if constexpr (std::is_same_v<Field, bool>)
                               field = on;
                           else if constexpr (std::is_same_v<Field, std::array<bool, ChannelSettings::numInserts>>)
                               field[shown (slot)] = on; });
}

// Reads a control from the settings and switches it is given, so no model is needed. The row's
// read function is not used here; valueIn tries that first. The result is 0 if the control has
// neither a switch nor a field.
double ChannelControls::heldIn (const ChannelControl& control, const ChannelSettings& settings, const ChannelModel::Switches& switches,
                                int slot)
{
    if (control.documentSwitch != nullptr)
        return flag (switches.*control.documentSwitch);
    double value = 0.0;
    withSettingsField (control, [&] (auto member)
                       {
                           const auto& field = settings.*member;
                           // The reference has to be stripped before the test: is_class is false
                           // for a reference type, so a slot array would otherwise take the plain
                           // branch, where its cast to double does not compile.
                           if constexpr (std::is_class_v<std::remove_cvref_t<decltype (field)>>)
                               value = (double) field[shown (slot)];
                           else
                               value = (double) field; });
    return value;
}

// Records one control's change in the form its spread asks for: a difference, the new value or an
// on/off state. Other members of change are left alone, so several controls can be carried into
// the same LinkedChange.
void ChannelControls::carry (const ChannelControl& control, ChannelModel::LinkedChange& change, int slot, double before, double now)
{
    if (! (now != before))
        return;
    switch (control.spread)
    {
        // Carries the distance moved, not where the control ended: a fader going from -6 to -3 dB
        // sets faderStep to 3.
        case ChannelControl::Spread::step:
            if (control.linkedStep != nullptr)
                control.linkedStep (change, slot, now - before);
            break;
        case ChannelControl::Spread::value:
            // insert, bypass, send and the two sidechain amounts spread by value but have no
            // linkedValue, so this test makes them carry nothing.
            if (control.linkedValue != nullptr)
                control.linkedValue (change, slot, now);
            break;
        case ChannelControl::Spread::state:
            // Assigning false engages the optional too, so switching off is carried and stays
            // distinct from a switch that did not change.
            if (control.linkedState != nullptr)
                control.linkedState (change, slot) = now != 0.0;
            break;
        case ChannelControl::Spread::none:
            break;
    }
}

// Unlike carry, this sets a target outright, with no earlier value to compare and no regard to
// spread: the fader gets faderTo, not a step. A linkedState takes precedence over linkedValue, and
// a row with neither, such as input, leaves change untouched.
void ChannelControls::carryValue (const ChannelControl& control, ChannelModel::LinkedChange& change, int slot, double value)
{
    if (control.linkedState != nullptr)
        control.linkedState (change, slot) = value != 0.0;
    else if (control.linkedValue != nullptr)
        control.linkedValue (change, slot, value);
}

namespace
{
/** Halves away from zero. */
double roundHalfAway (double v)
{
    // Negative values are mirrored first, since adding 0.5 and flooring would take -2.5 to -2.
    // This way 2.5 gives 3 and -2.5 gives -3.
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}

// An infinity gets the fallback, not the nearer end, and so does NaN, which clamp alone would hand
// back unchanged.
double finiteWithin (double v, double lo, double hi, double fallback)
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback;
}
} // namespace

double ChannelControls::onLaw (const ChannelControl& c, double value, bool inputCapable)
{
    // For input gain and phase on a channel that takes no input, whatever came in is replaced by
    // the default, 0 for both. This comes before the switch, so the default passes through the law
    // as well.
    if (c.needsInput && ! inputCapable)
        value = c.defaultValue;
    switch (c.law)
    {
        case Law::faderDb:
            // Limited twice: first so that toTenth gets a finite value in range, then because
            // rounding could step past an end that is not itself a whole tenth. An infinite value
            // becomes the default of 0 dB, not the maximum.
            return std::clamp (ChannelModel::toTenth (finiteWithin (value, c.minValue, c.maxValue, c.defaultValue)), c.minValue, c.maxValue);
        case Law::bipolar:
        case Law::percent:
            // Rounding comes before the clamp: 12.5 gives 13, -12.5 gives -13 and 150 gives 100.
            // The trip through float loses nothing on such small whole numbers. NaN and infinities
            // are returned as they came, not turned into the default.
            return std::isfinite (value) ? (double) (float) std::clamp (roundHalfAway (value), c.minValue, c.maxValue) : value;
        case Law::levelDb:
            // The cast gives the value as a float holds it, so -3.3 comes back as about
            // -3.29999995 and compares equal to the same level kept in a float.
            return (float) finiteWithin (value, c.minValue, c.maxValue, c.defaultValue);
        case Law::filterHz:
            return finiteWithin (value, c.minValue, c.maxValue, c.defaultValue);
        // The row's range is not applied to toggles and choices: the value leaves as it came, or
        // as the default where the input test replaced it.
        case Law::toggle:
        case Law::choice:
            break;
    }
    return value;
}
