// A channel's insert slots restored from a document and carried between slots
// and channels with no strip: a restored built-in effect is made and prepared
// for the engine the channel joined before the audio thread can reach it; a
// copy or move takes the effect (or a fresh copy of it), its values and
// state, its bypass and a plug-in's loading bookkeeping along, and a move
// empties the slot it left; every slot's bypass reaches the engine's record at
// a restore, a slot that keeps its effect keeps its editor size, and an empty
// slot holds no bypass.

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/Channel.h"
#include "mixer/HostedPluginLoading.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace
{
constexpr int eqCode = 2, delayCode = 7, hostedCode = 0x40000007;
/** Not the engine's default rate, so a prepare with anything but the engine's rate shows. */
constexpr double rate = 44100.0;
constexpr int block = 128;
constexpr int iconCount = 64;

const ParamInfo amountInfo { "Amount", 0.0f, 10.0f, 0.0f };

/** A built-in effect or a hosted plug-in as the test makes it: one parameter, one state value,
    and what it was prepared with. */
class ProbeEffect final : public InsertEffect
{
public:
    explicit ProbeEffect (int code) : code (code) { setParamsToDefaults(); }
    int typeCode() const override { return code; }
    juce::String name() const override { return code >= hostedCode ? "Far Synth" : "probe"; }
    int numParams() const override { return 1; }
    const ParamInfo* paramInfo (int index) const override { return index == 0 ? &amountInfo : nullptr; }
    void prepare (double sampleRate, int maxBlock) override
    {
        preparedRate = sampleRate;
        preparedBlock = maxBlock;
    }
    void reset() override {}
    void process (float*, float*, int) override {}
    int stateValueCount() const override { return 1; }
    double stateValue (int) const override { return held; }
    void setStateValue (int, double v) override { held = v; }

    const int code;
    double preparedRate = 0.0, held = 0.0;
    int preparedBlock = 0;
    juce::String state;
};

/** The plug-in host's side: loads wait until the test completes them. */
class WaitingLoading final : public HostedPluginLoading
{
public:
    mutable std::vector<std::pair<int, Done>> pending;

    juce::String nameForCode (int) const override { return "Far Synth"; }
    void createEffectAsync (int code, Done done) const override { pending.emplace_back (code, std::move (done)); }
    bool isHosted (const InsertEffect& effect) const override { return effect.typeCode() >= hostedCode; }
    bool isHostedInstrument (const InsertEffect&) const override { return false; }
    bool hasFailed (const InsertEffect&) const override { return false; }
    void switchOnAgain (InsertEffect&) const override {}
    juce::String stateText (InsertEffect& effect) const override { return static_cast<ProbeEffect&> (effect).state; }
    void restoreState (InsertEffect& effect, const juce::String& text) const override { static_cast<ProbeEffect&> (effect).state = text; }

    /** Completes the oldest load waiting with a fresh plug-in of its code. */
    void completeNext()
    {
        auto [code, done] = std::move (pending.front());
        pending.erase (pending.begin());
        done (std::make_unique<ProbeEffect> (code), {});
    }
};

struct SlotFixture : ::testing::Test
{
    SlotFixture() : device (2, 2, rate, block)
    {
        ProgramFlags::processing64.store (true);
        engine.retro.enabled.store (false);
        engine.audioDeviceAboutToStart (&device);
        saved = Channel::effectCreator;
        Channel::effectCreator = [] (int code)
        { return std::make_unique<ProbeEffect> (code); };
        for (auto* c : { &a, &b })
        {
            c->setPluginLoading (&loading);
            c->joinEngine (engine);
        }
    }

    ~SlotFixture() override
    {
        for (auto* c : { &a, &b })
            c->leaveEngine (&engine);
        engine.audioDeviceStopped();
        Channel::effectCreator = saved;
    }

    /** A channel document whose settings put the effects of slots (slot, code, amount) in. */
    static juce::var documentWith (std::vector<std::tuple<int, int, double>> slots)
    {
        ChannelModel source (0, 1);
        auto s = source.settings();
        for (const auto& [k, code, amount] : slots)
        {
            const auto i = (size_t) k;
            s.insertId[i] = code;
            s.insertNp[i] = 1;
            s.insertParams[i] = { amount, 0.5 }; // the parameter, then the state value
            s.insertPresetName[i] = "Preset " + juce::String (k);
        }
        ChannelModelTestAccess::setSettings (source, s);
        return source.writeDocument();
    }

    static ProbeEffect* probeIn (Channel& c, int k) { return dynamic_cast<ProbeEffect*> (c.effects()[(size_t) k].get()); }

    OfflineAudioDevice device;
    AudioEngine engine;
    WaitingLoading loading;
    Channel a { 0, 1 }, b { 0, 2 };
    decltype (Channel::effectCreator) saved;
};
} // namespace

