// The Visualiser: its body on Aurora after two seconds of a kick and bass
// loop (the picture read back from its OpenGL frame) following the bass of three
// channels, the narrow layout, the
// sixteen modes side by side on the same signal, and the 2-D fallback drawn
// without OpenGL. On a display without GLX every shot shows the fallback.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "tools/uishot/ShotStrips.h"
#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/meters/VisualiserContent.h"

#include <cmath>
#include <optional>

namespace
{
using uishot::Placement;
constexpr double rate = 48000.0;
constexpr int block = 1600; // one analysis tick at 30 Hz

/** A kick every half second (a falling 60 Hz thump) over a bass line. */
float loopSample (int i)
{
    const double t = i / rate, beat = std::fmod (t, 0.5);
    const double kick = std::exp (-beat * 14.0) * std::sin (2.0 * juce::MathConstants<double>::pi * (45.0 + 30.0 * std::exp (-beat * 30.0)) * beat);
    const double bassHz = std::fmod (t, 2.0) < 1.0 ? 55.0 : 82.4;
    const double bass = 0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * bassHz * t);
    return (float) (0.8 * kick + bass);
}

/** Runs the loop through the suite for the given seconds, one analysis tick per block. */
void runLoop (MeterSuiteEffect& suite, VisualiserUi::Canvas& canvas, double seconds)
{
    std::vector<float> left ((size_t) block), right ((size_t) block);
    for (int at = 0; at < (int) (seconds * rate); at += block)
    {
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] = loopSample (at + i);
        suite.process (left.data(), right.data(), block);
        canvas.timerCallback();
    }
}

/** Waits (up to 30 s, a generous bound for a loaded machine) until the Canvas has drawn a frame
    or given up OpenGL. */
void waitForFirstFrame (VisualiserUi::Canvas& canvas)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (canvas.usingOpenGL() && canvas.framesDrawn.load() < 1 && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

/** The first frame the Canvas begins after the call, or nothing when it draws none within 30 s. */
std::optional<juce::Image> glFrame (VisualiserUi::Canvas& canvas)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (canvas.usingOpenGL() && canvas.framesDrawn.load() < 3 && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (! canvas.usingOpenGL())
        return std::nullopt;
    auto result = std::make_shared<std::optional<juce::Image>>();
    canvas.captureFrame ([result] (juce::Image image)
                         { *result = image; });
    while (! result->has_value() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (! result->has_value() || (*result)->isNull())
        return std::nullopt;
    return *result;
}

/** Draws a frame of the OpenGL canvas over the area it covers in a picture taken at the shot's
    scale (the frame is read at the window's pixels, whatever its size). */
void drawFrame (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<int> area)
{
    if (frame.isNull())
        return;
    const auto scale = uishot::shotScale();
    const auto to = area.toFloat() * scale;
    g.drawImageTransformed (frame, juce::AffineTransform::scale (to.getWidth() / (float) frame.getWidth(), to.getHeight() / (float) frame.getHeight())
                                       .translated (to.getPosition()));
}

/** The body at a size, on the desktop so that its picture is drawn, with its OpenGL frame over
    the Canvas's place. */
std::unique_ptr<juce::Component> bodyShot (int width, int height, bool withoutOpenGL)
{
    auto suite = createMeterSuite();
    suite->prepare (rate, block);
    auto* effect = suite.get();
    VisualiserUi::Host host;
    host.meterSuite = [effect]() -> MeterSuiteEffect*
    { return effect; };
    // The channels its source chooser lists, the bass followed.
    MixerModel model;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    for (const auto& [index, name] : { std::pair { 1, "Kick" }, { 2, "Bass" }, { 3, "Lead Vocal" } })
        uishot::addShotStrip (model, strips, ChannelStrip::Audio, index).setChannelName (name);
    host.strips = [&strips]
    {
        std::vector<ChannelStrip*> list;
        for (auto& strip : strips)
            list.push_back (strip.get());
        return list;
    };
    host.monitorStrip = [&strips]
    { return strips[1].get(); };
    VisualiserUi::Content body (host);
    body.canvas.stopTimer();
    body.canvas.heldClockMs = 1000.0;
    body.canvas.steadyPicture = true;
    if (withoutOpenGL)
        body.canvas.useFallback();
    body.setBounds (30, 30, width, height);
    body.addToDesktop (0);
    body.setVisible (true);
    body.canvas.contextWaitMs = 30000.0;
    waitForFirstFrame (body.canvas);
    runLoop (*suite, body.canvas, 2.0);
    body.canvas.heldClockMs = 3000.0;
    const auto frame = glFrame (body.canvas);
    body.timerCallback(); // the readouts (tempo, the frame rate reached) as the body's timer sets them
    auto image = uishot::snapshotOf (body);
    if (frame.has_value())
    {
        juce::Graphics g (image);
        drawFrame (g, *frame, body.canvas.getBounds());
    }
    body.removeFromDesktop();
    return uishot::pictureOf (image);
}

std::unique_ptr<juce::Component> modesShot()
{
    constexpr int cellWidth = 160, cellHeight = 100, columns = 4;
    auto suite = createMeterSuite();
    suite->prepare (rate, block);
    auto* effect = suite.get();
    VisualiserUi::Canvas canvas ([effect]() -> MeterSuiteEffect*
                                 { return effect; });
    canvas.stopTimer();
    canvas.heldClockMs = 1000.0;
    canvas.steadyPicture = true;
    canvas.setBounds (30, 30, cellWidth, cellHeight);
    canvas.addToDesktop (0);
    canvas.setVisible (true);
    canvas.contextWaitMs = 30000.0;
    waitForFirstFrame (canvas);
    runLoop (*suite, canvas, 2.0);
    canvas.heldClockMs = 3000.0;

    const auto scale = uishot::shotScale();
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) (cellWidth * columns) * scale),
                       juce::roundToInt ((float) (cellHeight * (VisualiserUi::numModes / columns)) * scale), true);
    juce::Graphics g (image);
    for (int mode = 0; mode < VisualiserUi::numModes; ++mode)
    {
        canvas.mode = mode;
        const juce::Rectangle<int> cell { (mode % columns) * cellWidth, (mode / columns) * cellHeight, cellWidth, cellHeight };
        if (const auto frame = glFrame (canvas))
            drawFrame (g, *frame, cell);
        else
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::scale (scale));
            uishot::drawSnapshot (g, uishot::snapshotOf (canvas), cell.getPosition());
        }
    }
    canvas.removeFromDesktop();
    return uishot::pictureOf (image);
}

const uishot::Registration visualiser ({ "visualiser", { 760, 500 }, Placement::window, []
                                         { return bodyShot (760, 500, false); } });
const uishot::Registration visualiserNarrow ({ "visualiser-narrow", { 600, 500 }, Placement::window, []
                                               { return bodyShot (600, 500, false); } });
const uishot::Registration visualiserModes ({ "visualiser-modes", { 640, 400 }, Placement::window, modesShot });
const uishot::Registration visualiserNoGl ({ "visualiser-no-gl", { 760, 500 }, Placement::window, []
                                             { return bodyShot (760, 500, true); } });
} // namespace
