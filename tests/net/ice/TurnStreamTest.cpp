// The TURN stream's framing, limits and stale drop over a socket pair (the test holds
// the server's end) on an injected clock, and its connection over a loopback listener.

#include "net/orvixlink/turn/TurnStream.h"
#include "tests/net/ice/IceTestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tamzo::orvixlink::turn;

namespace
{
// The length field in header is not derived from bodyBytes, so the caller has to keep the two in
// agreement.
std::vector<uint8_t> message (std::initializer_list<uint8_t> header, size_t bodyBytes, uint8_t fill = 0xAB)
{
    std::vector<uint8_t> m (header);
    m.insert (m.end(), bodyBytes, fill);
    return m;
}

/** A STUN message of the given type with a body of bodyBytes (a multiple of 4). */
std::vector<uint8_t> stunMessage (uint16_t type, size_t bodyBytes)
{
    // The length field is big-endian and leaves out the 20-byte STUN header: a body of 8 gives a
    // length of 8 and a message of 28 bytes. The last four bytes here are the STUN magic cookie,
    // and the 12 bytes added next fill the transaction ID.
    std::vector<uint8_t> m { (uint8_t) (type >> 8), (uint8_t) type, (uint8_t) (bodyBytes >> 8), (uint8_t) bodyBytes, 0x21, 0x12, 0xA4, 0x42 };
    m.insert (m.end(), 12, 0x07);
    m.insert (m.end(), bodyBytes, 0x00);
    return m;
}

class TurnStreamPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // Stored before the later assertions, so that TearDown, which gtest runs even after a
        // failed SetUp, can close it.
        server = fds[1];
        ::fcntl (server, F_SETFL, O_NONBLOCK);
        ASSERT_TRUE (addrFromNumeric ("127.0.0.1", 3478, true, address));
        stream = turn_stream_adopt (fds[0], &address, "localhost", false, 8000);
        ASSERT_NE (stream, nullptr);
        // The tests start from a connected stream, because sends are refused in other states.
        ASSERT_EQ (turn_stream_process (stream, POLLOUT), turnStreamConnected);
    }

    void TearDown() override
    {
        turn_stream_destroy (stream);
        if (server >= 0)
            ::close (server);
    }

    void serverWrite (const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ (::write (server, bytes.data(), bytes.size()), (ssize_t) bytes.size());
    }

    std::vector<uint8_t> serverRead()
    {
        std::vector<uint8_t> out;
        uint8_t chunk[65536];
        ssize_t n;
        // The server's end is non-blocking, so the loop ends at the first empty read instead of
        // waiting. A socket pair delivers at once, so whatever the stream has written is already
        // here.
        while ((n = ::read (server, chunk, sizeof (chunk))) > 0)
            out.insert (out.end(), chunk, chunk + n);
        return out;
    }

    /** Fills the socket so that the stream's next bytes stay queued; returns how many. */
    size_t fillSocket()
    {
        // The junk goes straight to the descriptor, past the stream's own queue. Call this with
        // that queue empty, or the junk could land in the middle of a half-sent message.
        const int fd = turn_stream_get_fd (stream);
        std::vector<uint8_t> junk (65536, 0x11);
        size_t total = 0;
        for (;;)
        {
            const ssize_t n = ::send (fd, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            total += (size_t) n;
        }
        return total;
    }

    // Takes exactly the given number of bytes, so that after draining the junk a serverRead()
    // returns the stream's own bytes and nothing else.
    void drain (size_t bytes)
    {
        std::vector<uint8_t> chunk (65536);
        while (bytes > 0)
        {
            pollfd p { server, POLLIN, 0 };
            ASSERT_EQ (::poll (&p, 1, 2000), 1);
            const ssize_t n = ::read (server, chunk.data(), std::min (bytes, chunk.size()));
            ASSERT_GT (n, 0);
            bytes -= (size_t) n;
        }
    }

    int send (const std::vector<uint8_t>& bytes)
    {
        bool wantWrite = false;
        return turn_stream_send (stream, reinterpret_cast<const char*> (bytes.data()), bytes.size(), &wantWrite);
    }

    int receive (std::vector<uint8_t>& out)
    {
        char buffer[turnStreamReadSize];
        const int n = turn_stream_recv (stream, buffer, sizeof (buffer));
        // A failed read gives -1, which is clamped to 0 here so that out becomes empty rather than
        // getting a reversed range.
        out.assign (buffer, buffer + std::max (n, 0));
        return n;
    }

    icetest::ManualClock clock;
    icetest::LogRecorder log;
    addr_record_t address;
    turn_stream_t* stream = nullptr;
    // Negative means there is nothing to close. A test that closes the server's end itself must
    // put -1 back, or TearDown would close the same number twice.
    int server = -1;
};
} // namespace

