/*
 * A low-priority thread asks the backend for the audio applications at intervals and stores the
 * list under a mutex, from which callers take copies; captures start on the caller's thread.
 */
#include "hardware/AppCaptureManager.h"

AppCaptureManager::AppCaptureManager (AudioEngine* engineIn, std::unique_ptr<platform::AppCaptureBackend> backendIn)
    : engine (engineIn), backend (std::move (backendIn))
{
    lister.startThread (juce::Thread::Priority::low);
}

AppCaptureManager::~AppCaptureManager()
{
    // The thread uses the backend, mutex and list, so it has to end before they are destroyed.
    lister.stopThread (3000);
}

std::vector<platform::AppCaptureBackend::AudioApplication> AppCaptureManager::applications() const
{
    const std::scoped_lock hold (mutex);
    return listed;
}

void AppCaptureManager::startCapture (int processId)
{
    // Without a backend this returns silently: onError is not called.
    if (backend == nullptr)
        return;
    juce::String error;
    auto tap = backend->startCapture (processId, nullptr, engine, error);
    if (tap == nullptr && onError != nullptr)
        onError (error.isNotEmpty() ? error : juce::String (platform::appCaptureUnsupportedText));
}

void AppCaptureManager::AppLister::run()
{
    while (! threadShouldExit())
    {
        // Queried outside the lock, so a slow backend does not hold up applications().
        auto found = owner.backend != nullptr ? owner.backend->listApplications()
                                              : std::vector<platform::AppCaptureBackend::AudioApplication>();
        {
            const std::scoped_lock hold (owner.mutex);
            owner.listed = std::move (found);
        }
        // stopThread() wakes this wait early.
        wait (listIntervalMs);
    }
}
