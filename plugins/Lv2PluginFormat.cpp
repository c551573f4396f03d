/*
 * Hosts LV2 plug-ins as JUCE plug-in instances through lilv, with their X11 editors embedded
 * through suil. A URI looked up in the shared World yields a plug-in whose ports become buses and
 * parameters of an Lv2Instance. Each audio block is cut into runs no longer than the plug-in was
 * promised, parameters are copied to control ports before a run, and worker answers are delivered
 * after it. Locks are taken in the order runLock, workLock, World's lock. The audio thread only
 * tries runLock, and passes delayed input when it is taken. A new rate, a longer block or runaway
 * output makes prepareToPlay rebuild the instance.
 */
#include "plugins/Lv2PluginFormat.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <suil/suil.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <semaphore>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

namespace
{
// The subject under which saveStateText writes a state; lilv needs a URI to turn a state into
// text.
constexpr const char* stateUri = "urn:zantumix:lv2state";
// The least size of an atom port's buffer, also announced to the plug-in as its sequence size. A
// port's own minimum size can raise its buffer but not lower it.
constexpr int atomBufferBytes = 16384;
// The fifo keeps one byte free, so at most 65535 bytes wait at once, the 4-byte length of each
// message included. The buffers that receive messages are this large, so taking one out does not
// allocate.
constexpr int workerRingBytes = 1 << 16;
// Bounds what a latency port may report before it reaches the host.
constexpr int maxLatencySamples = 1 << 20;
// The shortest block length an instance is built for. A host block of 32 still gets an instance
// made for 64, and is run as one chunk of 32.
constexpr int minimumMaxBlock = 64;
constexpr int latencyPollMs = 100;
/** The longest latency a dry block keeps (longer ones pass undelayed past it). */
constexpr int maxDryLatency = 1 << 16;
/** Output beyond +60 dBFS is taken for a plug-in that has run away. */
constexpr float runawayLevel = 1000.0f;

//==============================================================================
/** The process-wide URID table: plug-ins may map from any thread. */
class UridTable
{
public:
    // C++ makes the first construction of a local static safe between threads, so the first
    // mapping may come from any of them.
    static UridTable& get()
    {
        static UridTable table;
        return table;
    }

    // Returns the same id for the same text for the life of the process, as entries are never
    // removed. Null maps to 0, which LV2 reserves for no URID.
    LV2_URID map (const char* uri)
    {
        if (uri == nullptr)
            return 0;
        // One lock spans the search and the insertion, so two threads mapping the same new URI
        // cannot give it two ids.
        std::lock_guard<std::mutex> guard (lock);
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        // Each string has its own allocation, so the pointers unmap handed out stay valid when the
        // vector grows.
        uris.push_back (std::make_unique<std::string> (uri));
        // Ids are the position plus one: with three URIs stored the next gets id 4, and unmap
        // reads it back from uris[3].
        const auto id = (LV2_URID) uris.size();
        ids.emplace (*uris.back(), id);
        return id;
    }

    // Returns null for 0 and for ids not given out yet. The text stays owned by the table.
    const char* unmap (LV2_URID id)
    {
        std::lock_guard<std::mutex> guard (lock);
        return id >= 1 && id <= uris.size() ? uris[id - 1]->c_str() : nullptr;
    }

    // C callbacks for plug-ins. The lambdas capture nothing, so they convert to plain function
    // pointers, and the table travels as the handle.
    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri)
                              { return static_cast<UridTable*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id)
                                  { return static_cast<UridTable*> (h)->unmap (id); } };

private:
    UridTable() = default;
    // Guards both containers below, which must grow together.
    std::mutex lock;
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::unique_ptr<std::string>> uris;
};

// Takes the table's lock, so code on the audio thread reads AudioUrids instead.
LV2_URID urid (const char* uri)
{
    return UridTable::get().map (uri);
}

/** The URIDs the audio thread needs, mapped once (mapping takes a lock). */
struct AudioUrids
{
    const LV2_URID chunk = urid (LV2_ATOM__Chunk), sequence = urid (LV2_ATOM__Sequence), midiEvent = urid (LV2_MIDI__MidiEvent);

    // Lv2Instance::create calls this before it makes an instance, so the mapping, and its lock,
    // are over before prepareAtomPort first reads the ids in a run.
    static const AudioUrids& get()
    {
        static const AudioUrids urids;
        return urids;
    }
};

// The log a plug-in gets: messages are dropped (the audio thread may log).
int discardLog (LV2_Log_Handle, LV2_URID, const char*, ...)
{
    // Zero bytes written, in the manner of printf.
    return 0;
}

int discardLogList (LV2_Log_Handle, LV2_URID, const char*, va_list)
{
    return 0;
}

//==============================================================================
/** lilv's world with every installed plug-in, and the nodes the host asks about. */
struct World
{
    // The first call reads the data of every installed bundle and can take long; later calls
    // return the same world. Plug-ins are not looked for again.
    static World& get()
    {
        static World world;
        return world;
    }

    // The caller holds lock. Returns null for an invalid URI or one that is not installed. The
    // plug-in belongs to the world, so the pointer stays good after the lock is released and must
    // not be freed.
    const LilvPlugin* find (const juce::String& uri) const
    {
        auto* node = lilv_new_uri (world, uri.toRawUTF8());
        if (node == nullptr)
            return nullptr;
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        // The node was only the search key; the plug-in found does not depend on it.
        lilv_node_free (node);
        return plugin;
    }

    // The world keeps the node and frees it in its destructor, so callers must not free what they
    // get.
    LilvNode* node (const char* uri)
    {
        nodes.push_back (lilv_new_uri (world, uri));
        return nodes.back();
    }

    /** Keeps the library of a plug-in that was instantiated loaded (one more
        reference) when keepLibraries is set. Caller holds lock. */
    void keepLoaded (const LilvPlugin* plugin)
    {
        if (! keepLibraries.load())
            return;
        // The key is the library and not the plug-in: several plug-ins in one binary share one
        // kept reference.
        const auto* uri = lilv_node_as_uri (lilv_plugin_get_library_uri (plugin));
        if (uri == nullptr || keptLibraries.count (uri) > 0)
            return;
        auto* path = lilv_file_uri_parse (uri, nullptr);
        // RTLD_NOLOAD gives a handle, and with it one more reference, only when the library is
        // already loaded. That is why instantiate calls this after lilv has made the instance.
        // When no handle comes back nothing is stored, and the next instantiation tries again.
        if (auto* handle = path != nullptr ? dlopen (path, RTLD_NOW | RTLD_NOLOAD) : nullptr)
            keptLibraries.emplace (uri, handle);
        lilv_free (path);
    }

    /** Gives back the reference keepLoaded took on the plug-in's library, so it
        unloads with its last instance: a plug-in whose output ran away may keep
        the NaN in its library's globals (guitarix), which only a fresh load
        clears. Caller holds lock. */
    void releaseKept (const LilvPlugin* plugin)
    {
        const auto* uri = lilv_node_as_uri (lilv_plugin_get_library_uri (plugin));
        const auto found = uri != nullptr ? keptLibraries.find (uri) : keptLibraries.end();
        if (found == keptLibraries.end())
            return;
        // This drops one reference only. The library stays mapped while lilv holds it for a living
        // instance, so prepareToPlay can call this before it frees the old one.
        dlclose (found->second);
        keptLibraries.erase (found);
    }

    /** Gives back every kept reference. Caller holds lock. */
    void releaseAllKept()
    {
        for (auto& [uri, handle] : keptLibraries)
            dlclose (handle);
        // Emptied after closing, so no handle is closed twice and keepLoaded can take a library
        // again later.
        keptLibraries.clear();
    }

    // Recursive because holders call functions that take it again, as create does with
    // instantiate. It comes last, after runLock and workLock.
    std::recursive_mutex lock;
    // Members are initialised in the order they are declared: world and nodes must stay above the
    // LilvNode members, whose initialisers call node() and use both.
    LilvWorld* world = lilv_world_new();
    std::vector<LilvNode*> nodes;
    // Library URI to the handle dlopen returned for it. Guarded by lock.
    std::map<std::string, void*> keptLibraries;
    // Atomic because keepLibrariesLoaded sets it without taking lock.
    std::atomic<bool> keepLibraries { true };
    /** Plug-ins whose work is not safe beside their run (URIs). Guarded by lock. */
    std::set<std::string> serialisedWork {
        // guitarix's cabinet and amps rebuild the convolver in work that their run is using.
        "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET",
        "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX",
        "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST",
    };
    LilvNode* audioPort = node (LV2_CORE__AudioPort);
    LilvNode* controlPort = node (LV2_CORE__ControlPort);
    LilvNode* cvPort = node (LV2_CORE__CVPort);
    LilvNode* atomPort = node (LV2_ATOM__AtomPort);
    LilvNode* inputPort = node (LV2_CORE__InputPort);
    LilvNode* outputPort = node (LV2_CORE__OutputPort);
    LilvNode* optional = node (LV2_CORE__connectionOptional);
    LilvNode* toggled = node (LV2_CORE__toggled);
    LilvNode* integer = node (LV2_CORE__integer);
    LilvNode* enumeration = node (LV2_CORE__enumeration);
    LilvNode* logarithmic = node (LV2_PORT_PROPS__logarithmic);
    LilvNode* reportsLatency = node (LV2_CORE__reportsLatency);
    LilvNode* sideChain = node (LV2_CORE_PREFIX "isSideChain");
    LilvNode* group = node (LV2_PORT_GROUPS__group);
    LilvNode* mainInput = node (LV2_PORT_GROUPS__mainInput);
    LilvNode* mainOutput = node (LV2_PORT_GROUPS__mainOutput);
    LilvNode* supports = node (LV2_ATOM__supports);
    LilvNode* midiEvent = node (LV2_MIDI__MidiEvent);
    LilvNode* minimumSize = node (LV2_RESIZE_PORT_PREFIX "minimumSize");
    LilvNode* workerInterface = node (LV2_WORKER__interface);
    LilvNode* x11Ui = node (LV2_UI__X11UI);
    LilvNode* requiredFeature = node (LV2_CORE__requiredFeature);

private:
    World() { lilv_world_load_all (world); }
    ~World()
    {
        // The nodes were made by the world, so they are freed before it.
        for (auto* n : nodes)
            lilv_node_free (n);
        lilv_world_free (world);
    }
    JUCE_DECLARE_NON_COPYABLE (World)
};

