// Shots of ui/meters: the compact Meter Suite view fed by a prepared suite
// (pink noise with a tone), the painting routines side by side, the CPU meter
// and panel with made-up figures, and the status badges.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "mainwindow/SerialChannels.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/meters/CpuPanel.h"
#include "ui/meters/MeterPaint.h"
#include "ui/meters/MeterSuiteCompact.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/meters/StatusBadges.h"

#include <cmath>
#include <vector>

namespace
{
// Builds still pictures of the metering components and registers each with a name, size and
// placement. The suite's view reads a real effect that is fed generated audio, the painting
// routines get plain arrays and rectangles, and the CPU and badge components are handed made-up
// values. Readings are taken by direct calls while the constructors run, so the content does not
// wait for a timer. The random generators have fixed seeds, which makes the signals repeat from
// run to run.
constexpr double shotRate = 48000.0;

/** Runs a suite for seconds of pink noise with a 1 kHz tone (about -18 LUFS) in 480-sample
    blocks, letting the view take its readings as its timer would. */
void feed (MeterSuiteEffect& suite, double seconds, MeterSuiteCompact* view)
{
    // Must not exceed the block size given to prepare, which CompactShot sets to the same 480. One
    // block is 10 ms, so 3 seconds make 300 blocks.
    constexpr int block = 480;
    juce::Random random (7);
    // The filter states and the phase live outside the block loop: restarting them in each block
    // would put a step into the signal every 10 ms.
    float b0 = 0, b1 = 0, b2 = 0, phase = 0;
    std::vector<float> left (block), right (block);
    const int blocks = (int) (seconds * shotRate / block);
    for (int n = 0; n < blocks; ++n)
    {
        for (int i = 0; i < block; ++i)
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            // Three one-pole low-passes with different corners, added together with a little of
            // the white noise, approximate the fall of 3 dB per octave of pink noise.
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            const float pink = (b0 + b1 + b2 + white * 0.1848f) * 0.031f;
            // The phase is not wrapped. After 3 seconds it is near 18850, where a float still
            // resolves about 0.002 against a step of 0.131.
            phase += juce::MathConstants<float>::twoPi * 1000.0f / (float) shotRate;
            const float tone = 0.105f * std::sin (phase);
            left[(size_t) i] = pink + tone;
            // The right side shares the tone but has quieter noise plus a little of its own, so
            // the channels are closely related without being identical. This draws a second random
            // number per sample, so the order of the draws is part of the repeatable signal.
            right[(size_t) i] = 0.8f * pink + tone + 0.01f * (random.nextFloat() - 0.5f);
        }
        suite.process (left.data(), right.data(), block);
        // Reads after blocks 0, 3, 6 and so on, every 30 ms of signal, and after process so that
        // the reading includes the block just run.
        if (view != nullptr && n % 3 == 0)
            view->refreshReadings (suite);
    }
}

class CompactShot : public juce::Component
{
public:
    CompactShot (bool vu)
    {
        suite->prepare (shotRate, 480);
        if (vu)
        {
            suite->setParamClamped (MeterSuiteMenus::meterStyle, 0.0f);
            suite->setParamClamped (MeterSuiteMenus::hiddenParts, 8.0f);
        }
        view.effect = suite.get();
        feed (*suite, 3.0, &view);
        addAndMakeVisible (view);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    void resized() override { view.setBounds (getLocalBounds().reduced (4)); }

private:
    // The view keeps a plain pointer to this suite. Declared first, the suite is destroyed last
    // and outlives the view.
    std::unique_ptr<MeterSuiteEffect> suite = createMeterSuite();
    MeterSuiteCompact view;
};

/** Every painting routine at once: both loudness forms, two bars, a VU face, the three spectrum styles, a stereo field. */
class PaintBoard : public juce::Component
{
public:
    PaintBoard()
    {
        // A falling slope with a ripple and one spike: band 40 comes to about -23.5, while its
        // neighbours lie near -39.7 and -35.2.
        for (int i = 0; i < MeterSuiteSpectrum::numBands; ++i)
            bands[(size_t) i] = -18.0f - 0.45f * (float) i + 9.0f * std::sin ((float) i * 0.31f) + (i == 40 ? 14.0f : 0.0f);
        juce::Random random (3);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // m is common to both channels and s, at most 0.09, is their difference, which gives a
            // narrow field leaning to neither side.
            const float m = 0.5f * std::sin ((float) i * 0.07f), s = 0.18f * (random.nextFloat() - 0.5f);
            left[i] = m - s;
            right[i] = m + s;
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (bodyBg));
        using namespace MeterPaint;
        // Frames and contents are placed by hand: each loudness area sits 2 px inside its frame.
        // The lowest edge is 412, so the board needs the 640 x 420 it is registered with.
        drawFrame (g, false, { 8, 8, 400, 62 });
        drawLoudness (g, false, { 10, 10, 396, 58 }, -18.3f, -19.1f, -0.05f, 0.62f, 6.4f, 11.2f, frameFill (false));
        drawFrame (g, true, { 8, 76, 400, 34 });
        drawLoudness (g, true, { 10, 78, 396, 30 }, -99.5f, -23.0f, -3.2f, -0.2f, -1.0f, 0.0f, frameFill (true));
        drawHeader (g, MeterSuiteMenus::partName (1), true, { 8, 116, 400, 16 });
        drawGradientBar (g, { 30, 138, 378, 6 }, -9.0f, -4.0f);
        drawGradientBar (g, { 30, 148, 378, 6 }, -1.0f, 0.5f);
        drawHeader (g, MeterSuiteMenus::partName (2), false, { 8, 160, 400, 16 });
        drawLevel (g, "L", false, { 416, 8, 216, 124 }, -2.0f);
        drawLevel (g, "R", true, { 416, 138, 216, 60 }, 1.5f);
        // The three calls share the same bands and size, so any difference between the pictures
        // comes from the style number.
        drawSpectrum (g, bands.data(), (int) bands.size(), false, 0, { 8, 184, 204, 110 });
        drawSpectrum (g, bands.data(), (int) bands.size(), false, 1, { 218, 184, 204, 110 });
        drawSpectrum (g, bands.data(), (int) bands.size(), false, 2, { 428, 184, 204, 110 });
        // The last argument is a chosen figure, not one worked out from the samples: the same
        // arrays are drawn with 0.71 here and -0.3 below.
        drawStereoField (g, left.data(), right.data(), (int) left.size(), false, { 8, 300, 300, 112 }, 0.71f);
        drawStereoField (g, left.data(), right.data(), (int) left.size(), true, { 316, 300, 150, 112 }, -0.3f);
    }

private:
    std::array<float, MeterSuiteSpectrum::numBands> bands {};
    std::array<float, 512> left {}, right {};
};