TEST_F (TurnStreamPair, channelDataIsPaddedOnTheWayOutAndUnpaddedOnTheWayIn)
{
    const auto channelData = message ({ 0x40, 0x00, 0x00, 0x05 }, 5);
    // The result counts the caller's 4 + 5 = 9 bytes; the three bytes that pad the message to 12
    // on the wire are not reported.
    EXPECT_EQ (send (channelData), 9);
    const auto wire = serverRead();
    ASSERT_EQ (wire.size(), 12u);
    EXPECT_TRUE (std::equal (channelData.begin(), channelData.end(), wire.begin()));
    EXPECT_EQ (wire[9] | wire[10] | wire[11], 0);

    const auto stun = stunMessage (0x0003, 8);
    EXPECT_EQ (send (stun), 28);
    EXPECT_EQ (serverRead().size(), 28u);

    auto incoming = channelData;
    incoming.insert (incoming.end(), { 0, 0, 0 });
    serverWrite (incoming);
    std::vector<uint8_t> got;
    EXPECT_EQ (receive (got), 9);
    EXPECT_EQ (got, channelData);
    // Zero shows that the padding was consumed with its message and not taken for the start of
    // another one.
    EXPECT_EQ (receive (got), 0);
}

TEST_F (TurnStreamPair, oversizedMessagesAreSkippedAndTheNextOneArrives)
{
    // 0x1388 is 5000, so with the 4-byte header the message is 5004 bytes, the size the log must
    // name.
    serverWrite (message ({ 0x40, 0x01, 0x13, 0x88 }, 5000));
    serverWrite (stunMessage (0x0101, 4));
    std::vector<uint8_t> got;
    int n = 0;
    // A result of 0 just means no complete message yet, so the read is repeated while the
    // oversized one is being skipped.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return (n = receive (got)) != 0; },
                                     2000));
    EXPECT_EQ (n, 24);
    EXPECT_TRUE (log.contains ("Dropping an oversized TURN message, size=5004"));

    // A STUN length of 4081 is one byte too many; 4080 fills the read buffer exactly.
    serverWrite (message ({ 0x01, 0x01, 0x0F, 0xF1, 0x21, 0x12, 0xA4, 0x42 }, 12 + 4081));
    // The literal holds 8 header bytes and the extra 12 complete the STUN header, so the total is
    // 20 + 4080 = 4100. It can be found only if exactly 4101 bytes of the message before it were
    // skipped.
    serverWrite (message ({ 0x01, 0x01, 0x0F, 0xF0, 0x21, 0x12, 0xA4, 0x42 }, 12 + 4080));
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return (n = receive (got)) != 0; },
                                     2000));
    EXPECT_EQ (n, 4100);
    EXPECT_TRUE (log.contains ("Dropping an oversized TURN message, size=4101"));
    EXPECT_EQ (turn_stream_status (stream), turnStreamConnected);
}

