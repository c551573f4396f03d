/*
 * Checks how a PluginHost turns a type code into an effect, once through the blocking createEffect
 * and once through createEffectAsync. The tests take a host from the fixture, register fake
 * plug-ins whose identifier scripts their layout, latency or failure, and ask for effects by code.
 * Asynchronous results land in an AsyncResult on the test's stack, and the test pumps the message
 * loop until the callback has filled it in.
 */
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/MessagePump.h"

using plugintests::HostFixture;

namespace
{
struct AsyncResult
{
    // Tells a callback that delivered a null effect from one that has not run yet.
    bool called = false;
    std::unique_ptr<InsertEffect> effect;
    juce::String error;
};

// The callback keeps a reference to the result, so the result must outlive the request; the tests
// pump until called is set before it leaves scope.
PluginHost::CreateCallback into (AsyncResult& result)
{
    return [&result] (std::unique_ptr<InsertEffect> effect, juce::String error)
    {
        result.called = true;
        result.effect = std::move (effect);
        result.error = error;
    };
}
} // namespace

TEST_F (HostFixture, creationFailuresGiveTheirTextsSynchronouslyAndAsynchronously)
{
    auto host = makeHost();
    host->loadKnownPlugins();
    // Put into the list by hand: the list knows the entry, so its code resolves, yet no format of
    // the host can open it.
    auto foreign = fakeplugins::FakePluginFormat ("LADSPA").describe ("fake:Foreign");
    host->knownList.addType (foreign);
    host->rebuildLists();
    const auto foreignCode = PluginHost::baseTypeCode (foreign.createIdentifierString());

    struct Case
    {
        int code;
        const char* syncError;
        const char* asyncError;
        // True when the callback runs inside createEffectAsync itself, as for the unknown code;
        // the other failures arrive through the message loop.
        bool asyncAtOnce;
    };
    const Case cases[] = {
        { 0x40000001, PluginHost::notKnownError, PluginHost::notKnownError, true },
        { foreignCode, "No compatible plug-in format exists for this plug-in",
          "No compatible plug-in format exists for this plug-in", false },
        { addFake (*host, "fake:Surround;layout=multi"), PluginHost::noUsableLayoutError, PluginHost::noUsableLayoutError, false },
        { addFake (*host, "fake:Broken;create=fail"), "", "Could not create the plug-in.", false },
    };

    for (const auto& c : cases)
    {
        // The start value shows that createEffect overwrites the text even with an empty one, as
        // in the create=fail row.
        juce::String error = "untouched";
        EXPECT_EQ (host->createEffect (c.code, error), nullptr);
        EXPECT_EQ (error, c.syncError);

        AsyncResult result;
        host->createEffectAsync (c.code, into (result));
        EXPECT_EQ (result.called, c.asyncAtOnce) << c.asyncError;
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return result.called; }))
            << c.asyncError;
        EXPECT_EQ (result.effect, nullptr);
        EXPECT_EQ (result.error, c.asyncError);
    }
}

TEST_F (HostFixture, createdEffectsCarryTheirCodeAndInstrumentFlag)
{
    auto host = makeHost();
    host->loadKnownPlugins();
    const auto effectCode = addFake (*host, "fake:Comp;latency=12");
    const auto synthCode = addFake (*host, "fake:Synth;layout=instrument");
    ASSERT_TRUE (host->effectCodes.count (effectCode) == 1 && host->instrumentCodes.count (synthCode) == 1);

    juce::String error;
    auto effect = host->createEffect (effectCode, error);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (error, "");
    EXPECT_EQ (effect->typeCode(), effectCode);
    EXPECT_EQ (effect->name(), "Comp");
    EXPECT_EQ (effect->latencySamples(), 12);

    AsyncResult result;
    host->createEffectAsync (synthCode, into (result));
    // A successful creation must not call back before createEffectAsync has returned either.
    EXPECT_FALSE (result.called);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return result.called; }));
    ASSERT_NE (result.effect, nullptr);
    auto* hosted = dynamic_cast<HostedPluginEffect*> (result.effect.get());
    ASSERT_NE (hosted, nullptr);
    EXPECT_TRUE (hosted->isInstrument);
    EXPECT_EQ (hosted->typeCode(), synthCode);
}

TEST_F (HostFixture, anEmptyCallbackStillCreatesAndThenDestroysTheEffect)
{
    auto host = makeHost();
    host->loadKnownPlugins();
    const auto code = addFake (*host, "fake:Quiet");
    // The counter is static and shared with other tests, so the test compares with a baseline and
    // not with zero.
    const auto before = fakeplugins::FakeInstance::liveInstances.load();
    host->createEffectAsync (code, {});
    // An unknown code is answered inside the call, so this covers the empty callback on that path
    // too.
    host->createEffectAsync (0x40000001, {});
    const auto createdOnce = [&]
    { return fakeplugins::FakeInstance::createdInstances.load() > 0; };
    // Set to zero after the first requests, so the wait below ends on an instance created from
    // here on.
    fakeplugins::FakeInstance::createdInstances = 0;
    host->createEffectAsync (code, {});
    ASSERT_TRUE (testkit::pumpUntil (createdOnce));
    // Gives the loop time to drop the effects that nobody received.
    testkit::pumpFor (20);
    EXPECT_EQ (fakeplugins::FakeInstance::liveInstances.load(), before);
}
