// Two help peers in one process: relay-only through coturn (started by the test on
// 127.0.0.1) with a first relay method that cannot work, and local-only on loopback
// host candidates. The descriptions go across whole, the channels open and carry
// messages, a drop reports one loss, a connection silent for 15 s comes back, teardown
// inside a callback returns, the local network detector reads the UDP counters, and no
// log line carries an address or the TURN password.

#include "net/orvixlink/help/Peer.h"
#include "net/orvixlink/help/Diagnostics.h"
#include "net/orvixlink/help/TransportLogFilter.h"
#include "net/orvixlink/rtc/Logger.h"
#include "net/orvixlink/rtc/ice/IcePoller.h"
#include "tests/net/ice/CoturnServer.h"
#include "tests/net/rtc/RtcTestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <usrsctp.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::help;

namespace
{
/** What one peer reported; every read and write under the lock. */
class Recorder
{
public:
    // Each callback holds a pointer to this recorder, so the recorder must outlive the peer. The
    // tests declare their recorders before their peers, which destroys them in the right order
    // even when an assertion leaves the test early.
    Peer::Callbacks callbacks()
    {
        Peer::Callbacks c;
        c.onDescription = [this] (const std::string& sdp)
        { note ([&]
                { descriptions.push_back (sdp); }); };
        c.onOpen = [this]
        { note ([&]
                { ++opened; }); };
        c.onLost = [this] (const std::string& reason)
        {
            note ([&]
                  { lost.push_back (reason); });
            // The hook is copied under the lock and called after it is released. It may destroy
            // the peer, and a line logged during that teardown comes back through note, which
            // would block for good if this thread still held the lock.
            std::function<void()> hook;
            {
                std::lock_guard<std::mutex> hold (lock);
                hook = onLostHook;
            }
            if (hook)
                hook();
        };
        // The bytes are copied into a vector of the recorder's own, so tests can compare them long
        // after the callback has returned.
        c.onVideo = [this] (const uint8_t* data, size_t size)
        { note ([&]
                { video.emplace_back (data, data + size); }); };
        c.onInput = [this] (const uint8_t* data, size_t size)
        { note ([&]
                { input.emplace_back (data, data + size); }); };
        c.onLog = [this] (const std::string& line)
        { note ([&]
                { logs.push_back (line); }); };
        c.onInterrupted = [this]
        { note ([&]
                { events.push_back ("interrupted"); }); };
        c.onResumed = [this]
        { note ([&]
                { events.push_back ("resumed"); }); };
        return c;
    }

    // The condition runs with the lock held, so it must look at the fields directly; calling read
    // or logged from it would lock the same mutex twice. On a timeout the result is the
    // condition's last value.
    bool waitFor (const std::function<bool (Recorder&)>& condition, int timeoutMs)
    {
        std::unique_lock<std::mutex> hold (lock);
        return changed.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&]
                                 { return condition (*this); });
    }

    // Returns the reader's result by value, so what a test gets is a copy that later callbacks
    // can't change. The reader may also write: one test installs the loss hook this way.
    template <class T>
    T read (const std::function<T (Recorder&)>& reader)
    {
        std::lock_guard<std::mutex> hold (lock);
        return reader (*this);
    }

    // Compares whole lines and does not wait, so the line must already have arrived when this is
    // asked.
    bool logged (const std::string& line)
    {
        return read<bool> ([&] (Recorder& r)
                           { return std::find (r.logs.begin(), r.logs.end(), line) != r.logs.end(); });
    }

    // Under `lock` only.
    std::vector<std::string> descriptions, lost, logs, events;
    std::vector<std::vector<uint8_t>> video, input;
    int opened = 0;
    std::function<void()> onLostHook;

private:
    // The lock is released before the notification, so a woken waiter can take it straight away.
    template <class F>
    void note (F change)
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            change();
        }
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
};

// A limit for a stuck run, not a delay: a wait ends as soon as its condition holds.
constexpr int longWaitMs = 90000;

// An empty result means that no description came within the limit, which both connect helpers turn
// into a failure.
std::string firstDescription (Recorder& r)
{
    if (! r.waitFor ([] (Recorder& s)
                     { return ! s.descriptions.empty(); },
                     longWaitMs))
        return {};
    return r.read<std::string> ([] (Recorder& s)
                                { return s.descriptions.front(); });
}

/** Hands the offer and the answer across; true when both sides report both channels open. */
bool connect (Peer& offerer, Recorder& offers, Peer& answerer, Recorder& answers)
{
    const auto offer = firstDescription (offers);
    if (offer.empty())
        return false;
    // The answerer can describe itself only once it has the offer, so its description is awaited
    // after this call and not before.
    answerer.setRemote (offer);
    const auto answer = firstDescription (answers);
    if (answer.empty())
        return false;
    offerer.setRemote (answer);
    // One report stands for both channels together, hence exactly 1 and not 2.
    auto open = [] (Recorder& r)
    { return r.opened == 1; };
    return offers.waitFor (open, longWaitMs) && answers.waitFor (open, longWaitMs);
}

// Gives each URL the test relay's credentials, so the password is really in use when the logs are
// searched for it.
IceServer turnServer (std::vector<std::string> urls)
{
    return IceServer { std::move (urls), icetest::turnUser, icetest::turnPassword };
}

