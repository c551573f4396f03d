// One tick of the compact Meter Suite view as its 30 Hz timer runs it: the
// readings (peak hold, the 4096-point spectrum, the 512-pair stereo copy)
// and a paint of the 240 x 300 view into an image (of what the tick asked to
// repaint: with moving input, the level, spectrum and field). And one tick of the Meter
// Strip body over 64 channels: with every level moving (the tick, then the
// paint of each column whose band it repainted) and in silence. And one tick
// of the Meter Strip's Large view: an 8192-point transform, 320 bands, the
// spectrogram's scroll and a paint of what changed of a 1100 x 300 view.
// The silent cases start after the tones: their first 10 s still scroll
// the tones' history. And the engine sync of the 64 strips, idle, with warm
// caches and with caches emptied before each tick.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "mixer/MixerModel.h"
#include "tools/common/ToolStart.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/meters/MeterStripLargeView.h"
#include "ui/meters/MeterSuiteCompact.h"
#include "ui/meters/VisualiserFeatures.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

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

    /** One tick's worth (1600 samples) of the two tones, or of silence, through the suite. */
    void feed (bool silent)
    {
        std::vector<float> left (1600), right (1600);
        for (size_t i = 0; i < left.size(); ++i, ++at)
        {
            left[i] = silent ? 0.0f : 0.3f * std::sin (0.13f * (float) at) * (1.0f + 0.5f * std::sin (0.0003f * (float) at));
            right[i] = silent ? 0.0f : 0.25f * std::sin (0.071f * (float) at);
        }
        suite->process (left.data(), right.data(), (int) left.size());
    }

    void paint (const juce::RectangleList<int>& area = juce::Rectangle<int> (240, 300))
    {
        if (area.isEmpty())
            return;
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        view.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    int64_t at = 200 * 480;

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<MeterSuiteEffect> suite = createMeterSuite();
    MeterSuiteCompact view;
    juce::Image image { juce::Image::ARGB, 240, 300, true };
};
} // namespace

// A moving signal: each tick gets new samples (fed with the timing paused, as the audio thread
// does that work), and the tick paints what it asked to repaint.
static void CompactViewTick (benchmark::State& state)
{
    Fixture f;
    f.paint();
    for (auto _ : state)
    {
        state.PauseTiming();
        f.feed (state.range (0) != 0);
        state.ResumeTiming();
        f.view.refreshReadings (*f.suite);
        f.paint (f.view.lastRepaintRegion);
    }
}
BENCHMARK (CompactViewTick)->Name ("CompactViewTick/moving")->Arg (0)->Unit (benchmark::kMicrosecond);
BENCHMARK (CompactViewTick)->Name ("CompactViewTick/silent")->Arg (1)->Unit (benchmark::kMicrosecond);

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

namespace
{
/** 64 strips and a Meter Strip body over them, 64 columns of 74 px. */
struct StripFixture
{
    StripFixture()
    {
        for (int i = 0; i < 64; ++i)
        {
            auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, i + 1));
            parent.addAndMakeVisible (s);
            s.setTopLeftPosition (i, 0);
        }
        MeterStripUi::Host host;
        host.strips = [this]
        { return stripPointers(); };
        content = std::make_unique<MeterStripUi::Content> (std::move (host));
        content->setSize (64 * 74 + 16, 300);
    }

    std::vector<ChannelStrip*> stripPointers() const
    {
        std::vector<ChannelStrip*> list;
        for (auto& s : strips)
            list.push_back (s.get());
        return list;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    std::unique_ptr<MeterStripUi::Content> content;
    juce::Image image { juce::Image::ARGB, 74, 300, true };
};
} // namespace

/** Every level moves each tick; paintArea is what a column paints of it. */
template <typename PaintArea>
void runMeterStripTicks (benchmark::State& state, const PaintArea& paintArea)
{
    StripFixture f;
    float level = -20.0f;
    for (auto _ : state)
    {
        level = level > -10.0f ? -40.0f : level + 0.37f;
        for (auto& s : f.strips)
        {
            StripInternals::of (*s).faderSection.meterLevelL = level;
            StripInternals::of (*s).faderSection.meterLevelR = level - 1.0f;
        }
        f.content->timerCallback();
        for (auto* column : f.content->columns)
        {
            juce::Graphics g (f.image);
            g.reduceClipRegion (paintArea (*column));
            column->paint (g);
        }
        benchmark::DoNotOptimize (f.image.getPixelData());
    }
}

// What the tick repainted: the bars' moved ends.
static void MeterStripTick (benchmark::State& state)
{
    runMeterStripTicks (state, [] (const MeterStripUi::Content::Column& c)
                        { return c.lastRepaintArea; });
}
BENCHMARK (MeterStripTick)->Name ("MeterStripTick/64")->Unit (benchmark::kMicrosecond);

