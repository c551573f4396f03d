// A mixer's channels with no component: a saved project applied to channels
// made below the views, changed through the web remote's and learned
// controls' entry points (a ChannelRemote over each channel alone) and through
// the document, then saved again, writes every channel as the window writes
// it for the same project and changes, and each channel writes its engine
// record as the window's strips do; a mixer document over the product's
// window-free mixer host (the channel work the window's host runs, with no
// view) saves the whole file the window saves, also for inserts of
// built-in effects and of a plug-in that is not there, sends, a sidechain,
// channel groups and a recalled scene that reorders the channels, and for a
// linked group whose members follow a change the model spreads.

#include "MainFixture.h"

#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "mixer/Channel.h"
#include "mixer/ChannelRemote.h"
#include "mixer/MixerModel.h"
#include "mixer/ModelMixerHost.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/document/FakeSceneHost.h"
#include "ui/look/ChannelIcons.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace
{
/** Fills the mixer model with the channels of a project's "strips", each restored from its
    entry as the mixer host restores a channel, with no component. */
void fillFrom (MixerModel& channels, const juce::var& project)
{
    for (const auto& entry : *project["strips"].getArray())
    {
        auto channel = std::make_shared<Channel> ((int) entry["type"], (int) entry["index"]);
        ModelMixerHost::restoreChannel (*channel, entry, numChannelIcons);
        channels.append (std::move (channel));
    }
}

/** The product's mixer host over a mixer model with no component behind the mixer document
    (the channel work the window's host does, with no view); the program-wide values (tempo,
    pads) and the clock are the fake mixer's, which keeps what it is given. */
struct ChannelMixer
{
    MixerModel mixerModel;
    FakeMixerHost outside;
    ModelMixerHost host { mixerModel, outside, numChannelIcons };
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

/** The web remote's and learned controls' entry points over a channel of the mixer model with
    no strip (a change spreads to the channel's group there). */
ChannelRemote remoteOf (const MixerModel& channels, int type, int index)
{
    return ChannelRemote (channelOf (channels, type, index), channels);
}

constexpr int eqCode = 3, compressorCode = 4, delayCode = 6;
/** A hosted plug-in's code (no such plug-in is installed here: the channel keeps its state). */
constexpr int absentPluginCode = 0x40000000 + 77;
/** The send choice of Sum bus 1, which Aux 1 reads. */
constexpr int sumBusOneSend = 2;

/** The state with entry k in channel group id. */
juce::var withGroup (const juce::var& from, int k, int id)
{
    auto state = from.clone();
    auto entry = state["strips"][k].clone();
    entry.getDynamicObject()->setProperty ("group", id);
    state["strips"].getArray()->set (k, entry);
    return state;
}

/** Where two saved files differ: "strip k key" per differing entry field or setting, or the
    top-level keys; empty when they are the same. */
juce::String differences (const juce::String& aText, const juce::String& bText)
{
    const auto a = juce::JSON::parse (aText), b = juce::JSON::parse (bText);
    juce::StringArray out;
    const auto* as = a["strips"].getArray();
    const auto* bs = b["strips"].getArray();
    if (as == nullptr || bs == nullptr || as->size() != bs->size())
        return "the strip lists";
    for (int k = 0; k < as->size(); ++k)
    {
        const auto& ea = (*as)[k];
        const auto& eb = (*bs)[k];
        for (const auto& p : ea.getDynamicObject()->getProperties())
            if (p.name.toString() != "settings" && juce::JSON::toString (p.value) != juce::JSON::toString (eb[p.name]))
                out.add ("strip " + juce::String (k) + " " + p.name.toString());
        for (const auto& p : ea["settings"].getDynamicObject()->getProperties())
            if (juce::JSON::toString (p.value, true) != juce::JSON::toString (eb["settings"][p.name], true))
                out.add ("strip " + juce::String (k) + " " + p.name.toString() + ": " + juce::JSON::toString (p.value, true) + " / "
                         + juce::JSON::toString (eb["settings"][p.name], true));
    }
    for (const auto& p : a.getDynamicObject()->getProperties())
        if (p.name.toString() != "strips" && juce::JSON::toString (p.value) != juce::JSON::toString (b[p.name]))
            out.add (p.name.toString() + ": " + juce::JSON::toString (p.value, true) + " / " + juce::JSON::toString (b[p.name], true));
    return out.joinIntoString ("; ");
}

juce::var groupObject (int id, const juce::String& name, juce::uint32 colour)
{
    auto* g = new juce::DynamicObject();
    g->setProperty ("id", id);
    g->setProperty ("name", name);
    g->setProperty ("colour", juce::String::toHexString ((juce::int64) colour));
    return juce::var (g);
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
    // A file that gives the master (which has no input) further inputs and application mono:
    // the channel restored keeps none.
    edit (4, 1, [] (juce::DynamicObject&, juce::DynamicObject& s)
          {
              s.setProperty ("extraInputIds", juce::Array<juce::var> { 3, 4 });
              s.setProperty ("appMono", true); });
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
    ModelMixerHost::restoreChannel (channels[2], document["strips"][2], numChannelIcons);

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
    EXPECT_EQ (channelOf (channels, 4, 1).settings().extraInputIds[0], 0);
    EXPECT_FALSE (channelOf (channels, 4, 1).settings().appMono);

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
    MixerDocument alone (mixer.host);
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

TEST_F (ChannelsWithoutView, insertsSendsASidechainGroupsAndASceneSaveAsTheWindowSavesThem)
{
    main = std::make_unique<MainComponent>();

    // The project: inserts of built-in effects (one bypassed) and of a plug-in this machine does
    // not have, sends to the Aux (pre-fader, muted), a high-pass that follows another channel,
    // two channel groups; as the window saves it once its strips run their effects.
    auto edited = main->document->captureMixerState (false).clone();
    edited = withSettings (edited, 0, [] (ChannelSettings& s)
                           {
        s.insertId[0] = eqCode;
        s.insertId[1] = compressorCode;
        s.insertBypassed[1] = true;
        s.sendId[0] = sumBusOneSend;
        s.sendLevel[0] = -8.0;
        s.sendPre[0] = true; });
    edited = withSettings (edited, 1, [] (ChannelSettings& s)
                           {
        s.insertId[0] = absentPluginCode;
        s.insertPluginName[0] = "Absent Verb";
        s.insertPluginState[0] = "c3RhdGUgb2YgdGhlIHBsdWctaW4=";
        s.insertId[2] = delayCode;
        s.hpfSc.src = 0 * 100 + 1 + 1; // Audio 1 keys it
        s.hpfSc.amount = 40.0;
        s.sendId[1] = sumBusOneSend;
        s.sendLevel[1] = -20.0;
        s.sendMuted[1] = true; });
    edited = withGroup (withGroup (withGroup (edited, 0, 1), 1, 1), 2, 2);
    juce::Array<juce::var> groups { groupObject (1, "Drums", 0xff3366aa), groupObject (2, "Keys", 0xff66aa33) };
    edited.getDynamicObject()->setProperty ("trackGroups", groups);
    main->document->applyMixerState (edited);
    main->heartbeat.timerCallback();
    const auto savedProject = MixerDocument::toJson (main->document->captureMixerState (false));

    // A second scene, as the window writes one: the delay gone from Audio 2, Audio 3 out of its
    // group and after Audio 4, a send level moved.
    auto other = withSettings (juce::JSON::parse (savedProject), 1, [] (ChannelSettings& s)
                               {
        s.insertId[2] = 0;
        s.insertParams[2].clear();
        s.insertNp[2] = 0;
        s.sendLevel[1] = -3.0; });
    other = withGroup (other, 2, 0);
    {
        auto* entries = other["strips"].getArray();
        entries->swap (2, 3); // Audio 4 before Audio 3
    }

    // The window: the project opened, the web remote and learning change it, the scene recalled.
    main->document->applyMixerState (juce::JSON::parse (savedProject));
    main->heartbeat.timerCallback();
    main->webRemoteControl.handleCommand (juce::JSON::parse (R"({"c":"set","t":0,"i":1,"p":"bypass0","v":1})"));
    main->learnHost.applyLearnedValue ("0:2/send1", 90, false);
    const auto windowAfterEntryPoints = MixerDocument::toJson (main->document->captureMixerState (false));
    main->sceneDocument->scenes.push_back ({ "Other", other, false });
    main->sceneDocument->recallScene ((int) main->sceneDocument->scenes.size() - 1);
    main->heartbeat.timerCallback();
    const auto windowAfterScene = MixerDocument::toJson (main->document->captureMixerState (false));
    // The window's strips stand in the model's order.
    for (int k = 0; k < main->mixer.channels.size(); ++k)
        EXPECT_EQ (&main->mixer.strips[k]->channel(), &main->mixer.channels[k]) << k;
    EXPECT_EQ (main->mixer.strips[2]->channel().identity().index, 4);

    // The product's mixer model with no component: the same project, changes and scene.
    ChannelMixer mixer;
    MixerDocument alone (mixer.host);
    FakeSceneHost sceneHost;
    SceneDocument scenes (alone, mixer.host, sceneHost);
    alone.applyMixerState (juce::JSON::parse (savedProject));
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), savedProject), "");
    remoteOf (mixer.mixerModel, 0, 1).setToggleFromRemote ("bypass0", true);
    remoteOf (mixer.mixerModel, 0, 2).applyLearnTarget ("send1", 90, false);
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), windowAfterEntryPoints), "");
    EXPECT_TRUE (modelOf (mixer.mixerModel, 0, 1).settings().insertBypassed[0]) << "the remote's bypass arrived";
    scenes.scenes.push_back ({ "Other", other, false });
    scenes.recallScene ((int) scenes.scenes.size() - 1);
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), windowAfterScene), "");

    // The scene arrived, and what it kept stayed.
    EXPECT_LE (modelOf (mixer.mixerModel, 0, 2).settings().insertId[2], 1);
    EXPECT_EQ (modelOf (mixer.mixerModel, 0, 2).settings().insertId[0], absentPluginCode);
    EXPECT_EQ (modelOf (mixer.mixerModel, 0, 2).settings().hpfSc.src, 2);
    EXPECT_EQ (modelOf (mixer.mixerModel, 0, 2).settings().sendLevel[1], -3.0);
    EXPECT_EQ (modelOf (mixer.mixerModel, 0, 3).identity().group, 0);
    EXPECT_EQ (modelOf (mixer.mixerModel, 0, 1).identity().group, 1);
    EXPECT_EQ (mixer.mixerModel[2].identity().index, 4);
}

