/*
 * Runs both ends of a help session: the customer's side offers the connection and feeds a Sender,
 * the helper's side answers it and feeds a Receiver. Service messages, the application's calls,
 * ticks and the links' state callbacks are posted to the session's worker, where the state numbers
 * change; publish then copies them under a lock for status to read. Picture and input bytes skip
 * the worker and go straight to the Sender or Receiver. Each link carries a generation number, and
 * stopping or replacing the link raises it, so late callbacks of an old link are dropped. Both
 * destructors must call quiesce before anything else.
 */
#include "net/orvixlink/help/Sessions.h"

#include <algorithm>
#include <chrono>
#include <future>

namespace tamzo::orvixlink::help
{
namespace
{
// The busy member sets this apart from the decline a user chooses, which CustomerSession::decline
// sends without it.
std::string busyDecline()
{
    json::Value m = json::Value::makeObject();
    m["type"] = "helpDecline";
    m["busy"] = true;
    return m.write();
}

// The default clock when the constructor gets none. A steady clock keeps the timeouts right when
// the system's wall clock is changed.
int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A code without a name gives a plain helpEnd, so the reason member is either absent or holds a
// real name.
std::string endMessage (int code)
{
    const std::string name = reasonName (code);
    return name.empty() ? message ("helpEnd") : message ("helpEnd", { { "reason", name } });
}
} // namespace

//==============================================================================
SessionCore::SessionCore (Channel& c, Hooks h, Options o, LinkFactory f, const char* word, Clock k)
    : channel (c), hooks (std::move (h)), options (o), factory (f ? std::move (f) : peerFactory()),
      descriptionWord (word), clock (k ? std::move (k) : Clock (steadyMicros)), anchor (std::make_shared<Anchor>())
{
    // Link callbacks hold the anchor as a shared pointer and reach the session only through it.
    // The anchor can therefore outlive the session, and quiesce only has to empty it to cut them
    // off.
    anchor->session = this;
}

// Runs one tick on the worker, as a timed one would, and returns after it. The promise is shared
// because the posted task needs it for as long as the task exists, whether it runs or is dropped.
void SessionCore::tickForTests()
{
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    worker.post ([this, done]
                 {
                     if (anchor->alive)
                         tick();
                     done->set_value(); });
    ran.wait(); // a task dropped by a stopped worker breaks the promise, which ends the wait too
}

void SessionCore::settleForTests()
{
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    worker.post ([done]
                 { done->set_value(); });
    ran.wait();
}

// Called from the constructors of the derived classes, not from this one: incoming and tick are
// implemented there, and a message handled earlier would find an object that is only half built.
// The text is copied into the task, since the channel's reference need not last until the worker
// gets to it.
void SessionCore::listen()
{
    channel.setHandler ([this] (const std::string& text)
                        { worker.post ([this, text]
                                       {
                                           if (anchor->alive)
                                               incoming (text); }); },
                        this);
}

// Must be the first step of a derived destructor. Queued work calls into the derived class and
// uses its members, which are gone by the time the destructor of SessionCore runs.
void SessionCore::quiesce()
{
    {
        // Link callbacks post while they hold this lock. Once it is taken here, no callback is in
        // the middle of using the session pointer, and later ones find it null.
        const std::lock_guard<std::mutex> guard (anchor->lock);
        anchor->alive = false;
        anchor->session = nullptr;
    }
    channel.clearHandler (this);
    worker.stop();
}

// Never below zero: of 60 seconds with 12 whole seconds gone 48 are left, and with 75 gone the
// result is 0, not -15.
int SessionCore::secondsLeft (int total, int64_t sinceMs, int64_t now)
{
    return std::max (0, total - wholeSeconds (sinceMs, now));
}

// Text that parses to something other than an object, such as a list or a number, is replaced by a
// default value, so the handlers look for members in an object or in nothing.
json::Value SessionCore::parse (const std::string& text)
{
    json::Value m = json::parse (text);
    return m.isObject() ? m : json::Value();
}

void SessionCore::log (const std::string& line) const
{
    if (hooks.log)
        hooks.log (line);
}

bool SessionCore::send (const std::string& text) { return channel.send (text); }

// Keeps at most one unsent description. A newer one replaces it, and a successful send clears it,
// so that retrySignal cannot deliver an older description after a newer one.
void SessionCore::sendSignal (const std::string& text)
{
    if (send (text))
    {
        pending.clear();
        return;
    }
    pending = text;
    log ("help: the service cannot be reached right now, the " + descriptionWord + " goes as soon as it is back");
}

// Called from tick while a connection is being made or remade. A failed send leaves the text in
// place for the next tick.
void SessionCore::retrySignal()
{
    if (pending.empty() || ! send (pending))
        return;
    pending.clear();
    log ("help: the service is back, " + descriptionWord + " sent");
}

void SessionCore::startTicks()
{
    worker.postAfter (1000, [this]
                      {
                          if (anchor->alive)
                              tick(); });
}

void SessionCore::stopTicks() { worker.postAfter (0, {}); }

// The generation is compared when the task runs, not when it is posted. If a link of generation 4
// posts a callback and stop raises the number to 5 before the worker gets to it, the callback does
// nothing.
std::function<void()> SessionCore::current (int g, std::function<void()> task)
{
    return [this, g, task = std::move (task)]
    {
        if (anchor->alive && generation == g)
            task();
    };
}

Link::Callbacks SessionCore::peerCallbacks (int g, std::function<void (const std::string&)> description,
                                            std::function<void()> opened,
                                            std::function<void (const std::string&)> lostIt,
                                            std::function<void()> interrupted, std::function<void()> resumed)
{
    // Each posts through the anchor, so a callback that comes after the session began to go
    // away does nothing, and one of a replaced peer is dropped on the worker by its generation.
    const auto post = [a = anchor, g] (std::function<void()> task)
    {
        const std::lock_guard<std::mutex> guard (a->lock);
        if (a->session != nullptr && a->alive)
            a->session->worker.post (a->session->current (g, std::move (task)));
    };
    // Because the callbacks only post, the session's reaction runs on the worker and not inside
    // the link's own call. That is what lets lost release the very link that reported the loss.
    Link::Callbacks c;
    c.onDescription = [post, description] (const std::string& sdp)
    { post ([description, sdp]
            { description (sdp); }); };
    c.onOpen = [post, opened]
    { post (opened); };
    c.onLost = [post, lostIt] (const std::string& why)
    { post ([lostIt, why]
            { lostIt (why); }); };
    c.onInterrupted = [post, interrupted]
    { post (interrupted); };
    c.onResumed = [post, resumed]
    { post (resumed); };
    // Handed over without a post, so the log hook is called on whatever thread the link logs from.
    c.onLog = hooks.log;
    return c;
}

//==============================================================================
CustomerSession::CustomerSession (Channel& c, Sender& s, Hooks h, Options o, LinkFactory f, Clock k)
    : SessionCore (c, std::move (h), o, std::move (f), "offer", std::move (k)), sender (s)
{
    listen();
}

// Reads the state only after quiesce, when no more work changes it. The other side is told only
// when a session was under way; in 0 (idle) and 7 (ended) there is nothing to end.
CustomerSession::~CustomerSession()
{
    quiesce();
    if (state != 0 && state != 7)
        send (message ("helpEnd"));
    stop();
}

// Starts from a clean slate: stop comes first, so that nothing left of an earlier session can act
// on the new one. State 1 waits for the service's "code" message; if the request cannot even be
// sent, the session ends at once as unreachable.
void CustomerSession::open()
{
    worker.post ([this]
                 {
                     stop();
                     code.clear();
                     helperName.clear();
                     paused = false;
                     mirror = false;
                     path.clear();
                     sender.paused = false;
                     connectedSince = 0;
                     limit = {};
                     if (send (message ("helpOpen")))
                     {
                         log ("help: asked for a code");
                         setState (1);
                     }
                     else
                         endWith (serviceUnreachable); });
}

// Takes effect only while a request is waiting (state 3), so a second click or one that comes
// after the timeout does nothing. No link is made here: state 4 first waits for the service's
// "accepted", and acceptedAt lets tick give up if that never comes.
void CustomerSession::accept()
{
    worker.post ([this]
                 {
                     if (state != 3)
                         return;
                     log ("help: accepted " + helperName);
                     send (message ("helpAccept"));
                     acceptedAt = nowMs();
                     setState (4); });
}

void CustomerSession::decline()
{
    worker.post ([this]
                 {
                     if (state != 3)
                         return;
                     log ("help: declined " + helperName);
                     send (message ("helpDecline"));
                     stop();
                     endWith (declined); });
}

// In 0 or 7 there is no session to end, and the call puts the ended state away by going back to 0.
// In the other states it tells the service, takes the link down and ends with endedHere.
void CustomerSession::end()
{
    worker.post ([this]
                 {
                     if (state == 0 || state == 7)
                     {
                         setState (0);
                         return;
                     }
                     log ("help: ended by this side");
                     send (message ("helpEnd"));
                     stop();
                     endWith (endedHere); });
}

// Only asks. The limit itself changes when the service replies with "extended", which handle
// applies.
void CustomerSession::extend()
{
    worker.post ([this]
                 {
                     if (! limit.ending || (state != 5 && state != 6))
                         return;
                     log ("help: extended by this side");
                     send (message ("helpExtend")); });
}

void CustomerSession::setPaused (bool p)
{
    // Set on the caller's thread, ahead of the worker's queue, so that the helper's input stops at
    // once. The flag is atomic; the shown status follows on the worker.
    sender.paused = p;
    worker.post ([this, p]
                 {
                     paused = p;
                     publish();
                     if (hooks.changed)
                         hooks.changed(); });
}

void CustomerSession::dropConnectionForTests()
{
    worker.post ([this]
                 {
                     if (peer != nullptr)
                         peer->dropConnection(); });
}

// May be called from other threads, since it reads only what publish copied under the lock. The
// countdowns are worked out from start times at each call, so they move on without a new publish.
// A start time of 0 means not started and gives 0.
CustomerStatus CustomerSession::status() const
{
    const std::lock_guard<std::mutex> guard (statusLock);
    CustomerStatus s = snapshot;
    const int64_t now = nowMs();
    s.codeSecondsLeft = codeIssuedAtShown != 0 ? secondsLeft (options.codeSeconds, codeIssuedAtShown, now) : 0;
    s.answerSecondsLeft = requestAtShown != 0 ? secondsLeft (options.answerSeconds, requestAtShown, now) : 0;
    s.connectedSeconds = connectedSinceShown != 0 ? wholeSeconds (connectedSinceShown, now) : 0;
    s.reconnectSecondsLeft = lostAtShown != 0 ? secondsLeft (options.reconnectSeconds, lostAtShown, now) : 0;
    s.limitSeconds = limitShown.limitSeconds;
    s.ending = limitShown.ending && (s.state == 5 || s.state == 6);
    // With 300 seconds announced and 40 whole seconds gone since, 260 are left. Outside states 5
    // and 6 the result is 0.
    s.endingSecondsLeft = s.ending ? std::max (0, limitShown.endsInSeconds - wholeSeconds (limitShown.announcedAt, now)) : 0;
    return s;
}

// The one place where the worker's fields reach the copy that status reads. A change made without
// a publish after it stays invisible to the application.
void CustomerSession::publish()
{
    const std::lock_guard<std::mutex> guard (statusLock);
    snapshot.state = state;
    snapshot.code = code;
    snapshot.helperName = helperName;
    snapshot.reason = reason;
    snapshot.endedReason = endedReason;
    snapshot.refusedReason = refusedReason;
    snapshot.detail = detail;
    snapshot.paused = paused;
    snapshot.mirror = mirror;
    snapshot.path = path;
    codeIssuedAtShown = codeIssuedAt;
    requestAtShown = requestAt;
    connectedSinceShown = connectedSince;
    lostAtShown = lostAt;
    limitShown = limit;
}

// State 7 leaves endedReason, refusedReason and detail as they are, so a caller can fill them
// before it ends the session; the other states clear them. Only the two local network reasons get
// a detail text made here.
void CustomerSession::setState (int s, int r)
{
    state = s;
    reason = s == 7 ? r : 0;
    if (s != 7)
    {
        endedReason.clear();
        refusedReason.clear();
        detail.clear();
    }
    else if (r == notSameNetwork || r == localNetworkBlocked)
        detail = reasonDetail (r, endedReason.empty(), helperName);
    // Published before the notice, so a hook that asks for the status sees the new state. The lock
    // is free again by then, so the hook can call status without a deadlock.
    publish();
    if (hooks.changed)
        hooks.changed();
}

// Takes the link and the picture path down but neither changes the state nor publishes; the caller
// does that next. The generation goes up first, so callbacks already queued by the old link are
// dropped.
void CustomerSession::stop()
{
    ++generation;
    stopTicks();
    sender.reset();
    peer.reset();
}

void CustomerSession::incoming (const std::string& text) { handle (text); }

void CustomerSession::handle (const std::string& text)
{
    const json::Value m = parse (text);
    const std::string type = textMember (m, "type");
    if (type == "helpSig")
    {
        const json::Value& data = m.get ("data");
        // An answer makes sense only while this side's offer is open, in state 4 (connecting) or 6
        // (reconnecting), and needs the link that made the offer.
        if (textMember (data, "kind") == "answer" && (state == 4 || state == 6) && peer != nullptr)
            peer->setRemote (textMember (data, "sdp"));
        return;
    }
    if (type != "help")
        return;
    const std::string event = textMember (m, "state");
    const int64_t now = nowMs();
    // Must be tested before the plain "request" further down, which would otherwise take a mirror
    // request and ignore it outside state 2. A session under way is not disturbed: the other
    // device just gets the busy decline.
    if (event == "request" && flagMember (m, "mirror"))
    {
        if (state == 0 || state == 7)
            beginMirror (m);
        else
        {
            log ("help: a device asked to control this one while it is busy");
            send (busyDecline());
        }
    }
    else if (event == "limit" || event == "extended")
    {
        // A limit concerns an accepted session: 4 connecting, 5 connected, 6 reconnecting. The
        // state number stays the same, so this branch publishes and notifies by itself and does
        // not go through setState.
        if (state < 4 || state > 6)
            return;
        const int seconds = numberMember (m, "seconds");
        applyLimit (limit, event, now, numberMember (m, "limit"), seconds);
        log (event == "limit" ? "help: the service says the session ends in " + std::to_string (seconds) + " s"
                              : std::string ("help: the session was extended"));
        reason = 0;
        endedReason.clear();
        refusedReason.clear();
        detail.clear();
        publish();
        if (hooks.changed)
            hooks.changed();
    }
    else if (event == "code")
    {
        if (state != 1)
            return;
        code = textMember (m, "code");
        codeIssuedAt = now;
        // From here tick watches the code's lifetime. The servers that come with the code are kept
        // until makePeer needs them, after the helper was accepted.
        startTicks();
        iceServers = readIceServers (m);
        log ("help: code issued, " + describeIceServers (iceServers));
        setState (2);
    }
    else if (event == "ended")
    {
        const int before = state;
        const std::string why = textMember (m, "reason");
        log ("help: ended by the service or the other side (" + why + ")");
        stop();
        // When this side has already ended the session, the service's late message must not
        // replace the reason that is shown.
        if (before != 0 && before != 7)
        {
            endedReason = why;
            endWith (endedReasonFor (why, false));
        }
    }
    else if (event == "request")
    {
        if (state != 2)
            return;
        helperName = textMember (m.get ("helper"), "name");
        requestAt = now;
        log ("help: request from " + helperName);
        setState (3);
    }
    else if (event == "accepted")
    {
        if (state != 4)
            return;
        // "accepted" carries the session's whole limit but no remaining seconds, hence the 0.
        applyLimit (limit, event, now, numberMember (m, "limit"), 0);
        startPeer();
    }
    else if (event == "refused")
    {
        const std::string why = textMember (m, "reason");
        log ("help: refused (" + why + ")");
        stop();
        refusedReason = why;
        detail = textMember (m, "detail");
        endedReason.clear();
        state = 7;
        reason = refused;
        publish();
        if (hooks.changed)
            hooks.changed();
    }
}

// Begins at the request, with no code phase before it, so it has to start the ticks itself;
// without them an unanswered request would stay in state 3 forever. It runs only from state 0 or
// 7, as handle checks.
void CustomerSession::beginMirror (const json::Value& request)
{
    stop();
    code.clear();
    path.clear();
    mirror = true;
    helperName = textMember (request.get ("helper"), "name");
    paused = false;
    sender.paused = false;
    connectedSince = 0;
    limit = {};
    iceServers.clear();
    requestAt = nowMs();
    startTicks();
    // A paired device skips state 3, so no accept or decline is awaited from the user. Both ways
    // then wait in state 4 for the service's "accepted" before a link is made.
    if (flagMember (request, "paired"))
    {
        // The service vouches for the account's own devices; the user still sees the session
        // and can stop it.
        log ("help: a device allowed before asks to control this one");
        send (message ("helpAccept"));
        acceptedAt = nowMs();
        setState (4);
    }
    else
    {
        log ("help: a device asks to control this one");
        setState (3);
    }
}

void CustomerSession::startPeer()
{
    // An ordinary session needs at least one server from the service unless options.allowDirect is
    // set. A mirror session stays on the local network and goes without.
    if (! mirror && iceServers.empty() && ! options.allowDirect)
    {
        endWith (noWayToConnect);
        return;
    }
    // Starts the connect time afresh, so the time the service took to confirm does not count
    // against making the link.
    acceptedAt = nowMs();
    startTicks();
    makePeer();
}

// Makes the first link and, in state 6, each later one. A leftover unsent offer is dropped, since
// it belongs to the link being replaced. If the factory returns null, state 6 tries again at the
// next tick and state 4 runs into the connect timeout.
void CustomerSession::makePeer()
{
    const int g = ++generation;
    pending.clear();
    waitingForPeer = false;
    Link::Callbacks c = peerCallbacks (
        g,
        [this] (const std::string& sdp)
        {
            sendSignal (signalMessage ("offer", sdp));
            log (mirror ? "help: local network gathered, offer sent" : "help: relay path gathered, offer sent");
        },
        [this]
        {
            if (peer == nullptr)
                return;
            const std::string summary = peer->relaySummary();
            log ("help: connected, candidates offered: " + (summary.empty() ? std::string ("unknown") : summary));
            path = mirror ? "lan" : "relay";
            sender.attach (peer);
            // Set only on the first connection, so the connected time runs on across reconnects.
            if (connectedSince == 0)
                connectedSince = nowMs();
            setState (5);
        },
        [this] (const std::string& why)
        {
            if (state != 7)
                lost (why);
        },
        [this]
        { interrupted(); },
        [this]
        { resumed(); });
    // Input goes to the sender on the link's own thread without a stop at the worker. The raw
    // pointer means the sender must outlive the links.
    Sender* s = &sender;
    c.onInput = [s] (const uint8_t* data, size_t size)
    { s->handleInput (data, size); };
    LinkRequest wanted;
    wanted.offerer = true;
    wanted.servers = iceServers;
    wanted.localOnly = mirror;
    // The old link is kept until the new one is in place. What it still reports while being
    // destroyed carries the old generation and is dropped.
    std::shared_ptr<Link> old = std::move (peer);
    peer = factory (wanted, std::move (c));
    old.reset();
}

void CustomerSession::lost (const std::string& why)
{
    log ("help: connection closed (" + why + ")");
    // A link lost before the session ever got to state 5 is a failed connection, not an
    // interruption, so there is nothing to wait for.
    if (state != 5 && state != 6)
    {
        fail();
        return;
    }
    // When the session is already reconnecting, lostAt keeps its value. A new link that fails too
    // therefore does not lengthen the time allowed.
    if (state == 5)
    {
        lostAt = nowMs();
        sender.reset();
        setState (6);
    }
    ++generation;
    waitingForPeer = false;
    // An empty peer in state 6 is the signal for the next tick to make a new link and send a new
    // offer.
    peer.reset();
}

// Unlike lost, this keeps the link, because it may recover by itself. waitingForPeer marks that
// case, so that resumed and tick can tell it from a link that is being made anew.
void CustomerSession::interrupted()
{
    if (state != 5 || peer == nullptr)
        return;
    log ("help: the connection went silent, waiting for it to come back");
    lostAt = nowMs();
    waitingForPeer = true;
    sender.reset();
    setState (6);
}

void CustomerSession::resumed()
{
    if (state != 6 || ! waitingForPeer || peer == nullptr)
        return;
    log ("help: the connection is back");
    waitingForPeer = false;
    sender.attach (peer);
    setState (5);
}

void CustomerSession::fail()
{
    int code9 = neverConnected;
    if (mirror)
    {
        // Asked before stop, which releases the link that knows the answer.
        code9 = peer != nullptr && peer->localNetworkBlocked() ? localNetworkBlocked : notSameNetwork;
        log (code9 == localNetworkBlocked ? "help: this system did not let the app use the local network"
                                          : "help: the two devices could not connect over the local network");
    }
    send (endMessage (mirror ? code9 : 0));
    stop();
    endWith (code9);
}

void CustomerSession::tick()
{
    // These are the states in which an offer may still be unsent.
    if (state == 4 || state == 6)
        retrySignal();
    const int64_t now = nowMs();
    switch (state)
    {
        case 2:
            // With codeSeconds at 600, 599 whole seconds leave 1 and the code still holds; at 600
            // the result is 0 and the session ends.
            if (options.codeSeconds - wholeSeconds (codeIssuedAt, now) <= 0)
            {
                send (message ("helpEnd"));
                stop();
                endWith (codeExpired);
            }
            break;
        case 3:
            if (options.answerSeconds - wholeSeconds (requestAt, now) <= 0)
            {
                log ("help: the request was not answered in 60 s");
                send (message ("helpDecline"));
                stop();
                endWith (noAnswer);
            }
            break;
        case 4:
            if (wholeSeconds (acceptedAt, now) >= options.connectSeconds)
            {
                log ("help: no connection after " + std::to_string (options.connectSeconds) + " s ("
                     + (peer != nullptr ? peer->statusText() : std::string ("no peer")) + ")");
                fail();
            }
            break;
        case 5:
            sender.statisticsStep();
            sender.refreshStep();
            break;
        case 6:
            // The time runs from the loss and covers all attempts. With reconnectSeconds at 30, a
            // silent link is replaced after 15 seconds and the session ends at 30. makePeer clears
            // waitingForPeer but not lostAt, so the swap happens once and adds no time.
            if (options.reconnectSeconds - wholeSeconds (lostAt, now) < 1)
            {
                log ("help: gave up getting the connection back (30 s)");
                send (message ("helpEnd"));
                stop();
                endWith (connectionLost);
            }
            else if (peer == nullptr)
                makePeer();
            else if (waitingForPeer && wholeSeconds (lostAt, now) >= options.reconnectSeconds / 2)
            {
                // A connection silent this long is given up for a new one (a new offer) in the
                // time that is left.
                log ("help: the connection did not come back, connecting again");
                makePeer();
            }
            break;
        default:
            stopTicks();
            break;
    }
}

//==============================================================================
HelperSession::HelperSession (Channel& c, Receiver& r, Hooks h, Options o, LinkFactory f, Clock k)
    : SessionCore (c, std::move (h), o, std::move (f), "answer", std::move (k)), receiver (r)
{
    listen();
    // Captures the slot and not the session, so the receiver can call it from its own threads. The
    // local copy of the pointer keeps the link alive during the send even if dropPeer runs
    // meanwhile. Without a link the result is false.
    receiver.setSendFunction ([slot = currentPeer] (const std::vector<uint8_t>& bytes)
                              {
                                  const std::shared_ptr<Link> link = slot->get();
                                  return link != nullptr && link->sendInput (bytes); },
                              this);
}

// The send function is removed last; until then it finds an empty slot, because stop has already
// dropped the link.
HelperSession::~HelperSession()
{
    quiesce();
    if (state != 0 && state != 6)
        send (message ("helpEnd"));
    stop();
    receiver.clearSendFunction (this);
}

// State 1 waits for the service's "joined" or "refused". Clearing connectedSince also makes the
// next connection count as the first one, which answer relies on.
void HelperSession::join (const std::string& c)
{
    worker.post ([this, c]
                 {
                     stop();
                     peerName.clear();
                     refusedReason.clear();
                     path.clear();
                     connectedSince = 0;
                     limit = {};
                     mirror = false;
                     if (send (message ("helpJoin", { { "code", trimCode (c) } })))
                     {
                         log ("help: joining a session");
                         setState (1);
                         return;
                     }
                     state = 6;
                     reason = serviceUnreachable;
                     publish();
                     if (hooks.changed)
                         hooks.changed(); });
}

void HelperSession::mirrorStart (const std::string& device)
{
    worker.post ([this, device]
                 {
                     stop();
                     peerName.clear();
                     refusedReason.clear();
                     path.clear();
                     connectedSince = 0;
                     limit = {};
                     mirror = true;
                     if (send (message ("mirrorStart", { { "device", device } })))
                     {
                         log ("mirror: asking to control another device");
                         setState (1);
                         return;
                     }
                     state = 6;
                     reason = serviceUnreachable;
                     publish();
                     if (hooks.changed)
                         hooks.changed(); });
}

// Does nothing in 0 (idle) or 6 (ended). Going from the ended state back to 0 is left to reset,
// whereas the customer's end does both.
void HelperSession::end()
{
    worker.post ([this]
                 {
                     if (state == 0 || state == 6)
                         return;
                     log ("help: ended by this side");
                     send (message ("helpEnd"));
                     stop();
                     state = 6;
                     reason = endedHere;
                     publish();
                     if (hooks.changed)
                         hooks.changed(); });
}

void HelperSession::reset()
{
    worker.post ([this]
                 {
                     stop();
                     peerName.clear();
                     // Has to be cleared here, because setState keeps refusedReason when it goes
                     // to 0.
                     refusedReason.clear();
                     limit = {};
                     setState (0); });
}

void HelperSession::dropConnectionForTests()
{
    worker.post ([this]
                 {
                     if (const auto link = currentPeer->get())
                         link->dropConnection(); });
}

// Works like the customer's status; here 4 is connected and 5 is reconnecting.
HelperStatus HelperSession::status() const
{
    const std::lock_guard<std::mutex> guard (statusLock);
    HelperStatus s = snapshot;
    const int64_t now = nowMs();
    s.answerSecondsLeft = joinedAtShown != 0 ? secondsLeft (options.answerSeconds, joinedAtShown, now) : 0;
    s.connectedSeconds = connectedSinceShown != 0 ? wholeSeconds (connectedSinceShown, now) : 0;
    s.reconnectSecondsLeft = lostAtShown != 0 ? secondsLeft (options.reconnectSeconds, lostAtShown, now) : 0;
    s.limitSeconds = limitShown.limitSeconds;
    s.ending = limitShown.ending && (s.state == 4 || s.state == 5);
    s.endingSecondsLeft = s.ending ? std::max (0, limitShown.endsInSeconds - wholeSeconds (limitShown.announcedAt, now)) : 0;
    return s;
}

void HelperSession::publish()
{
    const std::lock_guard<std::mutex> guard (statusLock);
    snapshot.state = state;
    snapshot.reason = reason;
    snapshot.peerName = peerName;
    snapshot.endedReason = endedReason;
    snapshot.refusedReason = refusedReason;
    snapshot.detail = detail;
    snapshot.mirror = mirror;
    snapshot.path = path;
    joinedAtShown = joinedAt;
    connectedSinceShown = connectedSince;
    lostAtShown = lostAt;
    limitShown = limit;
}

// State 6 keeps the reason texts the caller has filled in, and state 0 keeps refusedReason. The
// states of a running session clear them all.
void HelperSession::setState (int s, int r)
{
    state = s;
    reason = s == 6 ? r : 0;
    if (s != 6)
    {
        endedReason.clear();
        detail.clear();
        if (s != 0)
            refusedReason.clear();
    }
    else if (r == notSameNetwork || r == localNetworkBlocked)
        detail = reasonDetail (r, endedReason.empty(), peerName);
    publish();
    if (hooks.changed)
        hooks.changed();
}

void HelperSession::dropPeer()
{
    // Users of the slot hold their own copies; only this session's references go here.
    currentPeer->exchange (nullptr).reset();
    peer.reset();
}

// As on the customer's side, the generation goes up first and the state is left to the caller.
void HelperSession::stop()
{
    ++generation;
    stopTicks();
    receiver.stop();
    dropPeer();
}

void HelperSession::incoming (const std::string& text) { handle (text); }

void HelperSession::handle (const std::string& text)
{
    const json::Value m = parse (text);
    const std::string type = textMember (m, "type");
    if (type == "helpSig")
    {
        const json::Value& data = m.get ("data");
        // Offers count only from the acceptance on: 3 waits for the first one, 4 is connected and
        // 5 is reconnecting.
        if (textMember (data, "kind") != "offer" || state < 3 || state > 5)
            return;
        // The customer's side may give up a silent link and offer a new one before this side has
        // noticed anything. Going through lost first moves to state 5 and marks the receiver as
        // reconnecting, so the new link is taken as a reconnect.
        if (state == 4)
            lost ("a new offer arrived");
        answer (textMember (data, "sdp"));
        return;
    }
    if (type != "help")
        return;
    const std::string event = textMember (m, "state");
    const int64_t now = nowMs();
    if (event == "request" && flagMember (m, "mirror"))
        send (busyDecline());
    else if (event == "limit" || event == "extended")
    {
        if (state < 3 || state > 5)
            return;
        const int seconds = numberMember (m, "seconds");
        applyLimit (limit, event, now, numberMember (m, "limit"), seconds);
        log (event == "limit" ? "help: the service says the session ends in " + std::to_string (seconds) + " s"
                              : std::string ("help: the session was extended"));
        reason = 0;
        endedReason.clear();
        detail.clear();
        refusedReason.clear();
        publish();
        if (hooks.changed)
            hooks.changed();
    }
    else if (event == "joined")
    {
        if (state != 1)
            return;
        peerName = textMember (m.get ("peer"), "name");
        joinedAt = now;
        startTicks();
        log ("help: joined, waiting for the other person to accept");
        setState (2);
    }
    else if (event == "ice")
    {
        // A mirror session uses no servers, so the list is ignored there. An ordinary session
        // needs it before the offer arrives, because answer checks it.
        if (mirror)
            return;
        iceServers = readIceServers (m);
        log ("help: " + describeIceServers (iceServers));
    }
    else if (event == "accepted")
    {
        if (state != 2)
            return;
        log ("help: accepted");
        applyLimit (limit, event, now, numberMember (m, "limit"), 0);
        // Starts the connect time. State 3 makes no link yet; that happens when the customer's
        // offer comes in.
        acceptedAt = now;
        startTicks();
        setState (3);
    }
    else if (event == "ended")
    {
        const int before = state;
        const std::string why = textMember (m, "reason");
        log ("help: ended by the service or the other side (" + why + ")");
        stop();
        if (before != 0 && before != 6)
        {
            endedReason = why;
            endWith (endedReasonFor (why, true));
        }
    }
    else if (event == "refused")
    {
        const std::string why = textMember (m, "reason");
        log ("help: refused (" + why + ")");
        refusedReason = why;
        detail = textMember (m, "detail");
        stop();
        state = 6;
        reason = refused;
        publish();
        if (hooks.changed)
            hooks.changed();
    }
}

// Makes the answering link for one offer and replaces any earlier one. The old link is dropped
// before the new one is made, and its unsent answer with it, since that would not fit the new
// offer.
void HelperSession::answer (const std::string& offer)
{
    if (! mirror && iceServers.empty() && ! options.allowDirect)
    {
        state = 6;
        reason = noWayToConnect;
        publish();
        if (hooks.changed)
            hooks.changed();
        return;
    }
    const int g = ++generation;
    pending.clear();
    dropPeer();
    Link::Callbacks c = peerCallbacks (
        g,
        [this] (const std::string& sdp)
        {
            sendSignal (signalMessage ("answer", sdp));
            log (mirror ? "help: local network gathered, answer sent" : "help: relay path gathered, answer sent");
        },
        [this]
        {
            if (peer == nullptr)
                return;
            const std::string summary = peer->relaySummary();
            log ("help: connected, candidates offered: " + (summary.empty() ? std::string ("unknown") : summary));
            path = mirror ? "lan" : "relay";
            // connectedSince doubles as the sign of an earlier connection. On a reconnect the
            // receiver only leaves its reconnecting mode; begin is kept for the first connection
            // of a session.
            if (connectedSince != 0)
                receiver.setReconnecting (false);
            else
            {
                receiver.begin();
                connectedSince = nowMs();
            }
            setState (4);
        },
        [this] (const std::string& why)
        {
            if (state != 6)
                lost (why);
        },
        [this]
        { interrupted(); },
        [this]
        { resumed(); });
    Receiver* r = &receiver;
    c.onVideo = [r] (const uint8_t* data, size_t size)
    { r->handleVideo (data, size); };
    c.onInput = [r] (const uint8_t* data, size_t size)
    { r->handleInput (data, size); };
    LinkRequest wanted;
    wanted.offerer = false;
    wanted.servers = iceServers;
    wanted.localOnly = mirror;
    peer = factory (wanted, std::move (c));
    // The slot is filled before the offer is handed over, so the receiver can send as soon as the
    // link opens. Callbacks raised by setRemote are posted and find peer already set.
    currentPeer->exchange (peer);
    if (peer != nullptr)
        peer->setRemote (offer);
}

// Drops the link but makes no new one. The customer's side is the one that offers, so this side
// waits in state 5 for the next offer until the time is up.
void HelperSession::lost (const std::string& why)
{
    log ("help: connection closed (" + why + ")");
    if (state != 4 && state != 5)
    {
        fail();
        return;
    }
    if (state == 4)
    {
        lostAt = nowMs();
        receiver.setReconnecting (true);
        // Needed because tick stops the ticks in state 4, where this side has nothing to time.
        // Without a restart nothing would end a reconnect that never succeeds.
        startTicks();
        setState (5);
    }
    ++generation;
    dropPeer();
}

// Keeps the link, as it may come back by itself. The ticks start again for the same reason as in
// lost.
void HelperSession::interrupted()
{
    if (state != 4 || peer == nullptr)
        return;
    log ("help: the connection went silent, waiting for it to come back");
    lostAt = nowMs();
    receiver.setReconnecting (true);
    startTicks();
    setState (5);
}

void HelperSession::resumed()
{
    // Only the peer that went silent: a new offer meanwhile made a new one, whose
    // callbacks carry another generation.
    if (state != 5 || peer == nullptr)
        return;
    log ("help: the connection is back");
    receiver.setReconnecting (false);
    setState (4);
}

void HelperSession::fail()
{
    int code9 = neverConnected;
    if (mirror)
    {
        // Must be read before stop drops the link.
        code9 = peer != nullptr && peer->localNetworkBlocked() ? localNetworkBlocked : notSameNetwork;
        log (code9 == localNetworkBlocked ? "help: this system did not let the app use the local network"
                                          : "help: the two devices could not connect over the local network");
    }
    send (endMessage (mirror ? code9 : 0));
    stop();
    endWith (code9);
}

void HelperSession::tick()
{
    if (state == 3 || state == 5)
        retrySignal();
    const int64_t now = nowMs();
    switch (state)
    {
        case 5:
            // With reconnectSeconds at 30, 29 whole seconds leave 1 and the wait goes on; at 30
            // the session ends.
            if (options.reconnectSeconds - wholeSeconds (lostAt, now) < 1)
            {
                log ("help: gave up getting the connection back (30 s)");
                send (message ("helpEnd"));
                stop();
                endWith (connectionLost);
            }
            break;
        case 3:
            if (wholeSeconds (acceptedAt, now) >= options.connectSeconds)
            {
                log ("help: no connection after " + std::to_string (options.connectSeconds) + " s ("
                     + (peer != nullptr ? peer->statusText() : std::string ("no peer")) + ")");
                fail();
            }
            break;
        case 2:
            // Counts from the service's "joined", so time spent reaching the service is not taken
            // from the other person's time to answer.
            if (options.answerSeconds - wholeSeconds (joinedAt, now) < 1)
            {
                log ("help: no answer in 60 s");
                send (message ("helpEnd"));
                stop();
                endWith (noAnswer);
            }
            break;
        default:
            // Reached in states 0, 1, 4 and 6, which have no timeout on this side.
            stopTicks();
            break;
    }
}
} // namespace tamzo::orvixlink::help
