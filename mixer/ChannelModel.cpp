/*
 * Holds one channel's state as five value groups (identity, links, switches, settings, extras)
 * beside a table of live control values, and tells listeners which groups changed. Most setters
 * copy a group, bring the new value within its range and hand the copy to setState, which
 * compares, stores, refreshes the live values and notifies once. The pan, gain and send level
 * setters go the other way: setLive writes the live value and the settings field behind it.
 * Restoring a document, following a linked channel and remote or learned controls all end in these
 * same paths. The ChannelControls table says which field, switch and live value belong together.
 */
#include "mixer/ChannelModel.h"

#include "mixer/ChannelControls.h"
#include "mixer/MeterLaw.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace
{
/** Lower-case hexadecimal digits without prefix or leading zeros ("0" for 0). */
juce::String colourText (juce::uint32 value)
{
    // The loop takes the lowest four bits first, so the digits come out backwards and are turned
    // round below: 0x1a2 gives "2a1", then "1a2". Testing at the end of the loop is what yields
    // "0" for zero.
    static const char digits[] = "0123456789abcdef";
    juce::String reversed;
    do
    {
        reversed += juce::String::charToString ((juce::juce_wchar) digits[value & 15u]);
        value >>= 4;
    } while (value != 0);
    juce::String text;
    for (int i = reversed.length(); --i >= 0;)
        text += juce::String::charToString (reversed[i]);
    return text;
}

/** The input gain's row, which holds its law. */
const ChannelControl& inputGainControl()
{
    // Looked up once and kept for the life of the program. The result is dereferenced unchecked,
    // so the controls' table must keep a row with this id.
    static const auto& control = *ChannelControls::byId ("inputGain");
    return control;
}
} // namespace

ChannelModel::ChannelModel()
{
    // Fills the live values from the default settings and switches, so both sides agree from the
    // start. The returned aspect is dropped because no listener can be registered yet.
    stateToLive();
}

ChannelModel::ChannelModel (int type, int index) : ChannelModel()
{
    identityState.type = (ChannelType) type;
    identityState.index = index;
}

