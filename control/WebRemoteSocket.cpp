// The web remote's WebSocket side: the upgrade of GET "/ws", the accept key,
// the frames and the session loop. A session keeps its pool thread: it polls
// the socket without waiting, parses the client's masked frames, pushes the
// published state on a new version or after a second, pings every 10 s and
// ends after 45 s without incoming data, on a close frame, a protocol fault or
// stop. Only the frames the page sends are understood: one message per frame,
// text and control frames.

#include "control/RemoteConnection.h"
#include "control/RemoteRequest.h"
#include "control/WebRemote.h"
#include "ui/look/text/JsonText.h"

#include <openssl/sha.h>

namespace
{
constexpr int opText = 1, opClose = 8, opPing = 9, opPong = 10;
constexpr int sessionReadBytes = 4096;
constexpr int passSleepMs = 6;

/** Host and port of an Origin ("scheme://host[:port]") or a Host header ("host[:port]"), the
    port filled in from the scheme when missing, lower-cased. */
juce::String hostAndPort (juce::String text, bool isOrigin)
{
    juce::String defaultPort = "80";
    if (isOrigin)
    {
        const int schemeEnd = text.indexOf ("://");
        if (schemeEnd < 0)
            return {};
        if (text.substring (0, schemeEnd).equalsIgnoreCase ("https"))
            defaultPort = "443";
        text = text.substring (schemeEnd + 3);
    }
    text = text.upToFirstOccurrenceOf ("/", false, false).toLowerCase();
    const int bracket = text.lastIndexOfChar (']');
    const int colon = text.lastIndexOfChar (':');
    if (colon > bracket)
        return text;
    return text + ":" + defaultPort;
}
} // namespace

juce::String WebRemote::webSocketAcceptKey (const juce::String& clientKey)
{
    const auto text = clientKey.trim() + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    ::SHA1 (reinterpret_cast<const unsigned char*> (text.toRawUTF8()), text.getNumBytesAsUTF8(), digest);
    return juce::Base64::toBase64 (digest, sizeof (digest));
}

juce::MemoryBlock WebRemote::makeFrame (int opcode, const void* payload, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeByte ((char) (0x80 | (opcode & 0x0f)));
    if (size < 126)
        out.writeByte ((char) size);
    else if (size <= 65535)
    {
        out.writeByte ((char) 126);
        out.writeShortBigEndian ((short) size);
    }
    else
    {
        out.writeByte ((char) 127);
        out.writeInt64BigEndian ((juce::int64) size);
    }
    if (size > 0)
        out.write (payload, size);
    return out.getMemoryBlock();
}

void WebRemote::upgrade (RemoteConnection& connection, const RemoteRequest& request)
{
    if (! isValidToken (request.queryParameter ("t")))
    {
        sendResponse (connection, 401, "application/json", R"({"error": "PIN needed"})");
        return;
    }
    // The page is served from this server, so a browser's Origin names the Host it asked; any
    // other origin is a foreign page trying to drive the mixer.
    const auto origin = request.header ("origin");
    const bool sameOrigin = origin.isEmpty() || hostAndPort (origin, true) == hostAndPort (request.header ("host"), false);
    const auto key = request.header ("sec-websocket-key");
    bool accepted = request.header ("upgrade").toLowerCase() == "websocket" && key.isNotEmpty() && sameOrigin;
    if (accepted && socketClients.fetch_add (1) >= maxSessions)
    {
        --socketClients;
        accepted = false;
    }
    if (! accepted)
    {
        sendResponse (connection, 400, "text/plain", "Bad request");
        return;
    }
    const juce::String reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                               + webSocketAcceptKey (key) + "\r\n\r\n";
    connection.send (reply.toRawUTF8(), reply.getNumBytesAsUTF8());
    serveSocket (connection);
    --socketClients;
}

void WebRemote::serveSocket (RemoteConnection& connection)
{
    const auto start = juce::Time::getMillisecondCounter();
    juce::uint32 lastReceive = start, lastPush = 0, lastPing = start;
    int lastVersion = 0;
    bool firstPush = true;
    std::vector<uint8_t> buffer;
    char chunk[sessionReadBytes];

    auto sendFrame = [&connection] (int opcode, const void* data, size_t size)
    {
        const auto frame = makeFrame (opcode, data, size);
        connection.send (frame.getData(), frame.getSize());
    };

    while (! stopping.load())
    {
        const int got = connection.read (chunk, sessionReadBytes, 0);
        if (got < 0)
            return;
        if (got > 0)
        {
            lastReceive = juce::Time::getMillisecondCounter();
            buffer.insert (buffer.end(), chunk, chunk + got);
            for (;;)
            {
                if (buffer.size() < 2)
                    break;
                const int opcode = buffer[0] & 0x0f;
                const bool masked = (buffer[1] & 0x80) != 0;
                const int code = buffer[1] & 0x7f;
                size_t header = 2;
                uint64_t length = (uint64_t) code;
                if (code == 126)
                {
                    if (buffer.size() < 4)
                        break;
                    length = ((uint64_t) buffer[2] << 8) | buffer[3];
                    header = 4;
                }
                else if (code == 127)
                {
                    if (buffer.size() < 10)
                        break;
                    length = 0;
                    for (int k = 0; k < 8; ++k)
                        length = (length << 8) | buffer[(size_t) (2 + k)];
                    header = 10;
                }
                // The client must mask; a length beyond the cap ends the session before anything
                // is allocated for it.
                if (! masked || length > (uint64_t) maxFramePayload)
                    return;
                const size_t total = header + 4 + (size_t) length;
                if (buffer.size() < total)
                    break;
                std::string payload ((size_t) length, '\0');
                for (size_t k = 0; k < (size_t) length; ++k)
                    payload[k] = (char) (buffer[header + 4 + k] ^ buffer[header + (k & 3)]);
                buffer.erase (buffer.begin(), buffer.begin() + (std::ptrdiff_t) total);

                if (opcode == opText)
                    dispatchCommand (JsonText::parseShallow (RemoteRequest::textOf (payload)));
                else if (opcode == opPing)
                    sendFrame (opPong, payload.data(), payload.size());
                else if (opcode == opClose)
                {
                    sendFrame (opClose, nullptr, 0);
                    return;
                }
            }
        }

        const auto now = juce::Time::getMillisecondCounter();
        const int version = stateVersion.load();
        if (firstPush || version != lastVersion || now - lastPush > pushIntervalMs)
        {
            juce::String text;
            {
                const std::lock_guard<std::mutex> sl (stateLock);
                text = stateText;
            }
            if (text.isNotEmpty())
                sendFrame (opText, text.toRawUTF8(), text.getNumBytesAsUTF8());
            lastPush = now;
            lastVersion = version;
            firstPush = false;
        }
        if (now - lastPing > pingIntervalMs)
        {
            sendFrame (opPing, nullptr, 0);
            lastPing = now;
        }
        if (now - lastReceive > silenceLimitMs)
            return;
        juce::Thread::sleep (passSleepMs);
    }
}
