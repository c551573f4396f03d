// The help message set and both help sessions on a fake channel and fake links, with
// waits of one or two seconds: the texts sent, the reason mapping, the time limit, each
// time-out, the pending description, busy mirror requests, refusals and late callbacks.

#include "net/orvixlink/help/Sessions.h"
#include "net/orvixlink/help/Peer.h"
#include "net/orvixlink/help/Receiver.h"
#include "net/orvixlink/help/Sender.h"
#include "net/orvixlink/help/Signalling.h"
#include "tests/net/help/HelpFakes.h"

#include <gtest/gtest.h>

using namespace helptest;

namespace
{
// A fragment without braces, so help() can splice it in after the state. Its single entry is why a
// connected customer's link is expected to hold exactly one server.
const std::string iceList = R"("iceServers":[{"urls":["turn:relay.test:3478?transport=udp"],"username":"u","credential":"c"}])";

// Builds the JSON text of a service message: help ("accepted", "\"limit\":3600") gives
// {"type":"help","state":"accepted","limit":3600}. The extra text is pasted in raw, so it must be
// complete members with their own quotes and inner commas, but no outer braces. An empty extra
// adds no comma, which keeps the JSON valid.
std::string help (const std::string& state, const std::string& extra = {})
{
    return R"({"type":"help","state":")" + state + "\"" + (extra.empty() ? "" : "," + extra) + "}";
}

/** A customer session with its sender on fakes, and the log lines it wrote. */
struct Customer
{
    /** On a clock that moves only when the test steps it. */
    explicit Customer (Options o = Options())
        : session (channel, sender, hooks(), o, links.factory(), clock.fn())
    {
    }

    // Runs while the session member is being constructed, which works because lock and lines are
    // declared before it. The lambda keeps a pointer to this object, so a Customer has to stay
    // where it was built.
    Hooks hooks()
    {
        Hooks h;
        h.log = [this] (const std::string& line)
        {
            const std::lock_guard<std::mutex> guard (lock);
            lines.push_back (line);
        };
        return h;
    }

    // Compares whole lines, not parts of them, and looks once without waiting. Call it after a
    // wait that implies the line was written, or inside waitFor.
    bool logged (const std::string& line)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::find (lines.begin(), lines.end(), line) != lines.end();
    }

    // Waits instead of reading once, because a delivered message may take effect after deliver()
    // has returned. False means the state was not seen in time.
    bool inState (int s)
    {
        return waitFor ([&]
                        { return session.status().state == s; });
    }

    /** Up to the request of a helper (state 3). */
    void toRequest (bool withServers = true)
    {
        // Each step waits for its state before the next message, so no message arrives in a state
        // that would ignore it. An ASSERT here leaves only this function: callers go on unless
        // they wrap the call in ASSERT_NO_FATAL_FAILURE.
        session.open();
        ASSERT_TRUE (inState (1));
        // The customer gets its servers with the code. Without them the session still reaches
        // state 3, and the lack shows only when the peer is due to start.
        channel.deliver (help ("code", R"("code":"K7Q2")" + (withServers ? "," + iceList : std::string())));
        ASSERT_TRUE (inState (2));
        channel.deliver (help ("request", R"("helper":{"name":"Dana"})"));
        ASSERT_TRUE (inState (3));
    }

    /** Up to a connected peer (state 5). */
    std::shared_ptr<FakeLink> toConnected()
    {
        toRequest();
        session.accept();
        // EXPECT instead of ASSERT from here on, since ASSERT needs a function that returns void
        // and this one returns the link.
        EXPECT_TRUE (inState (4));
        channel.deliver (help ("accepted", R"("limit":3600)"));
        // State 4 comes from accept(), but the link is made only after "accepted" is handled.
        // Without this wait link (0) could be asked for before it exists.
        EXPECT_TRUE (waitFor ([&]
                              { return links.made() == 1; }));
        auto link = links.link (0);
        link->callbacks.onOpen();
        EXPECT_TRUE (inState (5));
        return link;
    }

    // The order of the members matters: session is last, so everything it refers to exists before
    // it and outlives it. Moving it up would let its log hook or channel be used before
    // construction or after destruction.
    FakeClock clock;
    FakeChannel channel;
    Sender sender { 30, 85, 1 };
    FakeFactory links;
    std::mutex lock;
    std::vector<std::string> lines;
    CustomerSession session;
};

