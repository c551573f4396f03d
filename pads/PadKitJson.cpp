/*
 * Converts the live kit to a JSON value and back, and condenses the same state into a number for
 * cheap comparison. Reading sets the kit-wide values first, then handles the pads one by one: a
 * pad whose path and sample still match keeps its sample, another is emptied and loaded from its
 * path. The order matters, as default notes depend on the stop note already read, and a pad's name
 * and range are applied after its load. Numbers pass through small helpers that replace missing or
 * non-finite values and limit the range before anything reaches the atomics.
 */
#include "pads/PadKitJson.h"

#include "pads/PadEdits.h"

#include "pads/PadSampleLoading.h"
#include "platform/ChangeStamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float silentDb = -96.0f;
constexpr float maxMasterDb = 6.0f;
/** Pad gains have no upper limit in the kit, but a linear gain must stay finite. */
constexpr float maxPadDb = 24.0f;
/** Gains at or below this were silence before "keyV2". */
constexpr float oldSilentDb = -59.9f;
// A little above silentDb, so a stored gain a shade off -96 still counts as silence.
constexpr float silentFloorDb = -95.9f;

const juce::Identifier keyMidiPort ("midiPort"), keyMidiChannel ("midiChannel"), keyVelocity ("velocity"),
    keyNormalize ("normalize"), keyMasterGain ("masterGain"), keyStopNote ("stopNote"), keyStopCc ("stopCc"),
    keyPads ("pads"), keyPath ("path"), keyName ("name"), keyGain ("gain"), keyStart ("start"), keyEnd ("end"),
    keyNote ("note"), keyChoke ("choke"), keyCc ("cc"), keyKey ("key"), keyColour ("colour"), keyV2 ("keyV2");

// Also false when the value is no object, so callers may pass a void or plain value and get their
// fallback.
bool has (const juce::var& object, const juce::Identifier& key)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key);
}

/** The property as a number (the value type's own conversion), or fallback when it is
    missing or not finite. */
double numberOr (const juce::var& object, const juce::Identifier& key, double fallback)
{
    if (! has (object, key))
        return fallback;
    const double d = (double) object[key];
    return std::isfinite (d) ? d : fallback;
}

// Limits while the number is still a double, because casting something like 1e300 straight to int
// would be undefined. Fractions are rounded first: 2.6 gives 3.
int intIn (const juce::var& object, const juce::Identifier& key, int fallback, int lowest, int highest)
{
    return (int) std::clamp (std::round (numberOr (object, key, fallback)), (double) lowest, (double) highest);
}

/** A MIDI note or controller: -1 none (every negative value), else at most 127. */
int midiNumber (const juce::var& object, const juce::Identifier& key, int fallback)
{
    // The low bound lies well under -1 only so that negatives survive to the next line: -5 becomes
    // -1 there, while 200 is held at 127.
    const int n = intIn (object, key, fallback, -1000, 127);
    return n < 0 ? -1 : n;
}

// The presence of the key is what counts, not its value: an entry with "keyV2" set to false is
// still treated as new.
bool hasKeyV2 (const juce::var& entry)
{
    return has (entry, keyV2) && ! entry[keyV2].isMethod();
}

/** A gain in dB read from a kit: silence (-96) at or below the floor of the entry's age. */
float readGainDb (double dB, bool writtenWithKeyV2)
{
    // The same number can mean two things: -70 dB stays -70 in a marked entry but becomes -96 in
    // an older one, whose floor is -59.9.
    auto gain = (float) dB;
    if (gain <= (writtenWithKeyV2 ? silentFloorDb : oldSilentDb))
        gain = silentDb;
    return std::max (gain, silentDb);
}

// A missing note means the pad's default, 36 for pad 0 and 51 for pad 15, whereas a stored -1
// stays "none".
int noteOfElement (const juce::var& element, int index)
{
    return midiNumber (element, keyNote, 36 + index);
}
} // namespace

// Maps 0 dB to 1 and 20 dB to 10. The finite test comes first, so NaN and both infinities give
// silence instead of spreading into the audio.
float PadKitJson::gainFromDb (float gainDb) noexcept
{
    if (! std::isfinite (gainDb) || gainDb <= silentFloorDb)
        return 0.0f;
    return std::pow (10.0f, 0.05f * gainDb);
}

std::pair<float, float> PadKitJson::playableRange (double start, double end) noexcept
{
    // Start stops at 0.999 to leave room for the smallest range. End is then pushed behind start:
    // 0.5 and 0.2 become 0.5 and 0.501.
    auto s = std::isfinite (start) ? (float) std::clamp (start, 0.0, 0.999) : 0.0f;
    auto e = std::isfinite (end) ? (float) std::clamp (end, 0.0, 1.0) : 1.0f;
    e = std::clamp (e, s + 0.001f, 1.0f);
    return { s, e };
}

