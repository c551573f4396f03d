#pragma once

// Studio Preamp (type 121): a microphone preamplifier model with three
// circuit models, pad, high-pass, polarity, automatic level, output trim and
// mix, its whole non-linear chain at four times the sample rate.
//
// The class is public so that its editor can read the model table (to draw
// the selected model's gain scale); everything else goes through InsertEffect.
// readouts[1] (the meter value) holds the input peak of the last chunk in dB
// (-100 for silence), written by the audio thread.

#include "effects/colour/HalfBandOversampler.h"
#include "effects/core/InsertEffect.h"

#include <array>
#include <memory>

class StudioPreamp final : public InsertEffect
{
public:
    struct ModelSpec
    {
        float gainMinDb, gainMaxDb, nominalGainDb, driveDb;
        int32_t kneeExponent;
        float evenCoefficient, oddCoefficient;
        float transformerReferenceDb, transformerAmount;
        float dcCornerHz, lowPassCornerHz;
        int32_t lowPassKind; // 2 second-order, 1 first-order, 0 none
    };

    /** Indexed by the "Model" value: "Class A", "Discrete", "Tube". */
    static const std::array<ModelSpec, 3> modelSpecs;

    /** One channel's chain at the oversampled rate (double precision). */
    struct ChannelStage
    {
        double dcPole = 0, dcGain = 0, dcX1 = 0, dcY1 = 0;
        double hp1Pole = 0, hp1Gain = 0, hp1X1 = 0, hp1Y1 = 0;
        double lp1Pole = 0, lp1Gain = 0, lp1X1 = 0, lp1Y1 = 0;
        double lpB0 = 1, lpB1 = 0, lpB2 = 0, lpA1 = 0, lpA2 = 0, lpS1 = 0, lpS2 = 0;
        double hpB0 = 1, hpB1 = 0, hpB2 = 0, hpA1 = 0, hpA2 = 0, hpS1 = 0, hpS2 = 0;
        bool transformer = false;
        double trR = 0, trInputScale = 1, trK = 0, trM = 0, trKnee = 0, trPhi = 0, trPrevious = 0;
        double driveAmplitude = 1, even = 0, odd = 0;
        int32_t exponent = 1, lowPassKind = 0;
        bool highPass = false;

        void setup (int model, int highPassIndex, double rate) noexcept;
        void clearState() noexcept;
        double processSample (double x) noexcept;
    };

    int typeCode() const override { return 121; }
    juce::String name() const override { return "Studio Preamp"; }
    int numParams() const override;
    const ParamInfo* paramInfo (int index) const override;
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, int numSamples) override;
    int latencySamples() const override { return latency; }
    bool hasVisual() const override { return false; }

private:
    double rate = 48000.0;
    int blockSize = 1;
    int latency = 0;
    int cachedModel = -1, cachedHighPass = -1;
    bool firstBlock = true;
    double inputGain = 1.0, outputGain = 1.0, mix = 1.0;
    /** +1 Normal, -1 Invert, smoothed with the gains so a switch does not click. */
    double polarity = 1.0;
    ChannelStage stages[2];

    /** Where the chunk's smoothed values head, and the smoothing coefficient. */
    struct Targets
    {
        double input, output, mix, polarity, a;
    };
    /** Audio thread: both channels' chains over count oversampled samples, in place;
        leaves the chunk's input peak in chunkPeak. */
    template <bool HighPass, bool Transformer, int LowPassKind>
    void processStages (float* upL, float* upR, int count, const Targets& targets) noexcept;
    double chunkPeak = 0.0;
    std::unique_ptr<colour::HalfBandOversampler> oversampler;
};