// The helper's counterpart of Customer, also on a stepped clock. It passes empty hooks, so tests
// judge it by its status, its channel and its links, not by log lines.
struct Helper
{
    explicit Helper (Options o = Options())
        : session (channel, receiver, {}, o, links.factory(), clock.fn())
    {
    }

    // From connecting on, the helper's numbers are one below the customer's: 3 connecting, 4
    // connected, 5 reconnecting and 6 ended, against 4, 5, 6 and 7.
    bool inState (int s)
    {
        return waitFor ([&]
                        { return session.status().state == s; });
    }

    // Stops at state 3 with no link made: the helper answers, so its link appears only when an
    // offer is delivered. The untrimmed code goes through join() on purpose.
    void toAccepted (bool withServers = true)
    {
        session.join ("  K7Q2\n");
        ASSERT_TRUE (inState (1));
        // Here the servers come in a message of their own, before "joined". It changes no state,
        // so there is nothing to wait for.
        if (withServers)
            channel.deliver (help ("ice", iceList));
        channel.deliver (help ("joined", R"("peer":{"name":"Robin"})"));
        ASSERT_TRUE (inState (2));
        channel.deliver (help ("accepted", R"("limit":0)"));
        ASSERT_TRUE (inState (3));
    }

    FakeClock clock;
    FakeChannel channel;
    Receiver receiver;
    FakeFactory links;
    HelperSession session;
};
} // namespace

TEST (HelpMessages, OutgoingTextsAreExact)
{
    // The texts are compared character by character, so the order of the keys counts: "data"
    // stands before "type" and "kind" before "sdp".
    EXPECT_EQ (message ("helpOpen"), R"({"type":"helpOpen"})");
    EXPECT_EQ (signalMessage ("offer", "v=0"), R"({"data":{"kind":"offer","sdp":"v=0"},"type":"helpSig"})");
    EXPECT_EQ (trimCode ("  K7Q2\n"), "K7Q2");
    EXPECT_EQ (trimCode (" \t\r\n "), "");

    Helper h;
    h.session.join ("  K7Q2\n");
    ASSERT_TRUE (h.inState (1));
    EXPECT_TRUE (h.channel.has (R"({"code":"K7Q2","type":"helpJoin"})"));
    // A mirror request that arrives while a join is under way is answered with a busy decline.
    h.channel.deliver (help ("request", R"("mirror":true)"));
    EXPECT_TRUE (waitFor ([&]
                          { return h.channel.has (R"({"busy":true,"type":"helpDecline"})"); }));
}

TEST (HelpMessages, ReasonsMapBySide)
{
    // One ended text with the number expected on each side. Only "busy" and "declined" differ by
    // side; an empty or unknown text falls back to 2 on both.
    struct Case
    {
        const char* text;
        int helper, customer;
    } cases[] = {
        { "busy", 3, 2 },
        { "declined", 3, 2 },
        { "limit", 11, 11 },
        { "revoked", 12, 12 },
        { "not_same_network", 13, 13 },
        { "local_network_blocked", 14, 14 },
        { "", 2, 2 },
        { "other", 2, 2 },
    };
    for (const Case& c : cases)
    {
        // The second argument is true for the helper's side. The text is streamed so that a
        // failure names its row.
        EXPECT_EQ (endedReasonFor (c.text, true), c.helper) << c.text;
        EXPECT_EQ (endedReasonFor (c.text, false), c.customer) << c.text;
    }
    EXPECT_EQ (reasonName (13), "not_same_network");
    EXPECT_EQ (reasonName (9), "");
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the sentence free to change.
    EXPECT_EQ (reasonDetail (14, false, "").rfind ("The other device could not use", 0), 0u);
    EXPECT_EQ (reasonDetail (4, true, "x"), "");

    // Through a session: "busy" in state 2 ends the helper with 3.
    Helper h;
    h.session.join ("K");
    ASSERT_TRUE (h.inState (1));
    h.channel.deliver (help ("joined", R"("peer":{"name":"Robin"})"));
    ASSERT_TRUE (h.inState (2));
    h.channel.deliver (help ("ended", R"("reason":"busy")"));
    ASSERT_TRUE (h.inState (6));
    EXPECT_EQ (h.session.status().reason, 3);
    // The status keeps the service's own word beside the mapped number, so both can be checked.
    EXPECT_EQ (h.session.status().endedReason, "busy");
}