// For nodes lilv still owns: the text is copied and the node left alone. A null node, or one
// without text, gives an empty string.
juce::String textOf (const LilvNode* node)
{
    return node != nullptr && lilv_node_as_string (node) != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (node)) : juce::String();
}

/** Takes a node lilv gave out and frees it. */
juce::String takeText (LilvNode* node)
{
    // The copy comes first, because the characters belong to the node freed on the next line.
    auto text = textOf (node);
    lilv_node_free (node);
    return text;
}

// Climbs from the plug-in's class through its parents until classUri matches, so a class derived
// from the one asked for counts too. The limit of eight levels ends the walk even if class data
// refers back to itself.
bool hasClass (const LilvPlugin* plugin, const char* classUri)
{
    auto& w = World::get();
    const auto* classes = lilv_world_get_plugin_classes (w.world);
    const auto* cls = lilv_plugin_get_class (plugin);
    for (int depth = 0; cls != nullptr && depth < 8; ++depth)
    {
        if (juce::String (lilv_node_as_uri (lilv_plugin_class_get_uri (cls))) == classUri)
            return true;
        const auto* parent = lilv_plugin_class_get_parent_uri (cls);
        // A class without a parent, or with a parent lilv does not know, ends the loop with false.
        cls = parent != nullptr ? lilv_plugin_classes_get_by_uri (classes, parent) : nullptr;
    }
    return false;
}

//==============================================================================
struct PortInfo
{
    enum class Kind
    {
        audio,
        control,
        cv,
        atom,
        other
    };

    Kind kind = Kind::other;
    bool input = true;
    uint32_t index = 0;
    juce::String symbol, name, group;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    bool toggled = false, integer = false, enumeration = false, logarithmic = false, optional = false;
    bool latency = false, sideChain = false, midi = false;
    // Read for atom ports only; describePorts replaces it when the port asks for more.
    int atomBytes = atomBufferBytes;
};

// Lilv reports a range the plug-in did not declare as NaN, so this also fills in missing bounds
// and defaults.
float finiteOr (float value, float fallback)
{
    return std::isfinite (value) ? value : fallback;
}

// The caller holds World's lock. Ports are pushed in index order, so the position in the result
// equals the LV2 port index, and the per-port vectors of Lv2Instance rely on that.
std::vector<PortInfo> describePorts (const LilvPlugin* plugin)
{
    auto& w = World::get();
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> mins (numPorts), maxs (numPorts), defs (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defs.data());

    // Held as 64 bits so that -1, for a plug-in without a latency port, can match no port index.
    const auto latencyIndex = lilv_plugin_has_latency (plugin) ? (int64_t) lilv_plugin_get_latency_port_index (plugin) : -1;
    std::vector<PortInfo> ports;
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        PortInfo p;
        p.index = i;
        p.input = lilv_port_is_a (plugin, port, w.inputPort);
        if (lilv_port_is_a (plugin, port, w.audioPort))
            p.kind = PortInfo::Kind::audio;
        else if (lilv_port_is_a (plugin, port, w.controlPort))
            p.kind = PortInfo::Kind::control;
        else if (lilv_port_is_a (plugin, port, w.cvPort))
            p.kind = PortInfo::Kind::cv;
        else if (lilv_port_is_a (plugin, port, w.atomPort))
            p.kind = PortInfo::Kind::atom;
        p.symbol = textOf (lilv_port_get_symbol (plugin, port));
        p.name = takeText (lilv_port_get_name (plugin, port));
        if (p.name.isEmpty())
            p.name = p.symbol;

        // Ranges from a plug-in are checked: finite, ordered, the default inside.
        p.minimum = finiteOr (mins[i], 0.0f);
        // The two fallbacks can leave the bounds out of order: a minimum of 20 with no maximum
        // gives 20 and 1, which the test below catches.
        p.maximum = finiteOr (maxs[i], 1.0f);
        if (! (p.maximum > p.minimum))
        {
            // Equal or reversed bounds become 0 to 1, so toNormalised never divides by zero. A
            // port declared 5 to 5 with default 5 ends as 0 to 1 with default 1.
            p.minimum = 0.0f;
            p.maximum = 1.0f;
        }
        p.defaultValue = juce::jlimit (p.minimum, p.maximum, finiteOr (defs[i], p.minimum));
        p.toggled = lilv_port_has_property (plugin, port, w.toggled);
        p.integer = lilv_port_has_property (plugin, port, w.integer);
        p.enumeration = lilv_port_has_property (plugin, port, w.enumeration);
        // A logarithmic scale divides by the minimum, so it needs one above zero. A port from 0 to
        // 20000 marked logarithmic is treated as linear.
        p.logarithmic = lilv_port_has_property (plugin, port, w.logarithmic) && p.minimum > 0.0f;
        p.optional = lilv_port_has_property (plugin, port, w.optional);
        p.sideChain = lilv_port_has_property (plugin, port, w.sideChain);
        // The latency port may be marked by the index lilv finds or by the older port property;
        // either counts, on a control output only.
        p.latency = ! p.input && p.kind == PortInfo::Kind::control
                    && ((int64_t) i == latencyIndex || lilv_port_has_property (plugin, port, w.reportsLatency));
        if (auto* groupNodes = lilv_port_get_value (plugin, port, w.group))
        {
            // The first group is used when a port names several. Its text is copied before the
            // collection that owns it is freed.
            if (lilv_nodes_size (groupNodes) > 0)
                p.group = textOf (lilv_nodes_get_first (groupNodes));
            lilv_nodes_free (groupNodes);
        }
        if (p.kind == PortInfo::Kind::atom)
        {
            p.midi = lilv_port_supports_event (plugin, port, w.midiEvent);
            if (auto* sizes = lilv_port_get_value (plugin, port, w.minimumSize))
            {
                // Asking for 1000 bytes leaves 16384, asking for 100000 gives 100000, and anything
                // above 4 MiB is cut to 4194304.
                if (lilv_nodes_size (sizes) > 0)
                    p.atomBytes = juce::jlimit (atomBufferBytes, 1 << 22, lilv_node_as_int (lilv_nodes_get_first (sizes)));
                lilv_nodes_free (sizes);
            }
        }
        ports.push_back (p);
    }
    return ports;
}

/** Audio ports of one direction in buses: the plug-in's main group first, then
    the other groups (a side-chain input without a group is a group of its
    own) in the order of their first port. */
std::vector<std::vector<uint32_t>> groupAudioPorts (const LilvPlugin* plugin, const std::vector<PortInfo>& ports, bool input)
{
    auto& w = World::get();
    // Stays empty when the plug-in declares no main group for this direction.
    juce::String mainGroup;
    if (auto* mains = lilv_plugin_get_value (plugin, input ? w.mainInput : w.mainOutput))
    {
        if (lilv_nodes_size (mains) > 0)
            mainGroup = textOf (lilv_nodes_get_first (mains));
        lilv_nodes_free (mains);
    }

    std::vector<juce::String> keys;
    std::map<juce::String, std::vector<uint32_t>> members;
    for (const auto& p : ports)
    {
        if (p.kind != PortInfo::Kind::audio || p.input != input)
            continue;
        // The key is the group's URI, a fixed word for an ungrouped side-chain input, or the empty
        // string for other ungrouped ports.
        const auto key = p.group.isNotEmpty() ? p.group : (p.sideChain && input ? juce::String ("#sidechain") : juce::String());
        // Keys are listed as they first appear, because the map sorts by text and would lose the
        // order of the ports.
        if (members.find (key) == members.end())
            keys.push_back (key);
        members[key].push_back (p.index);
    }
    // The main bus: the declared main group, else the ports without a group, else the first group.
    auto mainKey = keys.empty() ? juce::String() : keys.front();
    // With no main group declared mainGroup is empty, and this test then finds the ungrouped ports
    // if there are any.
    if (members.count (mainGroup) != 0)
        mainKey = mainGroup;
    else if (members.count ({}) != 0)
        mainKey = {};

    // Example: ungrouped inputs 0 and 1 and an ungrouped side-chain input 2 give the keys "" and
    // "#sidechain", and so the buses {0, 1} and {2}. A direction without audio ports gives no bus
    // at all.
    std::vector<std::vector<uint32_t>> buses;
    if (! keys.empty())
        buses.push_back (members[mainKey]);
    for (const auto& key : keys)
        if (key != mainKey)
            buses.push_back (members[key]);
    return buses;
}

// Only one and two channels are given a speaker meaning. A group of six becomes six discrete
// channels, since the port list does not say which speaker each one is.
juce::AudioChannelSet setOfWidth (size_t width)
{
    if (width == 1)
        return juce::AudioChannelSet::mono();
    if (width == 2)
        return juce::AudioChannelSet::stereo();
    return juce::AudioChannelSet::discreteChannels ((int) width);
}

//==============================================================================
/** A lock-free ring of sized messages, one writer and one reader. */
class MessageRing
{
public:
    MessageRing() : fifo (workerRingBytes), data ((size_t) workerRingBytes) {}

    bool hasMessages() const noexcept { return fifo.getNumReady() > 0; }

    bool push (const void* bytes, uint32_t size) noexcept
    {
        // Length and content are counted together before anything is written, so a 100-byte
        // message needs 104 free bytes. A refused message leaves the ring as it was.
        if ((int) (size + sizeof (uint32_t)) > fifo.getFreeSpace())
            return false;
        write (&size, sizeof (size));
        write (bytes, size);
        return true;
    }

    /** Pops the next message into out (resized only when too small: the reader is not the audio thread, or has reserved enough). */
    bool pop (std::vector<uint8_t>& out, uint32_t& size) noexcept
    {
        if (fifo.getNumReady() < (int) sizeof (uint32_t))
            return false;
        read (&size, sizeof (size));
        if (size > out.size())
        {
            // Never on the audio thread: its buffer is as large as the ring.
            out.resize (size);
        }
        read (out.data(), size);
        return true;
    }

private:
    void write (const void* bytes, uint32_t size) noexcept
    {
        // The free space may wrap past the end of the ring, so the fifo returns two stretches. At
        // position 65530 a write of 10 bytes puts 6 at the end and 4 at the start; without a wrap
        // size2 is 0.
        int start1, size1, start2, size2;
        fifo.prepareToWrite ((int) size, start1, size1, start2, size2);
        const auto* src = static_cast<const uint8_t*> (bytes);
        if (size1 > 0)
            std::memcpy (data.data() + start1, src, (size_t) size1);
        if (size2 > 0)
            std::memcpy (data.data() + start2, src + size1, (size_t) size2);
        // The bytes become readable only here, after they have been copied.
        fifo.finishedWrite (size1 + size2);
    }

