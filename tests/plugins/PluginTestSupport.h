#pragma once

// Shared fixture of the plug-in tests: a temporary data folder and a host over
// it with the fake formats (or the given ones).

#include "plugins/PluginHost.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace plugintests
{
inline PluginHost::Options fakeOptions (const juce::File& folder)
{
    PluginHost::Options options;
    options.dataFolder = folder;
    options.addFormats = fakeplugins::addFakeFormats;
    return options;
}

class HostFixture : public ::testing::Test
{
protected:
    juce::File folder() const { return temp.root().getChildFile ("ZantuMix"); }
    std::unique_ptr<PluginHost> makeHost() { return std::make_unique<PluginHost> (fakeOptions (folder())); }

    /** Adds the fake plug-in id of format to the host's list and returns its code. */
    static int addFake (PluginHost& host, const juce::String& id, const juce::String& format = "VST3")
    {
        const auto description = fakeplugins::FakePluginFormat (format).describe (id);
        host.knownList.addType (description);
        host.rebuildLists();
        for (const auto& [code, d] : host.descriptions)
            if (d.createIdentifierString() == description.createIdentifierString())
                return code;
        return 0;
    }

    testkit::TempDataFolder temp;
};
} // namespace plugintests
