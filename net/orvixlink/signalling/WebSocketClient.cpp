/*
 * Opens a WebSocket over a libcurl connection and then exchanges framed messages on it. Connecting
 * hands the socket to the upgrade step, which sends the HTTP request, checks the answer against
 * the key it sent and puts bytes that followed the answer into the frame parser. Receiving
 * alternates between draining that parser and reading more bytes, answering pings and closes on
 * the way. Sending builds one masked frame and writes it out whole. Connect, send, receive and
 * close take the same non-recursive mutex, while the private helpers rely on their caller holding
 * it. Dropping the connection resets the handle and the socket number together.
 */
#include "net/orvixlink/signalling/WebSocketClient.h"

#include "net/orvixlink/core/CaBundle.h"
#include "net/orvixlink/core/ConnectDiagnostic.h"
#include "net/orvixlink/signalling/Url.h"
#include "platform/text/Utf8.h"
#include "platform/text/WebSocketClose.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <poll.h>

namespace tamzo::orvixlink
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int opContinuation = 0, opText = 1, opBinary = 2, opClose = 8, opPing = 9, opPong = 10;
constexpr size_t maxResponseHeadBytes = 16384;

// Negative once the deadline has passed. The cast cuts fractions, so 0.9 ms left gives 0, which
// callers treat as expired.
int64_t msUntil (Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
}

// True also when poll reports an error or hang-up on the socket. The callers here ignore the
// result and simply retry the libcurl call, which then finds out what happened.
bool waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    // A negative timeout would make poll wait without end, so it is raised to 0.
    const int r = ::poll (&p, 1, std::max (0, timeoutMs));
    return r > 0;
}

