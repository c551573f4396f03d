#pragma once

// The two sides of one remote-help session. CustomerSession asks the service for a
// help code, lets the user answer a helper's request, builds the offering peer, hands
// it to the picture sender once both channels are open and gets a lost connection
// back; it also takes mirror requests from the account's own devices. HelperSession
// joins with a code (or asks to mirror a device), answers the customer's offers and
// starts the picture receiver.
//
// Threads: every public call only posts to the session's own worker (setPaused also
// stores the sender's flag at once); the worker runs all the logic, with a one-second
// tick for the time-outs. Peer callbacks carry a generation number and the session's
// anchor, so those of a replaced peer or a destroyed session do nothing. status()
// reads the last published snapshot under its own mutex and never waits. Every time-out
// reads the session's clock (the steady clock unless one is given), so a test steps a
// clock of its own and runs a tick at once instead of waiting for it.

#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/core/SerialWorker.h"
#include "net/orvixlink/help/Channel.h"
#include "net/orvixlink/help/Link.h"
#include "net/orvixlink/help/Receiver.h"
#include "net/orvixlink/help/Sender.h"
#include "net/orvixlink/help/Signalling.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
struct CustomerStatus
{
    int state = 0; // 0 idle ... 7 ended
    std::string code;
    std::string helperName;
    int reason = 0;
    std::string endedReason;
    std::string refusedReason;
    std::string detail;
    int codeSecondsLeft = 0;
    int answerSecondsLeft = 0;
    int connectedSeconds = 0;
    int reconnectSecondsLeft = 0;
    bool paused = false;
    int limitSeconds = 0;
    bool ending = false;
    int endingSecondsLeft = 0;
    bool mirror = false;
    std::string path;
};

struct HelperStatus
{
    int state = 0; // 0 idle ... 6 ended
    int reason = 0;
    std::string peerName;
    std::string endedReason;
    std::string refusedReason;
    std::string detail;
    int answerSecondsLeft = 0;
    int connectedSeconds = 0;
    int reconnectSecondsLeft = 0;
    int limitSeconds = 0;
    bool ending = false;
    int endingSecondsLeft = 0;
    bool mirror = false;
    std::string path;
};

/** What both sessions share: the channel and its handler, the worker, the hooks, the peer
    generation, the pending description and the time limit. */
class SessionCore
{
public:
    /** Microseconds on a monotonic clock. */
    using Clock = std::function<int64_t()>;

    SessionCore (const SessionCore&) = delete;
    SessionCore& operator= (const SessionCore&) = delete;

    /** Runs one tick on the worker after everything queued before it and waits for it
        (tests, which step their clock first). Not from the worker itself. */
    void tickForTests();
    /** Waits until everything queued on the worker before the call has run (tests). */
    void settleForTests();

protected:
    /** Lives as long as any callback of a peer: the callbacks post through it only while the
        session is there. */
    struct Anchor
    {
        std::mutex lock;
        SessionCore* session = nullptr; // lock
        std::atomic<bool> alive { true };
    };

    SessionCore (Channel& channel, Hooks hooks, Options options, LinkFactory factory, const char* descriptionWord, Clock clock);
    virtual ~SessionCore() = default;

    virtual void incoming (const std::string& text) = 0;

    /** Installs the channel handler; the derived constructor calls it last. */
    void listen();
    /** The first steps of destruction: the anchor let go, the handler removed, the worker stopped. */
    void quiesce();

    void log (const std::string& line) const;
    bool send (const std::string& text);
    void sendSignal (const std::string& text);
    /** Sends the pending description again; the caller checks the state. */
    void retrySignal();
    void startTicks();
    void stopTicks();
    /** A task for the worker that runs only while the session lives and g is still current. */
    std::function<void()> current (int g, std::function<void()> task);
    /** interrupted and resumed: the connection went silent and came back (the link kept). */
    Link::Callbacks peerCallbacks (int g, std::function<void (const std::string&)> description,
                                   std::function<void()> opened, std::function<void (const std::string&)> lostIt,
                                   std::function<void()> interrupted, std::function<void()> resumed);
    virtual void tick() = 0;