CpuMeter::Snapshot panelSnapshot (uint64_t step)
{
    CpuMeter::Snapshot s;
    s.load = 0.42f;
    s.worstBlock = 0.71f;
    s.xruns = 3;
    s.helpers = 8;
    s.takenAt = step * 1000;
    const float shares[] = { 0.0f, 0.35f, 0.22f, 0.61f, 0.08f, 0.47f, 0.9f, 0.15f, 0.3f };
    // Busy ticks grow in step with takenAt, so the difference between two snapshots keeps the same
    // shares: from step 1 to 2 helper 3 goes from 610 to 1220 while the time advances 1000, which
    // is 61 %. Counting starts at 1, so shares[0] is not used.
    for (size_t k = 1; k <= 8; ++k)
        s.busyTicks[k] = (uint64_t) ((double) s.takenAt * shares[k]);
    s.statusText = "XR 3  MC9  32  PDC";
    // Made as the main timer makes it, so it is in the shot's language as the panel shows it.
    s.serialText = serialChannelsReport ({ { { 1, 0, 400.0f } }, { { 2, 0, 150.0f } }, { { 4, 0, 70.0f } } });
    s.blockMs = 2.14f;
    s.parallelMs = 1.30f;
    s.budgetMs = 10.67f;
    return s;
}

class CpuPanelShot : public juce::Component
{
public:
    explicit CpuPanelShot (bool details)
        : panel ([this]
                 { return panelSnapshot (++step); },
                 nullptr, details, nullptr)
    {
        panel.refresh();
        addAndMakeVisible (panel);
        setSize (panel.getWidth(), panel.getHeight());
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    // Declared before the panel because the panel's callback increments it: it has to be
    // initialised before the panel's constructor could call back.
    uint64_t step = 1;
    CpuPanel panel;
};

class CpuMeterShot : public juce::Component
{
public:
    CpuMeterShot()
    {
        meter.shownLoad = 0.72f;
        meter.shownXruns = 3;
        addAndMakeVisible (meter);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (topbarBg)); }
    void resized() override { meter.setBounds (getLocalBounds()); }

private:
    CpuMeter meter;
};

class BadgesShot : public juce::Component
{
public:
    BadgesShot()
    {
        for (int s = 0; s < 4; ++s)
        {
            auto& badge = sync[(size_t) s];
            badge.state = s;
            badge.isMtc = s == 3;
            addAndMakeVisible (badge);
        }
        const double rates[] = { 44100.0, 48000.0, 0.0 };
        for (size_t i = 0; i < 3; ++i)
        {
            rate[i].setRate (rates[i]);
            addAndMakeVisible (rate[i]);
        }
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (topbarBg)); }
    void resized() override
    {
        // Both loops cut from the same rectangle, so the rate badges begin where the four sync
        // badges and their gaps end, 224 px in.
        auto r = getLocalBounds().reduced (2, 4);
        for (auto& badge : sync)
        {
            badge.setBounds (r.removeFromLeft (54));
            r.removeFromLeft (2);
        }
        for (auto& badge : rate)
        {
            badge.setBounds (r.removeFromLeft (66));
            r.removeFromLeft (2);
        }
    }

private:
    std::array<SyncIndicator, 4> sync;
    std::array<SampleRateIndicator, 3> rate;
};

const uishot::Registration compact ({ "meter-suite-compact", { 240, 300 }, uishot::Placement::fill, []
                                      { return std::make_unique<CompactShot> (false); } });
const uishot::Registration compactVu ({ "meter-suite-compact-vu", { 240, 300 }, uishot::Placement::fill, []
                                        { return std::make_unique<CompactShot> (true); } });
const uishot::Registration paintBoard ({ "meter-paint", { 640, 420 }, uishot::Placement::fill, []
                                         { return std::make_unique<PaintBoard>(); } });
const uishot::Registration cpuMeter ({ "cpu-meter", { 76, 30 }, uishot::Placement::fill, []
                                       { return std::make_unique<CpuMeterShot>(); } });
const uishot::Registration cpuPanel ({ "cpu-panel", { 298, 352 }, uishot::Placement::window, []
                                       { return std::make_unique<CpuPanelShot> (false); } });
const uishot::Registration cpuPanelDetails ({ "cpu-panel-details", { 298, 412 }, uishot::Placement::window, []
                                              { return std::make_unique<CpuPanelShot> (true); } });
const uishot::Registration badges ({ "status-badges", { 420, 36 }, uishot::Placement::fill, []
                                     { return std::make_unique<BadgesShot>(); } });
} // namespace
