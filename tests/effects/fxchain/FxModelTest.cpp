// The FX chain model: slot choices swap rather than duplicate, mirrored
// parameters only, and the per-kind key choices reach the inner effects.

#include "FxChainTestSupport.h"

#include "effects/fxchain/FxModel.h"

#include <gtest/gtest.h>

using namespace ChannelStrip;
using namespace fxchaintest;

namespace
{
// Checks the model as a thin layer over a live chain: edits go in through the model and are read
// back from the chain's parameters or its inner effects, and the other way round. Each test gets a
// new chain, with the model holding a reference to it, so the chain is declared first and outlives
// the model. Changes meant for inner effects need a processed block before they are visible there.
struct ModelFixture : ::testing::Test
{
    std::unique_ptr<Effect> fx = makeChain();
    FxModel model { *fx };

    void setSlots (std::initializer_list<int> kinds)
    {
        int s = 0;
        // Writes the raw parameters without the model's swapping, so a test can lay out any start;
        // -1 becomes 0, an empty slot.
        for (int k : kinds)
            fx->setParamClamped (s++, (float) (k + 1));
    }
    std::vector<int> slots() const
    {
        std::vector<int> out;
        for (int s = 0; s < 6; ++s)
            out.push_back (model.slotKind (s));
        return out;
    }
};
} // namespace

TEST_F (ModelFixture, setSlotKindSwapsWithTheSlotHoldingTheKind)
{
    struct Case
    {
        std::vector<int> before;
        int slot, kind;
        bool ok;
        std::vector<int> after;
    };
    // In the first row kind 4 moves from slot 2 to slot 0, and the 1 it displaces goes to slot 2.
    // Slot 6 and kind 72 are one past their ranges and are refused, while 71 is the last valid
    // kind. Choosing the kind a slot already holds succeeds and changes nothing.
    const Case cases[] = {
        { { 1, -1, 4, -1, -1, -1 }, 0, 4, true, { 4, -1, 1, -1, -1, -1 } },
        { { -1, -1, 4, -1, -1, -1 }, 0, 4, true, { 4, -1, -1, -1, -1, -1 } },
        { { 1, 5, 4, -1, -1, -1 }, 6, 1, false, { 1, 5, 4, -1, -1, -1 } },
        { { 1, 5, 4, -1, -1, -1 }, 0, 72, false, { 1, 5, 4, -1, -1, -1 } },
        { { 1, 5, 4, 9, -1, -1 }, 3, -1, true, { 1, 5, 4, -1, -1, -1 } },
        { { 1, 5, 4, -1, -1, -1 }, 1, 5, true, { 1, 5, 4, -1, -1, -1 } },
        { { 1, 5, 4, -1, -1, -1 }, 5, 71, true, { 1, 5, 4, -1, -1, 71 } },
    };
    for (const auto& c : cases)
    {
        setSlots ({ c.before[0], c.before[1], c.before[2], c.before[3], c.before[4], c.before[5] });
        EXPECT_EQ (model.setSlotKind (c.slot, c.kind), c.ok) << c.slot << " <- " << c.kind;
        // Compared after refusals too, since a refused call must leave the slots as they were.
        EXPECT_EQ (slots(), c.after) << c.slot << " <- " << c.kind;
    }

    setSlots ({ 1, 5, 4, -1, -1, -1 });
    // Swapping a slot with itself is refused, as are indices outside 0 to 5.
    EXPECT_FALSE (model.swapSlots (2, 2));
    EXPECT_FALSE (model.swapSlots (-1, 2));
    EXPECT_FALSE (model.swapSlots (0, 6));
    // An empty slot may take part in a swap, so the 1 moves to slot 3 and leaves slot 0 empty.
    EXPECT_TRUE (model.swapSlots (0, 3));
    EXPECT_EQ (slots(), (std::vector<int> { -1, 5, 4, 1, -1, -1 }));
    EXPECT_EQ (model.slotKind (7), -1);
    EXPECT_EQ (model.findSlotOfKind (4), 2);
    EXPECT_EQ (model.findSlotOfKind (30), -1);
}

