// Output Router (Cable Out, type code 31): sends the channel, at its place in
// the insert chain, to up to four extra output devices, each with its own
// gain (10 ms smoothing) and delay (up to 1 s, changes crossfaded over
// 20 ms). "Pass through" leaves the channel unchanged in the mixer; "Send
// only" silences it after sending. No latency is reported: the delay applies
// only to the copies sent to the devices.
//
// The four device names travel as 64 state values (16 per output), six UTF-8
// bytes per value, lowest byte first; restoring the 16th value of an output
// reopens its device.

#include "effects/core/DspHelpers.h"
#include "effects/metering/MeteringEffects.h"
#include "engine/core/RoomBridge.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The values index routerParams, so both lists must keep the same order: pGain3 is 5 and row 5 is
// "Gain 3". Gains and delays are interleaved, hence the two lookup arrays below.
enum Param
{
    pGain1,
    pMode,
    pGain2,
    pDelay1,
    pDelay2,
    pGain3,
    pGain4,
    pDelay3,
    pDelay4,
    numRouterParams
};

// clang-format off
const std::array<ParamInfo, numRouterParams> routerParams { {
    { "Gain", -60.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT ROUTER", 0.0f, nullptr, -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "OUTPUT ROUTER", 1.0f, "Pass through|Send only", -1, 0 },
    { "Gain 2", -60.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT ROUTER", 0.0f, nullptr, -1, 0 },
    { "Delay", 0.0f, 1000.0f, 0.0f, "ms", 0.0f, 1, "OUTPUT ROUTER", 0.1f, nullptr, -1, 0 },
    { "Delay 2", 0.0f, 1000.0f, 0.0f, "ms", 0.0f, 1, "OUTPUT ROUTER", 0.1f, nullptr, -1, 0 },
    { "Gain 3", -60.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT ROUTER", 0.0f, nullptr, -1, 0 },
    { "Gain 4", -60.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT ROUTER", 0.0f, nullptr, -1, 0 },
    { "Delay 3", 0.0f, 1000.0f, 0.0f, "ms", 0.0f, 1, "OUTPUT ROUTER", 0.1f, nullptr, -1, 0 },
    { "Delay 4", 0.0f, 1000.0f, 0.0f, "ms", 0.0f, 1, "OUTPUT ROUTER", 0.1f, nullptr, -1, 0 },
} };
// clang-format on

constexpr int numOutputs = 4;
constexpr int gainParam[numOutputs] = { pGain1, pGain2, pGain3, pGain4 };
constexpr int delayParam[numOutputs] = { pDelay1, pDelay2, pDelay3, pDelay4 };
constexpr int valuesPerName = 16;
constexpr int bytesPerValue = 6;
// 96 bytes, so a stored name has at most 95 and at least one zero byte is left among its 16 values
// to mark the end.
constexpr int maxNameBytes = valuesPerName * bytesPerValue; // names are kept below this
constexpr double twoTo48 = 281474976710656.0;
constexpr int chunkFrames = 256;

// Each output takes the same path in process(): smoothed gain into a stack buffer, delayChunk()
// over that buffer, then the output's fifo. The channel's own samples are only read until the
// outputs have their copies; "Send only" clears them last.
class CableOutEffect final : public InsertEffect,
                             public CableOut::Sink
{
public:
    CableOutEffect() { storedValues.fill (0.0); }

    int typeCode() const override { return 31; }
    juce::String name() const override { return "Output Router"; }
    int numParams() const override { return numRouterParams; }
    const ParamInfo* paramInfo (int index) const override { return &routerParams[(size_t) std::clamp (index, 0, numRouterParams - 1)]; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn > 0.0 && std::isfinite (sampleRateIn) ? sampleRateIn : 48000.0;
        // One second of frames plus two spare, 48002 at 48000 Hz. It must be set before
        // delayFramesFor() is called below, because that clamps to ringFrames - 2.
        ringFrames = (int) std::ceil (rate * 1000.0 * 0.001) + 2;
        for (int k = 0; k < numOutputs; ++k)
        {
            auto& o = outs[(size_t) k];
            o.ring.assign ((size_t) ringFrames * 2, 0.0f);
            o.writeIndex = 0;
            // Both taps start at the wanted delay with the crossfade finished, so playback does
            // not begin with a fade from an old setting.
            o.currentDelay = o.previousDelay = delayFramesFor (k);
            o.crossfade = 1.0f;
            o.output.fifo.restartWriter (rate);
        }
        reset();
    }

    void reset() override
    {
        for (int k = 0; k < numOutputs; ++k)
            outs[(size_t) k].smoothedGain = CableOut::targetGainFor (getParam (gainParam[k]));
    }

    void process (float* left, float* right, int n) override
    {
        const float a = (float) dsp::onePoleCoefficient (0.01, rate);
        const float fadeStep = (float) (1.0 / (rate * 0.02));
        // In private mode zeros replace the samples, but gain smoothing, ring and fifo carry on at
        // the same pace.
        const bool silent = RoomBridge::get().privateMode.load (std::memory_order_relaxed);
        float frames[chunkFrames * 2];

        for (int k = 0; k < numOutputs; ++k)
        {
            auto& o = outs[(size_t) k];
            // The first output is processed even without a device name; the others wait until
            // setDevice() raises their flag. Testing the atomic flag avoids reading the name
            // string here while setDevice() may be assigning it.
            if (k > 0 && ! o.active.load (std::memory_order_relaxed))
                continue;

            const float target = CableOut::targetGainFor (getParam (gainParam[k]));
            // Before the first prepare() the ring is empty and ringFrames is 0, so the sizes
            // match; the second test is what keeps delayChunk() from running then.
            const bool ringSized = o.ring.size() == (size_t) ringFrames * 2 && ringFrames > 2;

            for (int done = 0; done < n;)
            {
                const int chunk = std::min (chunkFrames, n - done);
                for (int i = 0; i < chunk; ++i)
                {
                    o.smoothedGain += (target - o.smoothedGain) * (1.0f - a);
                    frames[i * 2] = silent ? 0.0f : left[done + i] * o.smoothedGain;
                    frames[i * 2 + 1] = silent ? 0.0f : right[done + i] * o.smoothedGain;
                }
                // Runs at zero delay as well, so the ring keeps filling and a delay set later
                // finds recent audio in it.
                if (ringSized)
                    delayChunk (o, delayFramesFor (k), frames, chunk, fadeStep);
                o.output.fifo.write (frames, chunk, 2);
                done += chunk;
            }
        }

        if (getParam (pMode) > 0.5f)
        {
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
        }
    }

    // ---- state values: the four device names ----------------------------------------------

    int stateValueCount() const override { return numOutputs * valuesPerName; }

    double stateValue (int index) const override
    {
        if (index < 0 || index >= numOutputs * valuesPerName)
            return 0.0;
        const auto bytes = nameBytes (index / valuesPerName);
        const int first = (index % valuesPerName) * bytesPerValue;
        double value = 0.0, scale = 1.0;
        // Bytes become base-256 digits: "AB" gives 65 + 66 * 256 = 16961, and positions past the
        // end of the name add nothing. The uint8_t cast keeps UTF-8 bytes above 127 from turning
        // negative where char is signed.
        for (int b = 0; b < bytesPerValue; ++b, scale *= 256.0)
            if (first + b < (int) bytes.size())
                value += (double) (uint8_t) bytes[(size_t) (first + b)] * scale;
        return value;
    }

    void setStateValue (int index, double value) override
    {
        if (index < 0 || index >= numOutputs * valuesPerName)
            return;
        storedValues[(size_t) index] = value;
        // The name is rebuilt only when the last value of an output arrives, so the other fifteen
        // must be set before it; ascending index order does that.
        if (index % valuesPerName != valuesPerName - 1)
            return;

        const int k = index / valuesPerName;
        std::string bytes;
        bool ended = false;
        for (int j = 0; j < valuesPerName && ! ended; ++j)
        {
            double v = storedValues[(size_t) (k * valuesPerName + j)];
            // A stored value is outside input: NaN, infinity or anything at or
            // above 2^48 has no defined integer conversion, so it counts as 0.
            if (! std::isfinite (v) || v < 0.0 || v >= twoTo48)
                v = 0.0;
            auto word = (uint64_t) v;
            // Unpacks the lowest byte first: 16961 yields 65, 66 and then 0, which ends the name
            // and both loops. If the first value is 0 the name is empty, and setDevice() then
            // lowers the output's flag.
            for (int b = 0; b < bytesPerValue; ++b, word >>= 8)
            {
                const auto byte = (char) (word & 0xff);
                if (byte == 0)
                {
                    ended = true;
                    break;
                }
                bytes.push_back (byte);
            }
        }

        if (! juce::CharPointer_UTF8::isValidString (bytes.c_str(), (int) bytes.size()))
            return; // not a name this program wrote: keep the output as it is
        setDevice (k, juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size()));
    }

    // ---- CableOut::Sink ---------------------------------------------------------------------

    juce::String getDeviceName (int k) const override { return outs[(size_t) clampOutput (k)].name; }

    bool setDevice (int k, const juce::String& newName) override
    {
        auto& o = outs[(size_t) clampOutput (k)];
        // The same name with its device closed does not return here, so calling again with that
        // name retries the open.
        if (newName == o.name && (o.output.isOpen() || newName.isEmpty()))
            return true;
        // Name and flag are set before the open is tried and stay if it fails, so stateValue()
        // still saves the choice.
        o.name = newName;
        o.active.store (newName.isNotEmpty());
        return o.output.setDevice (newName);
    }

    bool isDeviceOpen (int k) const override { return outs[(size_t) clampOutput (k)].output.isOpen(); }
    CableOut::Output& output (int k) override { return outs[(size_t) clampOutput (k)].output; }

private:
    struct RoutedOutput
    {
        juce::String name;
        std::atomic<bool> active { false };
        CableOut::Output output;
        std::vector<float> ring;
        int writeIndex = 0;
        // currentDelay is the tap being faded in, previousDelay the one fading out; the latter
        // matters only while crossfade is below 1.
        int currentDelay = 0, previousDelay = 0;
        float crossfade = 1.0f; // 1 = no crossfade running
        float smoothedGain = 1.0f;
    };

    static int clampOutput (int k) noexcept { return std::clamp (k, 0, numOutputs - 1); }

    int delayFramesFor (int k) const noexcept
    {
        const float ms = getParam (delayParam[k]);
        // 250 ms at 48000 Hz gives 12000 frames; a non-finite setting gives 0. The clamp below
        // keeps the tap inside the ring.
        const long frames = std::isfinite (ms) ? std::lround ((double) ms * 0.001 * rate) : 0L;
        return (int) std::clamp (frames, 0L, (long) (ringFrames < 3 ? 0 : ringFrames - 2));
    }

    /** The name as stored: UTF-8, shortened by whole characters below maxNameBytes. */
    std::string nameBytes (int k) const
    {
        juce::String text = outs[(size_t) k].name;
        while (text.getNumBytesAsUTF8() >= (size_t) maxNameBytes)
            text = text.dropLastCharacters (1);
        return text.toStdString();
    }

    void delayChunk (RoutedOutput& o, int wanted, float* frames, int chunk, float fadeStep) noexcept
    {
        // A new delay starts a fade only once the last one has finished. Changes made meanwhile
        // wait, and the value wanted at that later chunk is the one used.
        if (wanted != o.currentDelay && o.crossfade >= 1.0f)
        {
            o.previousDelay = o.currentDelay;
            o.currentDelay = wanted;
            o.crossfade = 0.0f;
        }

        float* const ring = o.ring.data();
        auto tapAt = [&] (int delay, int channel)
        {
            // One wrap is enough because the delay is below ringFrames: writeIndex 100 and delay
            // 12000 in a ring of 48002 give -11900, then 36102.
            int index = o.writeIndex - delay;
            if (index < 0)
                index += ringFrames;
            return ring[(size_t) index * 2 + (size_t) channel];
        };

        for (int i = 0; i < chunk; ++i)
        {
            // Stored before the taps are read, so a delay of 0 yields this very frame, and before
            // frames is overwritten, so the ring keeps the undelayed signal.
            ring[(size_t) o.writeIndex * 2] = frames[i * 2];
            ring[(size_t) o.writeIndex * 2 + 1] = frames[i * 2 + 1];
            if (o.currentDelay != 0 || o.crossfade < 1.0f)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float current = tapAt (o.currentDelay, ch);
                    frames[i * 2 + ch] = o.crossfade < 1.0f ? tapAt (o.previousDelay, ch) * (1.0f - o.crossfade) + current * o.crossfade : current;
                }
                if (o.crossfade < 1.0f)
                    o.crossfade = std::min (1.0f, o.crossfade + fadeStep);
            }
            o.writeIndex = o.writeIndex + 1 < ringFrames ? o.writeIndex + 1 : 0;
        }
    }

    double rate = 48000.0;
    int ringFrames = 0;
    std::array<RoutedOutput, numOutputs> outs;
    std::array<double, numOutputs * valuesPerName> storedValues {};
};
} // namespace

int createCableOut (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<CableOutEffect> (out);
}
