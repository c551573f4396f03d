#pragma once

// DTLS 1.2 on OpenSSL memory BIOs: a fresh self-signed ECDSA P-256 certificate per
// session, the handshake in either role with its retransmission timer, and the peer
// certificate checked against the SHA-256 fingerprint of the remote description.
// Not thread-safe: the owner serialises every call.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace rtc::detail
{
class Dtls
{
public:
    /** Sends one datagram toward the peer. */
    using Output = std::function<void (const uint8_t*, size_t)>;

    enum class Result
    {
        pending,
        /** The handshake completed now and the peer's certificate matched. */
        connected,
        failed,
        /** The peer sent close_notify. */
        closed
    };

    Dtls();
    ~Dtls();

    Dtls (const Dtls&) = delete;
    Dtls& operator= (const Dtls&) = delete;

    /** "AB:CD:..." of the local certificate. */
    const std::string& fingerprint() const { return localFingerprint; }

    /** Starts the handshake; a client sends its first flight at once. */
    Result start (bool client, const std::string& remoteFingerprint, const Output& output);

    /** One datagram from the peer; application data is appended to `plain`, one entry
        per record. */
    Result receive (const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& plain,
                    const Output& output);

    /** Encrypts one application datagram; false before the handshake completed. */
    bool send (const uint8_t* data, size_t size, const Output& output);

    /** Milliseconds until the retransmission timer, -1 without one. */
    int64_t timeoutMs();
    Result handleTimeout (const Output& output);

    /** Sends close_notify. */
    void shutdown (const Output& output);

    bool isConnected() const { return connected; }

    static std::string fingerprintOf (X509* certificate);

private:
    Result advanceHandshake (const Output& output);
    void flush (const Output& output);

    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    std::string localFingerprint;
    std::string expectedFingerprint;
    bool started = false;
    bool connected = false;
    bool failedState = false;
};
} // namespace rtc::detail
