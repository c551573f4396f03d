#pragma once

// The web remote's server object as the main window sets it up: its settings
// ("webremote.json" beside the main settings file: enabled, port, PIN, tokens),
// a pairing PIN made from the system's random source when the saved one is not
// six characters, and the listening socket with its thread. Serving requests
// and pairing belong to the remote-control layer; until it arrives the thread
// accepts a connection and closes it. Settings and start on the message
// thread; the server thread only accepts.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class WebRemote : public juce::Thread
{
public:
    static constexpr int defaultPort = 8787;
    static constexpr int lowestPort = 1024;
    static constexpr int highestPort = 65535;
    /** Longest settings file read. */
    static constexpr juce::int64 maxSettingsBytes = 1 << 20;

    WebRemote();
    ~WebRemote() override;

    /** Posts work to the message thread (the server thread's way to run commands). */
    static void runOnMessageThread (std::function<void()> fn);

    /** The override path when set, else "webremote.json" beside the main settings file. */
    juce::File settingsFile() const;
    /** Reads the settings file (defaults for a missing or unreadable one) and makes a PIN when
        the saved one is not six characters long. Empty tokens are dropped. */
    void loadSettings();
    /** Writes enabled, port, pin and tokens, readable by the user only (0600), through a
        temporary file moved over the old one. False when it could not be written. */
    bool saveSettings() const;

    /** Opens the listening socket and starts the thread; nothing when running. False on failure. */
    bool start();
    void stop();
    bool isRunning() const { return running.load(); }

    /** A six-digit PIN, uniform over 100000..999999, from the system's random source. */
    static juce::String makePin();
    /** Ignores SIGPIPE for the whole process, so writes to a gone peer fail instead of ending it. */
    static void ignoreBrokenPipes();

    juce::File settingsFileOverride;
    std::function<void (const juce::var&)> commandHandler;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    bool enabled = false;
    int port = defaultPort;
    juce::String pin;
    juce::StringArray tokens;
    /** Connections accepted so far (the stand-in serving closes each one). */
    std::atomic<int> acceptedConnections { 0 };

    // What the main window's tick publishes for the clients, under stateLock: the state text with
    // its version (bumped when the text changes; clients are sent a new version) and the list of
    // controls.
    std::mutex stateLock;
    juce::String stateText, controlListText;
    int stateVersion = 0;
    /** Connected WebSocket clients, and the millisecond counter of the last "/api/state" request
        (0 for never); written by the server's threads. */
    std::atomic<int> socketClients { 0 };
    std::atomic<juce::uint32> lastStatePollMs { 0 };
    /** Stores a new state text; true (and a new version) when it differs from the stored one. */
    bool publishState (const juce::String& text);
    void publishControlList (const juce::String& text);

private:
    void run() override;

    std::unique_ptr<juce::StreamingSocket> listener;
    std::atomic<bool> running { false };
};
