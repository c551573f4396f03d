// A channel with no view writes its settings and its document from its model
// and from what its slots' effects hold, and copies itself into another model
// as much as it is told to.

#include "mixer/Channel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr int standInCode = 7;

/** A built-in effect with one parameter (0..1). */
class StandInEffect final : public InsertEffect
{
public:
    StandInEffect() { setParamsToDefaults(); }
    int typeCode() const override { return standInCode; }
    juce::String name() const override { return "stand-in"; }
    int numParams() const override { return 1; }
    const ParamInfo* paramInfo (int index) const override { return index == 0 ? &info : nullptr; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}

private:
    ParamInfo info { "Amount", 0.0f, 1.0f, 0.5f };
};

/** An audio channel named "Lead" at fader -7 dB, with the stand-in effect in its first slot
    turned to 0.25. */
struct LeadChannel
{
    Channel channel { 0, 3 };

    LeadChannel()
    {
        channel.setIdentityField (&ChannelModel::Identity::name, juce::String ("Lead"));
        ChannelModelTestAccess::setLive (channel.model(), ChannelModel::Live::fader, 0, -7.0);
        ChannelModelTestAccess::setInsertSlot (channel.model(), 0, standInCode, false);
        ChannelModelTestAccess::inserts (channel.model()).exchangeEffect (0, std::make_unique<StandInEffect>());
        channel.effects()[0]->setParamClamped (0, 0.25f);
    }
};
} // namespace

TEST (Channel, writesItsDocumentFromItsModelAndItsEffectsWithNoView)
{
    LeadChannel lead;
    const auto& channel = lead.channel;

    const auto settings = channel.captureSettings();
    EXPECT_DOUBLE_EQ (settings.fader, -7.0);
    EXPECT_EQ (settings.insertId[0], standInCode);
    ASSERT_EQ (settings.insertParams[0].size(), 1u);
    EXPECT_DOUBLE_EQ (settings.insertParams[0][0], 0.25);

    const auto document = channel.writeIdentity();
    EXPECT_EQ (document["name"].toString(), "Lead");
    EXPECT_EQ ((int) document["index"], 3);
    EXPECT_DOUBLE_EQ ((double) document["settings"]["insertParams"][0][0], 0.25);

    // The document read into a fresh channel writes itself again unchanged (its slot stays
    // empty: only a view makes effects, so its captured values are those the model read).
    Channel again { 0, 3 };
    again.model().restoreDocument (document, 64);
    EXPECT_EQ (juce::JSON::toString (again.model().writeDocument(), true), juce::JSON::toString (document, true));
}

