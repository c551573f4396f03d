// TURN over TLS: the shared context's certificate and host checks, the server name
// sent (or not, for an IP host) in the ClientHello, the 8 s deadline against a
// listener that never speaks TLS, and a server reset during writes (no SIGPIPE).

#include "net/orvixlink/turn/TurnStream.h"
#include "tests/net/ice/IceTestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tamzo::orvixlink::turn;

namespace
{
/** A one-connection TLS server on a loopback listener, on its own thread. */
class TlsServer
{
public:
    // What the server does after the handshake: hold keeps the connection open until the
    // destructor runs, reset closes it at once with a TCP reset.
    enum class Then
    {
        hold,
        reset
    };

    TlsServer (const std::string& cert, const std::string& key, Then thenIn) : then (thenIn)
    {
        context = SSL_CTX_new (TLS_server_method());
        SSL_CTX_use_certificate_chain_file (context, cert.c_str());
        SSL_CTX_use_PrivateKey_file (context, key.c_str(), SSL_FILETYPE_PEM);
        // Started last, as serve() uses the context with its certificate and key from its own
        // thread.
        thread = std::thread ([this]
                              { serve(); });
    }

    ~TlsServer()
    {
        // The order matters: stop lets serve() leave its loops, join() waits for it, and the
        // context may be freed only then. serve() does not look at stop while SSL_accept() blocks,
        // so the join also waits for a handshake to finish or for the client to go away.
        stop = true;
        thread.join();
        SSL_CTX_free (context);
    }

    uint16_t port() const { return listener.port; }
    std::atomic<bool> handshakeDone { false };

private:
    void serve()
    {
        // The test's own server writes through OpenSSL's plain socket BIO; its SIGPIPE
        // stays blocked on this thread so that only the client's writes are under test.
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);
        int fd = -1;
        // Short waits let the thread notice stop when no client ever connects.
        while (! stop && fd < 0)
            fd = listener.accept (50);
        if (fd < 0)
            return;
        SSL* ssl = SSL_new (context);
        SSL_set_fd (ssl, fd);
        if (SSL_accept (ssl) == 1)
            handshakeDone = true;
        // A failed handshake takes the other branch even in reset mode, so that connection stays
        // open until stop.
        if (then == Then::reset && handshakeDone)
        {
            // Lingering switched on with a time of 0 makes close() send a reset instead of an
            // orderly end of stream.
            linger hard { 1, 0 };
            ::setsockopt (fd, SOL_SOCKET, SO_LINGER, &hard, sizeof (hard));
        }
        else
        {
            while (! stop)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        // SSL_set_fd() leaves the descriptor with the caller, so SSL_free() does not close it and
        // the next line has to.
        SSL_free (ssl);
        ::close (fd);
        ERR_clear_error();
    }

