// The FX Chain and Channel Strip effects make their inner effects through the
// EffectFactory they are given: a chain saved and read back through the
// registry's create function holds the same effects with the same values in
// every slot, and a chain given another factory takes its effects from that
// factory alone.

#include "FxChainTestSupport.h"

#include "effects/core/EffectFactory.h"
#include "effects/registry/EffectRegistry.h"
#include "tests/support/Signals.h"
#include "tests/support/effects/EffectTestKit.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace ChannelStrip;
using namespace fxchaintest;

namespace
{
std::unique_ptr<Effect> makeRegisteredChain()
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, 37);
    auto* chain = dynamic_cast<Effect*> (fx.get());
    EXPECT_NE (chain, nullptr);
    if (chain == nullptr)
        return nullptr;
    fx.release();
    return std::unique_ptr<Effect> (chain);
}

/** A value of the entry's range other than its default (one step away for stepped entries). */
float valueOtherThanDefault (const ParamInfo& info, int salt)
{
    if (info.step >= 1.0f)
        return info.def + info.step <= info.max ? info.def + info.step : info.def - info.step;
    const float fraction = 0.2f + 0.6f * (float) ((salt * 37) % 100) / 100.0f;
    const float v = info.min + (info.max - info.min) * fraction;
    return v != info.def ? v : info.min + (info.max - info.min) * 0.9f;
}

void processSilence (InsertEffect& fx)
{
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    fx.process (l.data(), r.data(), 256);
}

/** Lists every way the inner effects b holds differ from a's. */
::testing::AssertionResult sameInnerEffect (const InsertEffect* a, const InsertEffect* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << (a == nullptr ? "only the restored chain made it" : "not made again");
    if (a->typeCode() != b->typeCode() || a->name() != b->name() || a->numParams() != b->numParams())
        return ::testing::AssertionFailure() << "made " << b->name() << " (" << b->typeCode() << ", " << b->numParams() << " parameters) in place of "
                                             << a->name() << " (" << a->typeCode() << ", " << a->numParams() << ")";
    auto failure = ::testing::AssertionFailure();
    bool differs = false;
    for (int i = 0; i < a->numParams(); ++i)
        if (a->getParam (i) != b->getParam (i))
        {
            failure << "\n  " << a->paramInfo (i)->name << ": " << b->getParam (i) << ", saved " << a->getParam (i);
            differs = true;
        }
    for (int j = 0; j < InsertEffect::numExtraKeySources; ++j)
        if (a->extraKeySources[(size_t) j] != b->extraKeySources[(size_t) j])
        {
            failure << "\n  extra key " << j << ": " << b->extraKeySources[(size_t) j] << ", saved " << a->extraKeySources[(size_t) j];
            differs = true;
        }
    if (a->stateValueCount() != b->stateValueCount())
        return failure << "\n  " << b->stateValueCount() << " state values, saved " << a->stateValueCount();
    for (int i = 0; i < a->stateValueCount(); ++i)
        if (a->stateValue (i) != b->stateValue (i))
        {
            failure << "\n  state value " << i << ": " << b->stateValue (i) << ", saved " << a->stateValue (i);
            differs = true;
        }
    return differs ? failure : ::testing::AssertionSuccess();
}

/** Makes every effect through the registry's factory and remembers what it was asked and what it made. */
struct RecordingFactory : EffectFactory
{
    std::vector<int> kindsAsked;
    int dynamicEqsAsked = 0;
    std::set<const InsertEffect*> made;

    void createEffectByKind (std::unique_ptr<InsertEffect>& out, int kind) override
    {
        kindsAsked.push_back (kind);
        registryEffectFactory().createEffectByKind (out, kind);
        made.insert (out.get());
    }
    void createDynamicEq (std::unique_ptr<InsertEffect>& out) override
    {
        ++dynamicEqsAsked;
        registryEffectFactory().createDynamicEq (out);
        made.insert (out.get());
    }
};

struct ChainFactoryFixture : ::testing::Test
{
    // The chain's parameter table is built once per process from the first factory
    // a chain meets; it is the registry's whichever test of the binary runs first.
    void SetUp() override { StripParamLayout::get (registryEffectFactory()); }
};
} // namespace