void ChannelModel::addListener (Listener* listener)
{
    // A null or already registered listener is ignored, so a listener hears each change once
    // however often it was added.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ChannelModel::removeListener (Listener* listener)
{
    // Removing a listener that was never added does nothing.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ChannelModel::notify (int aspects)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (aspects == 0)
        return;
    // Counts changes, not calls: a notify without aspects returned above. Setters built on setLive
    // compare this number before and after to learn whether anything moved, so it must rise for
    // each real change.
    ++changes;
    // A listener may remove itself or another while it is called: walk a copy, and skip those gone.
    const auto called = listeners;
    // A listener added during the round is not in the copy and first hears the next change. A
    // listener that changes the model starts a full round of its own inside this one.
    for (auto* l : called)
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            l->channelModelChanged (*this, aspects);
}

bool ChannelModel::setIdentity (const Identity& value)
{
    // The groups passed on unchanged are the model's own members, so setState finds nothing new in
    // them and leaves them alone. The four setters below work the same way.
    return setState (value, linksState, switchesState, settingsState, extrasState);
}

bool ChannelModel::setLinks (const Links& value)
{
    return setState (identityState, value, switchesState, settingsState, extrasState);
}

bool ChannelModel::setSwitches (const Switches& value)
{
    return setState (identityState, linksState, value, settingsState, extrasState);
}

bool ChannelModel::setSettings (const ChannelSettings& value)
{
    return setState (identityState, linksState, switchesState, value, extrasState);
}

bool ChannelModel::setExtras (const Extras& value)
{
    return setState (identityState, linksState, switchesState, settingsState, value);
}

bool ChannelModel::setArm (bool on)
{
    auto switches = switchesState;
    switches.arm = on;
    return setSwitches (switches);
}

bool ChannelModel::setSwitch (bool Switches::*which, bool on)
{
    // The member pointer lets one function set whichever bool of Switches the caller names, while
    // the other switches keep their state.
    auto switches = switchesState;
    switches.*which = on;
    return setSwitches (switches);
}

bool ChannelModel::setPhase (bool on)
{
    auto settings = settingsState;
    settings.phase = on;
    return setSettings (settings);
}

bool ChannelModel::setFader (double db)
{
    if (! std::isfinite (db))
        return false;
    auto settings = settingsState;
    // Clamped twice: first so the rounding works on a value in range, then because rounding to a
    // tenth could step past a limit that is not itself a whole tenth. An in-range -6.04 is stored
    // as -6.0.
    settings.fader = std::clamp (toTenth (std::clamp (db, faderMinDb, faderMaxDb)), faderMinDb, faderMaxDb);
    return setSettings (settings);
}

bool ChannelModel::setInputGain (double db)
{
    if (! std::isfinite (db))
        return false;
    // setLive returns nothing, so the change counter gives the answer. It is true also when only
    // the live value differed and the settings field already held the result.
    const auto before = changes;
    setLive (Live::inputGain, 0, ChannelControls::onLaw (inputGainControl(), db));
    return changes != before;
}

bool ChannelModel::setSendLevel (int k, double db)
{
    if (k < 0 || k >= ChannelSettings::numShownSlots || ! std::isfinite (db))
        return false;
    const auto before = changes;
    // Narrowed to single precision after the clamp, so the stored double is one that a float can
    // hold exactly. setSend below stores the clamped double without narrowing.
    setLive (Live::sendLevel, k, (float) std::clamp (db, sendMinDb, sendMaxDb));
    return changes != before;
}

bool ChannelModel::setPan (double pan)
{
    if (! std::isfinite (pan))
        return false;
    const auto before = changes;
    // Whole steps, with halves going away from zero: 33.6 becomes 34 and -0.5 becomes -1. The
    // clamp then keeps the result within -100..100.
    setLive (Live::pan, 0, std::clamp ((float) std::round (pan), -100.0f, 100.0f));
    return changes != before;
}

bool ChannelModel::setPanWidth (double width)
{
    if (! std::isfinite (width))
        return false;
    const auto before = changes;
    setLive (Live::panWidth, 0, std::clamp ((float) std::round (width), 0.0f, 100.0f));
    return changes != before;
}

bool ChannelModel::setPanMode (bool stereo)
{
    const auto before = changes;
    setLive (Live::panMode, 0, stereo ? 1.0 : 0.0);
    return changes != before;
}

bool ChannelModel::setFilter (int filter, double hz)
{
    if (! std::isfinite (hz))
        return false;
    auto settings = settingsState;
    // Filter 0 is the high-pass; any other number means the low-pass.
    const bool high = filter == 0;
    const double v = std::clamp (hz, filterMinHz, filterMaxHz);
    (high ? settings.hpf : settings.lpf) = v;
    // The filter being set wins and drags the other along. With the high-pass at 100 and the
    // low-pass at 5000, setting the high-pass to 8000 leaves both at 8000; setting the low-pass to
    // 50 instead leaves both at 50, given that these lie within the range.
    if (settings.hpf > settings.lpf)
        (high ? settings.lpf : settings.hpf) = v;
    return setSettings (settings);
}

bool ChannelModel::setFilters (double hpf, double lpf)
{
    // Each value is optional: one that is not finite leaves its filter as it was, and the other is
    // still applied.
    auto settings = settingsState;
    if (std::isfinite (hpf))
        settings.hpf = std::clamp (hpf, filterMinHz, filterMaxHz);
    if (std::isfinite (lpf))
        settings.lpf = std::clamp (lpf, filterMinHz, filterMaxHz);
    // With both given at once the high-pass wins, unlike setFilter: 900 and 300 end as 900 and
    // 900.
    settings.lpf = std::max (settings.hpf, settings.lpf);
    return setSettings (settings);
}

bool ChannelModel::setPresetName (const juce::String& presetName)
{
    auto extras = extrasState;
    extras.presetName = presetName;
    return setExtras (extras);
}

bool ChannelModel::setEditorSize (int slot, std::pair<int, int> size)
{
    if (slot < 0 || slot >= (int) extrasState.editorSizes.size())
        return false;
    auto extras = extrasState;
    extras.editorSizes[(size_t) slot] = size;
    return setExtras (extras);
}

bool ChannelModel::setState (const Identity& identity, const Links& links, const Switches& switches, const ChannelSettings& settings,
                             const Extras& extras)
{
    JUCE_ASSERT_MESSAGE_THREAD
    int aspects = 0;
    // Compared before anything is assigned: the arguments may be the model's own members.
    if (! (identity == identityState))
        aspects |= identityAspect;
    if (! (links == linksState))
        aspects |= linksAspect;
    if (! (switches == switchesState))
        aspects |= switchesAspect;
    if (! (settings == settingsState))
        aspects |= settingsAspect;
    if (! (extras == extrasState))
        aspects |= extrasAspect;
    // Each group is assigned only if it differed, which also avoids assigning a member to itself
    // when a setter passed it through.
    if ((aspects & identityAspect) != 0)
        identityState = identity;
    if ((aspects & linksAspect) != 0)
        linksState = links;
    if ((aspects & switchesAspect) != 0)
        switchesState = switches;
    if ((aspects & settingsAspect) != 0)
        settingsState = settings;
    // Must come after both the settings and the switches are stored, since stateToLive reads them
    // from the model, and before notify, so that listeners find live values that match. Its
    // liveAspect joins the same notification.
    if ((aspects & (settingsAspect | switchesAspect)) != 0)
        aspects |= stateToLive();
    if ((aspects & extrasAspect) != 0)
        extrasState = extras;
    // The only notification of the whole change, sent once all groups are in place, so a listener
    // never sees new settings beside old links.
    notify (aspects);
    return aspects != 0;
}

bool ChannelModel::setMidiInput (const juce::String& port, int channel)
{
    auto settings = settingsState;
    settings.midiPort = port;
    // Out-of-range channel numbers are pulled to the nearest end of 0..16 rather than refused.
    settings.midiChannel = std::clamp (channel, 0, 16);
    return setSettings (settings);
}

bool ChannelModel::setFilterSidechain (int filter, const ChannelSettings::FilterSc& sidechain)
{
    auto settings = settingsState;
    (filter == 0 ? settings.hpfSc : settings.lpfSc) = sidechain.clamped();
    return setSettings (settings);
}

bool ChannelModel::setMeterSource (int source)
{
    auto settings = settingsState;
    settings.meterSrc = std::clamp (source, 0, 2);
    return setSettings (settings);
}

ChannelModel::IoExtras ChannelModel::ioExtras() const noexcept
{
    return { settingsState.extraInputIds, settingsState.extraAppHashes, settingsState.appMono, settingsState.outputExtra };
}

// The four fields go in as one settings change, so listeners get one call and never see a new
// input list beside an old output.
bool ChannelModel::setIoExtras (const IoExtras& value)
{
    auto settings = settingsState;
    settings.extraInputIds = value.extraInputIds;
    settings.extraAppHashes = value.extraAppHashes;
    settings.appMono = value.appMono;
    settings.outputExtra = value.outputExtra;
    return setSettings (settings);
}

ChannelModel::Send ChannelModel::send (int k) const noexcept
{
    // A slot out of range reads as a default Send. setSendMuted and setSendPre rely on this: they
    // read, alter and write back, and setSend then refuses the same slot, so they return false
    // without a check of their own.
    if (k < 0 || k >= ChannelSettings::numSends)
        return {};
    const auto i = (size_t) k;
    return { settingsState.sendId[i], settingsState.sendLevel[i], settingsState.sendPre[i], settingsState.sendMuted[i] };
}

bool ChannelModel::setSend (int k, const Send& value)
{
    // A level that is not finite refuses the whole send, so target, pre and mute stay unchanged
    // too.
    if (k < 0 || k >= ChannelSettings::numSends || ! std::isfinite (value.levelDb))
        return false;
    const auto i = (size_t) k;
    auto settings = settingsState;
    settings.sendId[i] = value.target;
    settings.sendLevel[i] = std::clamp (value.levelDb, sendMinDb, sendMaxDb);
    settings.sendPre[i] = value.pre;
    settings.sendMuted[i] = value.muted;
    return setSettings (settings);
}

bool ChannelModel::setSendMuted (int k, bool muted)
{
    auto value = send (k);
    value.muted = muted;
    return setSend (k, value);
}

bool ChannelModel::setSendPre (int k, bool pre)
{
    auto value = send (k);
    value.pre = pre;
    return setSend (k, value);
}

bool ChannelModel::setInsertSlot (int k, int id, bool bypassed)
{
    if (k < 0 || k >= ChannelSettings::numInserts)
        return false;
    auto settings = settingsState;
    settings.insertId[(size_t) k] = id;
    settings.insertBypassed[(size_t) k] = bypassed;
    return setSettings (settings);
}

bool ChannelModel::setInsertBypassed (int k, bool bypassed)
{
    // This check cannot be left to setInsertSlot: the argument below reads insertId at k before
    // that function is entered.
    if (k < 0 || k >= ChannelSettings::numInserts)
        return false;
    return setInsertSlot (k, settingsState.insertId[(size_t) k], bypassed);
}

ChannelSettings ChannelModel::capture() const
{
    // Works on a copy, so asking for the effects' state neither alters the stored settings nor
    // notifies anyone.
    auto captured = settingsState;
    insertsState.capture (captured);
    return captured;
}

int ChannelModel::stateToLive() noexcept
{
    // Reports the live aspect instead of notifying, so setState can fold it into its own single
    // call. It stays 0 when the live values already match.
    int aspects = 0;
    const auto carry = [this, &aspects] (Live control, int k, double value)
    {
        auto& held = liveValues[(size_t) liveIndex (control, k)];
        if (! (held == value))
        {
            held = value;
            aspects = liveAspect;
        }
    };
    // Each control's live value the model holds as its settings' or switches' value, as the
    // controls' table reads it.
    for (const auto& c : ChannelControls::all())
        if (c.liveControl && c.liveFromState)
            for (int k = 0; k < (c.perSlot ? ChannelSettings::numShownSlots : 1); ++k)
                carry (*c.liveControl, k, c.valueIn (*this, k));
    return aspects;
}

int ChannelModel::liveToSettings (Live control, int slot, double value) noexcept
{
    // Returns the aspects the caller must announce: 0 for a value that is not finite, for one that
    // takeLive reports as no change, and for a control without a field or switch behind it.
    if (! std::isfinite (value))
        return 0;
    // The control whose live value its settings field or switch holds, as the controls' table
    // says; the others (the mono monitor, a send's mute) keep theirs as their buttons' alone.
    for (const auto& c : ChannelControls::all())
        if (c.liveControl == control && c.liveFromState)
        {
            if (! ChannelControls::takeLive (c, settingsState, switchesState, slot, value))
                return 0;
            // A control stored in a document switch changes the switches group, the rest the
            // settings group, and listeners are told the one that really moved.
            return c.documentSwitch != nullptr ? (int) switchesAspect : (int) settingsAspect;
        }
    return 0;
}

void ChannelModel::setLive (Live control, int slot, double value)
{
    JUCE_ASSERT_MESSAGE_THREAD
    int aspects = liveToSettings (control, slot, value);
    // The live value is compared separately from the settings field, because a control without a
    // field still has to store and announce it. When both moved, their aspects go out together in
    // one call.
    auto& held = liveValues[(size_t) liveIndex (control, slot)];
    if (held != value)
    {
        held = value;
        aspects |= liveAspect;
    }
    notify (aspects);
}

//==================================================================================================
// The channel document.

void ChannelModel::writeLinks (juce::DynamicObject& o, const Links& l)
{
    // Only links that are set are written. An absent key stands for false or 0, which is how
    // restoreDocument reads it; numbers of 0 or less are left out likewise.
    auto flag = [&o] (const char* key, bool on)
    {
        if (on)
            o.setProperty (key, true);
    };
    auto number = [&o] (const char* key, int v)
    {
        if (v > 0)
            o.setProperty (key, v);
    };
    number ("stackOf", l.stackOf);
    flag ("stackHead", l.stackHead);
    number ("stackParent", l.stackParent);
    flag ("padsChannel", l.padsChannel);
    flag ("mediaChannel", l.mediaChannel);
    flag ("linkChannel", l.linkChannel);
    flag ("stackCollapsed", l.stackCollapsed);
    flag ("vstiCollapsed", l.vstiCollapsed);
    number ("stackPrevOut", l.stackPrevOut);
    flag ("vcaHead", l.vcaHead);
    number ("vcaNum", l.vcaNum);
    number ("vcaOf", l.vcaOf);
    flag ("vcaCollapsed", l.vcaCollapsed);
    // Written only for a VCA head, matching the restore, which reads the folder flag only when
    // vcaHead is set.
    flag ("vcaFolder", l.vcaHead && l.vcaFolder);
}

void ChannelModel::putLinksInto (juce::DynamicObject& document) const
{
    // The old keys must go first because writeLinks leaves out what is not set. Otherwise a
    // document holding vcaOf 2 would keep it after the channel had left that VCA. A link key added
    // to writeLinks belongs in this list too.
    for (auto* key : { "stackOf", "stackHead", "stackParent", "padsChannel", "mediaChannel", "linkChannel", "stackCollapsed", "vstiCollapsed",
                       "stackPrevOut", "vcaHead", "vcaNum", "vcaOf", "vcaCollapsed", "vcaFolder" })
        document.removeProperty (key);
    writeLinks (document, linksState);
}

juce::var ChannelModel::writeDocument() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* o = new juce::DynamicObject();
    // The var takes shared ownership of the new object at once, so o stays valid for as long as
    // doc exists and is never deleted by hand.
    juce::var doc (o);
    const auto& id = identityState;
    o->setProperty ("type", id.type);
    o->setProperty ("index", id.index);
    o->setProperty ("name", id.name);
    o->setProperty ("colour", colourText (id.colour));
    o->setProperty ("icon", id.icon);
    o->setProperty ("group", id.group);
    if (id.hidden)
        o->setProperty ("hidden", true);
    writeLinks (*o, linksState);
    for (const auto& control : ChannelControls::all())
        if (control.documentSwitch != nullptr)
            o->setProperty (control.documentKey, switchesState.*control.documentSwitch);
    o->setProperty ("settings", ChannelSettings::write (settingsState));
    if (extrasState.presetName.isNotEmpty())
        o->setProperty ("preset", extrasState.presetName);
    // Sizes are written as one flat list of width and height pairs, so slot k sits at 2k and 2k +
    // 1. Slots without a size are still written as zeros to keep those positions, but the key is
    // left out when no slot has a width.
    bool anyWidth = false;
    juce::Array<juce::var> sizes;
    for (const auto& [w, h] : extrasState.editorSizes)
    {
        anyWidth = anyWidth || w > 0;
        sizes.add (w);
        sizes.add (h);
    }
    if (anyWidth)
        o->setProperty ("fxWin", sizes);
    return doc;
}

