// visframes: how long the Visualiser's picture takes to draw, mode by mode.
//
//   visframes [--size WxH] [--frames N]
//   visframes --load [--size WxH] [--seconds S]
//
// Puts a Visualiser picture of W x H pixels (640 x 360 by default) on the
// display, runs its analysis on a kick and bass signal, and times N frames
// (120 by default) of every mode, each frame waiting for the GPU to finish.
// Prints the renderer, one line per mode and the mean over all modes:
//
//   renderer: <GL_RENDERER>
//   mode <n> <name>: <mean> ms mean, <p95> ms p95, drawn at <p> % of the width
//
// (on a software renderer the picture is drawn smaller once frames are slow)
//   all modes: <mean> ms mean
//
// With --load the picture (1920 x 1080 by default) runs as in the program for
// S seconds (10 by default) beside a mute button in a window of its own, which
// another X connection clicks four times a second. Prints the renderer, the
// frames drawn a second, the rate the picture settled on, the message thread's
// and the process's share of a core, and the delay from a click's sending to
// the button's click handler (where a strip's mute calls the engine):
//
//   size: <w> x <h>, frames: <f> a second, rate reached: <r> fps, drawn at <p> % of the width
//   message thread: <p> % busy (<p> % on a core, the rest waiting for a lock), process: <p> % of a core
//
// (busy: the share of millisecond samples in which the message thread was not
// waiting for events, whether running or held by a lock)
//   click to handler: <mean> ms mean, <max> ms max (<n> of <m> clicks)
//
// Needs an X display with GLX (xvfb-run with Mesa); exits with 1 without one.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "tools/common/ToolStart.h"
#include "ui/meters/VisualiserCanvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

void prepareX11ForFrames();
bool sendX11Click (void* window, int x, int y);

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
                  << juce::String (p95, 2) << " ms p95, drawn at " << juce::roundToInt (100.0f * canvas.drawnShare.load()) << " % of the width\n";
    }
    std::cout << "all modes: " << juce::String (total / VisualiserUi::numModes, 2) << " ms mean\n";
    canvas.removeFromDesktop();
    return 0;
}

/** CPU seconds used by the thread tid of this process (0: the whole process). */
double cpuSeconds (long tid)
{
    const auto path = tid == 0 ? std::string ("/proc/self/stat") : "/proc/self/task/" + std::to_string (tid) + "/stat";
    std::ifstream file (path);
    std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields (text.substr (close + 2));
    std::string field;
    double ticks = 0.0;
    // After the name: state is field 3, utime and stime are fields 14 and 15.
    for (int at = 3; at <= 15 && fields >> field; ++at)
        if (at >= 14)
            ticks += std::atof (field.c_str());
    return ticks / (double) sysconf (_SC_CLK_TCK);
}

/** Samples what the thread tid is doing every millisecond while on: the share of samples in
    which it was not waiting for events (running, or waiting for a lock, as for the display
    connection's) is how much of the time the thread was not free for the user. */
struct HeldSampler
{
    explicit HeldSampler (long tid) : path ("/proc/self/task/" + std::to_string (tid) + "/syscall") {}

    void start()
    {
        thread = std::thread ([this]
                              {
                                  while (running.load())
                                  {
                                      std::ifstream file (path);
                                      std::string first;
                                      file >> first;
                                      // Waiting for events or idling between them: poll, select, ppoll,
                                      // pselect6, epoll_wait, nanosleep, clock_nanosleep.
                                      const bool idle = first == "7" || first == "23" || first == "271" || first == "270" || first == "232"
                                                        || first == "35" || first == "230";
                                      ++samples;
                                      held += idle ? 0 : 1;
                                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                  } });
    }
    double stop()
    {
        running = false;
        thread.join();
        return samples > 0 ? (double) held / (double) samples : 0.0;
    }

    std::string path;
    std::thread thread;
    std::atomic<bool> running { true };
    long samples = 0, held = 0;
};