TEST (HelpMessages, LimitSequences)
{
    SessionLimit l;
    // After the state come the present time in milliseconds, the limit in seconds and the seconds
    // until the end. "accepted" sets the limit.
    applyLimit (l, "accepted", 0, 3600, 0);
    EXPECT_EQ (l.limitSeconds, 3600);
    // The announcement is stamped with the time passed in, 5000, and its limit of 0 does not
    // overwrite the 3600 already known.
    applyLimit (l, "limit", 5000, 0, 120);
    EXPECT_TRUE (l.ending);
    EXPECT_EQ (l.endsInSeconds, 120);
    EXPECT_EQ (l.announcedAt, 5000);
    EXPECT_EQ (l.limitSeconds, 3600);
    // An extension without a new limit calls off the ending and keeps 3600; the next one brings
    // 7200 and replaces it.
    applyLimit (l, "extended", 6000, 0, 0);
    EXPECT_FALSE (l.ending);
    EXPECT_EQ (l.limitSeconds, 3600);
    applyLimit (l, "extended", 6000, 7200, 0);
    EXPECT_EQ (l.limitSeconds, 7200);
    // "joined" carries no limit as far as this function is concerned, so even non-zero values
    // change nothing.
    applyLimit (l, "joined", 7000, 1, 1);
    EXPECT_EQ (l.limitSeconds, 7200);
    // Unlike in "extended", a 0 in "accepted" is taken as it stands and replaces 7200.
    applyLimit (l, "accepted", 8000, 0, 0);
    EXPECT_EQ (l.limitSeconds, 0);
}

TEST (HelpMessages, IgnoredMessagesChangeNothing)
{
    Customer c;
    c.session.open();
    ASSERT_TRUE (c.inState (1));
    // Four kinds of input to pass over: an unknown state, text that is no JSON, JSON that is no
    // object, and a signal that arrives before there is a peer.
    c.channel.deliver (help ("sparkle"));
    c.channel.deliver ("not json at all");
    c.channel.deliver (R"([1,2,3])");
    c.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"x"}})");
    c.channel.deliver (help ("code", R"("code":"A1")"));
    ASSERT_TRUE (c.inState (2)); // the first message taken after the ignored ones
    EXPECT_EQ (c.session.status().code, "A1");
}

TEST (HelpCustomer, FromCodeToConnected)
{
    Customer c;
    auto link = c.toConnected();
    // The customer is the side that makes the offer, and outside a mirror session its link is not
    // held to the local network.
    EXPECT_TRUE (link->wanted.offerer);
    EXPECT_FALSE (link->wanted.localOnly);
    ASSERT_EQ (link->wanted.servers.size(), 1u);
    EXPECT_TRUE (c.channel.has (R"({"type":"helpAccept"})"));
    link->callbacks.onDescription ("v=0 offer");
    EXPECT_TRUE (waitFor ([&]
                          { return c.channel.has (signalMessage ("offer", "v=0 offer")); }));
    // An answer is taken only while connecting or reconnecting.
    c.channel.deliver (R"({"type":"helpSig","data":{"kind":"answer","sdp":"late"}})");
    const CustomerStatus s = c.session.status();
    EXPECT_EQ (s.path, "relay");
    EXPECT_EQ (s.helperName, "Dana");
    EXPECT_EQ (s.limitSeconds, 3600);
    EXPECT_TRUE (c.logged ("help: connected, candidates offered: relay only"));
    c.session.end();
    ASSERT_TRUE (c.inState (7));
    EXPECT_EQ (c.session.status().reason, 1);
    // The answer delivered while connected never reached the link.
    EXPECT_TRUE (link->remoteText().empty());
}