bool ChannelModel::isPartialSettings (const juce::var& object)
{
    return object.getDynamicObject() != nullptr && (bool) object.getProperty ("partial", false);
}

ChannelSettings ChannelModel::readSettingsOver (const ChannelSettings& current, const juce::var& object)
{
    if (isPartialSettings (object))
    {
        // The current settings are turned into document form, the named properties are laid over
        // them and the result is read back. A property the partial object does not name therefore
        // keeps its current value.
        auto base = ChannelSettings::write (current);
        auto* target = base.getDynamicObject();
        for (auto& property : object.getDynamicObject()->getProperties())
            target->setProperty (property.name, property.value);
        return ChannelSettings::read (base);
    }
    return ChannelSettings::read (object);
}

namespace
{
/** A control's value as its control holds it (ChannelControls::onLaw); any other field of a
    control that needs an input at its default on a channel without one. */
template <typename T>
void holdAsControl (const ChannelControl& c, bool inputCapable, T& value)
{
    // Decided at compile time for each field type: doubles go through the control's law, which is
    // told whether there is an input, while flags and integers only need their default when the
    // input is missing.
    if constexpr (std::is_same_v<T, double>)
        value = ChannelControls::onLaw (c, value, inputCapable);
    else if (c.needsInput && ! inputCapable)
        value = (T) c.defaultValue;
}

/** Settings read from a document as a strip's controls hold them (holdAsControl for each control
    the settings hold), with the low-pass at or above the high-pass. A channel without an input is
    type 1 instrument, 3 group or 4 master. */
void holdAsControls (ChannelSettings& s, ChannelType type)
{
    const bool inputCapable = type == ChannelTypes::Audio || type == ChannelTypes::Aux;
    for (const auto& control : ChannelControls::all())
        ChannelControls::withSettingsField (control,
                                            [&] (auto member)
                                            {
                                                auto& field = s.*member;
                                                // A field is either a single value or an array with
                                                // one value per slot; the same rule is applied to
                                                // the value itself or to each element.
                                                if constexpr (std::is_arithmetic_v<std::remove_reference_t<decltype (field)>>)
                                                    holdAsControl (control, inputCapable, field);
                                                else
                                                    for (auto& value : field)
                                                        holdAsControl (control, inputCapable, value);
                                            });
    // Comes last, since each filter has only been held to its own law above and the pair could
    // still be crossed. The low-pass is raised, as in setFilters.
    s.lpf = std::max (s.hpf, s.lpf);
}
} // namespace

