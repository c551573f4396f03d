// The mixer document's host over the mixer model with no window: a channel
// restored there keeps the rules a restore keeps (the MIDI input only on an
// instrument, no further inputs on a channel without an input, the insert
// slots' effects made with their values and the editor sizes kept), and the
// routing, groups, selection and weak references work on the channels of every
// type, the view told after the channels took each change; a missing plug-in's
// kept state moves the change stamp.

#include "mixer/ModelMixerHost.h"
#include "engine/core/RoutingIds.h"
#include "tests/document/FakeMixerHost.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

namespace
{
constexpr int audioType = 0, instrumentType = 1, auxType = 2, groupType = 3, masterType = 4;
constexpr int eqCode = 3;
constexpr int iconCount = 40;

/** What the view was told, in order. */
struct ToldView final : ModelMixerHost::View
{
    juce::StringArray told;

    ChannelModel::Restored restoring (Channel& channel, const juce::var&, const std::function<ChannelModel::Restored()>& restore) override
    {
        told.add ("restoring " + channel.identity().name);
        const auto restored = restore();
        told.add ("restored " + channel.identity().name);
        return restored;
    }
    void channelRouted (Channel& channel, int input, int output) override
    {
        told.add ("routed " + channel.identity().name + " " + juce::String (channel.engine().inputId.load()) + " "
                  + juce::String (input) + ">" + juce::String (output));
    }
    void channelRegrouped (Channel& channel) override
    {
        told.add ("regrouped " + channel.identity().name + " " + juce::String (channel.identity().group));
    }
};

/** A channel document as a channel of type writes it, with an EQ in slot 0 whose second value
    was moved, further inputs, application mono, a MIDI input and an editor size; the EQ's
    moved value is given back. */
juce::var savedDocument (int type, float& movedValue)
{
    Channel source (type, 1);
    source.setInsertEffect (0, source.makeInsertEffect (eqCode));
    ChannelModelTestAccess::setInsertSlot (source.model(), 0, eqCode, false);
    auto* eq = source.effects()[0].get();
    EXPECT_NE (eq, nullptr);
    eq->setParamClamped (1, eq->getParam (1) + 7.0f);
    movedValue = eq->getParam (1);

    auto settings = source.captureSettings();
    settings.extraInputIds[0] = 3;
    settings.appMono = true;
    settings.midiPort = "*";
    settings.midiChannel = 3;
    auto document = source.writeIdentity();
    document.getDynamicObject()->setProperty ("settings", Channel::writeSettings (settings));
    document.getDynamicObject()->setProperty ("fxWin", juce::JSON::parse ("[600, 400, 0, 0, 0, 0, 0, 0]"));
    return document;
}
} // namespace

