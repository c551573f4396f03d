// visframes: how long the Visualiser's picture takes to draw, mode by mode.
//
//   visframes [--size WxH] [--frames N]
//
// Puts a Visualiser picture of W x H pixels (640 x 360 by default) on the
// display, runs its analysis on a kick and bass signal, and times N frames
// (120 by default) of every mode, each frame waiting for the GPU to finish.
// Prints the renderer, one line per mode and the mean over all modes:
//
//   renderer: <GL_RENDERER>
//   mode <n> <name>: <mean> ms mean, <p95> ms p95
//   all modes: <mean> ms mean
//
// Needs an X display with GLX (xvfb-run with Mesa); exits with 1 without one.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "ui/meters/VisualiserCanvas.h"

#include <algorithm>
#include <cmath>
#include <iostream>

void prepareX11ForFrames();

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 1600;

float testSignal (int i)
{
    const double t = i / rate, beat = std::fmod (t, 0.5);
    return (float) (0.8 * std::exp (-beat * 14.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * beat)
                    + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 82.4 * t));
}

bool pumpUntil (const std::function<bool()>& done, double timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

int run (int width, int height, int frames)
{
    if (! VisualiserUi::displayHasOpenGL())
    {
        std::cerr << "visframes: this display has no OpenGL (GLX)\n";
        return 1;
    }
    auto suite = createMeterSuite();
    suite->prepare (rate, block);
    auto* effect = suite.get();
    VisualiserUi::Canvas canvas ([effect]() -> MeterSuiteEffect*
                                 { return effect; });
    canvas.stopTimer();
    canvas.setBounds (20, 20, width, height);
    canvas.addToDesktop (0);
    canvas.setVisible (true);
    if (! pumpUntil ([&]
                     { return canvas.framesDrawn.load() > 2 || ! canvas.usingOpenGL(); },
                     10000.0)
        || ! canvas.usingOpenGL())
    {
        std::cerr << "visframes: no OpenGL context\n";
        return 1;
    }
    std::vector<float> left ((size_t) block), right ((size_t) block);
    for (int at = 0; at < (int) (2.0 * rate); at += block)
    {
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] = testSignal (at + i);
        suite->process (left.data(), right.data(), block);
        canvas.timerCallback();
    }

    std::cout << "renderer: " << canvas.rendererName() << "\n";
    double total = 0.0;
    for (int mode = 0; mode < VisualiserUi::numModes; ++mode)
    {
        canvas.mode = mode;
        const int drawn = canvas.framesDrawn.load();
        pumpUntil ([&]
                   { return canvas.framesDrawn.load() > drawn + 1; },
                   5000.0);
        canvas.frameTimes();
        canvas.timeFrames = true;
        std::vector<double> times;
        pumpUntil ([&]
                   {
                       const auto more = canvas.frameTimes();
                       times.insert (times.end(), more.begin(), more.end());
                       return (int) times.size() >= frames; },
                   120000.0);
        canvas.timeFrames = false;
        if (times.empty())
        {
            std::cerr << "visframes: no frames drawn in mode " << mode << "\n";
            return 1;
        }
        times.resize (std::min (times.size(), (size_t) frames));
        double sum = 0.0;
        for (const double t : times)
            sum += t;
        const double mean = sum / (double) times.size();
        std::sort (times.begin(), times.end());
        const double p95 = times[(size_t) std::min ((double) times.size() - 1.0, std::ceil (0.95 * (double) times.size()) - 1.0)];
        total += mean;
        std::cout << "mode " << mode << " " << VisualiserUi::modeName (mode) << ": " << juce::String (mean, 2) << " ms mean, "
                  << juce::String (p95, 2) << " ms p95\n";
    }
    std::cout << "all modes: " << juce::String (total / VisualiserUi::numModes, 2) << " ms mean\n";
    canvas.removeFromDesktop();
    return 0;
}

bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true), h = text.fromFirstOccurrenceOf ("x", false, true);
    if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty() || w.length() > 5 || h.length() > 5)
        return false;
    width = w.getIntValue();
    height = h.getIntValue();
    return width >= 16 && height >= 16 && width <= 8000 && height <= 8000;
}
} // namespace

int main (int argc, char** argv)
{
    int width = 640, height = 360, frames = 120;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue && parseSize (argv[i + 1], width, height))
            ++i;
        else if (arg == "--frames" && hasValue && juce::String (argv[i + 1]).containsOnly ("0123456789") && juce::String (argv[i + 1]).length() <= 6
                 && juce::String (argv[i + 1]).getIntValue() >= 1)
            frames = juce::String (argv[++i]).getIntValue();
        else
        {
            std::cerr << "usage: visframes [--size WxH] [--frames N]\n";
            return 2;
        }
    }
    prepareX11ForFrames();
    juce::ScopedJuceInitialiser_GUI gui;
    return run (width, height, frames);
}
