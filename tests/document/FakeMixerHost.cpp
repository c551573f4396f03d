/*
 * Keeps a whole mixer in plain memory, so document code can be driven through it step by step.
 * Strips are owned by stripList, and the address of a FakeStrip is the key handed out for it;
 * methods that change a strip look its key up through get first. Captures go out through
 * writeIdentity and come back through restoreState, with plug-in texts swapped for pool references
 * unless full is set. Delayed work, such as removing a strip, waits in timers until advance
 * reaches it.
 */
#include "tests/document/FakeMixerHost.h"

#include <algorithm>
#include <stdexcept>

namespace
{
juce::var slotToVar (const InsertSlotState& slot, const juce::String& state)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("code", slot.typeCode);
    o->setProperty ("bypass", slot.bypassed);
    juce::Array<juce::var> params;
    for (double v : slot.paramValues)
        params.add (v);
    o->setProperty ("params", params);
    o->setProperty ("state", state);
    return juce::var (o);
}

// Reads what slotToVar wrote. A missing key gives code 0, no bypass, no parameters and an empty
// state text.
InsertSlotState slotFromVar (const juce::var& v)
{
    InsertSlotState slot;
    slot.typeCode = (int) v.getProperty ("code", 0);
    slot.bypassed = (bool) v.getProperty ("bypass", false);
    if (auto* params = v["params"].getArray())
        for (const auto& p : *params)
            slot.paramValues.push_back ((double) p);
    slot.stateText = v["state"].toString();
    return slot;
}
} // namespace

FakeMixerHost::FakeMixerHost()
{
    auto* kit = new juce::DynamicObject();
    kit->setProperty ("pads", juce::Array<juce::var>());
    pads = juce::var (kit);
}

// The returned reference stays good while more strips are added, because the list holds pointers
// and only these move; it ends when the strip is erased. With no name, type 0 and index 3 give
// "Strip 0/3".
FakeStrip& FakeMixerHost::addStrip (int type, int index, const juce::String& name)
{
    auto strip = std::make_unique<FakeStrip>();
    strip->type = type;
    strip->index = index;
    strip->name = name.isEmpty() ? "Strip " + juce::String (type) + "/" + juce::String (index) : name;
    stripList.push_back (std::move (strip));
    return *stripList.back();
}

FakeStrip* FakeMixerHost::find (int type, int index)
{
    for (auto& s : stripList)
        if (s->type == type && s->index == index)
            return s.get();
    return nullptr;
}

// Compares the key without reading through it, so a key that matches no strip ends in the
// exception.
FakeStrip& FakeMixerHost::get (ChannelKey s)
{
    for (auto& strip : stripList)
        if (strip.get() == s)
            return *strip;
    throw std::logic_error ("the document named a strip that is not in the mixer");
}

void FakeMixerHost::moveClock (double ms)
{
    nowMs += ms;
    if (blockMs > 0.0)
    {
        engineClockMs += ms;
        // The remainder carries over to the next move: with blocks of 5 ms and 3 ms left over, a
        // move of 9 ms gives two callbacks and leaves 2 ms.
        while (engineClockMs >= blockMs)
        {
            engineClockMs -= blockMs;
            ++callbacks;
            if (onEngineCallback)
                onEngineCallback();
        }
    }
}

void FakeMixerHost::advance (double ms)
{
    const double target = nowMs + ms;
    for (;;)
    {
        auto next = std::min_element (timers.begin(), timers.end(), [] (const Timer& a, const Timer& b)
                                      { return a.dueMs < b.dueMs || (a.dueMs == b.dueMs && a.sequence < b.sequence); });
        if (next == timers.end() || next->dueMs > target)
            break;
        // Taken out of the list before it is called, since its function may add a timer and so
        // invalidate next.
        auto timer = std::move (*next);
        timers.erase (next);
        // A sleep can carry the clock past a timer's due time. Such a timer runs late, and the
        // clock does not go back for it.
        moveClock (std::max (0.0, timer.dueMs - nowMs));
        timer.function();
    }
    moveClock (target - nowMs);
}

// The key comes from the text's hash, so pooling the same text again gives the same key and one
// entry. Working captures of an unchanged mixer depend on this to be equal.
juce::String FakeMixerHost::pool (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    auto key = "#ps:" + juce::String::toHexString (text.hashCode64());
    pluginPool[key] = text;
    return key;
}

int FakeMixerHost::totalRestores() const
{
    int n = 0;
    for (auto& s : stripList)
        n += s->restores;
    return n;
}