juce::var samplePadsToVar (const SamplePads& pads)
{
    auto* kit = new juce::DynamicObject();
    // The var takes shared ownership of the object at once, so it is released correctly however
    // the function ends.
    juce::var result (kit);
    kit->setProperty (keyMidiPort, pads.midiPort);
    kit->setProperty (keyMidiChannel, pads.midiChannel);
    kit->setProperty (keyVelocity, pads.velocity.load());
    kit->setProperty (keyNormalize, pads.normalize.load());
    kit->setProperty (keyMasterGain, (double) pads.masterGain);
    kit->setProperty (keyStopNote, pads.stopNote.load());
    kit->setProperty (keyStopCc, pads.stopCc.load());

    juce::Array<juce::var> list;
    for (const auto& pad : pads.pads)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty (keyPath, pad.path);
        entry->setProperty (keyName, pad.name);
        entry->setProperty (keyGain, (double) pad.gain);
        entry->setProperty (keyStart, (double) pad.start.load());
        entry->setProperty (keyEnd, (double) pad.end.load());
        entry->setProperty (keyNote, pad.note.load());
        entry->setProperty (keyChoke, pad.choke.load());
        entry->setProperty (keyCc, pad.cc.load());
        entry->setProperty (keyKey, pad.key);
        entry->setProperty (keyColour, pad.colour);
        // Tells samplePadsFromVar to use the new silence floor and to keep a key that equals an
        // old default. Without it, a pad 0 with key "1" would lose that key on reading.
        entry->setProperty (keyV2, true);
        list.add (juce::var (entry));
    }
    kit->setProperty (keyPads, list);
    return result;
}

std::uint64_t samplePadsStamp (const SamplePads& pads)
{
    // Reads what samplePadsToVar writes, in its order; a key added there belongs here too.
    ChangeStamp stamp;
    const auto add = [&stamp] (std::uint64_t word)
    { stamp.add (word); };
    // Goes through 32 unsigned bits so that -1 becomes 0xFFFFFFFF and is not sign-extended over
    // the upper half of the word.
    const auto word = [] (int value)
    { return (std::uint64_t) (std::uint32_t) value; };

    // Strings enter as 64-bit hashes, which keeps the stamp free of text copies. The "keyV2" mark
    // is constant and needs no word.
    add ((std::uint64_t) pads.midiPort.hashCode64());
    add (word (pads.midiChannel));
    add (pads.velocity.load() ? 1u : 0u);
    add (pads.normalize.load() ? 1u : 0u);
    add (ChangeStamp::bitsOf ((float) pads.masterGain));
    add (word (pads.stopNote.load()));
    add (word (pads.stopCc.load()));
    for (const auto& pad : pads.pads)
    {
        add ((std::uint64_t) pad.path.hashCode64());
        add ((std::uint64_t) pad.name.hashCode64());
        add (ChangeStamp::bitsOf ((float) pad.gain));
        add (ChangeStamp::bitsOf ((float) pad.start.load()));
        add (ChangeStamp::bitsOf ((float) pad.end.load()));
        add (word (pad.note.load()));
        add (word (pad.choke.load()));
        add (word (pad.cc.load()));
        add (word (pad.key));
        add (word (pad.colour));
    }
    return stamp.value;
}

