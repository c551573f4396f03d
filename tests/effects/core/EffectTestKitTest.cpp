// The generic checks must fail on the fault they are named after, or they prove
// nothing about the effects they run over. Each faulty dummy breaks one contract.

#include "tests/support/effects/EffectTestKit.h"
#include "tests/support/effects/DummyEffect.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using testkit::DummyFault;

namespace
{
// Returns a factory rather than an effect, so a check can build as many fresh dummies as it needs.
// The fault is captured by value, which keeps the factory valid after this call returns.
testkit::EffectFactory dummy (DummyFault fault = DummyFault::none)
{
    return [fault]
    { return testkit::makeDummyEffect (fault); };
}

constexpr double rate = 48000.0;
constexpr int block = 64;
} // namespace

// The control for the next test: the same checks have to accept the dummy with no fault, otherwise
// their failures there would say nothing about the faults.
TEST (EffectTestKit, faultFreeDummyPassesEveryGenericCheck)
{
    const auto make = dummy();
    // The temporary effect lives until the end of the full expression, so the reference handed to
    // the check stays valid while it runs.
    EXPECT_TRUE (testkit::paramTableWellFormed (*make()));
    EXPECT_TRUE (testkit::freshEffectHoldsDefaults (make));
    EXPECT_TRUE (testkit::silenceGivesSilence (make, rate, block));
    EXPECT_TRUE (testkit::tailDecaysAfterBurst (make, rate, block));
    EXPECT_TRUE (testkit::outputBoundedAtParameterExtremes (make, rate, block));
    EXPECT_TRUE (testkit::outputBoundedWithEachParameterAtItsExtremes (make, rate, block));
    EXPECT_TRUE (testkit::processAllocatesNothing (make, rate, block));
    EXPECT_TRUE (testkit::stateRoundTripReproducesRender (make, rate, block));
    EXPECT_TRUE (testkit::latencyMatchesImpulseDelay (make, rate, block));
    EXPECT_TRUE (testkit::processWithKeyMatchesProcess (make, rate, block));
}

TEST (EffectTestKit, eachGenericCheckCatchesItsFault)
{
    // Pairs one fault with the check that has to notice it. The check returns an AssertionResult
    // instead of asserting itself, so the test can expect a failure and read its message.
    struct Case
    {
        DummyFault fault;
        std::function<::testing::AssertionResult (const testkit::EffectFactory&)> check;
        const char* reason; // part of the failure message
    };
    // Some checks appear twice with different faults. There the reason text tells which of the
    // check's findings was hit: a non-finite value must be reported "at its max", an excessive one
    // as "a runaway output".
    const Case cases[] = {
        { DummyFault::defaultsNotSet, [] (auto& make)
          { return testkit::freshEffectHoldsDefaults (make); },
          "\"Delay\" holds 0" },
        { DummyFault::noisyWhenSilent, [] (auto& make)
          { return testkit::silenceGivesSilence (make, rate, block); },
          "silence in gives" },
        { DummyFault::ringsForever, [] (auto& make)
          { return testkit::tailDecaysAfterBurst (make, rate, block); },
          "tail does not decay" },
        { DummyFault::nonFiniteAtMax, [] (auto& make)
          { return testkit::outputBoundedAtParameterExtremes (make, rate, block); },
          "at its max" },
        { DummyFault::runawayAtMax, [] (auto& make)
          { return testkit::outputBoundedAtParameterExtremes (make, rate, block); },
          "a runaway output" },
        { DummyFault::allocatesInProcess, [] (auto& make)
          { return testkit::processAllocatesNothing (make, rate, block); },
          "allocated" },
        { DummyFault::allocatesAfterSwitch, [] (auto& make)
          { return testkit::processAllocatesNothing (make, rate, block); },
          "allocated 1 times after live mode flipped" },
        { DummyFault::forgetsStateValue, [] (auto& make)
          { return testkit::stateRoundTripReproducesRender (make, rate, block); },
          "state value 0 restored as" },
        { DummyFault::wrongLatency, [] (auto& make)
          { return testkit::latencyMatchesImpulseDelay (make, rate, block); },
          "reports 4 samples of latency, the impulse arrives after 3" },
        { DummyFault::silentWithoutKey, [] (auto& make)
          { return testkit::processWithKeyMatchesProcess (make, rate, block); },
          "without a key renders differently" },
    };
    for (const auto& c : cases)
    {
        const auto result = c.check (dummy (c.fault));
        // A fault that goes unnoticed ends the test here, since a passing result has no failure
        // message to search.
        ASSERT_FALSE (result) << c.reason;
        // Failing is not enough. The message must contain the expected text, or the check may have
        // tripped over something unrelated to the fault.
        EXPECT_NE (std::string (result.message()).find (c.reason), std::string::npos) << result.message();
    }
}