void expectNoAddressOrSecret (const std::vector<std::string>& lines)
{
    // Matches four dotted groups of digits anywhere in a line, so a four-part version number in a
    // log line would fail the check too.
    static const std::regex ipv4 (R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
    // Looks for groups of hex digits joined by colons. A time such as 12:34:56 matches as well, so
    // the checked log lines can't carry one.
    static const std::regex ipv6 (R"(([0-9a-fA-F]{1,4})?::?[0-9a-fA-F]{1,4}:|[0-9a-fA-F]{1,4}::)");
    for (const auto& line : lines)
    {
        EXPECT_FALSE (std::regex_search (line, ipv4)) << line;
        EXPECT_FALSE (std::regex_search (line, ipv6)) << line;
        EXPECT_EQ (line.find (icetest::turnPassword), std::string::npos) << line;
    }
}

/** Two UDP sockets on 127.0.0.1 between two loopback peers, each told in the other's
    description that its peer lives at one of them: the offerer is reached at `forOfferer`,
    the answerer at `forAnswerer`, and what arrives at one goes out from the other, so each
    side sees its peer at the address it was told. While silent, everything is dropped. */
class SilenceableNetwork
{
public:
    SilenceableNetwork()
    {
        // Both sockets exist before the thread starts, because the thread reads the descriptors
        // without a lock.
        forOfferer = bound (offererFront);
        forAnswerer = bound (answererFront);
        worker = std::thread ([this]
                              { run(); });
    }

    ~SilenceableNetwork()
    {
        // The order matters: the thread is told to stop and joined before the sockets are closed,
        // so it never polls a closed descriptor. It notices the flag within about 20 ms, the
        // poll's timeout.
        stopping = true;
        worker.join();
        ::close (forOfferer);
        ::close (forAnswerer);
    }

    /** The description with its host candidate's port replaced by the front standing for
        that side; the real port is kept to forward to. */
    std::string route (const std::string& sdp, bool offerer)
    {
        // Three groups: the text up to the port, the port, and the host type after it. With a real
        // port of 40000 and a front of 50000, 40000 is kept for forwarding and 50000 written in
        // its place, while the rest of the description stays as it was.
        static const std::regex candidate (R"((a=candidate:\S+ 1 udp \d+ 127\.0\.0\.1 )(\d+)( typ host))");
        std::smatch m;
        if (! std::regex_search (sdp, m, candidate))
        {
            // Marks the test failed without stopping it. The unchanged description would let the
            // peers talk past this network, so silence would have no effect on them.
            ADD_FAILURE() << "no loopback host candidate in " << sdp;
            return sdp;
        }
        (offerer ? offererPort : answererPort) = (uint16_t) std::stoi (m[2].str());
        const uint16_t front = offerer ? offererFront : answererFront;
        // The real port is stored before the changed text is returned, so forwarding is ready
        // before the other peer can learn the front's address.
        return m.prefix().str() + m[1].str() + std::to_string (front) + m[3].str() + m.suffix().str();
    }

    std::atomic<bool> silent { false };

private:
    static int bound (uint16_t& port)
    {
        const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one;
        // getsockname then reads back which it chose.
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a));
        socklen_t length = sizeof (a);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&a), &length);
        port = ntohs (a.sin_port);
        return fd;
    }

    // Empties one socket and sends each datagram on through the other. The sender's address
    // matters: a peer must see its traffic come from the front named in the description it was
    // given, so the datagram can't leave by the socket it arrived on.
    static void forward (int from, int via, uint16_t toPort, bool drop)
    {
        // Large enough for the biggest UDP datagram, so nothing is cut short on the way.
        uint8_t data[65536];
        for (;;)
        {
            const auto got = ::recv (from, data, sizeof (data), MSG_DONTWAIT);
            if (got <= 0)
                return;
            // Datagrams are read and thrown away, not left waiting, since a backlog would
            // otherwise be delivered once the silence ends. A port of 0 means that side's
            // description has not been routed yet.
            if (drop || toPort == 0)
                continue;
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            to.sin_port = htons (toPort);
            ::sendto (via, data, (size_t) got, 0, reinterpret_cast<const sockaddr*> (&to), sizeof (to));
        }
    }

    void run()
    {
        while (! stopping)
        {
            // The short timeout is there for the stopping flag; traffic wakes the poll at once.
            pollfd fds[2] = { { forOfferer, POLLIN, 0 }, { forAnswerer, POLLIN, 0 } };
            if (::poll (fds, 2, 20) <= 0)
                continue;
            // Sent to the offerer's front by the answerer: on to the offerer, from the
            // answerer's front; and the other way round.
            forward (forOfferer, forAnswerer, offererPort, silent);
            // Say the offerer is really at 40000 with front 50000, and the answerer at 40001 with
            // front 50001. The offerer sends to 50001, and this line passes the datagram from
            // 50000 to 40001. Both sockets are drained on each wake, as reading an idle one
            // returns immediately.
            forward (forAnswerer, forOfferer, answererPort, silent);
        }
    }

    int forOfferer = -1, forAnswerer = -1;
    uint16_t offererFront = 0, answererFront = 0;
    // Written by the test's thread in route and read by the worker, hence atomic. They hold the
    // peers' real ports, the fronts above hold the ports the peers are told.
    std::atomic<uint16_t> offererPort { 0 }, answererPort { 0 };
    std::atomic<bool> stopping { false };
    std::thread worker;
};