void samplePadsFromVar (SamplePads& pads, const juce::var& value, juce::StringArray* refusals)
{
    // Either form ends up in list: a bare array directly, an object through its "pads". For
    // anything else list stays null, and the kit is reset to defaults with its pads emptied.
    const juce::Array<juce::var>* list = value.isArray() ? value.getArray() : nullptr;
    const bool isObject = value.getDynamicObject() != nullptr;
    if (list == nullptr && isObject && value[keyPads].isArray())
        list = value[keyPads].getArray();
    // Entries past the last pad are ignored.
    const int entries = list != nullptr ? std::min (list->size(), SamplePads::numPads) : 0;

    // A kit written by this version marks every pad; the master gain then keeps the whole
    // range of its knob. Older kits made everything at or below -59.9 dB silent.
    bool anyKeyV2 = false;
    for (int i = 0; i < entries; ++i)
        anyKeyV2 = anyKeyV2 || hasKeyV2 (list->getReference (i));

    pads.midiPort = isObject && has (value, keyMidiPort) ? value[keyMidiPort].toString() : juce::String ("*");
    pads.midiChannel = isObject ? intIn (value, keyMidiChannel, 0, 0, 16) : 0;
    pads.velocity.exchange (isObject && has (value, keyVelocity) ? (bool) value[keyVelocity] : true);
    pads.normalize.exchange (isObject && has (value, keyNormalize) ? (bool) value[keyNormalize] : true);
    // The master gain has no mark of its own, so one marked pad decides which silence floor
    // applies to it.
    const float master = isObject ? readGainDb (numberOr (value, keyMasterGain, 0.0), anyKeyV2) : 0.0f;
    pads.masterGain = std::min (master, maxMasterDb);
    pads.masterGainLinear.exchange (PadKitJson::gainFromDb (pads.masterGain));
    pads.stopNote.exchange (isObject ? midiNumber (value, keyStopNote, -1) : -1);
    pads.stopCc.exchange (isObject ? midiNumber (value, keyStopCc, -1) : -1);

    // A pad without an entry leaves the loop below before its key is set, so its old key is
    // cleared here.
    for (auto& pad : pads.pads)
        pad.key = 0;

    const juce::String oldKeys (PadKitJson::oldDefaultKeys);
    for (int i = 0; i < SamplePads::numPads; ++i)
    {
        auto& pad = pads.pads[(size_t) i];
        const bool hasEntry = i < entries;
        const juce::var entry = hasEntry ? list->getReference (i) : juce::var();
        juce::String path = hasEntry ? entry[keyPath].toString() : juce::String();
        // A state from before a rename (undo, a scene) still names the old file.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && ! juce::File (path).existsAsFile())
            path = currentSamplePath (path);

        // Compared after the rename lookup, so an undo state naming the old file still matches a
        // pad that already points at the new one. A pad with the right path but no sample is tried
        // again.
        const bool unchanged = path.isNotEmpty() && path == pad.path && pad.sample.load() != nullptr;
        if (! unchanged)
        {
            pads.setSlotSample (i, nullptr);
            pad.name = {};
            pad.path = {};
            pad.start.exchange (0.0f);
            pad.end.exchange (1.0f);
        }
        pad.note.exchange (-1);
        pad.choke.exchange (0);
        pad.cc.exchange (-1);
        pad.gain = 0.0f;
        pad.gainLinear.exchange (1.0f);

        if (! hasEntry)
        {
            // With a short list, pads from 16 on get their default note if it is free. After a
            // list of 16 entries, pad 16 gets 52 unless the stop note or an entry's note, its
            // default included, is 52. Pads below 16 stay without a note, as do all pads when
            // there is no list.
            if (i >= SamplePads::numPads / 4 && list != nullptr)
            {
                const int n = 36 + i;
                bool used = pads.stopNote.load() == n;
                for (int k = 0; k < list->size() && ! used; ++k)
                    used = noteOfElement (list->getReference (k), k) == n;
                if (! used)
                    pad.note.exchange (n);
            }
            continue;
        }

        const bool v2 = hasKeyV2 (entry);
        pad.gain = std::min (readGainDb (numberOr (entry, keyGain, 0.0), v2), maxPadDb);
        pad.gainLinear.exchange (PadKitJson::gainFromDb (pad.gain));
        pad.note.exchange (noteOfElement (entry, i));
        pad.choke.exchange (intIn (entry, keyChoke, 0, 0, SamplePads::numPads));
        pad.cc.exchange (midiNumber (entry, keyCc, -1));
        // A key is one character of the keyboard: a code point, never a surrogate half.
        pad.key = intIn (entry, keyKey, 0, 0, 0x10FFFF);
        if (pad.key >= 0xD800 && pad.key <= 0xDFFF)
            pad.key = 0;
        // The upper limit is far above 7 on purpose: limiting to 7 would turn an unknown colour
        // such as 9 into colour 7, while this way it becomes -1.
        const int colour = intIn (entry, keyColour, -1, -1, 1000);
        pad.colour = colour >= 0 && colour <= 7 ? colour : -1;

        // In an unmarked entry a key equal to the pad's old default is dropped: "1" on pad 0 goes,
        // "1" on pad 5 stays.
        if (i < oldKeys.length() && ! v2 && pad.key == (int) oldKeys[i])
            pad.key = 0;

        if (! unchanged)
        {
            // The pad keeps the note, gain and other settings just read; its name and range stay
            // as cleared above.
            if (path.isEmpty())
                continue;
            // Only absolute paths (or ones from the home folder) name a file here; kit files
            // resolve theirs before they get this far.
            const bool loaded = [&]
            {
                if (! juce::File::isAbsolutePath (path))
                    return false;
                // Keeps onChange from firing for each loaded pad while the kit is half applied. It
                // is set to null as well because a move alone does not promise to empty the
                // source, and it is put back whether or not the load succeeded.
                auto onChange = std::move (pads.onChange);
                pads.onChange = nullptr;
                juce::String whyNot;
                const bool ok = loadPadSample (pads, (unsigned) i, juce::File (path), &whyNot);
                pads.onChange = std::move (onChange);
                if (! ok && refusals != nullptr)
                    refusals->add (padSampleRefusal (juce::File (path), whyNot));
                return ok;
            }();
            if (! loaded)
                continue;
        }

        // Runs after the load so that the kit's name and range win over what loading set.
        // Unchanged pads get here too, which lets an undone trim or new name take effect without
        // reading the file again.
        if (has (entry, keyName))
            pad.name = entry[keyName].toString();
        const auto [start, end] = PadKitJson::playableRange (numberOr (entry, keyStart, 0.0), numberOr (entry, keyEnd, 1.0));
        pad.start.exchange (start);
        pad.end.exchange (end);
    }
}
