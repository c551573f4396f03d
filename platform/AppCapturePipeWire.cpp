// Application capture on a PipeWire sound server. One connection with a
// thread loop of its own watches the registry: the playback streams
// ("Stream/Output/Audio" nodes, bound to read their full properties), their
// ports, and the "default" and "settings" metadata. A capture is an input
// stream "Zantu Mix app capture" (stereo float at the graph rate) linked to
// every output port of the application's nodes, so the application still
// plays to its sink. With mute the nodes are moved, through the session
// manager's target metadata, to a null sink of ours that plays nowhere; they
// go back where they were when the capture stops (to the default sink when
// that one is gone), and when the program dies its sink goes and the session
// manager moves them to the default sink. The silent sink is a virtual sink,
// which the session manager never takes as the default, and it is removed
// when no capture mutes through it any more.
// Everything touching PipeWire objects runs under the thread loop's lock; the
// stream's process callback runs on the loop's thread.

#include "platform/AppCapture.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/utils/result.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace platform
{
namespace
{
/** Texts from other programs are read at most this long. */
constexpr size_t maxPropertyBytes = 256;
constexpr int connectTimeoutMs = 2000;
constexpr int portsTimeoutMs = 3000;
constexpr int captureBlockFrames = 256;
constexpr int moveBackTimeoutMs = 2000;

juce::String boundedText (const spa_dict* props, const char* key)
{
    const char* value = props != nullptr ? spa_dict_lookup (props, key) : nullptr;
    if (value == nullptr)
        return {};
    return juce::String::fromUTF8 (value, (int) strnlen (value, maxPropertyBytes)).trim();
}

/** A positive decimal number below 2^31, else 0. */
int boundedPid (const spa_dict* props, const char* key)
{
    const auto text = boundedText (props, key);
    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
        return 0;
    const auto value = text.getLargeIntValue();
    return value > 0 && value <= std::numeric_limits<int>::max() ? (int) value : 0;
}

class PipeWireBackend;

/** The application properties of a playback stream's node or of the client that made it. */
struct AppProperties
{
    juce::String binary, name;
    int pid = 0;

    void read (const spa_dict* props)
    {
        binary = boundedText (props, PW_KEY_APP_PROCESS_BINARY);
        name = boundedText (props, PW_KEY_APP_NAME);
        pid = boundedPid (props, PW_KEY_APP_PROCESS_ID);
        // The server's own record of the peer process is the better one.
        if (const int peer = boundedPid (props, PW_KEY_SEC_PID); peer > 0)
            pid = peer;
    }
};

struct StreamNode
{
    pw_proxy* proxy = nullptr;
    spa_hook listener {};
    AppProperties app;
    juce::String nodeName;
    uint32_t client = SPA_ID_INVALID;
    PipeWireBackend* owner = nullptr;
    uint32_t id = 0;
};

struct Client
{
    pw_proxy* proxy = nullptr;
    spa_hook listener {};
    AppProperties app;
};

struct Port
{
    uint32_t node = 0;
    bool output = false;
    bool monitor = false;
    juce::String channel;
};

class PipeWireTap;

class PipeWireBackend final : public AppCaptureBackend
{
public:
    ~PipeWireBackend() override;

    bool connect();

    bool isSupported() const override { return true; }
    juce::String unsupportedReason() const override { return appCaptureUnsupportedText; }
    std::vector<RunningApp> listApplications() override;
    bool lost() const override;
    std::unique_ptr<AppCaptureTap> startCapture (const std::vector<uint32_t>& processes, bool mute, AppCaptureTap::Deliver deliver,
                                                 void* user, juce::String& error) override;

    // Loop thread (registry events) or under the lock.
    void addGlobal (uint32_t id, const char* type, const spa_dict* props);
    void removeGlobal (uint32_t id);
    void nodeInfo (StreamNode& node, const pw_node_info* info);
    void metadataProperty (pw_metadata* which, uint32_t subject, const char* key, const char* value);
    void coreDone (uint32_t id, int seq);
    void coreError (uint32_t id, int seq, int res);

    /** Waits, with the lock held, until the server has handled everything sent so far. */
    bool roundTrip();
    /** Waits with the lock held until test() holds or timeoutMs passes. */
    template <typename Test>
    bool waitFor (Test test, int timeoutMs);

    std::vector<uint32_t> portsOf (uint32_t node, bool output) const;
    juce::String outputTarget (uint32_t node) const;
    void setTarget (uint32_t node, const juce::String& target);
    std::optional<uint32_t> nodeNamed (const juce::String& name) const;
    /** Whether a "target.object" value names a node now (a number is taken as it is). */
    bool targetExists (const juce::String& target) const;
    /** The node name of the sink muted applications play to, made on first use (under the
        lock); empty when it could not be made. It stays while a capture mutes through it. */
    juce::String muteSinkName (bool make = true);
    /** A capture stopped muting (under the lock): the last one removes the silent sink, once the
        server has seen it go, so a later capture never moves streams to a sink on its way out. */
    void releaseMuteSink();
    pw_proxy* muteSink = nullptr;
    int mutingCaptures = 0;

    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener {}, registryListener {};

    std::map<uint32_t, std::unique_ptr<StreamNode>> streams;
    std::map<uint32_t, std::unique_ptr<Client>> clients;
    std::map<uint32_t, Port> ports;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> nodeLinks; // link -> (output node, input node)
    std::map<uint32_t, juce::String> nodeNames; // every node's node.name
    pw_metadata* defaultMetadata = nullptr;
    pw_metadata* settingsMetadata = nullptr;
    spa_hook defaultListener {}, settingsListener {};
    std::map<uint32_t, juce::String> targets; // "target.object" of the default metadata
    double graphRate = 48000.0;
    int syncSeq = 0;
    int doneSeq = -1;
    int lastError = 0;
    int captures = 0;
    const int ownPid = (int) getpid();
};

//==================================================================================================
// Event tables.

void onClientInfo (void* data, const pw_client_info* info)
{
    if (info != nullptr && (info->change_mask & PW_CLIENT_CHANGE_MASK_PROPS) != 0)
        static_cast<Client*> (data)->app.read (info->props);
}

const pw_client_events clientEvents = []
{
    pw_client_events e {};
    e.version = PW_VERSION_CLIENT_EVENTS;
    e.info = onClientInfo;
    return e;
}();

void onNodeInfo (void* data, const pw_node_info* info)
{
    auto* node = static_cast<StreamNode*> (data);
    node->owner->nodeInfo (*node, info);
}

const pw_node_events nodeEvents = []
{
    pw_node_events e {};
    e.version = PW_VERSION_NODE_EVENTS;
    e.info = onNodeInfo;
    return e;
}();

int onMetadataProperty (void* data, uint32_t subject, const char* key, const char*, const char* value);

const pw_registry_events registryEvents = []
{
    pw_registry_events e {};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global = [] (void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
    { static_cast<PipeWireBackend*> (data)->addGlobal (id, type, props); };
    e.global_remove = [] (void* data, uint32_t id)
    { static_cast<PipeWireBackend*> (data)->removeGlobal (id); };
    return e;
}();

const pw_core_events coreEvents = []
{
    pw_core_events e {};
    e.version = PW_VERSION_CORE_EVENTS;
    e.done = [] (void* data, uint32_t id, int seq)
    { static_cast<PipeWireBackend*> (data)->coreDone (id, seq); };
    e.error = [] (void* data, uint32_t id, int seq, int res, const char*)
    { static_cast<PipeWireBackend*> (data)->coreError (id, seq, res); };
    return e;
}();

//==================================================================================================
PipeWireBackend::~PipeWireBackend()
{
    if (loop != nullptr)
        pw_thread_loop_stop (loop);
    for (auto& [id, node] : streams)
    {
        spa_hook_remove (&node->listener);
        pw_proxy_destroy (node->proxy);
    }
    streams.clear();
    if (muteSink != nullptr)
        pw_proxy_destroy (muteSink);
    for (auto& [id, client] : clients)
    {
        spa_hook_remove (&client->listener);
        pw_proxy_destroy (client->proxy);
    }
    clients.clear();
    if (defaultMetadata != nullptr)
    {
        spa_hook_remove (&defaultListener);
        pw_proxy_destroy ((pw_proxy*) defaultMetadata);
    }
    if (settingsMetadata != nullptr)
    {
        spa_hook_remove (&settingsListener);
        pw_proxy_destroy ((pw_proxy*) settingsMetadata);
    }
    if (registry != nullptr)
    {
        spa_hook_remove (&registryListener);
        pw_proxy_destroy ((pw_proxy*) registry);
    }
    if (core != nullptr)
    {
        spa_hook_remove (&coreListener);
        pw_core_disconnect (core);
    }
    if (context != nullptr)
        pw_context_destroy (context);
    if (loop != nullptr)
        pw_thread_loop_destroy (loop);
}

bool PipeWireBackend::connect()
{
    loop = pw_thread_loop_new ("Zantu Mix capture", nullptr);
    if (loop == nullptr)
        return false;
    context = pw_context_new (pw_thread_loop_get_loop (loop), nullptr, 0);
    if (context == nullptr || pw_thread_loop_start (loop) != 0)
        return false;
    pw_thread_loop_lock (loop);
    core = pw_context_connect (context, pw_properties_new (PW_KEY_APP_NAME, "Zantu Mix", nullptr), 0);
    bool ok = core != nullptr;
    if (ok)
    {
        pw_core_add_listener (core, &coreListener, &coreEvents, this);
        registry = pw_core_get_registry (core, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener (registry, &registryListener, &registryEvents, this);
        // Twice: the first brings the globals, the second the bound nodes' and metadata's events.
        ok = roundTrip() && roundTrip();
    }
    pw_thread_loop_unlock (loop);
    return ok;
}

bool PipeWireBackend::roundTrip()
{
    const int seq = pw_core_sync (core, PW_ID_CORE, ++syncSeq);
    syncSeq = seq;
    return waitFor ([this, seq]
                    { return doneSeq == seq; },
                    connectTimeoutMs);
}

template <typename Test>
bool PipeWireBackend::waitFor (Test test, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! test())
    {
        if (std::chrono::steady_clock::now() >= end || lastError < 0)
            return test();
        // Registry changes arrive without a signal of ours: look again every 20 ms.
        pw_thread_loop_unlock (loop);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        pw_thread_loop_lock (loop);
    }
    return true;
}

void PipeWireBackend::coreDone (uint32_t id, int seq)
{
    if (id == PW_ID_CORE)
        doneSeq = seq;
    pw_thread_loop_signal (loop, false);
}

void PipeWireBackend::coreError (uint32_t id, int, int res)
{
    if (id == PW_ID_CORE && res == -EPIPE)
        lastError = res;
    pw_thread_loop_signal (loop, false);
}

void PipeWireBackend::addGlobal (uint32_t id, const char* type, const spa_dict* props)
{
    if (type == nullptr)
        return;
    if (std::strcmp (type, PW_TYPE_INTERFACE_Node) == 0)
    {
        nodeNames[id] = boundedText (props, PW_KEY_NODE_NAME);
        if (boundedText (props, PW_KEY_MEDIA_CLASS) != "Stream/Output/Audio")
            return;
        auto node = std::make_unique<StreamNode>();
        node->owner = this;
        node->id = id;
        node->proxy = (pw_proxy*) pw_registry_bind (registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0);
        if (node->proxy == nullptr)
            return;
        pw_proxy_add_object_listener (node->proxy, &node->listener, &nodeEvents, node.get());
        streams[id] = std::move (node);
    }
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Link) == 0)
    {
        const auto out = boundedText (props, PW_KEY_LINK_OUTPUT_NODE), in = boundedText (props, PW_KEY_LINK_INPUT_NODE);
        const auto isId = [] (const juce::String& t)
        { return t.isNotEmpty() && t.length() <= 10 && t.containsOnly ("0123456789"); };
        if (isId (out) && isId (in))
            nodeLinks[id] = { (uint32_t) out.getLargeIntValue(), (uint32_t) in.getLargeIntValue() };
    }
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Client) == 0)
    {
        auto client = std::make_unique<Client>();
        client->proxy = (pw_proxy*) pw_registry_bind (registry, id, PW_TYPE_INTERFACE_Client, PW_VERSION_CLIENT, 0);
        if (client->proxy == nullptr)
            return;
        pw_proxy_add_object_listener (client->proxy, &client->listener, &clientEvents, client.get());
        clients[id] = std::move (client);
    }
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Port) == 0)
    {
        Port port;
        const auto node = boundedText (props, PW_KEY_NODE_ID);
        if (node.isEmpty() || ! node.containsOnly ("0123456789") || node.length() > 10)
            return;
        port.node = (uint32_t) node.getLargeIntValue();
        port.output = boundedText (props, PW_KEY_PORT_DIRECTION) == "out";
        port.monitor = boundedText (props, PW_KEY_PORT_MONITOR) == "true";
        port.channel = boundedText (props, PW_KEY_AUDIO_CHANNEL);
        ports[id] = port;
    }
    else if (std::strcmp (type, PW_TYPE_INTERFACE_Metadata) == 0)
    {
        const auto name = boundedText (props, PW_KEY_METADATA_NAME);
        const bool isDefault = name == "default" && defaultMetadata == nullptr;
        const bool isSettings = name == "settings" && settingsMetadata == nullptr;
        if (! isDefault && ! isSettings)
            return;
        auto* metadata = (pw_metadata*) pw_registry_bind (registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0);
        if (metadata == nullptr)
            return;
        static const pw_metadata_events events = []
        {
            pw_metadata_events e {};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = onMetadataProperty;
            return e;
        }();
        if (isDefault)
        {
            defaultMetadata = metadata;
            pw_metadata_add_listener (metadata, &defaultListener, &events, this);
        }
        else
        {
            settingsMetadata = metadata;
            pw_metadata_add_listener (metadata, &settingsListener, &events, this);
        }
    }
}

