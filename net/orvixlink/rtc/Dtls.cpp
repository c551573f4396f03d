/*
 * Runs a DTLS session over two memory BIOs, so OpenSSL never touches a socket: receive puts an
 * incoming datagram into the read BIO, and flush takes what OpenSSL wrote and hands it to the
 * caller's output. The constructor prepares the certificate and context, and start creates the SSL
 * object that the other calls depend on. advanceHandshake, reached from start and receive, moves
 * the handshake on and compares fingerprints before setting connected. Until then send refuses
 * data, and the owner has to poll timeoutMs and call handleTimeout so that lost flights are
 * repeated. A failed handshake sets failedState, which is not cleared again.
 */
#include "net/orvixlink/rtc/Dtls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <stdexcept>

namespace rtc::detail
{
namespace
{
// Datagrams leave at most this large (records are never split across two).
constexpr size_t datagramLimit = 1200;

int acceptAnyCertificate (int, X509_STORE_CTX*)
{
    // The certificate is self-signed; the fingerprint check after the handshake is
    // what binds it to the signalled description.
    return 1;
}
} // namespace

Dtls::Dtls()
{
    key = EVP_EC_gen ("P-256");
    certificate = X509_new();
    context = SSL_CTX_new (DTLS_method());
    if (key == nullptr || certificate == nullptr || context == nullptr)
        throw std::runtime_error ("DTLS setup failed");

    // Versions count from zero, so 2 means X.509 v3.
    X509_set_version (certificate, 2);
    uint8_t serial[8];
    RAND_bytes (serial, sizeof serial);
    uint64_t serialValue = 0;
    for (auto b : serial)
        serialValue = (serialValue << 8) | b;
    // The shift clears the top bit, leaving a serial of at most 63 bits.
    ASN1_INTEGER_set_uint64 (X509_get_serialNumber (certificate), serialValue >> 1);
    // Validity starts an hour in the past, so a peer whose clock runs slightly behind does not see
    // a certificate from the future.
    X509_gmtime_adj (X509_getm_notBefore (certificate), -3600);
    X509_gmtime_adj (X509_getm_notAfter (certificate), 30L * 24 * 3600);
    auto* name = X509_get_subject_name (certificate);
    X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, (const unsigned char*) "zantu", -1, -1, 0);
    // Issuer and subject are the same name, as self-signing requires; the subject has to be filled
    // in before it is copied here.
    X509_set_issuer_name (certificate, name);
    X509_set_pubkey (certificate, key);
    if (X509_sign (certificate, key, EVP_sha256()) == 0)
        throw std::runtime_error ("DTLS certificate signing failed");
    // Must follow the signing, since the digest covers the whole encoded certificate including its
    // signature.
    localFingerprint = fingerprintOf (certificate);