    icetest::Listener listener;
    SSL_CTX* context = nullptr;
    Then then;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Plays the part of the event loop that owns a stream. Returns the first status other than
// pending, or pending when the time runs out.
int driveUntilSettled (turn_stream_t* stream, int timeoutMs)
{
    int status = turnStreamPending;
    icetest::waitUntil (
        [&]
        {
            // Built anew in each turn, because a handshake changes between waiting to read and
            // waiting to write. When poll() times out, revents is 0 and the stream is still
            // processed.
            pollfd p { turn_stream_get_fd (stream), turn_stream_poll_events (stream), 0 };
            ::poll (&p, 1, 20);
            status = turn_stream_process (stream, p.revents);
            return status != turnStreamPending;
        },
        timeoutMs);
    return status;
}

turn_stream_t* openTls (uint16_t port, const char* host)
{
    addr_record_t address;
    addrFromNumeric ("127.0.0.1", port, true, address);
    return turn_stream_create (&address, host, true, turnStreamTimeoutMs);
}

/** True when the ClientHello carries a server_name extension; sets found when it parsed. */
bool clientHelloHasServerName (const std::vector<uint8_t>& hello, bool& parsed)
{
    parsed = false;
    // 44 bytes are the least that reach the session ID's length: record header 5, handshake header
    // 4, version 2, random 32 and the length byte. 0x16 marks a handshake record and 0x01 a
    // ClientHello.
    if (hello.size() < 5 + 4 + 2 + 32 + 1 || hello[0] != 0x16 || hello[5] != 0x01)
        return false;
    size_t at = 5 + 4 + 2 + 32;
    const auto need = [&] (size_t n)
    { return at + n <= hello.size(); };
    if (! need (1))
        return false;
    // Skips the length byte and the session ID: with a 32-byte ID, at goes from 43 to 76. The
    // cipher suites, with a 2-byte length, and the compression methods are skipped the same way.
    at += 1 + hello[at];
    if (! need (2))
        return false;
    at += 2 + (size_t) (hello[at] << 8 | hello[at + 1]);
    if (! need (1))
        return false;
    at += 1 + hello[at];
    if (! need (2))
        return false;
    const size_t end = at + 2 + (size_t) (hello[at] << 8 | hello[at + 1]);
    at += 2;
    bool found = false;
    // Does not run when the announced end lies beyond the captured bytes; at then stays short of
    // end and parsed remains false.
    while (at + 4 <= end && end <= hello.size())
    {
        const int type = hello[at] << 8 | hello[at + 1];
        const size_t length = (size_t) (hello[at + 2] << 8 | hello[at + 3]);
        // Extension type 0 is server_name.
        if (type == 0)
            found = true;
        at += 4 + length;
    }
    // True when the extension lengths add up exactly to the announced block, so a missing name can
    // be told from a misread message.
    parsed = at == end;
    return found;
}

std::vector<uint8_t> captureClientHello (const char* host)
{
    // A plain listener that never answers, so what arrives is the client's first message alone.
    icetest::Listener listener;
    turn_stream_t* stream = openTls (listener.port, host);
    EXPECT_NE (stream, nullptr);
    std::vector<uint8_t> hello;
    if (stream == nullptr)
        return hello;
    const int peer = listener.accept (2000);
    uint8_t buffer[4096];
    icetest::waitUntil (
        [&]
        {
            pollfd p { turn_stream_get_fd (stream), turn_stream_poll_events (stream), 0 };
            ::poll (&p, 1, 10);
            turn_stream_process (stream, p.revents);
            // Must not block: the same thread also has to drive the stream that sends these bytes.
            const ssize_t n = ::recv (peer, buffer, sizeof (buffer), MSG_DONTWAIT);
            if (n > 0)
                hello.insert (hello.end(), buffer, buffer + n);
            // Bytes 3 and 4 hold the record's length, hence the check for more than 5 bytes first.
            // A length field of 02 00 means 512, so the record is complete at 517 bytes.
            return hello.size() > 5 && hello.size() >= 5u + (size_t) (hello[3] << 8 | hello[4]);
        },
        3000);
    ::close (peer);
    turn_stream_destroy (stream);
    return hello;
}
} // namespace

TEST (TurnStreamTls, certificatesAreCheckedAgainstTheHostNameOrIpAddress)
{
    const auto& pki = icetest::testPki();
    struct Case
    {
        const char* name;
        std::string cert;
        std::string key;
        const char* host;
        bool connects;
    };
    // Both certificates come from the trusted test CA, so the two refusals can result only from
    // the name or address not matching.
    const Case cases[] = {
        { "host name in the certificate", pki.serverCert, pki.serverKey, "localhost", true },
        { "IP address in the certificate", pki.serverCert, pki.serverKey, "127.0.0.1", true },
        { "certificate for another host", pki.otherCert, pki.otherKey, "localhost", false },
        { "IP address not in the certificate", pki.otherCert, pki.otherKey, "127.0.0.1", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        icetest::LogRecorder log;
        TlsServer server (c.cert, c.key, TlsServer::Then::hold);
        turn_stream_t* stream = openTls (server.port(), c.host);
        ASSERT_NE (stream, nullptr);
        const int status = driveUntilSettled (stream, 5000);
        EXPECT_EQ (status, c.connects ? turnStreamConnected : turnStreamClosed);
        // The rejection line must appear when the connection is refused and must be absent when it
        // succeeds.
        EXPECT_EQ (log.contains ("TURN server certificate rejected: "), ! c.connects);
        if (! c.connects)
        {
            EXPECT_TRUE (log.contains ("TURN stream failed: handshake"));
        }
        turn_stream_destroy (stream);
    }
}

TEST (TurnStreamTls, anIpHostSendsNoServerNameAndAHostNameDoes)
{
    bool parsed = false;
    EXPECT_FALSE (clientHelloHasServerName (captureClientHello ("127.0.0.1"), parsed));
    // Without this the missing server name above would also be reported for a ClientHello that
    // could not be read.
    EXPECT_TRUE (parsed);
    EXPECT_TRUE (clientHelloHasServerName (captureClientHello ("localhost"), parsed));
    EXPECT_TRUE (parsed);
}

TEST (TurnStreamTls, aListenerThatNeverSpeaksTlsTimesOutAfterEightSeconds)
{
    icetest::LogRecorder log;
    icetest::Listener listener;
    const auto start = std::chrono::steady_clock::now();
    turn_stream_t* stream = openTls (listener.port, "localhost");
    ASSERT_NE (stream, nullptr);
    const int peer = listener.accept (2000);
    int status = turnStreamPending;
    // The 12 s limit leaves room beyond the expected 8 s and ends the test with a pending status
    // if the stream never gives up.
    while (status == turnStreamPending && std::chrono::steady_clock::now() - start < std::chrono::seconds (12))
    {
        pollfd p { turn_stream_get_fd (stream), turn_stream_poll_events (stream), 0 };
        const int64_t deadline = turn_stream_deadline (stream);
        // Waits until the deadline but at most 100 ms: 5000 ms left gives 100, 30 gives 30, and a
        // past deadline gives 0. The lower bound matters because poll() takes a negative timeout
        // as no limit. A deadline of 0 is treated as none set.
        const int64_t wait = deadline == 0 ? 100 : std::clamp<int64_t> (deadline - nowMs(), 0, 100);
        ::poll (&p, 1, (int) wait);
        status = turn_stream_process (stream, p.revents);
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ (status, turnStreamClosed);
    EXPECT_NEAR (seconds, 8.0, 0.5);
    EXPECT_TRUE (log.contains ("TURN stream failed: timeout"));
    ::close (peer);
    turn_stream_destroy (stream);
}

namespace
{
/** Waits for the server's reset to reach the socket and takes its pending error, as a
    read would, so that the next write meets a socket that is already shut: EPIPE, which
    raises SIGPIPE unless the write says MSG_NOSIGNAL. */
void takeTheReset (turn_stream_t* stream)
{
    const int fd = turn_stream_get_fd (stream);
    pollfd p { fd, POLLIN, 0 };
    // Asks for POLLHUP or POLLERR, since POLLIN alone may just mean unread data, such as TLS 1.3
    // session tickets.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return ::poll (&p, 1, 10) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0; },
                                     3000));
    // Reading SO_ERROR also clears it, which is what leaves the next write to fail with EPIPE
    // instead of ECONNRESET.
    int error = 0;
    socklen_t length = sizeof (error);
    ::getsockopt (fd, SOL_SOCKET, SO_ERROR, &error, &length);
    EXPECT_EQ (error, ECONNRESET);
}

int sendOne (turn_stream_t* stream)
{
    // Shaped as a TURN ChannelData message: the length field 0x04AC is 1196, the 1200 bytes less
    // the 4-byte header.
    std::vector<char> datagram (1200, 0x40);
    datagram[2] = (char) 0x04;
    datagram[3] = (char) 0xAC;
    bool wantWrite = false;
    return turn_stream_send (stream, datagram.data(), datagram.size(), &wantWrite);
}
} // namespace

TEST (TurnStreamTls, aServerResetBeforeAWriteLeavesTheProcessAlive)
{
    // The default SIGPIPE disposition ends the process on a write to a reset socket.
    const auto previous = std::signal (SIGPIPE, SIG_DFL);
    const auto& pki = icetest::testPki();
    icetest::LogRecorder log;
    {
        SCOPED_TRACE ("TLS");
        TlsServer server (pki.serverCert, pki.serverKey, TlsServer::Then::reset);
        turn_stream_t* stream = openTls (server.port(), "localhost");
        ASSERT_NE (stream, nullptr);
        ASSERT_EQ (driveUntilSettled (stream, 5000), turnStreamConnected);
        takeTheReset (stream);
        // The caller is told -ECONNRESET even though the socket itself reports EPIPE; the TCP case
        // below finds that errno in the log.
        EXPECT_EQ (sendOne (stream), -ECONNRESET);
        // The failed write has already ended the stream, so processing it without any event
        // reports it closed.
        EXPECT_EQ (turn_stream_process (stream, 0), turnStreamClosed);
        EXPECT_TRUE (log.contains ("TURN stream failed: broken"));
        turn_stream_destroy (stream);
    }
    {
        SCOPED_TRACE ("TCP");
        icetest::Listener listener;
        addr_record_t address;
        ASSERT_TRUE (addrFromNumeric ("127.0.0.1", listener.port, true, address));
        turn_stream_t* stream = turn_stream_create (&address, "127.0.0.1", false, turnStreamTimeoutMs);
        ASSERT_NE (stream, nullptr);
        const int peer = listener.accept (2000);
        ASSERT_GE (peer, 0);
        ASSERT_EQ (driveUntilSettled (stream, 5000), turnStreamConnected);
        // No server thread here: the test holds the accepted socket and resets it itself, once the
        // client has connected.
        linger hard { 1, 0 };
        ::setsockopt (peer, SOL_SOCKET, SO_LINGER, &hard, sizeof (hard));
        ::close (peer);
        takeTheReset (stream);
        EXPECT_EQ (sendOne (stream), -ECONNRESET);
        EXPECT_TRUE (log.contains ("TURN stream write failed, errno=" + std::to_string (EPIPE)));
        turn_stream_destroy (stream);
    }
    // The disposition belongs to the whole process, so later tests get back the one they had.
    std::signal (SIGPIPE, previous);
}

TEST (TurnStreamTls, trustAnchorsComeFromTheConfiguredCertificateFile)
{
    // SSL_CERT_FILE names the test CA alone (set before any TLS use in this process).
    SSL_CTX* context = SSL_CTX_new (TLS_client_method());
    ASSERT_NE (context, nullptr);
    EXPECT_EQ (load_system_trust_anchors (context), 1);
    SSL_CTX_free (context);
    EXPECT_EQ (load_system_trust_anchors (nullptr), 0);
}

namespace
{
/** In a fresh process: the first TLS stream makes the shared context; exits 0 when the
    expected line was logged and the handshake ended as expected. */
void firstTlsStreamInAFreshProcess (const char* certFile, const char* expectedLine, int expectedStatus)
{
    // main() has already pointed the variable at the CA made in this process; this overrides it,
    // and must come before openTls() creates the shared context.
    if (certFile != nullptr)
        ::setenv ("SSL_CERT_FILE", certFile, 1);
    const auto& pki = icetest::testPki();
    icetest::LogRecorder log;
    TlsServer server (pki.serverCert, pki.serverKey, TlsServer::Then::hold);
    turn_stream_t* stream = openTls (server.port(), "localhost");
    const int status = stream != nullptr ? driveUntilSettled (stream, 5000) : 0;
    turn_stream_destroy (stream);
    // Exactly one line is expected, as the anchors are loaded once, when the context is made.
    const bool seen = log.countOf (expectedLine) == 1;
    // _Exit() skips the rest of main(), including its cleanup, so this process removes its own PKI
    // directory here.
    icetest::removeTestPki();
    // The exit code is how the result reaches the parent test, which expects 0.
    std::_Exit (seen && status == expectedStatus ? 0 : 1);
}
} // namespace

TEST (TurnStreamTlsContext, theFirstTlsStreamLoadsTheTrustAnchorsAndSaysSo)
{
    // Each case re-runs the binary for this test alone, so its TLS context is a new one.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (firstTlsStreamInAFreshProcess (nullptr, "TURN over TLS: system CA certificates loaded", turnStreamConnected), ::testing::ExitedWithCode (0), "");
    // The re-run process executes this line too, with the directory of its own PKI, so the file
    // exists where that process looks for it.
    const std::string empty = icetest::testPki().directory + "/empty.pem";
    // Creates the file and closes it at once. It holds no certificate, so nothing can be trusted
    // and the handshake with the test server must end closed.
    std::ofstream { empty };
    EXPECT_EXIT (firstTlsStreamInAFreshProcess (empty.c_str(), "Unable to load the system CA certificates for TURN over TLS: TLS servers will be refused", turnStreamClosed),
                 ::testing::ExitedWithCode (0),
                 "");
}