/** The two peers' descriptions exchanged through the network, and both channels opened. */
::testing::AssertionResult connectThrough (SilenceableNetwork& network, Peer& offerer, Recorder& offers, Peer& answerer, Recorder& answers)
{
    const auto offer = firstDescription (offers);
    if (offer.empty())
        return ::testing::AssertionFailure() << "no offer";
    // The flag names the side that wrote the description, not the one receiving it: the offer gets
    // the offerer's front, the answer below gets the answerer's.
    answerer.setRemote (network.route (offer, true));
    const auto answer = firstDescription (answers);
    if (answer.empty())
        return ::testing::AssertionFailure() << "no answer";
    offerer.setRemote (network.route (answer, false));
    const auto opened = [] (Recorder& r)
    { return r.opened == 1; };
    if (! offers.waitFor (opened, longWaitMs) || ! answers.waitFor (opened, longWaitMs))
        return ::testing::AssertionFailure() << "the channels did not open";
    return ::testing::AssertionSuccess();
}

/** The transport's clock (the ICE agents' timers) ahead of the steady clock by what the
    test adds, so that seconds of silence pass for the agents in a few real milliseconds;
    DTLS and SCTP keep real time. */
class AheadClock
{
public:
    AheadClock() { turn::setClockForTesting (read); }
    // Puts the real clock back, which for the agents is a jump into the past. The clock is
    // therefore declared before the peers, so that it goes after them.
    ~AheadClock() { turn::setClockForTesting (nullptr); }

    /** Moves the agents' time on by ms in steps of 250 ms, a few real milliseconds apart,
        waking their poll thread at each, until done() holds; false if it never did. */
    bool advanceUntil (int64_t ms, const std::function<bool()>& done)
    {
        // The condition is tested before each step and once more after the last. 15000 ms makes 60
        // steps and at least 240 ms of real time; an amount that is no multiple of 250 is rounded
        // up to a whole step.
        for (int64_t moved = 0; moved < ms; moved += 250)
        {
            if (done())
                return true;
            ahead += 250;
            // The poll thread may be asleep on a timeout worked out before the step, so without
            // the wake it would notice the new time late.
            ice::IcePoller::shared().wake();
            // Real time for the packets and timers of this step to be handled. One big jump would
            // let several checks fall due before any reply could arrive.
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
        return done();
    }

    // The condition never holds, so all the steps are taken and the result has no meaning.
    void advance (int64_t ms)
    {
        advanceUntil (ms, []
                      { return false; });
    }

private:
    static int64_t read()
    {
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds> (
            std::chrono::steady_clock::now().time_since_epoch());
        return real.count() + ahead.load();
    }

    // Static because the clock is installed as a plain function, which can't carry an object. It
    // is never set back, so a later test starts from the earlier offset; the agents measure
    // differences, which this leaves intact.
    static inline std::atomic<int64_t> ahead { 0 };
};

std::vector<std::string> logsOf (Recorder& r)
{
    return r.read<std::vector<std::string>> ([] (Recorder& s)
                                             { return s.logs; });
}
} // namespace

class HelpPeerThreads : public ::testing::Test
{
};

