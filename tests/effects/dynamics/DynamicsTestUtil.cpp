/*
 * Creates effects for the dynamics tests, finds their parameters by name and feeds them buffers
 * block by block. Buffers are overwritten with the output, so a test that needs its input
 * afterwards must keep a copy.
 */
#include "tests/effects/dynamics/DynamicsTestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace dyntest
{
std::unique_ptr<InsertEffect> make (CreateFunction fn, double rate, int maxBlock)
{
    std::unique_ptr<InsertEffect> fx;
    fn (fx);
    if (fx != nullptr)
        fx->prepare (rate, maxBlock);
    return fx;
}

int paramIndex (const InsertEffect& fx, const char* name)
{
    for (int i = 0; i < fx.numParams(); ++i)
        if (juce::String (fx.paramInfo (i)->name) == name)
            return i;
    // This failure does not stop the test, so a value must still be returned.
    ADD_FAILURE() << fx.name() << " has no parameter \"" << name << "\"";
    return -1;
}

void set (InsertEffect& fx, const char* name, float value)
{
    fx.setParamClamped (paramIndex (fx, name), value);
}

void run (InsertEffect& fx, std::vector<float>& left, std::vector<float>& right, int blockSize,
          const std::vector<float>* keyL, const std::vector<float>* keyR)
{
    const size_t total = std::min (left.size(), right.size());
    for (size_t pos = 0; pos < total; pos += (size_t) blockSize)
    {
        // The last block may be shorter: 8192 samples in blocks of 100 end with one of 92.
        const int n = (int) std::min<size_t> ((size_t) blockSize, total - pos);
        const float* kl = keyL != nullptr ? keyL->data() + pos : nullptr;
        const float* kr = keyR != nullptr ? keyR->data() + pos : nullptr;
        // One key channel is enough to take the keyed path; the other is then passed as null.
        if (kl != nullptr || kr != nullptr)
            fx.processWithKey (left.data() + pos, right.data() + pos, kl, kr, n);
        else
            fx.process (left.data() + pos, right.data() + pos, n);
    }
}
} // namespace dyntest