TEST (Channel, fillsAnotherModelWithAsMuchAsItIsTold)
{
    LeadChannel lead;
    struct Case
    {
        const char* what;
        Channel::ModelFill fill;
        double fader, param;
    };
    // The target starts at fader 0 with 0.9 remembered for the first slot's effect.
    const Case cases[] = {
        { "everything", Channel::ModelFill::everything, -7.0, 0.25 },
        { "all but the settings", Channel::ModelFill::allButSettings, 0.0, 0.9 },
        { "the controls", Channel::ModelFill::controls, -7.0, 0.9 },
    };
    for (const auto& c : cases)
    {
        ChannelModel target;
        auto held = target.settings();
        held.fader = 0.0;
        held.insertParams[0] = { 0.9 };
        held.insertNp[0] = 1;
        ChannelModelTestAccess::setSettings (target, held);

        lead.channel.fillModel (target, c.fill);
        EXPECT_EQ (target.identity().name, "Lead") << c.what;
        EXPECT_EQ (target.identity().index, 3) << c.what;
        EXPECT_DOUBLE_EQ (target.settings().fader, c.fader) << c.what;
        ASSERT_EQ (target.settings().insertParams[0].size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ (target.settings().insertParams[0][0], c.param) << c.what;
    }
}

// A gesture the engine hears at once changes the model and the record in one call, with no tick
// between: a field left to the next tick would play the old routing for up to two ticks.
TEST (Channel, aGestureTheEngineHearsAtOnceWritesTheModelAndTheRecordTogether)
{
    using Live = ChannelModel::Live;
    struct Case
    {
        const char* what;
        std::function<void (Channel&)> gesture;
        std::function<bool (const Channel&)> modelHolds, recordHolds;
    };
    const Case cases[] = {
        { "input", [] (Channel& c)
          { c.setInput (23); },
          [] (const Channel& c)
          { return c.model().liveInt (Live::input) == 23 && c.settings().inputId == 23; },
          [] (const Channel& c)
          { return c.engine().inputId.load() == 23; } },
        { "output", [] (Channel& c)
          { c.setOutput (9); },
          [] (const Channel& c)
          { return c.model().liveInt (Live::output) == 9 && c.settings().outputId == 9; },
          [] (const Channel& c)
          { return c.engine().outputId.load() == 9; } },
        { "further outputs, none below 1", [] (Channel& c)
          { c.setExtraOutputs ({ 4, 0, -3, 7, 0, 0, 12 }); },
          [] (const Channel& c)
          { return c.settings().outputExtra == std::array<int, 7> { 4, 0, 0, 7, 0, 0, 12 }; },
          [] (const Channel& c)
          { return c.engine().extraOutputs[0].load() == 4 && c.engine().extraOutputs[2].load() == 0
                   && c.engine().extraOutputs[3].load() == 7 && c.engine().extraOutputs[6].load() == 12; } },
        { "application mono", [] (Channel& c)
          { c.setAppMono (true); },
          [] (const Channel& c)
          { return c.settings().appMono; },
          [] (const Channel& c)
          { return c.engine().appMono.load(); } },
        { "further inputs cleared", [] (Channel& c)
          {
              c.setAppMono (true);
              c.editIoExtras ([] (ChannelModel::IoExtras& x)
                              { x.extraInputIds[0] = 5;
                                x.extraAppHashes[1] = 77; });
              c.clearExtraInputs(); },
          [] (const Channel& c)
          { return ! c.settings().appMono && c.settings().extraInputIds[0] == 0 && c.settings().extraAppHashes[1] == -1; },
          [] (const Channel& c)
          { return ! c.engine().appMono.load(); } },
        { "send 3 before the fader", [] (Channel& c)
          { c.setSendPre (2, true); },
          [] (const Channel& c)
          { return c.model().liveOn (Live::sendPre, 2) && c.settings().sendPre[2] && ! c.settings().sendPre[1]; },
          [] (const Channel& c)
          { return c.engine().sendPre[2].load() && ! c.engine().sendPre[1].load(); } },
        { "a send slot out of range", [] (Channel& c)
          { c.setSendPre (4, true);
            c.setSendPre (-1, true); },
          [] (const Channel& c)
          { return ! c.settings().sendPre[4]; },
          [] (const Channel& c)
          { return ! c.engine().sendPre[4].load(); } },
        { "low-pass sidechain, clamped", [] (Channel& c)
          { c.setFilterSidechain (1, { 3, 250.0, 2.0, -20.0, 10.0, 300.0 }); },
          [] (const Channel& c)
          { return c.filterSc (1).src == 3 && c.filterSc (1).amount == 100.0 && c.filterSc (0).src == 0; },
          [] (const Channel& c)
          {
              const auto& f = c.engine().lpfSc;
              return f.src.load() == 3 && f.amount.load() == 1.0f && f.range.load() == 2.0f && f.thresh.load() == -20.0f
                     && f.attack.load() == 10.0f && f.release.load() == 300.0f && c.engine().hpfSc.src.load() == 0;
          } },
        { "high-pass sidechain", [] (Channel& c)
          { c.setFilterSidechain (0, { 103, -40.0, 1.5, -30.0, 5.0, 100.0 }); },
          [] (const Channel& c)
          { return c.filterSc (0).src == 103 && c.filterSc (0).amount == -40.0; },
          [] (const Channel& c)
          { return c.engine().hpfSc.src.load() == 103 && std::abs (c.engine().hpfSc.amount.load() + 0.4f) < 1e-6f
                   && c.engine().hpfSc.release.load() == 100.0f; } },
    };
    for (const auto& k : cases)
    {
        Channel channel { 0, 1 };
        k.gesture (channel);
        EXPECT_TRUE (k.modelHolds (channel)) << k.what;
        EXPECT_TRUE (k.recordHolds (channel)) << k.what;
        EXPECT_FALSE (channel.engine().ready.load()) << k.what << ": no tick ran";
    }
}

// A copy of a built-in effect takes its parameters, key sources (within range) and state values;
// a slot without a hosted plug-in has no hosted state, and a channel with no plug-in host knows
// no hosted code.
TEST (Channel, copiesABuiltInEffectAndAsksThePluginHostOnlyWhenItHasOne)
{
    const auto before = Channel::effectCreator;
    Channel::effectCreator = [] (int code)
    { return code == standInCode ? std::make_unique<StandInEffect>() : nullptr; };
    LeadChannel lead;
    auto& from = *lead.channel.effects()[0];
    from.extraKeySources[0].store (250);
    from.extraKeySources[1].store (9000);
    Channel target { 0, 4 };
    const auto copy = target.copyBuiltInEffect (from);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->typeCode(), standInCode);
    EXPECT_FLOAT_EQ (copy->getParam (0), 0.25f);
    EXPECT_EQ (copy->extraKeySources[0].load(), 250);
    EXPECT_EQ (copy->extraKeySources[1].load(), 6000);
    Channel::effectCreator = before;

    EXPECT_FALSE (lead.channel.hostedStateText (0).has_value());
    EXPECT_FALSE (lead.channel.hostedStateText (1).has_value());
    EXPECT_FALSE (lead.channel.knowsHostedCode (0x40000001));
}
