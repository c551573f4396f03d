// A mixer's channels with no component: a saved project applied to channels
// made below the views, changed through the web remote's and learned
// controls' entry points (a StripRemote over each channel alone) and through
// the document, then saved again, writes every channel as the window writes
// it for the same project and changes, and each channel writes its engine
// record as the window's strips do; a mixer document over those channels
// saves the whole file the window saves.

#include "MainFixture.h"

#include "document/MixerDocument.h"
#include "mixer/Channel.h"
#include "mixer/MixerModel.h"
#include "tests/document/FakeMixerHost.h"
#include "ui/look/ChannelIcons.h"
#include "ui/strip/StripRemote.h"

#include <vector>

namespace
{
/** Fills the mixer model with the channels of a project's "strips", each restored from its
    entry, with no component. */
void fillFrom (MixerModel& channels, const juce::var& project)
{
    for (const auto& entry : *project["strips"].getArray())
    {
        auto channel = std::make_shared<Channel> ((int) entry["type"], (int) entry["index"]);
        channel->model().restoreDocument (entry, numChannelIcons);
        channels.append (std::move (channel));
    }
}

/** The product's mixer model with no component behind the mixer document: each key names a
    channel of the model, whose model writes and restores its entry and holds its insert slots;
    the program-wide values (groups, tempo, pads) and the clock are the fake mixer's, which keeps
    what it is given. */
class ChannelMixer : public FakeMixerHost
{
public:
    MixerModel mixerModel;

    Channel& channel (ChannelKey key)
    {
        for (auto& c : mixerModel.all())
            if (c.get() == key)
                return *c;
        ADD_FAILURE() << "a key of no channel";
        return mixerModel[0];
    }

    std::vector<ChannelKey> channels() override
    {
        std::vector<ChannelKey> keys;
        for (auto& c : mixerModel.all())
            keys.push_back (c.get());
        return keys;
    }
    WeakChannel weakRef (ChannelKey key) override
    {
        return [this, key]() -> ChannelKey
        { return mixerModel.contains (static_cast<const Channel*> (key)) ? key : nullptr; };
    }
    int channelType (ChannelKey key) override { return channel (key).model().identity().type; }
    int channelIndex (ChannelKey key) override { return channel (key).model().identity().index; }
    int channelGroup (ChannelKey key) override { return channel (key).model().identity().group; }
    juce::var writeIdentity (ChannelKey key) override { return channel (key).model().writeDocument(); }
    ChannelKey createChannel (int type, int index) override
    {
        return &mixerModel[mixerModel.append (std::make_shared<Channel> (type, index))];
    }
    void reclaimChannel (ChannelKey) override {}
    bool channelLeaving (ChannelKey) override { return false; }
    void fadeOutThenRemove (const std::vector<ChannelKey>& list) override
    {
        for (auto* key : list)
            mixerModel.remove (channel (key));
    }
    void moveChannel (int from, int to) override { mixerModel.move (from, to); }
    std::vector<InsertSlotState> insertsOf (ChannelKey key, const juce::var& settings) override
    {
        return slotsOf (channel (key).readSettingsOverCapture (settings));
    }
    std::vector<InsertSlotState> currentInserts (ChannelKey key) override { return slotsOf (channel (key).model().capture()); }
    std::optional<juce::String> runningPluginState (ChannelKey, int) override { return std::nullopt; }
    void restoreState (ChannelKey key, const juce::var& entry) override { channel (key).model().restoreDocument (entry, numChannelIcons); }
    void setFadeTarget (ChannelKey key, float target) override { channel (key).engine().loadGainTarget.store (target); }
    int channelInput (ChannelKey key) override { return channel (key).model().settings().inputId; }
    int channelOutput (ChannelKey key) override { return channel (key).model().settings().outputId; }
    void setChannelRouting (ChannelKey, int, int) override { ADD_FAILURE() << "the project's routing is the channels' own"; }
    void setSelected (ChannelKey, bool) override {}
    void assignGroup (const std::vector<ChannelKey>&, int) override {}

private:
    static std::vector<InsertSlotState> slotsOf (const ChannelSettings& settings)
    {
        std::vector<InsertSlotState> slots (ChannelSettings::numInserts);
        for (size_t k = 0; k < slots.size(); ++k)
        {
            slots[k].typeCode = settings.insertId[k];
            slots[k].bypassed = settings.insertBypassed[k];
            slots[k].paramValues = settings.insertParams[k];
            slots[k].stateText = settings.insertPluginState[k];
        }
        return slots;
    }
};

Channel& channelOf (const MixerModel& channels, int type, int index)
{
    for (auto& c : channels.all())
        if (c->model().identity().type == type && c->model().identity().index == index)
            return *c;
    ADD_FAILURE() << "no channel " << type << ":" << index;
    return channels[0];
}

ChannelModel& modelOf (const MixerModel& channels, int type, int index)
{
    return channelOf (channels, type, index).model();
}

/** The web remote's and learned controls' entry points over a channel with no strip. */
StripRemote remoteOf (const MixerModel& channels, int type, int index)
{
    return StripRemote (channelOf (channels, type, index));
}
} // namespace

