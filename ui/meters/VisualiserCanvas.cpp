#include "ui/meters/VisualiserCanvas.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "engine/core/ProgramFlags.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace VisualiserUi
{
namespace
{
constexpr int analysisHz = 30;
constexpr juce::uint32 clearColour = 0xff07080b;
constexpr float clearRed = 7.0f / 255.0f, clearGreen = 8.0f / 255.0f, clearBlue = 11.0f / 255.0f;
constexpr float inputLevel = 0.8f;

const char* const modeNames[numModes] = { "Aurora", "Nebula", "Liquid Glass", "Tunnel", "Plasma Wave", "Kaleidoscope",
                                          "Fractal Zoom", "Particle Fountain", "Spectrum Ring", "Waveform Ribbons", "Starfield Warp",
                                          "Lava Lamp", "Cyber Grid", "Fireworks", "Ocean Waves", "Mandala" };
} // namespace

juce::String modeName (int mode)
{
    return tr (mode >= 0 && mode < numModes - 1 ? modeNames[mode] : modeNames[numModes - 1]);
}

//==================================================================================================
Canvas::Canvas (std::function<MeterSuiteEffect*()> source) : sourceEffect (std::move (source))
{
    setTitle (tr ("Visualiser picture"));
    setDescription (tr ("Moving pictures that follow the sound of the chosen input."));
    setTooltip (tr ("The Visualiser follows the input chosen at the top (after its fader)"));
    setOpaque (true);
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    if (displayHasOpenGL())
        context.attachTo (*this);
    else
        fallback = true;
    startTimerHz (analysisHz);
}

Canvas::~Canvas()
{
    stopTimer();
    detachPromptly();
}

double Canvas::now() const noexcept
{
    const double held = heldClockMs.load();
    return held >= 0.0 ? held : juce::Time::getMillisecondCounterHiRes();
}

//==================================================================================================
void Canvas::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (clearColour));
    // The canvas stays near black in every theme: a light theme's dark dim text is made to read on it.
    g.setColour (readableOn (juce::Colour (textDim), juce::Colour (clearColour)));
    g.setFont (juce::Font (13.0f));
    auto text = modeName (mode.load());
    if (! hasInput.load())
        text += " - " + tr ("No input");
    if (fallback.load())
    {
        // Two lines: what would be drawn, and why it is not.
        auto area = getLocalBounds();
        const auto middle = area.getCentreY();
        g.drawText (text, area.withBottom (middle), juce::Justification::centredBottom, true);
        g.drawText (tr ("OpenGL is not available on this system"), area.withTop (middle + 4), juce::Justification::centredTop, true);
        return;
    }
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void Canvas::resized()
{
    viewWidth = getWidth();
    viewHeight = getHeight();
}

void Canvas::timerCallback()
{
    // A picture released before its window let the Canvas go comes back once it shows again
    // (attached on a later turn, never while the window is taking it out).
    if (attachWhenShown && isShowing())
    {
        attachWhenShown = false;
        attachContext();
    }
    // Events the last frame read before the render loop paused (hidden, detached).
    if (contextMade.load() && displayEventsWaiting())
        wakeForWaitingDisplayEvents();
    if (! fallback.load() && ! contextMade.load())
    {
        // A context that never comes (a driver that cannot make one) gives way to the fallback.
        if (! isShowing())
            shownSinceMs = -1.0;
        else if (shownSinceMs < 0.0)
            shownSinceMs = juce::Time::getMillisecondCounterHiRes();
        else if (juce::Time::getMillisecondCounterHiRes() - shownSinceMs > contextWaitMs)
            useFallback();
    }
    runAnalysis();
}

void Canvas::runAnalysis()
{
    if (! isShowing())
        return;
    VisualiserFeatures::Inputs in;
    in.effect = sourceEffect != nullptr ? sourceEffect() : nullptr;
    if (tempoFromSource.load() && tempoReader != nullptr)
        in.sourceTempo = tempoReader();
    in.programTempo = ProgramFlags::programTempo.load();
    in.beatPosition = ProgramFlags::beatPosition.load();
    in.nowMs = now();
    features.tick (in);

    hasInput = features.hasInput;
    beatEnvelope = features.beatEnvelope;
    tempoLocked = features.tempoLocked;
    tempoBpm = features.tempoBpm;
    beatTimeMs = features.beatTimeMs;
    bass = features.bass;
    mid = features.mid;
    high = features.high;
}

//==================================================================================================
void Canvas::useFallback()
{
    fallback = true;
    detachPromptly();
    repaint();
}

void Canvas::detachContext() { detachPromptly(); }

void Canvas::detachPromptly()
{
    // Detaching waits for the frame in hand; no frame waits for its slot meanwhile.
    setLeaving (true);
    context.detach();
    setLeaving (false);
}

void Canvas::releasePicture()
{
    if (! context.isAttached())
        return;
    detachPromptly();
    attachWhenShown = true;
}

void releasePicturesIn (juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* canvas = dynamic_cast<Canvas*> (&component))
        canvas->releasePicture();
    for (auto* child : component.getChildren())
        releasePicturesIn (*child);
}

