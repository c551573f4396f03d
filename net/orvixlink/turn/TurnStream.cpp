/*
 * Runs a TURN connection as a state machine driven by the caller's poll loop: turn_stream_process
 * moves it from connecting through an optional TLS handshake to connected, flushes queued bytes
 * and applies the deadline. Outgoing messages go from turn_stream_send into a byte buffer with a
 * ring of records marking their boundaries, so stale datagrams can be discarded whole and partial
 * writes followed. Incoming bytes gather in readBuffer until turn_stream_recv can cut off a
 * message. Helpers taking a turn_stream_t& expect its lock to be held, and closeStream is where a
 * stream gives up its SSL object and socket.
 */
#include "net/orvixlink/turn/TurnStream.h"

#include "net/orvixlink/core/CaBundle.h"
#include "net/orvixlink/turn/TransportLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/tcp.h>
#include <new>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tamzo::orvixlink::turn
{
namespace
{
enum class StreamState
{
    connecting,
    handshaking,
    connected,
    closed
};

struct Record
{
    int size;
    bool droppable;
    int64_t queuedAt;
};
} // namespace

// writeBuffer holds writeLen unsent bytes from writeStart on, and records is a ring of count
// entries from head describing the same bytes. The sizes of those records minus headSent add up to
// writeLen, so code that moves one side must move the other.
struct turn_stream_t
{
    std::mutex lock;
    int fd = -1;
    addr_record_t addr;
    bool tls = false;
    char host[256] = {};
    StreamState state = StreamState::connecting;
    // A nowMs time that covers connecting and handshaking; 0 means no deadline.
    int64_t deadline = 0;
    bool broken = false;
    SSL* ssl = nullptr;
    // Length of the SSL_write call that must be repeated, or 0 when none is outstanding.
    int pendingWrite = 0;
    bool wantWrite = false;
    uint8_t readBuffer[turnStreamReadSize] = {};
    int readFill = 0;
    int skip = 0;
    uint8_t writeBuffer[turnStreamWriteSize] = {};
    int writeStart = 0;
    int writeLen = 0;
    Record records[turnStreamRecords] = {};
    int head = 0;
    int count = 0;
    // Bytes of the head record already written; above 0 the record can no longer be dropped
    // without cutting a message in half on the wire.
    int headSent = 0;
    uint64_t dropped = 0;
};

namespace
{
using Lock = std::lock_guard<std::mutex>;

// A socket BIO of our own: OpenSSL's sends without MSG_NOSIGNAL, and Linux has no
// per-socket SO_NOSIGPIPE, so a server reset during a TLS write would raise SIGPIPE.
int bioWrite (BIO* bio, const char* data, int size)
{
    BIO_clear_retry_flags (bio);
    const int fd = (int) (intptr_t) BIO_get_data (bio);
    ssize_t n;
    do
        n = ::send (fd, data, (size_t) size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // The retry flag makes SSL_get_error report WANT_WRITE; without it a full socket buffer would
    // look like a fatal error.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_write (bio);
    return (int) n;
}

int bioRead (BIO* bio, char* data, int size)
{
    BIO_clear_retry_flags (bio);
    const int fd = (int) (intptr_t) BIO_get_data (bio);
    ssize_t n;
    do
        n = ::recv (fd, data, (size_t) size, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_read (bio);
    return (int) n;
}

// OpenSSL flushes its BIO after writing handshake messages and takes a result of 0 as failure, so
// the flush must answer 1 although nothing is buffered here.
long bioControl (BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int bioCreate (BIO* bio)
{
    BIO_set_init (bio, 1);
    return 1;
}

BIO_METHOD* noSignalSocketMethod()
{
    static BIO_METHOD* method = []
    {
        BIO_METHOD* m = BIO_meth_new (BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket without SIGPIPE");
        if (m != nullptr)
        {
            BIO_meth_set_write (m, bioWrite);
            BIO_meth_set_read (m, bioRead);
            BIO_meth_set_ctrl (m, bioControl);
            BIO_meth_set_create (m, bioCreate);
        }
        return m;
    }();
    return method;
}

std::mutex contextLock;
SSL_CTX* sharedContext = nullptr;

// Creates the client context on first use and shares it among the TLS streams. The lock is held
// during creation, so two streams starting at once cannot build two contexts; SSL_new takes its
// own reference.
SSL_CTX* takeSharedContext()
{
    const Lock guard (contextLock);
    if (sharedContext != nullptr)
        return sharedContext;
    SSL_CTX* context = SSL_CTX_new (TLS_client_method());
    if (context == nullptr)
        return nullptr;
    SSL_CTX_set_min_proto_version (context, TLS1_2_VERSION);
    // With no callback OpenSSL's own verdict stands: a bad chain or a mismatch with the host set
    // in startTls ends the handshake.
    SSL_CTX_set_verify (context, SSL_VERIFY_PEER, nullptr);
    // Partial writes let SSL_write return after part of the data, which chargeWritten accounts
    // for.
    SSL_CTX_set_mode (context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (load_system_trust_anchors (context) > 0)
        transportLog (LogLevel::debug, "TURN over TLS: system CA certificates loaded");
    else
        transportLog (LogLevel::warning, "Unable to load the system CA certificates for TURN over TLS: TLS servers will be refused");
    sharedContext = context;
    return context;
}

int addPemCertificates (X509_STORE* store, const char* data, size_t size)
{
    BIO* bio = BIO_new_mem_buf (data, (int) size);
    if (bio == nullptr)
        return 0;
    int added = 0;
    for (;;)
    {
        X509* cert = PEM_read_bio_X509 (bio, nullptr, nullptr, nullptr);
        if (cert == nullptr)
            break;
        if (X509_STORE_add_cert (store, cert) == 1)
            ++added;
        X509_free (cert);
    }
    BIO_free (bio);
    // The read that ends the loop leaves an error in this thread's queue, where a later
    // SSL_get_error could mistake it for a failure of its own call.
    ERR_clear_error();
    return added;
}

int addPemFile (X509_STORE* store, const std::string& path)
{
    std::FILE* f = std::fopen (path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    std::string text;
    char chunk[16384];
    size_t n;
    while ((n = std::fread (chunk, 1, sizeof (chunk), f)) > 0 && text.size() < (64u << 20))
        text.append (chunk, n);
    std::fclose (f);
    return addPemCertificates (store, text.data(), text.size());
}

// Releases the connection and empties both buffers. Closing twice is harmless, so callers need not
// check the state first. The address and the dropped count survive.
void closeStream (turn_stream_t& s, const char* reason)
{
    if (s.state == StreamState::closed)
        return;
    transportLog (LogLevel::debug, "TURN stream failed: %s", reason);
    // SSL_free also frees the BIO, but that does not close the descriptor, so the socket is closed
    // separately.
    if (s.ssl != nullptr)
        SSL_free (s.ssl);
    s.ssl = nullptr;
    if (s.fd >= 0)
        ::close (s.fd);
    s.fd = -1;
    s.state = StreamState::closed;
    s.deadline = 0;
    s.readFill = s.skip = 0;
    s.writeStart = s.writeLen = 0;
    s.head = s.count = s.headSent = 0;
    s.pendingWrite = 0;
    s.wantWrite = false;
}

void popRecord (turn_stream_t& s)
{
    s.head = (s.head + 1) % turnStreamRecords;
    --s.count;
}

void dropStale (turn_stream_t& s)
{
    // Bytes already handed to SSL_write or partly sent must go out whole, otherwise the server
    // would lose the message boundaries.
    if (s.pendingWrite > 0 || s.headSent > 0)
        return;
    const int64_t now = nowMs();
    while (s.count > 0)
    {
        const Record& r = s.records[s.head];
        // The age must exceed the limit: at 200 ms a datagram stays, at 201 ms it goes. A record
        // that is not droppable ends the scan, so anything behind it waits its turn.
        if (! r.droppable || now - r.queuedAt <= turnStreamStaleMs)
            break;
        s.writeStart += r.size;
        s.writeLen -= r.size;
        popRecord (s);
        if (++s.dropped % 500 == 1)
            transportLog (LogLevel::info, "TURN stream: dropped %lu stale datagrams so far (queued longer than %d ms)", (unsigned long) s.dropped, turnStreamStaleMs);
    }
    if (s.writeLen == 0)
        s.writeStart = 0;
}

// Moves the front of the queue past n written bytes. With records of 100 and 50 bytes and n = 120,
// the first is popped and headSent becomes 20; a later n = 30 completes the second.
void chargeWritten (turn_stream_t& s, int n)
{
    s.writeStart += n;
    s.writeLen -= n;
    while (n > 0 && s.count > 0)
    {
        const int rest = s.records[s.head].size - s.headSent;
        if (n >= rest)
        {
            n -= rest;
            s.headSent = 0;
            popRecord (s);
        }
        else
        {
            s.headSent += n;
            n = 0;
        }
    }
    if (s.writeLen == 0)
        s.writeStart = 0;
}

// Writes until the queue is empty or the socket would block, and returns true for both. False
// means the connection has failed and the caller must close it or mark it broken.
bool flush (turn_stream_t& s)
{
    s.wantWrite = false;
    dropStale (s);
    while (s.writeLen > 0)
    {
        if (s.ssl != nullptr)
        {
            // A repeated SSL_write must cover the same data, so its length stays as it was even
            // when more messages have been queued since.
            const int len = s.pendingWrite > 0 ? s.pendingWrite : s.writeLen;
            const int n = SSL_write (s.ssl, s.writeBuffer + s.writeStart, len);
            if (n <= 0)
            {
                const int error = SSL_get_error (s.ssl, n);
                if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                {
                    s.pendingWrite = len;
                    s.wantWrite = error == SSL_ERROR_WANT_WRITE;
                    return true;
                }
                ERR_clear_error();
                transportLog (LogLevel::warning, "TURN stream write failed, errno=%d", ECONNRESET);
                return false;
            }
            s.pendingWrite = 0;
            chargeWritten (s, n);
            continue;
        }
        const ssize_t n = ::send (s.fd, s.writeBuffer + s.writeStart, (size_t) s.writeLen, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            transportLog (LogLevel::warning, "TURN stream write failed, errno=%d", errno);
            return false;
        }
        chargeWritten (s, (int) n);
    }
    return true;
}

bool isNumericHost (const char* host)
{
    in6_addr scratch {};
    return ::inet_pton (AF_INET, host, &scratch) == 1 || ::inet_pton (AF_INET6, host, &scratch) == 1;
}

bool startTls (turn_stream_t& s)
{
    SSL_CTX* context = takeSharedContext();
    if (context == nullptr)
        return false;
    SSL* ssl = SSL_new (context);
    if (ssl == nullptr)
        return false;
    // Without a host there is nothing to match the certificate against, so TLS is refused. An
    // address is matched against the certificate's IP entries; a name is also sent as SNI, which
    // does not allow address literals.
    bool ok = s.host[0] != '\0';
    if (ok && isNumericHost (s.host))
        ok = X509_VERIFY_PARAM_set1_ip_asc (SSL_get0_param (ssl), s.host) == 1;
    else if (ok)
        ok = SSL_set_tlsext_host_name (ssl, s.host) == 1 && X509_VERIFY_PARAM_set1_host (SSL_get0_param (ssl), s.host, 0) == 1;
    BIO* bio = ok && noSignalSocketMethod() != nullptr ? BIO_new (noSignalSocketMethod()) : nullptr;
    if (bio == nullptr)
    {
        SSL_free (ssl);
        ERR_clear_error();
        return false;
    }
    BIO_set_data (bio, (void*) (intptr_t) s.fd);
    SSL_set_bio (ssl, bio, bio);
    SSL_set_connect_state (ssl);
    s.ssl = ssl;
    return true;
}

// Each call takes the handshake as far as the socket allows and leaves the state alone while it
// needs more data or room to write.
void continueHandshake (turn_stream_t& s)
{
    s.wantWrite = false;
    const int result = SSL_do_handshake (s.ssl);
    if (result == 1)
    {
        s.state = StreamState::connected;
        s.deadline = 0;
        return;
    }
    const int error = SSL_get_error (s.ssl, result);
    if (error == SSL_ERROR_WANT_READ)
        return;
    if (error == SSL_ERROR_WANT_WRITE)
    {
        s.wantWrite = true;
        return;
    }
    if (error == SSL_ERROR_SSL)
    {
        const long verify = SSL_get_verify_result (s.ssl);
        if (verify != X509_V_OK)
            transportLog (LogLevel::warning, "TURN server certificate rejected: %s", X509_verify_cert_error_string (verify));
        else
        {
            char text[256] = {};
            ERR_error_string_n (ERR_peek_error(), text, sizeof (text));
            transportLog (LogLevel::debug, "TLS handshake with TURN server failed: %s", text);
        }
    }
    ERR_clear_error();
    closeStream (s, "handshake");
}

int statusOf (const turn_stream_t& s)
{
    if (s.state == StreamState::connected)
        return turnStreamConnected;
    if (s.state == StreamState::closed)
        return turnStreamClosed;
    return turnStreamPending;
}

// Bits 0x0110 of a STUN type hold its class, and 0x0010 is an indication. A Send indication,
// 0x0016, gives 0x0010 and matches; a Binding request, 0x0001, gives 0 and does not, so requests
// are not dropped as stale.
bool isStunIndication (const uint8_t* data, size_t size)
{
    if (size < 20 || data[0] > 0x3F)
        return false;
    const unsigned type = (unsigned) (data[0] << 8 | data[1]);
    return (type & 0x0110) == 0x0010;
}

int startTcpSocket (const addr_record_t& addr)
{
    const int fd = ::socket (addr.addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
    {
        transportLog (LogLevel::warning, "TCP socket creation failed, errno=%d", errno);
        return -1;
    }
    int on = 1;
    if (::ioctl (fd, FIONBIO, &on) != 0)
    {
        transportLog (LogLevel::error, "Setting non-blocking mode on TCP socket failed, errno=%d", errno);
        ::close (fd);
        return -1;
    }
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&addr.addr), addr.len) != 0 && errno != EINPROGRESS && errno != EAGAIN)
    {
        transportLog (LogLevel::warning, "TCP connection failed, errno=%d", errno);
        ::close (fd);
        return -1;
    }
    return fd;
}
} // namespace

bool turn_stream_tls_supported()
{
    return true;
}

// Takes ownership of fd even on failure: a refused address or a failed allocation closes it, so
// the caller must not. A socket that is already connected still starts in connecting and advances
// on its first POLLOUT.
turn_stream_t* turn_stream_adopt (int fd, const addr_record_t* addr, const char* host, bool tls, int timeoutMs)
{
    if (addr == nullptr || ! addr->stream)
    {
        transportLog (LogLevel::error, "TURN stream requires a stream address");
        if (fd >= 0)
            ::close (fd);
        return nullptr;
    }
    auto* s = new (std::nothrow) turn_stream_t();
    if (s == nullptr)
    {
        transportLog (LogLevel::fatal, "Memory allocation failed for TURN stream");
        if (fd >= 0)
            ::close (fd);
        return nullptr;
    }
    s->addr = *addr;
    s->tls = tls;
    if (host != nullptr)
        std::snprintf (s->host, sizeof (s->host), "%s", host);
    s->fd = fd;
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    // A low limit on unsent bytes in the kernel keeps the backlog in writeBuffer, where dropStale
    // can still reach it.
    const int lowWater = 2048;
    ::setsockopt (fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));
    ::setsockopt (fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &lowWater, sizeof (lowWater));
    s->state = StreamState::connecting;
    s->deadline = nowMs() + timeoutMs;
    return s;
}

turn_stream_t* turn_stream_create (const addr_record_t* addr, const char* host, bool tls, int timeoutMs)
{
    if (addr == nullptr || ! addr->stream)
    {
        transportLog (LogLevel::error, "TURN stream requires a stream address");
        return nullptr;
    }
    const int fd = startTcpSocket (*addr);
    if (fd < 0)
        return nullptr;
    return turn_stream_adopt (fd, addr, host, tls, timeoutMs);
}

void turn_stream_destroy (turn_stream_t* stream)
{
    if (stream == nullptr)
        return;
    {
        // The guard must end before the delete, because the mutex is part of the stream. No other
        // thread may still be using the stream.
        const Lock guard (stream->lock);
        closeStream (*stream, "destroyed");
    }
    delete stream;
}

int turn_stream_get_fd (turn_stream_t* stream)
{
    const Lock guard (stream->lock);
    return stream->fd;
}

// Needs no lock: addr is set once in turn_stream_adopt, before the caller gets the pointer.
const addr_record_t* turn_stream_get_addr (turn_stream_t* stream)
{
    return &stream->addr;
}

int turn_stream_status (turn_stream_t* stream)
{
    const Lock guard (stream->lock);
    return statusOf (*stream);
}

int64_t turn_stream_deadline (turn_stream_t* stream)
{
    const Lock guard (stream->lock);
    return stream->deadline;
}

uint64_t turn_stream_dropped (turn_stream_t* stream)
{
    const Lock guard (stream->lock);
    return stream->dropped;
}

short turn_stream_poll_events (turn_stream_t* stream)
{
    const Lock guard (stream->lock);
    switch (stream->state)
    {
        case StreamState::connecting:
            return POLLOUT;
        case StreamState::handshaking:
        case StreamState::connected:
            return (short) (POLLIN | (stream->wantWrite || stream->writeLen > 0 ? POLLOUT : 0));
        case StreamState::closed:
            break;
    }
    return 0;
}

// The state checks follow one another without else, so one call can finish the TCP connect, start
// the handshake and, if that completes, flush. A call with no events still continues a handshake
// and checks the deadline.
int turn_stream_process (turn_stream_t* stream, short revents)
{
    const Lock guard (stream->lock);
    turn_stream_t& s = *stream;
    if (s.state == StreamState::closed)
        return turnStreamClosed;
    if ((revents & POLLNVAL) != 0 || s.broken)
    {
        closeStream (s, "broken");
        return turnStreamClosed;
    }
    if (s.state == StreamState::connecting && (revents & (POLLOUT | POLLERR | POLLHUP)) != 0)
    {
        int error = 0;
        socklen_t length = sizeof (error);
        if (::getsockopt (s.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        {
            transportLog (LogLevel::debug, "TURN stream connection failed, errno=%d", error != 0 ? error : errno);
            closeStream (s, "connect");
            return turnStreamClosed;
        }
        if (! s.tls)
        {
            s.state = StreamState::connected;
            s.deadline = 0;
        }
        else if (! startTls (s))
        {
            closeStream (s, "TLS set-up");
            return turnStreamClosed;
        }
        else
        {
            s.state = StreamState::handshaking;
        }
    }
    if (s.state == StreamState::handshaking)
        continueHandshake (s);
    if (s.state == StreamState::connected)
    {
        // A hang-up that comes with readable data is left to turn_stream_recv, so the server's
        // last messages can still be read.
        if ((revents & (POLLERR | POLLHUP)) != 0 && (revents & POLLIN) == 0)
            closeStream (s, "closed");
        else if (! flush (s))
            closeStream (s, "write");
    }
    if (s.deadline != 0 && nowMs() >= s.deadline)
        closeStream (s, "timeout");
    return statusOf (s);
}

// Cuts one message off the front of readBuffer, reading more as needed. One read may bring several
// messages, and poll does not report bytes already taken from the socket, so call it until it
// returns 0 or less.
int turn_stream_recv (turn_stream_t* stream, char* dest, size_t size)
{
    if (size < (size_t) turnStreamReadSize)
        return -1;
    const Lock guard (stream->lock);
    turn_stream_t& s = *stream;
    if (s.state == StreamState::closed)
        return -1;
    if (s.state != StreamState::connected)
        return 0;
    const auto consume = [&s] (int n)
    {
        std::memmove (s.readBuffer, s.readBuffer + n, (size_t) (s.readFill - n));
        s.readFill -= n;
    };
    for (;;)
    {
        if (s.skip > 0)
        {
            // With 6000 bytes to skip and 4100 in the buffer, all 4100 go and 1900 remain for
            // later reads.
            const int n = s.skip < s.readFill ? s.skip : s.readFill;
            consume (n);
            s.skip -= n;
        }
        if (s.skip == 0 && s.readFill >= 4)
        {
            const int first = s.readBuffer[0];
            const int length = s.readBuffer[2] << 8 | s.readBuffer[3];
            int message = 0;
            int occupied = 0;
            if (first >= 0x40 && first <= 0x7F)
            {
                message = length + 4;
                // Rounds up to a multiple of 4: a length of 5 gives message 9 and occupied 12, so
                // the caller gets 9 bytes and the 3 padding bytes are consumed.
                occupied = (message + 3) & ~3;
                if (occupied > turnStreamReadSize)
                {
                    transportLog (LogLevel::warning, "Dropping an oversized TURN message, size=%d", message);
                    s.skip = occupied;
                    continue;
                }
            }
            else if (first >= 0x80)
            {
                // Such a byte starts neither kind of message, and once the boundary is lost in a
                // byte stream the next message cannot be found.
                closeStream (s, "invalid framing");
                return -1;
            }
            else
            {
                message = length + 20;
                occupied = message;
                // The STUN length leaves out the 20-byte header, so 4080 is the largest that fits
                // the 4100-byte buffer.
                if (length > turnStreamReadSize - 20)
                {
                    transportLog (LogLevel::warning, "Dropping an oversized TURN message, size=%d", message);
                    s.skip = message;
                    continue;
                }
            }
            if (s.readFill >= occupied)
            {
                std::memcpy (dest, s.readBuffer, (size_t) message);
                consume (occupied);
                return message;
            }
        }
        // This is above 0, because a full buffer holds a complete message or bytes to skip, both
        // handled above. A read of zero bytes would look like a closed connection.
        const int space = turnStreamReadSize - s.readFill;
        int n = 0;
        if (s.ssl != nullptr)
        {
            n = SSL_read (s.ssl, s.readBuffer + s.readFill, space);
            if (n <= 0)
            {
                const int error = SSL_get_error (s.ssl, n);
                if (error == SSL_ERROR_WANT_READ)
                    return 0;
                if (error == SSL_ERROR_WANT_WRITE)
                {
                    s.wantWrite = true;
                    return 0;
                }
                ERR_clear_error();
                closeStream (s, error == SSL_ERROR_ZERO_RETURN ? "closed by the server" : "read");
                return -1;
            }
        }
        else
        {
            const ssize_t got = ::recv (s.fd, s.readBuffer + s.readFill, (size_t) space, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return 0;
            if (got <= 0)
            {
                closeStream (s, got == 0 ? "closed by the server" : "read");
                return -1;
            }
            n = (int) got;
        }
        s.readFill += n;
    }
}

int turn_stream_send (turn_stream_t* stream, const char* data, size_t size, bool* wantWrite)
{
    const Lock guard (stream->lock);
    turn_stream_t& s = *stream;
    if (wantWrite != nullptr)
        *wantWrite = false;
    const auto* bytes = reinterpret_cast<const uint8_t*> (data);
    const bool channelData = size > 0 && bytes[0] >= 0x40 && bytes[0] <= 0x4F;
    if (! s.broken)
        dropStale (s);
    if (s.state != StreamState::connected || s.broken || s.count >= turnStreamRecords)
        return -EAGAIN;
    if (size > (size_t) turnStreamWriteSize)
        return -EAGAIN;
    // Size 5 adds 3 padding bytes and queues 8, while size 8 adds none. The earlier size check
    // keeps the casts to int in range.
    const int queued = (int) size + (channelData ? (int) ((4 - size % 4) % 4) : 0);
    if (s.writeStart + s.writeLen + queued > turnStreamWriteSize)
    {
        // Moving the unsent bytes to the front helps only if there is room before them and the
        // total then fits. An outstanding SSL_write also rules the move out.
        if (s.writeStart == 0 || s.writeLen + queued > turnStreamWriteSize || s.pendingWrite > 0)
            return -EAGAIN;
        std::memmove (s.writeBuffer, s.writeBuffer + s.writeStart, (size_t) s.writeLen);
        s.writeStart = 0;
    }
    if (size == 0)
        return 0;
    uint8_t* at = s.writeBuffer + s.writeStart + s.writeLen;
    std::memcpy (at, data, size);
    std::memset (at + size, 0, (size_t) queued - size);
    s.writeLen += queued;
    s.records[(s.head + s.count) % turnStreamRecords] = { queued, channelData || isStunIndication (bytes, size), nowMs() };
    ++s.count;
    if (! flush (s))
    {
        // The descriptor stays open for the poll thread here; turn_stream_process closes the
        // stream on its next call.
        s.broken = true;
        if (wantWrite != nullptr)
            *wantWrite = true;
        return -ECONNRESET;
    }
    if (wantWrite != nullptr)
        *wantWrite = s.writeLen > 0;
    // The full size is returned even while bytes are still queued: the message has been accepted,
    // so the caller must not send it again.
    return (int) size;
}

// Uses the first source that is set: the bundle's file, its PEM text, then the fixed path. A named
// file that cannot be read gives 0 without trying the next source.
int load_system_trust_anchors (SSL_CTX* context)
{
    if (context == nullptr)
        return 0;
    X509_STORE* store = SSL_CTX_get_cert_store (context);
    const CaBundle& bundle = certificateBundle();
    if (! bundle.file.empty())
        return addPemFile (store, bundle.file);
    if (! bundle.pem.empty())
        return addPemCertificates (store, bundle.pem.data(), bundle.pem.size());
    return addPemFile (store, "/etc/ssl/certs/ca-certificates.crt");
}
} // namespace tamzo::orvixlink::turn