TEST (HelpCustomer, EveryTimeOutEndsWithItsReasonAtItsEdge)
{
    // The clock stands still unless stepped: one millisecond before each time-out the session
    // still waits, at it the session ends with the time-out's reason. Pins ">=" at every edge,
    // and the reconnect window counted from the loss (after 100 s connected), not the accept.
    struct Case
    {
        // The reach function brings a fresh session to the waiting state and leaves the clock at
        // the moment the wait began. The sent text is the message the service must have received
        // once the time is up.
        const char* name;
        std::function<void (Customer&)> reach;
        int waitingState;
        int seconds;
        int reason;
        const char* sent;
    };
    const Case cases[] = {
        { "the code expires", [] (Customer& c)
          {
              c.session.open();
              ASSERT_TRUE (c.inState (1));
              c.channel.deliver (help ("code", R"("code":"A1")"));
          },
          2, 600, 5, R"({"type":"helpEnd"})" },
        { "nobody answers the request", [] (Customer& c)
          { c.toRequest(); },
          3, 60, 4, R"({"type":"helpDecline"})" },
        { "the peer never connects", [] (Customer& c)
          {
              c.toRequest();
              c.session.accept();
              c.channel.deliver (help ("accepted"));
              // The window counts from the peer's start, which "accepted" makes after the state
              // has moved on: the clock may step only once that has run.
              c.session.settleForTests();
          },
          4, 25, 9, R"({"type":"helpEnd"})" },
        { "a lost connection does not come back", [] (Customer& c)
          {
              auto link = c.toConnected();
              ASSERT_TRUE (link != nullptr);
              // With 100 s already gone, a window of 30 s counted from any earlier moment would
              // have run out before the first check.
              c.clock.advanceMs (100000);
              c.session.tickForTests();
              link->callbacks.onLost ("gone");
          },
          6, 30, 6, R"({"type":"helpEnd"})" },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Customer c;
        // An ASSERT that fails inside reach, or in a helper it calls, only returns from that
        // function. This wrapper turns it into the end of the test.
        ASSERT_NO_FATAL_FAILURE (k.reach (c));
        // The state must be reached before the clock moves, otherwise the wait would be counted
        // from the stepped time and end late.
        ASSERT_TRUE (c.inState (k.waitingState));
        // For the code, 600 s, this is 599,999 ms, and the step below makes it 600,000. In the
        // lost connection case the early tick also starts a new peer, and the end at 30,000 ms
        // shows that this does not restart the window.
        c.clock.advanceMs (k.seconds * 1000 - 1);
        c.session.tickForTests();
        EXPECT_EQ (c.session.status().state, k.waitingState) << "one millisecond early";
        c.clock.advanceMs (1);
        c.session.tickForTests();
        EXPECT_EQ (c.session.status().state, 7);
        EXPECT_EQ (c.session.status().reason, k.reason);
        EXPECT_TRUE (c.channel.has (k.sent));
    }
}

TEST (HelpHelperSession, EveryTimeOutEndsWithItsReasonAtItsEdge)
{
    // As in the customer's table, without the sent message: here the final state and the reason
    // are checked.
    struct Case
    {
        const char* name;
        std::function<void (Helper&)> reach;
        int waitingState;
        int seconds;
        int reason;
    };
    const Case cases[] = {
        { "the customer never answers", [] (Helper& h)
          {
              h.session.join ("K");
              ASSERT_TRUE (h.inState (1));
              // "joined" without a peer name is enough to reach state 2.
              h.channel.deliver (help ("joined"));
          },
          2, 60, 4 },
        { "the peer never connects", [] (Helper& h)
          { h.toAccepted(); },
          3, 25, 9 },
        { "a lost connection does not come back", [] (Helper& h)
          {
              h.toAccepted();
              // The helper needs an offer before it has a link that can open and then be lost.
              h.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"one"}})");
              ASSERT_TRUE (waitFor ([&]
                                    { return h.links.made() == 1; }));
              h.links.link (0)->callbacks.onOpen();
              ASSERT_TRUE (h.inState (4));
              h.clock.advanceMs (100000);
              h.session.tickForTests();
              h.links.link (0)->callbacks.onLost ("gone");
          },
          5, 30, 6 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Helper h;
        ASSERT_NO_FATAL_FAILURE (k.reach (h));
        ASSERT_TRUE (h.inState (k.waitingState));
        h.clock.advanceMs (k.seconds * 1000 - 1);
        h.session.tickForTests();
        EXPECT_EQ (h.session.status().state, k.waitingState) << "one millisecond early";
        h.clock.advanceMs (1);
        h.session.tickForTests();
        EXPECT_EQ (h.session.status().state, 6);
        EXPECT_EQ (h.session.status().reason, k.reason);
    }
}

