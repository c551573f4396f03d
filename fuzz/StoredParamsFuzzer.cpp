// fuzz_stored_params: the stored-value restore of every registered effect
// (restoreStoredParams, with each effect's storedParamCount and
// mapStoredParamIndex), the path of channel state, presets and scenes. Any
// layout count and any float bits; afterwards every parameter must be finite
// and inside its range, and the effect must process without fault.
//
// Input: effect choice, rate, block size, flags, tempo; the layout count
// (4 bytes, any sign); the number of stored values (2 bytes, up to 2000);
// the values (4 bytes each); the rest drives blocks of processing.

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzkit::ByteReader in (data, size);
    static fuzzkit::EffectShelf shelf;
    fuzzkit::Setup setup;
    auto* fx = shelf.take (in, setup);
    if (fx == nullptr)
        return 0;

    const auto layoutCount = in.raw<int32_t>();
    const int count = in.choose (2001);
    std::vector<float> values ((size_t) count);
    for (auto& v : values)
        v = in.anyFloat();

    // A restore happens before the first block (a channel being loaded) and
    // while audio runs (a preset or scene recalled), so both are exercised.
    restoreStoredParams (*fx, values.data(), count, layoutCount);
    fuzzkit::checkParamsInRange (*fx);

    fuzzkit::BlockRunner runner (*fx, setup);
    fx->messageThreadTick();
    for (int b = 0; b < 8 && ! in.empty(); ++b)
        runner.block (in);

    std::reverse (values.begin(), values.end());
    restoreStoredParams (*fx, values.data(), count, layoutCount > 0 ? 0 : fx->numParams());
    fuzzkit::checkParamsInRange (*fx);
    fx->messageThreadTick();
    runner.settle (3);
    return 0;
}
