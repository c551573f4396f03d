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
// a pool thread of its own, one for each connection the caps let in, so none
// waits for a thread behind an idle one (a WebSocket session keeps its thread
// for its whole life, at most 12 at once). At most 8 connections from one
// address and 64 in all are open at a time. One beyond takes the place of the
// oldest idle connection (no whole request within idleDeadlineMs; of its own
// address for the per-address cap), so that a flood of idle or slow
// connections from many addresses cannot shut a phone out; when none is idle
// it is accepted and closed at once. So the flood neither queues up ahead of
// a phone nor takes the process's file descriptors; when those run out
// elsewhere the accept loop backs off instead of spinning. Every reply closes
// its connection, so none lingers idle between requests: one that sends
// nothing is dropped at the head's deadline. `lock` guards the pairing members and
// serialises saving; the published texts have their own stateLock. The
// destructor waits for every connection job to return before a member goes.
//
// Plain HTTP on the local network carries the PIN and the tokens in the clear;
// the lock-out after five wrong PINs from one address, and the pause of pairing
// by PIN after twenty from all addresses within a minute, limit guessing. Every request must name
// this machine in its Host header (one of its addresses with the listening
// port, or localhost) and, when it has an Origin, come from that same origin,
// so a page elsewhere (a DNS-rebinding one included) can neither read the API
// nor spend the PIN tries; requests that change something carry JSON, which a
// foreign page cannot send without a preflight.

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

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
    static constexpr int maxConnectionsPerPeer = 8;
    static constexpr int maxConnections = 64;
    /** A connection that has not sent a whole request head this long after it was accepted is
        idle: when a cap is reached, the oldest idle one (of the same address for the per-address
        cap) is closed to make room, so that a flood of idle connections from many addresses
        cannot shut a phone out. A connection whose request has come (a WebSocket session, a
        request being answered) is never closed so. */
    static constexpr juce::uint32 idleDeadlineMs = 100;
    /** Connections over the caps held for a moment (without a thread) for a place to free. */
    static constexpr int maxWaitingConnections = 4;
    static constexpr int waitingLimitMs = 300;
    /** The accept thread's name as the system shows it (which keeps 15 characters at most). */
    static constexpr const char* systemThreadName = "Zantu Remote";
    /** One for each connection the caps let in, and two for connections closed as idle that
        have not yet seen their end. */
    static constexpr int poolThreads = maxConnections + 2;
    /** A request's head must arrive within headDeadlineMs of the connection, its body within
        bodyDeadlineMs of the head (a shorter body is then refused with 400, not run); heads are
        capped by RemoteRequestReader::maxHeadBytes, bodies by RemoteRequest::maxContentLength
        (a longer length is refused with the head). */
    static constexpr int headDeadlineMs = 2000;
    static constexpr int bodyDeadlineMs = 5000;
    static constexpr int maxLayoutChars = 60000;
    static constexpr int maxFramePayload = 65536;
    static constexpr juce::uint32 lockOutMs = 60000;
    static constexpr int maxFailedTries = 5;
    /** Wrong PINs from all addresses together within lockOutMs after which pairing by PIN pauses
        for pairingPauseMs: the per-address lock-out alone let a guesser that changes its address
        try the whole PIN space in hours. */
    static constexpr int maxWrongPinsEverywhere = 20;
    static constexpr juce::uint32 pairingPauseMs = 60000;
    /** Addresses whose failed tries are kept; beyond it the oldest entry goes. */
    static constexpr int maxTrackedAddresses = 256;
    static constexpr int defaultWrongPinDelayMs = 400;
    static constexpr juce::uint32 pushIntervalMs = 1000;
    static constexpr juce::uint32 pingIntervalMs = 10000;
    static constexpr juce::uint32 silenceLimitMs = 45000;
    /** The close code of a session whose token was forgotten. */
    static constexpr int closeSignedOut = 1008;

    WebRemote();
    ~WebRemote() override;

    /** The override path when set, else "webremote.json" beside the main settings file. */
    juce::File settingsFile() const;
    /** "webremote-layout.json" beside the settings file. */
    juce::File layoutFile() const;
    /** Reads the settings file (defaults for a missing one) and makes a PIN when the saved one
        is not six characters long. A settings or layout file that is missing beside a whole
        temporary file ("<name>.tmp", what a write killed before its rename leaves) is first put
        back from it. A file that does not read as a JSON object is set aside as
        "webremote.json.damaged-<date>-<time>" (reported through takeSetAsideSettings) and the
        defaults are used. A token entry that is not a 64-hex digest (an
        old file holding the tokens themselves) is taken as a token and kept as its digest. */
    void loadSettings();
    /** Writes enabled, port, pin and the token digests, readable by the user only (0600), with
        CRLF line ends, through a temporary file renamed over the old one in one step. False
        when it cannot be written (the old file stays as it was). */
    bool saveSettings();
    /** Writes the page's layout text to the layout file the same way; false when it cannot. */
    bool saveLayout (const juce::String& text);
    /** Called with the settings folder when a write of the settings or the layout fails: once,
        and again only after a write has gone through since. On the writing thread (a connection
        thread for pairing and layouts) with `lock` held: it only hands the news on. */
    std::function<void (const juce::File& folder)> onSettingsUnwritable;

    /** Opens the listening socket on bindAddress:port and starts the thread; true when running. */
    bool start();
    /** Why the remote stops, as the close frame tells the phones' pages: "Web Remote is off"
        when it is switched off, "Zantu Mix has quit" when the program ends (the destructor). */
    enum class StopReason
    {
        turnedOff,
        quitting
    };
    /** Closes the listener, ends the sessions (each told the reason, close code 1001) and
        waits up to 3 s for the connection jobs. */
    void stop (StopReason reason = StopReason::turnedOff);
    bool isRunning() const { return running.load(); }
    /** The port the listener is bound to while running (port 0 in `port` picks a free one),
        else `port`. */
    int listeningPort() const;

    /** Ends at once, with close code 1008, every WebSocket session whose token is no longer
        valid; call it after tokens were removed (forgetting phones, a new PIN, a reset). Any
        thread. Requests with such a token are refused from the moment the token goes. */
    void endInvalidSessions();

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
    /** A value as JSON text for the page: the framework's text, with the one escape it writes
        that JSON has not ("\a" for BEL) written as "\u0007", so that a browser reads it. */
    static juce::String jsonText (const juce::var& value);
    /** RFC 6455's accept key of a client's Sec-WebSocket-Key. */
    static juce::String webSocketAcceptKey (const juce::String& clientKey);
    /** One unmasked frame with FIN set. */
    static juce::MemoryBlock makeFrame (int opcode, const void* payload, size_t size);
    /** A close frame with a status code and a short reason; an empty one when code is 0. */
    static juce::MemoryBlock makeCloseFrame (int code, const juce::String& reason);

    /** True when a Host header names one of the addresses (with the port) or localhost. */
    static bool isAllowedHost (const juce::String& host, int port, const juce::StringArray& addresses);
    /** True when an Origin header is absent or is "http://" + the Host. */
    static bool isSameOrigin (const juce::String& origin, const juce::String& host);

    /** Whether pairing by PIN is paused now (after maxWrongPinsEverywhere wrong PINs within a
        minute), and when the last pause began (a null time when there was none). Any thread. */
    struct PairingPause
    {
        bool pausedNow = false;
        juce::Time lastBegan;
    };
    PairingPause pairingPause() const;
    /** The number of addresses whose failed pairing tries are kept (at most maxTrackedAddresses). */
    int trackedAddressCount() const;

    /** True when token is at least 16 characters long and its digest is stored. */
    bool isValidToken (const juce::String& token) const;

    /** True for the command ids a phone may run with {"c": "cmd"}: those its page offers (tap
        tempo, the next and previous scene, undo, redo, stopping the pads and playing pad 1..64)
        and the player's learnable actions (play, loop, shuffle). Any other id (quitting, saving,
        opening windows) stays with the computer's own keys and menus. */
    static bool isRemoteCommandId (const juce::String& id);

    /** Hands a command (a JSON object or array) to onCommand on the message thread, unless the
        remote is gone by then; anything else is dropped. A "cmd" whose id a phone may not run
        changes nothing: it is dropped here, and its id is logged the first time it comes. Any
        thread. */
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
    /** How long a wrong PIN's reply waits (a seam for tests). */
    std::atomic<int> wrongPinDelayMs { defaultWrongPinDelayMs };
    /** Maps the peer's address before the local-network check (a seam for tests). */
    std::function<juce::String (const juce::String&)> peerAddress;
    /** The machine's interface addresses the Host header is checked against (a seam for tests;
        by default the system's list). */
    std::function<juce::StringArray()> interfaceAddresses;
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
    /** A damaged settings file that could not be moved aside: it is never written over. */
    bool keepFileAsItIs = false;

    // What the main window publishes, under stateLock.
    std::mutex stateLock;
    juce::String stateText, controlListText;
    std::atomic<int> stateVersion { 0 };
    /** Open WebSocket sessions, and the millisecond counter of the last "/api/state" request. */
    std::atomic<int> socketClients { 0 };
    std::atomic<juce::uint32> lastStatePollMs { 0 };
    /** Connections accepted so far, those closed at once (over a cap, or no descriptor left) and
        idle ones closed to make room for a new one. */
    std::atomic<int> acceptedConnections { 0 }, refusedConnections { 0 }, evictedConnections { 0 };
    /** Connections open now. Any thread. */
    int connectionCount() const;
    /** Raised by endInvalidSessions; a session checks its token again when it moves. */
    std::atomic<int> tokenGeneration { 0 };