TEST_F (HelpPeerThreads, RelayMethodsAreTriedInTurnThroughCoturn)
{
    icetest::Coturn server (false);
    ASSERT_TRUE (server.ready);
    // A port with no relay behind it, so that the first method can't gather a relayed candidate.
    const auto wrongPort = icetest::freePort();
    const std::string wrongUdp = "turn:127.0.0.1:" + std::to_string (wrongPort) + "?transport=udp";
    const std::string tls = "turns:127.0.0.1:" + std::to_string (server.tlsPort);

    Recorder offers, answers;
    // Both URLs belong to one server, and UDP is tried before TLS, so the wrong port comes first.
    // The answerer gets the TLS URL alone and has nothing to fall back from.
    auto offerer = std::make_unique<Peer> (Peer::Role::offerer, std::vector<IceServer> { turnServer ({ wrongUdp, tls }) },
                                           offers.callbacks(), 0, 0, false, Peer::Interfaces::loopback);
    auto answerer = std::make_unique<Peer> (Peer::Role::answerer, std::vector<IceServer> { turnServer ({ tls }) },
                                            answers.callbacks(), 0, 0, false, Peer::Interfaces::loopback);
    ASSERT_TRUE (connect (*offerer, offers, *answerer, answers));

    EXPECT_TRUE (offers.logged ("peer: relay method 1 of 2: udp " + std::to_string (wrongPort)));
    EXPECT_TRUE (offers.logged ("peer: no relayed candidate on this method, trying the next one"));
    EXPECT_TRUE (offers.logged ("peer: relay method 2 of 2: tls " + std::to_string (server.tlsPort)));
    EXPECT_TRUE (answers.logged ("peer: relay method 1 of 1: tls " + std::to_string (server.tlsPort)));
    EXPECT_TRUE (answers.logged ("peer: channel video open"));
    const auto descriptions = offers.read<std::vector<std::string>> ([] (Recorder& r)
                                                                     { return r.descriptions; });
    ASSERT_EQ (descriptions.size(), 1u) << "only the second method's description goes out";
    // TLS is how the peer reaches the relay. The relayed candidate that the other side sees is a
    // UDP one all the same.
    EXPECT_EQ (describeCandidates (descriptions[0]), "1 relay/udp");
    EXPECT_EQ (offerer->relaySummary(), "relay only");
    EXPECT_EQ (offerer->statusText(),
               "ice completed, gathering complete, connection connected, channels open 2 of 2, relay method 2 of 2");
    EXPECT_FALSE (offerer->localNetworkBlocked());

    // Pictures one way, input both ways, each one message.
    const std::vector<uint8_t> picture (100000, 0x42);
    // The picture must arrive as one message: the check below compares the first received message
    // with all 100,000 bytes.
    ASSERT_TRUE (offerer->sendVideo (picture));
    // Input of different sizes crosses in each direction, five bytes one way and one the other, so
    // a side that received its own message would be noticed.
    ASSERT_TRUE (answerer->sendInput ({ 'A', 1, 0, 0, 0 }));
    ASSERT_TRUE (offerer->sendInput ({ 'Q' }));
    EXPECT_TRUE (answers.waitFor ([&] (Recorder& r)
                                  { return r.video.size() == 1 && r.video[0] == picture && r.input.size() == 1; },
                                  longWaitMs));
    EXPECT_TRUE (offers.waitFor ([] (Recorder& r)
                                 { return r.input.size() == 1 && r.input[0].size() == 5; },
                                 longWaitMs));
    EXPECT_FALSE (answerer->sendVideo (std::vector<uint8_t> (300000, 1))) << "larger than a message may be";

    EXPECT_TRUE (offers.read<bool> ([] (Recorder& r)
                                    { return r.lost.empty(); }))
        << "the first method's channels went quietly";

    // A forced drop: the connection's failure and the channels' closing report one loss.
    offerer->dropConnection();
    EXPECT_TRUE (offers.waitFor ([] (Recorder& r)
                                 { return ! r.lost.empty(); },
                                 longWaitMs));
    EXPECT_TRUE (answers.waitFor ([] (Recorder& r)
                                  { return ! r.lost.empty(); },
                                  longWaitMs));
    // Once the loss has been reported a send is refused, although the peer object still exists.
    EXPECT_FALSE (offerer->sendVideo (picture));
    // Both peers are destroyed before the losses are counted. A second report that was still on
    // its way would have landed by then or been stopped by the teardown.
    offerer.reset();
    answerer.reset();
    EXPECT_EQ (offers.read<size_t> ([] (Recorder& r)
                                    { return r.lost.size(); }),
               1u);
    EXPECT_EQ (answers.read<size_t> ([] (Recorder& r)
                                     { return r.lost.size(); }),
               1u);

    auto all = logsOf (offers);
    const auto more = logsOf (answers);
    all.insert (all.end(), more.begin(), more.end());
    // A search from position 0 for a match at 0 is a prefix test, so a line that merely mentions
    // the word does not pass.
    EXPECT_TRUE (std::any_of (all.begin(), all.end(), [] (const std::string& line)
                              { return line.rfind ("rtc ", 0) == 0; }))
        << "the stack's own lines join the log";
    // Runs after the teardown, so lines logged while the peers went down are searched too. Both
    // sides' logs are joined, as either could give away an address or the password.
    expectNoAddressOrSecret (all);
}

TEST_F (HelpPeerThreads, DescriptionsGoOutWhenNoMethodRemains)
{
    // The only method gathers no relayed candidate: its description goes out anyway.
    const auto wrongPort = icetest::freePort();
    Recorder lastMethod;
    Peer last (Peer::Role::offerer,
               std::vector<IceServer> { turnServer ({ "turn:127.0.0.1:" + std::to_string (wrongPort) + "?transport=udp" }) },
               lastMethod.callbacks(), 0, 0, false, Peer::Interfaces::loopback);
    // A list without TURN URLs: relay-only with no server, so nothing is gathered.
    Recorder stunOnly;
    Peer stun (Peer::Role::offerer, std::vector<IceServer> { turnServer ({ "stun:127.0.0.1:3478" }) },
               stunOnly.callbacks(), 0, 0, false, Peer::Interfaces::loopback);

    EXPECT_EQ (describeCandidates (firstDescription (stunOnly)), "none");
    // Compares the text from "channels" on, leaving out the ICE and connection states, which
    // depend on timing. With an empty list the method number still starts at 1, hence "1 of 0".
    EXPECT_EQ (stun.statusText().substr (stun.statusText().find ("channels")), "channels open 0 of 2, relay method 1 of 0");
    EXPECT_EQ (stun.relaySummary(), "relay 0, other 0");
    EXPECT_EQ (describeCandidates (firstDescription (lastMethod)), "none");
    // There is no next method to announce, so the fallback line must be missing while the
    // completed description is logged.
    EXPECT_FALSE (lastMethod.logged ("peer: no relayed candidate on this method, trying the next one"));
    EXPECT_TRUE (lastMethod.logged ("peer: local description complete, candidates: none"));
}

