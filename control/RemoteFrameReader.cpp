/*
 * Buffers the client's bytes and parses them frame by frame from readAt, which moves only past
 * complete frames. next() keeps looping over text fragments, collecting them in message, until it
 * has an event or runs out of bytes. Because one append() can bring several frames, next() should
 * be called until it returns Kind::nothing. Once ended is set, both methods do nothing more.
 */
#include "control/RemoteFrameReader.h"

#include "platform/text/Utf8.h"
#include "platform/text/WebSocketClose.h"

namespace
{
constexpr int opContinuation = 0, opText = 1, opBinary = 2, opClose = 8, opPing = 9, opPong = 10;
} // namespace

void RemoteFrameReader::append (const char* bytes, size_t size)
{
    if (ended)
        return;
    // Consumed bytes are dropped only now and then, so a run of small frames costs no copying each.
    if (readAt > 0 && readAt >= buffer.size() / 2)
    {
        buffer.erase (0, readAt);
        readAt = 0;
    }
    buffer.append (bytes, size);
}

// Drops the unread bytes and any half-built message along with the stream.
RemoteFrameReader::Event RemoteFrameReader::fail (int code)
{
    ended = true;
    buffer.clear();
    message.clear();
    Event e;
    e.kind = Kind::failed;
    e.code = code;
    return e;
}

RemoteFrameReader::Event RemoteFrameReader::next()
{
    for (;;)
    {
        if (ended)
            return {};
        // Taken anew on each pass, since readAt has moved past the previous fragment.
        const auto* b = reinterpret_cast<const uint8_t*> (buffer.data()) + readAt;
        const size_t available = buffer.size() - readAt;
        if (available < 2)
            return {};
        const bool fin = (b[0] & 0x80) != 0;
        const int opcode = b[0] & 0x0f;
        const bool control = (opcode & 0x08) != 0;
        if ((b[0] & 0x70) != 0)
            return fail (closeProtocolError);
        if (opcode != opContinuation && opcode != opText && opcode != opBinary && opcode != opClose && opcode != opPing && opcode != opPong)
            return fail (closeProtocolError);
        if ((b[1] & 0x80) == 0) // a client must mask
            return fail (closeProtocolError);
        const int code = b[1] & 0x7f;
        // Values 126 and 127 announce a longer length field, so this also limits a control frame's
        // length to 125; the cap check below leaves control frames out.
        if (control && (! fin || code > (int) maxControlPayload))
            return fail (closeProtocolError);
        if (opcode == opBinary)
            return fail (closeUnsupportedData);
        if (opcode == opContinuation && ! inMessage)
            return fail (closeProtocolError);
        if (opcode == opText && inMessage)
            return fail (closeProtocolError);

        // Lengths are big-endian: code 126 followed by the bytes 1 and 0 means 256.
        size_t header = 2;
        uint64_t length = (uint64_t) code;
        if (code == 126)
        {
            if (available < 4)
                return {};
            length = ((uint64_t) b[2] << 8) | b[3];
            header = 4;
        }
        else if (code == 127)
        {
            if (available < 10)
                return {};
            length = 0;
            for (int k = 0; k < 8; ++k)
                length = (length << 8) | b[2 + k];
            header = 10;
        }
        // A length beyond the cap ends the stream before anything is allocated for it.
        if (! control && length > (uint64_t) (cap - (inMessage ? message.size() : 0)))
            return fail (closeTooBig);
        // The four extra bytes are the mask key. message never grows past cap, so the subtraction
        // above cannot wrap: with a cap of 100 and 60 bytes collected, a fragment of 41 fails.
        const size_t total = header + 4 + (size_t) length;
        // Nothing has been consumed yet, so the next call parses the same header again.
        if (available < total)
            return {};

        const uint8_t* mask = b + header;
        std::string payload ((size_t) length, '\0');
        for (size_t k = 0; k < (size_t) length; ++k)
            payload[k] = (char) (b[header + 4 + k] ^ mask[k & 3]);
        readAt += total;

        if (opcode == opPing || opcode == opPong)
        {
            Event e;
            e.kind = opcode == opPing ? Kind::ping : Kind::pong;
            e.payload = std::move (payload);
            return e;
        }
        if (opcode == opClose)
        {
            Event e;
            e.kind = Kind::close;
            // A single byte is half a status code.
            if (payload.size() == 1)
                return fail (closeProtocolError);
            if (payload.size() >= 2)
            {
                // The bytes 0x03 0xe8 give 1000. An empty payload leaves the code at 0.
                e.code = ((uint8_t) payload[0] << 8) | (uint8_t) payload[1];
                if (! isValidCloseCode (e.code))
                    return fail (closeProtocolError);
                if (! Utf8::isValid (std::string_view (payload).substr (2)))
                    return fail (closeInvalidText);
            }
            ended = true;
            buffer.clear();
            return e;
        }

        message += payload;
        inMessage = ! fin;
        if (fin)
        {
            Event e;
            e.kind = Kind::text;
            // The swap also leaves message empty for the next text.
            e.payload.swap (message);
            // Checked only on the whole message, because a fragment may end in the middle of a
            // character.
            if (! Utf8::isValid (e.payload))
                return fail (closeInvalidText);
            return e;
        }
    }
}

bool RemoteFrameReader::isValidCloseCode (int code)
{
    return WebSocketClose::isValidCode (code);
}
