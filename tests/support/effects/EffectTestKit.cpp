/*
 * Runs an effect from a factory through a simulated host and turns contract breaches into
 * GoogleTest results that name the effect and the fault. FakeEffectHost cuts signals into blocks
 * with a seeded BlockRunner, sets parameters and feeds the effect, while EffectState carries
 * parameters and learned values from one instance to another. The checks build their own effects,
 * prepare them, render seeded signals and measure the result, so a failure can be repeated. The
 * allocation check also flips the program-wide flags and puts them back when it ends, so it must
 * not overlap with code that depends on them.
 */
#include "tests/support/effects/EffectTestKit.h"

#include "engine/core/ProgramFlags.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/BlockRunner.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

namespace testkit
{
namespace
{
// Rounds to the nearest sample and gives at least 1, so later signals and spans are not empty:
// 0.05 s at 44100 Hz is 2205.
int samplesFor (double seconds, double sampleRate)
{
    return std::max (1, (int) std::lround (seconds * sampleRate));
}

bool sameText (const char* a, const char* b)
{
    // strcmp must not be given null, so null is settled first: it equals another null and differs
    // from any text, the empty one included.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp (a, b) == 0;
}

std::string quoted (const char* text)
{
    if (text == nullptr)
        return "null";
    std::ostringstream s;
    s << '"' << text << '"';
    return s.str();
}

std::string describe (const InsertEffect& effect)
{
    std::ostringstream s;
    s << effect.name() << " (type " << effect.typeCode() << ")";
    return s.str();
}

/** A loud, broadband test signal: seeded white noise with a low sine under it. */
StereoSignal hotSignal (int numSamples, double sampleRate, uint32_t seed)
{
    // The channels use neighbouring seeds for different noise, and the sine is added left but
    // subtracted right. An effect that treats the sum and the difference of the channels
    // separately therefore gets signal in both.
    auto l = whiteNoise (numSamples, seed, 0.7f);
    auto r = whiteNoise (numSamples, seed + 1, 0.7f);
    const auto s = sine (110.0, sampleRate, numSamples, 0.3f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        l[i] += s[i];
        r[i] -= s[i];
    }
    return { std::move (l), std::move (r) };
}

/** First sample where two renders differ by more than a few float roundings
    (-100 dB relative), or -1. */
int firstDifference (const StereoSignal& a, const StereoSignal& b)
{
    // The absolute part covers values near zero, the relative part louder ones: at 0.5 the limit
    // is 0.000006. A NaN on either side fails the comparison and so counts as a difference.
    const auto close = [] (float x, float y)
    { return std::abs (x - y) <= 1.0e-6f + 1.0e-5f * std::abs (x); };
    for (size_t i = 0; i < a.left.size() && i < b.left.size(); ++i)
        if (! (close (a.left[i], b.left[i]) && close (a.right[i], b.right[i])))
            return (int) i;
    // When the common part agrees but the lengths differ, the first index missing from the shorter
    // render is reported: 100 against 80 samples gives 80.
    return a.left.size() == b.left.size() ? -1 : (int) std::min (a.left.size(), b.left.size());
}

bool sameRender (const StereoSignal& a, const StereoSignal& b)
{
    return firstDifference (a, b) < 0;
}

// The error text is written only on failure, so callers test the pointer, not the string, and must
// do so before using the effect.
std::unique_ptr<InsertEffect> makeChecked (const EffectFactory& make, std::string& error)
{
    auto fx = make();
    if (fx == nullptr)
        error = "the factory made no effect";
    return fx;
}
} // namespace

EffectFactory factoryFor (CreateFunction create)
{
    return [create]() -> std::unique_ptr<InsertEffect>
    {
        std::unique_ptr<InsertEffect> fx;
        // A null create function leaves the pointer empty, which makeChecked then reports as a
        // failed factory instead of a crash here.
        if (create != nullptr)
            create (fx);
        return fx;
    };
}

StereoSignal StereoSignal::silence (int numSamples)
{
    return { std::vector<float> ((size_t) numSamples, 0.0f), std::vector<float> ((size_t) numSamples, 0.0f) };
}

// Takes the louder channel at each sample, so one curve shows a fault in either. It is sized by
// the left channel, and the right one must be at least as long.
std::vector<float> StereoSignal::envelope() const
{
    std::vector<float> env (left.size());
    for (size_t i = 0; i < env.size(); ++i)
        env[i] = std::max (std::abs (left[i]), std::abs (right[i]));
    return env;
}

bool StereoSignal::allFinite() const
{
    return testkit::allFinite (left) && testkit::allFinite (right);
}

// Keeps a reference to the effect, which must outlive the host. The block size is raised to at
// least 1 so that a block can make progress through the signal.
FakeEffectHost::FakeEffectHost (InsertEffect& effect, double sampleRateIn, int maxBlockIn, uint32_t seedIn)
    : fx (effect), rate (sampleRateIn), maxBlock (std::max (1, maxBlockIn)), seed (seedIn)
{
}

void FakeEffectHost::prepare()
{
    fx.prepare (rate, maxBlock);
}

void FakeEffectHost::setParam (int index, float value)
{
    fx.setParamClamped (index, value);
    // The tick follows the change at once, so work the effect leaves to the message thread is done
    // before the next block, on this same thread.
    fx.messageThreadTick();
}

void FakeEffectHost::setAllParamsToExtreme (bool toMax)
{
    // All values are set before the single tick below, so the effect handles them as one change.
    // Parameters without a descriptor have no known range and are left alone.
    for (int i = 0; i < fx.numParams(); ++i)
        if (const auto* info = fx.paramInfo (i))
            fx.setParamClamped (i, toMax ? info->max : info->min);
    fx.messageThreadTick();
}

void FakeEffectHost::setRandomParams (uint32_t randomSeed)
{
    // The generator is local and seeded, so the same seed gives effects with the same table the
    // same settings. stateRoundTripReproducesRender relies on that when it builds its comparison
    // instances.
    std::mt19937 rng (randomSeed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < fx.numParams(); ++i)
    {
        const auto* info = fx.paramInfo (i);
        if (info == nullptr)
            continue;
        float v = info->min + unit (rng) * (info->max - info->min);
        // Parameters that move in whole steps get whole values: a draw of 0.7 on a 0..1 choice
        // becomes 1, and 0.25 on 0..6000 gives 1500.
        if (info->step >= 1.0f)
            v = std::round (v);
        fx.setParamClamped (i, v);
    }
    fx.messageThreadTick();
}

void FakeEffectHost::process (StereoSignal& signal, BlockLengths lengths)
{
    // The runner is new on each call and starts from the same seed, so hosts with equal seeds and
    // block limits split equal signals alike.
    BlockRunner runner (maxBlock, seed, lengths == BlockLengths::random);
    runner.run (signal.left, signal.right, [this] (float* l, float* r, int n)
                { fx.process (l, r, n); });
}

void FakeEffectHost::processWithKey (StereoSignal& signal, const StereoSignal& key, BlockLengths lengths)
{
    // The key is read in step with the signal and never wraps, so a shorter key would be read past
    // its end. The assertion checks this in debug builds.
    jassert (key.size() >= signal.size());
    BlockRunner runner (maxBlock, seed, lengths == BlockLengths::random);
    size_t offset = 0;
    runner.run (signal.left, signal.right, [&] (float* l, float* r, int n)
                {
                    fx.processWithKey (l, r, key.left.data() + offset, key.right.data() + offset, n);
                    // Advances by the length just processed, which may vary from block to block,
                    // so the next key pointer lines up with the next signal block.
                    offset += (size_t) n; });
}

StereoSignal FakeEffectHost::render (const StereoSignal& signal, BlockLengths lengths)
{
    // The input survives for reuse, but the effect does not start afresh: its delay lines and
    // learned values carry on from the previous call.
    auto copy = signal;
    process (copy, lengths);
    return copy;
}

int64_t FakeEffectHost::processCountingAllocations (StereoSignal& signal, BlockLengths lengths)
{
    BlockRunner runner (maxBlock, seed, lengths == BlockLengths::random);
    int64_t total = 0;
    runner.run (signal.left, signal.right, [this, &total] (float* l, float* r, int n)
                { total += AllocationGuard::countAllocations ([&]
                                                              { fx.process (l, r, n); }); });
    return total;
}

EffectState EffectState::capture (const InsertEffect& effect)
{
    // Values are stored by index, without names, so a state fits an effect with the same parameter
    // and state order.
    EffectState state;
    for (int i = 0; i < effect.numParams(); ++i)
        state.params.push_back (effect.getParam (i));
    for (int i = 0; i < effect.stateValueCount(); ++i)
        state.stateValues.push_back (effect.stateValue (i));
    return state;
}

void EffectState::applyTo (InsertEffect& effect) const
{
    // Parameters go in before the learned values, and the tick comes last, when both are in place.
    // State values beyond those the effect has are dropped.
    restoreStoredParams (effect, params.data(), (int) params.size(), (int) params.size());
    for (size_t i = 0; i < stateValues.size() && (int) i < effect.stateValueCount(); ++i)
        effect.setStateValue ((int) i, stateValues[i]);
    effect.messageThreadTick();
}

::testing::AssertionResult paramTableMatches (const InsertEffect& effect, std::span<const ParamInfo> expected)
{
    std::ostringstream problems;
    if (effect.numParams() != (int) expected.size())
        problems << "\n  parameter count " << effect.numParams() << ", expected " << expected.size();

    // A wrong count is already noted above; comparing the rows both tables have still shows where
    // they part, for instance at a row inserted in the middle.
    const int n = std::min (effect.numParams(), (int) expected.size());
    for (int i = 0; i < n; ++i)
    {
        const auto* got = effect.paramInfo (i);
        const auto& want = expected[(size_t) i];
        if (got == nullptr)
        {
            problems << "\n  #" << i << ": no descriptor";
            continue;
        }

        // Starts the message for one field and returns the stream so the caller can append the
        // values, giving lines such as #1 "Delay" max: 32, expected 64.
        const auto where = [&] (const char* field) -> std::ostream&
        { return problems << "\n  #" << i << " " << quoted (want.name) << " " << field << ": "; };
        const auto text = [&] (const char* field, const char* g, const char* w)
        {
            if (! sameText (g, w))
                where (field) << quoted (g) << ", expected " << quoted (w);
        };
        const auto number = [&] (const char* field, double g, double w)
        {
            // Written as a negated equality so that a NaN is reported too. The comparison is
            // exact, because both sides are meant to hold the same literals.
            if (! (g == w))
                where (field) << g << ", expected " << w;
        };

        text ("name", got->name, want.name);
        number ("min", got->min, want.min);
        number ("max", got->max, want.max);
        number ("def", got->def, want.def);
        text ("unit", got->unit, want.unit);
        number ("centre", got->centre, want.centre);
        number ("decimals", got->decimals, want.decimals);
        text ("section", got->section, want.section);
        number ("step", got->step, want.step);
        text ("choices", got->choices, want.choices);
        number ("enableIfParam", got->enableIfParam, want.enableIfParam);
        number ("enableIfValue", got->enableIfValue, want.enableIfValue);
    }

    if (problems.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe (effect) << " parameter table differs:" << problems.str();
}

::testing::AssertionResult paramTableWellFormed (const InsertEffect& effect)
{
    std::ostringstream problems;
    const int n = effect.numParams();
    // Returns at once, because a count outside the allowed range gives no sensible bound for
    // walking the table.
    if (n < 0 || n > InsertEffect::maxParams)
        return ::testing::AssertionFailure() << describe (effect) << " has " << n << " parameters";

    int keyParams = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto* p = effect.paramInfo (i);
        if (p == nullptr)
        {
            problems << "\n  #" << i << ": no descriptor";
            continue;
        }
        if (p->name == nullptr || p->unit == nullptr || p->section == nullptr)
            problems << "\n  #" << i << ": null name, unit or section";
        // The order test alone would accept an infinite bound, so finiteness is tested separately.
        // A default equal to either end is fine.
        if (! std::isfinite (p->min) || ! std::isfinite (p->max) || ! std::isfinite (p->def) || ! (p->min <= p->def && p->def <= p->max))
            problems << "\n  #" << i << " " << quoted (p->name) << ": range " << p->min << ".." << p->max << " default " << p->def;
        if (p->enableIfParam < -1 || p->enableIfParam >= n)
            problems << "\n  #" << i << " " << quoted (p->name) << ": enableIfParam " << p->enableIfParam;
        if (p->choices != nullptr && ! p->isKeySource())
        {
            // One label is needed per whole value: 0..1 with "Clean|Fold" gives 2 labels for 1 - 0
            // + 1 values. Key sources are excluded, since their text is a marker and not a list.
            const int labels = juce::StringArray::fromTokens (p->choices, "|", "").size();
            if (p->min != std::round (p->min) || p->max != std::round (p->max) || labels != (int) (p->max - p->min) + 1)
                problems << "\n  #" << i << " " << quoted (p->name) << ": " << labels << " choice labels for " << p->min << ".." << p->max;
        }
        if (p->isKeySource())
        {
            ++keyParams;
            if (p->min != 0.0f || p->max != 6000.0f || p->step != 1.0f)
                problems << "\n  #" << i << " key parameter range " << p->min << ".." << p->max << " step " << p->step;
            // The descriptor and keyParamIndex state the same fact twice, so they have to agree.
            // With two key rows at least one fails here, and the count below names the cause.
            if (effect.keyParamIndex() != i)
                problems << "\n  #" << i << " is \"@key\" but keyParamIndex is " << effect.keyParamIndex();
        }
    }
    if (keyParams > 1)
        problems << "\n  " << keyParams << " \"@key\" parameters";
    // -1 is allowed and stands for an effect without a key parameter.
    if (effect.keyParamIndex() >= n || effect.keyParamIndex() < -1)
        problems << "\n  keyParamIndex " << effect.keyParamIndex() << " outside the table";

    if (problems.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe (effect) << ":" << problems.str();
}

::testing::AssertionResult freshEffectHoldsDefaults (const EffectFactory& make)
{
    std::string error;
    auto fx = makeChecked (make, error);
    if (fx == nullptr)
        return ::testing::AssertionFailure() << error;

    std::ostringstream problems;
    for (int i = 0; i < fx->numParams(); ++i)
        if (const auto* p = fx->paramInfo (i); p != nullptr && ! (fx->getParam (i) == p->def))
            problems << "\n  #" << i << " " << quoted (p->name) << " holds " << fx->getParam (i) << ", default " << p->def;
    // Checked before any prepare, as these are the values an effect must hold when it has just
    // been made.
    if (fx->sampleRate.load() != 48000.0)
        problems << "\n  sampleRate " << fx->sampleRate.load();
    if (fx->inLevelDb.load() != -100.0f)
        problems << "\n  inLevelDb " << fx->inLevelDb.load();
    for (size_t k = 0; k < fx->extraKeySources.size(); ++k)
        if (fx->extraKeySources[k] != -1)
            problems << "\n  extraKeySources[" << k << "] " << fx->extraKeySources[k];

    if (problems.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe (*fx) << ":" << problems.str();
}

::testing::AssertionResult silenceGivesSilence (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto fx = makeChecked (make, error);
    if (fx == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost host (*fx, sampleRate, maxBlock, 11);
    host.prepare();
    // Renders 0.1 s, 4800 samples at 48000 Hz, with the settings the factory left, so an effect
    // whose defaults generate sound on their own fails.
    const auto out = host.render (StereoSignal::silence (samplesFor (0.1, sampleRate)));
    if (! out.allFinite())
        return ::testing::AssertionFailure() << describe (*fx) << ": non-finite output for silence";
    const double p = peakDb (out.envelope());
    // -100 dBFS is an amplitude of 0.00001, which leaves room for rounding residue; the dummy's
    // constant 0.001 sits at -60 dBFS and is caught.
    if (p > -100.0)
        return ::testing::AssertionFailure() << describe (*fx) << ": silence in gives a peak of " << p << " dBFS";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult tailDecaysAfterBurst (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto fx = makeChecked (make, error);
    if (fx == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost host (*fx, sampleRate, maxBlock, 12);
    host.prepare();
    const int burst = samplesFor (0.05, sampleRate);
    // Doubling a rounded half keeps the length even, so the two halves compared below are equal
    // and do not overlap: 36000 samples each at 48000 Hz.
    const int tail = 2 * samplesFor (0.75, sampleRate);
    auto in = StereoSignal::silence (burst + tail);
    const auto noiseL = whiteNoise (burst, 5, 0.5f), noiseR = whiteNoise (burst, 6, 0.5f);
    std::copy (noiseL.begin(), noiseL.end(), in.left.begin());
    std::copy (noiseR.begin(), noiseR.end(), in.right.begin());
    const auto out = host.render (in);
    if (! out.allFinite())
        return ::testing::AssertionFailure() << describe (*fx) << ": non-finite output after a burst";

    const auto env = out.envelope();
    // A view into env that starts where the burst ends, so the burst itself does not raise the
    // first level. env has to stay alive while it is used.
    const std::span<const float> after (env.data() + burst, (size_t) tail);
    const double firstDb = rmsDb (after.first ((size_t) tail / 2));
    const double secondDb = rmsDb (after.last ((size_t) tail / 2));
    // A long tail need not end, only fall: -20 then -21 dBFS passes, -20 then -20.4 does not. A
    // second half below -100 dBFS passes without any fall, which covers effects with no tail.
    if (secondDb < -100.0 || secondDb < firstDb - 0.5)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe (*fx) << ": tail does not decay (" << firstDb << " dBFS then " << secondDb << " dBFS)";
}

namespace
{
/** Empty when the output of host's effect is finite and either below maxPlausiblePeak
    or, when louder (a stable filter with every gain stacked), dies away in the 0.3 s
    of silence that follow: the last 0.1 s at least 6 dB below the first, or below
    -100 dBFS. Otherwise what is wrong with it. */
std::string runawayFault (FakeEffectHost& host, const StereoSignal& out)
{
    if (! out.allFinite())
        return "non-finite output";
    const auto env = out.envelope();
    const float p = env.empty() ? 0.0f : *std::max_element (env.begin(), env.end());
    // Ordinary output ends here, so the effect is fed extra silence only after a loud render.
    if (p < maxPlausiblePeak)
        return {};

    const int tenth = samplesFor (0.1, host.getSampleRate());
    // Continues from the state the loud signal left behind, with no prepare between, since that
    // state is what has to die away.
    const auto tail = host.render (StereoSignal::silence (3 * tenth));
    std::ostringstream s;
    if (! tail.allFinite())
    {
        s << "a runaway output (peak " << p << ", then non-finite in silence)";
        return s.str();
    }
    const auto tailEnv = tail.envelope();
    const std::span<const float> all (tailEnv);
    const double firstDb = rmsDb (all.first ((size_t) tenth)), lastDb = rmsDb (all.last ((size_t) tenth));
    // The 6 dB must be exceeded: first 10 then 3 dBFS passes, 10 then 5 does not. Comparing the
    // ends of the 0.3 s lets a slow but stable filter through.
    if (lastDb < -100.0 || lastDb < firstDb - 6.0)
        return {};
    s << "a runaway output (peak " << p << ", above " << maxPlausiblePeak << ", and in silence " << firstDb << " dBFS then " << lastDb << " dBFS)";
    return s.str();
}
} // namespace

::testing::AssertionResult outputBoundedAtParameterExtremes (const EffectFactory& make, double sampleRate, int maxBlock)
{
    for (const bool toMax : { false, true })
    {
        std::string error;
        // The minimum and maximum passes get an effect each, so state built up in one cannot hide
        // or cause a fault in the other.
        auto fx = makeChecked (make, error);
        if (fx == nullptr)
            return ::testing::AssertionFailure() << error;

        FakeEffectHost host (*fx, sampleRate, maxBlock, toMax ? 21u : 22u);
        host.prepare();
        host.setAllParamsToExtreme (toMax);
        auto signal = hotSignal (samplesFor (0.2, sampleRate), sampleRate, 7);
        host.process (signal);
        if (const auto fault = runawayFault (host, signal); ! fault.empty())
            return ::testing::AssertionFailure() << describe (*fx) << ": " << fault << " with every parameter at its " << (toMax ? "max" : "min");

        // Preparing with the extreme settings in place takes another path through the coefficients.
        host.prepare();
        signal = hotSignal (samplesFor (0.05, sampleRate), sampleRate, 8);
        host.process (signal);
        if (const auto fault = runawayFault (host, signal); ! fault.empty())
            return ::testing::AssertionFailure() << describe (*fx) << ": " << fault << " when prepared with every parameter at its "
                                                 << (toMax ? "max" : "min");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult outputBoundedWithEachParameterAtItsExtremes (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto fx = makeChecked (make, error);
    if (fx == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost host (*fx, sampleRate, maxBlock, 23);
    host.prepare();
    // Kept to 256 samples because it is played twice for each parameter, and copied for each run
    // since process overwrites its signal.
    const auto in = hotSignal (256, sampleRate, 13);
    for (int i = 0; i < fx->numParams(); ++i)
    {
        const auto* info = fx->paramInfo (i);
        for (const float value : { info->min, info->max })
        {
            // One instance runs through the whole table without another prepare, so the changes
            // reach an effect that is already sounding, as when a user turns a control.
            host.setParam (i, value);
            auto signal = in;
            host.process (signal);
            if (const auto fault = runawayFault (host, signal); ! fault.empty())
                return ::testing::AssertionFailure() << describe (*fx) << ": " << fault << " with #" << i << " " << quoted (info->name) << " at "
                                                     << value;
        }
        // Puts the default back so that the next parameter is tested alone and the one named in a
        // failure is the one that was moved.
        host.setParam (i, info->def);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult processAllocatesNothing (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto fx = makeChecked (make, error);
    if (fx == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost host (*fx, sampleRate, maxBlock, 31);
    host.prepare();
    // At least two full blocks, so the fixed-length steps meet the largest block size: with
    // maxBlock 4096 at 48000 Hz this is 8192 samples, not 2400.
    const int n = std::max (samplesFor (0.05, sampleRate), 2 * maxBlock);
    const bool savedLive = ProgramFlags::liveMode.load(), savedHighQuality = ProgramFlags::processing64.load();
    // The flags belong to the whole program, so a destructor restores them on every way out,
    // including the early return of a failed step.
    struct RestoreFlags
    {
        bool live, highQuality;
        ~RestoreFlags()
        {
            ProgramFlags::liveMode.store (live);
            ProgramFlags::processing64.store (highQuality);
        }
    } restoreFlags { savedLive, savedHighQuality };

    struct Step
    {
        const char* what;
        std::function<void()> setUp;
        FakeEffectHost::BlockLengths lengths;
    };
    // The program-wide switches flip between the steps, while the effect runs, as the
    // setup menu flips them: look-ahead and oversampling change without a prepare.
    const Step steps[] = {
        { "at defaults", [] {}, FakeEffectHost::BlockLengths::random },
        { "in full blocks", [] {}, FakeEffectHost::BlockLengths::fixed },
        { "after live mode flipped", [&]
          { ProgramFlags::liveMode.store (! savedLive); },
          FakeEffectHost::BlockLengths::random },
        { "after a parameter change", [&]
          { host.setRandomParams (77); },
          FakeEffectHost::BlockLengths::random },
        { "after the 64-bit switch flipped", [&]
          { ProgramFlags::processing64.store (! savedHighQuality); },
          FakeEffectHost::BlockLengths::fixed },
        { "at the parameter maxima", [&]
          { host.setAllParamsToExtreme (true); },
          FakeEffectHost::BlockLengths::fixed },
        { "after both switches flipped back", [&]
          {
              ProgramFlags::liveMode.store (savedLive);
              ProgramFlags::processing64.store (savedHighQuality);
          },
          FakeEffectHost::BlockLengths::random },
        { "at the parameter minima", [&]
          { host.setAllParamsToExtreme (false); },
          FakeEffectHost::BlockLengths::random },
    };
    // The order of the steps matters: the effect, its parameters and the flags carry over, so the
    // parameter change, for example, runs with live mode still flipped.
    for (const auto& step : steps)
    {
        // Setting up and building the signal happen outside the counted calls, so they may
        // allocate; only process may not.
        step.setUp();
        auto signal = hotSignal (n, sampleRate, 9);
        const auto allocations = host.processCountingAllocations (signal, step.lengths);
        if (allocations != 0)
            return ::testing::AssertionFailure() << describe (*fx) << ": process allocated " << allocations << " times " << step.what;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult stateRoundTripReproducesRender (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto original = makeChecked (make, error);
    auto restored = makeChecked (make, error);
    if (original == nullptr || restored == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost a (*original, sampleRate, maxBlock, 41);
    // Set before prepare, the same order the restored instance follows below, so both derive their
    // internal values along the same path.
    a.setRandomParams (1234);
    a.prepare();
    // Gives an effect that learns from its input something to learn; otherwise the captured state
    // values could equal a fresh instance's, and a lost one would go unnoticed.
    auto warmUp = hotSignal (samplesFor (0.1, sampleRate), sampleRate, 3);
    a.process (warmUp);

    // Preparing again (as a device restart does) clears the signal state but
    // keeps parameters and learned state, so both instances start alike.
    const auto state = EffectState::capture (*original);
    a.prepare();

    // The seed equals that of host a, so both cut the test signal alike and block boundaries
    // cannot make the renders differ.
    FakeEffectHost b (*restored, sampleRate, maxBlock, 41);
    state.applyTo (*restored);
    b.prepare();

    // Read back before rendering, so a lost value is named directly and not just heard as a
    // difference. With the forgetsStateValue fault the learned peak is still 0 here.
    const auto restoredState = EffectState::capture (*restored);
    for (size_t i = 0; i < state.params.size(); ++i)
        if (! (restoredState.params[i] == state.params[i]))
            return ::testing::AssertionFailure() << describe (*original) << ": parameter " << i << " restored as " << restoredState.params[i] << ", written "
                                                 << state.params[i];
    for (size_t i = 0; i < state.stateValues.size(); ++i)
        if (! (restoredState.stateValues[i] == state.stateValues[i]))
            return ::testing::AssertionFailure() << describe (*original) << ": state value " << i << " restored as " << restoredState.stateValues[i]
                                                 << ", written " << state.stateValues[i];

    const auto in = hotSignal (samplesFor (0.1, sampleRate), sampleRate, 4);
    const auto outA = a.render (in);
    const auto outB = b.render (in);

    // Random content (a generator, or a composite holding one at these
    // settings) differs between any two instances; then only the level can be
    // compared. Two fresh instances with the same settings tell.
    const auto freshRender = [&]
    {
        // Repeats the settings, seed and order of host a but skips warm-up and restoring, so a
        // difference between two such renders comes from the effect's own randomness.
        auto fx = makeChecked (make, error);
        FakeEffectHost host (*fx, sampleRate, maxBlock, 41);
        host.setRandomParams (1234);
        host.prepare();
        return host.render (in);
    };
    // A generator is taken as random without trying it; other effects pay for two extra renders to
    // find out.
    if (original->isGenerator() || ! sameRender (freshRender(), freshRender()))
    {
        const double levelA = rmsDb (outA.envelope()), levelB = rmsDb (outB.envelope());
        // Levels within 0.5 dB count as equal. Two renders below -100 dBFS pass as well, because
        // the gap between two near-silent levels says nothing.
        if (std::abs (levelA - levelB) <= 0.5 || (levelA < -100.0 && levelB < -100.0))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << describe (*original) << ": restored instance of random content renders at " << levelB
                                             << " dBFS, the original at " << levelA;
    }

    if (const int i = firstDifference (outA, outB); i >= 0)
        return ::testing::AssertionFailure() << describe (*original) << ": restored instance differs from sample " << i << " (" << outA.left[(size_t) i]
                                             << "/" << outA.right[(size_t) i] << " vs " << outB.left[(size_t) i] << "/" << outB.right[(size_t) i] << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult processWithKeyMatchesProcess (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto plain = makeChecked (make, error);
    if (plain == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost reference (*plain, sampleRate, maxBlock, 61);
    reference.prepare();
    const auto in = hotSignal (samplesFor (0.1, sampleRate), sampleRate, 12);
    const auto expected = reference.render (in);

    // A key signal may rightly change the sound of an effect that takes one, so that pass is
    // skipped for it; the pass with null keys still applies.
    const bool takesKey = plain->keyParamIndex() >= 0;
    const auto keySignal = sine (3000.0, sampleRate, in.size(), 0.9f);
    for (const bool withKey : { false, true })
    {
        if (withKey && takesKey)
            continue;
        auto keyed = makeChecked (make, error);
        keyed->prepare (sampleRate, maxBlock);
        auto signal = in;
        // Uses the same seed and block limit as the reference host above.
        BlockRunner runner (maxBlock, 61, true);
        size_t offset = 0;
        runner.run (signal.left, signal.right, [&] (float* l, float* r, int n)
                    {
                        // Both key channels share this pointer, which moves along with the signal;
                        // without a key, null is passed for both.
                        const float* key = withKey ? keySignal.data() + offset : nullptr;
                        keyed->processWithKey (l, r, key, key, n);
                        offset += (size_t) n; });
        // Compares sample by sample without tolerance, unlike sameRender: both paths are expected
        // to do the same arithmetic, so one differing bit of sound is a failure.
        if (signal.left != expected.left || signal.right != expected.right)
            return ::testing::AssertionFailure() << describe (*plain) << ": processWithKey " << (withKey ? "with a key signal" : "without a key")
                                                 << " renders differently from process";
    }
    return ::testing::AssertionSuccess();
}

// Looks for the first sample at half the highest level or more, so weak ripples ahead of the main
// peak are not taken for the arrival: 0.1, 0.3, 0.6, -1.0 gives index 2. An empty or silent
// response gives -1.
int impulseOnset (std::span<const float> response)
{
    float highest = 0.0f;
    for (float x : response)
        highest = std::max (highest, std::abs (x));
    if (! (highest > 0.0f))
        return -1;
    for (size_t i = 0; i < response.size(); ++i)
        if (std::abs (response[i]) >= 0.5f * highest)
            return (int) i;
    return -1;
}

::testing::AssertionResult latencyMatchesImpulseDelay (const EffectFactory& make, double sampleRate, int maxBlock)
{
    std::string error;
    auto fx = makeChecked (make, error);
    if (fx == nullptr)
        return ::testing::AssertionFailure() << error;

    FakeEffectHost host (*fx, sampleRate, maxBlock, 51);
    host.prepare();
    // Read after prepare, as an effect may work out its latency from the sample rate or block
    // size.
    const int latency = fx->latencySamples();
    if (latency < 0)
        return ::testing::AssertionFailure() << describe (*fx) << ": negative latency " << latency;

    constexpr int position = 256;
    // Leaves 2048 samples after the expected arrival, so an impulse later than reported is still
    // found and measured: a latency of 3 makes 2307 samples.
    auto in = StereoSignal::silence (position + latency + 2048);
    in.left[(size_t) position] = 0.5f;
    in.right[(size_t) position] = 0.5f;
    const auto out = host.render (in);
    if (! out.allFinite())
        return ::testing::AssertionFailure() << describe (*fx) << ": non-finite impulse response";

    const int onset = impulseOnset (out.envelope());
    if (onset < 0)
        return ::testing::AssertionFailure() << describe (*fx) << ": no impulse response";
    // With the dummy's default delay of 3 the impulse placed at 256 arrives at 259, which gives 3;
    // its wrongLatency fault reports 4 and fails. The match has to be exact to the sample.
    if (onset - position != latency)
        return ::testing::AssertionFailure() << describe (*fx) << ": reports " << latency << " samples of latency, the impulse arrives after " << onset - position;
    return ::testing::AssertionSuccess();
}
} // namespace testkit