    void read (void* bytes, uint32_t size) noexcept
    {
        // The mirror of write: a stretch up to the end of the ring, then the rest from its start.
        int start1, size1, start2, size2;
        fifo.prepareToRead ((int) size, start1, size1, start2, size2);
        auto* dst = static_cast<uint8_t*> (bytes);
        if (size1 > 0)
            std::memcpy (dst, data.data() + start1, (size_t) size1);
        if (size2 > 0)
            std::memcpy (dst + size1, data.data() + start2, (size_t) size2);
        // The space goes back to the writer only after the copy, since it may be overwritten from
        // then on.
        fifo.finishedRead (size1 + size2);
    }

    juce::AbstractFifo fifo;
    std::vector<uint8_t> data;
};

//==============================================================================
class Lv2Instance;
class Lv2UiEditor;

/** A control input port as a parameter; the value is the port's own (plain) value. */
class PortParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    // Starts at the port's default, which describePorts has already put inside the range.
    explicit PortParameter (const PortInfo& p) : info (p), plain (p.defaultValue) {}

    // Clamps, then maps to 0..1. On a linear port from -60 to 0, -15 gives 0.75. On a logarithmic
    // port from 20 to 20000, 200 gives log 10 / log 1000, which is one third.
    float toNormalised (float v) const noexcept
    {
        v = juce::jlimit (info.minimum, info.maximum, v);
        if (info.logarithmic)
            return (float) (std::log (v / info.minimum) / std::log (info.maximum / info.minimum));
        return (v - info.minimum) / (info.maximum - info.minimum);
    }

    // The inverse of toNormalised, with snapping: on the port from 20 to 20000 one third gives
    // about 200, a toggle goes to one of its ends at the 0.5 mark, and an integer port from 0 to 4
    // turns 0.3 into 1.2 and then 1. A value that is not finite counts as 0 and gives the minimum.
    float toPlain (float normalised) const noexcept
    {
        const auto n = juce::jlimit (0.0f, 1.0f, std::isfinite (normalised) ? normalised : 0.0f);
        float v = info.logarithmic ? info.minimum * std::pow (info.maximum / info.minimum, n) : info.minimum + n * (info.maximum - info.minimum);
        if (info.toggled)
            v = n >= 0.5f ? info.maximum : info.minimum;
        else if (info.integer || info.enumeration)
            v = std::round (v);
        // Clamped after rounding, as rounding can leave a range with fractional ends: with a
        // maximum of 2.6 the top rounds to 3 and comes back to 2.6.
        return juce::jlimit (info.minimum, info.maximum, v);
    }

    // Relaxed order is enough: the number stands alone, and no other data is published with it.
    float getValue() const override { return toNormalised (plain.load (std::memory_order_relaxed)); }
    void setValue (float normalised) override { plain.store (toPlain (normalised), std::memory_order_relaxed); }
    float getDefaultValue() const override { return toNormalised (info.defaultValue); }
    juce::String getName (int maximumLength) const override { return info.name.substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override
    {
        if (info.toggled)
            return 2;
        // Both ends count, so a port from 0 to 4 has five steps. At least two are reported even
        // when the range is narrower than one.
        if (info.integer || info.enumeration)
            return juce::jlimit (2, 0x7fffffff, (int) (info.maximum - info.minimum) + 1);
        return juce::AudioProcessor::getDefaultNumParameterSteps();
    }
    bool isDiscrete() const override { return info.toggled || info.integer || info.enumeration; }
    bool isBoolean() const override { return info.toggled; }
    juce::String getText (float normalised, int maximumLength) const override
    {
        const auto v = toPlain (normalised);
        return (isDiscrete() ? juce::String ((int) v) : juce::String (v, 3)).substring (0, maximumLength);
    }
    // Text that holds no number reads as 0, which toNormalised then clamps into the range.
    float getValueForText (const juce::String& text) const override { return toNormalised (text.getFloatValue()); }
    // The symbol identifies a port within its plug-in and does not change with the port's position
    // or displayed name.
    juce::String getParameterID() const override { return info.symbol; }

    /** Sets the plain value exactly (a restored state) and tells the listeners. */
    void setPlainNotifyingHost (float v)
    {
        // Values that are not finite are dropped, and the old value stays.
        if (! std::isfinite (v))
            return;
        // Clamped but not rounded or snapped, unlike setValue. The listeners get the normalised
        // value, while the plain one is stored without a trip through toPlain, which could shift
        // it slightly.
        plain.store (juce::jlimit (info.minimum, info.maximum, v), std::memory_order_relaxed);
        sendValueChangedMessageToListeners (getValue());
    }

    const PortInfo info;
    // Written by the host, a state restore or the plug-in's editor, and read by runChunk before
    // each run.
    std::atomic<float> plain;
};

//==============================================================================
class Lv2Instance : public juce::AudioPluginInstance, private juce::Timer
{
public:
    // Builds a ready but not activated instance, or returns null with the reason in error. Ports
    // are described and grouped first, because the bus layout has to be known when the JUCE base
    // class is constructed.
    static std::unique_ptr<Lv2Instance> create (const LilvPlugin* plugin, const juce::File& stateFolder, double rate,
                                                int maximumBlock, juce::String& error)
    {
        (void) AudioUrids::get();
        // Held until the end, over every lilv query below. Instantiate takes it again, which the
        // recursive mutex allows.
        std::lock_guard<std::recursive_mutex> worldGuard (World::get().lock);
        auto ports = describePorts (plugin);
        auto inputs = groupAudioPorts (plugin, ports, true);
        auto outputs = groupAudioPorts (plugin, ports, false);
        BusesProperties buses;
        // The main bus comes first and is plain "Input"; the next is "Input 2". Each bus is as
        // wide as its group has ports, and is enabled.
        for (size_t b = 0; b < inputs.size(); ++b)
            buses = buses.withInput (b == 0 ? "Input" : "Input " + juce::String ((int) b + 1), setOfWidth (inputs[b].size()), true);
        for (size_t b = 0; b < outputs.size(); ++b)
            buses = buses.withOutput (b == 0 ? "Output" : "Output " + juce::String ((int) b + 1), setOfWidth (outputs[b].size()), true);

        std::unique_ptr<Lv2Instance> instance (new Lv2Instance (plugin, stateFolder, std::move (ports), inputs, outputs, buses));
        // Checked before instantiating, because a plug-in must not be used without a feature it
        // requires. An empty text means that nothing is lacking. On failure the object is
        // destroyed with no LV2 instance, and freeInstance then returns at once.
        error = instance->missingFeature();
        if (error.isNotEmpty() || ! instance->instantiate (rate, maximumBlock))
        {
            if (error.isEmpty())
                error = "The LV2 plug-in could not be instantiated.";
            return {};
        }
        return instance;
    }

    // freeInstance joins the worker here, while the members its loop uses still exist. A
    // std::thread that is still joinable when destroyed ends the process.
    ~Lv2Instance() override
    {
        stopTimer();
        freeInstance();
    }