int onMetadataProperty (void* data, uint32_t subject, const char* key, const char*, const char* value)
{
    // Both metadata objects share this listener; their keys do not overlap.
    static_cast<PipeWireBackend*> (data)->metadataProperty (nullptr, subject, key, value);
    return 0;
}

void PipeWireBackend::metadataProperty (pw_metadata*, uint32_t subject, const char* key, const char* value)
{
    if (key == nullptr)
    {
        targets.erase (subject);
        return;
    }
    if (std::strcmp (key, "clock.rate") == 0 && subject == PW_ID_CORE && value != nullptr)
    {
        const auto rate = juce::String::fromUTF8 (value, (int) strnlen (value, 16)).getIntValue();
        if (rate >= 8000 && rate <= 768000)
            graphRate = rate;
    }
    else if (std::strcmp (key, "target.object") == 0)
    {
        if (value == nullptr)
            targets.erase (subject);
        else
            targets[subject] = juce::String::fromUTF8 (value, (int) strnlen (value, maxPropertyBytes));
    }
}

void PipeWireBackend::nodeInfo (StreamNode& node, const pw_node_info* info)
{
    if (info == nullptr || (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) == 0)
        return;
    node.app.read (info->props);
    node.nodeName = boundedText (info->props, PW_KEY_NODE_NAME);
    const auto client = boundedText (info->props, PW_KEY_CLIENT_ID);
    node.client = client.isNotEmpty() && client.length() <= 10 && client.containsOnly ("0123456789") ? (uint32_t) client.getLargeIntValue()
                                                                                                     : SPA_ID_INVALID;
}

