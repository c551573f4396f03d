// fuzz_param_values: parameter writes through setParamClamped, the path of
// editors, learned controls, the web remote and presets, interleaved with
// processing. Any index (also outside the table) and any float bits; every
// stored value must end up finite and inside its range, and processing must
// neither crash nor trip a sanitizer.
//
// Input: effect choice (2 bytes), rate, block size, flags, tempo; then
// operations of one byte each: 0..4 write a parameter (index 2 bytes, value
// 4 bytes), 5..6 process a block, 7 reset.

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzkit::ByteReader in (data, size);
    static fuzzkit::EffectShelf shelf;
    fuzzkit::Setup setup;
    auto* fx = shelf.take (in, setup);
    if (fx == nullptr)
        return 0;
    fuzzkit::BlockRunner runner (*fx, setup);

    const int n = fx->numParams();
    for (int op = 0; op < 256 && ! in.empty(); ++op)
    {
        const int kind = in.byte() & 7;
        if (kind <= 4)
        {
            // Indices reach one past each end of the table.
            const int index = in.choose (n + 2) - 1;
            const float value = in.anyFloat();
            fx->setParamClamped (index, value);
            if (index >= 0 && index < n)
            {
                const auto* info = fx->paramInfo (index);
                const float stored = fx->getParam (index);
                FUZZ_CHECK (std::isfinite (stored) && stored >= info->min && stored <= info->max, "setParamClamped stored a value outside the range",
                            fx->typeCode(), index, (double) stored);
                if (std::isfinite (value) && value >= info->min && value <= info->max)
                    FUZZ_CHECK (stored == value, "setParamClamped changed an in-range value", fx->typeCode(), index, (double) value);
            }
            fx->messageThreadTick();
        }
        else if (kind <= 6)
        {
            runner.block (in);
        }
        else
        {
            fx->reset();
        }
    }
    fuzzkit::checkParamsInRange (*fx);
    runner.settle (2);
    return 0;
}