TEST (HelpSessions, NoServersGiveReasonEight)
{
    Customer c;
    // Without servers the customer ends as soon as "accepted" comes, before any link is made.
    c.toRequest (false);
    c.session.accept();
    c.channel.deliver (help ("accepted"));
    ASSERT_TRUE (c.inState (7));
    EXPECT_EQ (c.session.status().reason, 8);
    EXPECT_EQ (c.links.made(), 0u);

    Helper h;
    h.toAccepted (false);
    // The helper goes on without servers until the offer arrives; then it ends with 8 and sends no
    // answer.
    h.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"v=0"}})");
    ASSERT_TRUE (h.inState (6));
    EXPECT_EQ (h.session.status().reason, 8);
    EXPECT_EQ (h.channel.count ("helpSig"), 0u);
}

TEST (HelpSessions, PendingOfferGoesOnceWhenTheChannelReturns)
{
    Customer c;
    c.toRequest();
    c.session.accept();
    c.channel.deliver (help ("accepted"));
    ASSERT_TRUE (waitFor ([&]
                          { return c.links.made() == 1; }));
    // The channel goes down before the link has its description, so the offer has to be held back.
    c.channel.setUp (false);
    c.links.link (0)->callbacks.onDescription ("v=0 offer");
    // The log line shows that the offer is being held. Bringing the channel back earlier could let
    // it go out directly, and the pending path would not be tested.
    ASSERT_TRUE (waitFor ([&]
                          { return c.logged ("help: the service cannot be reached right now, the offer goes as soon as it is back"); }));
    c.channel.setUp (true);
    // It is the tick that notices the channel is up and sends the held offer.
    c.session.tickForTests();
    ASSERT_TRUE (c.logged ("help: the service is back, offer sent"));
    c.session.tickForTests(); // one more tick sends nothing
    EXPECT_EQ (c.channel.count ("helpSig"), 1u);
}

TEST (HelpSessions, BusyMirrorRequestsAreDeclined)
{
    const std::string busy = R"({"busy":true,"type":"helpDecline"})";
    const std::string mirror = help ("request", R"("mirror":true)");
    Helper h;
    // The same request in three situations: idle, joining (state 1) and joined (state 2). The
    // count must be 1, 2 and 3 after the rounds, so each request gets one decline of its own.
    for (int step = 0; step < 3; ++step)
    {
        if (step == 1)
        {
            h.session.join ("K");
            ASSERT_TRUE (h.inState (1));
        }
        if (step == 2)
        {
            h.channel.deliver (help ("joined"));
            ASSERT_TRUE (h.inState (2));
        }
        h.channel.deliver (mirror);
        EXPECT_TRUE (waitFor ([&]
                              { return h.channel.count ("\"busy\":true") == (size_t) step + 1; }));
    }
    EXPECT_EQ (h.session.status().state, 2);

    Customer c;
    c.session.open();
    ASSERT_TRUE (c.inState (1));
    c.channel.deliver (help ("code", R"("code":"A1")"));
    ASSERT_TRUE (c.inState (2));
    c.channel.deliver (mirror);
    EXPECT_TRUE (waitFor ([&]
                          { return c.channel.has (busy); }));
    // The decline leaves the open code in force, so a helper can still use it.
    EXPECT_EQ (c.session.status().state, 2);
    EXPECT_EQ (c.session.status().code, "A1");
}

TEST (HelpSessions, PairedMirrorGoesStraightToConnecting)
{
    Customer paired;
    // No open() comes first: an idle customer takes a mirror request. With "paired" set it accepts
    // by itself and skips state 3, where the unpaired one below stops and waits.
    paired.channel.deliver (help ("request", R"("mirror":true,"paired":true,"helper":{"name":"Tablet"})"));
    ASSERT_TRUE (paired.inState (4));
    EXPECT_TRUE (paired.channel.has (R"({"type":"helpAccept"})"));
    EXPECT_TRUE (paired.session.status().mirror);
    // No servers were ever delivered, yet a link is made and the session does not end with reason
    // 8: a mirror link is local only.
    paired.channel.deliver (help ("accepted"));
    ASSERT_TRUE (waitFor ([&]
                          { return paired.links.made() == 1; }));
    EXPECT_TRUE (paired.links.link (0)->wanted.localOnly);
    paired.links.link (0)->callbacks.onOpen();
    ASSERT_TRUE (paired.inState (5));
    EXPECT_EQ (paired.session.status().path, "lan");

    Customer unpaired;
    unpaired.channel.deliver (help ("request", R"("mirror":true,"helper":{"name":"Tablet"})"));
    ASSERT_TRUE (unpaired.inState (3));
    EXPECT_EQ (unpaired.channel.count ("helpAccept"), 0u);
}