using ChannelsWithoutView = MainFixture;

TEST_F (ChannelsWithoutView, aSavedProjectChangedThroughTheEntryPointsSavesAsTheWindowSavesIt)
{
    main = std::make_unique<MainComponent>();

    // The saved project: the window's mixer with names, colours, levels, switches and filters a
    // user sets, as its file holds them.
    auto project = main->document->captureMixerState (false).clone();
    auto* entries = project["strips"].getArray();
    ASSERT_NE (entries, nullptr);
    auto edit = [entries] (int type, int index, const std::function<void (juce::DynamicObject&, juce::DynamicObject&)>& change)
    {
        for (auto& entry : *entries)
            if ((int) entry["type"] == type && (int) entry["index"] == index)
            {
                entry = entry.clone();
                auto settings = entry["settings"].clone();
                change (*entry.getDynamicObject(), *settings.getDynamicObject());
                entry.getDynamicObject()->setProperty ("settings", settings);
                return;
            }
        ADD_FAILURE() << "no entry " << type << ":" << index;
    };
    edit (0, 1, [] (juce::DynamicObject& e, juce::DynamicObject& s)
          {
              e.setProperty ("name", "Vox");
              e.setProperty ("colour", "ff3366aa");
              e.setProperty ("icon", 12);
              s.setProperty ("fader", -10.0);
              s.setProperty ("panValue", -20.0);
              s.setProperty ("hpf", 80.0);
              s.setProperty ("inputGain", -3.5); });
    edit (0, 2, [] (juce::DynamicObject& e, juce::DynamicObject& s)
          {
              e.setProperty ("safe", true);
              s.setProperty ("lpf", 12000.0);
              s.setProperty ("phase", true); });
    const auto savedProject = MixerDocument::toJson (project);

    // The window opens the project, then the web remote, two learned controls and the document
    // change it.
    main->document->applyMixerState (juce::JSON::parse (savedProject));
    main->webRemoteControl.handleCommand (juce::JSON::parse (R"({"c":"fader","t":0,"i":1,"db":-12.34})"));
    main->webRemoteControl.handleCommand (juce::JSON::parse (R"({"c":"pan","t":0,"i":2,"v":49.5})"));
    main->webRemoteControl.handleCommand (juce::JSON::parse (R"({"c":"set","t":0,"i":2,"p":"mute","v":1})"));
    main->learnHost.applyLearnedValue ("0:1/gain", 40, false);
    main->learnHost.applyLearnedValue ("0:2/inv", 127, true);
    main->learnHost.applyLearnedValue ("0:3/send0", 77, false);
    auto document = main->document->captureMixerState (false).clone();
    const auto savedAfterEntryPoints = MixerDocument::toJson (document);
    {
        auto changed = document["strips"][2].clone();
        changed.getDynamicObject()->setProperty ("name", "Keys");
        changed.getDynamicObject()->setProperty ("icon", 7);
        document["strips"].getArray()->set (2, changed);
    }
    main->document->applyMixerState (document);
    const auto saved = main->document->captureMixerState (false);

    // The same project and changes on channels with no component.
    MixerModel channels;
    fillFrom (channels, juce::JSON::parse (savedProject));
    remoteOf (channels, 0, 1).setFaderFromRemote (-12.34);
    remoteOf (channels, 0, 2).setPanFromRemote (49.5);
    remoteOf (channels, 0, 2).setToggleFromRemote ("mute", true);
    remoteOf (channels, 0, 1).applyLearnTarget ("gain", 40, false);
    remoteOf (channels, 0, 2).applyLearnTarget ("inv", 127, true);
    remoteOf (channels, 0, 3).applyLearnTarget ("send0", 77, false);
    channels[2].model().restoreDocument (document["strips"][2], numChannelIcons);

    const auto* savedEntries = saved["strips"].getArray();
    ASSERT_NE (savedEntries, nullptr);
    ASSERT_EQ (savedEntries->size(), channels.size());
    for (int k = 0; k < channels.size(); ++k)
        EXPECT_EQ (juce::JSON::toString (channels[k].model().writeDocument()), juce::JSON::toString ((*savedEntries)[(int) k]))
            << "channel " << k;
    // Every change arrived (no row left both sides as they were).
    EXPECT_DOUBLE_EQ (modelOf (channels, 0, 1).settings().fader, -12.3);
    EXPECT_TRUE (modelOf (channels, 0, 2).switches().mute);
    EXPECT_FALSE (modelOf (channels, 0, 2).settings().phase) << "the learned press flips the phase the project set";
    EXPECT_EQ (channels[2].model().identity().name, "Keys");

    // Each channel writes the engine record its window strip writes on a tick.
    main->heartbeat.timerCallback();
    for (int k = 0; k < channels.size(); ++k)
    {
        auto& alone = channels[k];
        auto* strip = main->mixer.strips[k];
        alone.writeRecordFields (false, {});
        const auto& a = alone.engine();
        const auto& w = strip->channel().engine();
        SCOPED_TRACE (strip->channel().identity().name);
        EXPECT_EQ (a.faderGain.load(), w.faderGain.load());
        EXPECT_EQ (a.muted.load(), w.muted.load());
        EXPECT_EQ (a.soloSafe.load(), w.soloSafe.load());
        EXPECT_EQ (a.phaseInvert.load(), w.phaseInvert.load());
        EXPECT_EQ (a.inputGain.load(), w.inputGain.load());
        EXPECT_EQ (a.hpfFreq.load(), w.hpfFreq.load());
        EXPECT_EQ (a.lpfFreq.load(), w.lpfFreq.load());
        EXPECT_EQ (a.inputId.load(), w.inputId.load());
        EXPECT_EQ (a.outputId.load(), w.outputId.load());
        for (size_t s = 0; s < EngineChannel::numSends; ++s)
        {
            EXPECT_EQ (a.sendTarget[s].load(), w.sendTarget[s].load()) << s;
            EXPECT_EQ (a.sendLevel[s].load(), w.sendLevel[s].load()) << s;
        }
        for (size_t m = 0; m < 2; ++m)
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ (a.panMatrix[m][i].load(), w.panMatrix[m][i].load()) << m << " " << i;
        EXPECT_TRUE (a.ready.load());
    }

    // The whole file: the mixer document applies the project to channels it makes with no
    // component, the entry points change them, the document applies its change, and the file it
    // saves after each is the window's (the document's apply would restore a channel the entry
    // points left apart, so the file is compared before it too).
    ChannelMixer mixer;
    MixerDocument alone (mixer);
    alone.applyMixerState (juce::JSON::parse (savedProject));
    ASSERT_EQ (mixer.mixerModel.size(), channels.size());
    remoteOf (mixer.mixerModel, 0, 1).setFaderFromRemote (-12.34);
    remoteOf (mixer.mixerModel, 0, 2).setPanFromRemote (49.5);
    remoteOf (mixer.mixerModel, 0, 2).setToggleFromRemote ("mute", true);
    remoteOf (mixer.mixerModel, 0, 1).applyLearnTarget ("gain", 40, false);
    remoteOf (mixer.mixerModel, 0, 2).applyLearnTarget ("inv", 127, true);
    remoteOf (mixer.mixerModel, 0, 3).applyLearnTarget ("send0", 77, false);
    EXPECT_EQ (MixerDocument::toJson (alone.captureMixerState (false)), savedAfterEntryPoints);
    alone.applyMixerState (document);
    EXPECT_EQ (MixerDocument::toJson (alone.captureMixerState (false)), MixerDocument::toJson (saved));
}
