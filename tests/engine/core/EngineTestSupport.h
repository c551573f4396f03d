#pragma once

// Shared fixture of the engine tests: an engine started on an offline
// device, channels owned by the fixture, device buffers, and small fake
// effects (gain, NaN emitter, latency reporter, key probe, clock burner).

#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace enginetest
{
/** A fake effect with one or two parameters: a gain (param 0 when no mix). */
class FakeEffect : public InsertEffect
{
public:
    explicit FakeEffect (int code = 9100) : type (code) {}

    int typeCode() const override { return type; }
    juce::String name() const override { return "Fake"; }
    int numParams() const override { return 2; }
    const ParamInfo* paramInfo (int index) const override
    {
        static const ParamInfo infos[2] = { { "P0", 0.0f, 6000.0f, 0.0f }, { "P1", 0.0f, 100.0f, 100.0f } };
        return &infos[index];
    }
    void prepare (double, int) override { reset(); }
    void reset() override { ++resetCount; }
    void process (float* left, float* right, int n) override
    {
        ++processCount;
        for (int i = 0; i < n; ++i)
        {
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    int type;
    float gain = 1.0f;
    int resetCount = 0;
    int processCount = 0;
};

/** Writes a NaN into its output while armed. */
class NaNEffect : public FakeEffect
{
public:
    void process (float* left, float* right, int n) override
    {
        FakeEffect::process (left, right, n);
        if (armed && n > 3)
            left[3] = std::numeric_limits<float>::quiet_NaN();
    }
    bool armed = true;
};

/** Outputs silence, reports a latency and names param 1 as its dry/wet mix. */
class LatencyMixEffect : public FakeEffect
{
public:
    int latencySamples() const override { return latency; }
    int mixParamIndex() const override { return 1; }
    void process (float* left, float* right, int n) override
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
    }
    int latency = 100;
};

/** Records the key it was given; param 0 is its "@key" parameter. */
class KeyProbeEffect : public FakeEffect
{
public:
    using FakeEffect::FakeEffect;
    int keyParamIndex() const override { return 0; }
    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int n) override
    {
        gotKey = keyL != nullptr;
        keyPeak = 0.0f;
        keyFinite = true;
        if (keyL != nullptr)
            for (int i = 0; i < n; ++i)
            {
                const float r = keyR != nullptr ? keyR[i] : keyL[i];
                keyFinite = keyFinite && std::isfinite (keyL[i]) && std::isfinite (r);
                keyPeak = std::max ({ keyPeak, std::abs (keyL[i]), std::abs (r) });
                if (i == 5)
                    keySample5 = keyL[i];
            }
        process (left, right, n);
    }
    bool gotKey = false;
    bool keyFinite = true;
    float keyPeak = 0.0f;
    float keySample5 = 0.0f;
};

/** True while someone holds the engine lock (probes with a try). */
inline bool engineLockHeld (AudioEngine& engine)
{
    if (engine.engineLock.tryEnter())
    {
        engine.engineLock.exit();
        return false;
    }
    return true;
}

/** Engine, offline device and device buffers. */
struct EngineRig
{
    explicit EngineRig (double rate = 48000.0, int bufferSize = 256, int numIns = 8, int numOuts = 8)
        : device (numIns, numOuts, rate, bufferSize), inputs ((size_t) numIns), outputs ((size_t) numOuts)
    {
        ProgramFlags::processing64.store (true);
        // No retrospective ring unless a test asks for one: each device start
        // would build 304 s of audio, and an old ring is only freed by the
        // message loop 3 s after a restart.
        engine.retro.enabled.store (false);
        for (auto& v : inputs)
            v.assign (8192, 0.0f);
        for (auto& v : outputs)
            v.assign (8192, 0.0f);
        for (auto& v : inputs)
            inPtrs.push_back (v.data());
        for (auto& v : outputs)
            outPtrs.push_back (v.data());
    }

    void start() { engine.audioDeviceAboutToStart (&device); }

    EngineChannel& add (int type, int index, int inputId, int outputId)
    {
        auto& c = *channels.emplace_back (std::make_unique<EngineChannel>());
        c.type.store (type);
        c.index.store (index);
        c.inputId.store (inputId);
        c.outputId.store (outputId);
        c.ready.store (true);
        engine.addChannel (&c);
        return c;
    }

    void render (int n)
    {
        engine.audioDeviceIOCallbackWithContext (inPtrs.data(), (int) inPtrs.size(), outPtrs.data(), (int) outPtrs.size(), n, {});
    }

    /** Fills device input ch (0-based) with value over n samples. */
    void fillInput (size_t ch, float value, int n) { std::fill_n (inputs[ch].data(), n, value); }

    std::span<const float> out (size_t ch, int n) const { return { outputs[ch].data(), (size_t) n }; }

    AudioEngine engine;
    OfflineAudioDevice device;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    std::deque<std::unique_ptr<EngineChannel>> channels;
};
} // namespace enginetest