TEST_F (SlotFixture, aRestoredBuiltInEffectIsPreparedAtTheEnginesRateAndPublishedWithItsValues)
{
    ASSERT_EQ (engine.sampleRate, rate);
    // A shown slot and a hidden one (slots 5 to 8 have no chooser).
    a.restoreDocument (documentWith ({ { 1, eqCode, 6.0 }, { 6, delayCode, 3.0 } }), iconCount);
    for (const int k : { 1, 6 })
    {
        SCOPED_TRACE (k);
        auto* effect = probeIn (a, k);
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->preparedRate, rate);
        EXPECT_GT (effect->preparedBlock, 0);
        EXPECT_EQ (a.engine().inserts[(size_t) k].load(), effect);
        EXPECT_EQ (effect->presetName, "Preset " + juce::String (k));
        EXPECT_FLOAT_EQ (effect->getParam (0), k == 1 ? 6.0f : 3.0f);
        EXPECT_EQ (effect->held, 0.5);
    }

    // Restoring again keeps an effect of the same code and gives it the new values; a slot the
    // document leaves empty loses its effect.
    auto* kept = probeIn (a, 1);
    a.restoreDocument (documentWith ({ { 1, eqCode, 2.0 } }), iconCount);
    EXPECT_EQ (probeIn (a, 1), kept);
    EXPECT_FLOAT_EQ (kept->getParam (0), 2.0f);
    EXPECT_EQ (a.effects()[6], nullptr);
    EXPECT_EQ (a.engine().inserts[6].load(), nullptr);
}

TEST_F (SlotFixture, aRestoredHostedPluginIsAskedForAndArrivesPreparedWithTheDocumentsState)
{
    ChannelModel source (0, 1);
    auto s = source.settings();
    s.insertId[0] = hostedCode;
    s.insertPluginName[0] = "Far Synth";
    s.insertPluginState[0] = "c3RhdGU=";
    s.insertPresetName[0] = "Warm";
    ChannelModelTestAccess::setSettings (source, s);

    a.restoreDocument (source.writeDocument(), iconCount);
    ASSERT_EQ (loading.pending.size(), 1u);
    EXPECT_EQ (a.inserts().pluginLoadId (0), hostedCode);
    // Restoring again while the load runs asks for nothing more.
    a.restoreDocument (source.writeDocument(), iconCount);
    ASSERT_EQ (loading.pending.size(), 1u);

    loading.completeNext();
    auto* plugin = probeIn (a, 0);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->preparedRate, rate);
    EXPECT_EQ (plugin->state, "c3RhdGU=");
    EXPECT_EQ (plugin->presetName, "Warm");
}

TEST_F (SlotFixture, aCopyToAnotherChannelTakesAFreshEffectWithTheValuesStateAndBypass)
{
    a.restoreDocument (documentWith ({ { 0, eqCode, 7.0 } }), iconCount);
    a.setInsertBypass (0, true);
    b.restoreDocument (documentWith ({ { 0, delayCode, 1.0 } }), iconCount);
    auto* original = probeIn (a, 0);
    auto* pushedDown = probeIn (b, 0);

    b.copyInsertFrom (a, 0, 0, false);

    auto* copy = probeIn (b, 0);
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy, original);
    EXPECT_EQ (copy->typeCode(), eqCode);
    EXPECT_FLOAT_EQ (copy->getParam (0), 7.0f);
    EXPECT_EQ (copy->held, 0.5);
    EXPECT_EQ (copy->preparedRate, rate);
    EXPECT_EQ (b.engine().inserts[0].load(), copy);
    EXPECT_TRUE (b.insertSlotBypassed (0));
    EXPECT_TRUE (b.engine().insertBypassed[0].load());
    // The target's own insert moved down a slot; the source keeps its effect.
    EXPECT_EQ (probeIn (b, 1), pushedDown);
    EXPECT_EQ (b.insertSlotId (1), delayCode);
    EXPECT_EQ (probeIn (a, 0), original);
    EXPECT_EQ (a.insertSlotId (0), eqCode);
}

