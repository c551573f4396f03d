// fuzz_state_values: the extra state values that channel state and presets
// store beside the parameters (stateValueCount / stateValue /
// setStateValue): the Cable Out device names, the voice denoiser's learned
// profile and every other effect that keeps hidden state. Any double bits
// at any valid index, in any order, between blocks; reading the values back
// and processing must neither crash nor trip a sanitizer.
//
// Cable Out opens its devices through the fake output-device provider
// ("fake-manual": no threads, nothing leaves the process), so device names
// built from the input may name a real fake device and open it.
//
// Input: effect choice among those with state values (2 bytes), rate, block
// size, flags, tempo; then operations of one byte: 0..3 set one value (index
// 2 bytes, value 8 bytes), 4 set a run of values from index 0 (count 1 byte,
// 8 bytes each), 5 read every value back, 6..7 process a block.

#include "fuzz/FuzzSupport.h"

#include <algorithm>

namespace
{
const std::vector<int>& codesWithStateValues()
{
    static const std::vector<int> codes = []
    {
        std::vector<int> out;
        for (int code : fuzzkit::registeredCodes())
        {
            std::unique_ptr<InsertEffect> fx;
            createInsertEffect (fx, code);
            if (fx != nullptr && fx->stateValueCount() > 0)
                out.push_back (code);
        }
        return out;
    }();
    return codes;
}

/** One unprepared instance per effect that takes the saved values, made once: before each
    use every value is set back to the one a new instance has (in the same order as the
    saved ones go in), so that a restore meets what a new instance holds. */
InsertEffect& restoreTarget (int code)
{
    struct Target
    {
        std::unique_ptr<InsertEffect> fx;
        std::vector<double> fresh;
    };
    static std::vector<Target> targets (fuzzkit::registeredCodes().size() + 1);
    const auto& codes = fuzzkit::registeredCodes();
    const auto at = (size_t) (std::find (codes.begin(), codes.end(), code) - codes.begin());
    auto& t = targets[at];
    if (t.fx == nullptr)
    {
        createInsertEffect (t.fx, code);
        for (int i = 0; i < t.fx->stateValueCount(); ++i)
            t.fresh.push_back (t.fx->stateValue (i));
    }
    for (int i = 0; i < (int) t.fresh.size(); ++i)
        t.fx->setStateValue (i, t.fresh[(size_t) i]);
    return *t.fx;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setenv ("ZANTU_OUTPUT_DEVICES", "fake-manual", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& codes = codesWithStateValues();
    if (codes.empty())
        return 0;
    fuzzkit::ByteReader in (data, size);
    const int code = codes[(size_t) in.choose ((int) codes.size())];
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx == nullptr)
        return 0;
    const auto setup = fuzzkit::readSetup (in);
    fuzzkit::BlockRunner runner (*fx, setup);

    const int count = fx->stateValueCount();
    for (int op = 0; op < 256 && ! in.empty(); ++op)
    {
        const int kind = in.byte() & 7;
        if (kind <= 3)
        {
            const int index = in.choose (count);
            fx->setStateValue (index, in.anyDouble());
            fx->messageThreadTick();
        }
        else if (kind == 4)
        {
            const int run = std::min (count, 1 + (int) in.byte());
            for (int i = 0; i < run; ++i)
                fx->setStateValue (i, in.anyDouble());
            fx->messageThreadTick();
        }
        else if (kind == 5)
        {
            volatile double sink = 0.0;
            for (int i = 0; i < count; ++i)
                sink = sink + fx->stateValue (i);
            (void) sink;
        }
        else
        {
            runner.block (in);
        }
    }

    // What was saved must restore into an instance of the same effect that
    // holds what a new one holds, and save again unchanged (a channel saved,
    // loaded and saved again).
    std::vector<double> saved ((size_t) count);
    for (int i = 0; i < count; ++i)
        saved[(size_t) i] = fx->stateValue (i);
    runner.settle (2);
    fx.reset();

    auto& again = restoreTarget (code);
    for (int i = 0; i < count; ++i)
        again.setStateValue (i, saved[(size_t) i]);
    for (int i = 0; i < count; ++i)
    {
        const double v = again.stateValue (i);
        FUZZ_CHECK (v == saved[(size_t) i] || (std::isnan (v) && std::isnan (saved[(size_t) i])), "a saved state value did not restore", code, i,
                    saved[(size_t) i]);
    }
    return 0;
}
