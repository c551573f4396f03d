#pragma once

// The main window's content. Until the mixer's own construction arrives it is
// the application shell's stand-in: it owns the program's look and feel,
// applies the saved menu style, theme and language, opens the audio device and
// shows its status, and carries the quit, restart and About flows the shell
// calls. It is the window's key listener. Message thread.

#include "app/SkeletonCallback.h"
#include "app/ZantuSplash.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Recognises the main window among the program's native windows; installed
    by MainComponent while it lives. */
extern std::function<bool (void* nativeWindow)> mainWindowTest;

/** True while remote help runs (it then shows its own message); a quit is refused. */
bool blockedByRemoteHelp();

class MainComponent : public juce::Component, public juce::KeyListener, private juce::Timer
{
public:
    MainComponent();
    ~MainComponent() override;

    /** The quit flow: refused while remote help runs; saves the device state,
        asks about unsaved changes, then asks the framework to quit. */
    void requestQuit();
    /** Sets restartRequested and asks the framework to quit. */
    void requestRestart();
    /** Opens the About box unless one is open. */
    void showAbout();
    /** Writes the audio device state into the main settings. */
    void saveAudioDeviceState();
    /** Runs the continuation when nothing is unsaved (the stand-in has nothing to save). */
    void confirmUnsaved (std::function<void()> continuation);

    /** The own widths of the strips in order (the stand-in has none). */
    std::vector<int> stripWidths() const { return {}; }

    juce::String statusText() const { return status; }
    ZantuSplash* getAboutBox() const noexcept { return aboutBox.get(); }

    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void openDevice();

    ZantuMixLookAndFeel lookAndFeel;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::AudioDeviceManager deviceManager;
    SkeletonCallback callback;
    std::unique_ptr<ZantuSplash> aboutBox;
    juce::String status;
    uint64_t lastBlocks = 0;
    bool running = false;
};

/** The program-wide default strip width (pixels). */
inline constexpr int defaultStripWidth = 100;

/** The main window's first bounds in a display's user area: full height,
    centred, max (1472, the strips' width) wide up to the area's width; a strip
    of width 0 or less counts defaultWidth. */
juce::Rectangle<int> initialMainWindowBounds (juce::Rectangle<int> userArea, const std::vector<int>& stripWidths,
                                              int defaultWidth = defaultStripWidth);
