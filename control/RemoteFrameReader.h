#pragma once

// The web remote's reader of a client's WebSocket frames: bytes go in as they
// arrive, events come out one at a time. Text messages may come in fragments
// (reassembled up to the cap); control frames may sit between fragments. Every
// fault the protocol names ends the stream with the close code to send: a set
// reserved bit, an unknown opcode, an unmasked frame, a control frame over 125
// bytes or fragmented, a continuation without a message or a new message
// inside one (1002), a message over the cap (1009), invalid UTF-8 in a text
// message or a close reason (1007), and a binary message (1003), which the
// remote has no use for. After a close or a fault next() gives nothing. One
// thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

class RemoteFrameReader
{
public:
    static constexpr size_t maxControlPayload = 125;
    static constexpr int closeNormal = 1000, closeProtocolError = 1002, closeUnsupportedData = 1003, closeInvalidText = 1007,
                         closeTooBig = 1009;

    enum class Kind
    {
        nothing, // more bytes are needed
        text, // a whole text message in payload (valid UTF-8)
        ping, // payload to echo in a pong
        pong,
        close, // the peer closes: code is its status code, 0 when it gave none
        failed, // a fault: close with code
    };

    struct Event
    {
        Kind kind = Kind::nothing;
        std::string payload;
        int code = 0;
    };

    explicit RemoteFrameReader (size_t maxMessageBytes) : cap (maxMessageBytes) {}

    void append (const char* bytes, size_t size);
    Event next();

    /** True for a status code a peer may send in a close frame. */
    static bool isValidCloseCode (int code);

private:
    Event fail (int code);

    size_t cap;
    std::string buffer;
    size_t readAt = 0;
    std::string message;
    bool inMessage = false, ended = false;
};