void PipeWireBackend::removeGlobal (uint32_t id)
{
    if (auto it = streams.find (id); it != streams.end())
    {
        spa_hook_remove (&it->second->listener);
        pw_proxy_destroy (it->second->proxy);
        streams.erase (it);
    }
    if (auto it = clients.find (id); it != clients.end())
    {
        spa_hook_remove (&it->second->listener);
        pw_proxy_destroy (it->second->proxy);
        clients.erase (it);
    }
    ports.erase (id);
    nodeLinks.erase (id);
    nodeNames.erase (id);
    targets.erase (id);
}

std::vector<RunningApp> PipeWireBackend::listApplications()
{
    std::vector<RunningApp> list;
    pw_thread_loop_lock (loop);
    // With the server gone no removal comes any more: what was listed is not running now.
    if (lastError < 0)
    {
        pw_thread_loop_unlock (loop);
        return list;
    }
    for (const auto& [id, node] : streams)
    {
        // What the node does not say, the client that made it does.
        AppProperties app = node->app;
        if (const auto c = clients.find (node->client); c != clients.end())
        {
            const auto& from = c->second->app;
            app.binary = app.binary.isNotEmpty() ? app.binary : from.binary;
            app.name = app.name.isNotEmpty() ? app.name : from.name;
            app.pid = from.pid > 0 ? from.pid : app.pid;
        }
        const auto key = app.binary.isNotEmpty() ? app.binary : app.name;
        if (key.isEmpty() || app.pid <= 0 || app.pid == ownPid)
            continue;
        auto it = std::find_if (list.begin(), list.end(), [&] (const RunningApp& a)
                                { return a.key == key; });
        if (it == list.end())
        {
            list.push_back ({ key, app.name.isNotEmpty() ? app.name : key, {} });
            it = list.end() - 1;
        }
        it->processes.push_back (id);
    }
    pw_thread_loop_unlock (loop);
    for (auto& app : list)
        std::sort (app.processes.begin(), app.processes.end());
    return list;
}

