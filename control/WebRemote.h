#pragma once

// The web remote's server: a small HTTP/1.1 and WebSocket server on one TCP
// port through which paired phones on the local network fetch the page, pair
// by PIN or one-time code, read the state the main window publishes and send
// commands. It holds no mixer logic: the main window publishes finished JSON
// texts into it, and commands cross to the message thread through
// dispatchCommand and runOnMessageThread.
//
// Threads: settings, start, stop and the destructor on the message thread; the
// server thread "Zantu Mix Web Remote" only accepts; each connection runs on
// one of the pool's 28 threads (a WebSocket session keeps its thread for its
// whole life, at most 12 at once). `lock` guards the pairing members and
// serialises saving; the published texts have their own stateLock. The
// destructor waits for every connection job to return before a member goes.
//
// Plain HTTP on the local network carries the PIN and the tokens in the clear;
// the lock-out after five wrong PINs limits guessing.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

struct RemoteConnection;
struct RemoteRequest;

class WebRemote : public juce::Thread
{
public:
    static constexpr int defaultPort = 8787;
    static constexpr int lowestPort = 1024;
    static constexpr int highestPort = 65535;
    /** Longest settings or layout file read. */
    static constexpr juce::int64 maxSettingsBytes = 1 << 20;
    static constexpr int maxTokens = 32;
    static constexpr int minTokenLength = 16;
    static constexpr int maxSessions = 12;
    static constexpr int poolThreads = 28;
    static constexpr int requestDeadlineMs = 3000;
    /** Longest request head read; bodies are capped by RemoteRequest::maxContentLength. */
    static constexpr int maxHeadBytes = 65535;
    static constexpr int maxLayoutChars = 60000;
    static constexpr int maxFramePayload = 65536;
    static constexpr juce::uint32 lockOutMs = 60000;
    static constexpr int maxFailedTries = 5;
    static constexpr int wrongPinDelayMs = 400;
    static constexpr juce::uint32 pushIntervalMs = 1000;
    static constexpr juce::uint32 pingIntervalMs = 10000;
    static constexpr juce::uint32 silenceLimitMs = 45000;

    WebRemote();
    ~WebRemote() override;

    /** The override path when set, else "webremote.json" beside the main settings file. */
    juce::File settingsFile() const;
    /** "webremote-layout.json" beside the settings file. */
    juce::File layoutFile() const;
    /** Reads the settings file (defaults for a missing or unreadable one) and makes a PIN when
        the saved one is not six characters long. A token entry that is not a 64-hex digest (an
        old file holding the tokens themselves) is taken as a token and kept as its digest. */
    void loadSettings();
    /** Writes enabled, port, pin and the token digests, readable by the user only (0600), with
        CRLF line ends, through a temporary file moved over the old one. False on failure. */
    bool saveSettings();

    /** Opens the listening socket on bindAddress:port and starts the thread; true when running. */
    bool start();
    /** Closes the listener, ends the sessions and waits up to 3 s for the connection jobs. */
    void stop();
    bool isRunning() const { return running.load(); }

    /** A six-digit PIN, uniform over 100000..999999, from the system's random source; empty
        when that source fails. */
    static juce::String makePin();
    /** A fresh token: 40 lowercase hex digits from two random version-4 UUIDs; empty when the
        random source fails. */
    static juce::String makeToken();
    /** A one-time pairing code: the 32 hex digits of a random version-4 UUID; empty when the
        random source fails. */
    static juce::String makePairCode();
    /** The SHA-256 digest of a token as 64 lowercase hex digits. */
    static juce::String tokenDigest (const juce::String& token);
    /** Ignores SIGPIPE for the whole process, so writes to a gone peer fail instead of ending it. */
    static void ignoreBrokenPipes();
    /** The local-network test of client addresses (and of the addresses the window shows). */
    static bool isUsableLanAddress (const juce::String& address);
    /** RFC 6455's accept key of a client's Sec-WebSocket-Key. */
    static juce::String webSocketAcceptKey (const juce::String& clientKey);
    /** One unmasked frame with FIN set. */
    static juce::MemoryBlock makeFrame (int opcode, const void* payload, size_t size);

    /** True when token is at least 16 characters long and its digest is stored. */
    bool isValidToken (const juce::String& token) const;

    /** Hands a command (a JSON object or array) to onCommand on the message thread, unless the
        remote is gone by then; anything else is dropped. Any thread. */
    void dispatchCommand (const juce::var& command);

    /** Stores a new state text; true (and a new version) when it differs from the stored one. */
    bool publishState (const juce::String& text);
    void publishControlList (const juce::String& text);

    // Set before start, read by the connection threads.
    juce::File settingsFileOverride;
    /** Empty: all IPv4 interfaces; tests and tools bind "127.0.0.1". */
    juce::String bindAddress;
    /** Called on the message thread with each command. */
    std::function<void (const juce::var&)> onCommand;
    /** Posts work to the message thread; by default juce::MessageManager::callAsync. */
    std::function<void (std::function<void()>)> runOnMessageThread;
    /** The millisecond counter of pairing, lock-out and code expiry (a seam for tests). */
    std::function<juce::uint32()> clock = []
    { return juce::Time::getMillisecondCounter(); };
    /** Maps the peer's address before the local-network check (a seam for tests). */
    std::function<juce::String (const juce::String&)> peerAddress;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    // The pairing members, under lock.
    mutable juce::CriticalSection lock;
    bool enabled = false;
    int port = defaultPort;
    juce::String pin;
    /** SHA-256 digests of the paired phones' tokens, oldest first. */
    juce::StringArray tokens;
    juce::String pairCode;
    juce::uint32 pairCodeExpiry = 0;

    // What the main window publishes, under stateLock.
    std::mutex stateLock;
    juce::String stateText, controlListText;
    std::atomic<int> stateVersion { 0 };
    /** Open WebSocket sessions, and the millisecond counter of the last "/api/state" request. */
    std::atomic<int> socketClients { 0 };
    std::atomic<juce::uint32> lastStatePollMs { 0 };
    /** Connections accepted so far. */
    std::atomic<int> acceptedConnections { 0 };

private:
    class ConnectionJob;

    void run() override;
    void handleRequest (RemoteConnection& connection);
    void route (RemoteConnection& connection, const RemoteRequest& request);
    void pair (RemoteConnection& connection, const RemoteRequest& request);
    void upgrade (RemoteConnection& connection, const RemoteRequest& request);
    void serveSocket (RemoteConnection& connection);
    void sendResponse (RemoteConnection& connection, int code, const juce::String& contentType, const juce::String& body);
    void sendJson (RemoteConnection& connection, int code, const juce::var& body);

    struct FailedTries
    {
        int fails = 0;
        juce::uint32 lastFail = 0;
    };
    juce::CriticalSection triesLock;
    std::map<juce::String, FailedTries> failedTries;

    std::unique_ptr<juce::StreamingSocket> listener;
    /** Made by the first start, so that a remote never switched on holds no threads. */
    std::unique_ptr<juce::ThreadPool> pool;
    std::atomic<bool> running { false }, stopping { false };
};