ChannelModel::Restored ChannelModel::restoreDocument (const juce::var& doc, int iconCount)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Restored restored;
    // Anything but an object leaves the model untouched and returns a result with nothing marked
    // as restored.
    if (! doc.isObject() || doc.getDynamicObject() == nullptr)
        return restored;
    auto has = [&doc] (const char* key)
    { return doc.getDynamicObject()->hasProperty (key); };
    auto intOf = [&doc] (const char* key, int fallback)
    {
        const auto v = doc.getProperty (key, fallback);
        if (v.isDouble() && ! std::isfinite ((double) v))
            return fallback;
        // A document number may arrive as a double, and converting one beyond the range of int is
        // undefined in C++, so it is limited first: 3e9 becomes 2147483647. Integers take the
        // 64-bit way below for the same reason.
        if (v.isDouble())
            return (int) juce::jlimit (-2147483648.0, 2147483647.0, (double) v);
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) v);
    };
    auto boolOf = [&doc] (const char* key)
    {
        const auto v = doc.getProperty (key, false);
        // A double counts as true when it is finite and not zero, so 0.5 is true and NaN is false.
        return v.isDouble() ? std::isfinite ((double) v) && (double) v != 0.0 : (bool) v;
    };

    const bool partial = boolOf ("partial");
    restored.partial = partial;
    // A partial settings object is read over the settings with what the slots' effects hold.
    const auto settingsObject = doc.getProperty ("settings", {});
    auto settings = isPartialSettings (settingsObject) ? readSettingsOver (capture(), settingsObject) : readSettingsOverCurrent (settingsObject);
    // Uses the model's own type. The document's type and index are not read: a channel keeps its
    // own when it takes over a document written from another.
    holdAsControls (settings, identityState.type);

    auto extras = extrasState;
    // A partial document leaves the preset name alone; a full one without the key clears it.
    if (! partial)
        extras.presetName = doc.getProperty ("preset", {}).toString();
    if (! partial || has ("fxWin"))
    {
        restored.editorSizes = true;
        const auto* sizes = doc.getProperty ("fxWin", {}).getArray();
        for (int k = 0; k < 4; ++k)
        {
            extras.editorSizes[(size_t) k] = { 0, 0 };
            // Both numbers of the pair must be present: slot 1 needs at least four entries. A
            // shorter list, or none, leaves the slot at 0 by 0.
            if (sizes != nullptr && sizes->size() > 2 * k + 1)
            {
                auto dim = [] (const juce::var& v)
                {
                    const auto d = (double) v;
                    return std::isfinite (d) ? (int) juce::jlimit (0.0, 100000.0, d) : 0;
                };
                extras.editorSizes[(size_t) k] = { dim (sizes->getReference (2 * k)), dim (sizes->getReference (2 * k + 1)) };
            }
        }
    }

    auto identity = identityState;
    // A missing or empty name keeps the present one. The same holds for the colour, and the flags
    // in the result tell the caller which of them were really taken.
    if (const auto newName = doc.getProperty ("name", {}).toString(); newName.isNotEmpty())
    {
        identity.name = newName;
        restored.name = true;
    }
    if (const auto text = doc.getProperty ("colour", {}).toString(); text.isNotEmpty())
    {
        identity.colour = (juce::uint32) text.getHexValue32();
        restored.colour = true;
    }
    // The upper limit is inclusive, so iconCount itself is accepted. An icon outside 0..iconCount
    // is ignored and the channel keeps its own.
    if (const auto icon = intOf ("icon", identity.icon); has ("icon") && icon >= 0 && icon <= iconCount)
    {
        identity.icon = icon;
        restored.icon = true;
    }
    // Unlike the name, these two are replaced whether the document is partial or not: an absent
    // group means 0 and an absent hidden means shown.
    identity.group = intOf ("group", 0);
    identity.hidden = boolOf ("hidden");

    // Starts from empty links rather than the current ones, since writeLinks omits what is not
    // set. A key missing from the document therefore clears that link, in a partial document too.
    Links links;
    links.stackOf = intOf ("stackOf", 0);
    links.stackHead = boolOf ("stackHead");
    // Only a stack head can have a parent, so a stray number on another channel is dropped. The
    // VCA number, fold and folder flags below are tied to vcaHead in the same way.
    links.stackParent = links.stackHead ? intOf ("stackParent", 0) : 0;
    links.padsChannel = boolOf ("padsChannel");
    links.mediaChannel = boolOf ("mediaChannel");
    links.linkChannel = boolOf ("linkChannel");
    links.stackCollapsed = boolOf ("stackCollapsed");
    links.vstiCollapsed = boolOf ("vstiCollapsed");
    links.stackPrevOut = intOf ("stackPrevOut", 0);
    links.vcaHead = boolOf ("vcaHead");
    links.vcaNum = links.vcaHead ? intOf ("vcaNum", 0) : 0;
    links.vcaOf = intOf ("vcaOf", 0);
    links.vcaCollapsed = links.vcaHead && boolOf ("vcaCollapsed");
    links.vcaFolder = links.vcaHead && boolOf ("vcaFolder");

    // The switches come together: a partial document without the first holds none of them.
    auto switches = switchesState;
    const auto controls = ChannelControls::all();
    const auto isSwitch = [] (const ChannelControl& control)
    { return control.documentSwitch != nullptr; };
    const auto first = std::find_if (controls.begin(), controls.end(), isSwitch);
    if (! partial || (first != controls.end() && has (first->documentKey)))
    {
        // Once the group is taken, a switch whose key is absent is read as off.
        for (const auto& control : controls)
            if (isSwitch (control))
                switches.*control.documentSwitch = boolOf (control.documentKey);
        restored.switches = true;
    }

    // Everything is applied in one step, so listeners hear of the restore once, with all its
    // groups in place.
    setState (identity, links, switches, settings, extras);
    return restored;
}