TEST (EffectTestKit, paramGoldenCheckNamesTheDifferingField)
{
    auto fx = testkit::makeDummyEffect();
    const auto table = testkit::dummyParamTable();
    EXPECT_TRUE (testkit::paramTableMatches (*fx, table));

    // A copy to edit; the table itself stays as it was and is used again further down.
    std::vector<ParamInfo> edited (table.begin(), table.end());
    // Two rows are changed before a single call, so the check has to carry on past the first
    // mismatch and report both.
    edited[1].def = 4.0f;
    edited[3].choices = "Clean|Folded";
    const auto result = testkit::paramTableMatches (*fx, edited);
    ASSERT_FALSE (result);
    const std::string message = result.message();
    EXPECT_NE (message.find ("\"Delay\" def"), std::string::npos) << message;
    EXPECT_NE (message.find ("\"Mode\" choices"), std::string::npos) << message;

    // The remaining rows are all correct and only the last is gone, so the difference in count
    // alone must fail the check.
    edited = std::vector<ParamInfo> (table.begin(), table.end() - 1);
    EXPECT_FALSE (testkit::paramTableMatches (*fx, edited));
}

TEST (EffectTestKit, wellFormedCheckCatchesChoiceAndKeyMistakes)
{
    // Static storage is needed because a member function of a local class cannot use the automatic
    // variables of the function around it.
    static constexpr ParamInfo table[] = {
        { "Mode", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "A", 1.0f, "One|Two", -1, 0 }, // three values, two labels
        { "Key", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 }, // not named by keyParamIndex
        { "Level", 0.0f, 1.0f, 2.0f, "", 0.0f, 0, "A", 0.0f, nullptr, 7, 0 }, // default outside, bad enable index
    };
    // Does no audio work; it exists to present the faulty table. It leaves keyParamIndex at the
    // base class's value, which the expected message gives as -1, so the "@key" row has no
    // matching index.
    struct BadTable final : InsertEffect
    {
        int typeCode() const override { return 0; }
        juce::String name() const override { return "Bad"; }
        // Has to equal the number of rows above, since paramInfo indexes the table without a
        // bounds check.
        int numParams() const override { return 3; }
        const ParamInfo* paramInfo (int i) const override { return &table[i]; }
        void prepare (double, int) override {}
        void reset() override {}
        void process (float*, float*, int) override {}
    } bad;

    const auto result = testkit::paramTableWellFormed (bad);
    ASSERT_FALSE (result);
    const std::string message = result.message();
    // All four texts are looked for in one message, so the check must collect its findings rather
    // than stop at the first. Row 0 spans the values 0, 1 and 2 but has only two labels, and row 2
    // points to parameter 7 in a table of three.
    for (const char* expected : { "2 choice labels for 0..2", "is \"@key\" but keyParamIndex is -1", "default 2", "enableIfParam 7" })
        EXPECT_NE (message.find (expected), std::string::npos) << expected << "\n"
                                                               << message;
}

TEST (EffectTestKit, fakeHostFeedsEveryBlockLengthUpToTheMaximum)
{
    // Notes how the host cuts up the signal and leaves the audio untouched. A keyed call adds one
    // entry to keyStarts and, through process, one to lengths, so the same index in both vectors
    // refers to the same block.
    struct LengthRecorder final : InsertEffect
    {
        void processWithKey (float* l, float* r, const float* keyL, const float*, int n) override
        {
            // Reads the first key sample, so this call needs a non-null left key and a block of at
            // least one sample.
            keyStarts.push_back (keyL[0]);
            process (l, r, n);
        }
        std::vector<float> keyStarts;
        int typeCode() const override { return 0; }
        juce::String name() const override { return "Recorder"; }
        int numParams() const override { return 0; }
        const ParamInfo* paramInfo (int) const override { return nullptr; }
        void prepare (double, int maxBlock) override { prepared = maxBlock; }
        void reset() override {}
        void process (float*, float*, int n) override { lengths.push_back (n); }
        int prepared = 0;
        std::vector<int> lengths;
    } recorder;

    testkit::FakeEffectHost host (recorder, 44100.0, 100, 9);
    host.prepare();
    EXPECT_EQ (recorder.prepared, 100);
    // Room is set aside up front so that push_back does not reallocate while the host is
    // rendering, as long as there are no more than 4096 blocks.
    recorder.lengths.reserve (4096);
    host.render (testkit::StereoSignal::silence (20000));

    int total = 0, longest = 0;
    for (int n : recorder.lengths)
    {
        EXPECT_GE (n, 1);
        total += n;
        longest = std::max (longest, n);
    }
    // No sample may be lost or handed over twice, whatever the block lengths.
    EXPECT_EQ (total, 20000);
    // Equality, not just an upper limit: the full block length has to occur at least once.
    EXPECT_EQ (longest, 100);
    // Full blocks alone would make 20000 / 100 = 200 calls, so a higher count proves that shorter
    // ones were among them.
    EXPECT_GT (recorder.lengths.size(), 200u); // random lengths, not full blocks

    // The key follows the blocks: each block sees its own part of the key.
    recorder.lengths.clear();
    recorder.keyStarts.reserve (4096);
    std::vector<float> ramp (20000);
    // Each key sample holds its own index, so the first sample of a block tells where in the key
    // that block began. A float represents these whole numbers exactly.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    auto signal = testkit::StereoSignal::silence (20000);
    host.processWithKey (signal, testkit::StereoSignal::fromMono (ramp));
    ASSERT_EQ (recorder.keyStarts.size(), recorder.lengths.size());
    // Running sum of the lengths so far. After blocks of 30 and 100 samples, the third block's key
    // must start with 130.
    int start = 0;
    for (size_t b = 0; b < recorder.lengths.size(); ++b)
    {
        EXPECT_EQ (recorder.keyStarts[b], (float) start);
        start += recorder.lengths[b];
    }
}