    SSL_CTX_set_min_proto_version (context, DTLS1_2_VERSION);
    SSL_CTX_use_certificate (context, certificate);
    SSL_CTX_use_PrivateKey (context, key);
    // Both flags matter in the server role: they make it ask the client for a certificate and fail
    // without one, so there is something to compare with the fingerprint.
    SSL_CTX_set_verify (context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, acceptAnyCertificate);
    SSL_CTX_set_options (context, SSL_OP_NO_QUERY_MTU | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_read_ahead (context, 1);
    SSL_CTX_set_quiet_shutdown (context, 0);
}

Dtls::~Dtls()
{
    if (ssl != nullptr)
        SSL_free (ssl);
    SSL_CTX_free (context);
    X509_free (certificate);
    EVP_PKEY_free (key);
}

std::string Dtls::fingerprintOf (X509* cert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A missing certificate gives an empty text, which advanceHandshake treats as a mismatch.
    if (cert == nullptr || X509_digest (cert, EVP_sha256(), digest, &length) == 0)
        return {};
    std::string text;
    char part[4];
    for (unsigned int i = 0; i < length; ++i)
    {
        // Two digits and a colon per byte: a SHA-256 digest of 32 bytes gives 95 characters.
        std::snprintf (part, sizeof part, i == 0 ? "%02X" : ":%02X", digest[i]);
        text += part;
    }
    return text;
}

Dtls::Result Dtls::start (bool client, const std::string& remoteFingerprint, const Output& output)
{
    // A session starts once; a second call changes nothing and only reports whether it has failed.
    if (started)
        return failedState ? Result::failed : Result::pending;
    started = true;
    expectedFingerprint = remoteFingerprint;
    ssl = SSL_new (context);
    if (ssl == nullptr)
        return failedState = true, Result::failed;
    BIO* readBio = BIO_new (BIO_s_mem());
    BIO* writeBio = BIO_new (BIO_s_mem());
    // An empty memory BIO would otherwise read as end of file. With -1 it asks for a retry, which
    // SSL_get_error reports as WANT_READ, the normal wait for the next datagram.
    BIO_set_mem_eof_return (readBio, -1);
    BIO_set_mem_eof_return (writeBio, -1);
    // The SSL object now owns both BIOs, and SSL_free releases them.
    SSL_set_bio (ssl, readBio, writeBio);
    SSL_set_mtu (ssl, datagramLimit);
    DTLS_set_link_mtu (ssl, datagramLimit);
    if (client)
        SSL_set_connect_state (ssl);
    else
        SSL_set_accept_state (ssl);
    // The server has nothing to send until the client's first flight arrives through receive.
    if (! client)
        return Result::pending;
    return advanceHandshake (output);
}

Dtls::Result Dtls::advanceHandshake (const Output& output)
{
    const int result = SSL_do_handshake (ssl);
    // Flushing comes before the result is judged, so the last flight of a finished handshake and
    // the alert of a failed one both go out.
    flush (output);
    if (result == 1)
    {
        X509* peer = SSL_get1_peer_certificate (ssl);
        const auto actual = fingerprintOf (peer);
        X509_free (peer);
        // The empty test keeps a missing certificate from matching an empty expected fingerprint.
        if (actual.empty() || actual != expectedFingerprint)
        {
            failedState = true;
            return Result::failed;
        }
        connected = true;
        return Result::connected;
    }
    const int error = SSL_get_error (ssl, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return Result::pending;
    ERR_clear_error();
    failedState = true;
    return Result::failed;
}

Dtls::Result Dtls::receive (const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& plain,
                            const Output& output)
{
    if (ssl == nullptr || failedState || size == 0 || size > 65536)
        return failedState ? Result::failed : Result::pending;
    BIO_write (SSL_get_rbio (ssl), data, (int) size);

    // connected is reported by the one call that completes the handshake; later calls return
    // pending while data flows.
    Result result = Result::pending;
    if (! connected)
    {
        result = advanceHandshake (output);
        if (result != Result::connected)
            return result;
    }

    // After the handshake completes the code falls through to here, so application records already
    // buffered are delivered in the same call.
    std::vector<uint8_t> buffer (65536);
    for (;;)
    {
        const int read = SSL_read (ssl, buffer.data(), (int) buffer.size());
        if (read > 0)
        {
            plain.emplace_back (buffer.begin(), buffer.begin() + read);
            continue;
        }
        const int error = SSL_get_error (ssl, read);
        flush (output);
        if (error == SSL_ERROR_ZERO_RETURN)
            return Result::closed;
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            break;
        // The error queue belongs to the thread and SSL_get_error consults it, so an old entry
        // left there could make a later call look failed.
        ERR_clear_error();
        // A damaged or replayed record: DTLS drops it and goes on.
        break;
    }
    return result;
}

bool Dtls::send (const uint8_t* data, size_t size, const Output& output)
{
    if (! connected || failedState || size == 0)
        return false;
    const int written = SSL_write (ssl, data, (int) size);
    flush (output);
    if (written <= 0)
    {
        ERR_clear_error();
        return false;
    }
    return true;
}

int64_t Dtls::timeoutMs()
{
    // Only the handshake is timed here; a connected or failed session has no timer.
    if (ssl == nullptr || connected || failedState)
        return -1;
    timeval left {};
    if (DTLSv1_get_timeout (ssl, &left) != 1)
        return -1;
    // 1 s and 250000 µs give 1250; a remainder below a millisecond rounds down to 0.
    return (int64_t) left.tv_sec * 1000 + left.tv_usec / 1000;
}

Dtls::Result Dtls::handleTimeout (const Output& output)
{
    if (ssl == nullptr || connected || failedState)
        return Result::pending;
    // Zero means the timer had not run out yet, which is no failure; only a negative result ends
    // the session.
    if (DTLSv1_handle_timeout (ssl) < 0)
    {
        ERR_clear_error();
        failedState = true;
        return Result::failed;
    }
    flush (output);
    return Result::pending;
}

void Dtls::shutdown (const Output& output)
{
    if (ssl == nullptr || ! connected)
        return;
    // Queues close_notify without waiting for the peer's answer; the flush below sends it, and
    // send refuses data from then on.
    SSL_shutdown (ssl);
    ERR_clear_error();
    flush (output);
    connected = false;
}

void Dtls::flush (const Output& output)
{
    BIO* writeBio = SSL_get_wbio (ssl);
    const int pending = (int) BIO_ctrl_pending (writeBio);
    if (pending <= 0)
        return;
    std::vector<uint8_t> bytes ((size_t) pending);
    const int read = BIO_read (writeBio, bytes.data(), pending);
    if (read <= 0)
        return;
    bytes.resize ((size_t) read);

    // The memory BIO joins records; send them in datagrams of whole records.
    size_t start = 0, position = 0;
    while (position + 13 <= bytes.size())
    {
        // A DTLS record header has 13 bytes, with the body length in the last two, high byte
        // first. Bytes 0x01 0x2C mean 300, so the record takes 313.
        const size_t recordSize = 13 + ((size_t) bytes[position + 11] << 8 | bytes[position + 12]);
        if (position + recordSize > bytes.size())
            break;
        // Records of 500, 600 and 300 bytes leave as datagrams of 1100 and 300, because all three
        // would exceed 1200. The position > start test avoids an empty datagram when a single
        // record is over the limit; that record goes out alone.
        if (position > start && position + recordSize - start > datagramLimit)
        {
            output (bytes.data() + start, position - start);
            start = position;
        }
        position += recordSize;
    }
    if (bytes.size() > start)
        output (bytes.data() + start, bytes.size() - start);
}
} // namespace rtc::detail
