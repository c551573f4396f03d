#pragma once

// net/orvixlink/signalling (library zantu_orvixlink_signalling): the service
// socket, the room channel over it, the room's own signalling client and the
// WebSocket they talk through. Services layer; libcurl, OpenSSL and the core
// library only, no framework.
//
// WebSocketClient is the library's RFC 6455 client. libcurl makes the
// connection (name lookup, connect, TLS with verification, trust anchors, the
// CURLINFO figures of the failure diagnostic) in connect-only mode; the
// upgrade and the framing are done here over curl_easy_send/curl_easy_recv.
// The interface is kept to connect, send a text, receive, close and the
// socket, so that a libcurl with its own WebSocket framing can take over in
// this one file.
//
// Threads: one connection is used by any thread, one call at a time per
// operation kind; send and receive may run on two threads at once (a lock
// keeps their libcurl calls apart). Nothing here starts a thread.

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo::orvixlink
{
/** Turns received bytes into messages, closes and pings; no I/O. Rules of RFC 6455 for a
    client: server frames are unmasked, reserved bits clear, known opcodes only, control frames
    at most 125 bytes and never fragmented, continuations only inside a message, and no message
    above maxMessageBytes. After closed or failed it hands up nothing more. */
class FrameAssembler
{
public:
    enum class Kind
    {
        nothing,
        message,
        ping, // text holds the payload to answer with a pong
        closed, // closeCode (0 when the frame had none) and text (the reason)
        failed // closeCode to send back and text naming the fault
    };

    explicit FrameAssembler (size_t maxMessageBytes) : limit (maxMessageBytes) {}

    void append (std::string_view bytes) { inbox.append (bytes.data(), bytes.size()); }
    Kind next (std::string& text, int32_t& closeCode);
    uint64_t framesParsed() const { return frames; }
    size_t bufferedBytes() const { return inbox.size() - readAt; }

private:
    Kind fail (int32_t code, const char* why, std::string& text, int32_t& closeCode);

    size_t limit;
    std::string inbox;
    size_t readAt = 0;
    std::string partial;
    int partialOpcode = 0;
    bool finished = false;
    uint64_t frames = 0;
};

/** A log sink for handshake and libcurl lines: the libcurl info kind (CURLINFO_TEXT,
    CURLINFO_HEADER_IN, CURLINFO_HEADER_OUT) and the bytes. */
using DebugSink = std::function<void (curl_infotype kind, std::string_view data)>;

class WebSocketClient
{
public:
    /** Messages above this many bytes close the connection with 1009. */
    static constexpr size_t maxMessageBytes = 1024 * 1024 + 64 * 1024;

    struct Options
    {
        /** A ws:, wss:, http: or https: URL. */
        std::string url;
        /** Extra request lines, each "Name: value" without line ends. */
        std::vector<std::string> headers;
        std::string userAgent;
        /** Limit of the connection and, separately, of the upgrade exchange. */
        int32_t connectTimeoutMs = 10000;
        /** Set for libcurl's own lines and the upgrade lines; empty for none. */
        DebugSink debug;
        /** Asked while connecting; true ends the attempt (CURLE_ABORTED_BY_CALLBACK). */
        std::function<bool()> abortRequested;
    };

    /** Why connect failed: the libcurl code, the error buffer and the figures for
        connectFailureText (the HTTP status is the upgrade's). */
    struct Failure
    {
        CURLcode code = CURLE_OK;
        std::string detail;
        long httpStatus = 0;
        long osErrno = 0;
        long tlsVerify = 0;
        curl_off_t lookupUs = 0, connectUs = 0, tlsConnectUs = 0;
        bool tls = false;

        /** The diagnostic line of connectFailureText ("stage=... curl=..."). */
        std::string line() const;
    };

    enum class Received
    {
        nothing, // no complete message yet; poll the socket and ask again
        message, // one whole text or binary message in the text argument
        closed, // the peer closed (code and reason filled; the close was answered)
        failed // the connection broke or a frame was malformed (reason filled)
    };

    WebSocketClient() = default;
    ~WebSocketClient();
    WebSocketClient (const WebSocketClient&) = delete;
    WebSocketClient& operator= (const WebSocketClient&) = delete;

    /** Connects and upgrades. False with failure filled on any error; a refused upgrade is
        CURLE_HTTP_RETURNED_ERROR with the status, an upgrade that times out CURLE_OPERATION_TIMEDOUT.
        The trust anchors of certificateBundle are used. */
    bool connect (const Options& options, Failure& failure);

    /** Sends one masked text frame; gives up after giveUpMs in all. False on any error. */
    bool sendText (std::string_view text, int32_t giveUpMs = 5000);

    /** Reads what is available without blocking and hands up the next event. PINGs are
        answered here; every frame read counts in framesReceived. */
    Received receive (std::string& text, int32_t& closeCode, std::string& reason);

    /** Sends a close frame (best effort) and drops the connection. */
    void close (int32_t code = 1000, std::string_view reason = {});

    /** The connection's socket for poll, -1 when not connected. */
    int socket() const { return socketFd; }
    bool isOpen() const { return easy != nullptr; }
    uint64_t framesReceived() const { return frames.framesParsed(); }

private:
    bool upgrade (const Options& options, Failure& failure, const std::string& target, const std::string& host);
    static int onDebug (CURL*, curl_infotype kind, char* data, size_t size, void* user);
    static int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool writeAll (const std::string& bytes, int32_t giveUpMs);
    bool sendControl (int opcode, std::string_view payload);
    void drop();

    std::mutex ioLock;
    CURL* easy = nullptr;
    int socketFd = -1;
    FrameAssembler frames { maxMessageBytes };
    bool closeSent = false;
    DebugSink debugSink;
    std::function<bool()> abortCheck;
    char errorBuffer[CURL_ERROR_SIZE] {};
};

/** The value of Sec-WebSocket-Accept for a key (base64 of SHA-1 of key and the RFC's GUID). */
std::string webSocketAccept (std::string_view key);

/** Builds one client frame: fin, opcode, the mask key and the masked payload. */
std::string buildClientFrame (int opcode, std::string_view payload, const unsigned char mask[4]);

/** Result of parsing the status block of an upgrade response. */
struct UpgradeCheck
{
    bool ok = false;
    long status = 0;
    std::string why; // for the error buffer when not ok
};

/** Checks an HTTP response head (through the blank line) against the key sent. */
UpgradeCheck checkUpgradeResponse (std::string_view head, std::string_view key);
} // namespace tamzo::orvixlink