TEST_F (SlotFixture, aMoveToAnotherChannelEmptiesTheSlotItLeftAndTheSlotsBelowMoveUp)
{
    a.restoreDocument (documentWith ({ { 0, eqCode, 4.0 }, { 1, delayCode, 2.0 } }), iconCount);
    a.setInsertBypass (0, true);
    auto* below = probeIn (a, 1);

    a.moveInsertTo (b, 0, 0);

    ASSERT_NE (probeIn (b, 0), nullptr);
    EXPECT_EQ (b.insertSlotId (0), eqCode);
    EXPECT_FLOAT_EQ (probeIn (b, 0)->getParam (0), 4.0f);
    EXPECT_TRUE (b.insertSlotBypassed (0));
    EXPECT_EQ (a.insertSlotId (0), delayCode);
    EXPECT_EQ (probeIn (a, 0), below);
    EXPECT_EQ (a.engine().inserts[0].load(), below);
    EXPECT_FALSE (a.insertSlotBypassed (0)); // the bypass went with the moved insert
    EXPECT_EQ (a.insertSlotId (1), 1);
    EXPECT_EQ (a.effects()[1], nullptr);
    EXPECT_EQ (a.engine().inserts[1].load(), nullptr);
}

TEST_F (SlotFixture, aPluginThatDidNotLoadTravelsWithItsNameAndStateAndIsAskedForWhereItLands)
{
    // Slot 1 remembers a hosted plug-in that failed to load, with its name and state.
    a.restoreDocument (documentWith ({ { 0, eqCode, 1.0 } }), iconCount);
    ChannelModelTestAccess::setInsertSlot (a.model(), 1, hostedCode, false);
    ChannelModelTestAccess::inserts (a.model()).rememberAbsent (1, hostedCode, "Far Synth", a.inserts().absentPresetName (1), "a2VwdA==");

    a.moveInsertTo (b, 1, 0);

    EXPECT_EQ (b.insertSlotId (0), hostedCode);
    EXPECT_EQ (b.inserts().pluginLoadId (0), hostedCode);
    EXPECT_EQ (b.inserts().absentPluginName (0), "Far Synth");
    EXPECT_EQ (b.inserts().queuedPluginState (0), "a2VwdA==");
    for (const int held : { a.inserts().absentPluginId (1), a.inserts().pluginLoadId (1) })
        EXPECT_EQ (held, 0);
    EXPECT_TRUE (a.inserts().absentPluginState (1).isEmpty());
    EXPECT_TRUE (a.inserts().absentPluginName (1).isEmpty());

    ASSERT_EQ (loading.pending.size(), 1u);
    loading.completeNext();
    ASSERT_NE (probeIn (b, 0), nullptr);
    EXPECT_EQ (probeIn (b, 0)->state, "a2VwdA==");
}

TEST_F (SlotFixture, aLoadUnderWayInAMovedSlotStartsAgainWhereItLandsAndTheOldOneLandsNowhere)
{
    ChannelModelTestAccess::setInsertSlot (a.model(), 0, eqCode, false);
    ChannelModelTestAccess::setInsertSlot (a.model(), 1, delayCode, false);
    ChannelModelTestAccess::setInsertSlot (a.model(), 2, hostedCode, false);
    a.startPluginLoad (2, hostedCode, "Far Synth", "bG9hZA==", { 3.0 }, false);
    ASSERT_EQ (loading.pending.size(), 1u);

    a.moveInsert (2, 0);

    EXPECT_EQ (a.insertSlotId (0), hostedCode);
    EXPECT_EQ (a.insertSlotId (1), eqCode);
    EXPECT_EQ (a.insertSlotId (2), delayCode);
    EXPECT_EQ (a.inserts().pluginLoadId (0), hostedCode);
    EXPECT_EQ (a.inserts().pluginLoadId (2), 0);
    ASSERT_EQ (loading.pending.size(), 2u);

    loading.completeNext(); // the load of the slot the plug-in left
    EXPECT_EQ (a.effects()[2], nullptr);
    EXPECT_EQ (a.effects()[0], nullptr);
    loading.completeNext();
    ASSERT_NE (probeIn (a, 0), nullptr);
    EXPECT_EQ (probeIn (a, 0)->state, "bG9hZA==");
    EXPECT_EQ (a.engine().inserts[0].load(), probeIn (a, 0));
}