//==================================================================================================
// Linked channels.

ChannelModel::LinkedChange ChannelModel::linkedChangeSince (const ChannelSettings& before, const Switches& switchesBefore) const
{
    // Each control that moved, as its row spreads it.
    LinkedChange change;
    // The caller keeps copies of the settings and switches from before the edit; each control's
    // old and new value are handed to its row, which fills in the change. Identity, links and
    // extras play no part.
    for (const auto& c : ChannelControls::all())
        for (int k = 0; k < (c.perSlot ? ChannelSettings::numShownSlots : 1); ++k)
            ChannelControls::carry (c, change, k, ChannelControls::heldIn (c, before, switchesBefore, k),
                                    ChannelControls::heldIn (c, settingsState, switchesState, k));
    return change;
}

bool ChannelModel::followLinkedChange (const LinkedChange& change)
{
    // All of the change is worked out on copies and stored once at the end, so the following
    // channel sends one notification however many controls moved.
    auto s = settingsState;
    auto sw = switchesState;
    // The fader's law as its control holds it: tenths within its range.
    if (change.faderTo && std::isfinite (*change.faderTo))
        s.fader = std::clamp (toTenth (std::clamp (*change.faderTo, faderMinDb, faderMaxDb)), faderMinDb, faderMaxDb);
    // A step applies to this channel's own fader, so linked channels keep their distance until one
    // meets the end of the range: -10.0 with a step of 1.5 becomes -8.5. It comes after an
    // absolute value and would add to it.
    if (change.faderStep != 0.0 && std::isfinite (change.faderStep))
        s.fader = std::clamp (toTenth (std::clamp (s.fader + change.faderStep, faderMinDb, faderMaxDb)), faderMinDb, faderMaxDb);
    // The pan control's: whole steps within their ranges, in its single precision.
    const auto stepWhole = [] (double& value, float step, float lo, float hi)
    {
        // Added and rounded in single precision, then limited: a pan of 95 with a step of 10 stops
        // at 100. A step of 0 leaves the value as it is, without rounding it.
        if (step != 0.0f && std::isfinite (step))
            value = std::clamp ((float) std::round ((float) value + step), lo, hi);
    };
    stepWhole (s.panValue, change.panStep, -100.0f, 100.0f);
    stepWhole (s.panWidth, change.widthStep, 0.0f, 100.0f);
    // A reset or mode operation's values, as the pan control holds them.
    if (change.panTo && std::isfinite (*change.panTo))
        s.panValue = std::clamp ((float) std::round (*change.panTo), -100.0f, 100.0f);
    // Only a real change of mode resets the width to 100. This has to come before the carried
    // width below, which otherwise would be overwritten; that width is taken only if the channel
    // is now in stereo mode.
    if (change.stereoTo && *change.stereoTo != (s.panMode > 0))
    {
        s.panMode = *change.stereoTo ? 1 : 0;
        if (*change.stereoTo)
            s.panWidth = 100.0f;
    }
    if (change.widthTo && std::isfinite (*change.widthTo) && s.panMode > 0)
        s.panWidth = std::clamp ((float) std::round (*change.widthTo), 0.0f, 100.0f);
    // The switches, the phase and the shown sends' mutes to the states the change carries, in the
    // places the controls' table gives them; a control held only with an input (the phase) only
    // on a channel with one.
    const bool inputCapable = identityState.type == ChannelTypes::Audio || identityState.type == ChannelTypes::Aux;
    auto carried = change;
    for (const auto& c : ChannelControls::all())
        if (c.linkedState != nullptr && (inputCapable || ! c.needsInput))
            for (int k = 0; k < (c.perSlot ? ChannelSettings::numShownSlots : 1); ++k)
                if (const auto& on = c.linkedState (carried, k))
                    ChannelControls::takeState (c, s, sw, k, *on);
    if (inputCapable)
    {
        // The gain knob's law.
        const auto& gain = inputGainControl();
        if (change.gainTo && std::isfinite (*change.gainTo))
            s.inputGain = ChannelControls::onLaw (gain, *change.gainTo);
        // The step is added to this channel's own gain, after any absolute value, and the law then
        // limits the sum.
        if (change.gainStep != 0.0f && std::isfinite (change.gainStep))
            s.inputGain = ChannelControls::onLaw (gain, (float) s.inputGain + change.gainStep);
    }
    // The send knob's law: single precision within its range.
    for (size_t i = 0; i < change.sendLevelTo.size(); ++i)
    {
        const auto lo = (float) sendMinDb, hi = (float) sendMaxDb;
        if (change.sendLevelTo[i] && std::isfinite (*change.sendLevelTo[i]))
            s.sendLevel[i] = std::clamp (*change.sendLevelTo[i], lo, hi);
        if (const auto step = change.sendLevelStep[i]; step != 0.0f && std::isfinite (step))
            s.sendLevel[i] = std::clamp ((float) s.sendLevel[i] + step, lo, hi);
    }
    // The filters' law as setFilter holds it: within range, the low-pass at or above the high-pass.
    for (int f = 0; f < 2; ++f)
        if (const auto& hz = change.filterTo[(size_t) f]; hz && std::isfinite (*hz))
        {
            // If both filters are carried, the low-pass comes second and wins. From a low-pass of
            // 3000, a carried 5000 and 2000 first give 5000 for both, then 2000 for both.
            const double v = std::clamp (*hz, filterMinHz, filterMaxHz);
            (f == 0 ? s.hpf : s.lpf) = v;
            if (s.hpf > s.lpf)
                (f == 0 ? s.lpf : s.hpf) = v;
        }
    for (size_t i = 0; i < change.sendPreTo.size(); ++i)
        if (change.sendPreTo[i])
            s.sendPre[i] = *change.sendPreTo[i];
    if (change.meterSourceTo)
        s.meterSrc = std::clamp (*change.meterSourceTo, 0, 2);
    // The views hear which change they follow.
    const auto* const outer = std::exchange (linkedFollowing, &change);
    // linkedFollowing points at the caller's change only while setState notifies. The former value
    // is put back afterwards, so a nested call for the same channel does not wipe the outer one's
    // pointer.
    const bool moved = setState (identityState, linksState, sw, s, extrasState);
    linkedFollowing = outer;
    return moved;
}