    //==========================================================================
    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description (plugin); }

    // Static, so a scan and a living instance describe a plug-in in the same way. It takes World's
    // lock itself, as callers may hold none.
    static juce::PluginDescription description (const LilvPlugin* plugin)
    {
        auto& w = World::get();
        std::lock_guard<std::recursive_mutex> worldGuard (w.lock);
        juce::PluginDescription d;
        const auto uri = juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (plugin)));
        d.name = takeText (lilv_plugin_get_name (plugin));
        d.descriptiveName = d.name;
        d.manufacturerName = takeText (lilv_plugin_get_author_name (plugin));
        d.pluginFormatName = Lv2PluginFormat::formatName;
        d.category = textOf (lilv_plugin_class_get_label (lilv_plugin_get_class (plugin)));
        d.isInstrument = hasClass (plugin, LV2_CORE__InstrumentPlugin);
        d.fileOrIdentifier = uri;
        // Derived from the URI alone, so the id is the same at each scan and does not depend on
        // where the bundle is installed.
        d.uniqueId = d.deprecatedUid = juce::DefaultHashFunctions::generateHash (uri, std::numeric_limits<int>::max());
        // Counts the ports that belong to both classes, side-chain ports included. The null ends
        // the variable argument list.
        d.numInputChannels = (int) lilv_plugin_get_num_ports_of_class (plugin, w.audioPort, w.inputPort, nullptr);
        d.numOutputChannels = (int) lilv_plugin_get_num_ports_of_class (plugin, w.audioPort, w.outputPort, nullptr);
        // The bundle's folder stands for the plug-in's file here, so its modification time is the
        // one compared by the host.
        if (const auto* bundle = lilv_plugin_get_bundle_uri (plugin))
            if (auto* path = lilv_file_uri_parse (lilv_node_as_uri (bundle), nullptr))
            {
                d.lastFileModTime = juce::File (juce::String::fromUTF8 (path)).getLastModificationTime();
                lilv_free (path);
            }
        d.lastInfoUpdateTime = juce::Time::getCurrentTime();
        return d;
    }

    const juce::String getName() const override { return name; }

    // Brings the instance to the given rate and block length, activates it and makes one silent
    // run to learn the latency. It waits for runLock, so no run, serialised work or state save is
    // in progress while the instance is replaced.
    void prepareToPlay (double rate, int maximumBlock) override
    {
        const juce::ScopedLock guard (runLock);
        // An unusable rate leaves the instance as it was.
        if (! std::isfinite (rate) || rate <= 0.0)
            return;
        const int block = juce::jlimit (minimumMaxBlock, Lv2PluginFormat::maxRunLength, maximumBlock);
        // A shorter block needs no new instance: one made for 512 takes 256 by changing runLength
        // alone, while 1024 rebuilds it.
        if (! juce::approximatelyEqual (rate, instantiatedRate) || block > maxBlock || outputWentBad)
        {
            // The rate and the longest block are fixed at instantiation: new ones
            // need a new instance, with the old state. So does a plug-in whose
            // output ran away: many keep a NaN in buffers that deactivating and
            // activating again leave alone.
            const auto state = saveStateText();
            // The state has been taken by now, as saving needs the old instance alive. The kept
            // reference goes before freeInstance, so that the library can unload with it if no
            // other instance uses it.
            if (outputWentBad)
            {
                std::lock_guard<std::recursive_mutex> worldGuard (World::get().lock);
                World::get().releaseKept (plugin);
            }
            outputWentBad = false;
            freeInstance();
            // The promised length never shrinks, so going back to an earlier longer block does not
            // rebuild again. If this fails there is no instance, and processBlock puts out
            // silence.
            if (! instantiate (rate, juce::jmax (block, maxBlock)))
                return;
            // The new instance gets the old state before it is activated below.
            restoreStateText (state);
        }
        // May be less than maxBlock, never more, which is what the plug-in was promised.
        runLength = juce::jmin (block, (int) maxBlock);
        const int dryChannels = juce::jmax (1, getTotalNumInputChannels());
        // Room for the longest kept delay and one longest run, rounded up to a power of two so
        // that a bit mask can wrap the positions.
        const int dryLength = juce::nextPowerOfTwo (maxDryLatency + Lv2PluginFormat::maxRunLength);
        if (dryRing.getNumChannels() != dryChannels || dryRing.getNumSamples() != dryLength)
            dryRing.setSize (dryChannels, dryLength);
        // Without this a delayed dry block could play input from before the pause.
        dryRing.clear();
        dryWrite = 0;
        // A second prepare without a release in between finds active set and does not activate
        // twice.
        if (instance != nullptr && ! active)
        {
            // The worker thread already exists at this point, and work must not run beside
            // activation.
            std::lock_guard<std::mutex> workGuard (workLock);
            lilv_instance_activate (instance);
            active = true;
            everActivated = true;
        }
        // One silent run gives the latency port its value.
        juce::AudioBuffer<float> silence (juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels()), runLength);
        silence.clear();
        // The buffer has the larger of the two channel counts, and at least one channel, so each
        // declared channel has memory. This run is also checked for runaway output and collects
        // worker answers like any other.
        runChunk (silence.getArrayOfWritePointers(), silence.getNumChannels(), 0, runLength, nullptr);
        if (latencyPort >= 0)
        {
            reportedLatency.store (latencyOf (controlValues[(size_t) latencyPort]));
            // Set directly here, so the host knows the latency when prepareToPlay returns. The
            // timer is started only when a message manager exists, since its callbacks arrive on
            // that thread.
            setLatencySamples (reportedLatency.load());
            // Plug-ins move their latency as their controls move: the timer takes the new value.
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                startTimer (latencyPollMs);
        }
    }

    // Cuts off the fraction: 63.9 gives 63, and -5 or NaN gives 0.
    static int latencyOf (float portValue) noexcept
    {
        return std::isfinite (portValue) ? juce::jlimit (0, maxLatencySamples, (int) portValue) : 0;
    }

    // Carries the value the audio thread stored over to the message thread, because
    // setLatencySamples calls the host's listeners.
    void timerCallback() override
    {
        const auto latency = reportedLatency.load();
        if (latency != getLatencySamples())
            setLatencySamples (latency);
    }

    // Waits for the current run and the current work call, then deactivates. The instance and its
    // worker stay, so the next prepare can activate it again without building a new one.
    void releaseResources() override
    {
        const juce::ScopedLock guard (runLock);
        std::lock_guard<std::mutex> workGuard (workLock);
        if (instance != nullptr && active)
            lilv_instance_deactivate (instance);
        active = false;
    }

    /** LV2 has no reset: recovery deactivates and activates again (through release and prepare). */
    void reset() override {}

    // Runs the plug-in in place on the buffer. Without a prepared instance the output is silence.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Only tried, since waiting here would stall the audio thread for as long as a state save
        // or a work call takes.
        const juce::ScopedTryLock guard (runLock);
        if (! guard.isLocked())
        {
            // Serialised work, a state save or restore: the block passes dry.
            passDry (buffer);
            return;
        }
        if (! active || instance == nullptr)
        {
            buffer.clear();
            return;
        }
        const int n = buffer.getNumSamples();
        // Before the runs, because they write their output over the input in the same buffer.
        keepDry (buffer);
        // A host block may be longer than a run: 1000 samples with a runLength of 512 become 512
        // at offset 0 and 488 at offset 512.
        for (int offset = 0; offset < n; offset += runLength)
            runChunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, juce::jmin (runLength, n - offset), &midi);
    }

    /** True while work is queued or running, or its answers wait for the next run. Any thread. */
    bool isWorking() const noexcept
    {
        // Three requests queued and two finished gives true. With the counts equal, answers not
        // yet collected by runChunk still count as work.
        return workDone.load (std::memory_order_acquire) != workQueued.load (std::memory_order_acquire) || responses.hasMessages();
    }

    /** Whether work requests of this plug-in wait for a gap between runs. */
    bool workIsSerialised() const noexcept { return serialisedWork; }
    /** Blocks that passed dry because the plug-in was busy (audio thread writes, anyone reads). */
    std::atomic<int> dryBlocks { 0 };

    // Only the layout taken from the ports, since channelOfPort is computed once for it.
    bool isBusesLayoutSupported (const BusesLayout& layout) const override { return layout == declaredLayout; }
    double getTailLengthSeconds() const override { return 0.0; }
    // True when some atom input port accepts MIDI events.
    bool acceptsMidi() const override { return midiInput >= 0; }
    bool producesMidi() const override { return false; }
    /** The plug-in's own X11 editor through suil when it has one the console can
        embed, else the generic editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& block) override
    {
        // Blocks that arrive during the save pass dry, as processBlock cannot get this lock.
        const juce::ScopedLock guard (runLock);
        const auto text = saveStateText();
        // Stored without a terminator; setStateInformation hands the size on instead. The block
        // ends up empty when the state could not be saved.
        block.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void setStateInformation (const void* data, int size) override
    {
        if (data == nullptr || size <= 0)
            return;
        const juce::ScopedLock guard (runLock);
        restoreStateText (juce::String::fromUTF8 (static_cast<const char*> (data), size));
    }

private:
    friend class Lv2UiEditor;

    // Turns the described ports into channel numbers, parameters and buffers, all allocated here
    // so that a run does not have to. The LV2 instance itself is made later, by instantiate.
    Lv2Instance (const LilvPlugin* p, const juce::File& folder, std::vector<PortInfo> portsToUse,
                 const std::vector<std::vector<uint32_t>>& inputs, const std::vector<std::vector<uint32_t>>& outputs,
                 const BusesProperties& buses)
        : AudioPluginInstance (buses),
          plugin (p),
          stateFolder (folder),
          ports (std::move (portsToUse)),
          controlValues (ports.size(), 0.0f),
          channelOfPort (ports.size(), -1),
          parameterOfPort (ports.size(), nullptr),
          atomBuffers (ports.size())
    {
        name = takeText (lilv_plugin_get_name (plugin));
        declaredLayout = getBusesLayout();
        // Numbers the channels of a direction across its buses, starting with the main bus. Input
        // buses {0, 1} and {4} give ports 0, 1 and 4 the channels 0, 1 and 2. Outputs begin at 0
        // again, because both directions share the buffer's channels.
        for (const auto* groups : { &inputs, &outputs })
        {
            int channel = 0;
            for (const auto& bus : *groups)
                for (const auto index : bus)
                    channelOfPort[index] = channel++;
        }
        for (const auto& port : ports)
        {
            // Output controls start from their default as well, so the first reading before a run
            // is defined.
            controlValues[port.index] = port.defaultValue;
            if (port.kind == PortInfo::Kind::control && port.input)
            {
                auto parameter = std::make_unique<PortParameter> (port);
                // A borrowed pointer: the processor owns the parameter from the next line on and
                // keeps it for its own lifetime.
                parameterOfPort[port.index] = parameter.get();
                addHostedParameter (std::move (parameter));
            }
            if (port.kind == PortInfo::Kind::control && ! port.input)
                controlOutputs.push_back (port.index);
            // With several latency ports the first one counts, and the same goes for MIDI inputs
            // below.
            if (port.latency && latencyPort < 0)
                latencyPort = (int) port.index;
            if (port.kind == PortInfo::Kind::atom)
            {
                // Made of 64-bit words because atoms need 8-byte alignment. The extra word covers
                // a size that is no multiple of 8: 16384 bytes give 2049 words, or 16392 bytes.
                atomBuffers[port.index].assign ((size_t) port.atomBytes / sizeof (uint64_t) + 1, 0);
                if (port.input && port.midi && midiInput < 0)
                    midiInput = (int) port.index;
            }
        }
        scratchIn.assign ((size_t) Lv2PluginFormat::maxRunLength, 0.0f);
        scratchOut.assign ((size_t) Lv2PluginFormat::maxRunLength, 0.0f);
        // As large as the ring, so pop does not have to enlarge it on the audio thread.
        workerScratch.assign ((size_t) workerRingBytes, 0);
        buildFeatures();
    }

    // Compares what the plug-in requires with the list of known features and returns a message, or
    // an empty text when all are known. With several unknown ones the message names the last.
    juce::String missingFeature() const
    {
        static const char* const provided[] = { LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength,
                                                LV2_WORKER__schedule, LV2_LOG__log, LV2_CORE__isLive, "http://lv2plug.in/ns/lv2core#hardRTCapable" };
        auto* required = lilv_plugin_get_required_features (plugin);
        juce::String missing;
        LILV_FOREACH (nodes, i, required)
        {
            const auto uri = textOf (lilv_nodes_get (required, i));
            if (std::none_of (std::begin (provided), std::end (provided), [&] (const char* p)
                              { return uri == p; }))
                missing = uri;
        }
        lilv_nodes_free (required);
        return missing.isEmpty() ? juce::String() : "The LV2 plug-in needs a feature the console does not offer (" + missing + ").";
    }

    // Fills the lists passed to the plug-in at instantiation and at state calls. They hold
    // pointers to members of this object, so the object must stay where it is and the vectors must
    // not change afterwards.
    void buildFeatures()
    {
        auto& urids = UridTable::get();
        // A run can be as short as one sample: a block of 513 with a runLength of 512 leaves a
        // last run of 1.
        minBlock = 1;
        // Holds until instantiate sets the real length.
        maxBlock = 512;
        sequenceSize = atomBufferBytes;
        const auto intType = urid (LV2_ATOM__Int);
        // The options point at the members and do not copy them, so instantiate only has to change
        // maxBlock and optionRate. The zeroed entry marks the end.
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_PARAMETERS__sampleRate), sizeof (float), urid (LV2_ATOM__Float), &optionRate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        // The handle is this object; scheduleWork casts it back.
        schedule = { this, &Lv2Instance::scheduleWork };
        log = { this, &discardLog, &discardLogList };
        featureList = {
            { LV2_URID__map, &urids.mapFeature },
            { LV2_URID__unmap, &urids.unmapFeature },
            { LV2_OPTIONS__options, options.data() },
            { LV2_BUF_SIZE__boundedBlockLength, nullptr },
            { LV2_WORKER__schedule, &schedule },
            { LV2_LOG__log, &log },
        };
        // Pointers are taken only once featureList is complete, as a growing vector would move its
        // elements.
        for (auto& f : featureList)
            features.push_back (&f);
        // The null pointer ends the list for lilv and the plug-in.
        features.push_back (nullptr);
    }

    /** Instantiates at rate, telling the plug-in no run will be longer than maximumBlock. */
    bool instantiate (double rate, int maximumBlock)
    {
        std::lock_guard<std::recursive_mutex> worldGuard (World::get().lock);
        // Rate and length go into the members before lilv's call, because the plug-in reads them
        // through the options while it is being made.
        optionRate = (float) rate;
        maxBlock = juce::jlimit (minimumMaxBlock, Lv2PluginFormat::maxRunLength, maximumBlock);
        // Belongs to the new instance; freeInstance uses it to decide whether one activation is
        // still owed.
        everActivated = false;
        instance = lilv_plugin_instantiate (plugin, rate, features.data());
        if (instance == nullptr)
            return false;
        // Only now is the library sure to be loaded, which keepLoaded depends on.
        World::get().keepLoaded (plugin);
        instantiatedRate = rate;
        // Read once per instance, so a change through serialiseWorkOf applies from the next
        // instantiation on.
        serialisedWork = World::get().serialisedWork.count (lilv_node_as_uri (lilv_plugin_get_uri (plugin))) > 0;
        // The plug-in is asked for the interface only if its data declares it; otherwise the
        // pointer stays null and scheduleWork refuses requests.
        if (lilv_plugin_has_extension_data (plugin, World::get().workerInterface))
            workerInterface = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
        if (workerInterface != nullptr && workerInterface->work != nullptr)
        {
            // A previous freeInstance left this true, and the new thread would stop at its first
            // empty wake. The thread starts after instance and workerInterface are set, as its
            // loop reads both.
            stopWorker = false;
            worker = std::thread ([this]
                                  { workerLoop(); });
        }
        // Control, CV and atom ports keep their buffers for the instance's life.
        for (const auto& port : ports)
        {
            // The vectors behind these pointers keep their size after construction, so the
            // addresses hold. Audio ports get a scratch buffer for now, and runChunk connects them
            // anew for each run.
            if (port.kind == PortInfo::Kind::control)
                lilv_instance_connect_port (instance, port.index, &controlValues[port.index]);
            else if (port.kind == PortInfo::Kind::atom)
                lilv_instance_connect_port (instance, port.index, atomBuffers[port.index].data());
            else if (port.kind == PortInfo::Kind::audio || port.kind == PortInfo::Kind::cv)
                lilv_instance_connect_port (instance, port.index, port.input ? scratchIn.data() : scratchOut.data());
        }
        return true;
    }

    /** Audio thread: the block's input into the dry ring, which holds what a
        busy plug-in's block passes in its place. Resized only by prepareToPlay,
        which runs while no block does. */
    void keepDry (const juce::AudioBuffer<float>& buffer) noexcept
    {
        // Zero until the first prepare has sized the ring; nothing is kept then.
        const int length = dryRing.getNumSamples();
        if (length == 0)
            return;
        const int n = buffer.getNumSamples();
        const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), dryRing.getNumChannels());
        // With a length that is a power of two, masking equals the remainder: for a length of 8,
        // position 9 & 7 gives 1.
        const auto mask = (uint32_t) length - 1u;
        for (int ch = 0; ch < inputs; ++ch)
        {
            const float* in = buffer.getReadPointer (ch);
            float* ring = dryRing.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                ring[(dryWrite + (uint32_t) i) & mask] = in[i];
        }
        // Counts on without being reduced to the ring's length. When the 32-bit counter overflows
        // the masked position still continues correctly, as the length divides 2 to the 32nd.
        dryWrite += (uint32_t) n;
    }

    /** Audio thread: the block's input, delayed by the plug-in's latency, in
        place of its output; outputs beyond the inputs get the first input. */
    void passDry (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int length = dryRing.getNumSamples();
        const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), dryRing.getNumChannels());
        // Without a ring or without inputs there is nothing to pass, so the block is silent and is
        // not counted in dryBlocks.
        if (length == 0 || inputs == 0)
        {
            buffer.clear();
            return;
        }
        // The input goes into the ring before the output overwrites the buffer, and at zero
        // latency it is read back from there.
        keepDry (buffer);
        dryBlocks.fetch_add (1, std::memory_order_relaxed);
        const int n = buffer.getNumSamples();
        const auto latency = (uint32_t) juce::jlimit (0, maxDryLatency, reportedLatency.load (std::memory_order_relaxed));
        const auto mask = (uint32_t) length - 1u;
        // Example: dryWrite is 1000 after a block of 100 and the latency is 64, so reading starts
        // at 836, which is 64 samples before the block's own start at 900. A start below zero
        // wraps to the matching place, which holds silence after a prepare.
        const auto start = dryWrite - (uint32_t) n - latency;
        const int outputs = juce::jmin (buffer.getNumChannels(), juce::jmax (getTotalNumOutputChannels(), inputs));
        for (int ch = 0; ch < outputs; ++ch)
        {
            // Channel numbers stop at the last input: a mono input feeds both sides of a stereo
            // output, and with two inputs a third output repeats the second.
            const float* ring = dryRing.getReadPointer (juce::jmin (ch, inputs - 1));
            float* out = buffer.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                out[i] = ring[(start + (uint32_t) i) & mask];
        }
        // Channels the plug-in does not use would otherwise keep what the caller left in them.
        for (int ch = outputs; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);
    }

    /** Deactivates (after one activation at least), drains and stops the worker, then frees the instance. */
    void freeInstance()
    {
        // Makes a second call harmless, for instance from the destructor after a failed rebuild.
        if (instance == nullptr)
            return;
        // Some plug-ins free in cleanup what only activate made: an instance is
        // always activated once before it goes.
        {
            // Work never runs beside activate or deactivate.
            std::lock_guard<std::mutex> workGuard (workLock);
            // Three cases: an instance never activated is activated and deactivated, an active one
            // is only deactivated, and one already released gets neither call.
            if (! everActivated)
                lilv_instance_activate (instance);
            if (active || ! everActivated)
                lilv_instance_deactivate (instance);
        }
        active = false;
        // workLock is free again here. The worker needs it for the requests it still finishes, so
        // joining with it held would never return.
        if (worker.joinable())
        {
            stopWorker = true;
            // The extra permit wakes a worker that waits on an empty queue. With two requests
            // queued there are three permits: two run the requests, and the third finds nothing
            // and ends the loop.
            requestsReady.release();
            worker.join();
        }
        // Answers of this instance's work may point at what it made: the next instance (a new
        // rate, a recovery) never receives them.
        uint32_t discardedSize = 0;
        while (responses.pop (workerScratch, discardedSize))
        {
        }
        // Makes the two counts equal, so isWorking does not report work of an instance that is
        // gone.
        workDone.store (workQueued.load (std::memory_order_acquire), std::memory_order_release);
        workerInterface = nullptr;
        // Freeing can unload the library, so it is done under the same lock as loading it.
        std::lock_guard<std::recursive_mutex> worldGuard (World::get().lock);
        lilv_instance_free (instance);
        instance = nullptr;
    }

    //==========================================================================
    /** Audio thread (or the message thread while no block runs): one run of the plug-in. */
    void runChunk (float* const* channels, int numChannels, int offset, int n, const juce::MidiBuffer* midi) noexcept
    {
        // Also covers the silent run in prepareToPlay. The caller holds runLock.
        if (instance == nullptr || n <= 0)
            return;
        for (const auto& port : ports)
        {
            switch (port.kind)
            {
                case PortInfo::Kind::audio:
                {
                    const int channel = channelOfPort[port.index];
                    // Null when the port has no channel or the caller's buffer has fewer channels.
                    float* data = juce::isPositiveAndBelow (channel, numChannels) ? channels[channel] + offset : nullptr;
                    if (data == nullptr)
                    {
                        // A channel the caller's buffer lacks: silence in, output discarded.
                        data = port.input ? scratchIn.data() : scratchOut.data();
                        if (port.input)
                            juce::FloatVectorOperations::clear (scratchIn.data(), n);
                    }
                    // Connected again for each run, because both the caller's buffer and the
                    // offset of the chunk change.
                    lilv_instance_connect_port (instance, port.index, data);
                    break;
                }
                case PortInfo::Kind::cv:
                    // CV inputs have no source here and read zeros. CV outputs share scratchOut,
                    // and what they write is not used.
                    if (port.input)
                        juce::FloatVectorOperations::clear (scratchIn.data(), n);
                    break;
                case PortInfo::Kind::control:
                    // Taken once per run, so a change made during a run is heard in the next.
                    // Output controls have no parameter and keep what the plug-in wrote.
                    if (auto* parameter = parameterOfPort[port.index])
                        controlValues[port.index] = parameter->plain.load (std::memory_order_relaxed);
                    break;
                case PortInfo::Kind::atom:
                    prepareAtomPort (port, midi, offset, n);
                    break;
                case PortInfo::Kind::other:
                    break;
            }
        }

        lilv_instance_run (instance, (uint32_t) n);
        // The plug-in writes controlValues as plain memory, so the values are copied into atomics
        // for the editor's thread.
        for (const auto index : controlOutputs)
            publishedOutputs[index].store (controlValues[index], std::memory_order_relaxed);
        if (latencyPort >= 0)
            reportedLatency.store (latencyOf (controlValues[(size_t) latencyPort]), std::memory_order_relaxed);

        // Once the flag is set the scan is skipped, until prepareToPlay clears it with a fresh
        // instance.
        if (! outputWentBad)
            for (const auto& port : ports)
            {
                const int channel = channelOfPort[port.index];
                if (port.kind != PortInfo::Kind::audio || port.input || ! juce::isPositiveAndBelow (channel, numChannels))
                    continue;
                const float* data = channels[channel] + offset;
                // The comparison is negated so that NaN is caught as well, since any comparison
                // with NaN is false. A sample of exactly 1000 still passes, on either side of
                // zero.
                for (int i = 0; i < n; ++i)
                    if (! (std::abs (data[i]) <= runawayLevel))
                    {
                        outputWentBad = true;
                        break;
                    }
            }

        if (workerInterface != nullptr)
        {
            uint32_t size = 0;
            // Answers are handed over after the run and on the same thread, so the plug-in can
            // take them without a lock against its own run.
            while (responses.pop (workerScratch, size))
                if (workerInterface->work_response != nullptr)
                    workerInterface->work_response (lilv_instance_get_handle (instance), size, workerScratch.data());
            // Called after each run, also when no answer arrived.
            if (workerInterface->end_run != nullptr)
                workerInterface->end_run (lilv_instance_get_handle (instance));
        }
    }

    // Resets one atom port before a run: an output becomes an empty chunk to fill, an input a
    // sequence with the MIDI events of this chunk.
    void prepareAtomPort (const PortInfo& port, const juce::MidiBuffer* midi, int offset, int n) noexcept
    {
        const auto& urids = AudioUrids::get();
        auto& storage = atomBuffers[port.index];
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (storage.data());
        // In bytes, 16392 for a port of the default size.
        const auto capacity = (uint32_t) (storage.size() * sizeof (uint64_t));
        if (! port.input)
        {
            // An output buffer offers its whole capacity to the plug-in.
            sequence->atom.type = urids.chunk;
            // An atom's size leaves out its own 8-byte header, so 16392 bytes of memory offer
            // 16384. This is set before each run because the plug-in writes its own size over it.
            sequence->atom.size = capacity - (uint32_t) sizeof (LV2_Atom);
            return;
        }
        sequence->atom.type = urids.sequence;
        // An empty sequence is not of size 0: its 8-byte body header counts.
        sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
        // Unit 0 means that event times are in audio frames.
        sequence->body.unit = 0;
        sequence->body.pad = 0;
        // Other atom inputs, and the silent run, get the empty sequence.
        if (midi == nullptr || (int) port.index != midiInput)
            return;
        const auto midiType = urids.midiEvent;
        for (const auto metadata : *midi)
        {
            // Each event goes to the one chunk that covers it. With chunks of 512, an event at
            // sample 600 is skipped in the first and lands at frame 88 of the second.
            if (metadata.samplePosition < offset || metadata.samplePosition >= offset + n || metadata.numBytes <= 0)
                continue;
            const auto bodyBytes = (uint32_t) metadata.numBytes;
            // The event header takes 16 bytes and the data is padded to a multiple of 8, so a
            // three-byte note message takes 24.
            const auto eventBytes = (uint32_t) sizeof (LV2_Atom_Event) + lv2_atom_pad_size (bodyBytes);
            // When the buffer is full the remaining events of this chunk are dropped. The default
            // size has room for 682 three-byte messages: 16 + 682 * 24 = 16384, and one more would
            // pass 16392.
            if (sizeof (LV2_Atom) + sequence->atom.size + eventBytes > capacity)
                break;
            // The size counts from the start of the body, so adding it there gives the first free
            // byte.
            auto* event = reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<uint8_t*> (&sequence->body) + sequence->atom.size);
            // Event times are relative to the run and not to the host's block.
            event->time.frames = metadata.samplePosition - offset;
            event->body.type = midiType;
            event->body.size = bodyBytes;
            std::memcpy (event + 1, metadata.data, bodyBytes);
            // Adding the padded length keeps the next event on an 8-byte boundary.
            sequence->atom.size += eventBytes;
        }
    }

    //==========================================================================
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        // Called by the plug-in, normally from within its run. The handle is the object that
        // buildFeatures put into schedule.
        auto& self = *static_cast<Lv2Instance*> (handle);
        // Refused when the plug-in has no worker interface, which includes calls made while it is
        // still being instantiated, or when the ring is full. The plug-in learns this from the
        // status.
        if (self.workerInterface == nullptr || ! self.requests.push (data, size))
            return LV2_WORKER_ERR_NO_SPACE;
        self.workQueued.fetch_add (1, std::memory_order_release);
        // One permit per request, so the worker wakes once for each.
        self.requestsReady.release();
        return LV2_WORKER_SUCCESS;
    }

    // Called by the plug-in's work on the worker thread. The answer is copied into the ring and
    // waits until runChunk delivers it after a run.
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto& self = *static_cast<Lv2Instance*> (handle);
        return self.responses.push (data, size) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
    }

    /** The worker thread: runs queued work until stopped, finishing what is
        queued first. Work runs beside run, as the worker extension has it, but
        never beside a state save or restore, a prepare or a release (workLock).
        A plug-in whose work is not safe against its own run (serialisedWork:
        guitarix rebuilds a convolver in work that run is using) has its work
        wait for a gap between runs and hold runLock; a block meeting it passes
        dry (processBlock only try-locks). While the instance is being freed
        its owner holds runLock and nothing runs, so the queue is drained
        without it. */
    void workerLoop()
    {
        std::vector<uint8_t> request ((size_t) workerRingBytes);
        for (;;)
        {
            requestsReady.acquire();
            uint32_t size = 0;
            // An empty queue at a wake is the sign to end once stopWorker is set; otherwise the
            // loop waits again. Since the queue is looked at first, requests made before the stop
            // are still run.
            if (! requests.pop (request, size))
            {
                if (stopWorker)
                    return;
                continue;
            }
            const auto work = [&]
            {
                // Instance and interface stay valid during the call, because freeInstance joins
                // this thread before it clears them.
                std::lock_guard<std::mutex> guard (workLock);
                workerInterface->work (lilv_instance_get_handle (instance), &Lv2Instance::respond, this, size, request.data());
            };
            if (! serialisedWork)
            {
                work();
                workDone.fetch_add (1, std::memory_order_release);
                continue;
            }
            for (;;)
            {
                // Tried in a loop and not waited for: the owner that frees the instance may hold
                // runLock while it joins this thread, and waiting here would lock both for good.
                if (runLock.tryEnter())
                {
                    work();
                    runLock.exit();
                    break;
                }
                // Checked after each failed try, so a request that is waiting for a gap still
                // finishes when the instance is being freed.
                if (stopWorker)
                {
                    work();
                    break;
                }
                // Gives the processor to other threads between tries, as the lock may be held for
                // a whole run.
                std::this_thread::yield();
            }
            workDone.fetch_add (1, std::memory_order_release);
        }
    }

    //==========================================================================
    static const void* portValue (const char* symbol, void* userData, uint32_t* size, uint32_t* type)
    {
        // Lilv asks for the value of each control port by symbol while it saves a state.
        auto& self = *static_cast<Lv2Instance*> (userData);
        for (const auto& port : self.ports)
            if (port.kind == PortInfo::Kind::control && port.input && port.symbol == juce::String::fromUTF8 (symbol))
            {
                auto& value = self.controlValues[port.index];
                // The current parameter value is stored in the port's own slot, because lilv reads
                // through the returned pointer after this function has ended. The caller's runLock
                // keeps a run from using the slot meanwhile.
                value = self.parameterOfPort[port.index]->plain.load();
                *size = sizeof (float);
                *type = urid (LV2_ATOM__Float);
                return &value;
            }
        *size = 0;
        *type = 0;
        // Null with size and type 0 tells lilv that the port has no value to save, as for outputs.
        return nullptr;
    }

    static void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
    {
        // The counterpart of portValue during a restore. Float, double, int and bool are taken
        // when the size fits the type, and anything else is ignored.
        auto& self = *static_cast<Lv2Instance*> (userData);
        float v = 0.0f;
        if (type == urid (LV2_ATOM__Float) && size == sizeof (float))
            std::memcpy (&v, value, sizeof (v));
        else if (type == urid (LV2_ATOM__Double) && size == sizeof (double))
        {
            double d = 0.0;
            std::memcpy (&d, value, sizeof (d));
            v = (float) d;
        }
        else if ((type == urid (LV2_ATOM__Int) || type == urid (LV2_ATOM__Bool)) && size == sizeof (int32_t))
        {
            int32_t i = 0;
            std::memcpy (&i, value, sizeof (i));
            v = (float) i;
        }
        else
            return;
        // The value goes to the parameter, which runChunk copies to the port before the next run.
        // A symbol the plug-in no longer has matches nothing.
        for (const auto& port : self.ports)
            if (port.kind == PortInfo::Kind::control && port.input && port.symbol == juce::String::fromUTF8 (symbol))
                self.parameterOfPort[port.index]->setPlainNotifyingHost (v);
    }

    // The folder for files a plug-in stores with its state. The hash of the URI keeps two plug-ins
    // of the same name apart, and the name is first reduced to characters allowed in a file name.
    juce::File folderForFiles() const
    {
        const auto uri = juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (plugin)));
        auto folder = stateFolder.getChildFile ("LV2").getChildFile (juce::File::createLegalFileName (name) + "-"
                                                                     + juce::String::toHexString (uri.hashCode64()));
        (void) folder.createDirectory();
        return folder;
    }

    /** The state as lilv's text. Caller holds runLock. */
    juce::String saveStateText()
    {
        if (instance == nullptr)
            return {};
        // Keeps work calls out while the plug-in's data is read. It is taken before World's lock,
        // as in restoreStateText.
        std::lock_guard<std::mutex> workGuard (workLock);
        std::lock_guard<std::recursive_mutex> worldGuard (World::get().lock);
        auto& urids = UridTable::get();
        // Held in a variable because dir points into its text and has to last through the call
        // below.
        const auto folder = folderForFiles().getFullPathName();
        const auto dir = folder.toRawUTF8();
        // The same folder serves for all four directories lilv asks for. The plug-in's own state
        // and the values from portValue both end up in the result.
        auto* state = lilv_state_new_from_instance (plugin, instance, &urids.mapFeature, dir, dir, dir, dir, &Lv2Instance::portValue,
                                                    this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        if (state == nullptr)
            return {};
        auto* text = lilv_state_to_string (World::get().world, &urids.mapFeature, &urids.unmapFeature, state, stateUri, nullptr);
        lilv_state_free (state);
        if (text == nullptr)
            return {};
        // Copied before lilv's text is freed.
        const auto result = juce::String::fromUTF8 (text);
        lilv_free (text);
        return result;
    }

    /** Restores a text saveStateText made; anything else changes nothing. Caller holds runLock. */
    void restoreStateText (const juce::String& text)
    {
        if (instance == nullptr || text.isEmpty())
            return;
        std::lock_guard<std::mutex> workGuard (workLock);
        std::lock_guard<std::recursive_mutex> worldGuard (World::get().lock);
        auto& urids = UridTable::get();
        // Null for a text lilv cannot read as a state, and then nothing has been touched yet.
        auto* state = lilv_state_new_from_string (World::get().world, &urids.mapFeature, text.toRawUTF8());
        if (state == nullptr)
            return;
        // Passes the port values to setPortValue and the rest to the plug-in's own restore, if it
        // has one.
        lilv_state_restore (state, instance, &Lv2Instance::setPortValue, this, 0, features.data());
        lilv_state_free (state);
    }

    //==========================================================================
    const LilvPlugin* plugin;
    const juce::File stateFolder;
    juce::String name;
    // Must stay above the vectors that follow and above publishedOutputs, which take their size
    // from it when they are initialised.
    std::vector<PortInfo> ports;
    // One slot per port, connected directly to the plug-in's control ports, so it must not be
    // resized while an instance lives.
    std::vector<float> controlValues;
    // The channel in the processing buffer, or -1 for ports that are not audio.
    std::vector<int> channelOfPort;
    std::vector<PortParameter*> parameterOfPort;
    /** Control outputs, and their values after the last run (audio thread writes, the editor reads). */
    std::vector<uint32_t> controlOutputs;
    // A plain array, because atomics cannot be moved and so do not fit a growing vector. The
    // braces set each value to zero.
    std::unique_ptr<std::atomic<float>[]> publishedOutputs
    { new std::atomic<float>[ports.size()] {} };
    std::vector<std::vector<uint64_t>> atomBuffers;
    // Shared by all ports that need them, so the content is only meaningful within one run.
    std::vector<float> scratchIn, scratchOut;
    BusesLayout declaredLayout;
    int latencyPort = -1, midiInput = -1;
    /** The latency port's value after the last run (audio thread writes, the timer reads). */
    std::atomic<int> reportedLatency { 0 };
    int runLength = Lv2PluginFormat::maxRunLength;

    LilvInstance* instance = nullptr;
    double instantiatedRate = 0.0;
    bool active = false;
    /** Set by a run whose output was not finite or beyond runawayLevel; the next prepare makes a fresh instance. */
    bool outputWentBad = false;
    bool everActivated = false;
    // Keeps runs apart from prepare, release, state calls and serialised work. The same thread may
    // enter it twice.
    juce::CriticalSection runLock;

    // The options point at these, hence the exact 32-bit type.
    int32_t minBlock = 1, maxBlock = 0, sequenceSize = 0;
    float optionRate = 48000.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Worker_Schedule schedule {};
    LV2_Log_Log log {};
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;

    const LV2_Worker_Interface* workerInterface = nullptr;
    // Requests go from the plug-in's run to the worker thread, responses the other way.
    MessageRing requests, responses;
    std::vector<uint8_t> workerScratch;
    std::counting_semaphore<> requestsReady { 0 };
    /** Held by a work call and by state saves and restores (after runLock when both are held). */
    std::mutex workLock;
    bool serialisedWork = false;
    /** Work requests queued and work calls finished, for isWorking. */
    std::atomic<juce::uint64> workQueued { 0 }, workDone { 0 };
    /** The inputs of the last blocks, for a block the plug-in cannot run (audio thread only, sized by prepareToPlay). */
    juce::AudioBuffer<float> dryRing;
    // The position after the newest sample in dryRing, before masking.
    uint32_t dryWrite = 0;
    std::atomic<bool> stopWorker { false };
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (Lv2Instance)
};