int FakeMixerHost::fadedDownCount() const
{
    int n = 0;
    for (auto& s : stripList)
        n += s->fadeTarget < 1.0f ? 1 : 0;
    return n;
}

//==================================================================================================
std::vector<MixerHost::ChannelKey> FakeMixerHost::channels()
{
    std::vector<ChannelKey> keys;
    for (auto& s : stripList)
        keys.push_back (s.get());
    return keys;
}

MixerHost::WeakChannel FakeMixerHost::weakRef (ChannelKey s)
{
    // Searches the list at every call: the key is answered while the strip is there, even if its
    // removal is pending, and null afterwards. The function must not outlive this host.
    return [this, s]() -> ChannelKey
    {
        for (auto& strip : stripList)
            if (strip.get() == s)
                return s;
        return nullptr;
    };
}

juce::var FakeMixerHost::writeIdentity (ChannelKey s)
{
    ++identityWrites;
    auto& strip = get (s);
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", strip.type);
    o->setProperty ("index", strip.index);
    o->setProperty ("name", strip.name);
    o->setProperty ("group", strip.group);
    auto* settings = new juce::DynamicObject();
    settings->setProperty ("fader", strip.faderDb);
    settings->setProperty ("input", strip.input);
    settings->setProperty ("output", strip.output);
    juce::Array<juce::var> slots;
    for (auto& slot : currentInserts (s))
        slots.add (slotToVar (slot, slot.stateText));
    settings->setProperty ("inserts", slots);
    o->setProperty ("settings", juce::var (settings));
    return juce::var (o);
}

MixerHost::ChannelKey FakeMixerHost::createChannel (int type, int index)
{
    ++created;
    return &addStrip (type, index);
}

void FakeMixerHost::reclaimChannel (ChannelKey s)
{
    auto& strip = get (s);
    strip.visible = true;
    strip.pendingRemoval = false;
    ++strip.removalGeneration;
}

bool FakeMixerHost::channelLeaving (ChannelKey s) { return get (s).pendingRemoval; }

void FakeMixerHost::fadeOutThenRemove (const std::vector<ChannelKey>& list)
{
    for (auto* s : list)
    {
        auto& strip = get (s);
        strip.pendingRemoval = true;
        strip.visible = false;
        // Ties the timer to this request. Asked at generation 0, the timer keeps 1; taking the
        // strip back makes it 2 and asking again 3, so only the last timer finds its own number.
        const int generation = ++strip.removalGeneration;
        ++removalsAsked;
        callAfterDelay (removalDelayMs, [this, s, generation]
                        {
            // The strip may be gone by now, so this search is used instead of get, which would
            // throw.
            auto found = std::find_if (stripList.begin(), stripList.end(), [s] (auto& p) { return p.get() == s; });
            if (found == stripList.end() || (*found)->removalGeneration != generation)
                return;
            selected.erase (std::remove (selected.begin(), selected.end(), s), selected.end());
            stripList.erase (found);
            ++removed; });
    }
}

void FakeMixerHost::moveChannel (int from, int to)
{
    ++moves;
    auto moving = std::move (stripList.at ((size_t) from));
    stripList.erase (stripList.begin() + from);
    // The target position counts after the strip has been taken out: in A B C D, moving 0 to 2
    // gives B C A D. It must lie within the shortened list or at its end.
    stripList.insert (stripList.begin() + to, std::move (moving));
}

std::vector<InsertSlotState> FakeMixerHost::insertsOf (ChannelKey s, const juce::var& settings)
{
    std::vector<InsertSlotState> slots;
    // An inserts array in the settings wins even when it is empty; the strip's own slots are used
    // only without one. References are left unresolved.
    if (auto* array = settings["inserts"].getArray())
        for (const auto& v : *array)
            slots.push_back (slotFromVar (v));
    else
        slots = get (s).inserts;
    return slots;
}

std::vector<InsertSlotState> FakeMixerHost::currentInserts (ChannelKey s)
{
    auto slots = get (s).inserts;
    for (auto& slot : slots)
        if (! full)
            slot.stateText = pool (slot.stateText);
    return slots;
}

std::optional<juce::String> FakeMixerHost::runningPluginState (ChannelKey s, int slot)
{
    auto& strip = get (s);
    // The range test comes first because it guards both lookups by slot. A loaded plug-in with no
    // state text still gives a value, an empty string.
    if (slot < 0 || slot >= FakeStrip::numSlots || strip.inserts[(size_t) slot].typeCode < 0x40000000 || ! strip.pluginLoaded[(size_t) slot])
        return std::nullopt;
    return strip.inserts[(size_t) slot].stateText;
}

