/*
 * Walks a plug-in's port list in lilv's data under a lock, tallies its audio ports by direction
 * and by whether they must be connected, and turns a shortfall of channels into an error text.
 */
#include "plugins/Lv2PortCounts.h"

#include <lilv/lilv.h>
#include <memory>
#include <mutex>

namespace
{
struct World
{
    World()
        : world (lilv_world_new()),
          audioPort (lilv_new_uri (world, LILV_URI_AUDIO_PORT)),
          inputPort (lilv_new_uri (world, LILV_URI_INPUT_PORT)),
          outputPort (lilv_new_uri (world, LILV_URI_OUTPUT_PORT)),
          optional (lilv_new_uri (world, LV2_CORE__connectionOptional))
    {
        lilv_world_load_all (world);
    }

    ~World()
    {
        for (auto* node : { audioPort, inputPort, outputPort, optional })
            lilv_node_free (node);
        lilv_world_free (world);
    }

    static World& get()
    {
        static World instance;
        return instance;
    }

    std::mutex lock;
    // Declared before the nodes because members initialise in declaration order and each node is
    // created from the world.
    LilvWorld* world;
    LilvNode *audioPort, *inputPort, *outputPort, *optional;

    JUCE_DECLARE_NON_COPYABLE (World)
};
} // namespace

Lv2PortCounts Lv2PortCounts::of (const juce::String& pluginUri)
{
    Lv2PortCounts counts;
    auto& w = World::get();
    std::lock_guard<std::mutex> guard (w.lock);

    auto* uri = lilv_new_uri (w.world, pluginUri.toRawUTF8());
    if (uri == nullptr)
        return counts;
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w.world), uri);
    // Only the lookup node is freed here; the plug-in found belongs to the world, so it is used
    // under the lock and not freed.
    lilv_node_free (uri);
    if (plugin == nullptr)
        return counts;

    counts.found = true;
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool required = ! lilv_port_has_property (plugin, port, w.optional);
        if (lilv_port_is_a (plugin, port, w.audioPort))
        {
            // An audio port that is not an input counts as an output. Two plain inputs and one
            // optional input give audioInputs 3 and requiredAudioInputs 2.
            const bool input = lilv_port_is_a (plugin, port, w.inputPort);
            (input ? counts.audioInputs : counts.audioOutputs)++;
            if (required)
                (input ? counts.requiredAudioInputs : counts.requiredAudioOutputs)++;
        }
    }
    return counts;
}

juce::String Lv2PortCounts::unconnectedError (int connectedInputs, int connectedOutputs) const
{
    // An unknown plug-in also gives an empty text, so check found to tell it from a match.
    if (! found)
        return {};
    // Required counts decide, but the message quotes the declared totals: with 3 inputs, 2 of them
    // required, 2 connected inputs pass and 1 fails.
    if (requiredAudioInputs > connectedInputs || requiredAudioOutputs > connectedOutputs)
        return "Plug-In declares " + juce::String (audioInputs) + " audio inputs and " + juce::String (audioOutputs)
               + " audio outputs, but only " + juce::String (connectedInputs) + " and "
               + juce::String (connectedOutputs) + " can be connected.";
    return {};
}