TEST (InnerEffectFactory, everyKindSavedInAChainIsMadeAgainWithItsValues)
{
    // Twelve chains of six slots hold all 72 catalogue kinds once each.
    for (int first = 0; first < numKinds; first += numSlots)
    {
        SCOPED_TRACE ("kinds " + std::to_string (first) + ".." + std::to_string (first + numSlots - 1));
        auto a = makeRegisteredChain();
        ASSERT_NE (a, nullptr);
        const auto& layout = a->layout();
        for (int s = 0; s < numSlots; ++s)
            a->setParamClamped (s, (float) (first + s + 1));
        a->setParamClamped (paramEqMode, 1.0f); // the EQ kind runs (and saves) its dynamic form
        for (int s = 0; s < numSlots; ++s)
        {
            const int kind = first + s;
            a->setParamClamped (layout.bypassIndex[(size_t) kind], 0.0f);
            a->setKindKeySource (kind, kind % 3 == 0 ? 0 : 100 + kind);
            a->setKindToolbarSwitch (kind, true);
            for (int i = 0; i < (int) layout.perKindIndex[(size_t) kind].size(); ++i)
                if (const int index = layout.mirrorOf (kind, i); index >= 0)
                    a->setParamClamped (index, valueOtherThanDefault (layout.entries[(size_t) index], index));
            if (kind == kindEq)
                for (int i = 0; i < dynEqBandParams; ++i)
                    a->setParamClamped (layout.firstEqBand + i, valueOtherThanDefault (layout.entries[(size_t) (layout.firstEqBand + i)], i));
        }
        // Prepared after its values, as the restored chain is: an effect may change
        // a value when it is prepared (the Tape Stop releases a held stop).
        a->prepare (48000.0, 256);
        processSilence (*a);
        for (int s = 0; s < numSlots; ++s)
            if (auto* inner = a->getCore().activeEffect (first + s))
            {
                inner->extraKeySources[0] = 20 + first + s; // as the slot's panel sets them
                for (int i = 0; i < inner->stateValueCount(); ++i)
                    inner->setStateValue (i, 0.001 * (i % 50));
            }
        a->messageThreadTick();
        processSilence (*a);

        const auto saved = testkit::EffectState::capture (*a);
        auto b = makeRegisteredChain();
        ASSERT_NE (b, nullptr);
        saved.applyTo (*b);
        b->prepare (48000.0, 256);
        processSilence (*b);

        for (int s = 0; s < numSlots; ++s)
        {
            const int kind = first + s;
            SCOPED_TRACE ("kind " + std::to_string (kind) + " " + kindName (kind));
            EXPECT_EQ (b->getCore().orderAt (s), kind);
            const auto* made = b->getCore().createdEffect (kind);
            EXPECT_EQ (made != nullptr, ! isReservedKind (kind)); // a placeholder kind holds its place and runs nothing
            if (made != nullptr)
            {
                EXPECT_EQ (made->typeCode(), effectKindTypeCode (kind));
            }
            EXPECT_TRUE (sameInnerEffect (a->getCore().createdEffect (kind), made));
            if (kind == kindEq)
            {
                ASSERT_NE (b->getCore().dynamicEq(), nullptr);
                EXPECT_TRUE (sameInnerEffect (a->getCore().dynamicEq(), b->getCore().dynamicEq()));
            }
        }
    }
}

TEST_F (ChainFactoryFixture, aChainTakesEveryInnerEffectFromTheFactoryItIsGiven)
{
    RecordingFactory factory;
    std::unique_ptr<InsertEffect> made;
    createStripEffect (made, factory);
    auto& chain = dynamic_cast<Effect&> (*made);
    EXPECT_EQ (factory.kindsAsked, (std::vector<int> { kindGate, kindEq, kindCompressor })); // the default slots
    EXPECT_EQ (factory.dynamicEqsAsked, 1);

    chain.setParamClamped (3, 9.0f + 1.0f); // Compander
    chain.setParamClamped (4, 37.0f + 1.0f); // a placeholder kind: nothing to make
    chain.setParamClamped (5, kindVoiceDenoise + 1.0f);
    chain.setParamClamped (paramEqMode, 1.0f);
    chain.prepare (48000.0, 256);
    chain.ensureNow();
    processSilence (chain);
    EXPECT_EQ (factory.kindsAsked, (std::vector<int> { kindGate, kindEq, kindCompressor, 9, kindVoiceDenoise }));
    EXPECT_EQ (factory.dynamicEqsAsked, 1);

    int created = 0;
    for (int k = 0; k < numKinds; ++k)
        if (const auto* fx = chain.getCore().createdEffect (k))
        {
            EXPECT_EQ (factory.made.count (fx), 1u) << kindName (k) << " did not come from the chain's factory";
            ++created;
        }
    EXPECT_EQ (created, 5);
    EXPECT_EQ (factory.made.count (chain.getCore().dynamicEq()), 1u);
    EXPECT_EQ (chain.getCore().activeEffect (kindEq), chain.getCore().dynamicEq());

    // The Channel Strip asks for its seven stages and the dynamic EQ, once each.
    RecordingFactory stripFactory;
    std::unique_ptr<InsertEffect> strip;
    createStripG (strip, stripFactory);
    ASSERT_NE (strip, nullptr);
    strip->prepare (48000.0, 256);
    processSilence (*strip);
    const std::multiset<int> stripKinds (stripFactory.kindsAsked.begin(), stripFactory.kindsAsked.end());
    EXPECT_EQ (stripKinds, (std::multiset<int> { kindVoiceDenoise, kindGate, kindExpander, kindDeEsser, kindCompressor, kindEq, kindLimiter }));
    EXPECT_EQ (stripFactory.dynamicEqsAsked, 1);
}

TEST_F (ChainFactoryFixture, aFactoryThatMakesNothingLeavesTheChainPassingAudioUnchanged)
{
    EffectFactory nothing; // the interface's defaults: no effect, no dynamic EQ
    std::unique_ptr<InsertEffect> made;
    createStripEffect (made, nothing);
    auto& chain = dynamic_cast<Effect&> (*made);
    chain.setParamClamped (3, 9.0f + 1.0f);
    chain.setParamClamped (paramEqMode, 1.0f);
    chain.prepare (48000.0, 256);
    chain.ensureNow();

    for (int k = 0; k < numKinds; ++k)
        EXPECT_FALSE (chain.getCore().isCreated (k)) << kindName (k);
    EXPECT_EQ (chain.getCore().dynamicEq(), nullptr);
    EXPECT_EQ (chain.latencySamples(), 0);
    const auto in = testkit::whiteNoise (2048, 5, 0.5f);
    EXPECT_EQ (renderLeft (chain, in, 256), in);
}