bool PipeWireBackend::lost() const
{
    pw_thread_loop_lock (loop);
    const bool gone = lastError < 0;
    pw_thread_loop_unlock (loop);
    return gone;
}

std::vector<uint32_t> PipeWireBackend::portsOf (uint32_t node, bool output) const
{
    std::vector<uint32_t> found;
    for (const auto& [id, port] : ports)
        if (port.node == node && port.output == output && ! port.monitor)
            found.push_back (id);
    return found;
}

std::optional<uint32_t> PipeWireBackend::nodeNamed (const juce::String& name) const
{
    for (const auto& [id, n] : nodeNames)
        if (n == name)
            return id;
    return std::nullopt;
}

bool PipeWireBackend::targetExists (const juce::String& target) const
{
    // A number may be a serial, which is not tracked here: it is left to the session manager.
    return nodeNamed (target).has_value() || (target.isNotEmpty() && target.containsOnly ("0123456789"));
}

juce::String PipeWireBackend::muteSinkName (bool make)
{
    const auto name = "zantu-app-capture-" + juce::String (ownPid) + "-mute";
    if (! make)
        return name;
    if (muteSink == nullptr)
    {
        // "Audio/Sink/Virtual": streams are moved to it by name, but the session manager never
        // chooses it as the default sink, not even when it is the only sink.
        auto* props = pw_properties_new ("factory.name", "support.null-audio-sink", PW_KEY_NODE_NAME, name.toRawUTF8(), PW_KEY_NODE_DESCRIPTION,
                                         "Zantu Mix captured application", PW_KEY_MEDIA_CLASS, "Audio/Sink/Virtual", "audio.position", "FL,FR",
                                         PW_KEY_OBJECT_LINGER, "false", "node.virtual", "true", PW_KEY_NODE_DRIVER, "false", nullptr);
        muteSink = (pw_proxy*) pw_core_create_object (core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0);
        pw_properties_free (props);
        if (muteSink == nullptr)
            return {};
    }
    if (! waitFor ([&]
                   { return nodeNamed (name).has_value(); },
                   portsTimeoutMs))
        return {};
    return name;
}

