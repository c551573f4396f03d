// The web remote's WebSocket side: the upgrade of GET "/ws", the accept key,
// the frames and the session loop. A session keeps its pool thread: it polls
// the socket without waiting, parses the client's masked frames, pushes the
// published state on a new version or after a second, pings every 10 s and
// ends after 45 s without incoming data, on a close frame, a protocol fault,
// its token being forgotten or stop, each with its close code. The frames are
// read by RemoteFrameReader.

#include "control/RemoteConnection.h"
#include "control/RemoteFrameReader.h"
#include "control/RemoteRequest.h"
#include "control/WebRemote.h"
#include "ui/look/text/JsonText.h"

#include <openssl/sha.h>

namespace
{
constexpr int opText = 1, opClose = 8, opPing = 9, opPong = 10;
constexpr int closeGoingAway = 1001;
constexpr int sessionReadBytes = 4096;
constexpr int passSleepMs = 6;
constexpr size_t maxCloseReasonBytes = 123;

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

juce::MemoryBlock WebRemote::makeCloseFrame (int code, const juce::String& reason)
{
    juce::MemoryOutputStream payload;
    if (code > 0)
    {
        payload.writeShortBigEndian ((short) code);
        // A close frame is a control frame of at most 125 bytes, so the reason keeps at most
        // 123 after the code, cut before a character rather than inside one: a page reads the
        // reason as UTF-8 and fails the connection on a broken sequence (RFC 6455 5.5, 7.1.6).
        const char* bytes = reason.toRawUTF8();
        const size_t size = reason.getNumBytesAsUTF8();
        size_t kept = std::min (size, maxCloseReasonBytes);
        while (kept > 0 && kept < size && ((uint8_t) bytes[kept] & 0xC0) == 0x80)
            --kept;
        payload.write (bytes, kept);
    }
    return makeFrame (opClose, payload.getData(), payload.getDataSize());
}

void WebRemote::upgrade (RemoteConnection& connection, const RemoteRequest& request)
{
    const auto token = request.queryParameter ("t");
    // Read before the token is checked: a token dropped after this moves the generation, so the
    // session checks again however early it is.
    const int generation = tokenGeneration.load();
    if (! isValidToken (token))
    {
        sendResponse (connection, 401, "application/json", R"({"error": "PIN needed"})");
        return;
    }
    const auto key = request.header ("sec-websocket-key");
    bool accepted = request.header ("upgrade").toLowerCase() == "websocket" && key.isNotEmpty();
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
    serveSocket (connection, token, generation);
    --socketClients;
}

void WebRemote::serveSocket (RemoteConnection& connection, const juce::String& token, int checkedGeneration)
{
    const auto start = juce::Time::getMillisecondCounter();
    juce::uint32 lastReceive = start, lastPush = 0, lastPing = start;
    int lastVersion = 0;
    bool firstPush = true;
    RemoteFrameReader frames ((size_t) maxFramePayload);
    char chunk[sessionReadBytes];

    auto sendFrame = [&connection] (int opcode, const void* data, size_t size)
    {
        const auto frame = makeFrame (opcode, data, size);
        connection.send (frame.getData(), frame.getSize());
    };
    auto sendClose = [&connection] (int code, const juce::String& reason)
    {
        const auto frame = makeCloseFrame (code, reason);
        connection.send (frame.getData(), frame.getSize());
    };
    // A forgotten token ends the session before anything more it sent is taken.
    auto stillSignedIn = [&]
    {
        const int generation = tokenGeneration.load();
        if (generation == checkedGeneration)
            return true;
        checkedGeneration = generation;
        return isValidToken (token);
    };

    for (;;)
    {
        if (stopping.load())
        {
            // The page shows this reason as it is: the phone's user learns why the controls went grey.
            sendClose (closeGoingAway, stopReason.load() == StopReason::quitting ? "Zantu Mix has quit" : "Web Remote is off");
            return;
        }
        if (! stillSignedIn())
        {
            sendClose (closeSignedOut, "Signed out: pair again");
            return;
        }
        const int got = connection.read (chunk, sessionReadBytes, 0);
        if (got < 0)
            return;
        if (got > 0)
        {
            lastReceive = juce::Time::getMillisecondCounter();
            frames.append (chunk, (size_t) got);
            for (auto event = frames.next(); event.kind != RemoteFrameReader::Kind::nothing; event = frames.next())
            {
                switch (event.kind)
                {
                    case RemoteFrameReader::Kind::text:
                        if (! stillSignedIn())
                        {
                            sendClose (closeSignedOut, "Signed out: pair again");
                            return;
                        }
                        dispatchCommand (JsonText::parseBytes (event.payload.data(), event.payload.size()));
                        break;
                    case RemoteFrameReader::Kind::ping:
                        sendFrame (opPong, event.payload.data(), event.payload.size());
                        break;
                    case RemoteFrameReader::Kind::close:
                        sendClose (event.code, {});
                        return;
                    case RemoteFrameReader::Kind::failed:
                        sendClose (event.code, {});
                        return;
                    case RemoteFrameReader::Kind::pong:
                    case RemoteFrameReader::Kind::nothing:
                        break;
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
        {
            sendClose (closeGoingAway, {});
            return;
        }
        juce::Thread::sleep (passSleepMs);
    }
}
