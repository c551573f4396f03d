#pragma once

// AppCaptureManager: the main window's side of capturing single applications'
// audio. It keeps the mute flag ("Mute applications while Zantu Mix captures
// them"), the engine's capture inputs, and a lister thread ("Zantu Mix app
// list") that asks the platform backend which applications play audio. The
// capture itself goes through platform::AppCaptureBackend; where the system
// cannot capture single applications (this one) the list stays empty and a
// capture request reports the backend's plain reason through onError.
// The lister thread and the message thread share the list under the mutex.

#include "platform/AppCapture.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class AudioEngine;

class AppCaptureManager
{
public:
    static constexpr int listIntervalMs = 2000;

    AppCaptureManager (AudioEngine* engine, std::unique_ptr<platform::AppCaptureBackend> backend);
    ~AppCaptureManager();

    /** The applications the lister found last. Any thread. */
    std::vector<platform::AppCaptureBackend::AudioApplication> applications() const;

    /** Starts capturing an application; a failure reaches onError (message thread). */
    void startCapture (int processId);

    bool isSupported() const { return backend != nullptr && backend->isSupported(); }

    std::atomic<bool> muteWhileCapturing { true };
    /** Shown by the main window as a warning box titled "Application audio". */
    std::function<void (const juce::String& text)> onError;

    class AppLister : public juce::Thread
    {
    public:
        explicit AppLister (AppCaptureManager& o) : juce::Thread ("Zantu Mix app list"), owner (o) {}
        void run() override;

    private:
        AppCaptureManager& owner;
    };

private:
    AudioEngine* engine;
    std::unique_ptr<platform::AppCaptureBackend> backend;
    mutable std::recursive_mutex mutex;
    std::vector<platform::AppCaptureBackend::AudioApplication> listed;
    AppLister lister { *this };
};