//==============================================================================
/** The plug-in's own X11 editor, loaded through suil into a window of ours
    that the framework embeds (XEmbed). The editor and the plug-in only talk
    through ports: a control the editor writes sets the parameter exactly (so
    the host counts the change, with the editor's touch as the gesture), and a
    timer sends the editor every control value that moved (inputs from the
    parameters, outputs from the last run) and gives it its idle call. Editors
    that need the plug-in's instance itself (instance or data access) are not
    offered: the instance may be replaced while the editor is open.
    Message thread only. */
class Lv2UiEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // An idle time of 33 ms gives about 30 updates a second. The default size holds until the
    // editor asks for its own.
    static constexpr int idleMs = 33, maxSide = 8192, defaultWidth = 480, defaultHeight = 320;

    /** The editor of this instance, or nothing when its plug-in has no X11
        editor the console can embed (or the editor failed to start). */
    static std::unique_ptr<Lv2UiEditor> create (Lv2Instance& owner)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        auto& w = World::get();
        std::lock_guard<std::recursive_mutex> worldGuard (w.lock);
        auto* uis = lilv_plugin_get_uis (owner.plugin);
        if (uis == nullptr)
            return {};
        std::unique_ptr<Lv2UiEditor> editor;
        // The plug-in's editors are tried in turn, and the first that starts is kept.
        LILV_FOREACH (uis, i, uis)
        {
            const auto* ui = lilv_uis_get (uis, i);
            const LilvNode* uiType = nullptr;
            // A result of 0 from lilv means that suil cannot show this type in an X11 window.
            // Editors with an unknown required feature are passed over without being loaded.
            if (lilv_ui_is_supported (ui, suil_ui_supported, w.x11Ui, &uiType) == 0 || uiType == nullptr || ! featuresProvided (ui))
                continue;
            editor.reset (new Lv2UiEditor (owner));
            if (editor->start (ui, uiType))
                break;
            // Destroys what the failed attempt had made before the next one is tried.
            editor.reset();
        }
        lilv_uis_free (uis);
        return editor;
    }

    ~Lv2UiEditor() override
    {
        // First, so that no tick can reach the suil instance once it is freed.
        stopTimer();
        // The editor's own window goes before the window it sits in.
        if (suilInstance != nullptr)
            suil_instance_free (suilInstance);
        if (suilHost != nullptr)
            suil_host_free (suilHost);
    }

    void resized() override { embed.setBounds (getLocalBounds()); }

    /** An editor that sizes its own window (without the resize feature) sizes this one. */
    void childBoundsChanged (juce::Component* child) override
    {
        // Comparing the bounds ends the circle: setSize leads to resized, which sets the same
        // bounds on embed and calls this again, now with nothing to do.
        if (child == &embed && embed.getWidth() > 0 && embed.getHeight() > 0 && embed.getBounds() != getLocalBounds())
            uiAskedForSize (embed.getWidth(), embed.getHeight());
    }

    /** A value the editor wrote to a port (float protocol only): the control's parameter takes it. */
    void portWritten (uint32_t index, uint32_t size, uint32_t protocol, const void* buffer)
    {
        // Protocol 0 stands for a single float. Anything else, or a port number out of range, is
        // ignored before the vectors are indexed.
        if (protocol != 0 || size != sizeof (float) || buffer == nullptr || index >= owner.ports.size())
            return;
        // Null for ports that are not control inputs, so an editor cannot write to those.
        auto* parameter = owner.parameterOfPort[index];
        float value = 0.0f;
        std::memcpy (&value, buffer, sizeof (value));
        if (parameter == nullptr || ! std::isfinite (value))
            return;
        parameter->setPlainNotifyingHost (value);
        // Noted as already sent, so the timer does not return the editor's own change to it.
        lastSent[index] = parameter->plain.load (std::memory_order_relaxed);
    }