TEST_F (TurnStreamPair, aFirstByteOf0x80ClosesWithInvalidFraming)
{
    // The top two bits tell the kinds apart: 00 is STUN and 01 is ChannelData. 0x80 starts with
    // 10, so there is no length to trust and no way to find the next message, hence the close.
    serverWrite (message ({ 0x80, 0x00, 0x00, 0x04 }, 4));
    std::vector<uint8_t> got;
    EXPECT_EQ (receive (got), -1);
    EXPECT_EQ (turn_stream_status (stream), turnStreamClosed);
    EXPECT_TRUE (log.contains ("TURN stream failed: invalid framing"));
    EXPECT_EQ (receive (got), -1);
}

TEST_F (TurnStreamPair, aSmallDestinationIsRefusedAndTheStreamStaysOpen)
{
    serverWrite (stunMessage (0x0101, 0));
    char small[4096];
    // The waiting message has 20 bytes and would fit, yet the call is refused: the capacity of the
    // destination is what counts, not the size of this message.
    EXPECT_EQ (turn_stream_recv (stream, small, sizeof (small)), -1);
    EXPECT_EQ (turn_stream_status (stream), turnStreamConnected);
    std::vector<uint8_t> got;
    // The refused call left the message in place, so a large enough buffer still gets it whole.
    EXPECT_EQ (receive (got), 20);
}

TEST_F (TurnStreamPair, theRecordAndByteLimitsRefuseWithEagain)
{
    fillSocket();
    // A ChannelData header with length 0 is 4 bytes and needs no padding, so the queue fills up in
    // records while holding few bytes.
    const auto tiny = message ({ 0x40, 0x00, 0x00, 0x00 }, 0);
    for (int i = 0; i < turnStreamRecords; ++i)
        ASSERT_EQ (send (tiny), 4) << i;
    EXPECT_EQ (send (tiny), -EAGAIN);
}

TEST_F (TurnStreamPair, bytesThatDoNotFitBehindTheQueueAreRefused)
{
    const size_t junk = fillSocket();
    EXPECT_EQ (send (stunMessage (0x0003, 32000 - 20)), 32000);
    // With 32000 bytes queued, 1000 more would make 33000. The byte limit therefore lies at 32000
    // or above, but below 33000.
    EXPECT_EQ (send (stunMessage (0x0003, 1000 - 20)), -EAGAIN);
    bool wantWrite = false;
    // An empty send returns 0 even while the queue has no room for the message just refused.
    EXPECT_EQ (turn_stream_send (stream, "", 0, &wantWrite), 0);
    // Once the server reads, the queue drains and takes messages again.
    drain (junk);
    EXPECT_EQ (turn_stream_process (stream, POLLOUT), turnStreamConnected);
    EXPECT_EQ (send (stunMessage (0x0003, 1000 - 20)), 1000);
}

TEST_F (TurnStreamPair, staleRelayedDataIsDroppedButRequestsAreKept)
{
    const auto sendIndication = stunMessage (0x0016, 4);
    const auto allocate = stunMessage (0x0003, 8);

    // A Send indication at the head, older than 200 ms, goes; the request behind it is sent.
    size_t junk = fillSocket();
    ASSERT_EQ (send (sendIndication), 24);
    ASSERT_EQ (send (allocate), 28);
    // Age is measured on the injected clock, so nothing really waits. The clock must move before
    // the stream is processed, or the indication would still be fresh when it is written.
    clock.advance (250);
    drain (junk);
    EXPECT_EQ (turn_stream_process (stream, POLLOUT), turnStreamConnected);
    // Only the 28 bytes of the request arrive; the 24 of the indication are gone.
    EXPECT_EQ (serverRead().size(), 28u);
    EXPECT_EQ (turn_stream_dropped (stream), 1u);
    EXPECT_TRUE (log.contains ("TURN stream: dropped 1 stale datagrams so far (queued longer than 200 ms)"));

    // An Allocate request at the head is never dropped, nor is the indication behind it.
    junk = fillSocket();
    ASSERT_EQ (send (allocate), 28);
    ASSERT_EQ (send (sendIndication), 24);
    clock.advance (250);
    drain (junk);
    EXPECT_EQ (turn_stream_process (stream, POLLOUT), turnStreamConnected);
    // 28 + 24 = 52: the indication is just as old as before, but it sits behind a request and so
    // goes out with it.
    EXPECT_EQ (serverRead().size(), 52u);
    EXPECT_EQ (turn_stream_dropped (stream), 1u);
}

