// "Delay" (type 6): a stereo echo with ping-pong, stereo and mono modes, a
// time in ms or a tempo-synced note, a right-channel time ratio, feedback
// through a low-cut and a high-cut filter, and an equal-power mix.
//
// Design note: line hand-over. The lines are sized from the time setting.
// When a setting needs longer lines (or far shorter ones), the message-thread
// tick allocates new lines and stores them into the pending pointer; the next
// block takes them, and puts the old lines into the retired pointer for the
// next tick to free. The audio thread never allocates or frees.
//  - Invariants: at most one pending and one retired set; the audio thread
//    takes only from pending and puts only into an empty retired slot; the
//    message thread frees only what it takes from retired and stores only into
//    an empty pending slot.
//  - The published length (read only by the message thread) is the length of
//    the newest lines, current or pending: the tick publishes it together with
//    the pending pointer, so a tick that runs before the audio thread swaps
//    the lines in never allocates a second set.
//  - A failed allocation (std::bad_alloc) keeps the current lines playing; the
//    same length is not retried until the required length changes.

#include "effects/core/InsertEffect.h"
#include "effects/time/DelayTesting.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

namespace
{
std::atomic<int> injectedAllocationFailures { 0 };

const std::array<ParamInfo, 9> delayParams { {
    { "Mode", 0, 2, 0, "", 0, 0, "DELAY", 1, "Ping-Pong|Stereo|Mono" },
    { "Base", 0, 1, 0, "", 0, 0, "DELAY", 1, "ms|Tempo" },
    { "Time", 1, 2000, 375, "ms", 300, 1, "DELAY", 0.1f, nullptr, 1, 0 },
    { "Note", 0, 21, 10, "", 0, 0, "DELAY", 1, noteDivisions::choices, 1, 1 },
    { "R Ratio", 25, 200, 100, "%", 100, 0, "DELAY", 0 },
    { "Feedback", 0, 95, 35, "%", 0, 0, "FEEDBACK", 0 },
    { "Lo Cut", 20, 1000, 80, "Hz", 200, 0, "FEEDBACK", 0 },
    { "Hi Cut", 1000, 20000, 7000, "Hz", 6000, 0, "FEEDBACK", 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0 },
} };

constexpr float maxDelayMs = 180000.0f;

/** Both lines in one allocation, zero-filled. */
struct DelayLines
{
    explicit DelayLines (int32_t lengthIn)
        : length (lengthIn), storage (new float[(size_t) lengthIn * 2]())
    {
    }

    float* left() noexcept { return storage.get(); }
    float* right() noexcept { return storage.get() + length; }
    void clear() noexcept { std::fill (storage.get(), storage.get() + (size_t) length * 2, 0.0f); }

    const int32_t length;

private:
    std::unique_ptr<float[]> storage;
};

class Delay final : public InsertEffect
{
public:
    ~Delay() override
    {
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
    }

    int typeCode() const override { return 6; }
    juce::String name() const override { return "Delay"; }
    int numParams() const override { return (int) delayParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &delayParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn > 0.0 && std::isfinite (sampleRateIn) ? sampleRateIn : 0.0;
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
        current.reset();
        failedLength = 0;
        publishedLength.store (0);
        if (rate <= 0.0)
            return;

        current = std::make_unique<DelayLines> (requiredLength());
        publishedLength.store (current->length);
        reset();
        const auto targets = targetTimes();
        smoothedL = targets[0];
        smoothedR = targets[1];
    }

    void reset() override
    {
        if (current != nullptr)
            current->clear();
        writePos = 0;
        lpA = refA = lpB = refB = 0.0;
    }

    void messageThreadTick() override
    {
        delete retired.exchange (nullptr, std::memory_order_acq_rel);

        if (rate <= 0.0 || pending.load (std::memory_order_acquire) != nullptr)
            return;

        const int32_t required = requiredLength();
        const int32_t published = publishedLength.load();
        bool makeNew = required > published;
        if (! makeNew)
        {
            const bool withinEightSeconds = (double) published <= std::ceil (rate * 8.05) + 16.0;
            makeNew = ! withinEightSeconds && 3 * (int64_t) required < (int64_t) published;
        }
        if (! makeNew || required == failedLength)
            return;

        DelayLines* lines = nullptr;
        try
        {
            if (injectedAllocationFailures.load() > 0)
            {
                injectedAllocationFailures.fetch_sub (1);
                throw std::bad_alloc();
            }
            lines = new DelayLines (required);
        }
        catch (const std::bad_alloc&)
        {
            failedLength = required; // keep the current lines; retry once the setting changes
            return;
        }
        failedLength = 0;
        publishedLength.store (required);
        pending.store (lines, std::memory_order_release);
    }