//==================================================================================================
// The web remote and learned controls.

double ChannelModel::toTenth (double v)
{
    // Halves go away from zero: 0.25 becomes 0.3. toTenthEven below gives 0.2 for the same value
    // under the default rounding mode, where halves go to the even digit.
    return std::round (v * 10.0) / 10.0;
}

double ChannelModel::toTenthEven (double v)
{
    return std::nearbyint (v * 10.0) / 10.0;
}

std::optional<int> ChannelModel::slotNumber (const juce::String& rest)
{
    // Reads the digits that follow a control's word as a slot in 0..3, so callers can index with
    // it directly. No digits at all means slot 0, "03" is 3, and text after the digits is ignored.
    // "12", three or more digits and a leading sign without digits before it give no slot.
    int n = 0, digits = 0;
    for (auto p = rest.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        if (++digits > 2)
            return std::nullopt;
        n = n * 10 + (int) (*p - '0');
    }
    if (digits == 0 && (rest.startsWithChar ('-') || rest.startsWithChar ('+')))
        return std::nullopt;
    if (n > 3)
        return std::nullopt;
    return n;
}

juce::NormalisableRange<double> ChannelModel::filterRange()
{
    // Chosen so that 1000 Hz falls at the middle of the control: its share of the range raised to
    // this skew is exactly 0.5. The interval of 0 means no snapping.
    const double skew = std::log (0.5) / std::log ((1000.0 - filterMinHz) / (filterMaxHz - filterMinHz));
    return { filterMinHz, filterMaxHz, 0.0, skew };
}