TEST_F (TurnStreamPair, sendsAreRefusedUntilConnectedAndAfterClosing)
{
    addr_record_t datagram;
    ASSERT_TRUE (addrFromNumeric ("127.0.0.1", 3478, false, datagram));
    // The address is of the datagram kind, which is enough for a refusal; the log line below
    // confirms that this was the reason and not the descriptor of -1.
    EXPECT_EQ (turn_stream_adopt (-1, &datagram, "x", false, 8000), nullptr);
    EXPECT_TRUE (log.contains ("TURN stream requires a stream address"));

    ::close (server);
    server = -1;
    std::vector<uint8_t> got;
    EXPECT_EQ (receive (got), -1);
    EXPECT_TRUE (log.contains ("TURN stream failed: closed by the server"));
    // A closed stream gives the same code as a full queue, so a caller has to look at the status
    // to tell them apart.
    EXPECT_EQ (send (stunMessage (0x0003, 0)), -EAGAIN);
    EXPECT_EQ (turn_stream_poll_events (stream), 0);
}

TEST (TurnStreamListener, connectsOverTcpAndReportsARefusedConnection)
{
    icetest::LogRecorder log;
    icetest::Listener listener;
    addr_record_t address;
    ASSERT_TRUE (addrFromNumeric ("127.0.0.1", listener.port, true, address));
    turn_stream_t* stream = turn_stream_create (&address, "127.0.0.1", false, 8000);
    ASSERT_NE (stream, nullptr);
    // A non-blocking connect reports its outcome by making the socket writable, so that is the
    // event to wait for.
    EXPECT_EQ (turn_stream_poll_events (stream), POLLOUT);
    const int peer = listener.accept (2000);
    ASSERT_GE (peer, 0);
    ASSERT_TRUE (icetest::waitUntil (
        [&]
        {
            // The events are asked for again in each round, since they depend on the state the
            // stream has reached.
            pollfd p { turn_stream_get_fd (stream), turn_stream_poll_events (stream), 0 };
            ::poll (&p, 1, 10);
            return turn_stream_process (stream, p.revents) == turnStreamConnected;
        },
        2000));
    EXPECT_EQ (turn_stream_deadline (stream), 0);
    const auto allocate = stunMessage (0x0003, 4);
    // Starts as true so that the check below proves the call wrote it.
    bool wantWrite = true;
    EXPECT_EQ (turn_stream_send (stream, reinterpret_cast<const char*> (allocate.data()), allocate.size(), &wantWrite), 24);
    EXPECT_FALSE (wantWrite);
    char buffer[64];
    // TCP may split the message, so MSG_WAITALL holds the read until all 20 + 4 bytes are in.
    EXPECT_EQ (::recv (peer, buffer, 24, MSG_WAITALL), 24);
    ::close (peer);
    turn_stream_destroy (stream);

    // A refused connection closes with "connect".
    icetest::Listener closedListener;
    addr_record_t refused;
    // Listening first and then closing yields a port that was just in use and now has no listener,
    // so connecting to it is refused.
    ASSERT_TRUE (addrFromNumeric ("127.0.0.1", closedListener.port, true, refused));
    ::close (closedListener.fd);
    closedListener.fd = -1;
    stream = turn_stream_create (&refused, "127.0.0.1", false, 8000);
    // A null stream is accepted too; the wait for the closed state then does not apply.
    if (stream != nullptr)
    {
        ASSERT_TRUE (icetest::waitUntil (
            [&]
            {
                pollfd p { turn_stream_get_fd (stream), turn_stream_poll_events (stream), 0 };
                ::poll (&p, 1, 10);
                return turn_stream_process (stream, p.revents) == turnStreamClosed;
            },
            2000));
        EXPECT_TRUE (log.contains ("TURN stream failed: connect"));
        turn_stream_destroy (stream);
    }
}
