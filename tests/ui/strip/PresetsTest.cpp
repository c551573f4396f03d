// The preset bar's part over a channel, a chooser and a fake host, with no
// strip: a save renews every list of the row (only the saver's shows the saved
// name), a load restores only what exists, and a step names the preset in the
// model before the chooser's change loads it.

#include "mixer/Channel.h"
#include "mixer/ChannelSettings.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripPresets.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
/** One strip's side of the presets: its channel and chooser, and a host that records the
    restores and answers with the lists of the row it is given. */
struct FakePresetHost : StripPresets::Host
{
    FakePresetHost (int type, int index) : channel (type, index) {}

    void applyPreset (const ChannelSettings& settings) override { applied.push_back (settings); }
    void writePresetToModel() override
    {
        channel.model().setPresetName (box.getSelectedId() > 0 ? box.getText() : juce::String());
    }
    juce::String presetNameOf (int id) const override
    {
        const int index = box.indexOfItemId (id);
        return id > 0 && index >= 0 ? box.getItemText (index) : juce::String();
    }
    std::vector<StripPresets*> presetListsInRow() override { return row; }

    Channel channel;
    PresetComboBox box;
    StripPresets presets { channel, box, *this };
    std::vector<StripPresets*> row { &presets };
    std::vector<ChannelSettings> applied;
};

std::vector<juce::String> itemsOf (const juce::ComboBox& box)
{
    std::vector<juce::String> items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.push_back (box.getItemText (i));
    return items;
}
} // namespace

TEST (StripPresetsOverAHost, aSaveRenewsEveryListOfTheRowAndOnlyTheSaverShowsTheSavedName)
{
    testkit::TempDataFolder temp;
    FakePresetHost saver (ChannelStrip::Audio, 1), beside (ChannelStrip::Audio, 2);
    saver.row = beside.row = { &saver.presets, &beside.presets };
    saver.presets.refreshPresetList ({});
    beside.presets.refreshPresetList ({});

    ASSERT_TRUE (saver.presets.savePresetFile ("Warm"));
    EXPECT_EQ (saver.box.getText(), "Warm");
    EXPECT_EQ (saver.channel.model().extras().presetName, "Warm");
    EXPECT_EQ (itemsOf (beside.box), (std::vector<juce::String> { "Default", "Warm" }));
    EXPECT_EQ (beside.box.getText(), "Default");
    EXPECT_EQ (beside.presets.presetCount, 2);
    EXPECT_TRUE (saver.applied.empty() && beside.applied.empty());
}

TEST (StripPresetsOverAHost, aLoadRestoresOnlyAPresetThisStripHas)
{
    testkit::TempDataFolder temp;
    struct Case
    {
        int type;
        const char* name;
        std::optional<int> inputId; // the restored input, none when nothing is restored
    };
    const Case cases[] = {
        { ChannelStrip::Audio, "Default", 1 },
        { ChannelStrip::Instrument, "Default", 17 },
        { ChannelStrip::Aux, "Default", 17 },
        { ChannelStrip::Audio, "Missing", std::nullopt },
        { ChannelStrip::Audio, "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        FakePresetHost side (c.type, 1);
        EXPECT_EQ (side.presets.loadPresetFile (c.name), c.inputId.has_value()) << c.type << c.name;
        ASSERT_EQ (side.applied.size(), c.inputId.has_value() ? 1u : 0u) << c.type << c.name;
        if (c.inputId)
        {
            EXPECT_EQ (side.applied.front().inputId, *c.inputId) << c.type << c.name;
        }
    }
}

TEST (StripPresetsOverAHost, aStepNamesThePresetInTheModelBeforeTheChooserLoadsIt)
{
    testkit::TempDataFolder temp;
    FakePresetHost side (ChannelStrip::Audio, 1);
    for (auto* name : { "Bright", "Dark" })
        ASSERT_TRUE (side.presets.savePresetFile (name));
    side.presets.refreshPresetList ({});
    std::vector<juce::String> namedWhenChanged;
    side.box.onChange = [&]
    { namedWhenChanged.push_back (side.channel.model().extras().presetName); };

    side.presets.selectAdjacentPreset (-1); // wraps from the first to the last
    side.presets.selectAdjacentPreset (-1);
    EXPECT_EQ (namedWhenChanged, (std::vector<juce::String> { "Dark", "Bright" }));
    EXPECT_EQ (side.box.getText(), "Bright");
}
