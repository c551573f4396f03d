#pragma once

// AppCaptureManager: keeps one capture running for every application that
// some strip asks for and that plays now. A lister thread ("Zantu Mix app
// list") asks the platform backend every half second which applications play
// and publishes the list; the main window's synchronisation pass (about twice
// a second) copies it into AppRegistry and starts, keeps and stops captures.
// Each capture feeds one of the engine's eight application readers: its
// rate and generation are published before its hash, and the hash is cleared
// before the capture is destroyed, so the engine stops reading first. A
// capture that muted its application and is stopped (quit aside) is made
// again at the next pass, once the application plays to its own sink again.
// Message thread, apart from the lister and the capture's own thread.

#include "engine/io/CrossDeviceFifo.h"
#include "platform/AppCapture.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class AppCaptureManager
{
public:
    static constexpr int numSlots = 8;
    using Slots = std::array<CrossDeviceFifo, numSlots>;
    using RunningApp = platform::RunningApp;

    static constexpr int listIntervalMs = 500;
    /** A changed stream list must stay the same for longer than this before the capture moves. */
    static constexpr juce::uint32 processSettleMs = 1499;
    /** A failed application is tried again after this. */
    static constexpr juce::uint32 retryAfterFailureMs = 15000;

    /** slots are the engine's application readers; they outlive the manager. */
    AppCaptureManager (Slots& slots, std::unique_ptr<platform::AppCaptureBackend> backend);
    /** Stops every capture (hash cleared first), then the lister. */
    ~AppCaptureManager();

    bool isSupported() const { return backend != nullptr && backend->isSupported(); }

    /** The hash a strip's input id asks for (0x5xxxxxxx outside the room range), else 0. */
    static int wantedHashOfInput (int inputId);
    /** The hash an extra-input entry asks for (not negative, not the pads or media bus), else 0. */
    static int wantedHashOfExtra (int entry);

    /** The synchronisation pass over the hashes the strips want. Returns true when the
        application list changed (the caller saves "appInputs" and rebuilds the strips'
        lists). Does nothing before the lister's first list. */
    bool synchronise (const std::set<int>& wanted);

    /** The mute given to new captures; a change switches every running capture at the next
        pass, and rebuilds those whose tap cannot switch. */
    std::atomic<bool> mute { true };
    /** Receives a capture failure's text once per application per run (message thread). */
    std::function<void (const juce::String& text)> onError;
    /** The millisecond counter; a test seam. */
    std::function<juce::uint32()> clock = []
    { return juce::Time::getMillisecondCounter(); };

    struct Capture
    {
        int hash = 0;
        int slot = 0;
        std::unique_ptr<platform::AppCaptureTap> tap;
        std::vector<juce::uint32> processes;
        bool mute = true;
        std::vector<juce::uint32> pendingProcesses;
        juce::uint32 pendingSince = 0;
        bool pending = false;
    };
    const std::vector<Capture>& running() const { return captures; }

    class AppLister : public juce::Thread
    {
    public:
        explicit AppLister (AppCaptureManager& o) : juce::Thread ("Zantu Mix app list"), owner (o) {}
        void run() override;

        /** Whether a list was published, and a copy of the latest. Any thread. */
        bool latest (std::vector<RunningApp>& out) const;
        /** Lists published so far (tests wait on it for a fresh list). */
        int publications() const;

    private:
        AppCaptureManager& owner;
        juce::CriticalSection lock;
        std::vector<RunningApp> published;
        bool publishedOnce = false;
        int publishedCount = 0;
    };
    AppLister& appLister() { return lister; }

private:
    void stop (Capture& capture);
    bool start (int hash, const std::vector<juce::uint32>& processes);
    static void writeCaptureFrames (void* slot, const float* interleaved, int frames, int channels);

    Slots& slots;
    std::unique_ptr<platform::AppCaptureBackend> backend;
    std::vector<Capture> captures;
    std::set<int> runningBefore;
    std::set<int> reported;
    std::map<int, juce::uint32> lastFailure;
    std::set<int> restartNextPass;
    AppLister lister { *this };
};