private:
    class ConnectionJob;

    void run() override;
    /** Counts a new connection from peer, closing the oldest idle one when a cap is reached;
        false (nothing counted) when it is over a cap and no idle one can go. Accept thread. */
    bool connectionStarted (int fd, const juce::String& peer, bool requestCame);
    void connectionEnded (int fd);
    /** Marks the connection's request as come, so that it is never closed as idle; false when
        it was closed as idle already. Its connection's thread. */
    bool connectionAnswering (int fd);
    void handleRequest (RemoteConnection& connection);
    void route (RemoteConnection& connection, const RemoteRequest& request);
    void pair (RemoteConnection& connection, const RemoteRequest& request);
    void upgrade (RemoteConnection& connection, const RemoteRequest& request);
    void serveSocket (RemoteConnection& connection, const juce::String& token, int checkedGeneration);
    void sendResponse (RemoteConnection& connection, int code, const juce::String& contentType, const juce::String& body);
    void sendJson (RemoteConnection& connection, int code, const juce::var& body);
    /** Writes one of the two files, telling onSettingsUnwritable of a failure; under lock. */
    bool writeFile (const juce::File& file, const juce::String& text);
    std::atomic<bool> unwritableReported { false };

    struct FailedTries
    {
        int fails = 0;
        juce::uint32 lastFail = 0;
    };
    /** Counts a try from the address before its PIN is compared; false (nothing counted) while
        the address is locked out or pairing by PIN is paused, with the reply's error text. */
    bool countTry (const juce::String& address, bool byCode, juce::uint32 now, const char*& refusal);
    void tryEnded (const juce::String& address, bool paired, juce::uint32 now);

    mutable juce::CriticalSection triesLock;
    std::map<juce::String, FailedTries> failedTries;
    /** The times of the wrong PINs of the last minute, from every address, oldest first. */
    std::deque<juce::uint32> recentWrongPins;
    juce::uint32 pausedUntil = 0;
    bool pausedOnce = false;
    juce::Time lastPauseBegan;

    /** The ids dispatchCommand refused and logged, at most maxLoggedRefusals of them. */
    static constexpr size_t maxLoggedRefusals = 64;
    std::mutex refusedLock;
    std::set<juce::String> refusedIds;
    bool refusalsCapped = false;

    struct WaitingConnection
    {
        int fd;
        juce::String peer;
        juce::uint32 sinceMs;
    };
    /** One open connection, by its socket (which stays open until its entry is gone). */
    struct OpenConnection
    {
        juce::String peer;
        juce::uint32 acceptedMs = 0;
        bool answering = false;
        bool closedAsIdle = false; // shut down, no longer counted; its job ends at its next read
    };
    mutable std::mutex connectionsLock;
    std::map<int, OpenConnection> connections;
    std::map<juce::String, int> connectionsByPeer;
    int openConnections = 0, closedAsIdlePending = 0;

    std::unique_ptr<juce::StreamingSocket> listener;
    /** Made by the first start, so that a remote never switched on holds no threads. */
    std::unique_ptr<juce::ThreadPool> pool;
    std::atomic<bool> running { false }, stopping { false };
    /** The StopReason of the stop under way, written before stopping is set. */
    std::atomic<StopReason> stopReason { StopReason::turnedOff };
    std::atomic<int> boundPort { 0 };
    /** Held by the accept loop while running (see run). */
    int reserveFd = -1;
};