// The same ticks with each column's whole bar band painted (an exposure, or every level jumping).
static void MeterStripTickWholeBand (benchmark::State& state)
{
    runMeterStripTicks (state, [] (const MeterStripUi::Content::Column& c)
                        { return c.barBand(); });
}
BENCHMARK (MeterStripTickWholeBand)->Name ("MeterStripTickWholeBand/64")->Unit (benchmark::kMicrosecond);

static void MeterStripTickSilent (benchmark::State& state)
{
    StripFixture f;
    for (auto _ : state)
        f.content->timerCallback();
}
BENCHMARK (MeterStripTickSilent)->Name ("MeterStripTickSilent/64")->Unit (benchmark::kMicrosecond);

namespace
{
/** 64 strips, made as StripFixture makes them (so the memory an idle tick reads lies as it did),
    their channels in a mixer model, and the main window's tick over them: the model runs the
    tick over its list (MixerModel::runListTick) with the strips' readouts as its view. */
struct TickFixture
{
    TickFixture()
    {
        for (int i = 0; i < 64; ++i)
        {
            auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, i + 1));
            parent.addAndMakeVisible (s);
            s.setTopLeftPosition (i, 0);
        }
        for (auto& s : strips)
        {
            model.append (s->channelHolder);
            stripList.push_back (s.get());
        }
    }

    void tick()
    {
        StripSync::Readouts readouts (stripList);
        model.runListTick (readouts);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    MixerModel model;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    std::vector<ChannelStrip*> stripList;
};
} // namespace

// The 30 Hz tick of 64 idle channels and their strips (no effects, nothing moving), as the main
// window's tick runs it: the model's tick of the channels, then the strips' readouts.
static void StripSyncIdle (benchmark::State& state)
{
    TickFixture f;
    f.tick();
    for (auto _ : state)
        f.tick();
}
BENCHMARK (StripSyncIdle)->Name ("StripSyncIdle/64")->Unit (benchmark::kMicrosecond);

// The same with the caches emptied before each tick, as the program's other work between two
// ticks leaves them: what the sync costs is mostly the strips' memory it has to fetch.
static void StripSyncIdleCold (benchmark::State& state)
{
    TickFixture f;
    f.tick();
    std::vector<char> sweep ((size_t) 48 << 20);
    char value = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < sweep.size(); i += 64)
            sweep[i] = ++value;
        benchmark::ClobberMemory();
        state.ResumeTiming();
        f.tick();
    }
}
BENCHMARK (StripSyncIdleCold)->Name ("StripSyncIdleCold/64")->Iterations (300)->Unit (benchmark::kMicrosecond);

static void LargeViewTick (benchmark::State& state)
{
    Fixture f;
    MeterStripUi::LargeView view ([&f]
                                  { return f.suite.get(); });
    view.setSize (1100, 300);
    juce::Image image (juce::Image::ARGB, 1100, 300, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        f.feed (state.range (0) != 0);
        state.ResumeTiming();
        view.analyse (*f.suite);
        if (! view.lastRepaintArea.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (view.lastRepaintArea);
            view.paint (g);
        }
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (LargeViewTick)->Name ("LargeViewTick/moving")->Arg (0)->Unit (benchmark::kMicrosecond);
BENCHMARK (LargeViewTick)->Name ("LargeViewTick/silent")->Arg (1)->Unit (benchmark::kMicrosecond);

// The analysis half of the tick alone.
static void LargeViewAnalysis (benchmark::State& state)
{
    Fixture f;
    MeterStripUi::LargeView view ([&f]
                                  { return f.suite.get(); });
    for (auto _ : state)
    {
        view.analyse (*f.suite);
        benchmark::DoNotOptimize (view.smoothed.data());
    }
}
BENCHMARK (LargeViewAnalysis)->Unit (benchmark::kMicrosecond);

// One tick of the Visualiser's analysis on a suite that has run two tones: the copy of 2048
// samples, the transform, the 64 bands, the features and the tempo.
static void VisualiserFeaturesTick (benchmark::State& state)
{
    Fixture f;
    VisualiserUi::VisualiserFeatures features;
    VisualiserUi::VisualiserFeatures::Inputs in;
    in.effect = f.suite.get();
    for (auto _ : state)
    {
        in.nowMs += 33.3;
        in.beatPosition += 0.066;
        features.tick (in);
        benchmark::DoNotOptimize (features.bass);
    }
}
BENCHMARK (VisualiserFeaturesTick)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // --help is the library's own; a run draws, on a display of the bench's own.
    if (! toolstart::asksForHelp (argc, argv) && ! toolstart::hasOwnDisplay ("meter_bench"))
        return 1;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