TEST (HelpSessions, RefusedKeepsItsTexts)
{
    Customer c;
    c.channel.deliver (help ("refused", R"("reason":"plan","detail":"Remote help needs a newer plan.")"));
    ASSERT_TRUE (c.inState (7));
    CustomerStatus s = c.session.status();
    // A refusal ends with 10 whatever its text says. The helper's "limit" below also gives 10,
    // although the same word in an "ended" message maps to 11.
    EXPECT_EQ (s.reason, 10);
    EXPECT_EQ (s.refusedReason, "plan");
    EXPECT_EQ (s.detail, "Remote help needs a newer plan.");

    Helper h;
    h.session.join ("K");
    ASSERT_TRUE (h.inState (1));
    h.channel.deliver (help ("refused", R"("reason":"limit","detail":"Too many sessions.")"));
    ASSERT_TRUE (h.inState (6));
    EXPECT_EQ (h.session.status().reason, 10);
    EXPECT_EQ (h.session.status().refusedReason, "limit");
    EXPECT_EQ (h.session.status().detail, "Too many sessions.");
}

TEST (HelpSessions, LateCallbacksOfAReplacedPeerAreIgnored)
{
    Customer c;
    auto first = c.toConnected();
    first->callbacks.onLost ("gone");
    ASSERT_TRUE (c.inState (6));
    c.session.tickForTests(); // the next tick's new offer
    ASSERT_EQ (c.links.made(), 2u);
    first->callbacks.onOpen();
    first->callbacks.onLost ("late");
    first->callbacks.onDescription ("v=0 stale");
    // A check that nothing happened has no change to wait for, so the session must first work
    // through what the old link reported.
    c.session.settleForTests();
    EXPECT_EQ (c.session.status().state, 6);
    EXPECT_EQ (c.channel.count ("stale"), 0u);
    c.links.link (1)->callbacks.onOpen();
    ASSERT_TRUE (c.inState (5));

    // The helper: a second offer while connected counts as a loss and is answered anew.
    Helper h;
    h.toAccepted();
    h.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"one"}})");
    ASSERT_TRUE (waitFor ([&]
                          { return h.links.made() == 1; }));
    auto old = h.links.link (0);
    EXPECT_EQ (old->remoteText(), "one");
    old->callbacks.onOpen();
    ASSERT_TRUE (h.inState (4));
    h.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"two"}})");
    ASSERT_TRUE (waitFor ([&]
                          { return h.links.made() == 2; }));
    // The second offer alone moves the helper from connected to reconnecting; the new link's
    // onOpen brings it back to 4.
    EXPECT_EQ (h.session.status().state, 5);
    old->callbacks.onOpen(); // replaced: ignored
    h.session.settleForTests();
    EXPECT_EQ (h.session.status().state, 5);
    h.links.link (1)->callbacks.onOpen();
    ASSERT_TRUE (h.inState (4));
}

