#include "ui/meters/VisualiserCanvas.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "engine/core/ProgramFlags.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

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
    context.detach();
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
    g.setColour (juce::Colour (textDim));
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
    context.detach();
    repaint();
}

void Canvas::detachContext() { context.detach(); }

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
    if (const auto* name = glGetString (GL_RENDERER))
    {
        const std::scoped_lock lock (captureLock);
        renderer = juce::String ((const char*) name);
    }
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

void Canvas::renderOpenGL()
{
    using namespace juce::gl;
    const bool timed = timeFrames.load();
    const double frameStart = timed ? juce::Time::getMillisecondCounterHiRes() : 0.0;
    // A capture asked for before this frame began is served by it: the frame reads the mode and
    // the other inputs after taking it, so it shows what was set before the request. One asked
    // for while the frame draws waits for the next.
    std::function<void (juce::Image)> done;
    {
        const std::scoped_lock lock (captureLock);
        done = std::move (pendingCapture);
        pendingCapture = nullptr;
    }
    const auto scale = (float) context.getRenderingScale();
    const int width = (int) std::nearbyint ((float) viewWidth.load() * scale);
    const int height = (int) std::nearbyint ((float) viewHeight.load() * scale);
    glViewport (0, 0, width, height);
    glClearColor (clearRed, clearGreen, clearBlue, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (width >= 1 && height >= 1)
    {
        const int m = mode.load();
        if (auto* program = (m < 4 ? lowModesProgram : highModesProgram).get())
        {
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
    }
    ++framesDrawn;
    if (timed)
    {
        glFinish();
        const double took = juce::Time::getMillisecondCounterHiRes() - frameStart;
        const std::scoped_lock lock (captureLock);
        if (timedFrames.size() < 512)
            timedFrames.push_back (took);
    }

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
    if (quadBuffer != 0)
        glDeleteBuffers (1, &quadBuffer);
    quadBuffer = 0;
}
} // namespace VisualiserUi