    void process (float* left, float* right, int n) override
    {
        if (retired.load (std::memory_order_acquire) == nullptr)
        {
            if (auto* incoming = pending.exchange (nullptr, std::memory_order_acq_rel))
            {
                retired.store (current.release(), std::memory_order_release);
                current.reset (incoming);
                writePos = 0;
                lpA = refA = lpB = refB = 0.0;
            }
        }
        if (current == nullptr)
            return;

        const int mode = timefx::choiceIndex (getParam (0), 0, 2);
        const double g = std::clamp (timefx::finiteOr (getParam (5), 35.0f), 0.0f, 95.0f) * 0.01;
        const auto mix = timefx::EqualPowerMix::fromPercent (getParam (8));
        const auto targets = targetTimes();
        const auto rateF = (float) rate;
        const float twoPi = 2.0f * std::numbers::pi_v<float>;
        const double aH = 1.0f - std::exp (-twoPi * std::min (timefx::finiteOr (getParam (7), 7000.0f), 0.45f * rateF) / rateF);
        const double aL = 1.0f - std::exp (-twoPi * std::min (timefx::finiteOr (getParam (6), 80.0f), 0.45f * rateF) / rateF);
        const auto samplesPerMs = (float) (0.001 * rate);

        float* lineL = current->left();
        float* lineR = current->right();
        const int32_t length = current->length;
        const auto maxDelay = (float) (length - 8);

        auto readLine = [length] (const float* line, int32_t write, float delaySamples) noexcept
        {
            const double p = (double) write - (double) delaySamples;
            const int32_t i = timefx::floorToInt (p);
            const auto f = (float) (p - (double) i);
            return timefx::catmullRom (line[timefx::wrapOnce (i - 1, length)], line[timefx::wrapOnce (i, length)],
                                       line[timefx::wrapOnce (i + 1, length)], line[timefx::wrapOnce (i + 2, length)], f);
        };
        auto feedbackFilter = [aH, aL] (double v, double& lp, double& ref) noexcept
        {
            lp += (v - lp) * aH;
            ref += (lp - ref) * aL;
            return lp - ref;
        };

        for (int i = 0; i < n; ++i)
        {
            const float xL = left[i], xR = right[i];
            smoothedL += (targets[0] - smoothedL) * 0.0006f;
            smoothedR += (targets[1] - smoothedR) * 0.0006f;
            const float dL = std::max (std::min (smoothedL * samplesPerMs, maxDelay), 4.0f);
            const float dR = std::max (std::min (smoothedR * samplesPerMs, maxDelay), 4.0f);

            float yL, yR;
            if (mode == 2)
            {
                yL = yR = readLine (lineL, writePos, dL);
                lineL[writePos] = (float) (feedbackFilter (yL, lpA, refA) * g + (xL + xR) * 0.5);
                lineR[writePos] = 0.0f;
            }
            else
            {
                yL = readLine (lineL, writePos, dL);
                yR = readLine (lineR, writePos, dR);
                if (mode == 0)
                {
                    lineL[writePos] = (float) (feedbackFilter (yR, lpA, refA) * g + (xL + xR) * 0.5);
                    lineR[writePos] = yL;
                }
                else
                {
                    lineL[writePos] = (float) (feedbackFilter (yL, lpA, refA) * g + xL);
                    lineR[writePos] = (float) (feedbackFilter (yR, lpB, refB) * g + xR);
                }
            }

            left[i] = xL * mix.dry + yL * mix.wet;
            right[i] = xR * mix.dry + yR * mix.wet;
            if (++writePos >= length)
                writePos = 0;
        }
    }

private:
    /** Left and right target times in ms for the current parameters and tempo. */
    std::array<float, 2> targetTimes() const noexcept
    {
        float leftMs;
        if (getParam (1) < 0.5f)
            leftMs = std::clamp (timefx::finiteOr (getParam (2), 375.0f), 1.0f, maxDelayMs);
        else
            leftMs = noteDivisions::syncedDelayMs (ProgramFlags::programTempo.load (std::memory_order_relaxed), noteDivisions::beatsFromParam (getParam (3)));
        const float ratio = std::clamp (timefx::finiteOr (getParam (4), 100.0f), 25.0f, 200.0f) * 0.01f;
        return { leftMs, std::min (leftMs * ratio, maxDelayMs) };
    }

    /** Line length in samples the current setting needs: the longest time rounded up to the
        next half second, at least 2 s, plus 50 ms and 16 samples. */
    int32_t requiredLength() const noexcept
    {
        const auto targets = targetTimes();
        const float ratio = std::clamp (timefx::finiteOr (getParam (4), 100.0f), 25.0f, 200.0f) * 0.01f;
        const float longest = std::max (std::min (maxDelayMs, targets[0] * std::max (1.0f, ratio)), 2000.0f);
        const double seconds = std::ceil (longest / 500.0) * 0.5 + 0.05;
        return (int32_t) std::ceil (seconds * rate) + 16;
    }

    double rate = 0.0;
    std::unique_ptr<DelayLines> current;
    std::atomic<DelayLines*> pending { nullptr };
    std::atomic<DelayLines*> retired { nullptr };
    std::atomic<int32_t> publishedLength { 0 };
    int32_t failedLength = 0; // message thread only
    int32_t writePos = 0;
    double lpA = 0.0, refA = 0.0, lpB = 0.0, refB = 0.0;
    float smoothedL = 375.0f, smoothedR = 375.0f;
};
} // namespace

namespace delayTesting
{
void failNextLineAllocations (int count) noexcept
{
    injectedAllocationFailures.store (count);
}
} // namespace delayTesting

int createDelay (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Delay> (out);
}