void PipeWireBackend::releaseMuteSink()
{
    if (mutingCaptures > 0 && --mutingCaptures > 0)
        return;
    if (muteSink == nullptr)
        return;
    pw_proxy_destroy (muteSink);
    muteSink = nullptr;
    const auto name = muteSinkName (false);
    if (core != nullptr && lastError >= 0)
        waitFor ([&]
                 { return ! nodeNamed (name).has_value(); },
                 portsTimeoutMs);
}

void PipeWireBackend::setTarget (uint32_t node, const juce::String& target)
{
    if (defaultMetadata == nullptr)
        return;
    if (target.isEmpty())
        pw_metadata_set_property (defaultMetadata, node, "target.object", nullptr, nullptr);
    else
        pw_metadata_set_property (defaultMetadata, node, "target.object", nullptr, target.toRawUTF8());
}

//==================================================================================================
class PipeWireTap final : public AppCaptureTap
{
public:
    PipeWireTap (PipeWireBackend& b, Deliver d, void* u) : AppCaptureTap (d, u), backend (b) {}

    /** Under the loop's lock. */
    bool start (const std::vector<uint32_t>& nodes, bool mute, juce::String& error);
    ~PipeWireTap() override;

    bool switchMute (bool mute) override;

    static void process (void* data);

private:
    void release();
    /** Under the loop's lock: the application's streams go to the silent sink, or back. The
        taps and the capture stream stay as they are. */
    bool muteStreams();
    void unmuteStreams();