std::string base64 (const unsigned char* data, size_t n)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. 16 bytes need 4 * 6 + 1 = 25, and the resize below leaves 24.
    std::string out (4 * ((n + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock (reinterpret_cast<unsigned char*> (out.data()), data, (int) n);
    out.resize ((size_t) std::max (written, 0));
    return out;
}

std::string lower (std::string_view s)
{
    std::string out (s);
    for (char& c : out)
        c = (char) std::tolower ((unsigned char) c);
    return out;
}

std::string_view trim (std::string_view s)
{
    while (! s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix (1);
    while (! s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix (1);
    return s;
}

/** Whether a comma-separated header value holds the token (letter case ignored). */
bool listHolds (std::string_view value, std::string_view token)
{
    size_t start = 0;
    // The bound includes value.size(), so an empty item after a trailing comma is still looked at;
    // substr accepts that start. "keep-alive, Upgrade" gives "keep-alive", then "Upgrade" after
    // trimming, which matches "upgrade".
    while (start <= value.size())
    {
        const size_t comma = value.find (',', start);
        const auto item = trim (value.substr (start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (lower (item) == lower (token))
            return true;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return false;
}

void debugLines (const DebugSink& sink, curl_infotype kind, std::string_view block)
{
    // Calling an empty std::function would throw, so no sink means no output.
    if (sink)
        sink (kind, block);
}
} // namespace

// ---- Frames

FrameAssembler::Kind FrameAssembler::fail (int32_t code, const char* why, std::string& text, int32_t& closeCode)
{
    // Ends the assembler for good: later calls to next skip the loop and return nothing, even with
    // bytes still buffered.
    finished = true;
    closeCode = code;
    text = why;
    return Kind::failed;
}

// Parses frames from readAt until one gives something to hand up or the bytes run out. readAt
// moves only once a whole frame is present, so an incomplete frame is parsed again from its first
// byte on the next call. Fragments gather in partial across calls, and a ping between two
// fragments is handed up without disturbing them.
FrameAssembler::Kind FrameAssembler::next (std::string& text, int32_t& closeCode)
{
    while (! finished)
    {
        // Consumed bytes are removed when nothing else is left or when more than 64 KiB of them
        // have piled up, which avoids shifting the buffer after every small frame. It must come
        // before p is computed, because erase moves the data.
        if (readAt > 0 && (readAt == inbox.size() || readAt > 65536))
        {
            inbox.erase (0, readAt);
            readAt = 0;
        }
        const size_t available = inbox.size() - readAt;
        const auto* p = reinterpret_cast<const unsigned char*> (inbox.data() + readAt);
        if (available < 2)
            break;
        const bool fin = (p[0] & 0x80) != 0;
        const int opcode = p[0] & 0x0F;
        if ((p[0] & 0x70) != 0)
            return fail (1002, "reserved bits set in a frame", text, closeCode);
        if (opcode != opContinuation && opcode != opText && opcode != opBinary && opcode != opClose && opcode != opPing && opcode != opPong)
            return fail (1002, "frame with an unknown opcode", text, closeCode);
        if ((p[1] & 0x80) != 0)
            return fail (1002, "masked frame from the server", text, closeCode);
        // Close, ping and pong are the known opcodes from 8 upwards.
        const bool control = opcode >= opClose;
        // The seven low bits are the length itself up to 125; 126 and 127 announce a 16-bit or
        // 64-bit length in the bytes that follow.
        uint64_t length = p[1] & 0x7F;
        size_t headerBytes = 2;
        if (length == 126)
        {
            if (available < 4)
                break;
            // Network byte order: the bytes 01 2C give 1 * 256 + 44 = 300.
            length = ((uint64_t) p[2] << 8) | p[3];
            headerBytes = 4;
        }
        else if (length == 127)
        {
            if (available < 10)
                break;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | p[2 + i];
            headerBytes = 10;
            // The protocol requires the top bit of a 64-bit length to be clear.
            if ((length >> 63) != 0)
                return fail (1002, "frame length out of range", text, closeCode);
        }
        if (control && length > 125)
            return fail (1002, "control frame longer than 125 bytes", text, closeCode);
        if (control && ! fin)
            return fail (1002, "fragmented control frame", text, closeCode);
        // partialOpcode doubles as the "inside a message" flag: 0 means no message has been
        // started.
        if (opcode == opContinuation && partialOpcode == 0)
            return fail (1002, "continuation frame outside a message", text, closeCode);
        if ((opcode == opText || opcode == opBinary) && partialOpcode != 0)
            return fail (1002, "new message inside a fragmented one", text, closeCode);
        // Tests the room left after earlier fragments, and does so from the header, before the
        // payload has to be buffered. With a limit of 1114112 and 1114000 bytes gathered, a
        // fragment may hold at most 112. The min keeps the unsigned subtraction from wrapping, and
        // comparing this way avoids adding a huge length to a size.
        if (! control && length > limit - std::min (limit, partial.size()))
            return fail (1009, "message too big", text, closeCode);
        // Cannot wrap, since each length form above has checked that its header bytes are present.
        if (available - headerBytes < length)
            break;

        // payload points into inbox: the buffer is only compacted at the top of the loop.
        const std::string_view payload (inbox.data() + readAt + headerBytes, (size_t) length);
        readAt += headerBytes + (size_t) length;
        ++frames;

        if (opcode == opClose)
        {
            if (payload.size() == 1)
                return fail (1002, "close frame with a one-byte payload", text, closeCode);
            // The code is big-endian, so 03 E8 is 1000. An empty payload gives 0, which stands for
            // "no code" and is not checked as one.
            const int32_t code = payload.size() >= 2 ? ((unsigned char) payload[0] << 8) | (unsigned char) payload[1] : 0;
            // A code the protocol forbids on the wire or never registered is a protocol
            // error, never echoed.
            if (payload.size() >= 2 && ! WebSocketClose::isValidCode (code))
                return fail (1002, "close frame with a forbidden or unregistered code", text, closeCode);
            if (payload.size() > 2 && ! Utf8::isValid (std::string_view (payload).substr (2)))
                return fail (1007, "close reason not valid UTF-8", text, closeCode);
            finished = true;
            closeCode = code;
            text = payload.size() > 2 ? std::string (payload.substr (2)) : std::string();
            return Kind::closed;
        }
        if (opcode == opPing)
        {
            text = std::string (payload);
            return Kind::ping;
        }
        // Pongs are counted in frames but otherwise ignored; parsing goes on with the next frame.
        if (opcode == opPong)
            continue;

        // A continuation keeps the opcode of the first fragment, which decides below whether the
        // whole message must be valid UTF-8.
        if (opcode != opContinuation)
            partialOpcode = opcode;
        partial.append (payload.data(), payload.size());
        if (fin)
        {
            // Checked on the joined message, because a character may be split between two
            // fragments.
            if (partialOpcode == opText && ! Utf8::isValid (partial))
                return fail (1007, "text message not valid UTF-8", text, closeCode);
            // A moved-from string has no specified content, hence the explicit clear before the
            // next message starts.
            text = std::move (partial);
            partial.clear();
            partialOpcode = 0;
            return Kind::message;
        }
    }
    return Kind::nothing;
}

// Produces a complete message in one frame, never a fragment. The caller supplies the mask, which
// the protocol wants fresh and unpredictable for each frame.
std::string buildClientFrame (int opcode, std::string_view payload, const unsigned char mask[4])
{
    std::string frame;
    // 14 is the largest header: 2 bytes, 8 of extended length and 4 of mask.
    frame.reserve (payload.size() + 14);
    frame.push_back ((char) (0x80 | (opcode & 0x0F)));
    // The shortest length form that fits is used, with the mask bit 0x80 set in the second byte. A
    // payload of 300 bytes gives FE 01 2C; one of 5 gives 85.
    const uint64_t n = payload.size();
    if (n < 126)
        frame.push_back ((char) (0x80 | n));
    else if (n <= 0xFFFF)
    {
        frame.push_back ((char) (0x80 | 126));
        frame.push_back ((char) (n >> 8));
        frame.push_back ((char) n);
    }
    else
    {
        frame.push_back ((char) (0x80 | 127));
        for (int i = 7; i >= 0; --i)
            frame.push_back ((char) (n >> (8 * i)));
    }
    frame.append (reinterpret_cast<const char*> (mask), 4);
    // The four mask bytes repeat over the payload, i & 3 being the position modulo 4. XOR with the
    // same bytes restores the text on the other side.
    for (size_t i = 0; i < payload.size(); ++i)
        frame.push_back ((char) (payload[i] ^ mask[i & 3]));
    return frame;
}

// ---- Upgrade

std::string webSocketAccept (std::string_view key)
{
    // The key is joined as its base64 text, not as the 16 bytes it encodes.
    const std::string joined = std::string (key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1 (reinterpret_cast<const unsigned char*> (joined.data()), joined.size(), digest);
    return base64 (digest, sizeof (digest));
}

// Judges the status line first and reads the headers only for a 101. ok stays false until the last
// branch, so each early return is a refusal with its reason in why.
UpgradeCheck checkUpgradeResponse (std::string_view head, std::string_view key)
{
    UpgradeCheck check;
    const size_t firstEnd = head.find ("\r\n");
    const std::string_view statusLine = head.substr (0, firstEnd);
    // 12 is the 9 characters of "HTTP/1.1 " plus three digits, so the loop below can index 9 to 11
    // without a further check.
    if (statusLine.rfind ("HTTP/1.1 ", 0) != 0 || statusLine.size() < 12)
    {
        check.why = "the upgrade answer is not an HTTP/1.1 status line";
        return check;
    }
    long status = 0;
    for (size_t i = 9; i < 12; ++i)
    {
        if (! std::isdigit ((unsigned char) statusLine[i]))
        {
            check.why = "the upgrade answer has no status code";
            return check;
        }
        status = status * 10 + (statusLine[i] - '0');
    }
    // Stored before the verdict, so that a refusal such as 403 still reaches the caller's failure
    // figures.
    check.status = status;
    if (status != 101)
    {
        check.why = "the service refused the upgrade with HTTP " + std::to_string (status);
        return check;
    }

    bool upgradeOk = false, connectionOk = false, acceptOk = false;
    size_t at = firstEnd == std::string_view::npos ? head.size() : firstEnd + 2;
    while (at < head.size())
    {
        // A last line without a line end runs to the end of head. at then lies past the size,
        // which ends the loop.
        const size_t end = std::min (head.find ("\r\n", at), head.size());
        const std::string_view line = head.substr (at, end - at);
        at = end + 2;
        if (line.empty())
            break;
        const size_t colon = line.find (':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = lower (trim (line.substr (0, colon)));
        const std::string_view value = trim (line.substr (colon + 1));
        if (name == "upgrade")
            upgradeOk = lower (value) == "websocket";
        else if (name == "connection")
            connectionOk = listHolds (value, "upgrade");
        else if (name == "sec-websocket-accept")
            acceptOk = value == webSocketAccept (key);
        else if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol")
        {
            // The request built in upgrade names neither of these itself, so an answer that picks
            // one is refused at once, whatever the other headers say.
            check.why = "the service chose a WebSocket " + std::string (name == "sec-websocket-protocol" ? "subprotocol" : "extension") + " that was not offered";
            return check;
        }
    }
    if (! upgradeOk || ! connectionOk)
        check.why = "the upgrade answer lacks Upgrade: websocket or Connection: upgrade";
    else if (! acceptOk)
        check.why = "Sec-WebSocket-Accept does not match the key sent";
    else
        check.ok = true;
    return check;
}

// ---- Connection

std::string WebSocketClient::Failure::line() const
{
    ConnectFacts facts;
    facts.httpStatus = httpStatus;
    facts.osErrno = osErrno;
    facts.tlsVerify = tlsVerify;
    facts.lookupUs = lookupUs;
    facts.connectUs = connectUs;
    facts.tlsConnectUs = tlsConnectUs;
    char buffer[CURL_ERROR_SIZE] {};
    // Copies at most CURL_ERROR_SIZE - 1 bytes into a zeroed buffer, so the text handed on is
    // NUL-terminated even when detail is longer.
    std::memcpy (buffer, detail.data(), std::min (detail.size(), sizeof (buffer) - 1));
    return connectFailureText (code, facts, buffer, tls);
}

WebSocketClient::~WebSocketClient() { drop(); }

int WebSocketClient::onDebug (CURL*, curl_infotype kind, char* data, size_t size, void* user)
{
    auto* self = static_cast<WebSocketClient*> (user);
    // Passes on text and header lines but not payload or TLS data. The bytes carry no terminating
    // NUL, so size is what bounds the view.
    if (self->debugSink && (kind == CURLINFO_TEXT || kind == CURLINFO_HEADER_IN || kind == CURLINFO_HEADER_OUT))
        self->debugSink (kind, std::string_view (data, size));
    return 0;
}

int WebSocketClient::onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* self = static_cast<WebSocketClient*> (user);
    // A non-zero result makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK.
    return self->abortCheck && self->abortCheck() ? 1 : 0;
}

// The cleanup also closes the socket, so socketFd is only forgotten here, not closed a second
// time. Calling it again does nothing more.
void WebSocketClient::drop()
{
    if (easy != nullptr)
        curl_easy_cleanup (easy);
    easy = nullptr;
    socketFd = -1;
}

bool WebSocketClient::connect (const Options& options, Failure& failure)
{
    // Held for the whole connect and upgrade, so other threads wait in sendText, receive or close
    // meanwhile. The debug sink and abortRequested run under it and must not call those methods,
    // or they would deadlock.
    const std::lock_guard<std::mutex> guard (ioLock);
    drop();
    // A new assembler discards bytes and half messages of the previous connection; framesReceived
    // starts again at 0.
    frames = FrameAssembler (maxMessageBytes);
    closeSent = false;
    failure = Failure();
    std::memset (errorBuffer, 0, sizeof (errorBuffer));
    debugSink = options.debug;
    abortCheck = options.abortRequested;

    // libcurl connects to the http(s) form; the upgrade is ours.
    std::string url = options.url;
    if (url.rfind ("wss://", 0) == 0)
        url = "https://" + url.substr (6);
    else if (url.rfind ("ws://", 0) == 0)
        url = "http://" + url.substr (5);
    failure.tls = url.rfind ("https:", 0) == 0;

    std::string target = "/", host;
    if (CURLU* parts = curl_url())
    {
        if (curl_url_set (parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
        {
            char* value = nullptr;
            if (curl_url_get (parts, CURLUPART_HOST, &value, 0) == CURLUE_OK)
                host = value;
            curl_free (value);
            value = nullptr;
            if (curl_url_get (parts, CURLUPART_PORT, &value, 0) == CURLUE_OK)
                host += std::string (":") + value;
            curl_free (value);
            value = nullptr;
            if (curl_url_get (parts, CURLUPART_PATH, &value, 0) == CURLUE_OK && value[0] != '\0')
                target = value;
            curl_free (value);
            value = nullptr;
            if (curl_url_get (parts, CURLUPART_QUERY, &value, 0) == CURLUE_OK)
                target += std::string ("?") + value;
            curl_free (value);
        }
        curl_url_cleanup (parts);
    }

    easy = curl_easy_init();
    if (easy == nullptr)
    {
        failure.code = CURLE_FAILED_INIT;
        failure.detail = "curl_easy_init returned nothing";
        return false;
    }
    curl_easy_setopt (easy, CURLOPT_URL, url.c_str());
    // curl_easy_perform then stops after the connect and TLS handshake and leaves the handle ready
    // for curl_easy_send and curl_easy_recv.
    curl_easy_setopt (easy, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps TLS from negotiating HTTP/2, where this form of upgrade does not exist.
    curl_easy_setopt (easy, CURLOPT_HTTP_VERSION, (long) CURL_HTTP_VERSION_1_1);
    // At least 1, because libcurl reads 0 as its own default timeout rather than as no time.
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) std::max (1, options.connectTimeoutMs));
    curl_easy_setopt (easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    // Keeps libcurl from using signals for timeouts, which would be unsound in a program with
    // several threads.
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer, so the buffer is a member and outlives the handle.
    curl_easy_setopt (easy, CURLOPT_ERRORBUFFER, errorBuffer);
    const CaBundle& anchors = certificateBundle();
    // A bundle file wins over one in memory. With neither, libcurl's own default anchors stay in
    // force.
    if (! anchors.file.empty())
        curl_easy_setopt (easy, CURLOPT_CAINFO, anchors.file.c_str());
    else if (! anchors.pem.empty())
    {
        // CURL_BLOB_COPY makes libcurl take its own copy, so the local blob may go out of scope.
        curl_blob blob { const_cast<char*> (anchors.pem.data()), anchors.pem.size(), CURL_BLOB_COPY };
        curl_easy_setopt (easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (debugSink)
    {
        curl_easy_setopt (easy, CURLOPT_DEBUGFUNCTION, &WebSocketClient::onDebug);
        curl_easy_setopt (easy, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt (easy, CURLOPT_VERBOSE, 1L);
    }
    if (abortCheck)
    {
        // Progress is off by default, and the callback would not be called without this.
        curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, &WebSocketClient::onProgress);
        curl_easy_setopt (easy, CURLOPT_XFERINFODATA, this);
    }

    // Reads from the live handle, so every failure path below calls it before drop.
    auto readFigures = [this, &failure]
    {
        curl_easy_getinfo (easy, CURLINFO_OS_ERRNO, &failure.osErrno);
        curl_easy_getinfo (easy, CURLINFO_SSL_VERIFYRESULT, &failure.tlsVerify);
        curl_easy_getinfo (easy, CURLINFO_NAMELOOKUP_TIME_T, &failure.lookupUs);
        curl_easy_getinfo (easy, CURLINFO_CONNECT_TIME_T, &failure.connectUs);
        curl_easy_getinfo (easy, CURLINFO_APPCONNECT_TIME_T, &failure.tlsConnectUs);
    };

    const CURLcode code = curl_easy_perform (easy);
    if (code != CURLE_OK)
    {
        failure.code = code;
        failure.detail = std::string (errorBuffer, strnlen (errorBuffer, sizeof (errorBuffer)));
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &failure.httpStatus);
        readFigures();
        drop();
        return false;
    }
    curl_socket_t active = CURL_SOCKET_BAD;
    if (curl_easy_getinfo (easy, CURLINFO_ACTIVESOCKET, &active) != CURLE_OK || active == CURL_SOCKET_BAD)
    {
        failure.code = CURLE_COULDNT_CONNECT;
        failure.detail = "libcurl gave no socket for the connection";
        readFigures();
        drop();
        return false;
    }
    socketFd = (int) active;
    if (! upgrade (options, failure, target, host))
    {
        readFigures();
        drop();
        return false;
    }
    return true;
}

// Expects a connected handle and the lock held by connect. On failure it fills code and detail and
// leaves the dropping to connect.
bool WebSocketClient::upgrade (const Options& options, Failure& failure, const std::string& target, const std::string& host)
{
    unsigned char nonce[16];
    if (! osRandom (nonce, sizeof (nonce)))
    {
        failure.code = CURLE_FAILED_INIT;
        failure.detail = "no random bytes for the WebSocket key";
        return false;
    }
    const std::string key = base64 (nonce, sizeof (nonce));
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n";
    if (! options.userAgent.empty())
        request += "User-Agent: " + options.userAgent + "\r\n";
    for (const auto& line : options.headers)
        request += line + "\r\n";
    request += "\r\n";
    debugLines (debugSink, CURLINFO_HEADER_OUT, request);

    // A fresh limit that does not deduct the time spent connecting: with 10000 ms, connect as a
    // whole may take about 20 seconds.
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (1, options.connectTimeoutMs));
    // Returns false so that callers can fill the failure and leave in one statement.
    auto timedOut = [&failure] (const char* what)
    {
        failure.code = CURLE_OPERATION_TIMEDOUT;
        failure.detail = what;
        return false;
    };
    if (! writeAll (request, (int32_t) std::max<int64_t> (1, msUntil (deadline))))
        return timedOut ("the upgrade request could not be sent in time");

    std::string head;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos)
    {
        if (abortCheck && abortCheck())
        {
            failure.code = CURLE_ABORTED_BY_CALLBACK;
            failure.detail = "the upgrade was cut short";
            return false;
        }
        size_t got = 0;
        const CURLcode r = curl_easy_recv (easy, buffer, sizeof (buffer), &got);
        if (r == CURLE_AGAIN)
        {
            const int64_t left = msUntil (deadline);
            if (left <= 0)
                return timedOut ("no answer to the upgrade request");
            // Waits at most 100 ms at a time, so that the abort check at the top of the loop is
            // asked again soon, even when the service stays silent.
            waitFor (socketFd, POLLIN, (int) std::min<int64_t> (left, 100));
            continue;
        }
        // Success with zero bytes means the peer closed the connection.
        if (r != CURLE_OK || got == 0)
        {
            failure.code = r != CURLE_OK ? r : CURLE_GOT_NOTHING;
            failure.detail = "the connection closed during the upgrade";
            return false;
        }
        head.append (buffer, got);
        // Searches everything gathered so far, so a blank line split between two reads is still
        // found.
        headEnd = head.find ("\r\n\r\n");
        if (headEnd == std::string::npos && head.size() > maxResponseHeadBytes)
        {
            failure.code = CURLE_HTTP_RETURNED_ERROR;
            failure.detail = "the upgrade answer is too long";
            return false;
        }
    }
    // Cut after the blank line, so frames that arrived in the same read do not reach the sink as
    // header text.
    debugLines (debugSink, CURLINFO_HEADER_IN, std::string_view (head).substr (0, headEnd + 4));
    const UpgradeCheck check = checkUpgradeResponse (std::string_view (head).substr (0, headEnd + 4), key);
    failure.httpStatus = check.status;
    if (! check.ok)
    {
        failure.code = CURLE_HTTP_RETURNED_ERROR;
        failure.detail = check.why;
        return false;
    }
    // Frames the service sent right behind the 101 came in the same read.
    frames.append (std::string_view (head).substr (headEnd + 4));
    return true;
}

// Loops because libcurl may accept only part of the bytes. The deadline is looked at when the
// socket is full, not after each successful part. The caller holds the lock, so a slow send also
// keeps receive waiting.
bool WebSocketClient::writeAll (const std::string& bytes, int32_t giveUpMs)
{
    if (easy == nullptr)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (1, giveUpMs));
    size_t offset = 0;
    while (offset < bytes.size())
    {
        size_t sent = 0;
        const CURLcode r = curl_easy_send (easy, bytes.data() + offset, bytes.size() - offset, &sent);
        if (r == CURLE_AGAIN)
        {
            const int64_t left = msUntil (deadline);
            if (left <= 0)
                return false;
            waitFor (socketFd, POLLOUT, (int) std::min<int64_t> (left, 1000));
            continue;
        }
        if (r != CURLE_OK)
            return false;
        offset += sent;
    }
    return true;
}

// Does not lock, because its callers already hold ioLock. The payload is cut to the 125 bytes a
// control frame may carry, and the one-second limit bounds how long a pong or close can hold up
// receive or close.
bool WebSocketClient::sendControl (int opcode, std::string_view payload)
{
    unsigned char mask[4];
    if (! osRandom (mask, sizeof (mask)))
        return false;
    return writeAll (buildClientFrame (opcode, payload.substr (0, 125), mask), 1000);
}

bool WebSocketClient::sendText (std::string_view text, int32_t giveUpMs)
{
    const std::lock_guard<std::mutex> guard (ioLock);
    if (easy == nullptr || closeSent)
        return false;
    unsigned char mask[4];
    if (! osRandom (mask, sizeof (mask)))
        return false;
    return writeAll (buildClientFrame (opText, text, mask), giveUpMs);
}

// Drains buffered frames before reading the socket. Several messages may arrive in one read, and
// poll does not report bytes already taken from the socket, so call this until it returns nothing
// before polling again. The output arguments are written only for the results that use them.
WebSocketClient::Received WebSocketClient::receive (std::string& text, int32_t& closeCode, std::string& reason)
{
    const std::lock_guard<std::mutex> guard (ioLock);
    if (easy == nullptr)
    {
        reason = "not connected";
        return Received::failed;
    }
    char buffer[16384];
    for (;;)
    {
        std::string out;
        int32_t code = 0;
        switch (frames.next (out, code))
        {
            case FrameAssembler::Kind::message:
                text = std::move (out);
                return Received::message;
            case FrameAssembler::Kind::ping:
                sendControl (opPong, out);
                // Continues the outer loop, so a ping is answered without the caller seeing an
                // event.
                continue;
            case FrameAssembler::Kind::closed:
            {
                // Answer with the service's own code, as RFC 6455 asks.
                std::string payload;
                // A close without a code is answered with an empty payload, since 0 may not be
                // sent as a code.
                if (code != 0)
                {
                    payload.push_back ((char) (code >> 8));
                    payload.push_back ((char) code);
                }
                sendControl (opClose, payload);
                drop();
                closeCode = code;
                reason = std::move (out);
                return Received::closed;
            }
            case FrameAssembler::Kind::failed:
            {
                std::string payload { (char) (code >> 8), (char) code };
                // Must come before out is moved into reason below.
                payload += out;
                sendControl (opClose, payload);
                drop();
                closeCode = code;
                reason = std::move (out);
                return Received::failed;
            }
            case FrameAssembler::Kind::nothing:
                // Leaves only the switch; the read that follows fetches more bytes for the parser.
                break;
        }

        size_t got = 0;
        const CURLcode r = curl_easy_recv (easy, buffer, sizeof (buffer), &got);
        if (r == CURLE_AGAIN)
            return Received::nothing;
        if (r != CURLE_OK)
        {
            reason = "read failed, curl " + std::to_string ((int) r);
            return Received::failed;
        }
        if (got == 0)
        {
            reason = "the connection closed without a close frame";
            return Received::failed;
        }
        frames.append (std::string_view (buffer, got));
    }
}

// Sends the close frame without waiting for the peer's answer, then drops the connection. On a
// connection already dropped it sends nothing.
void WebSocketClient::close (int32_t code, std::string_view reason)
{
    const std::lock_guard<std::mutex> guard (ioLock);
    if (easy != nullptr && ! closeSent)
    {
        // A code that may not travel is sent as a plain normal closure; the reason is cut
        // to the frame's 123 bytes at a character boundary, so it stays valid UTF-8.
        if (! WebSocketClose::isValidCode (code))
            code = 1000;
        // The code travels high byte first: 1000 becomes 03 E8.
        std::string payload { (char) (code >> 8), (char) code };
        size_t keep = 0;
        while (keep < reason.size())
        {
            const size_t length = Utf8::sequenceLength (reason, keep);
            // The two code bytes leave 123 of 125. After 122 ASCII bytes, a two-byte character
            // would reach 124, so the cut stays at 122. A length of 0 must stop the loop too, as
            // keep would no longer advance.
            if (length == 0 || keep + length > 123)
                break;
            keep += length;
        }
        payload += reason.substr (0, keep);
        sendControl (opClose, payload);
        closeSent = true;
    }
    drop();
}
} // namespace tamzo::orvixlink