// Text without the prefix passes through unchanged, and a reference that is not in the pool
// becomes an empty string.
juce::String FakeMixerHost::resolveParamString (const juce::String& text)
{
    if (! text.startsWith ("#ps:"))
        return text;
    auto found = pluginPool.find (text);
    return found == pluginPool.end() ? juce::String() : found->second;
}

void FakeMixerHost::restoreState (ChannelKey s, const juce::var& entry)
{
    auto& strip = get (s);
    ++strip.restores;
    strip.fadeTargetAtRestore = strip.fadeTarget;
    strip.callbacksAtRestore = callbacks;
    strip.name = entry["name"].toString();
    strip.group = (int) entry.getProperty ("group", 0);
    strip.faderDb = (double) entry["settings"].getProperty ("fader", 0.0);
    strip.input = (int) entry["settings"].getProperty ("input", 17);
    strip.output = (int) entry["settings"].getProperty ("output", 1);
    auto slots = insertsOf (s, entry["settings"]);
    // Shorter lists are filled with empty slots and longer ones cut, since the lookups by slot
    // count on exactly eight.
    slots.resize (FakeStrip::numSlots);
    for (auto& slot : slots)
        slot.stateText = resolveParamString (slot.stateText);
    strip.inserts = slots;
}

void FakeMixerHost::setFadeTarget (ChannelKey s, float target)
{
    auto& strip = get (s);
    strip.fadeTarget = target;
    // Only a target of exactly zero is marked. callbacksAtRestore minus this mark is the number of
    // engine blocks between fading down and restoring.
    if (target == 0.0f)
        strip.callbacksAtFadeDown = callbacks;
}

void FakeMixerHost::setChannelRouting (ChannelKey s, int input, int output)
{
    ++routingSets;
    auto& strip = get (s);
    strip.input = input;
    strip.output = output;
}

void FakeMixerHost::setSelected (ChannelKey s, bool on)
{
    selected.erase (std::remove (selected.begin(), selected.end(), s), selected.end());
    if (on)
        selected.push_back (s);
}

void FakeMixerHost::assignGroup (const std::vector<ChannelKey>& list, int group)
{
    groupAssignments.push_back (list);
    for (auto* s : list)
        get (s).group = group;
    // Runs after the strips have changed group: if the last strip of group 2 goes to 3, record 2
    // is dropped.
    std::erase_if (groupList, [this] (const TrackGroupRecord& g)
                   { return std::none_of (stripList.begin(), stripList.end(), [&] (auto& s)
                                          { return s->group == g.id; }); });
}

std::unique_ptr<juce::XmlElement> FakeMixerHost::savedDeviceSettings()
{
    return savedDevice != nullptr ? std::make_unique<juce::XmlElement> (*savedDevice) : nullptr;
}

void FakeMixerHost::setDeviceFormat (double r, int b)
{
    ++formatCalls;
    rate = r;
    bufferSize = b;
}

void FakeMixerHost::initialiseDevice (const juce::XmlElement& settings)
{
    ++initialiseCalls;
    savedDevice = std::make_unique<juce::XmlElement> (settings);
}

void FakeMixerHost::openHardware (const HardwareSetup& s)
{
    ++openHardwareCalls;
    setup = s;
}

void FakeMixerHost::setTempo (double bpm)
{
    ++tempoSets;
    tempoBpm = bpm;
}

void FakeMixerHost::setIoNamesJson (const juce::String& json)
{
    ++ioNameLoads;
    ioNames = json;
}

void FakeMixerHost::setPlayerVolume (float g, double slider, double setting)
{
    ++volumeSets;
    gain = g;
    sliderDb = slider;
    settingDb = setting;
}

void FakeMixerHost::setTransposeKey (int k)
{
    ++keySets;
    key = k;
}

void FakeMixerHost::setSamplePads (const juce::var& kit)
{
    ++padLoads;
    pads = kit;
}

void FakeMixerHost::callAfterDelay (int ms, std::function<void()> function)
{
    // Even a delay of 0 only queues the function, which runs from advance. The sequence keeps
    // timers due at the same time in the order they were asked for.
    timers.push_back ({ nowMs + ms, ++timerSequence, std::move (function) });
}

bool FakeMixerHost::setWindowTitle (const juce::String& t)
{
    if (! hasWindow)
        return false;
    ++titleSets;
    title = t;
    return true;
}

void FakeMixerHost::setUndoRedoEnabled (bool u, bool r)
{
    undoEnabled = u;
    redoEnabled = r;
}
