#pragma once

// Shared helpers of the plug-in UI tests: hosts over a temporary data folder with
// the fake formats or the real ones, and scans of the installed plug-ins through
// the scanner child (this test binary started again, see PluginsUiTestMain.cpp).

#include "plugins/PluginHost.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace pluginui
{
inline PluginHost::Options hostOptions (const juce::File& folder, bool realFormats)
{
    PluginHost::Options options;
    options.dataFolder = folder;
    options.addFormats = realFormats ? fakeplugins::addTestFormats : fakeplugins::addFakeFormats;
    return options;
}

/** The non-fake format of that name in the host, or null. */
inline juce::AudioPluginFormat* realFormat (PluginHost& host, const juce::String& name)
{
    for (auto* format : host.formatManager.getFormats())
        if (format->getName() == name && dynamic_cast<fakeplugins::FakePluginFormat*> (format) == nullptr)
            return format;
    return nullptr;
}

/** The fake format of that name in the host, or null. */
inline juce::AudioPluginFormat* fakeFormat (PluginHost& host, const juce::String& name)
{
    for (auto* format : host.formatManager.getFormats())
        if (format->getName() == name && dynamic_cast<fakeplugins::FakePluginFormat*> (format) != nullptr)
            return format;
    return nullptr;
}

/** The code of the first description with that name, 0 when none. */
inline int codeNamed (const PluginHost& host, const juce::String& name)
{
    for (const auto& [code, d] : host.descriptions)
        if (d.name == name)
            return code;
    return 0;
}

/** Adds a description (as a scan would) and rebuilds the lists; returns its code. */
inline int addDescription (PluginHost& host, const juce::PluginDescription& description)
{
    host.knownList.addType (description);
    host.rebuildLists();
    for (const auto& [code, d] : host.descriptions)
        if (d.createIdentifierString() == description.createIdentifierString())
            return code;
    return 0;
}

/** A fake description: name, maker, format, category text, instrument flag. */
inline juce::PluginDescription fakeDescription (const juce::String& name, const juce::String& maker, const juce::String& format,
                                                const juce::String& category = "Effect", bool instrument = false)
{
    juce::PluginDescription d;
    d.name = name;
    d.descriptiveName = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.category = category;
    d.isInstrument = instrument;
    d.fileOrIdentifier = "fake:" + name + ";maker=" + maker + (instrument ? ";layout=instrument" : "");
    d.uniqueId = (int) (d.fileOrIdentifier + format).hashCode();
    d.numInputChannels = instrument ? 0 : 2;
    d.numOutputChannels = 2;
    return d;
}

/** A small focused window, so the process counts as the foreground application
    (under a bare X server nothing else gives it the focus, and popup menus of a
    background process close themselves). */
struct ForegroundWindow : juce::Component
{
    ForegroundWindow()
    {
        setBounds (0, 0, 40, 40);
        setWantsKeyboardFocus (true);
        addToDesktop (0);
        setVisible (true);
        toFront (true);
        grabKeyboardFocus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
};

/** The installed plug-ins the real-plug-in tests scan. */
struct RealSet
{
    juce::Array<juce::File> zamBundles;
    juce::File testBundle { ZANTU_TEST_PLUGIN_BUNDLE };
    juce::StringArray mdaUris;
    bool complete() const { return ! zamBundles.isEmpty() && testBundle.isDirectory() && mdaUris.size() == 5; }
};

/** The five mda LV2 plug-ins: distortion, spatial, limiter, a synth and the drum generator. */
inline const juce::StringArray& mdaNames()
{
    static const juce::StringArray names { "Overdrive", "Stereo", "Limiter", "JX10", "BeatBox" };
    return names;
}

/** Scans the zam VST3 bundles, the test VST3 and the five mda LV2 plug-ins into
    the host's known list through the scanner child. */
inline RealSet scanRealPlugins (PluginHost& host)
{
    RealSet set;
    set.zamBundles = juce::File ("/usr/lib/vst3").findChildFiles (juce::File::findDirectories, false, "Za*.vst3");
    set.zamBundles.sort();
    auto* vst3 = realFormat (host, "VST3");
    auto* lv2 = realFormat (host, "LV2");
    if (vst3 == nullptr || lv2 == nullptr)
        return set;
    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& bundle : set.zamBundles)
        host.knownList.scanAndAddFile (bundle.getFullPathName(), true, found, *vst3);
    if (set.testBundle.isDirectory())
        host.knownList.scanAndAddFile (set.testBundle.getFullPathName(), true, found, *vst3);
    for (const auto& name : mdaNames())
    {
        const auto uri = "http://drobilla.net/plugins/mda/" + name;
        const auto before = found.size();
        host.knownList.scanAndAddFile (uri, true, found, *lv2);
        if (found.size() > before)
            set.mdaUris.add (uri);
    }
    host.knownList.scanFinished();
    host.rebuildLists();
    return set;
}
} // namespace pluginui