    int64_t nowMs() const { return clock() / 1000; }
    static int wholeSeconds (int64_t fromMs, int64_t toMs) { return (int) ((toMs - fromMs) / 1000); }
    static int secondsLeft (int total, int64_t sinceMs, int64_t nowMs);
    static json::Value parse (const std::string& text);

    Channel& channel;
    const Hooks hooks;
    const Options options;
    const LinkFactory factory;
    const std::string descriptionWord;
    const Clock clock;
    std::shared_ptr<Anchor> anchor;
    SerialWorker worker;

    // Worker only.
    int generation = 0;
    std::string pending;
    SessionLimit limit;
};

class CustomerSession : public SessionCore
{
public:
    CustomerSession (Channel& channel, Sender& sender, Hooks hooks, Options options, LinkFactory factory = {}, Clock clock = {});
    ~CustomerSession() override;

    void open();
    void accept();
    void decline();
    void end();
    void extend();
    void setPaused (bool paused);
    void dropConnectionForTests();
    CustomerStatus status() const;

private:
    void incoming (const std::string& text) override;
    void handle (const std::string& text);
    void beginMirror (const json::Value& request);
    void startPeer();
    void makePeer();
    void lost (const std::string& reason);
    void interrupted();
    void resumed();
    void fail();
    void tick() override;
    void stop();
    void setState (int s, int r = 0);
    void endWith (int r) { setState (7, r); }
    void publish();

    Sender& sender;

    // Worker only.
    int state = 0;
    std::string code, helperName, endedReason, refusedReason, detail, path;
    std::vector<IceServer> iceServers;
    std::shared_ptr<Link> peer;
    int reason = 0;
    bool paused = false, mirror = false;
    /** The peer went silent while connected and is kept, waiting for it to come back. */
    bool waitingForPeer = false;
    int64_t codeIssuedAt = 0, requestAt = 0, acceptedAt = 0, connectedSince = 0, lostAt = 0;

    mutable std::mutex statusLock;
    CustomerStatus snapshot; // statusLock
    int64_t codeIssuedAtShown = 0, requestAtShown = 0, connectedSinceShown = 0, lostAtShown = 0; // statusLock
    SessionLimit limitShown; // statusLock
};

class HelperSession : public SessionCore
{
public:
    HelperSession (Channel& channel, Receiver& receiver, Hooks hooks, Options options, LinkFactory factory = {}, Clock clock = {});
    ~HelperSession() override;

    void join (const std::string& code);
    void mirrorStart (const std::string& device);
    void end();
    void reset();
    void dropConnectionForTests();
    HelperStatus status() const;

private:
    void incoming (const std::string& text) override;
    void handle (const std::string& text);
    void answer (const std::string& offer);
    void lost (const std::string& reason);
    void interrupted();
    void resumed();
    void fail();
    void tick() override;
    void stop();
    void setState (int s, int r = 0);
    void endWith (int r) { setState (6, r); }
    void publish();
    void dropPeer();

    Receiver& receiver;

    // Worker only.
    int state = 0;
    std::string peerName, refusedReason, detail, endedReason, path;
    bool mirror = false;
    int reason = 0;
    std::vector<IceServer> iceServers;
    int64_t joinedAt = 0, acceptedAt = 0, connectedSince = 0, lostAt = 0;
    std::shared_ptr<Link> peer;
    /** The current peer, for the receiver's sends on other threads as well. */
    const std::shared_ptr<LinkSlot> currentPeer = std::make_shared<LinkSlot>();

    mutable std::mutex statusLock;
    HelperStatus snapshot; // statusLock
    int64_t joinedAtShown = 0, connectedSinceShown = 0, lostAtShown = 0; // statusLock
    SessionLimit limitShown; // statusLock
};
} // namespace tamzo::orvixlink::help