private:
    // NaN is unequal to every number, so the first pass of sendMovedValues sends all finite
    // control values.
    explicit Lv2UiEditor (Lv2Instance& o)
        : juce::AudioProcessorEditor (o), owner (o), lastSent (o.ports.size(), std::numeric_limits<float>::quiet_NaN())
    {
        addAndMakeVisible (embed);
        setSize (defaultWidth, defaultHeight);
    }

    // True when each feature the editor requires is in the list; one unknown entry is enough to
    // reject it. An editor that requires nothing passes.
    static bool featuresProvided (const LilvUI* ui)
    {
        static const char* const provided[] = { LV2_URID__map, LV2_URID__unmap, LV2_UI__parent, LV2_UI__resize, LV2_UI__idleInterface,
                                                LV2_UI_PREFIX "makeResident", LV2_OPTIONS__options, LV2_LOG__log };
        auto& w = World::get();
        auto* required = lilv_world_find_nodes (w.world, lilv_ui_get_uri (ui), w.requiredFeature, nullptr);
        bool all = true;
        LILV_FOREACH (nodes, i, required)
        {
            const auto uri = textOf (lilv_nodes_get (required, i));
            all = all && std::any_of (std::begin (provided), std::end (provided), [&] (const char* p)
                                      { return uri == p; });
        }
        lilv_nodes_free (required);
        return all;
    }

    /** Loads the editor into our window. World lock held. */
    bool start (const LilvUI* ui, const LilvNode* uiType)
    {
        auto& urids = UridTable::get();
        // Lilv allocates both paths. Either is null when its URI is not a local file, and both are
        // freed on each way out.
        auto* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        auto* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        if (bundle == nullptr || binary == nullptr)
        {
            lilv_free (bundle);
            lilv_free (binary);
            return false;
        }

        // Kept in a member because the option below points at it for as long as the editor lives.
        rate = (float) owner.optionRate;
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_PARAMETERS__sampleRate), sizeof (float), urid (LV2_ATOM__Float), &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        // Lets the editor ask for a size; 0 reports success even when uiAskedForSize turns the
        // size down.
        resize = { this, [] (LV2UI_Feature_Handle h, int width, int height)
                   {
                       static_cast<Lv2UiEditor*> (h)->uiAskedForSize (width, height);
                       return 0;
                   } };
        log = { this, &discardLog, &discardLogList };
        // The parent feature carries the X11 window id of embed as a pointer value, and the editor
        // opens its window inside that one.
        featureList = {
            { LV2_URID__map, &urids.mapFeature },
            { LV2_URID__unmap, &urids.unmapFeature },
            { LV2_UI__parent, reinterpret_cast<void*> ((uintptr_t) embed.getHostWindowID()) },
            { LV2_UI__resize, &resize },
            { LV2_UI__idleInterface, nullptr },
            { LV2_UI_PREFIX "makeResident", nullptr },
            { LV2_OPTIONS__options, options.data() },
            { LV2_LOG__log, &log },
        };
        // As in buildFeatures, the pointers are taken after the list has its final size, and a
        // null ends them.
        for (auto& f : featureList)
            features.push_back (&f);
        features.push_back (nullptr);

        // The two null arguments are the port subscription callbacks; updates come from
        // sendMovedValues instead.
        suilHost = suil_host_new (&Lv2UiEditor::writePort, &Lv2UiEditor::portIndex, nullptr, nullptr);
        suil_host_set_touch_func (suilHost, &Lv2UiEditor::touch);
        // This object is the controller that suil passes back to writePort, portIndex and touch.
        suilInstance = suil_instance_new (suilHost, this, LV2_UI__X11UI, lilv_node_as_uri (lilv_plugin_get_uri (owner.plugin)),
                                          lilv_node_as_uri (lilv_ui_get_uri (ui)), lilv_node_as_uri (uiType), bundle, binary, features.data());
        lilv_free (bundle);
        lilv_free (binary);
        // The host made above is freed by the destructor when create drops this editor.
        if (suilInstance == nullptr)
            return false;
        // Null for an editor without an idle interface; timerCallback then only sends values.
        idle = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (suilInstance, LV2_UI__idleInterface));
        // Gives the editor the current values at once, without waiting for the first tick.
        sendMovedValues();
        startTimer (idleMs);
        return true;
    }

    void uiAskedForSize (int width, int height)
    {
        // A size that is not positive or exceeds 8192 on a side is ignored, and the window keeps
        // the one it has.
        if (width > 0 && height > 0 && width <= maxSide && height <= maxSide)
            setSize (width, height);
    }

    static void writePort (SuilController controller, uint32_t index, uint32_t size, uint32_t protocol, const void* buffer)
    {
        static_cast<Lv2UiEditor*> (controller)->portWritten (index, size, protocol, buffer);
    }

    // Lets the editor find a port by its symbol. An unknown or null symbol gives LV2's invalid
    // index.
    static uint32_t portIndex (SuilController controller, const char* symbol)
    {
        const auto& self = *static_cast<Lv2UiEditor*> (controller);
        const auto wanted = juce::String::fromUTF8 (symbol != nullptr ? symbol : "");
        for (const auto& port : self.owner.ports)
            if (port.symbol == wanted)
                return port.index;
        return LV2UI_INVALID_PORT_INDEX;
    }

    // Grabbing and releasing a control become the start and end of a host gesture, so the changes
    // between them belong together. Ports without a parameter are skipped.
    static void touch (SuilController controller, uint32_t index, bool grabbed)
    {
        auto& self = *static_cast<Lv2UiEditor*> (controller);
        if (index >= self.owner.ports.size())
            return;
        if (auto* parameter = self.owner.parameterOfPort[index])
        {
            if (grabbed)
                parameter->beginChangeGesture();
            else
                parameter->endChangeGesture();
        }
    }

    /** Tells the editor every control value that differs from what it was last told. */
    void sendMovedValues()
    {
        for (const auto& port : owner.ports)
        {
            if (port.kind != PortInfo::Kind::control)
                continue;
            const auto* parameter = owner.parameterOfPort[port.index];
            // Input controls are read from their parameter and output controls from what the last
            // run published. Both are atomics, so no lock against the audio thread is needed.
            float value = parameter != nullptr ? parameter->plain.load (std::memory_order_relaxed)
                                               : owner.publishedOutputs[port.index].load (std::memory_order_relaxed);
            // Values that are not finite are held back, which also keeps NaN out of lastSent,
            // where it would mark the value as unsent.
            if (! std::isfinite (value) || value == lastSent[port.index])
                continue;
            // Noted before the call, as the editor may answer with a write from inside it, and
            // portWritten's newer entry must not be overwritten.
            lastSent[port.index] = value;
            suil_instance_port_event (suilInstance, port.index, sizeof (float), 0, &value);
        }
    }

    void timerCallback() override
    {
        sendMovedValues();
        // A result other than 0 means that the editor has closed, so it gets no more idle calls.
        if (idle != nullptr && idle->idle != nullptr && idle->idle (suil_instance_get_handle (suilInstance)) != 0)
            idle = nullptr;
    }

    Lv2Instance& owner;
    juce::XEmbedComponent embed { true, true };
    SuilHost* suilHost = nullptr;
    SuilInstance* suilInstance = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    std::vector<float> lastSent;
    float rate = 48000.0f;
    std::vector<LV2_Options_Option> options;
    LV2UI_Resize resize {};
    LV2_Log_Log log {};
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;

    JUCE_DECLARE_NON_COPYABLE (Lv2UiEditor)
};