TEST (ModelMixerHost, aChannelRestoredWithNoViewKeepsTheRulesOfARestore)
{
    const struct
    {
        int type;
        bool takesMidi, keepsExtraInputs;
    } cases[] = {
        { audioType, false, true },
        { instrumentType, true, false },
        { masterType, false, false },
        { auxType, false, true },
        { groupType, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        float movedValue = 0.0f;
        const auto document = savedDocument (c.type, movedValue);
        Channel channel (c.type, 1);
        const auto restored = ModelMixerHost::restoreChannel (channel, document, iconCount);

        const auto& s = channel.settings();
        EXPECT_EQ (s.midiPort, c.takesMidi ? "*" : "");
        EXPECT_EQ (s.midiChannel, c.takesMidi ? 3 : Channel (c.type, 1).settings().midiChannel);
        EXPECT_EQ (s.extraInputIds[0], c.keepsExtraInputs ? 3 : 0);
        EXPECT_EQ (s.appMono, c.keepsExtraInputs);

        // The slot holds an EQ with the saved values, and making it kept the editor's size.
        auto* eq = channel.effects()[0].get();
        ASSERT_NE (eq, nullptr);
        EXPECT_EQ (eq->typeCode(), eqCode);
        EXPECT_EQ (eq->getParam (1), movedValue);
        EXPECT_TRUE (restored.editorSizes);
        EXPECT_EQ (channel.model().extras().editorSizes[0], std::make_pair (600, 400));
        // Saved again, the channel writes what it took.
        EXPECT_EQ (juce::JSON::toString (channel.writeIdentity()["settings"]["insertParams"][0]),
                   juce::JSON::toString (document["settings"]["insertParams"][0]));
    }
}

TEST (ModelMixerHost, routingGroupsSelectionAndWeakReferencesWorkOnTheChannels)
{
    MixerModel model;
    FakeMixerHost outside;
    ToldView view;
    auto host = std::make_unique<ModelMixerHost> (model, outside, iconCount);
    host->setView (&view);

    const auto a = host->createChannel (audioType, 1);
    const auto b = host->createChannel (audioType, 2);
    host->restoreState (a, juce::JSON::parse (R"({"type":0,"index":1,"name":"Kick","settings":{}})"));
    host->restoreState (b, juce::JSON::parse (R"({"type":0,"index":2,"name":"Snare","settings":{}})"));
    EXPECT_EQ (view.told.joinIntoString ("; "), "restoring ; restored Kick; restoring ; restored Snare");
    view.told.clear();

    // The engine plays the new routing before the next tick; the view lists it afterwards.
    host->setChannelRouting (a, 5, 9302);
    EXPECT_EQ (model[0].engine().inputId.load(), 5);
    EXPECT_EQ (model[0].engine().outputId.load(), 9302);
    EXPECT_EQ (model[0].settings().inputId, 5);
    EXPECT_EQ (host->channelInput (a), 5);
    EXPECT_EQ (view.told.joinIntoString ("; "), "routed Kick 5 5>9302");
    view.told.clear();

    // Both into group 1: group 2, which no channel uses any more, goes.
    host->setGroups ({ { 1, "Drums", 0xff3366aa, false }, { 2, "Keys", 0xff66aa33, false } });
    model[1].setIdentityField (&ChannelModel::Identity::group, 2);
    host->assignGroup ({ a, b }, 1);
    EXPECT_EQ (host->channelGroup (a), 1);
    EXPECT_EQ (host->channelGroup (b), 1);
    ASSERT_EQ (host->groups().size(), 1u);
    EXPECT_EQ (host->groups()[0].name, "Drums");
    EXPECT_EQ (view.told.joinIntoString ("; "), "regrouped Kick 1; regrouped Snare 1");

    // The selection is the model's, oldest first.
    host->setSelected (b, true);
    host->setSelected (a, true);
    EXPECT_EQ (host->selectedChannels(), (std::vector<MixerHost::ChannelKey> { b, a }));
    host->setSelected (b, false);
    host->setSelectionAnchor (a);
    EXPECT_EQ (model.selection().channels(), std::vector<Channel*> { &model[0] });
    EXPECT_EQ (model.selection().anchor(), &model[0]);

    // A weak reference answers nothing once its channel has gone, or the host.
    const auto weakA = host->weakRef (a), weakB = host->weakRef (b);
    host->fadeOutThenRemove ({ a });
    EXPECT_EQ (weakA(), nullptr);
    EXPECT_EQ (weakB(), b);
    EXPECT_TRUE (host->selectedChannels().empty());
    host.reset();
    EXPECT_EQ (weakB(), nullptr);
}

TEST (ModelMixerHost, everyChannelTypeTakesRoutingOfNoneSelectionAnchorsAndWeakReferencesByTheRules)
{
    for (const int type : { audioType, instrumentType, auxType, groupType, masterType })
    {
        SCOPED_TRACE (type);
        MixerModel model;
        FakeMixerHost outside;
        ModelMixerHost host (model, outside, iconCount);
        const auto a = host.createChannel (type, 1);
        const auto b = host.createChannel (type, 2);

        // An input of none is the creation value; an output of none leaves the output alone.
        host.setChannelRouting (a, 5, 9302);
        host.setChannelRouting (a, 0, 0);
        EXPECT_EQ (model[0].engine().inputId.load(), RoutingIds::noInputId);
        EXPECT_EQ (model[0].settings().inputId, RoutingIds::noInputId);
        EXPECT_EQ (host.channelInput (a), RoutingIds::noInputId);
        EXPECT_EQ (model[0].engine().outputId.load(), 9302);
        EXPECT_EQ (host.channelOutput (a), 9302);

        // An anchor the model does not hold (none, or a channel gone) leaves no anchor.
        host.setSelectionAnchor (a);
        host.setSelectionAnchor (nullptr);
        EXPECT_EQ (model.selection().anchor(), nullptr);
        host.setSelectionAnchor (b);
        const auto weakB = host.weakRef (b);
        const auto held = model.holder (1); // something still holding the channel, as a pending step may
        host.fadeOutThenRemove ({ b });
        host.setSelectionAnchor (b);
        EXPECT_EQ (model.selection().anchor(), nullptr);

        // A channel taken out of the model answers nothing, though it is still held.
        EXPECT_EQ (weakB(), nullptr);
        EXPECT_NE (held, nullptr);
        EXPECT_EQ (host.weakRef (a)(), a);
    }
}

TEST (ModelMixerHost, aMissingPlugInsStateMovedBetweenSlotsMovesTheChannelsStamp)
{
    // Two slots hold the same plug-in, missing here, with states of their own: a move swaps
    // only what the missing plug-ins keep, which the stamp the undo history trusts must see.
    for (const int type : { audioType, instrumentType, auxType, groupType, masterType })
    {
        SCOPED_TRACE (type);
        Channel channel (type, 1);
        const auto document = juce::JSON::parse (R"({"type":)" + juce::String (type) + R"(,"index":1,"name":"A","settings":{)"
                                                                                       R"("insertId":[1073741825,1073741825],"insertPluginName":["Gone","Gone"],)"
                                                                                       R"("insertPluginState":["AAA","BBB"]}})");
        ModelMixerHost::restoreChannel (channel, document, iconCount);
        ASSERT_EQ (channel.inserts().absentPluginState (0), "AAA");
        const auto stamp = channel.documentStamp();
        channel.moveInsert (0, 1);
        EXPECT_EQ (channel.writeIdentity()["settings"]["insertPluginState"][0].toString(), "BBB");
        EXPECT_NE (channel.documentStamp(), stamp);
    }
}