int runLoad (int width, int height, double seconds)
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
    canvas.mode = 13; // Fireworks, the dearest picture
    canvas.setBounds (0, 0, width, height);
    canvas.addToDesktop (0);
    canvas.setVisible (true);

    std::atomic<double> clickedMs { -1.0 };
    juce::TextButton mute ("M");
    mute.setClickingTogglesState (true);
    mute.onClick = [&clickedMs]
    { clickedMs = juce::Time::getMillisecondCounterHiRes(); };
    mute.setBounds (width - 60, 10, 40, 24);
    mute.addToDesktop (0);
    mute.setVisible (true);

    if (! pumpUntil ([&]
                     { return canvas.framesDrawn.load() > 2 || ! canvas.usingOpenGL(); },
                     10000.0)
        || ! canvas.usingOpenGL())
    {
        std::cerr << "visframes: no OpenGL context\n";
        return 1;
    }
    std::cout << "renderer: " << canvas.rendererName() << "\n";

    // The signal arrives in real time from a thread of its own, as the audio thread's would.
    std::atomic<bool> running { true };
    std::thread feeder ([&]
                        {
                            std::vector<float> left ((size_t) block), right ((size_t) block);
                            for (int at = 0; running.load(); at += block)
                            {
                                for (int i = 0; i < block; ++i)
                                    left[(size_t) i] = right[(size_t) i] = testSignal (at + i);
                                suite->process (left.data(), right.data(), block);
                                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * block / rate)));
                            } });
    auto* window = mute.getPeer() != nullptr ? mute.getPeer()->getNativeHandle() : nullptr;
    std::vector<double> delays;
    int sent = 0;
    std::thread clicker ([&]
                         {
                             while (running.load())
                             {
                                 std::this_thread::sleep_for (std::chrono::milliseconds (250));
                                 const double sentMs = juce::Time::getMillisecondCounterHiRes();
                                 if (! running.load() || ! sendX11Click (window, 20, 12))
                                     break;
                                 ++sent;
                                 while (running.load() && clickedMs.load() < sentMs && juce::Time::getMillisecondCounterHiRes() - sentMs < 3000.0)
                                     std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                 if (clickedMs.load() >= sentMs)
                                     delays.push_back (clickedMs.load() - sentMs);
                                 else if (! running.load())
                                     --sent; // still on its way when the run ended
                             } });

    const long messageThread = (long) syscall (SYS_gettid);
    pumpUntil ([]
               { return false; },
               1000.0); // settle
    const int framesBefore = canvas.framesDrawn.load();
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    const double messageStart = cpuSeconds (messageThread), processStart = cpuSeconds (0);
    HeldSampler sampler (messageThread);
    sampler.start();
    pumpUntil ([]
               { return false; },
               seconds * 1000.0);
    const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
    const double messageHeld = sampler.stop();
    const double messageBusy = (cpuSeconds (messageThread) - messageStart) / wallSeconds;
    const double processBusy = (cpuSeconds (0) - processStart) / wallSeconds;
    const int frames = canvas.framesDrawn.load() - framesBefore;
    running = false;
    clicker.join();
    feeder.join();

    std::cout << "size: " << width << " x " << height << ", frames: " << juce::String (frames / wallSeconds, 1) << " a second, rate reached: "
              << canvas.rateReached.load() << " fps, drawn at " << juce::roundToInt (100.0f * canvas.drawnShare.load()) << " % of the width\n";
    std::cout << "message thread: " << juce::String (100.0 * messageHeld, 1) << " % busy (" << juce::String (100.0 * messageBusy, 1)
              << " % on a core, the rest waiting for a lock), process: " << juce::String (100.0 * processBusy, 1) << " % of a core\n";
    double sum = 0.0, most = 0.0;
    for (const double d : delays)
    {
        sum += d;
        most = std::max (most, d);
    }
    std::cout << "click to handler: " << juce::String (delays.empty() ? 0.0 : sum / (double) delays.size(), 1) << " ms mean, "
              << juce::String (most, 1) << " ms max (" << delays.size() << " of " << sent << " clicks)\n";
    mute.removeFromDesktop();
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
    constexpr const char* usageText = "usage: visframes [--size WxH] [--frames N] | --load [--size WxH] [--seconds S]\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usageText;
        return 0;
    }
    int width = -1, height = -1, frames = 120;
    bool load = false;
    double seconds = 10.0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue && parseSize (argv[i + 1], width, height))
            ++i;
        else if (arg == "--load")
            load = true;
        else if (arg == "--seconds" && hasValue && juce::String (argv[i + 1]).containsOnly ("0123456789") && juce::String (argv[i + 1]).length() <= 4
                 && juce::String (argv[i + 1]).getIntValue() >= 1)
            seconds = juce::String (argv[++i]).getIntValue();
        else if (arg == "--frames" && hasValue && juce::String (argv[i + 1]).containsOnly ("0123456789") && juce::String (argv[i + 1]).length() <= 6
                 && juce::String (argv[i + 1]).getIntValue() >= 1)
            frames = juce::String (argv[++i]).getIntValue();
        else
        {
            std::cerr << "visframes: unknown option or bad value: " << arg << "\n"
                      << usageText;
            return 2;
        }
    }
    if (! toolstart::hasOwnDisplay ("visframes"))
        return 1;
    prepareX11ForFrames();
    juce::ScopedJuceInitialiser_GUI gui;
    if (width < 0)
    {
        width = load ? 1920 : 640;
        height = load ? 1080 : 360;
    }
    return load ? runLoad (width, height, seconds) : run (width, height, frames);
}