// Defined down here because it needs the complete Lv2UiEditor. The caller owns the editor it gets.
juce::AudioProcessorEditor* Lv2Instance::createEditor()
{
    if (auto editor = Lv2UiEditor::create (*this))
        return editor.release();
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace

//==============================================================================
Lv2PluginFormat::Lv2PluginFormat (juce::File folder) : stateFolder (std::move (folder)) {}

Lv2PluginFormat::~Lv2PluginFormat() = default;

void Lv2PluginFormat::keepLibrariesLoaded()
{
    // Applies to plug-ins instantiated from now on; libraries already released are not taken
    // again.
    World::get().keepLibraries.store (true);
}

void Lv2PluginFormat::unloadLibrariesWithTheirInstances()
{
    auto& w = World::get();
    std::lock_guard<std::recursive_mutex> guard (w.lock);
    // The flag is cleared under the lock that instantiate also holds, so no instance can add a
    // reference between this and the release. Libraries with living instances stay loaded until
    // the last of those goes.
    w.keepLibraries.store (false);
    w.releaseAllKept();
}

// Adds the plug-in to, or removes it from, the set that instantiate reads. Instances that already
// exist keep their setting.
void Lv2PluginFormat::serialiseWorkOf (const juce::String& uri, bool serialised)
{
    auto& w = World::get();
    std::lock_guard<std::recursive_mutex> guard (w.lock);
    if (serialised)
        w.serialisedWork.insert (uri.toStdString());
    else
        w.serialisedWork.erase (uri.toStdString());
}

bool Lv2PluginFormat::isWorkSerialised (const juce::String& uri)
{
    auto& w = World::get();
    std::lock_guard<std::recursive_mutex> guard (w.lock);
    return w.serialisedWork.count (uri.toStdString()) > 0;
}

bool Lv2PluginFormat::isWorking (const juce::AudioPluginInstance& instance)
{
    // An instance of another plug-in format gives null here, and the answer is false.
    const auto* lv2 = dynamic_cast<const Lv2Instance*> (&instance);
    return lv2 != nullptr && lv2->isWorking();
}

int Lv2PluginFormat::dryBlocksOf (const juce::AudioPluginInstance& instance)
{
    const auto* lv2 = dynamic_cast<const Lv2Instance*> (&instance);
    return lv2 != nullptr ? lv2->dryBlocks.load() : 0;
}

// Reports one description for a URI, but only after the plug-in could be instantiated, activated,
// run on silence and freed. One that cannot be instantiated adds nothing.
void Lv2PluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& uri)
{
    const LilvPlugin* plugin = nullptr;
    {
        // Held for the lookup only. The trial below takes it again where it calls lilv, and runs
        // the plug-in without it.
        std::lock_guard<std::recursive_mutex> guard (World::get().lock);
        plugin = World::get().find (uri);
    }
    if (plugin == nullptr)
        return;

    // Run it once the way the host will, so a plug-in that crashes here is
    // blacklisted by the scanner child instead of crashing the console.
    juce::String error;
    auto instance = Lv2Instance::create (plugin, stateFolder, 48000.0, 512, error);
    if (instance == nullptr)
        return;
    // Includes the silent run, so the plug-in's processing code is exercised too.
    instance->prepareToPlay (48000.0, 512);
    instance->releaseResources();
    const auto description = Lv2Instance::description (plugin);
    // Destroyed before the result is added, so a plug-in that crashes while it is cleaned up is
    // not listed either.
    instance.reset();
    results.add (new juce::PluginDescription (description));
}