TEST_F (ModelFixture, onlyMirroredInnerParametersAreReachable)
{
    EXPECT_FALSE (model.hasKindParam (kindGate, 10)); // key source
    EXPECT_FALSE (model.hasKindParam (11, 5)); // Ducking "Toolbar"
    EXPECT_FALSE (model.hasKindParam (kindEq, 37)); // "RTA"
    EXPECT_FALSE (model.hasKindParam (72, 0));
    EXPECT_FALSE (model.hasKindParam (kindGate, -1));
    EXPECT_TRUE (model.hasKindParam (kindGate, 0));

    const float before = fx->getParam (mirror (kindGate, 0));
    // Writing an unmirrored parameter must be ignored and must not land on a neighbouring mirror.
    model.setKindParamValue (kindGate, 10, 3.0f);
    EXPECT_EQ (fx->getParam (mirror (kindGate, 0)), before);
    model.setKindParamValue (kindGate, 0, -20.0f);
    EXPECT_EQ (model.kindParamValue (kindGate, 0), -20.0f);
    // Reading one gives the default from its parameter description, not the 3.0 just written.
    EXPECT_EQ (model.kindParamValue (kindGate, 10), fx->getCore().createdEffect (kindGate)->paramInfo (10)->def);

    model.setEqBandParamValue (3, -12.0f);
    EXPECT_EQ (model.eqBandParamValue (3), fx->getParam (fx->layout().firstEqBand + 3));
    model.setKindBypassed (kindEq, false);
    EXPECT_FALSE (model.isKindBypassed (kindEq));
    // An unknown kind answers false instead of indexing past the table.
    EXPECT_FALSE (model.isKindBypassed (80));
    model.setInputTrimDb (40.0f);
    // 40 dB is clamped to the top of the trim's range, 24 dB.
    EXPECT_EQ (model.inputTrimDb(), 24.0f);
}

TEST_F (ModelFixture, kindEffectIsTheDynamicEqInDynamicMode)
{
    fx->prepare (48000.0, 512);
    auto* eq = fx->getCore().createdEffect (kindEq);
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (model.dynamicEqEffect(), nullptr);
    EXPECT_EQ (model.kindEffect (kindEq), eq);
    model.setDynamicEq (true);
    // The model follows the mode parameter at once, without a processed block.
    EXPECT_EQ (model.kindEffect (kindEq), model.dynamicEqEffect());

    // Leaving Dynamic hands the dynamic EQ's first 38 settings to the EQ.
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    // The engine has to run in Dynamic mode for a block first; otherwise there would be no switch
    // back for it to notice below.
    fx->process (l.data(), r.data(), 64);
    // The edit is made on the dynamic EQ itself, so it reaches the other form only through the
    // handover.
    model.dynamicEqEffect()->setParamClamped (7, 3000.0f);
    model.setDynamicEq (false);
    fx->process (l.data(), r.data(), 64);
    EXPECT_EQ (eq->getParam (7), 3000.0f);
    EXPECT_EQ (model.kindEffect (kindEq), eq);
}

TEST_F (ModelFixture, kindKeySourceReachesTheInnerEffectAndSurvivesSaving)
{
    setSlots ({ kindDeEsser, kindEq, kindCompressor, -1, -1, -1 });
    fx->prepare (48000.0, 512);
    auto* deEsser = fx->getCore().createdEffect (kindDeEsser);
    ASSERT_NE (deEsser, nullptr);
    model.setKindKeySource (kindDeEsser, 0);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    fx->process (l.data(), r.data(), 64);
    // Sources 0 and 1 arrive unchanged in the inner key parameter, 0 for its own input and 1 for
    // the chain's key.
    EXPECT_EQ (deEsser->getParam (deEsser->keyParamIndex()), 0.0f);
    model.setKindKeySource (kindDeEsser, 1);
    fx->process (l.data(), r.data(), 64);
    EXPECT_EQ (deEsser->getParam (deEsser->keyParamIndex()), 1.0f);

    auto copy = makeChain();
    for (int i = 0; i < fx->stateValueCount(); ++i)
        copy->setStateValue (i, fx->stateValue (i));
    // The restored chain was never prepared, so this value comes from the saved state alone.
    EXPECT_EQ (copy->kindKeySource (kindDeEsser), 1);

    // The toolbar switch is written into a created kind's "Toolbar" parameter.
    fx->setParamClamped (3, 11.0f + 1.0f); // Ducking
    // Ducking was chosen after prepare, so it must be created here before the switch can reach it.
    fx->ensureNow();
    model.setKindToolbarSwitch (11, true);
    fx->process (l.data(), r.data(), 64);
    EXPECT_EQ (fx->getCore().createdEffect (11)->getParam (5), 1.0f);
}

TEST_F (ModelFixture, wiredInnerKeyOffersTheChainKeyAndTheHostSources)
{
    fx->keyOptions = []
    { return std::vector<KeyOption> { { 0, "None", true }, { 101, "Vocal 1", true }, { 5001, "Sum 1", false } }; };
    fx->keyLabel = [] (int id)
    { return id == 101 ? juce::String ("Vocal 1") : juce::String(); };
    auto* comp = fx->getCore().createdEffect (kindCompressor);
    model.wireInnerKey (*comp);
    const auto options = comp->keyOptions();
    // The host offers three options; the chain's own key is added as code 1, right after None.
    ASSERT_EQ (options.size(), 4u);
    EXPECT_EQ (options[0].code, 0);
    EXPECT_EQ (options[1].code, 1);
    EXPECT_EQ (options[1].label, "FX Chain KEY");
    EXPECT_EQ (options[2].code, 101);
    EXPECT_EQ (options[3].code, 5001);
    EXPECT_EQ (comp->keyLabel (1), "FX Chain KEY");
    // Labels other than that of code 1 are taken from the host's keyLabel.
    EXPECT_EQ (comp->keyLabel (101), "Vocal 1");
}
