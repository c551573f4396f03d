// A channel with no view writes its settings and its document from its model
// and from what its slots' effects hold, and copies itself into another model
// as much as it is told to.

#include "mixer/Channel.h"

#include <gtest/gtest.h>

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
        channel.model().setLive (ChannelModel::Live::fader, 0, -7.0);
        channel.model().setInsertSlot (0, standInCode, false);
        channel.effects()[0] = std::make_unique<StandInEffect>();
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
        target.setSettings (held);

        lead.channel.fillModel (target, c.fill);
        EXPECT_EQ (target.identity().name, "Lead") << c.what;
        EXPECT_EQ (target.identity().index, 3) << c.what;
        EXPECT_DOUBLE_EQ (target.settings().fader, c.fader) << c.what;
        ASSERT_EQ (target.settings().insertParams[0].size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ (target.settings().insertParams[0][0], c.param) << c.what;
    }
}