TEST_F (HelpPeerThreads, LocalOnlyPeersConnectAndTearDownInsideTheirCallbacks)
{
    Recorder offers, answers;
    // Guards the offerer's pointer, which the hook moves away from whichever thread reports the
    // loss.
    std::mutex holder;
    // The relay URL is there to be ignored: the log and the summary below show one host candidate
    // and no relay method.
    auto offerer = std::make_unique<Peer> (Peer::Role::offerer, std::vector<IceServer> { turnServer ({ "turn:127.0.0.1:9" }) },
                                           offers.callbacks(), 0, 0, true, Peer::Interfaces::loopback);
    auto answerer = std::make_unique<Peer> (Peer::Role::answerer, std::vector<IceServer> {}, answers.callbacks(), 0, 0,
                                            true, Peer::Interfaces::loopback);
    ASSERT_TRUE (connect (*offerer, offers, *answerer, answers));
    EXPECT_TRUE (offers.logged ("peer: local network only: host candidates, no servers"));
    EXPECT_FALSE (offers.logged ("peer: relay method 1 of 1: udp 9")) << "local only uses no server";
    EXPECT_EQ (offerer->relaySummary(), "relay 0, other 1");
    const auto status = offerer->statusText();
    // The last 20 characters are exactly the length of the expected ending, so this tests the
    // suffix without fixing the rest of the status.
    EXPECT_EQ (status.substr (status.size() - 20), ", local network only");
    EXPECT_NE (status.find ("channels open 2 of 2"), std::string::npos) << status;
    expectNoAddressOrSecret (logsOf (offers));

    // The offerer is destroyed inside its own loss callback once the answerer goes.
    std::atomic<bool> destroyed { false };
    {
        std::lock_guard<std::mutex> hold (holder);
        // Used here to write: the hook is set under the recorder's lock, because the loss callback
        // reads it under the same lock. The 0 it returns is of no interest.
        offers.read<int> (
            [&] (Recorder& r)
            {
                r.onLostHook = [&]
                {
                    // The peer is taken out of the shared pointer under the holder's lock but
                    // destroyed after that lock is released, so no lock of the test is held while
                    // the destructor runs.
                    std::unique_ptr<Peer> gone;
                    {
                        std::lock_guard<std::mutex> h (holder);
                        gone = std::move (offerer);
                    }
                    // The destructor runs on the thread that is still inside the peer's own
                    // callback. If it waited for that callback to finish, it would wait for
                    // itself, and the flag below would never be set.
                    gone.reset();
                    destroyed = true;
                };
                return 0;
            });
    }
    // Destroying the answerer closes the channels, and that is what makes the offerer report its
    // loss and run the hook.
    answerer.reset();
    EXPECT_TRUE (icetest::waitUntil ([&]
                                     { return destroyed.load(); },
                                     longWaitMs))
        << "a destructor inside its own callback returns";
    EXPECT_EQ (offers.read<size_t> ([] (Recorder& r)
                                    { return r.lost.size(); }),
               1u);
}

// A connection whose peer falls silent for 15 s (disconnected after 10 s of unanswered
// consent checks) and then answers again is connected once more: the same peers and
// channels carry messages, the session heard of the silence and of the return, and no
// loss was reported (the connection's state stayed disconnected, which the session read
// as a lost connection).
TEST_F (HelpPeerThreads, AConnectionSilentForFifteenSecondsComesBack)
{
    // Declared first so that it is destroyed last, after the network and any peers that still have
    // timers set on it.
    AheadClock clock;
    SilenceableNetwork network;
    Recorder offers, answers;
    auto offerer = std::make_unique<Peer> (Peer::Role::offerer, std::vector<IceServer> {}, offers.callbacks(), 0, 0, true,
                                           Peer::Interfaces::loopback);
    auto answerer = std::make_unique<Peer> (Peer::Role::answerer, std::vector<IceServer> {}, answers.callbacks(), 0, 0,
                                            true, Peer::Interfaces::loopback);
    ASSERT_TRUE (connectThrough (network, *offerer, offers, *answerer, answers));
    ASSERT_TRUE (offerer->sendVideo ({ 'T', 1 }));
    ASSERT_TRUE (answers.waitFor ([] (Recorder& r)
                                  { return r.video.size() == 1; },
                                  longWaitMs));

    const auto both = [&] (const char* event)
    {
        const auto has = [event] (Recorder& r)
        { return std::find (r.events.begin(), r.events.end(), event) != r.events.end(); };
        return offers.read<bool> (has) && answers.read<bool> (has);
    };
    // Silence starts before the clock moves, so all 15 seconds of the agents' time pass without an
    // answer.
    network.silent = true;
    clock.advance (15000);
    // No further waiting is needed: the 60 steps already gave the agents real time to miss their
    // checks and report it.
    EXPECT_TRUE (both ("interrupted"));
    EXPECT_NE (offerer->statusText().find ("connection disconnected"), std::string::npos) << offerer->statusText();

    network.silent = false;
    // The next consent check, at most 6 s on, finds the peer again.
    EXPECT_TRUE (clock.advanceUntil (10000, [&]
                                     { return both ("resumed"); }));
    EXPECT_NE (offerer->statusText().find ("connection connected"), std::string::npos) << offerer->statusText();
    EXPECT_NE (answerer->statusText().find ("connection connected"), std::string::npos) << answerer->statusText();
    EXPECT_TRUE (offerer->channelsOpen());
    ASSERT_TRUE (offerer->sendVideo ({ 'T', 2 }));
    ASSERT_TRUE (answerer->sendInput ({ 'Q' }));
    // The second byte tells this message from the one sent before the silence, which carried a 1,
    // so an old message delivered again would not pass.
    EXPECT_TRUE (answers.waitFor ([] (Recorder& r)
                                  { return r.video.size() == 2 && r.video[1][1] == 2; },
                                  longWaitMs));
    EXPECT_TRUE (offers.waitFor ([] (Recorder& r)
                                 { return r.input.size() == 1; },
                                 longWaitMs));
    for (auto* r : { &offers, &answers })
    {
        // The whole list is compared: one interruption and then one return, with no repeats and no
        // flapping in between.
        EXPECT_EQ (r->read<std::vector<std::string>> ([] (Recorder& x)
                                                      { return x.events; }),
                   (std::vector<std::string> { "interrupted", "resumed" }));
        EXPECT_TRUE (r->read<bool> ([] (Recorder& x)
                                    { return x.lost.empty(); }));
    }
    // Torn down while the clock is still ahead: the agents' timers are set on it.
    offerer.reset();
    answerer.reset();
}

