// The mixer state's format: the keys of each form in their order, the keys
// written only when set, the group list and its colours, the player volume,
// and the plug-in flag the capture sets for its run.

#include "document/MixerDocument.h"
#include "tests/document/FakeMixerHost.h"

#include <gtest/gtest.h>

namespace
{
// Lists the keys in the order they were set, which JUCE's property set keeps. The state must be an
// object, as the pointer is not tested.
juce::StringArray keysOf (const juce::var& state)
{
    juce::StringArray keys;
    for (auto& p : state.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    return keys;
}

struct MixerFixture : ::testing::Test
{
    // The document keeps working on this host, so the host is declared first and outlives it.
    FakeMixerHost host;
    MixerDocument doc { host };

    void SetUp() override
    {
        host.addStrip (0, 1, "Vocal").group = 2;
        host.addStrip (0, 2, "Guitar").group = 2;
        host.addStrip (4, 1, "Master");
        // There are three records but only group 2 has strips, so 1 and 3 must be missing from a
        // capture.
        host.groupList = { { 1, "Unused", 0xff112233, false }, { 2, "Band", 0xff000000, false }, { 3, "Zero", 0, false } };
    }
};
} // namespace

TEST_F (MixerFixture, eachFormWritesItsKeysInTableOrder)
{
    struct Case
    {
        bool forScene, deviceSaved, hardwareSet;
        const char* keys;
    };
    // The first row sets a device and hardware and expects neither key: the working form leaves
    // them out. The scene form writes each of them only when it is set.
    const Case cases[] = {
        { false, true, true, "strips trackGroups tempo samplePads" },
        { true, false, false, "strips trackGroups tempo ioNames ducking playerVolumeDb toolbarKey" },
        { true, true, false, "strips trackGroups tempo audioDevice ioNames ducking playerVolumeDb toolbarKey" },
        { true, true, true, "strips trackGroups tempo audioDevice ioNames ducking playerVolumeDb toolbarKey hardware" },
    };
    for (const auto& c : cases)
    {
        host.savedDevice.reset();
        if (c.deviceSaved)
        {
            host.savedDevice = std::make_unique<juce::XmlElement> ("DEVICESETUP");
            host.savedDevice->setAttribute ("audioDeviceRate", 44100.0);
        }
        // The host is shared by all rows, so this clears what the row before set.
        host.setup = {};
        if (c.hardwareSet)
            host.setup = { { { "Card", 2, 2 } }, "Card" };

        const auto state = doc.captureMixerState (c.forScene);
        EXPECT_EQ (keysOf (state).joinIntoString (" "), c.keys) << "scene " << c.forScene;
        if (c.deviceSaved && c.forScene)
        {
            const auto text = state["audioDevice"].toString();
            EXPECT_TRUE (text.startsWith ("<?xml")) << text;
            EXPECT_FALSE (text.containsChar ('\n')) << text;
            EXPECT_EQ (juce::XmlDocument::parse (text)->getDoubleAttribute ("audioDeviceRate"), 44100.0);
        }
    }
}

TEST_F (MixerFixture, onlyGroupsInUseAreWrittenWithTheirColoursAsBareHex)
{
    const auto state = doc.captureMixerState (false);
    EXPECT_EQ (MixerDocument::toJson (state["trackGroups"]), R"([{"id": 2, "name": "Band", "colour": "ff000000"}])");

    // The Master moves from group 0 to 3, so that record is now written second, after group 2. Its
    // colour 0 is written as one digit, without padding to eight.
    host.strip (2).group = 3;
    EXPECT_EQ (doc.captureMixerState (false)["trackGroups"][1]["colour"].toString(), "0");

    host.stripList.clear();
    const auto empty = doc.captureMixerState (true);
    EXPECT_EQ (MixerDocument::toJson (empty["strips"]), "[]");
    EXPECT_EQ (MixerDocument::toJson (empty["trackGroups"]), "[]");
}

TEST_F (MixerFixture, playerVolumeIsFlooredAtMinus60)
{
    // Gain 1 is 0 dB and 0.5 is about -6.02 dB. One millionth would be -120 dB and is raised to
    // -60; zero and negative gains have no logarithm and get -60 too.
    const std::pair<float, double> cases[] = { { 0.0f, -60.0 }, { 1.0f, 0.0 }, { 1.0e-6f, -60.0 }, { 0.5f, 20.0 * std::log10 (0.5) }, { -1.0f, -60.0 } };
    for (auto [gain, db] : cases)
    {
        host.gain = gain;
        EXPECT_NEAR ((double) doc.captureMixerState (true)["playerVolumeDb"], db, 1.0e-4) << gain;
    }
}

TEST_F (MixerFixture, captureSetsThePluginFlagForItsRunAndPutsItBack)
{
    host.strip (0).inserts[0] = { 0x40000001, false, {}, "FULLSTATE" };
    for (bool before : { false, true })
        for (bool forScene : { false, true })
        {
            host.full = before;
            const auto state = doc.captureMixerState (forScene);
            EXPECT_EQ (host.full, before);
            const auto written = state["strips"][0]["settings"]["inserts"][0]["state"].toString();
            // Pooling the text again gives the key the capture wrote, as the key depends on the
            // text alone. The scene form holds the whole text.
            EXPECT_EQ (written, forScene ? juce::String ("FULLSTATE") : host.pool ("FULLSTATE"));
        }
}

TEST_F (MixerFixture, twoWorkingCapturesOfAnUnchangedMixerAreEqual)
{
    host.strip (1).inserts[3] = { 0x40000002, false, {}, "PLUGIN" };
    // A third has no finite decimal form, so the comparison also checks that such a number is
    // written the same way each time.
    host.strip (0).inserts[1] = { 7, true, { 0.25, 1.0 / 3.0 }, {} };
    EXPECT_EQ (MixerDocument::toJson (doc.captureMixerState (false)), MixerDocument::toJson (doc.captureMixerState (false)));
    EXPECT_EQ (MixerDocument::toJson (doc.captureMixerState (true)), MixerDocument::toJson (doc.captureMixerState (true)));
}