    PipeWireBackend& backend;
    pw_stream* stream = nullptr;
    spa_hook streamListener {};
    std::vector<pw_proxy*> links;
    std::map<uint32_t, juce::String> movedFrom; // node -> its target before the move
    bool muting = false; // counted in the backend's mutingCaptures
    std::vector<uint32_t> tapped; // the application's nodes
    uint32_t ownNode = SPA_ID_INVALID;
};

void PipeWireTap::process (void* data)
{
    auto* tap = static_cast<PipeWireTap*> (data);
    pw_buffer* b = pw_stream_dequeue_buffer (tap->stream);
    if (b == nullptr)
        return;
    auto* buffer = b->buffer;
    if (buffer->n_datas > 0 && buffer->datas[0].data != nullptr && buffer->datas[0].chunk != nullptr)
    {
        const auto& d = buffer->datas[0];
        const uint32_t offset = std::min (d.chunk->offset, d.maxsize);
        const uint32_t size = std::min (d.chunk->size, d.maxsize - offset);
        const CaptureBufferList::Buffer one { 2, size, static_cast<const uint8_t*> (d.data) + offset };
        const CaptureBufferList list { 1, &one };
        tap->handleInput (&list);
    }
    pw_stream_queue_buffer (tap->stream, b);
}

bool PipeWireTap::start (const std::vector<uint32_t>& nodes, bool mute, juce::String& error)
{
    static const pw_stream_events events = []
    {
        pw_stream_events e {};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.process = PipeWireTap::process;
        return e;
    }();
    auto startFailed = [&error] (int s)
    {
        error = "The capture could not be started (error " + juce::String (s) + ").";
        return false;
    };
    auto refused = [&error] (int s)
    {
        error = "The sound server refused the capture (error " + juce::String (s) + ").";
        return false;
    };

    sampleRate = backend.graphRate;
    const auto nodeName = "zantu-app-capture-" + juce::String (backend.ownPid) + "-" + juce::String (++backend.captures);
    auto* props = pw_properties_new (PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_NODE_NAME, nodeName.toRawUTF8(),
                                     PW_KEY_NODE_AUTOCONNECT, "false", nullptr);
    // Small blocks: the engine's reader keeps only a few of its own blocks buffered, and a
    // player asking for a long latency would otherwise hand over 100 ms at a time.
    pw_properties_setf (props, PW_KEY_NODE_LATENCY, "%d/%d", captureBlockFrames, (int) sampleRate);
    stream = pw_stream_new (backend.core, "Zantu Mix app capture", props);
    if (stream == nullptr)
        return startFailed (-errno);
    pw_stream_add_listener (stream, &streamListener, &events, this);

    uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT (podBuffer, sizeof (podBuffer));
    spa_audio_info_raw info {};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.channels = 2;
    info.rate = (uint32_t) sampleRate;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = { spa_format_audio_raw_build (&builder, SPA_PARAM_EnumFormat, &info) };
    const auto flags = (pw_stream_flags) (PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (const int res = pw_stream_connect (stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1); res < 0)
        return startFailed (res);

    // The stream's node and its two input ports appear once the session manager has set it up.
    uint32_t ownNode = SPA_ID_INVALID;
    std::vector<uint32_t> inputs;
    const bool ready = backend.waitFor (
        [&]
        {
            ownNode = pw_stream_get_node_id (stream);
            inputs = ownNode == SPA_ID_INVALID ? std::vector<uint32_t>() : backend.portsOf (ownNode, false);
            return inputs.size() >= 2;
        },
        portsTimeoutMs);
    if (! ready)
        return startFailed (backend.lastError < 0 ? backend.lastError : -ETIMEDOUT);
    this->ownNode = ownNode;
    tapped = nodes;
    uint32_t inLeft = inputs[0], inRight = inputs[1];
    for (auto id : inputs)
    {
        if (backend.ports[id].channel == "FL")
            inLeft = id;
        else if (backend.ports[id].channel == "FR")
            inRight = id;
    }

    // A tap: every output port of the application's nodes also feeds the capture.
    for (const auto node : nodes)
    {
        const auto outs = backend.portsOf (node, true);
        for (size_t i = 0; i < outs.size(); ++i)
        {
            const auto& channel = backend.ports[outs[i]].channel;
            std::vector<uint32_t> to;
            if (channel == "FL")
                to = { inLeft };
            else if (channel == "FR")
                to = { inRight };
            else if (channel == "MONO" || outs.size() == 1)
                to = { inLeft, inRight };
            else
                to = { i % 2 == 0 ? inLeft : inRight };
            for (const auto in : to)
            {
                const auto outText = juce::String (outs[i]), inText = juce::String (in);
                auto* linkProps = pw_properties_new (PW_KEY_LINK_OUTPUT_PORT, outText.toRawUTF8(), PW_KEY_LINK_INPUT_PORT, inText.toRawUTF8(),
                                                     PW_KEY_OBJECT_LINGER, "false", nullptr);
                auto* link = (pw_proxy*) pw_core_create_object (backend.core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK,
                                                                &linkProps->dict, 0);
                pw_properties_free (linkProps);
                if (link == nullptr)
                    return refused (-errno);
                links.push_back (link);
            }
        }
    }
    if (links.empty())
        return refused (-ENOENT);
    if (! backend.roundTrip())
        return refused (backend.lastError < 0 ? backend.lastError : -ETIMEDOUT);

    if (mute && ! muteStreams())
        return refused (backend.lastError < 0 ? backend.lastError : -ETIMEDOUT);
    return true;
}

void PipeWireTap::release()
{
    // The taps go first, so the application's ports feed only its own sink again; then the
    // stream, then the application moves back, and the server has seen it all before the next
    // capture is made.
    for (auto* link : links)
        pw_proxy_destroy (link);
    links.clear();
    if (stream != nullptr)
    {
        spa_hook_remove (&streamListener);
        pw_stream_destroy (stream);
        stream = nullptr;
    }
    unmuteStreams();
}

bool PipeWireTap::muteStreams()
{
    if (muting)
        return true;
    ++backend.mutingCaptures;
    muting = true;
    const auto sinkName = backend.muteSinkName();
    if (sinkName.isEmpty())
        return false;
    // The session manager takes a target by its node name and moves the streams there.
    for (const auto node : tapped)
    {
        const auto it = backend.targets.find (node);
        movedFrom[node] = it != backend.targets.end() ? it->second : juce::String();
        backend.setTarget (node, sinkName);
    }
    return true;
}

void PipeWireTap::unmuteStreams()
{
    // A sink that went meanwhile is not asked for: the session manager then picks the default.
    for (const auto& [node, target] : movedFrom)
        if (backend.streams.count (node) != 0)
            backend.setTarget (node, target.isEmpty() || backend.targetExists (target) ? target : juce::String());
    if (! movedFrom.empty() && backend.core != nullptr)
    {
        // A capture made while the session manager still moves the streams back can leave the
        // graph stalled, and the silent sink must not go while a stream still plays to it: wait
        // until every one plays to a sink again (the taps into the capture aside) and none to
        // the silent one.
        const auto sink = backend.nodeNamed (backend.muteSinkName (false));
        backend.waitFor (
            [&]
            {
                std::set<uint32_t> relinked;
                for (const auto& [link, ends] : backend.nodeLinks)
                {
                    if (movedFrom.count (ends.first) == 0 || ends.second == ownNode)
                        continue;
                    if (sink.has_value() && ends.second == *sink)
                        return false;
                    relinked.insert (ends.first);
                }
                return relinked.size() == movedFrom.size();
            },
            moveBackTimeoutMs);
    }
    movedFrom.clear();
    if (muting)
    {
        muting = false;
        backend.releaseMuteSink();
    }
}

bool PipeWireTap::switchMute (bool mute)
{
    pw_thread_loop_lock (backend.loop);
    bool done = stream != nullptr && backend.lastError >= 0;
    if (done)
    {
        if (mute)
            done = muteStreams();
        else
            unmuteStreams();
    }
    pw_thread_loop_unlock (backend.loop);
    return done;
}

PipeWireTap::~PipeWireTap()
{
    pw_thread_loop_lock (backend.loop);
    release();
    pw_thread_loop_unlock (backend.loop);
}

std::unique_ptr<AppCaptureTap> PipeWireBackend::startCapture (const std::vector<uint32_t>& processes, bool mute, AppCaptureTap::Deliver deliver,
                                                              void* user, juce::String& error)
{
    pw_thread_loop_lock (loop);
    auto tap = std::make_unique<PipeWireTap> (*this, deliver, user);
    const bool started = tap->start (processes, mute, error);
    pw_thread_loop_unlock (loop);
    if (! started)
        return nullptr; // the tap's destructor undoes what was made
    return tap;
}
} // namespace

