// One tick of the compact Meter Suite view as its 30 Hz timer runs it: the
// readings (peak hold, the 4096-point spectrum, the 512-pair stereo copy)
// and a paint of the 240 x 300 view into an image.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "ui/meters/MeterSuiteCompact.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void CompactViewTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto suite = createMeterSuite();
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
    MeterSuiteCompact view;
    view.effect = suite.get();
    view.setSize (240, 300);
    juce::Image image (juce::Image::ARGB, 240, 300, true);
    for (auto _ : state)
    {
        view.refreshReadings (*suite);
        juce::Graphics g (image);
        view.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (CompactViewTick)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
