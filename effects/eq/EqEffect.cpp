// Parametric EQ (type code 3): high- and low-pass of 12..48 dB/oct, six bands
// (bell, low shelf or high shelf), output gain and the analyser feed. The
// section bank is rebuilt from the parameters at every block; there is no
// coefficient smoothing, a change takes effect at the next block boundary.

#include "effects/eq/EqEffects.h"
#include "effects/eq/EqSectionBank.h"

namespace
{
class EqEffect final : public InsertEffect
{
public:
    int typeCode() const override { return 3; }
    juce::String name() const override { return "EQ"; }
    int numParams() const override { return EqBank::numParams; }
    const ParamInfo* paramInfo (int index) const override { return EqBank::paramInfo (index); }

    void prepare (double newSampleRate, int) override
    {
        rateHz = newSampleRate;
        sampleRate.exchange (newSampleRate);
        EqBank::prepareAnalyser (*this);
        reset();
    }

    void reset() override { bank.reset(); }

    /** Audio thread. */
    void process (float* left, float* right, int n) override
    {
        bank.build (*this, rateHz, nullptr);
        if (n <= 0)
            return;
        bank.process (left, right, n);
        EqBank::applyOutputGain (*this, left, right, n);
        EqBank::feedAnalyser (*this, left, right, n);
    }

private:
    double rateHz = 48000.0;
    EqBank::SectionBank bank;
};
} // namespace

bool isEqEffect (const InsertEffect& effect)
{
    return dynamic_cast<const EqEffect*> (&effect) != nullptr;
}

int createEqEffect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<EqEffect> (out);
}
