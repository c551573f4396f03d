#pragma once

// VisualiserUi::Canvas: the Visualiser's picture. An OpenGL context of its
// own draws one of 16 modes with two fragment programs over a full-screen
// quad, frame after frame on the context's render thread, which paces itself
// (FrameRate: 60, 30, 20 or 15 frames a second, and a smaller drawn area on a
// software renderer) and never makes the message thread wait for a frame. A 30 Hz timer on
// the message thread runs the sound and tempo analysis (VisualiserFeatures)
// while the Canvas is showing and publishes the features as atomics, which
// the render thread turns into the programs' inputs every frame. The render
// thread's buffer swaps share the display connection with the message loop and
// read the input events that came before their replies into its queue; each
// frame that finds some wakes the message loop for them, so a click waits at
// most a frame. Without
// OpenGL (no GLX on the display, or no context within 2 s of being shown)
// the context is detached and paint draws a plain 2-D fallback.

#include "ui/meters/VisualiserFeatures.h"
#include "ui/meters/VisualiserFrame.h"
#include "ui/meters/VisualiserFrameRate.h"
#include "ui/meters/VisualiserHost.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace VisualiserUi
{
/** The mode names (through tr); any number outside 0..14 is "Mandala". */
juce::String modeName (int mode);
constexpr int numModes = 16;

/** The two fragment programs: modes 0 to 3, and modes 4 to 15. */
const char* lowModesFragmentSource();
const char* highModesFragmentSource();
const char* quadVertexSource();

/** Whether the display offers GLX at all (asked once; false without an X display). */
bool displayHasOpenGL();

/** Whether the program's display connection holds events that another thread's call read off it
    (the render thread's buffer swap) and that wait in its queue: the message loop wakes only when
    the connection has bytes to read, so they would wait until other traffic came. Any thread. */
bool displayEventsWaiting();
/** Has the server send the program an event of no meaning, so that the message loop wakes and
    takes the events waiting in the queue in its own turn. Any thread. */
void wakeForWaitingDisplayEvents();

/** Closes the OpenGL picture of every Canvas in component (itself included) while it is still in
    its window; each opens a new one once it shows in a window again. Call it before taking out of a
    window anything that may hold a Canvas: the framework closes a context only after its component
    left the window, and then leaves the context's own child window in that window and its entry
    among the window's contexts to repaint, which the window's next Expose calls after the context
    was freed. Deleting the component in its window needs no call. Message thread. */
void releasePicturesIn (juce::Component& component);

class Canvas : public juce::Component, public juce::SettableTooltipClient, public juce::Timer, public juce::OpenGLRenderer
{
public:
    explicit Canvas (std::function<MeterSuiteEffect*()> source);
    ~Canvas() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Written by the body.
    std::atomic<int> mode { 0 };
    std::atomic<bool> followTempo { false }, tempoFromSource { false };
    std::atomic<float> intensity { 1.0f };
    std::function<MonitorTempo()> tempoReader;

    // Written by the timer.
    std::atomic<float> bass { 0.0f }, mid { 0.0f }, high { 0.0f }, beatEnvelope { 0.0f }, tempoBpm { 120.0f };
    std::atomic<double> beatTimeMs { 0.0 };
    std::atomic<bool> tempoLocked { false }, hasInput { false };
    std::atomic<int> viewWidth { 0 }, viewHeight { 0 };

    /** A clock value to use in place of the millisecond counter (tests hold time with it);
        negative: the counter. */
    std::atomic<double> heldClockMs { -1.0 };
    double now() const noexcept;

    /** Draws every frame at the view's full size and keeps the starting frame rate, whatever
        the frames cost (pictures made for comparison hold it, so a busy machine draws the same
        pixels as a quiet one). */
    std::atomic<bool> steadyPicture { false };

    /** How long a shown Canvas waits for its first context before it paints the fallback. */
    double contextWaitMs = 2000.0;

    /** True while the picture is drawn with OpenGL; false once the fallback has taken over. */
    bool usingOpenGL() const noexcept { return ! fallback.load(); }
    /** Frames drawn and programs linked, for tests and tools. */
    std::atomic<int> framesDrawn { 0 }, contextsCreated { 0 };
    std::atomic<bool> lowLinked { false }, highLinked { false };
    /** The frame rate the render thread has settled on (0 before a context), and the share of
        the view's width the picture is drawn at (below 1 when a software renderer's cap holds). */
    std::atomic<int> rateReached { 0 };
    std::atomic<float> drawnShare { 1.0f };
    /** Travel as the render thread last left it. */
    double currentTravel() const noexcept { return travelSeen.load(); }

    /** Reads back the first frame that begins after the call and hands it to done on the message
        thread (a null image when no frame comes, as without OpenGL): what the body set before
        the call (the mode, the held clock) is in the picture. */
    void captureFrame (std::function<void (juce::Image)> done);

    /** Detaches the context (its resources are freed on its thread) and attaches a new one. */
    void detachContext();
    void attachContext();

    /** Closes the context while the Canvas is still in its window; a new one is attached once
        it shows again (see releasePicturesIn). */
    void releasePicture();

    /** Gives up OpenGL: the context goes and the 2-D fallback is painted. */
    void useFallback();

    VisualiserFeatures& analysis() noexcept { return features; }

    /** Frame timing for tools: while on, each frame waits for the GPU and keeps its drawing time
        in milliseconds; frameTimes copies out the times kept since the last call (at most 512). */
    std::atomic<bool> timeFrames { false };
    std::vector<double> frameTimes();
    /** The GL_RENDERER text of the current context (empty before one). */
    juce::String rendererName();

private:
    void runAnalysis();
    void buildProgram (std::unique_ptr<juce::OpenGLShaderProgram>& slot, const char* fragment, std::atomic<bool>& linked);
    void finishCapture (int width, int height, std::function<void (juce::Image)> done);
    void drawPicture (int width, int height);
    void waitForFrameSlot();
    void wakeRenderer();
    void setLeaving (bool on);
    void detachPromptly();

    juce::OpenGLContext context;
    std::unique_ptr<juce::OpenGLShaderProgram> lowModesProgram, highModesProgram;
    unsigned int quadBuffer = 0;
    juce::OpenGLFrameBuffer smallPicture;
    FrameRate pacing;
    double lastFrameEndMs = -1.0, nextFrameMs = 0.0;
    std::mutex paceLock;
    std::condition_variable paceWake;
    bool hurry = false, leaving = false;
    double startMs = 0.0;
    TravelState travel;
    std::atomic<double> travelSeen { 0.0 };
    std::function<MeterSuiteEffect*()> sourceEffect;
    VisualiserFeatures features;

    std::atomic<bool> fallback { false }, contextMade { false };
    bool attachWhenShown = false;
    double shownSinceMs = -1.0;

    std::mutex captureLock;
    std::function<void (juce::Image)> pendingCapture;
    std::vector<uint8_t> capturePixels;
    std::vector<double> timedFrames;
    juce::String renderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Canvas)
};
} // namespace VisualiserUi
