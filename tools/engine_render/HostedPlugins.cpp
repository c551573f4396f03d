#include "tools/engine_render/HostedPlugins.h"

#include "plugins/Lv2PluginFormat.h"
#include "plugins/PluginHost.h"

#include <cstdio>
#include <cstdlib>

namespace EngineSoak
{
HostedPlugins::HostedPlugins()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("engine_render_hosted", ""))
{
    (void) folder.createDirectory();
    // The host reads and writes its plug-in list and preferences there, not in the user's.
    setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
}

HostedPlugins::~HostedPlugins()
{
    (void) folder.deleteRecursively();
}

const std::vector<const char*>& HostedPlugins::uris()
{
    static const std::vector<const char*> list {
        "http://lsp-plug.in/plugins/lv2/compressor_stereo",
        "http://lsp-plug.in/plugins/lv2/gate_stereo",
        "http://lsp-plug.in/plugins/lv2/limiter_stereo",
        "http://calf.sourceforge.net/plugins/Reverb",
        "http://calf.sourceforge.net/plugins/Compressor",
        "http://calf.sourceforge.net/plugins/Filter",
        "http://calf.sourceforge.net/plugins/VintageDelay",
    };
    return list;
}

std::vector<int> HostedPlugins::load()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& host = PluginHost::instance();
    host.loadKnownPlugins();
    juce::AudioPluginFormat* lv2 = nullptr;
    for (auto* format : host.formatManager.getFormats())
        if (format->getName() == Lv2PluginFormat::formatName)
            lv2 = format;
    if (lv2 == nullptr)
        return {};
    // The plug-ins' libraries allocate at load what they do not free at
    // unload; kept loaded (the format's default), a sanitized soak's leak
    // check sees that memory still held instead of leaked each time an effect
    // is removed.

    juce::StringArray identifiers;
    for (const auto* uri : uris())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        lv2->findAllTypesForFile (found, uri);
        if (found.isEmpty())
        {
            std::printf ("hosted: %s is not installed (left out)\n", uri);
            continue;
        }
        host.knownList.addType (*found[0]);
        identifiers.add (found[0]->createIdentifierString());
    }
    host.rebuildLists();

    std::vector<int> codes;
    for (const auto& [code, description] : host.descriptions)
        if (identifiers.contains (description.createIdentifierString()))
            codes.push_back (code);
    return codes;
}
} // namespace EngineSoak