namespace
{
/** Whether the server's socket is there: the lister asks every few seconds while there is no
    server, and a look at a file costs less than a connection tried in vain. */
bool serverSocketExists()
{
    const char* remote = std::getenv ("PIPEWIRE_REMOTE");
    const juce::String name (remote != nullptr && *remote != 0 ? remote : "pipewire-0");
    if (juce::File::isAbsolutePath (name))
        return juce::File (name).exists();
    const char* dir = std::getenv ("PIPEWIRE_RUNTIME_DIR");
    if (dir == nullptr || *dir == 0)
        dir = std::getenv ("XDG_RUNTIME_DIR");
    if (dir == nullptr || *dir == 0 || ! juce::File::isAbsolutePath (dir))
        return true; // the library knows other places; let it look
    return juce::File (juce::String (dir)).getChildFile (name).exists();
}
} // namespace

std::unique_ptr<AppCaptureBackend> createPipeWireCaptureBackend()
{
    if (! serverSocketExists())
        return nullptr;
    static const bool initialised = []
    {
        pw_init (nullptr, nullptr);
        return true;
    }();
    juce::ignoreUnused (initialised);
    auto backend = std::make_unique<PipeWireBackend>();
    if (! backend->connect())
        return nullptr;
    return backend;
}
} // namespace platform