TEST_F (SlotFixture, everySlotsBypassFromADocumentReachesTheEnginesRecordBeforeAnyTick)
{
    // Shown slots 1 to 4 and hidden 5 to 8 alike: the audio thread reads the record, not the model.
    for (int k = 0; k < ChannelInserts::numSlots; ++k)
    {
        SCOPED_TRACE (k);
        ChannelModel source (0, 1);
        auto s = source.settings();
        s.insertId[(size_t) k] = k % 2 == 0 ? eqCode : delayCode;
        s.insertNp[(size_t) k] = 1;
        s.insertParams[(size_t) k] = { 1.0, 0.5 };
        s.insertBypassed[(size_t) k] = true;
        ChannelModelTestAccess::setSettings (source, s);
        a.restoreDocument (source.writeDocument(), iconCount);
        for (int j = 0; j < ChannelInserts::numSlots; ++j)
        {
            EXPECT_EQ (a.insertSlotBypassed (j), j == k) << "slot " << j;
            EXPECT_EQ (a.engine().insertBypassed[(size_t) j].load(), j == k) << "slot " << j << "'s record";
        }
    }
    a.restoreDocument (documentWith ({}), iconCount);
    for (int j = 0; j < ChannelInserts::numSlots; ++j)
        EXPECT_FALSE (a.engine().insertBypassed[(size_t) j].load()) << "slot " << j << "'s record, restored without";
}

TEST_F (SlotFixture, aSlotMoveKeepsTheEditorSizesOfTheSlotsThatKeepTheirEffectAndNoBypassOnAnEmptySlot)
{
    using Sizes = std::array<std::pair<int, int>, 4>;
    struct Case
    {
        const char* what;
        std::function<void()> move;
        Sizes kept; // a's editor sizes afterwards, 0 x 0 where the effect changed
    };
    const Case cases[] = {
        { "the last slot moved up one", [&]
          { a.moveInsert (3, 2); },
          Sizes { { { 100, 50 }, { 101, 51 }, { 0, 0 }, { 0, 0 } } } },
        { "the first slot moved down one", [&]
          { a.moveInsert (0, 1); },
          Sizes { { { 0, 0 }, { 0, 0 }, { 102, 52 }, { 103, 53 } } } },
        { "a copy from another channel into the last slot", [&]
          { a.copyInsertFrom (b, 0, 3, true); },
          Sizes { { { 100, 50 }, { 101, 51 }, { 102, 52 }, { 0, 0 } } } },
        { "the second slot moved to another channel", [&]
          { a.moveInsertTo (b, 1, 0); },
          Sizes { { { 100, 50 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        a.restoreDocument (documentWith ({ { 0, eqCode, 1.0 }, { 1, delayCode, 2.0 }, { 2, eqCode, 3.0 }, { 3, delayCode, 4.0 } }), iconCount);
        b.restoreDocument (documentWith ({ { 0, eqCode, 5.0 } }), iconCount);
        for (int k = 0; k < 4; ++k)
            a.model().setEditorSize (k, { 100 + k, 50 + k });
        c.move();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (a.model().extras().editorSizes[(size_t) k], c.kept[(size_t) k]) << "slot " << k;
    }

    // Slot 1 is empty but the document gave it a bypass: after a move no empty slot holds one,
    // in the model or the engine's record, wherever the empty slots went.
    for (const auto& [from, to] : { std::pair { 0, 3 }, { 2, 0 }, { 1, 3 }, { 0, 1 } })
    {
        ChannelModel source (0, 1);
        auto s = source.settings();
        for (const int k : { 0, 2 })
        {
            s.insertId[(size_t) k] = k == 0 ? eqCode : delayCode;
            s.insertNp[(size_t) k] = 1;
            s.insertParams[(size_t) k] = { 1.0, 0.5 };
        }
        s.insertBypassed[1] = true;
        ChannelModelTestAccess::setSettings (source, s);
        a.restoreDocument (source.writeDocument(), iconCount);
        a.moveInsert (from, to);
        for (int k = 0; k < 4; ++k)
            if (a.insertSlotId (k) < 2)
            {
                EXPECT_FALSE (a.insertSlotBypassed (k)) << from << " to " << to << ", slot " << k;
                EXPECT_FALSE (a.engine().insertBypassed[(size_t) k].load()) << from << " to " << to << ", slot " << k << "'s record";
            }
    }
}