void Canvas::attachContext()
{
    if (! fallback.load() && ! context.isAttached())
        context.attachTo (*this);
}

void Canvas::captureFrame (std::function<void (juce::Image)> done)
{
    if (done == nullptr)
        return;
    if (fallback.load())
    {
        juce::MessageManager::callAsync ([done]
                                         { done ({}); });
        return;
    }
    const std::scoped_lock lock (captureLock);
    pendingCapture = std::move (done);
}

void Canvas::buildProgram (std::unique_ptr<juce::OpenGLShaderProgram>& slot, const char* fragment, std::atomic<bool>& linked)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (quadVertexSource()))
        && program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragment)) && program->link())
    {
        slot = std::move (program);
        linked = true;
    }
    else
    {
        DBG ("Visualiser program: " << program->getLastError());
    }
}

void Canvas::newOpenGLContextCreated()
{
    using namespace juce::gl;
    contextMade = true;
    buildProgram (lowModesProgram, lowModesFragmentSource(), lowLinked);
    buildProgram (highModesProgram, highModesFragmentSource(), highLinked);
    static const float corners[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
    glGenBuffers (1, &quadBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (corners), corners, GL_STATIC_DRAW);
    startMs = now();
    const auto* name = (const char*) glGetString (GL_RENDERER);
    if (name != nullptr)
    {
        const std::scoped_lock lock (captureLock);
        renderer = juce::String (name);
    }
    // The render loop paces itself (waitForFrameSlot); a swap that waited for the display's
    // refresh would hold the display connection's lock while it waits.
    context.setSwapInterval (0);
    pacing.reset (FrameRate::isSoftware (name) ? FrameRate::Renderer::software : FrameRate::Renderer::hardware);
    rateReached = pacing.rateHz();
    lastFrameEndMs = -1.0;
    nextFrameMs = 0.0;
    ++contextsCreated;
}

std::vector<double> Canvas::frameTimes()
{
    const std::scoped_lock lock (captureLock);
    return std::exchange (timedFrames, {});
}

juce::String Canvas::rendererName()
{
    const std::scoped_lock lock (captureLock);
    return renderer;
}

void Canvas::waitForFrameSlot()
{
    // The only wait of the render thread: between frames, so the display connection (locked by
    // each buffer swap) and the machine are free for the rest of the period. Hiding or detaching
    // the picture cuts it short, as the message thread then waits for this frame to end.
    std::unique_lock lock (paceLock);
    const auto waitMs = nextFrameMs - juce::Time::getMillisecondCounterHiRes();
    if (waitMs > 0.0 && ! hurry && ! leaving)
        paceWake.wait_for (lock, std::chrono::duration<double, std::milli> (std::min (waitMs, 1000.0)), [this]
                           { return hurry || leaving; });
    hurry = false;
}

void Canvas::wakeRenderer()
{
    {
        const std::scoped_lock lock (paceLock);
        hurry = true;
    }
    paceWake.notify_all();
}

void Canvas::setLeaving (bool on)
{
    {
        const std::scoped_lock lock (paceLock);
        leaving = on;
    }
    paceWake.notify_all();
}

void Canvas::visibilityChanged() { wakeRenderer(); }

void Canvas::parentHierarchyChanged() { wakeRenderer(); }

void Canvas::drawPicture (int width, int height)
{
    using namespace juce::gl;
    glViewport (0, 0, width, height);
    glClearColor (clearRed, clearGreen, clearBlue, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const int m = mode.load();
    auto* program = (m < 4 ? lowModesProgram : highModesProgram).get();
    if (program == nullptr || width < 1 || height < 1)
        return;
    program->use();
    const double nowMs = now();
    const bool input = hasInput.load();
    const auto set = [program] (const char* name, float value)
    {
        if (const auto at = glGetUniformLocation (program->getProgramID(), name); at >= 0)
            glUniform1f (at, value);
    };
    if (const auto at = glGetUniformLocation (program->getProgramID(), "R"); at >= 0)
        glUniform2f (at, (float) width, (float) height);
    set ("T", (float) ((nowMs - startMs) * 0.001));
    set ("BASS", bass.load());
    set ("MID", mid.load());
    set ("HI", high.load());
    set ("EN", input ? inputLevel : 0.0f);
    if (const auto at = glGetUniformLocation (program->getProgramID(), "M"); at >= 0)
        glUniform1i (at, m);

    FrameInputs in;
    in.followTempo = followTempo.load();
    in.tempoBpm = tempoBpm.load();
    in.beatTimeMs = beatTimeMs.load();
    in.beatEnvelope = beatEnvelope.load();
    in.intensity = intensity.load();
    in.nowMs = nowMs;
    const auto beat = advanceFrame (travel, in);
    travelSeen = travel.travel;
    set ("PULSE", beat.pulse);
    set ("PH", beat.phase);
    set ("TP", (float) travel.travel);
    set ("INT", input ? in.intensity : 0.0f);

    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    if (const auto at = glGetAttribLocation (program->getProgramID(), "p"); at >= 0)
    {
        glEnableVertexAttribArray ((GLuint) at);
        glVertexAttribPointer ((GLuint) at, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray ((GLuint) at);
    }
}

void Canvas::renderOpenGL()
{
    using namespace juce::gl;
    const double arrivedMs = juce::Time::getMillisecondCounterHiRes();
    // The last frame's buffer swap and this frame's start read the replies they waited for, and
    // with them every input event that came first: those wait in the connection's queue, with
    // nothing on its socket to wake the message loop, until the loop is woken for them.
    if (displayEventsWaiting())
        wakeForWaitingDisplayEvents();
    // What the last frame cost after its drawing: the buffer swap and the render loop.
    const double loopMs = lastFrameEndMs >= 0.0 ? std::max (0.0, arrivedMs - lastFrameEndMs) : 0.0;
    waitForFrameSlot();
    const double frameStart = juce::Time::getMillisecondCounterHiRes();
    // A capture asked for before this frame began is served by it: the frame reads the mode and
    // the other inputs after taking it, so it shows what was set before the request. One asked
    // for while the frame draws waits for the next.
    std::function<void (juce::Image)> done;
    {
        const std::scoped_lock lock (captureLock);
        done = std::move (pendingCapture);
        pendingCapture = nullptr;
    }
    nextFrameMs = frameStart + pacing.periodMs();

    const auto scale = (float) context.getRenderingScale();
    const int width = (int) std::nearbyint ((float) viewWidth.load() * scale);
    const int height = (int) std::nearbyint ((float) viewHeight.load() * scale);
    const bool steady = steadyPicture.load();
    const double drawScale = steady ? 1.0 : pacing.scaleFor ((double) width * (double) height);
    int drawnWidth = width, drawnHeight = height;
    bool small = false;
    if (drawScale < 1.0 && width >= 1 && height >= 1)
    {
        drawnWidth = std::max (1, (int) std::lround (width * drawScale));
        drawnHeight = std::max (1, (int) std::lround (height * drawScale));
        small = (smallPicture.getWidth() == drawnWidth && smallPicture.getHeight() == drawnHeight)
                || smallPicture.initialise (context, drawnWidth, drawnHeight);
        if (! small)
        {
            drawnWidth = width;
            drawnHeight = height;
        }
    }
    if (small)
        smallPicture.makeCurrentRenderingTarget();
    drawPicture (drawnWidth, drawnHeight);
    if (small)
    {
        // A software renderer draws the picture smaller; stretching it costs far less than drawing it.
        smallPicture.releaseAsRenderingTarget();
        glBindFramebuffer (GL_READ_FRAMEBUFFER, smallPicture.getFrameBufferID());
        glBindFramebuffer (GL_DRAW_FRAMEBUFFER, context.getFrameBufferID());
        glBlitFramebuffer (0, 0, drawnWidth, drawnHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer (GL_FRAMEBUFFER, context.getFrameBufferID());
        glViewport (0, 0, width, height);
    }
    // Finished here, not in the buffer swap: the swap holds the display connection's lock, which
    // the message thread needs for every event and paint, and a software renderer does all of a
    // frame's drawing when it is flushed.
    glFinish();
    const double drawMs = juce::Time::getMillisecondCounterHiRes() - frameStart;
    if (timeFrames.load())
    {
        const std::scoped_lock lock (captureLock);
        if (timedFrames.size() < 512)
            timedFrames.push_back (drawMs);
    }
    // A gap of a second or more is a pause of the render loop (hidden, minimised), not a swap.
    if (loopMs < 1000.0 && ! steady)
        pacing.addFrame (drawMs, drawMs + loopMs, (double) drawnWidth * (double) drawnHeight);
    rateReached = pacing.rateHz();
    drawnShare = width >= 1 ? (float) drawnWidth / (float) width : 1.0f;
    ++framesDrawn;
    finishCapture (width, height, std::move (done));
    lastFrameEndMs = juce::Time::getMillisecondCounterHiRes();
}

void Canvas::finishCapture (int width, int height, std::function<void (juce::Image)> done)
{
    using namespace juce::gl;
    if (done == nullptr)
        return;
    juce::Image image;
    if (width >= 1 && height >= 1)
    {
        capturePixels.resize ((size_t) width * (size_t) height * 4);
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, capturePixels.data());
        image = juce::Image (juce::Image::ARGB, width, height, false);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            // The framebuffer's first row is the bottom of the picture.
            const auto* row = capturePixels.data() + (size_t) (height - 1 - y) * (size_t) width * 4;
            for (int x = 0; x < width; ++x)
            {
                const auto* px = row + (size_t) x * 4;
                data.setPixelColour (x, y, juce::Colour (px[0], px[1], px[2], px[3]));
            }
        }
    }
    juce::MessageManager::callAsync ([done, image]
                                     { done (image); });
}

void Canvas::openGLContextClosing()
{
    using namespace juce::gl;
    lowModesProgram.reset();
    highModesProgram.reset();
    lowLinked = false;
    highLinked = false;
    smallPicture.release();
    if (quadBuffer != 0)
        glDeleteBuffers (1, &quadBuffer);
    quadBuffer = 0;
}
} // namespace VisualiserUi