// The identifier is an LV2 URI and not a file path, so the question is whether World knows it.
bool Lv2PluginFormat::fileMightContainThisPluginType (const juce::String& uri)
{
    std::lock_guard<std::recursive_mutex> guard (World::get().lock);
    return World::get().find (uri) != nullptr;
}

// Falls back to the URI itself for a plug-in that is not installed, so there is still something to
// show.
juce::String Lv2PluginFormat::getNameOfPluginFromIdentifier (const juce::String& uri)
{
    std::lock_guard<std::recursive_mutex> guard (World::get().lock);
    const auto* plugin = World::get().find (uri);
    return plugin != nullptr ? takeText (lilv_plugin_get_name (plugin)) : uri;
}

bool Lv2PluginFormat::doesPluginStillExist (const juce::PluginDescription& d)
{
    return fileMightContainThisPluginType (d.fileOrIdentifier);
}

// The search paths are ignored, as lilv has already found the installed plug-ins by its own rules.
// What is returned are their URIs, which the other methods take as identifiers.
juce::StringArray Lv2PluginFormat::searchPathsForPlugins (const juce::FileSearchPath&, bool, bool)
{
    std::lock_guard<std::recursive_mutex> guard (World::get().lock);
    juce::StringArray uris;
    const auto* plugins = lilv_world_get_all_plugins (World::get().world);
    LILV_FOREACH (plugins, i, plugins)
    uris.add (juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, i)))));
    return uris;
}

// Calls the callback once, before returning, on each path: with an instance and no error, or with
// null and a reason.
void Lv2PluginFormat::createPluginInstance (const juce::PluginDescription& d, double rate, int block, PluginCreationCallback callback)
{
    const LilvPlugin* plugin = nullptr;
    {
        // Released before create, which takes the lock itself; the plug-in pointer stays valid
        // because World owns it.
        std::lock_guard<std::recursive_mutex> guard (World::get().lock);
        plugin = World::get().find (d.fileOrIdentifier);
    }
    if (plugin == nullptr)
    {
        callback (nullptr, "The LV2 plug-in is not installed.");
        return;
    }
    juce::String error;
    auto instance = Lv2Instance::create (plugin, stateFolder, rate, block, error);
    if (instance == nullptr)
    {
        callback (nullptr, error);
        return;
    }
    callback (std::move (instance), {});
}