double ChannelModel::learnedFaderDb (int value)
{
    const double p = std::clamp (value, 0, 127) / 127.0;
    // Zero goes straight to the minimum instead of through the position law, so the bottom of a
    // controller always means the fader's lowest value.
    return value <= 0 ? faderMinDb : std::clamp (toTenth (faderPositionToDb (p)), faderMinDb, faderMaxDb);
}

double ChannelModel::learnedBipolar (int value)
{
    const double p = std::clamp (value, 0, 127) / 127.0;
    double x = value > 0 ? p * 200.0 - 100.0 : -100.0;
    // No step of 0..127 lands on the centre: 63 gives about -0.8 and 64 about 0.8. Both are pulled
    // to 0, while 62 and 65, at about -2.4 and 2.4, stay as they are.
    if (std::abs (x) < 2.0)
        x = 0.0;
    return x;
}

double ChannelModel::learnedLevel (int value, double lo, double hi)
{
    const double p = std::clamp (value, 0, 127) / 127.0;
    const double x = lo + p * (hi - lo);
    // The ends are returned as given, so 0 and 127 reach the exact limits even where those are not
    // whole tenths; only values between are rounded.
    if (x <= lo)
        return lo;
    if (x >= hi)
        return hi;
    return std::clamp (toTenth (x), lo, hi);
}

