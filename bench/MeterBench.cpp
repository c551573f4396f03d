// One tick of the compact Meter Suite view as its 30 Hz timer runs it: the
// readings (peak hold, the 4096-point spectrum, the 512-pair stereo copy)
// and a paint of the 240 x 300 view into an image.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "ui/meters/MeterSuiteCompact.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
/** A prepared suite that has run 2 s of two tones, and a 240 x 300 view of it. */
struct Fixture
{
    Fixture()
    {
        suite->prepare (48000.0, 480);
        std::vector<float> left (480), right (480);
        for (int n = 0; n < 200; ++n)
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = 0.3f * std::sin (0.13f * (float) (n * 480 + (int) i));
                right[i] = 0.25f * std::sin (0.071f * (float) (n * 480 + (int) i));
            }
            suite->process (left.data(), right.data(), 480);
        }
        view.effect = suite.get();
        view.setSize (240, 300);
    }

    void paint()
    {
        juce::Graphics g (image);
        view.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<MeterSuiteEffect> suite = createMeterSuite();
    MeterSuiteCompact view;
    juce::Image image { juce::Image::ARGB, 240, 300, true };
};
} // namespace

static void CompactViewTick (benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
    {
        f.view.refreshReadings (*f.suite);
        f.paint();
    }
}
BENCHMARK (CompactViewTick)->Unit (benchmark::kMicrosecond);

// The two halves of a tick: the readings alone, and the paint alone.
static void CompactViewReadings (benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        f.view.refreshReadings (*f.suite);
}
BENCHMARK (CompactViewReadings)->Unit (benchmark::kMicrosecond);

static void CompactViewPaint (benchmark::State& state)
{
    Fixture f;
    f.view.refreshReadings (*f.suite);
    for (auto _ : state)
        f.paint();
}
BENCHMARK (CompactViewPaint)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