TEST_F (ChannelsWithoutView, vcaHeadsAboveAChannelAreTheModelsAndItsChannelsWriteTheWindowsRecords)
{
    main = std::make_unique<MainComponent>();

    // Audio 4 leads VCA 1, which Audio 1 follows and Audio 3 follows as the head of VCA 2, which
    // Audio 2 follows: Audio 2 sits under two heads.
    auto project = main->document->captureMixerState (false).clone();
    auto edit = [&project] (int type, int index, double fader, const std::function<void (juce::DynamicObject&)>& links)
    {
        auto* entries = project["strips"].getArray();
        for (auto& entry : *entries)
            if ((int) entry["type"] == type && (int) entry["index"] == index)
            {
                entry = entry.clone();
                auto settings = entry["settings"].clone();
                settings.getDynamicObject()->setProperty ("fader", fader);
                entry.getDynamicObject()->setProperty ("settings", settings);
                links (*entry.getDynamicObject());
                return;
            }
        ADD_FAILURE() << "no entry " << type << ":" << index;
    };
    edit (0, 4, -6.0, [] (juce::DynamicObject& e)
          {
              e.setProperty ("vcaHead", true);
              e.setProperty ("vcaNum", 1); });
    edit (0, 3, -2.5, [] (juce::DynamicObject& e)
          {
              e.setProperty ("vcaHead", true);
              e.setProperty ("vcaNum", 2);
              e.setProperty ("vcaOf", 1); });
    edit (0, 1, -10.0, [] (juce::DynamicObject& e)
          { e.setProperty ("vcaOf", 1); });
    edit (0, 2, 0.0, [] (juce::DynamicObject& e)
          { e.setProperty ("vcaOf", 2); });
    const auto savedProject = MixerDocument::toJson (project);

    main->document->applyMixerState (juce::JSON::parse (savedProject));
    main->layoutStrips (true);
    main->heartbeat.timerCallback();
    const auto windowSaved = MixerDocument::toJson (main->document->captureMixerState (false));

    // The heads the window's strips follow are the model's.
    const auto& window = main->mixer.channels;
    for (int k = 0; k < window.size(); ++k)
    {
        const auto* followed = main->mixer.strips[k]->place.vcaMaster.getComponent();
        EXPECT_EQ (followed != nullptr ? &followed->channel() : nullptr, window.vcaHeadOf (window[k])) << k;
    }

    // The same project on channels with no component: each writes the record its window strip
    // writes, with the heads above it the model's.
    MixerModel channels;
    fillFrom (channels, juce::JSON::parse (savedProject));
    ASSERT_EQ (channels.size(), window.size());
    for (int k = 0; k < channels.size(); ++k)
    {
        std::array<Channel*, MixerModel::maxVcaDepth> heads {};
        const int n = channels.vcaHeadsAbove (channels[k], heads);
        std::array<const ChannelModel*, MixerModel::maxVcaDepth> models {};
        for (int h = 0; h < n; ++h)
            models[(size_t) h] = &heads[(size_t) h]->model();
        channels[k].writeRecordFields (false, std::span (models.data(), (size_t) n));
        SCOPED_TRACE (channels[k].identity().name);
        EXPECT_EQ (channels[k].engine().faderGain.load(), main->mixer.strips[k]->channel().engine().faderGain.load());
        EXPECT_EQ (channels[k].engine().muted.load(), main->mixer.strips[k]->channel().engine().muted.load());
    }
    // The VCA took effect: Audio 2 is at 0 dB - 2.5 dB - 6 dB.
    EXPECT_NEAR (channelOf (channels, 0, 2).engine().faderGain.load(), (float) std::pow (10.0, -8.5 / 20.0), 1e-6f);

    // The product's mixer model with no component saves the file the window saves.
    ChannelMixer mixer;
    MixerDocument alone (mixer.host);
    alone.applyMixerState (juce::JSON::parse (savedProject));
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), windowSaved), "");
}