TEST (HelpSessions, ASilentConnectionThatComesBackKeepsItsPeer)
{
    // A connection that went silent makes both sides reconnecting with their peers kept; when
    // it comes back they are connected again on the same peers, with no new offer. The
    // customer gives a silent peer half the reconnect window, then offers a new one; a peer
    // replaced meanwhile coming back changes nothing.
    Customer c;
    auto link = c.toConnected();
    link->callbacks.onInterrupted();
    ASSERT_TRUE (c.inState (6));
    EXPECT_EQ (c.session.status().reconnectSecondsLeft, 30);
    EXPECT_TRUE (c.logged ("help: the connection went silent, waiting for it to come back"));
    // One millisecond short of half the 30 s window, so the tick must not yet replace the peer.
    c.clock.advanceMs (14999);
    c.session.tickForTests();
    EXPECT_EQ (c.links.made(), 1u) << "no new offer while the silent peer may come back";
    link->callbacks.onResumed();
    ASSERT_TRUE (c.inState (5));
    EXPECT_EQ (c.links.made(), 1u);
    EXPECT_TRUE (c.logged ("help: the connection is back"));
    EXPECT_EQ (c.session.status().reason, 0);

    link->callbacks.onInterrupted();
    ASSERT_TRUE (c.inState (6));
    // The earlier silence does not count: the window began anew with the second interruption, so
    // exactly 15,000 ms are needed.
    c.clock.advanceMs (15000);
    c.session.tickForTests();
    ASSERT_EQ (c.links.made(), 2u) << "a new offer after half the window";
    EXPECT_TRUE (c.logged ("help: the connection did not come back, connecting again"));
    link->callbacks.onResumed();
    c.session.settleForTests();
    EXPECT_EQ (c.session.status().state, 6) << "the replaced peer's return is ignored";
    // 30 s less the 15 s already spent. The new offer takes what is left of the window and does
    // not start another.
    EXPECT_EQ (c.session.status().reconnectSecondsLeft, 15);
    c.links.link (1)->callbacks.onOpen();
    ASSERT_TRUE (c.inState (5));

    // The helper: silent, back, silent again and replaced by the customer's new offer.
    Helper h;
    h.toAccepted();
    h.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"one"}})");
    ASSERT_TRUE (waitFor ([&]
                          { return h.links.made() == 1; }));
    auto first = h.links.link (0);
    first->callbacks.onOpen();
    ASSERT_TRUE (h.inState (4));
    first->callbacks.onInterrupted();
    ASSERT_TRUE (h.inState (5));
    EXPECT_EQ (h.session.status().reconnectSecondsLeft, 30);
    first->callbacks.onResumed();
    ASSERT_TRUE (h.inState (4));
    EXPECT_EQ (h.links.made(), 1u);
    first->callbacks.onInterrupted();
    ASSERT_TRUE (h.inState (5));
    // The helper makes no offer of its own. It keeps the silent peer until the customer's next
    // offer replaces it.
    h.channel.deliver (R"({"type":"helpSig","data":{"kind":"offer","sdp":"two"}})");
    ASSERT_TRUE (waitFor ([&]
                          { return h.links.made() == 2; }));
    first->callbacks.onResumed();
    h.session.settleForTests();
    EXPECT_EQ (h.session.status().state, 5);
    h.links.link (1)->callbacks.onOpen();
    ASSERT_TRUE (h.inState (4));
}

TEST (HelpSessions, DestroyedSessionsIgnoreTheirPeersCallbacks)
{
    for (int round = 0; round < 100; ++round)
    {
        // Declared outside the inner block so that the link, and the callbacks it holds, outlive
        // the session.
        std::shared_ptr<FakeLink> link;
        {
            Customer c;
            c.toRequest();
            c.session.accept();
            c.channel.deliver (help ("accepted"));
            ASSERT_TRUE (waitFor ([&]
                                  { return c.links.made() == 1; }));
            link = c.links.link (0);
            // Even rounds report an open link and destroy the session at once, without waiting for
            // state 5; odd rounds destroy it while still connecting.
            if (round % 2 == 0)
                link->callbacks.onOpen();
        }
        // The session is gone; its peer's callbacks reach nothing.
        link->callbacks.onOpen();
        link->callbacks.onLost ("after");
        link->callbacks.onDescription ("v=0");
    }
}

TEST (HelpSessions, DestroyedMidConnectionWithRealPeers)
{
    // Mirror sessions gather on loopback host candidates; each goes away at another moment
    // of its peer's start.
    const LinkFactory loopback = [] (const LinkRequest& wanted, Link::Callbacks callbacks) -> std::shared_ptr<Link>
    {
        return std::make_shared<Peer> (wanted.offerer ? Peer::Role::offerer : Peer::Role::answerer, wanted.servers,
                                       std::move (callbacks), 0, 0, wanted.localOnly, Peer::Interfaces::loopback);
    };
    for (int round = 0; round < 100; ++round)
    {
        // Channel and sender come before the session, so at the end of each round the session is
        // destroyed while both still exist.
        FakeChannel channel;
        Sender sender (30, 85, 1);
        CustomerSession session (channel, sender, {}, Options(), loopback);
        channel.deliver (help ("request", R"("mirror":true,"paired":true)"));
        ASSERT_TRUE (waitFor ([&]
                              { return session.status().state == 4; }));
        channel.deliver (help ("accepted"));
        // Rounds wait 0, 5, 10 or 15 ms in turn before the session goes away.
        if (round % 4 != 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (round % 4 * 5));
        // Every tenth round gives the peer up to 5 s to get a description sent, so that
        // destruction is also tried after signalling began. The result is left unchecked: a slow
        // machine only changes the moment, not the outcome.
        if (round % 10 == 9)
            waitFor ([&]
                     { return channel.count ("helpSig") > 0; },
                     5.0);
    }
}