// A connection whose association was lost while its peer was silent stays disconnected when
// ICE finds the peer again: its channels are closed, so it must not read as connected. The SCTP
// stack is made to give up a message after two tries a few tenths of a second apart (the
// stack's defaults, which the peers here take when their associations start, come back after).
TEST_F (HelpPeerThreads, AConnectionWhoseAssociationWasLostInTheSilenceStaysDisconnected)
{
    AheadClock clock;
    SilenceableNetwork network;
    Recorder offers, answers;
    auto offerer = std::make_unique<Peer> (Peer::Role::offerer, std::vector<IceServer> {}, offers.callbacks(), 0, 0, true,
                                           Peer::Interfaces::loopback);
    auto answerer = std::make_unique<Peer> (Peer::Role::answerer, std::vector<IceServer> {}, answers.callbacks(), 0, 0,
                                            true, Peer::Interfaces::loopback);
    // Lowers the stack's process-wide defaults for this test alone. The destructor puts them back
    // even when an assertion returns early, so later tests start with the usual patience.
    struct QuickToGiveUp
    {
        QuickToGiveUp()
        {
            usrsctp_sysctl_set_sctp_rto_min_default (100);
            usrsctp_sysctl_set_sctp_rto_initial_default (100);
            usrsctp_sysctl_set_sctp_rto_max_default (200);
            usrsctp_sysctl_set_sctp_assoc_rtx_max_default (2);
            usrsctp_sysctl_set_sctp_path_rtx_max_default (2);
        }
        ~QuickToGiveUp()
        {
            usrsctp_sysctl_set_sctp_rto_min_default (rtoMin);
            usrsctp_sysctl_set_sctp_rto_initial_default (rtoInitial);
            usrsctp_sysctl_set_sctp_rto_max_default (rtoMax);
            usrsctp_sysctl_set_sctp_assoc_rtx_max_default (assocRtx);
            usrsctp_sysctl_set_sctp_path_rtx_max_default (pathRtx);
        }
        // Members are initialised before the constructor's body runs, although they stand below
        // it, so these hold the old values and not the lowered ones. Giving them their values
        // inside the body, after the setters, would make the restore useless.
        const uint32_t rtoMin = usrsctp_sysctl_get_sctp_rto_min_default(), rtoInitial = usrsctp_sysctl_get_sctp_rto_initial_default(),
                       rtoMax = usrsctp_sysctl_get_sctp_rto_max_default(), assocRtx = usrsctp_sysctl_get_sctp_assoc_rtx_max_default(),
                       pathRtx = usrsctp_sysctl_get_sctp_path_rtx_max_default();
    } quick;
    // The associations start in here, so the lowered defaults have to be in place by this line;
    // creating the peers before that did no harm.
    ASSERT_TRUE (connectThrough (network, *offerer, offers, *answerer, answers));

    // Silent: a message that never gets through loses the association (in real time), and the
    // consent checks that go unanswered make ICE disconnected (on the agents' clock).
    network.silent = true;
    // Succeeds in spite of the silence, since sending only hands the message to the local stack.
    // The failure shows later, when the retries run out.
    ASSERT_TRUE (offerer->sendVideo ({ 'T', 1 }));
    ASSERT_TRUE (offers.waitFor ([] (Recorder& r)
                                 { return ! r.lost.empty(); },
                                 longWaitMs))
        << "the association outlived its message";
    // The loss is told before the connection's state follows it, on the connection's own thread.
    const auto statusShows = [&offerer] (const char* text)
    {
        for (int waited = 0; waited < longWaitMs; waited += 10)
        {
            if (offerer->statusText().find (text) != std::string::npos)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    };
    // Checked before the agents' clock has moved, so the lost association is what disconnected the
    // connection. The step after it then takes ICE down separately.
    EXPECT_TRUE (statusShows ("connection disconnected")) << offerer->statusText();
    clock.advance (15000);
    EXPECT_TRUE (statusShows ("ice disconnected")) << offerer->statusText();

    network.silent = false;
    // Either state means that ICE has found the peer again; which of the two is reached is left
    // open.
    EXPECT_TRUE (clock.advanceUntil (10000, [&]
                                     { return offerer->statusText().find ("ice connected") != std::string::npos
                                              || offerer->statusText().find ("ice completed") != std::string::npos; }))
        << offerer->statusText();
    // What follows must not happen, so there is no event to wait for. The pause gives the
    // connection's thread time to follow ICE back to connected, if it were going to.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_NE (offerer->statusText().find ("connection disconnected"), std::string::npos) << offerer->statusText();
    // One loss with this reason and nothing after it: neither ICE going down nor its return added
    // another report.
    EXPECT_EQ (offers.read<std::vector<std::string>> ([] (Recorder& r)
                                                      { return r.lost; }),
               std::vector<std::string> { "channel closed" });
    offerer.reset();
    answerer.reset();
}

TEST_F (HelpPeerThreads, AnswererTakesOnlyItsChannelsAndBinaryMessages)
{
    // A plain facade connection offers "video", "input" and a third channel.
    rtctest::Side offerer (rtctest::loopbackConfig());
    // Keeps the channels alive and reachable by label for the sends below.
    std::map<std::string, std::shared_ptr<rtc::DataChannel>> channels;
    // Created before the local description is set, so that the offer already has a section for
    // data channels.
    for (const char* label : { "video", "input", "extra" })
    {
        channels[label] = offerer.pc->createDataChannel (label);
        offerer.watch (channels[label]);
    }
    offerer.pc->setLocalDescription (rtc::Description::Type::Offer);
    const auto offer = rtctest::waitForLocalSdp (offerer, longWaitMs);
    ASSERT_FALSE (offer.empty());

    Recorder answers;
    Peer answerer (Peer::Role::answerer, {}, answers.callbacks(), 0, 0, true, Peer::Interfaces::loopback);
    EXPECT_EQ (answerer.relaySummary(), "") << "no local description before the offer";
    answerer.setRemote (offer);
    const auto answer = firstDescription (answers);
    ASSERT_FALSE (answer.empty());
    offerer.pc->setRemoteDescription (rtc::Description (answer, rtc::Description::Type::Answer));
    ASSERT_TRUE (answers.waitFor ([] (Recorder& r)
                                  { return r.opened == 1; },
                                  longWaitMs));
    EXPECT_TRUE (answers.logged ("peer: remote offer received, candidates: 1 host/udp"));

    // The extra channel must be open before it is used, and the answerer's own report covers video
    // and input alone, so this is asked of the offering side.
    ASSERT_TRUE (offerer.waitFor ([] (rtctest::Side& s)
                                  { return s.channels["extra"].opened; },
                                  longWaitMs));
    ASSERT_TRUE (channels["extra"]->send (rtc::binary (4, std::byte { 9 })));
    // Sent ahead of the binary message on the same ordered channel. Once the binary one has
    // arrived the text has been dealt with, so finding a single entry proves that it was dropped
    // and not merely late.
    ASSERT_TRUE (channels["video"]->send (std::string ("a text message")));
    ASSERT_TRUE (channels["video"]->send (rtc::binary (3, std::byte { 1 })));
    ASSERT_TRUE (channels["input"]->send (rtc::binary (2, std::byte { 2 })));
    ASSERT_TRUE (answers.waitFor ([] (Recorder& r)
                                  { return ! r.video.empty() && ! r.input.empty(); },
                                  longWaitMs));
    answers.read<int> (
        [] (Recorder& r)
        {
            EXPECT_EQ (r.video, (std::vector<std::vector<uint8_t>> { { 1, 1, 1 } })) << "the text message is ignored";
            EXPECT_EQ (r.input, (std::vector<std::vector<uint8_t>> { { 2, 2 } }));
            EXPECT_TRUE (r.lost.empty());
            return 0;
        });
    EXPECT_FALSE (answers.logged ("peer: channel extra open"));
    // The channel the offerer created also carries messages back, so the answerer sends on it
    // without opening one of its own.
    EXPECT_TRUE (answerer.sendVideo ({ 5, 5 }));
    EXPECT_TRUE (offerer.waitFor ([] (rtctest::Side& s)
                                  { return s.channels["video"].messages.size() == 1; },
                                  longWaitMs));
}

TEST_F (HelpPeerThreads, TheNewestPeerOwnsTheTransportLog)
{
    const std::string line = "agent said something about 10.1.2.3:3478";
    // Looks for the line as the filter rewrites it: the level in front, and address and port
    // together replaced by one marker.
    auto heard = [&] (Recorder& r)
    {
        return r.read<bool> ([&] (Recorder& s)
                             { return std::find (s.logs.begin(), s.logs.end(), "rtc info: agent said something about <ip>")
                                      != s.logs.end(); });
    };
    Recorder first, second;
    auto older = std::make_unique<Peer> (Peer::Role::offerer, std::vector<IceServer> {}, first.callbacks(), 0, 0, true,
                                         Peer::Interfaces::loopback);
    auto newer = std::make_unique<Peer> (Peer::Role::offerer, std::vector<IceServer> {}, second.callbacks(), 0, 0, true,
                                         Peer::Interfaces::loopback);
    // Goes straight to the stack's logger with no connection involved. The checks don't wait, so
    // the line has to reach the owner before this call returns.
    rtc::detail::logLine (rtc::LogLevel::Info, line);
    EXPECT_TRUE (heard (second));
    EXPECT_FALSE (heard (first));
    rtc::detail::logLine (rtc::LogLevel::Debug, "below the level");
    EXPECT_FALSE (second.logged ("rtc debug: below the level")) << "peers log the stack at Info";

    // The older peer no longer owns the sink. If its teardown cleared the sink anyway, the warning
    // that follows would be lost to the newer peer.
    older.reset();
    rtc::detail::logLine (rtc::LogLevel::Warning, "still here");
    EXPECT_TRUE (second.logged ("rtc warn: still here")) << "an older peer's teardown leaves the sink alone";

    // Repeats held back at teardown reach the owner's log before it goes.
    rtc::detail::logLine (rtc::LogLevel::Warning, "still here");
    newer.reset();
    EXPECT_TRUE (second.logged ("rtc warn: still here (1 more times)"));
    // Taken once the last peer is gone; an error logged after that must leave the number as it is.
    const auto count = second.read<size_t> ([] (Recorder& r)
                                            { return r.logs.size(); });
    rtc::detail::logLine (rtc::LogLevel::Error, "after every peer");
    EXPECT_EQ (second.read<size_t> ([] (Recorder& r)
                                    { return r.logs.size(); }),
               count);

    // Verbose logging passes the stack's debug lines.
    std::vector<std::string> lines;
    initTransportLogging (true, [&] (const std::string& text)
                          { lines.push_back (text); });
    rtc::detail::logLine (rtc::LogLevel::Debug, "a debug line");
    EXPECT_EQ (lines, (std::vector<std::string> { "rtc debug: a debug line" }));
    // Takes the lambda out of use, which matters because it refers to a local vector. With no
    // callback a line is dropped without a crash, and the vector keeps its one entry.
    initTransportLogging (false, nullptr);
    rtc::detail::logLine (rtc::LogLevel::Error, "with no callback");
    EXPECT_EQ (lines.size(), 1u);
    // The filter is shared by the whole process, so it is left without a sink for whichever test
    // runs next.
    transportLogFilter().clearSink();
}

TEST_F (HelpPeerThreads, GateStopsLateCallbacksAndCountsRunningOnes)
{
    auto gate = std::make_shared<Peer::Gate>();
    std::atomic<int> runs { 0 };
    const Peer::Gate* seen = nullptr;
    // The callback takes the gate's lock itself, so the wrapper may hold it while counting but not
    // during the call; otherwise this test would hang.
    auto wrapped = Peer::guarded (gate, [&] (int add)
                                  {
                                      runs += add;
                                      seen = detail::currentGate();
                                      std::lock_guard<std::mutex> hold (gate->lock);
                                      EXPECT_EQ (gate->running, 1) << "counted while it runs"; });
    // Peers' callbacks are std::function objects, so the wrapper has to be copyable to be stored
    // in one.
    std::function<void (int)> asFunction = wrapped;
    asFunction (2);
    EXPECT_EQ (runs.load(), 2);
    EXPECT_EQ (seen, gate.get());
    EXPECT_EQ (detail::currentGate(), nullptr) << "restored after the callback";
    EXPECT_EQ (gate->running, 0);
    {
        std::lock_guard<std::mutex> hold (gate->lock);
        // Stands for the start of a teardown. The next call would bring the total from 2 to 7 if
        // it got through.
        gate->closed = true;
    }
    asFunction (5);
    EXPECT_EQ (runs.load(), 2) << "a callback after teardown began does nothing";
}

TEST_F (HelpPeerThreads, LocalNetworkDetectorReadsTheUdpCounters)
{
    turn::UdpSocketCalls unreachable;
    // Replaces the system call, so a send fails as unreachable without any network. The descriptor
    // of -1 passed below is therefore never used.
    unreachable.sendTo = [] (int, const void*, size_t, int, const sockaddr*, socklen_t) -> ssize_t
    {
        errno = EHOSTUNREACH;
        return -1;
    };
    // Sends through the transport's own function, which is where a failure is counted and where
    // its destination is known. The detector can thus tell a local address from a public one.
    auto sendFailureTo = [&] (const char* address)
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons (9);
        inet_pton (AF_INET, address, &to.sin_addr);
        const char byte = 0;
        turn::udpSendTo (unreachable, -1, &byte, 1, reinterpret_cast<const sockaddr*> (&to), sizeof (to));
    };

    Recorder quietLog;
    auto callbacks = quietLog.callbacks();
    // A peer has to work without a log callback, so this one is created with none.
    callbacks.onLog = nullptr;
    Peer early (Peer::Role::offerer, {}, callbacks, 0, 0, true, Peer::Interfaces::loopback);
    EXPECT_FALSE (early.localNetworkBlocked());
    sendFailureTo ("203.0.113.5");
    EXPECT_FALSE (early.localNetworkBlocked()) << "an unreachable public address says nothing";
    // Names no peer: the counters belong to the process, and each peer compares them with what it
    // saw when it was created.
    turn::noteReceiveError (EHOSTUNREACH);
    EXPECT_TRUE (early.localNetworkBlocked()) << "a receive error before the connection came up";

    Recorder offers, answers;
    // Created after the receive error above, so that error is already in its snapshot and does not
    // count against it.
    Peer offerer (Peer::Role::offerer, {}, offers.callbacks(), 0, 0, true, Peer::Interfaces::loopback);
    Peer answerer (Peer::Role::answerer, {}, answers.callbacks(), 0, 0, true, Peer::Interfaces::loopback);
    EXPECT_FALSE (offerer.localNetworkBlocked()) << "the snapshot is taken at construction";
    ASSERT_TRUE (connect (offerer, offers, answerer, answers));
    // The same error that marked the first peer as blocked changes nothing here, because this
    // connection has already come up.
    turn::noteReceiveError (EHOSTUNREACH);
    EXPECT_FALSE (offerer.localNetworkBlocked()) << "receive errors after the connection came up do not count";
    sendFailureTo ("203.0.113.5");
    EXPECT_FALSE (offerer.localNetworkBlocked());
    // The earlier failure went to a public address and this one to a private range. That is the
    // whole difference, and it counts even on a connection that is up.
    sendFailureTo ("192.168.7.7");
    EXPECT_TRUE (offerer.localNetworkBlocked()) << "an unreachable local address always counts";
}