double ChannelModel::learnedFilterHz (int value)
{
    const double p = std::clamp (value, 0, 127) / 127.0;
    const auto range = filterRange();
    // The skewed range turns an even controller travel into the filter's uneven one. As in
    // learnedLevel, the ends are returned exactly and only the values between are rounded to
    // tenths.
    const double hz = range.convertFrom0to1 (p);
    return hz <= filterMinHz ? filterMinHz : hz >= filterMaxHz ? filterMaxHz
                                                               : std::clamp (toTenth (hz), filterMinHz, filterMaxHz);
}

void ChannelModel::setFaderFromRemote (double db)
{
    // A VCA folder takes no fader value from the remote; a VCA head that is not a folder does.
    if (! std::isfinite (db) || (linksState.vcaHead && linksState.vcaFolder))
        return;
    auto s = settingsState;
    s.fader = std::clamp (toTenth (db), faderMinDb, faderMaxDb);
    setSettings (s);
}

void ChannelModel::setPanFromRemote (double pan)
{
    if (! std::isfinite (pan))
        return;
    auto s = settingsState;
    s.panValue = (float) std::clamp (std::round (pan), -100.0, 100.0);
    setSettings (s);
}

void ChannelModel::setInputGainFromRemote (double db)
{
    if (! std::isfinite (db))
        return;
    auto s = settingsState;
    // Rounded to a tenth before the control's law is applied, which setInputGain does not do.
    s.inputGain = ChannelControls::onLaw (inputGainControl(), toTenth (db));
    setSettings (s);
}

void ChannelModel::setSendLevelFromRemote (int send, double db)
{
    // A target number below 2 means the send has no target, so its level is left alone. The slot
    // test comes first because it guards the array read.
    if (! std::isfinite (db) || send < 0 || send > 3 || settingsState.sendId[(size_t) send] < 2)
        return;
    auto s = settingsState;
    s.sendLevel[(size_t) send] = (float) std::clamp (toTenth (db), sendMinDb, sendMaxDb);
    setSettings (s);
}

void ChannelModel::setToggleFromRemote (const juce::String& word, bool on)
{
    std::optional<bool> current;
    if (const auto* control = ChannelControls::singleSwitch (word))
        current = control->valueIn (*this) != 0.0;
    else if (word.startsWith ("bypass"))
    {
        const auto n = slotNumber (word.substring (6));
        // An empty insert slot, with an id below 2, has nothing to bypass. The word alone, without
        // a digit, means slot 0.
        if (! n || settingsState.insertId[(size_t) *n] < 2)
            return;
        current = settingsState.insertBypassed[(size_t) *n];
    }
    // applyLearnTarget flips rather than sets, so it is called only when the wanted state differs;
    // calling it regardless would turn off a switch asked to be on. A word matched by neither
    // branch leaves current empty and does nothing.
    if (current && *current != on)
        applyLearnTarget (word, 127, true);
}

void ChannelModel::applyLearnTarget (const juce::String& path, int value, bool press)
{
    // The control the word names (of the slot its digits give, for a slot control), as the
    // controls' table reads it.
    const auto* control = ChannelControls::byLearnWord (path);
    if (control == nullptr)
        return;
    int slot = 0;
    if (control->perSlot)
    {
        // What follows the control's word is its slot: a final 2 picks the third one. A number
        // slotNumber refuses makes the whole call do nothing.
        const auto n = slotNumber (path.substring (juce::String (control->learnWord).length()));
        if (! n)
            return;
        slot = *n;
    }
    // A single switch flips on a press, through its setter.
    if (! control->perSlot && control->isToggle() && control->write != nullptr)
    {
        // Only the press flips the switch. The release returns without effect, otherwise a push
        // and let go would end where it began.
        if (press)
            control->write (*this, 0, control->valueIn (*this) == 0.0 ? 1.0 : 0.0);
        return;
    }
    // The remaining controls are worked out on a copy by their row's learn function, which turns
    // the 0..127 value or the press into a field. The copy is stored only if that function accepts
    // it.
    auto s = settingsState;
    if (control->learn != nullptr && control->learn (*control, s, slot, value, press))
        setSettings (s);
}