TEST_F (ChannelsWithoutView, theLinksARestoreFindsBrokenAreMendedAlikeWithAndWithoutTheWindow)
{
    main = std::make_unique<MainComponent>();
    const auto fresh = main->document->captureMixerState (false).clone();

    // Entries of the default mixer: Audio 1-4, Instrument 1, Aux 1, Group 1, Master 1.
    constexpr int audio1 = 0, audio2 = 1, audio3 = 2, audio4 = 3, instrument1 = 4, aux1 = 5;
    using Fields = std::vector<std::pair<const char*, juce::var>>;
    struct Edit
    {
        int entry;
        Fields links;
        int input = 0, output = 0; // 0: as it was
    };
    struct Expect
    {
        int entry;
        const char* key;
        juce::var value;
    };
    struct Case
    {
        const char* what;
        std::vector<Edit> edits;
        std::vector<Expect> after;
    };
    const int sum257In = ChannelStacks::sumBusInput (257), sum257Out = ChannelStacks::sumBusOutput (257);
    const Case cases[] = {
        { "a VCA member whose head is missing leaves",
          { { audio1, { { "vcaOf", 5 } } } },
          { { audio1, "vcaOf", 0 } } },
        { "a stack member whose head is missing leaves and keeps its output",
          { { audio2, { { "stackOf", 300 }, { "stackPrevOut", 9 } }, 0, ChannelStacks::sumBusOutput (300) } },
          { { audio2, "stackOf", 0 }, { audio2, "stackPrevOut", 0 } } },
        { "a member routed off its stack's bus leaves, and its head, left with none, becomes plain",
          { { aux1, { { "stackHead", true }, { "stackOf", 257 }, { "stackCollapsed", true } }, sum257In, 0 },
            { audio3, { { "stackOf", 257 } }, 0, 0 } },
          { { audio3, "stackOf", 0 }, { aux1, "stackHead", false }, { aux1, "stackCollapsed", false } } },
        { "a nested head whose parent stack is missing leaves it and keeps its members",
          { { aux1, { { "stackHead", true }, { "stackOf", 257 }, { "stackParent", 300 } }, sum257In, ChannelStacks::sumBusOutput (300) },
            { audio4, { { "stackOf", 257 } }, 0, sum257Out } },
          { { aux1, "stackParent", 0 }, { aux1, "stackHead", true }, { audio4, "stackOf", 257 } } },
        { "an instrument no Aux reads an output of unfolds its outputs",
          { { instrument1, { { "vstiCollapsed", true } } } },
          { { instrument1, "vstiCollapsed", false } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto project = fresh.clone();
        for (const auto& e : c.edits)
        {
            if (e.input != 0 || e.output != 0)
                project = withSettings (project, e.entry, [&e] (ChannelSettings& s)
                                        {
                                            if (e.input != 0)
                                                s.inputId = e.input;
                                            if (e.output != 0)
                                                s.outputId = e.output; });
            auto entry = project["strips"][e.entry].clone();
            for (const auto& [key, value] : e.links)
                entry.getDynamicObject()->setProperty (key, value);
            project["strips"].getArray()->set (e.entry, entry);
        }
        const auto savedProject = MixerDocument::toJson (project);

        main->document->applyMixerState (juce::JSON::parse (savedProject));
        main->heartbeat.timerCallback();
        const auto windowSaved = MixerDocument::toJson (main->document->captureMixerState (false));

        ChannelMixer mixer;
        MixerDocument alone (mixer.host);
        alone.applyMixerState (juce::JSON::parse (savedProject));
        const auto aloneSaved = MixerDocument::toJson (alone.captureMixerState (false));
        EXPECT_EQ (differences (aloneSaved, windowSaved), "");

        // Both are the mended links.
        for (const auto* saved : { &windowSaved, &aloneSaved })
        {
            const auto file = juce::JSON::parse (*saved);
            for (const auto& x : c.after)
                EXPECT_EQ ((int) file["strips"][x.entry].getProperty (x.key, 0), (int) x.value)
                    << (saved == &windowSaved ? "with the window: " : "without it: ") << x.key << " of entry " << x.entry;
        }
    }
}

TEST_F (ChannelsWithoutView, aLinkedGroupChangedThroughTheEntryPointsSpreadsInTheModelAsInTheWindow)
{
    main = std::make_unique<MainComponent>();

    // Audio 1, 2 and 3 in an enabled group, Audio 3's fader high, Audio 4 outside it.
    auto edited = main->document->captureMixerState (false).clone();
    edited = withSettings (edited, 2, [] (ChannelSettings& s)
                           { s.fader = 4.0; });
    edited = withGroup (withGroup (withGroup (edited, 0, 1), 1, 1), 2, 1);
    juce::Array<juce::var> groups { groupObject (1, "Drums", 0xff3366aa) };
    edited.getDynamicObject()->setProperty ("trackGroups", groups);
    main->document->applyMixerState (edited);
    main->heartbeat.timerCallback();
    const auto savedProject = MixerDocument::toJson (main->document->captureMixerState (false));

    // The entry points: a remote fader (the members follow by its change), a remote mute and a
    // learned solo and phase (the members take them), a learned fader (it moves alone).
    const auto changeThroughEntryPoints = [] (auto&& remoteFader, auto&& remoteToggle, auto&& learned)
    {
        remoteFader (1, -6.5);
        remoteToggle (2, "mute");
        learned (3, "solo", 127, true);
        learned (1, "inv", 127, true);
        learned (2, "fader", 90, false);
    };
    // The document then takes Audio 3 out of the group, and a remote fader up to the top moves
    // Audio 2 alone by its change, within the fader's range.
    const auto afterTheDocument = [] (auto&& remoteFader)
    { remoteFader (1, 6.0); };

    // The window.
    main->document->applyMixerState (juce::JSON::parse (savedProject));
    main->heartbeat.timerCallback();
    const auto windowFader = [this] (int index, double db)
    {
        main->webRemoteControl.handleCommand (juce::JSON::parse (R"({"c":"fader","t":0,"i":)" + juce::String (index) + R"(,"db":)"
                                                                 + juce::String (db) + "}"));
    };
    changeThroughEntryPoints (
        windowFader, [this] (int index, const char* word)
        { main->webRemoteControl.handleCommand (juce::JSON::parse (R"({"c":"set","t":0,"i":)" + juce::String (index)
                                                                   + R"(,"p":")" + word + R"(","v":1})")); },
        [this] (int index, const char* word, int value, bool press)
        { main->learnHost.applyLearnedValue ("0:" + juce::String (index) + "/" + word, value, press); });
    main->heartbeat.timerCallback();
    const auto windowAfterEntryPoints = MixerDocument::toJson (main->document->captureMixerState (false));
    const auto document = withGroup (juce::JSON::parse (windowAfterEntryPoints), 2, 0);
    main->document->applyMixerState (document);
    afterTheDocument (windowFader);
    main->heartbeat.timerCallback();
    const auto windowAfterDocument = MixerDocument::toJson (main->document->captureMixerState (false));

    // The product's mixer model with no component.
    ChannelMixer mixer;
    MixerDocument alone (mixer.host);
    alone.applyMixerState (juce::JSON::parse (savedProject));
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), savedProject), "");
    const auto aloneFader = [&mixer] (int index, double db)
    { remoteOf (mixer.mixerModel, 0, index).setFaderFromRemote (db); };
    changeThroughEntryPoints (
        aloneFader, [&mixer] (int index, const char* word)
        { remoteOf (mixer.mixerModel, 0, index).setToggleFromRemote (word, true); },
        [&mixer] (int index, const char* word, int value, bool press)
        { remoteOf (mixer.mixerModel, 0, index).applyLearnTarget (word, value, press); });
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), windowAfterEntryPoints), "");
    alone.applyMixerState (document);
    afterTheDocument (aloneFader);
    EXPECT_EQ (differences (MixerDocument::toJson (alone.captureMixerState (false)), windowAfterDocument), "");

    // Every change arrived and spread as the group linked it.
    const auto after = juce::JSON::parse (windowAfterEntryPoints);
    const auto entry = [&after] (int k)
    { return after["strips"][k]; };
    EXPECT_DOUBLE_EQ ((double) entry (0)["settings"]["fader"], -6.5);
    EXPECT_NE ((double) entry (1)["settings"]["fader"], -6.5) << "the learned fader moved Audio 2 alone";
    EXPECT_DOUBLE_EQ ((double) entry (2)["settings"]["fader"], -2.5) << "Audio 3 by the remote's change";
    EXPECT_DOUBLE_EQ ((double) entry (3)["settings"]["fader"], 0.0) << "Audio 4 is in no group";
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_TRUE ((bool) entry (k)["mute"]) << k;
        EXPECT_TRUE ((bool) entry (k)["solo"]) << k;
        EXPECT_TRUE ((bool) entry (k)["settings"]["phase"]) << k;
    }
    EXPECT_FALSE ((bool) entry (3)["mute"]);
    const auto last = juce::JSON::parse (windowAfterDocument);
    EXPECT_DOUBLE_EQ ((double) last["strips"][0]["settings"]["fader"], 6.0);
    EXPECT_DOUBLE_EQ ((double) last["strips"][2]["settings"]["fader"], -2.5) << "out of the group by the document";
    EXPECT_DOUBLE_EQ (modelOf (mixer.mixerModel, 0, 3).settings().fader, -2.5);
}
